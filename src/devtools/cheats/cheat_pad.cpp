/*
 * Runs an in-app developer panel, from the held gesture that opens it down to the controls inside
 * each view. A detector times the hold and signals CheatPadObject, which builds its default tabs
 * on the first opening and then activates the canvas. Each entry in cheatViewInfos pairs a tab
 * button with a view, and the toggle on the tab drives a ToggleActivator that shows or hides that
 * view. The order of that list matters, because its front entry is the one selected at first
 * opening and after a removal. The panel elements load their stored values when they start, and
 * write them back when Save is called.
 */
#include "devtools/cheats/cheat_pad.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"

namespace devtools {

using foundation::Debugger;

namespace {

// "MainPageCheatView" -> "devtools/main_page_cheat_view".
std::string ViewPrefab(const std::string& viewItemName) {
    std::string path = "devtools/";
    for (std::size_t i = 0; i < viewItemName.size(); ++i) {
        const char c = viewItemName[i];
        // Every capital after the first character gets its own underscore, so a run of capitals is
        // split: "UIView" gives "devtools/u_i_view". The cast to unsigned char is needed because
        // std::isupper and std::tolower are undefined for negative char values.
        if (std::isupper(static_cast<unsigned char>(c)) && i > 0) path += '_';
        path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return path;
}

// Returns null when the prefab does not load, after logging the first error reported, so callers
// must check the result.
host::Ref<host::Node> Instantiate(const std::string& prefab, host::Node* parent) {
    std::vector<host::prefab::PrefabError> errors;
    auto node = host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab, parent, &errors);
    if (!node) {
        Debugger::Error(
            fmt::format("The cheat panel's \"{}\" does not load: {}", prefab,
                        errors.empty() ? std::string("no such prefab") : errors.front().ToString()));
    }
    return node;
}

// Anchors at opposite corners with a zero size delta make the node take its parent's full
// rectangle and follow its size.
void StretchOver(host::Node& node) {
    auto& rect = node.EnsureRect();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    rect.anchoredPosition = {0, 0};
    node.SetLocalScale({1, 1, 1});
}

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

}  // namespace

// ---- ToggleActivator

void ToggleActivator::Start() {
    Attach();
}

// Reached from both Start and CheatPadTabView::Init, so a tab's view follows its toggle without
// waiting for Start. Without a toggle on the same node it does nothing.
void ToggleActivator::Attach() {
    auto* toggle = GetNode().GetComponent<host::controls::Toggle>();
    if (!toggle) return;
    // Once: a second start replaces the first connection.
    changes_ = toggle->onValueChanged.Connect([this](bool on) { OnValueChanged(on); });
    // The signal reports only later changes, so the present state is applied by hand; otherwise
    // the target could disagree with the toggle until the first change.
    OnValueChanged(toggle->IsOn());
}

void ToggleActivator::OnValueChanged(bool on) {
    if (host::Node* target = activationObject.Get()) target->SetActive(on);
}

// ---- CheatPadTabView

void CheatPadTabView::Init(const std::string& title, host::Node& activatorTarget,
                           host::controls::ToggleGroup* group, bool isOn) {
    if (auto* label = titleText.Get()) label->SetText(title);
    if (auto* activator = toggleActivator.Get()) {
        // The target must be set before Attach, which applies the toggle's state to it at once.
        // Attach in turn comes before SetIsOn below, so that a change made there reaches the view.
        activator->activationObject = &activatorTarget;
        activator->Attach();
    }
    if (auto* button = toggle.Get()) {
        // Joining the group first means the tab is already a member when its state is set.
        button->SetGroup(group);
        button->SetIsOn(isOn);
    }
    GetNode().SetLocalScale({1, 1, 1});
}

// ---- gestures

void BaseGestureDetector::Update() {
    if (HasGestureInput()) {
        // Unscaled time keeps the hold at real seconds even when the game's time is slowed or
        // stopped.
        gestureElapsed_ += host::App::Get().Time().unscaledDeltaTime;
        if (gestureAccepted_) return;
    } else {
        gestureAccepted_ = false;
        gestureElapsed_ = 0;
    }
    // The hold must exceed the limit, not just reach it: with 0.5 and frames of 0.25 s, the second
    // frame gives 0.5 and does nothing, and the third gives 0.75 and fires. The accepted flag then
    // blocks repeats until a frame without the input clears it along with the elapsed time.
    if (gestureElapsed_ > gestureSecond) {
        gestureAccepted_ = true;
        onGestureAccepted.Emit();
    }
}

bool MultiTouchGestureDetector::HasGestureInput() const {
    // The comparison is strict, so the default count of 2 needs at least three fingers.
    return host::App::Get().Service<host::input::InputSystem>().FingerCount() > gestureTouchCount;
}

bool RightClickGestureDetector::HasGestureInput() const {
    return host::App::Get().Service<host::input::InputSystem>().IsMouseButtonHeld(3);
}

// ---- CheatPadObject

void CheatPadObject::Start() {
    // Either detector may be absent from the node; those present all lead to the same handler.
    for (BaseGestureDetector* detector :
         std::initializer_list<BaseGestureDetector*>{GetNode().GetComponent<MultiTouchGestureDetector>(),
                                                     GetNode().GetComponent<RightClickGestureDetector>()}) {
        if (detector) gestures_ += detector->onGestureAccepted.Connect([this] { OnGestureAccepted(); });
    }
}

bool CheatPadObject::IsActive() const {
    const auto* shown = canvas.Get();
    return shown && shown->IsActiveInHierarchy();
}

// Also the path of OpenCheatPad, so opening from code needs cheats enabled in the profile just as
// the gesture does. A panel that is already active is left alone.
void CheatPadObject::OnGestureAccepted() {
    host::Node* shown = canvas.Get();
    if (!shown || !foundation::Profile::Instance().IsEnableCheat() || shown->IsActiveSelf()) return;
    // Tabs are built while the canvas is still inactive, and just once, so later openings keep the
    // tabs and the selection as they were.
    if (!isInitialized) Initialize();
    shown->SetActive(true);
}

void CheatPadObject::OnClickClose() {
    if (host::Node* shown = canvas.Get(); shown && shown->IsActiveSelf()) shown->SetActive(false);
}

void CheatPadObject::Initialize() {
    // Default tabs are added switched off and without a key; the selection is made once, after all
    // of them are in the list.
    for (const auto& creator : defaultCreators)
        AddTab(creator, std::nullopt, false, true);
    // The oldest tab is selected, also one that a page added before this first opening.
    if (!cheatViewInfos.empty()) {
        if (auto* tab = cheatViewInfos.front().tab.Get(); tab && tab->toggle) tab->toggle->SetIsOn(true);
    }
    isInitialized = true;
}

void CheatPadObject::AddCheatPadView(const ui::CheatPadViewCreator& creator,
                                     std::optional<std::string> removeKey, bool isOn) {
    AddTab(creator, std::move(removeKey), isOn, false);
}

// Builds the tab and its view as a pair and records them only if both loaded. Without a toggle
// group or a view parent it returns without adding anything.
void CheatPadObject::AddTab(const ui::CheatPadViewCreator& creator, std::optional<std::string> removeKey,
                            bool isOn, bool isDefault) {
    host::controls::ToggleGroup* group = toggleGroup.Get();
    host::Node* parent = viewParent.Get();
    if (!group || !parent) return;
    auto tabNode = Instantiate(CheatPadTabView::kPrefab, &group->GetNode());
    auto* tab = tabNode ? tabNode->GetComponent<CheatPadTabView>() : nullptr;
    auto view = Instantiate(ViewPrefab(creator.viewItemName), nullptr);
    if (!tab || !view) {
        // A page adds its tabs while it enters: a tab that does not load must not disturb it.
        if (tabNode) tabNode->Destroy();
        if (view) view->Destroy();
        return;
    }
    view->SetParent(parent, false);
    StretchOver(*view);
    // The view starts hidden, and from Init on the tab's toggle decides whether it shows.
    view->SetActive(false);
    tab->Init(creator.tabTitle, *view, group, isOn);
    // A page's tab goes in before the default tabs: appended after them, a page entering again
    // would move its tabs to the end and shift every tab after them under the finger.
    auto at = isDefault ? cheatViewInfos.end()
                        : std::ranges::find_if(cheatViewInfos,
                                               [](const CheatViewInfo& info) { return info.isDefault; });
    // The row on screen has to match the list: with P1, D1, D2 present, D1 and D2 being defaults,
    // a new page tab P2 takes D1's sibling index and its place in the list, giving P1, P2, D1, D2.
    // At the end of the list no move is needed.
    if (at != cheatViewInfos.end()) {
        if (auto* before = at->tab.Get()) tabNode->SetSiblingIndex(before->GetNode().SiblingIndex());
    }
    cheatViewInfos.insert(at, {std::move(removeKey), view.Get(), tab, isDefault});
}

// Removes every entry whose key equals the given one, so a page may add several tabs under one
// key. An empty optional matches the entries stored without a key, which include the default tabs.
void CheatPadObject::RemoveCheatPadView(const std::optional<std::string>& removeKey) {
    // This has to be worked out before the erase, since SelectedTab points into the vector that is
    // about to change.
    const bool selectedGoes = SelectedTab() && SelectedTab()->removeKey == removeKey;
    std::erase_if(cheatViewInfos, [&removeKey](CheatViewInfo& info) {
        if (info.removeKey != removeKey) return false;
        if (auto* tab = info.tab.Get()) tab->GetNode().Destroy();
        if (auto* view = info.view.Get()) view->Destroy();
        return true;
    });
    // A page that leaves takes its tabs with it; when the shown one was among them, the panel
    // shows its oldest tab left rather than none.
    if (selectedGoes && !cheatViewInfos.empty()) {
        if (auto* tab = cheatViewInfos.front().tab.Get(); tab && tab->toggle) tab->toggle->SetIsOn(true);
    }
}

// Switches only the gestures: OpenCheatPad still works while they are off, and an open panel stays
// open.
void CheatPadObject::ActivateGestureDetector(bool activate) {
    if (auto* detector = GetNode().GetComponent<MultiTouchGestureDetector>()) detector->SetEnabled(activate);
    if (auto* detector = GetNode().GetComponent<RightClickGestureDetector>()) detector->SetEnabled(activate);
}

// The result points into cheatViewInfos, so it must not be kept across adding or removing a tab.
const CheatPadObject::CheatViewInfo* CheatPadObject::SelectedTab() const {
    for (const auto& info : cheatViewInfos) {
        const auto* tab = info.tab.Get();
        if (tab && tab->toggle && tab->toggle->IsOn()) return &info;
    }
    return nullptr;
}

// ---- elements

bool CheatPadButton::Interactable() const {
    return button && button->interactable;
}

void CheatPadButton::SetInteractable(bool on) {
    if (auto* shown = button.Get()) shown->SetInteractable(on);
}

void CheatPadButton::Initialize(const ui::CheatInfo& info) {
    GetNode().SetLocalScale({1, 1, 1});
    if (auto* label = buttonName.Get()) label->SetText(info.buttonName);
    auto* shown = button.Get();
    if (!shown) return;
    // The method and name are copied into the handler, so the CheatInfo need not outlive this
    // call. Assigning to click_ replaces an earlier connection, so initializing twice does not run
    // two cheats per click.
    click_ = shown->onClick.Connect([method = info.method, name = info.buttonName] {
        try {
            if (method) method();
        } catch (const std::exception& error) {
            // The panel stays open and the other buttons keep working.
            Debugger::Error(fmt::format("Cheat \"{}\" failed: {}", name, error.what()));
        }
    });
}

void CheatPadButton::OnDisable() {
    // Dropping the subscription disconnects the cheat, and Initialize has to run again before a
    // click does anything.
    click_ = {};
}

bool CheatPadInputField::Interactable() const {
    return inputField && inputField->interactable;
}

void CheatPadInputField::SetInteractable(bool on) {
    if (auto* field = inputField.Get()) field->SetInteractable(on);
}

void CheatPadInputField::Load() {
    // With no key, or nothing stored under it, the field keeps the text it already has.
    if (key.empty() || !Prefs().HasKey(key)) return;
    SetText(Prefs().GetString(key));
}

void CheatPadInputField::Save() {
    if (!key.empty()) Prefs().SetString(key, Text());
}

std::string CheatPadInputField::Text() const {
    return inputField ? inputField->Text() : std::string();
}

void CheatPadInputField::SetText(std::string text) {
    if (auto* field = inputField.Get()) field->SetText(std::move(text));
}

bool CheatPadToggle::Interactable() const {
    return toggle && toggle->interactable;
}

void CheatPadToggle::SetInteractable(bool on) {
    if (auto* shown = toggle.Get()) shown->SetInteractable(on);
}

void CheatPadToggle::Load() {
    if (key.empty() || !Prefs().HasKey(key)) return;
    // Stored as an integer, 1 for on and 0 for off; any other nonzero value also reads as on.
    SetIsOn(Prefs().GetInt(key, 0) != 0);
}

void CheatPadToggle::Save() {
    if (!key.empty()) Prefs().SetInt(key, IsOn() ? 1 : 0);
}

bool CheatPadToggle::IsOn() const {
    return toggle && toggle->IsOn();
}

void CheatPadToggle::SetIsOn(bool on) {
    if (auto* shown = toggle.Get()) shown->SetIsOn(on);
}

bool CheatPadSliderField::Interactable() const {
    return slider && slider->interactable;
}

void CheatPadSliderField::SetInteractable(bool on) {
    if (auto* shown = slider.Get()) shown->SetInteractable(on);
}

// Replaces the base Start, so it must call Load itself. Loading happens before the change handler
// is connected, which is why the text is drawn explicitly at the end.
void CheatPadSliderField::Start() {
    Load();
    if (auto* shown = slider.Get()) {
        shown->wholeNumbers = isInteger;
        changes_ = shown->onValueChanged.Connect([this](float value) { OnChangeSlider(value); });
    }
    RedrawText(Value());
}

void CheatPadSliderField::Load() {
    if (key.empty() || !Prefs().HasKey(key)) return;
    SetValue(Prefs().GetFloat(key));
}

void CheatPadSliderField::Save() {
    // OnChangeSlider only adjusts and redraws, so storing a new value takes a call to Save.
    if (!key.empty()) Prefs().SetFloat(key, Value());
}

float CheatPadSliderField::Value() const {
    return slider ? slider->Value() : 0.0f;
}

void CheatPadSliderField::SetValue(float value) {
    if (auto* shown = slider.Get()) shown->SetValue(value);
}

float CheatPadSliderField::RoundToOneDecimal(float value) {
    // In tenths as a float holds them: 0.25 gives 2.5 (to 0.2), 0.35 gives 3.5 (to 0.4).
    const float tenths = value * 10.0f;
    // The float type of the product matters: 0.35f is slightly below 0.35, and in double precision
    // ten times it would stay under 3.5 and round down to 0.3.
    return std::nearbyint(tenths) / 10.0f;
}

void CheatPadSliderField::OnChangeSlider(float value) {
    const float rounded = RoundToOneDecimal(value);
    // Writes back only if rounding moved the value: 1.26 becomes 1.3 and is set on the slider,
    // while 1.5 stays as it is. The label gets the rounded value either way.
    if (auto* shown = slider.Get(); shown && shown->Value() != rounded) shown->SetValue(rounded, false);
    RedrawText(rounded);
}

std::string CheatPadSliderField::ValueText(float value, bool isInteger) {
    // The cast drops the fraction instead of rounding, so 2.9 would read "x2"; Start sets the
    // slider to whole numbers when isInteger is on.
    if (isInteger) return fmt::format("x{}", static_cast<int>(value));
    return fmt::format("x{:.1f}", value);
}

void CheatPadSliderField::RedrawText(float value) {
    if (auto* label = sliderText.Get()) label->SetText(ValueText(value, isInteger));
}

// ---- tags

void RegisterCheatPad(host::prefab::Registry& registry) {
    registry.Add<ToggleActivator>("ToggleActivator")
        .Reference("activationObject", &ToggleActivator::activationObject);
    registry.Add<CheatPadTabView>("CheatPadTabView")
        .Reference("titleText", &CheatPadTabView::titleText)
        .Reference("toggleActivator", &CheatPadTabView::toggleActivator)
        .Reference("toggle", &CheatPadTabView::toggle);
    registry.Add<MultiTouchGestureDetector>("MultiTouchGestureDetector")
        .Field("gestureSecond", [](auto& c, const auto& a) { c.gestureSecond = a.Float(); })
        .Field("gestureTouchCount", [](auto& c, const auto& a) { c.gestureTouchCount = a.Int(); });
    registry.Add<RightClickGestureDetector>("RightClickGestureDetector")
        .Field("gestureSecond", [](auto& c, const auto& a) { c.gestureSecond = a.Float(); });
    registry.Add<CheatPadObject>("CheatPadObject")
        .Reference("canvas", &CheatPadObject::canvas)
        .Reference("toggleGroup", &CheatPadObject::toggleGroup)
        .Reference("viewParent", &CheatPadObject::viewParent)
        .Action("OnClickClose", [](CheatPadObject& pad) { pad.OnClickClose(); });
    // One generic setter serves all the elements, since each inherits key from CheatPadElement.
    const auto key = [](auto& c, const auto& a) { c.key = std::string(a.Text()); };
    registry.Add<CheatPadButton>("CheatPadButton")
        .Field("key", key)
        .Reference("button", &CheatPadButton::button)
        .Reference("buttonName", &CheatPadButton::buttonName);
    registry.Add<CheatPadInputField>("CheatPadInputField")
        .Field("key", key)
        .Reference("inputField", &CheatPadInputField::inputField);
    registry.Add<CheatPadToggle>("CheatPadToggle")
        .Field("key", key)
        .Reference("toggle", &CheatPadToggle::toggle);
    registry.Add<CheatPadSliderField>("CheatPadSliderField")
        .Field("key", key)
        .Field("isInteger", [](auto& c, const auto& a) { c.isInteger = a.Bool(); })
        .Reference("sliderText", &CheatPadSliderField::sliderText)
        .Reference("slider", &CheatPadSliderField::slider);
    registry.Add<CheatPadLabel>("CheatPadLabel").Field("key", key);
}

}  // namespace devtools
