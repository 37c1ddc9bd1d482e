#pragma once
// What the game's screens offer the developer tools, and how they reach them.
//
// A class lists its developer operations once, in a table of DeveloperCommand rows: a cheat-panel
// button (its label), a keyboard shortcut (main key, held keys, comment), or both. While it is
// registered, CheatManager gives the panel one button per labelled row and HotKeyHelper fires the
// rows' shortcuts. The cheat panel itself is the tools' own; CheatPadManager forwards tab
// requests to it and does nothing while there is none. Without the tools in the build, or without
// the developer flag, nothing here is switched on, so the screens may call it unconditionally.
//
//   static const std::vector<ui::DeveloperCommand<PlayPage>>& DeveloperCommands();
//   ui::CheatManager::Instance().AddCheatButtons(*this);     // entering, developer mode only
//   ui::HotKeyHelper::Instance().AddKeyBindings(*this);      // entering
//   ... RemoveCheatButtons(this), RemoveKeyBindings(this)   // leaving

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/core/handle.h"
#include "host/core/interface_handle.h"
#include "host/core/signal.h"
#include "host/render/window.h"
#include "host/scene/component.h"

namespace host {
class App;
}

namespace ui {

using host::render::KeyCode;

// A shortcut: the main key goes down while every sub key is held.
struct HotKey {
    KeyCode keyCode = KeyCode::Unknown;  // Unknown: no shortcut
    std::vector<KeyCode> subKeyCodes;
    std::string comment;
};

// One parameterless developer operation of T.
template <class T>
struct DeveloperCommand {
    std::string buttonName;  // empty: no cheat button
    HotKey hotKey;
    void (T::*method)() = nullptr;
};

namespace detail {
// Calls `method` on `caller`; a scene component that has gone is not called.
template <class T>
std::function<void()> BindCommand(T& caller, void (T::*method)()) {
    if constexpr (std::is_base_of_v<host::Component, T>) {
        host::Handle<T> weak(&caller);
        return [weak, method] {
            if (T* live = weak.Get()) (live->*method)();
        };
    } else {
        return [object = &caller, method] { (object->*method)(); };
    }
}
}  // namespace detail

// One button of the cheat panel: who offers it, its label, what it does.
struct CheatInfo {
    const void* caller = nullptr;
    std::string buttonName;
    std::function<void()> method;
};

// The registered objects' cheat buttons, object by object in registration order. An app service.
class CheatManager {
  public:
    static CheatManager& Instance();

    // Registers `caller` once with the labelled rows of its table; a second call keeps the first
    // list.
    template <class T>
    void AddCheatButtons(T& caller) {
        if (IsRegistered(&caller)) return;
        std::vector<CheatInfo> infos;
        for (const auto& command : T::DeveloperCommands()) {
            if (command.buttonName.empty()) continue;
            infos.push_back({&caller, command.buttonName, detail::BindCommand(caller, command.method)});
        }
        Register(&caller, std::move(infos));
    }
    // Registers buttons made by hand (the tools' own objects); once per caller, as above.
    void AddCheatButtons(const void* caller, std::vector<CheatInfo> infos);
    void RemoveCheatButtons(const void* caller);
    bool IsRegistered(const void* caller) const;
    std::vector<CheatInfo> GetCheatInfos() const;

  private:
    void Register(const void* caller, std::vector<CheatInfo> infos);
    std::vector<std::pair<const void*, std::vector<CheatInfo>>> cheatInfos_;
};

// One registered shortcut.
struct HotKeyBinding {
    KeyCode keyCode = KeyCode::Unknown;
    std::vector<KeyCode> subKeyCodes;
    std::string comment;
    std::function<void()> method;
};

// The active shortcuts, matched against the keys once per frame. Inactive (registering nothing)
// until the tools initialize it with their global shortcuts. An app service.
class HotKeyHelper {
  public:
    struct Registry {
        const void* caller = nullptr;  // none for a global shortcut
        HotKeyBinding binding;
    };

    HotKeyHelper();
    ~HotKeyHelper();
    HotKeyHelper(const HotKeyHelper&) = delete;
    HotKeyHelper& operator=(const HotKeyHelper&) = delete;
    static HotKeyHelper& Instance();

    // Switches the registry on and appends the global shortcuts (again, on a second call).
    void Initialize(const std::vector<HotKeyBinding>& globals);
    bool IsInitialized() const noexcept { return initialized_; }

    template <class T>
    void AddKeyBindings(T& caller) {
        if (!initialized_) return;
        for (const auto& command : T::DeveloperCommands()) {
            if (command.hotKey.keyCode == KeyCode::Unknown) continue;
            registries_.push_back({&caller,
                                   {command.hotKey.keyCode, command.hotKey.subKeyCodes,
                                    command.hotKey.comment, detail::BindCommand(caller, command.method)}});
        }
    }
    void AddKeyBinding(const void* caller, HotKeyBinding binding);
    void RemoveKeyBindings(const void* caller);
    void RemoveAllKeyRegistries();
    void DisableHotKey();
    void EnableHotKey();
    bool Disabled() const noexcept { return disabled_; }
    const std::vector<Registry>& KeyRegistries() const noexcept { return registries_; }

    // One frame's matching: of the bindings whose sub keys are all held, those with the most sub
    // keys fire when their main key went down, in registration order.
    void Match(const std::vector<KeyCode>& wentDown, const std::function<bool(KeyCode)>& isHeld);
    // "LeftAlt + S" style line of a binding, as the shortcut list shows it.
    static std::string Describe(const HotKeyBinding& binding);

  private:
    void OnFrame();
    std::vector<Registry> registries_;
    std::vector<KeyCode> wentDown_;
    host::Subscriptions hooks_;
    bool initialized_ = false;
    bool disabled_ = false;
};

// A tab of the cheat panel: its title and the prefab of its view.
struct CheatPadViewCreator {
    std::string tabTitle;
    std::string viewItemName;
};

// The tabs that the game's pages add under their key.
inline const CheatPadViewCreator kTimeUtilityCreator{"Time Utility", "TimeUtilityCheatView"};
inline const CheatPadViewCreator kMainPageCheatPadViewCreator{"MainPage", "MainPageCheatView"};
inline const CheatPadViewCreator kRenovationPageCheatPadViewCreator{"Renovation", "RenovationPageCheatView"};

// What the tools' panel does for the manager.
class ICheatPad {
  public:
    virtual ~ICheatPad() = default;
    virtual void AddCheatPadView(const CheatPadViewCreator& creator, std::optional<std::string> removeKey,
                                 bool isOn) = 0;
    virtual void RemoveCheatPadView(const std::optional<std::string>& removeKey) = 0;
    virtual void OpenCheatPad() = 0;
    virtual void CloseCheatPad() = 0;
    virtual bool IsActive() const = 0;
    // Switches the held gestures that open the panel (fingers, the right mouse button) on or off.
    virtual void ActivateGestureDetector(bool activate) = 0;
};

// The panel's front door: forwards to the panel while one exists, else logs a warning and does
// nothing. An app service.
class CheatPadManager {
  public:
    static CheatPadManager& Instance();

    void SetCheatPad(host::InterfaceHandle<ICheatPad> pad) { pad_ = pad; }
    bool HasCheatPad() const;
    bool IsActive() const;
    void AddCheatPadView(const CheatPadViewCreator& creator,
                         std::optional<std::string> removeKey = std::nullopt, bool isOn = false);
    void RemoveCheatPadView(const std::optional<std::string>& removeKey);
    void OpenCheatPad();
    void CloseCheatPad();
    void ActivateGestureDetector(bool activate);

  private:
    host::InterfaceHandle<ICheatPad> pad_;
};

}  // namespace ui
