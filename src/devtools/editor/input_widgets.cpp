/*
 * Ties text fields and sliders to typed values. Start connects each widget to its controls, so a
 * change made before it has run is not passed on. From there text goes through ParseInt or
 * ParseFloat, and only a value that parses reaches onValueChanged. In the slider pairs each
 * control updates the other, and echo_ keeps a drag from being raised a second time by the field
 * it has just rewritten.
 */
#include "devtools/editor/input_widgets.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "host/controls/selectable.h"
#include "host/prefab/prefab.h"

namespace devtools {

namespace {

// Strips spaces and tabs only; a line break stays in and makes the parse fail.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The number of decimals a format such as "0.00" asks for; none for "0", -1 for another form.
int DecimalsOf(const std::string& format) {
    const auto point = format.find('.');
    if (format.empty() || format.find_first_not_of("0#.") != std::string::npos) return -1;
    // For "0.00" this is 4 - 1 - 1 = 2.
    return point == std::string::npos ? 0 : static_cast<int>(format.size() - point - 1);
}

}  // namespace

std::optional<int> ParseInt(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    int value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [at, error] = std::from_chars(trimmed.data(), end, value);
    // The whole text must be used up: "12a" stops at the "a" and is refused, as are "+5", which
    // from_chars does not read, and a number too large for an int.
    if (trimmed.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    float value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [at, error] = std::from_chars(trimmed.data(), end, value);
    // from_chars also reads "inf" and "nan", which the isfinite test turns away. "1e3" is accepted
    // as 1000, while "0,5" stops at the comma and is refused.
    if (trimmed.empty() || error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatFloat(float value, const std::string& format) {
    const int decimals = DecimalsOf(Trimmed(format));
    // With "0.00", 0.5 is written "0.50"; a blank or unknown format takes the line below and gives
    // "0.5".
    if (decimals >= 0) return fmt::format("{:.{}f}", value, decimals);
    return fmt::format("{}", value);  // the shortest form that reads back the same
}

// --- whole and decimal fields

void IntInputField::SetValue(int value) {
    if (auto* field = inputField.Get()) field->SetText(fmt::to_string(value));
}

// The default stands in both for a missing field and for text that is not a whole number, such as
// a lone "-" while typing.
int IntInputField::GetValue(int defaultValue) const {
    auto* field = inputField.Get();
    return field ? ParseInt(field->Text()).value_or(defaultValue) : defaultValue;
}

void IntInputField::Start() {
    if (!inputField) inputField = GetNode().GetComponent<host::controls::TextField>();
    if (auto* field = inputField.Get())
        changes_ = field->onValueChanged.Connect([this](const std::string& text) {
            if (const auto value = ParseInt(text)) onValueChanged.Emit(*value);
        });
}

void FloatInputField::SetValue(float value, const std::string& format) {
    if (auto* field = inputField.Get()) field->SetText(FormatFloat(value, format));
}

void FloatInputField::Start() {
    if (!inputField) inputField = GetNode().GetComponent<host::controls::TextField>();
    if (auto* field = inputField.Get())
        changes_ = field->onValueChanged.Connect([this](const std::string& text) {
            if (const auto value = ParseFloat(text)) onValueChanged.Emit(*value);
        });
}

// --- slider pairs

void IntSlider::SetValue(int value) {
    if (auto* bar = slider.Get()) bar->SetValue(static_cast<float>(value), false);
    if (auto* field = inputField.Get()) field->SetText(fmt::to_string(value));
}

void IntSlider::Start() {
    if (auto* bar = slider.Get())
        changes_ += bar->onValueChanged.Connect([this](float moved) {
            // 2.9 becomes 2 and -2.9 becomes -2.
            const int value = static_cast<int>(std::trunc(moved));  // toward zero
            echo_ = true;  // the field's own change is this one, raised once
            if (auto* field = inputField.Get()) field->SetText(fmt::to_string(value));
            echo_ = false;
            onValueChanged.Emit(value);
        });
    if (auto* field = inputField.Get())
        changes_ += field->onValueChanged.Connect([this](const std::string& text) {
            const auto value = ParseInt(text);
            // Text that does not parse leaves the slider where it was. A valid number is passed on
            // as typed, not as read back from the slider.
            if (!value || echo_) return;
            if (auto* bar = slider.Get()) bar->SetValue(static_cast<float>(*value), false);
            onValueChanged.Emit(*value);
        });
}

void FloatSlider::SetValue(float value) {
    SetSlider(value);
    SetInputField(value);
}

// Moves the slider alone, so the field keeps the text being typed; SetInputField is the
// counterpart used during a drag.
void FloatSlider::SetSlider(float value) {
    if (auto* bar = slider.Get()) bar->SetValue(value, false);
}

void FloatSlider::SetInputField(float value) {
    if (auto* field = inputField.Get()) field->SetText(FormatFloat(value, inputFieldFormat));
}

void FloatSlider::Start() {
    if (auto* bar = slider.Get())
        changes_ += bar->onValueChanged.Connect([this](float moved) {
            // The field may show fewer decimals than the slider holds. Without the flag, a drag to
            // 0.126 shown as "0.13" would push the slider to 0.13 and raise that value as well.
            echo_ = true;
            SetInputField(moved);
            echo_ = false;
            onValueChanged.Emit(moved);
        });
    if (auto* field = inputField.Get())
        changes_ += field->onValueChanged.Connect([this](const std::string& text) {
            const auto value = ParseFloat(text);
            if (!value || echo_) return;
            SetSlider(*value);
            onValueChanged.Emit(*value);
        });
}

void RegisterInputWidgets(host::prefab::Registry& registry) {
    using host::controls::Slider;
    using host::controls::TextField;
    registry.Add<IntInputField>("IntInputField")
        .Reference<TextField>("inputField", &IntInputField::inputField);
    registry.Add<FloatInputField>("FloatInputField")
        .Reference<TextField>("inputField", &FloatInputField::inputField);
    registry.Add<IntSlider>("IntSlider")
        .Reference<Slider>("slider", &IntSlider::slider)
        .Reference<TextField>("inputField", &IntSlider::inputField);
    registry.Add<FloatSlider>("FloatSlider")
        .Reference<Slider>("slider", &FloatSlider::slider)
        .Reference<TextField>("inputField", &FloatSlider::inputField)
        .Field("inputFieldFormat", [](FloatSlider& c, const host::prefab::Attribute& a) {
            // The attribute's text is copied into the widget, which reads it at every later write
            // of the field.
            c.inputFieldFormat = std::string(a.Text());
        });
}

}  // namespace devtools
