/*
 * Moves a bar to a new amount, either at once or through a tween that the caller gets back. Gauge
 * maps a fraction onto its own limits and writes an image fill or a slider, while GaugeWithText
 * works out the fraction from whole numbers and keeps a label in step with the bar. Animated
 * updates first kill the tweens tied to the component and then tie the new one to it, which is
 * also how disabling a Gauge stops its animation.
 */
#include "game/economy/reward_view/gauges.h"

#include <fmt/format.h>

#include <cmath>

#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace game {

host::Tween Gauge::UpdateGauge(float value, bool instant, float duration) {
    if (!gaugeMask) return {};
    // FillFor does not clamp: with limits 0.1 and 0.9, a value of 0.25 fills 0.3, and a value
    // above 1 goes past maxValue.
    const float fill = FillFor(value);
    if (instant) {
        gaugeMask->geometry.fillAmount = fill;
        return {};
    }
    // The mask tween and the slider tween share this component as their target, so starting either
    // one also stops the other.
    host::Tween::KillTarget(*this);
    host::Handle<host::render::UiImage> mask = gaugeMask;
    host::Tween tween = host::Tween::Value([mask] { return mask ? mask->geometry.fillAmount : 0.0f; },
                                           [mask](float amount) {
                                               if (mask) mask->geometry.fillAmount = amount;
                                           },
                                           fill, duration);
    tween.Target(*this);
    return tween;
}

host::Tween Gauge::UpdateGaugeSlider(float value, bool instant, float duration) {
    if (!gaugeSlider) return {};
    const float fill = FillFor(value);
    if (instant) {
        gaugeSlider->SetValue(fill, false);
        return {};
    }
    host::Tween::KillTarget(*this);
    host::Handle<host::controls::Slider> bar = gaugeSlider;
    host::Tween tween = host::Tween::Value([bar] { return bar ? bar->Value() : 0.0f; },
                                           [bar](float amount) {
                                               if (bar) bar->SetValue(amount, false);
                                           },
                                           fill, duration);
    tween.Target(*this);
    return tween;
}

void Gauge::OnDisable() {
    host::Tween::KillTarget(*this);
}

host::Tween GaugeWithText::UpdateGauge(int value, int maxValue, bool instant, float duration, int minValue) {
    host::Tween::KillTarget(*this);
    // The fraction counts from minValue: 15 between 10 and 20 gives 0.5.
    const float target =
        static_cast<float>(static_cast<double>(value - minValue) / static_cast<double>(maxValue - minValue));
    if (instant) {
        current = static_cast<float>(value);
        SetSlider(target);
        ShowLabel(value, maxValue);
        return {};
    }
    // The callbacks run on later frames, so they hold a handle and test it instead of using a bare
    // this.
    host::Handle<GaugeWithText> self(this);
    const float from = current / static_cast<float>(maxValue);
    host::Tween tween = host::Tween::Value(from, target, duration, [self, maxValue, minValue](float number) {
        if (!self) return;
        self->current = number;
        self->SetSlider(number);
        // Halves go to the even neighbour, as the label's rounding has always done.
        const float shown = static_cast<float>(minValue) + number * static_cast<float>(maxValue - minValue);
        // Between 0 and 10, a number of 0.25 gives 2.5 and shows 2, while 0.75 gives 7.5 and shows
        // 8.
        self->ShowLabel(static_cast<int>(std::nearbyint(shown)), maxValue);
    });
    // The last step writes the requested numbers themselves, so the label does not end on a
    // rounded in-between value.
    tween.OnComplete([self, target, value, maxValue] {
        if (!self) return;
        self->SetSlider(target);
        self->ShowLabel(value, maxValue);
    });
    tween.Target(*this);
    return tween;
}

void GaugeWithText::SetSlider(float fraction) {
    if (slider) slider->SetValue(fraction, false);
}

void GaugeWithText::ShowLabel(int value, int maxValue) {
    if (!gaugeText) return;
    gaugeText->SetText(type == Type::OnlyValue ? fmt::format("{}", value)
                                               : fmt::format("{}/{}", value, maxValue));
}

}  // namespace game
