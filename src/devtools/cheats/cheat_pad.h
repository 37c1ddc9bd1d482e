#pragma once
// The cheat panel: the developers' console over every screen, a row of tabs each showing one
// developer view. It is made once cheats are enabled, kept across scenes, opened by holding three
// fingers or the right mouse button for half a second and closed by its close button. Pages add
// tabs under their key as they enter and take them out by that key as they leave; the first
// opening adds the default tabs (the cheat buttons first). The pages' tabs always come before the
// default ones, so a page that leaves and comes back finds its tabs where they were.
//
// The views are built from panel elements: buttons, text fields, toggles, sliders and labels,
// which keep their value in the stored preferences under their key when they have one.

#include <optional>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/scene/component.h"
#include "ui/developer/developer_tools.h"

namespace host::text {
class Label;
}
namespace host::controls {
class Button;
class TextField;
class Toggle;
class ToggleGroup;
class Slider;
}  // namespace host::controls
namespace host::prefab {
class Registry;
}

namespace devtools {

// Shows `activationObject` while the toggle beside it is on.
class ToggleActivator : public host::Component {
  public:
    host::Handle<host::Node> activationObject;
    void OnValueChanged(bool on);
    // Follows the toggle on the same node (once, however often called) and applies its state.
    void Attach();

  protected:
    void Start() override;

  private:
    host::Subscription changes_;
};

// One tab button.
class CheatPadTabView : public host::Component {
  public:
    static constexpr const char* kPrefab = "devtools/cheat_pad_tab_view";
    host::Handle<host::text::Label> titleText;
    host::Handle<ToggleActivator> toggleActivator;
    host::Handle<host::controls::Toggle> toggle;
    void Init(const std::string& title, host::Node& activatorTarget, host::controls::ToggleGroup* group,
              bool isOn);
};

// Holding down long enough raises the event once; letting go re-arms it.
class BaseGestureDetector : public host::Component {
  public:
    float gestureSecond = 0.5f;
    host::Signal<> onGestureAccepted;
    virtual bool HasGestureInput() const = 0;

  protected:
    void Update() override;

  private:
    double gestureElapsed_ = 0;
    bool gestureAccepted_ = false;
};

class MultiTouchGestureDetector : public BaseGestureDetector {
  public:
    int gestureTouchCount = 2;
    bool HasGestureInput() const override;
};

class RightClickGestureDetector : public BaseGestureDetector {
  public:
    bool HasGestureInput() const override;
};

class CheatPadObject : public host::Component, public ui::ICheatPad {
  public:
    static constexpr const char* kPrefab = "devtools/cheat_pad_object";
    // The reference square the panel is laid out on.
    static constexpr float kReferenceScale = 720;

    struct CheatViewInfo {
        std::optional<std::string> removeKey;
        host::Handle<host::Node> view;
        host::Handle<CheatPadTabView> tab;
        // One of the tabs the first opening adds; they stay at the end of the row.
        bool isDefault = false;
    };

    host::Handle<host::Node> canvas;
    host::Handle<host::controls::ToggleGroup> toggleGroup;
    host::Handle<host::Node> viewParent;
    std::vector<CheatViewInfo> cheatViewInfos;
    bool isInitialized = false;
    // The tabs of the first opening, in order.
    std::vector<ui::CheatPadViewCreator> defaultCreators;

    void AddCheatPadView(const ui::CheatPadViewCreator& creator, std::optional<std::string> removeKey,
                         bool isOn) override;
    void RemoveCheatPadView(const std::optional<std::string>& removeKey) override;
    void OpenCheatPad() override { OnGestureAccepted(); }
    void CloseCheatPad() override { OnClickClose(); }
    bool IsActive() const override;

    void OnGestureAccepted();
    void OnClickClose();
    void ActivateGestureDetector(bool activate) override;
    // The tab whose toggle is on, or null.
    const CheatViewInfo* SelectedTab() const;

  protected:
    void Start() override;

  private:
    void Initialize();
    void AddTab(const ui::CheatPadViewCreator& creator, std::optional<std::string> removeKey, bool isOn,
                bool isDefault);
    host::Subscriptions gestures_;
};

// ---- the elements

class CheatPadElement : public host::Component {
  public:
    std::string key;  // the stored value's key; empty: not stored
    virtual bool Interactable() const { return false; }
    virtual void SetInteractable(bool) {}
    virtual void Load() {}
    virtual void Save() {}

  protected:
    void Start() override { Load(); }
};

class CheatPadButton : public CheatPadElement {
  public:
    static constexpr const char* kPrefab = "devtools/cheat_pad_button";
    host::Handle<host::controls::Button> button;
    host::Handle<host::text::Label> buttonName;
    bool Interactable() const override;
    void SetInteractable(bool on) override;
    void Initialize(const ui::CheatInfo& info);

  protected:
    void OnDisable() override;

  private:
    host::Subscription click_;
};

class CheatPadInputField : public CheatPadElement {
  public:
    host::Handle<host::controls::TextField> inputField;
    bool Interactable() const override;
    void SetInteractable(bool on) override;
    void Load() override;
    void Save() override;
    std::string Text() const;
    void SetText(std::string text);
};

class CheatPadToggle : public CheatPadElement {
  public:
    host::Handle<host::controls::Toggle> toggle;
    bool Interactable() const override;
    void SetInteractable(bool on) override;
    void Load() override;
    void Save() override;
    bool IsOn() const;
    void SetIsOn(bool on);
};

class CheatPadSliderField : public CheatPadElement {
  public:
    host::Handle<host::text::Label> sliderText;
    host::Handle<host::controls::Slider> slider;
    bool isInteger = false;
    bool Interactable() const override;
    void SetInteractable(bool on) override;
    void Load() override;
    void Save() override;
    float Value() const;
    void SetValue(float value);
    // Settles the value on one decimal (halves to even) and shows it.
    void OnChangeSlider(float value);
    void RedrawText(float value);
    // "x3" for an integer slider at 3, "x1.5" for 1.5.
    static std::string ValueText(float value, bool isInteger);
    static float RoundToOneDecimal(float value);

  protected:
    void Start() override;

  private:
    host::Subscription changes_;
};

class CheatPadLabel : public CheatPadElement {};

void RegisterCheatPad(host::prefab::Registry& registry);

}  // namespace devtools
