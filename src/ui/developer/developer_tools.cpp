/*
 * Holds what screens register for the developer tools: cheat buttons and shortcuts, both filed
 * under the caller's address so that a leaving screen can withdraw its own. Key presses are
 * collected as they happen and matched once per frame in Update, where the most specific shortcuts
 * win. Until Initialize has run, shortcut registration is ignored. Calls for the cheat panel pass
 * through CheatPadManager, which forwards them while a panel is set.
 */
#include "ui/developer/developer_tools.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/input/input.h"

namespace ui {

using foundation::Debugger;

// ---- CheatManager

CheatManager& CheatManager::Instance() {
    return host::App::Get().Service<CheatManager>();
}

void CheatManager::AddCheatButtons(const void* caller, std::vector<CheatInfo> infos) {
    if (IsRegistered(caller)) return;
    Register(caller, std::move(infos));
}

void CheatManager::Register(const void* caller, std::vector<CheatInfo> infos) {
    for (const auto& info : infos)
        Debugger::Verbose("attribute: " + info.buttonName);
    cheatInfos_.emplace_back(caller, std::move(infos));
}

void CheatManager::RemoveCheatButtons(const void* caller) {
    std::erase_if(cheatInfos_, [caller](const auto& entry) { return entry.first == caller; });
}

bool CheatManager::IsRegistered(const void* caller) const {
    return std::any_of(cheatInfos_.begin(), cheatInfos_.end(),
                       [caller](const auto& entry) { return entry.first == caller; });
}

// Returns copies, so the list stays usable when a caller registers or withdraws while it is being
// shown.
std::vector<CheatInfo> CheatManager::GetCheatInfos() const {
    std::vector<CheatInfo> all;
    for (const auto& [caller, infos] : cheatInfos_)
        all.insert(all.end(), infos.begin(), infos.end());
    return all;
}

// ---- HotKeyHelper

HotKeyHelper::HotKeyHelper() = default;
HotKeyHelper::~HotKeyHelper() = default;

HotKeyHelper& HotKeyHelper::Instance() {
    return host::App::Get().Service<HotKeyHelper>();
}

void HotKeyHelper::Initialize(const std::vector<HotKeyBinding>& globals) {
    // The key and frame hooks are connected once only; a second connection would queue each press
    // twice.
    if (!initialized_) {
        initialized_ = true;
        auto& app = host::App::Get();
        auto& input = app.Service<host::input::InputSystem>();
        // A focused text field takes its keys for itself. Judged as each key goes down: the
        // Enter that ends an edit lets go of the field before the frame's keys are matched, and
        // the letters typed with it in that frame are still the field's.
        hooks_ += input.onKeyDown.Connect([this, &input](KeyCode key) {
            if (!input.typingInto) wentDown_.push_back(key);
        });
        hooks_ += app.OnFrame(host::FrameSlot::Update, [this] { OnFrame(); });
    }
    for (const auto& binding : globals)
        registries_.push_back({nullptr, binding});
}

void HotKeyHelper::AddKeyBinding(const void* caller, HotKeyBinding binding) {
    if (!initialized_) return;
    registries_.push_back({caller, std::move(binding)});
}

void HotKeyHelper::RemoveKeyBindings(const void* caller) {
    if (!initialized_) return;
    // Global shortcuts are stored with a null caller, so a screen that removes its own leaves them
    // in place.
    std::erase_if(registries_, [caller](const Registry& entry) { return entry.caller == caller; });
}

void HotKeyHelper::RemoveAllKeyRegistries() {
    // Takes the global shortcuts as well; Initialize can append them again.
    if (initialized_) registries_.clear();
}

void HotKeyHelper::DisableHotKey() {
    if (initialized_) disabled_ = true;
}

void HotKeyHelper::EnableHotKey() {
    if (initialized_) disabled_ = false;
}

void HotKeyHelper::OnFrame() {
    std::vector<KeyCode> wentDown;
    // The queue is emptied even while shortcuts are disabled, so keys pressed in that time don't
    // fire once they are enabled again.
    wentDown.swap(wentDown_);
    if (disabled_ || wentDown.empty()) return;
    auto& input = host::App::Get().Service<host::input::InputSystem>();
    Match(wentDown, [&input](KeyCode key) { return input.IsKeyHeld(key); });
}

void HotKeyHelper::Match(const std::vector<KeyCode>& wentDown, const std::function<bool(KeyCode)>& isHeld) {
    if (wentDown.empty()) return;
    // The candidates whose sub keys are all held; only those with the most sub keys stay.
    const auto qualifies = [&isHeld](const Registry& entry) {
        const auto& keys = entry.binding.subKeyCodes;
        return std::all_of(keys.begin(), keys.end(), isHeld);
    };
    // Empty means that no binding qualifies, which differs from 0, where only bindings without sub
    // keys do.
    std::optional<std::size_t> most;
    for (const auto& entry : registries_) {
        if (qualifies(entry)) most = std::max(most.value_or(0), entry.binding.subKeyCodes.size());
    }
    if (!most) return;
    std::vector<const Registry*> candidates;
    for (const auto& entry : registries_) {
        // The main key plays no part yet. With LeftAlt held, "LeftAlt + S" outranks plain "S", and
        // it also shuts out plain "D": pressing D then fires nothing, although no "LeftAlt + D"
        // exists.
        if (entry.binding.subKeyCodes.size() == *most && qualifies(entry)) candidates.push_back(&entry);
    }
    // Copies: a method may change the registry (a page that leaves).
    std::vector<HotKeyBinding> firing;
    for (const auto* entry : candidates) {
        if (std::find(wentDown.begin(), wentDown.end(), entry->binding.keyCode) != wentDown.end())
            firing.push_back(entry->binding);
    }
    // Several bindings on the same keys all fire. One removed by an earlier method in this loop
    // still runs from its copy, but a command bound to a scene component does nothing once that
    // component has gone.
    for (const auto& binding : firing) {
        try {
            if (binding.method) binding.method();
        } catch (const std::exception& error) {
            // The frame's matching ends; the next press is matched again.
            Debugger::Error(fmt::format("Hot key {} failed: {}", Describe(binding), error.what()));
            return;
        }
        Debugger::Info("<color=#FAD656>" + binding.comment + "</color>");
    }
}

std::string HotKeyHelper::Describe(const HotKeyBinding& binding) {
    std::string keys;
    for (const auto sub : binding.subKeyCodes) {
        keys += host::render::KeyName(sub);
        keys += " + ";
    }
    return keys + host::render::KeyName(binding.keyCode);
}

// ---- CheatPadManager

CheatPadManager& CheatPadManager::Instance() {
    return host::App::Get().Service<CheatPadManager>();
}

bool CheatPadManager::HasCheatPad() const {
    if (pad_) return true;
    Debugger::Warning("CheatPadObject is null");
    return false;
}

// Asks the handle directly instead of HasCheatPad, so checking without a panel logs no warning.
bool CheatPadManager::IsActive() const {
    const auto* pad = pad_.Get();
    return pad && pad->IsActive();
}

void CheatPadManager::AddCheatPadView(const CheatPadViewCreator& creator,
                                      std::optional<std::string> removeKey, bool isOn) {
    if (HasCheatPad()) pad_->AddCheatPadView(creator, std::move(removeKey), isOn);
}

void CheatPadManager::RemoveCheatPadView(const std::optional<std::string>& removeKey) {
    if (HasCheatPad()) pad_->RemoveCheatPadView(removeKey);
}

void CheatPadManager::OpenCheatPad() {
    if (HasCheatPad()) pad_->OpenCheatPad();
}

void CheatPadManager::CloseCheatPad() {
    if (HasCheatPad()) pad_->CloseCheatPad();
}

void CheatPadManager::ActivateGestureDetector(bool activate) {
    if (HasCheatPad()) pad_->ActivateGestureDetector(activate);
}

}  // namespace ui
