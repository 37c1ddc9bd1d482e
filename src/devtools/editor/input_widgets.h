#pragma once
// The small input widgets of the editor's setting panels: a whole-number field, a decimal field
// and two slider-with-field pairs. Each turns what the developer types or drags into one typed
// value-changed signal and shows a value its panel hands it. Numbers are written in the
// culture-invariant form (a point, no group separators); typed text that is not a number raises
// nothing. A widget listens only to the controls it has: a slider pair without a field works on
// the slider alone, and the reverse.

#include <optional>
#include <string>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"

namespace host::controls {
class Slider;
class TextField;
}  // namespace host::controls
namespace host::prefab {
class Registry;
}

namespace devtools {

std::optional<int> ParseInt(const std::string& text);
std::optional<float> ParseFloat(const std::string& text);
// The value in the default decimal form ("0.5"), or by `format` ("0.00": two decimals).
std::string FormatFloat(float value, const std::string& format = {});

class IntInputField : public host::Component {
  public:
    host::Signal<int> onValueChanged;
    host::Handle<host::controls::TextField> inputField;  // found on the same node when not set

    // Writes the value; the field's change raises it again, which the panels' setters ignore.
    void SetValue(int value);
    int GetValue(int defaultValue) const;

  protected:
    void Start() override;

  private:
    host::Subscription changes_;
};

class FloatInputField : public host::Component {
  public:
    host::Signal<float> onValueChanged;
    host::Handle<host::controls::TextField> inputField;

    void SetValue(float value, const std::string& format = {});

  protected:
    void Start() override;

  private:
    host::Subscription changes_;
};

class IntSlider : public host::Component {
  public:
    host::Handle<host::controls::Slider> slider;
    host::Handle<host::controls::TextField> inputField;
    host::Signal<int> onValueChanged;

    void SetValue(int value);

  protected:
    void Start() override;

  private:
    host::Subscriptions changes_;
    bool echo_ = false;
};

class FloatSlider : public host::Component {
  public:
    host::Handle<host::controls::Slider> slider;
    host::Handle<host::controls::TextField> inputField;
    std::string inputFieldFormat;  // blank: the default form
    host::Signal<float> onValueChanged;

    void SetValue(float value);
    void SetSlider(float value);
    void SetInputField(float value);

  protected:
    void Start() override;

  private:
    host::Subscriptions changes_;
    bool echo_ = false;
};

void RegisterInputWidgets(host::prefab::Registry& registry);

}  // namespace devtools
