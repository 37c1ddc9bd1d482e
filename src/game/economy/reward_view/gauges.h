#pragma once
// Progress bars of the economy and event screens.
// - Gauge: a bar driven by a fraction, drawn either by an image's fill or by a slider; the fill
//   for fraction 0 and 1 are the gauge's minValue and maxValue.
// - GaugeWithText: a bar driven by whole numbers with a label of the number (and the maximum).
// Both animate with tweens tied to the component, so a new update replaces a running one.

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host::controls {
class Slider;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game {

class Gauge : public host::Component {
  public:
    host::Handle<host::render::UiImage> gaugeMask;
    host::Handle<host::controls::Slider> gaugeSlider;
    float minValue = 0;
    float maxValue = 1;

    // An empty tween when instant.
    virtual host::Tween UpdateGauge(float value, bool instant = false, float duration = 0.5f);
    virtual host::Tween UpdateGaugeSlider(float value, bool instant = false, float duration = 0.5f);

  protected:
    void OnDisable() override;

  private:
    float FillFor(float value) const { return minValue + (maxValue - minValue) * value; }
};

class GaugeWithText : public host::Component {
  public:
    enum class Type { WithSlash = 0, OnlyValue = 1 };

    host::Handle<host::controls::Slider> slider;
    host::Handle<host::text::Label> gaugeText;
    Type type = Type::WithSlash;
    // The value the last instant update set; while animating, the bar's fraction.
    float current = 0;

    // Callers set the start with an instant update before animating from it.
    virtual host::Tween UpdateGauge(int value, int maxValue, bool instant = false, float duration = 0.5f,
                                    int minValue = 0);

  private:
    void SetSlider(float fraction);
    void ShowLabel(int value, int maxValue);
};

}  // namespace game
