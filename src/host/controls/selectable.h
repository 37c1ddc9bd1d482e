#pragma once
// Controls that take pointer input: the five visual states, buttons, toggles and their groups,
// sliders, text fields and drop-downs. A control reads its CanvasGroups: a group that is not
// interactable disables every control below it.

#include <string>
#include <vector>

#include "host/core/signal.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace host::controls {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// How a control shows its state: by tinting its target graphic, or not at all (the game adds its
// own transitions, such as a press that scales the button).
enum class Transition { None, ColourTint };

class Selectable : public Component, public input::IPointerDownHandler, public input::IPointerUpHandler {
  public:
    bool interactable = true;
    Transition transition = Transition::ColourTint;
    Handle<render::Renderable> targetGraphic;  // the own node's first graphic when empty
    render::Rgba colours[5] = {{255, 255, 255, 255},
                               {245, 245, 245, 255},
                               {200, 200, 200, 255},
                               {245, 245, 245, 255},
                               {200, 200, 200, 128}};

    SelectionState State() const noexcept { return state_; }
    // Interactable, and no CanvasGroup above says otherwise.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    Signal<SelectionState> onStateChanged;

    void OnPointerDown(input::PointerEvent& event) override;
    void OnPointerUp(input::PointerEvent& event) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Refresh();
    virtual void ApplyState(SelectionState state);
    bool pressed_ = false;

  private:
    SelectionState state_ = SelectionState::Normal;
    // The graphic whose own colour is kept in `original_`. A target set after the control was
    // enabled (a prefab binds its references once the nodes exist) is taken up at the next
    // change of state, and the graphic taken before it gets its colour back.
    void CaptureGraphic();
    render::Rgba original_{255, 255, 255, 255};
    Handle<render::Renderable> captured_;
};

class Button : public Selectable, public input::IPointerClickHandler {
  public:
    Signal<> onClick;
    // Its clicks reach the world beneath too: a dimming that lets the board take the taps on it.
    bool clickThrough = false;
    void OnPointerClick(input::PointerEvent& event) override;
    // What a click does, for the test driver and keyboard use.
    void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public input::IPointerClickHandler {
  public:
    Handle<Node> checkmark;  // shown while on
    Signal<bool> onValueChanged;

    bool IsOn() const noexcept { return on_; }
    void SetIsOn(bool on, bool notify = true);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const noexcept { return group_.Get(); }
    void OnPointerClick(input::PointerEvent& event) override;

  protected:
    void OnEnable() override;
    void OnDestroy() override;

  private:
    bool on_ = false;
    Handle<ToggleGroup> group_;
};

// Keeps at most one of its toggles on (exactly one unless switching off is allowed).
class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;
    const std::vector<Handle<Toggle>>& Toggles() const noexcept { return toggles_; }
    Toggle* ActiveToggle() const;

  private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void TurnedOn(Toggle& toggle);
    std::vector<Handle<Toggle>> toggles_;
};

// A value between `minimum` and `maximum` set by dragging along the node's rectangle; `fill`
// stretches from the left, `handle` sits at the value.
class Slider : public Selectable, public input::IDragHandler, public input::IBeginDragHandler {
  public:
    float minimum = 0, maximum = 1;
    bool wholeNumbers = false;
    Handle<Node> fill;
    Handle<Node> handle;
    Signal<float> onValueChanged;

    float Value() const noexcept { return value_; }
    float NormalizedValue() const noexcept;
    void SetValue(float value, bool notify = true);

    void OnPointerDown(input::PointerEvent& event) override;
    void OnBeginDrag(input::PointerEvent& event) override;
    void OnDrag(input::PointerEvent& event) override;

  private:
    void SetFromPointer(glm::vec2 world);
    void Place();
    float value_ = 0;
};

// One line of text typed with the keyboard while it has focus; Enter ends the edit.
class TextField : public Selectable, public input::IPointerClickHandler {
  public:
    Handle<text::Label> textLabel;
    Handle<text::Label> placeholder;  // shown while empty
    std::size_t characterLimit = 0;   // 0: no limit
    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onEndEdit;

    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text);
    bool IsFocused() const noexcept { return focused_; }
    void Focus();
    void Blur();
    void OnPointerClick(input::PointerEvent& event) override;

  protected:
    void OnDisable() override;

  private:
    void Show();
    void OnTyped(const std::string& typed);
    void OnKey(render::KeyCode key);
    std::string text_;
    bool focused_ = false;
    Subscriptions typing_;
};

// Shows its chosen option; a click opens a list of the options below it, a click on one picks it.
class Dropdown : public Selectable, public input::IPointerClickHandler {
  public:
    std::vector<std::string> options;
    Handle<text::Label> caption;
    float rowHeight = 80;
    Signal<int> onValueChanged;

    int Value() const noexcept { return value_; }
    void SetValue(int value, bool notify = true);
    bool IsOpen() const noexcept { return static_cast<bool>(list_); }
    void Open();
    void Close();
    void OnPointerClick(input::PointerEvent& event) override;

  protected:
    void OnDisable() override;

  private:
    int value_ = 0;
    Handle<Node> list_;
};

}  // namespace host::controls
