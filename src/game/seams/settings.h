#pragma once
// Where features meet the settings popup's account rows (game/main_page/setting_popup.h runs
// them): the popup keeps each row's sequence, and the features that own the screens on the way
// fill them at start-up. An empty one is a screen that feature does not show.
//
// - `confirmSignOut`: the sign-out row asks the player first (the cloud save's confirmation);
//   true signs out. Empty, the row signs nobody out.
// - `signedOut`: once the sign-out has begun, what tells the player (the cloud save's report);
//   the row completes after it.
// - `deletion`: the account deletion's screens, which the account fills. `confirm` asks for the
//   player's consent (true to delete; empty, the row deletes nothing); `begin` and `end(deleted)`
//   bracket the deletion on the services; `completed` shows the success until the player
//   acknowledges it, the game quitting next; `failed(error)` shows the failure.

#include <functional>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/task.h"

namespace game {

struct AccountDeletionScreens {
    std::function<host::Task<bool>()> confirm;
    std::function<void()> begin;
    std::function<void(bool deleted)> end;
    std::function<host::Task<>()> completed;
    std::function<host::Task<>(foundation::ErrorReason error)> failed;
};

struct SettingsSeam {
    std::function<host::Task<bool>()> confirmSignOut;
    std::function<host::Task<>()> signedOut;
    AccountDeletionScreens deletion;

    static SettingsSeam& Get() { return host::App::Get().Service<SettingsSeam>(); }
};

}  // namespace game
