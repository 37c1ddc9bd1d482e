/*
 * Ties prefab tags and their attributes to the widget classes, one registry entry per tag.
 * Reference entries bind an attribute to a member that points at another object, while Field
 * entries run a small lambda that converts the attribute's text and stores it in the component.
 * Most fields are a single conversion; the gauge's curve and the bubble's places are lists parsed
 * by hand, and these report malformed text through Fail and stop reading.
 */
#include "ui/widgets/widget_prefabs.h"

#include <cstdio>
#include <string>

#include "foundation/utility/text.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"
#include "ui/widgets/small_widgets.h"
#include "ui/widgets/speech_bubble.h"

namespace ui {

void RegisterSmallWidgetComponents(host::prefab::Registry& registry) {
    using host::prefab::Attribute;
    registry.Add<SlicedFilledImage>("SlicedFilledImage")
        .Field("fillAmount", [](SlicedFilledImage& c, const Attribute& a) { c.SetFillAmount(a.Float()); });
    registry.Inherit<host::render::UiImage, SlicedFilledImage>("UiImage", "SlicedFilledImage");
    registry.Add<GaugeHandler>("GaugeHandler")
        .Reference<SlicedFilledImage>("gaugeForeground", &GaugeHandler::gaugeForeground)
        .Reference<host::Node>("gaugeIndicator", &GaugeHandler::gaugeIndicator)
        .Field("sideCurveEnd", [](GaugeHandler& c, const Attribute& a) { c.sideCurveEnd = a.Float(); })
        .Field("sideSmoothCurve", [](GaugeHandler& c, const Attribute& a) {
            // time,value keys split by ';', joined smoothly
            host::Curve curve;
            std::string_view text = a.Text();
            std::size_t start = 0;
            while (start < text.size()) {
                // Without a further ';' find gives npos, which the min cuts to the text's length,
                // so the last key runs to the end.
                const std::size_t end = std::min(text.find(';', start), text.size());
                // sscanf needs a terminated string, which a slice of a string_view is not.
                const std::string key(text.substr(start, end - start));
                float time = 0, value = 0;
                if (std::sscanf(key.c_str(), " %f , %f", &time, &value) != 2) {
                    a.Fail("has a key that is not time,value");
                    return;
                }
                curve.AddKey({time, value, 0, 0});
                // Steps over the separator. After the last key this passes the end and stops the
                // loop, so a trailing ';' adds nothing, whereas an empty key between two
                // separators fails the scan above.
                start = end + 1;
            }
            // Assigned only once every key has been read, so a bad key leaves the component's
            // former curve. Empty text stores a curve without keys.
            c.sideSmoothCurve = curve;
        });
    registry.Add<TimerHolder>("TimerHolder")
        .Reference<host::text::Label>("timerText", &TimerHolder::timerText);
    registry.Add<OnObjectClickHandler>("OnObjectClickHandler");
    registry.Add<CustomButton>("CustomButton")
        .Reference<host::text::Label>("targetText", &CustomButton::targetText)
        .Field("normalFontMaterial",
               [](CustomButton& c, const Attribute& a) { c.normalFontMaterial = std::string(a.Text()); })
        .Field("disabledFontMaterial",
               [](CustomButton& c, const Attribute& a) { c.disabledFontMaterial = std::string(a.Text()); });
    registry.Inherit<host::controls::Button, CustomButton>("Button", "CustomButton");
    registry.Add<MessageBox>("MessageBox")
        .Reference<host::render::UiImage>("boxImage", &MessageBox::boxImage)
        .Reference<host::render::UiImage>("arrowImage", &MessageBox::arrowImage);
    // places="x,y:sprite; x,y": anchored positions in the order tried, each with the sprite it takes.
    registry.Add<SpeechBubble>("SpeechBubble").Field("places", [](SpeechBubble& c, const Attribute& a) {
        // The attribute replaces the list rather than adding to it. Unlike the curve, places are
        // stored as they are read, so those before a bad entry remain.
        c.places.clear();
        for (const std::string& entry : foundation::SplitList(a.Text(), ';')) {
            const std::vector<std::string> parts = foundation::SplitList(entry, ':');
            SpeechBubble::Place place;
            // The empty test must precede the use of parts[0]. For example, "10,20:left; 5,-3"
            // gives (10, 20) with sprite "left", then (5, -3) with the sprite a new Place starts
            // with; the format's leading space skips the blank after ';'.
            if (parts.empty() || parts.size() > 2 ||
                std::sscanf(parts[0].c_str(), " %f , %f", &place.anchoredPosition.x,
                            &place.anchoredPosition.y) != 2) {
                a.Fail("has a place that is not x,y or x,y:sprite");
                return;
            }
            if (parts.size() == 2) place.sprite = parts[1];
            c.places.push_back(std::move(place));
        }
    });
    registry.Add<BubbleObstacle>("BubbleObstacle");
    registry.Add<PreserveSceneObject>("PreserveSceneObject");
    registry.Add<CheatParametersManager>("CheatParametersManager")
        .Field("alwaysShowTutorial",
               [](CheatParametersManager& c, const Attribute& a) { c.alwaysShowTutorial = a.Bool(); });
}

}  // namespace ui
