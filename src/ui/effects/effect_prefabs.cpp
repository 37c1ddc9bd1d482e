/*
 * Binds the tags and attributes written in prefabs to the effect components, so that a prefab can
 * create and tune them without code. One call registers everything on the registry it is handed;
 * each entry pairs a tag with a component type and its attributes with small functions that parse
 * a value and store it on the component. Most attributes map straight to a member, while ease
 * names and spline points go through parsing of their own. Two spline decorator methods are also
 * exposed as named actions.
 */
#include "ui/effects/effect_prefabs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/utility/text.h"
#include "host/animation/animator_component.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "ui/effects/button_scale.h"
#include "ui/effects/effect_handler.h"
#include "ui/effects/fade_and_spline.h"

namespace ui {

namespace {

using foundation::SplitList;
using host::prefab::Attribute;

// Turns an ease name from a prefab into the host's enum. A curve missing from this table cannot be
// named by a prefab, so a new one needs a row here as well.
host::Ease EaseOf(const Attribute& a) {
    using host::Ease;
    return a.Enum<Ease>({{"Linear", Ease::Linear},
                         {"OutQuad", Ease::OutQuad},
                         {"InOutQuad", Ease::InOutQuad},
                         {"OutCubic", Ease::OutCubic},
                         {"OutSine", Ease::OutSine},
                         {"InOutSine", Ease::InOutSine},
                         {"OutBack", Ease::OutBack},
                         {"InOutBack", Ease::InOutBack},
                         {"OutElastic", Ease::OutElastic},
                         {"OutBounce", Ease::OutBounce}});
}

}  // namespace

// The quoted strings are the prefab format: renaming one breaks the prefabs that use it, while a
// C++ member can be renamed freely as long as its string stays.
void RegisterEffectComponents(host::prefab::Registry& registry) {
    registry.Add<EffectHandler>("EffectHandler")
        .Reference<host::render::ParticleSystem>("particle", &EffectHandler::particle)
        .Reference<host::animation::AnimatorComponent>("animator", &EffectHandler::animator)
        .Field("effectSecond", [](EffectHandler& c, const Attribute& a) { c.effectSecond = a.Float(); });
    registry.Add<AnimateHandler>("AnimateHandler")
        .Reference<host::animation::AnimatorComponent>("animator", &AnimateHandler::animator);
    // Has no attributes, so the bare tag is its whole prefab form.
    registry.Add<AnimatorSound>("AnimatorSound");
    registry.Add<AnimatorPlayHandler>("AnimatorPlayHandler")
        .Field("random", [](AnimatorPlayHandler& c, const Attribute& a) { c.random = a.Bool(); })
        .Field("delaySec", [](AnimatorPlayHandler& c, const Attribute& a) { c.delaySec = a.Float(); });
    registry.Add<TextEffectHandler>("TextEffectHandler")
        .Reference<host::render::UiImage>("textImage", &TextEffectHandler::textImage);

    registry.Add<ButtonTweener>("ButtonTweener")
        .Field("scaleDownRatio", [](ButtonTweener& c, const Attribute& a) { c.scaleDownRatio = a.Float(); });
    registry.Add<ButtonScaleTransition>("ButtonScaleTransition")
        .Field("onDownScale", [](ButtonScaleTransition& c, const Attribute& a) { c.onDownScale = a.Vec3(); })
        .Field("tweenDuration",
               [](ButtonScaleTransition& c, const Attribute& a) { c.tweenDuration = a.Float(); })
        .Field("lockScale", [](ButtonScaleTransition& c, const Attribute& a) { c.lockScale = a.Bool(); })
        .Field("isBlockedByTutorial",
               [](ButtonScaleTransition& c, const Attribute& a) { c.isBlockedByTutorial = a.Bool(); })
        .Reference<host::Node>("overrideTargetTransform", &ButtonScaleTransition::overrideTargetTransform);
    registry.Add<ScaleOnActivate>("ScaleOnActivate")
        .Field("duration", [](ScaleOnActivate& c, const Attribute& a) { c.duration = a.Float(); })
        .Field("ease", [](ScaleOnActivate& c, const Attribute& a) { c.ease = EaseOf(a); });
    registry.Add<InfiniteScaler>("InfiniteScaler");
    // The curtain is a reference to another component and may still be unbound when the fade first
    // wakes; FadeOut::Prepare copes with that by trying again later.
    registry.Add<FadeOut>("FadeOut")
        .Reference<host::render::UiImage>("curtain", &FadeOut::curtain)
        .Field("duration", [](FadeOut& c, const Attribute& a) { c.duration = a.Float(); })
        .Field("delay", [](FadeOut& c, const Attribute& a) { c.delay = a.Float(); });

    registry.Add<BezierSpline>("BezierSpline")
        .Field("points",
               [](BezierSpline& c, const Attribute& a) {
                   // A BezierSpline starts with four default points, so without this the parsed
                   // ones would be appended to them.
                   c.points.clear();
                   for (const std::string& point : SplitList(a.Text(), ';')) {
                       const auto axes = SplitList(point, ',');
                       // Two numbers are enough for a flat spline: "60,80" becomes (60, 80, 0),
                       // because p starts at zero and z is never written. One number or four are
                       // refused.
                       if (axes.size() < 2 || axes.size() > 3) {
                           a.Fail("has a point that is not two or three numbers");
                           // Leaves the points read so far in place; the count check below is not
                           // reached, so one bad point reports one failure.
                           return;
                       }
                       glm::vec3 p(0);
                       for (std::size_t i = 0; i < axes.size(); ++i) {
                           char* end = nullptr;
                           p[static_cast<int>(i)] = std::strtof(axes[i].c_str(), &end);
                           // strtof stops at the first character it cannot use, so the whole text
                           // must have been consumed: "12px" stops at the "p" and is refused
                           // instead of being read as 12.
                           if (end != axes[i].c_str() + axes[i].size()) {
                               a.Fail("has a coordinate that is not a number");
                               return;
                           }
                       }
                       c.points.push_back(p);
                   }
                   // Neighbouring curves share a point, so valid counts are 4, 7, 10 and so on.
                   // Four points give 3 % 3 = 0 and pass as one curve; five give 4 % 3 = 1 and
                   // fail. The size test comes first because a single point would pass the
                   // remainder test, and with no points the unsigned subtraction would wrap
                   // around.
                   if (c.points.size() < 4 || (c.points.size() - 1) % 3 != 0)
                       a.Fail("needs 1 + 3n points: a start, then two handles and an end per curve");
               })
        .Field("loop", [](BezierSpline& c, const Attribute& a) { c.loop = a.Bool(); });
    // Items are split on commas, so a prefab name cannot contain one. A frequency below 1 is
    // stored as given, and Build then places nothing. Setting these fields builds nothing by
    // itself; that takes the "Build" action.
    registry.Add<SplineDecorator>("SplineDecorator")
        .Reference<BezierSpline>("spline", &SplineDecorator::spline)
        .Field("frequency", [](SplineDecorator& c, const Attribute& a) { c.frequency = a.Int(); })
        .Field("lookForward", [](SplineDecorator& c, const Attribute& a) { c.lookForward = a.Bool(); })
        .Field("items", [](SplineDecorator& c, const Attribute& a) { c.items = SplitList(a.Text(), ','); })
        .Field("offset", [](SplineDecorator& c, const Attribute& a) { c.offset = a.Vec3(); })
        .Action("Build", [](SplineDecorator& c) { c.Build(); })
        .Action("Clear", [](SplineDecorator& c) { c.Clear(); });
}

}  // namespace ui
