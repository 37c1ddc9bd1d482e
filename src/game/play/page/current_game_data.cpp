/*
 * Fills and clears the app's record of the current level. Both Init methods begin with Reset, so
 * nothing of an earlier level is left in the fields they do not set. Play then waits for its view
 * in a task of the app, while the editor has no view to wait for.
 */
#include "game/play/page/current_game_data.h"

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/core/task.h"

namespace game {

namespace {

// Ends once the current view has initialised or is gone; a wait started for an earlier
// controller reads the current view too, as it is the record's state it completes.
host::Task<> WaitForView() {
    co_await host::WaitUntil([] {
        // The record is read afresh at each test, so the wait holds no pointer to a view that may
        // go.
        const auto* view = CurrentGameData::Get().view.Get();
        return !view || view->IsInitialized();
    });
    CurrentGameData::Get().isInitialized = true;
}

}  // namespace

CurrentGameData::CurrentGameData() : levelIndex(PlayerInfo::HighestAttemptedLevelIndex()) {}

CurrentGameData& CurrentGameData::Get() {
    return host::App::Get().Service<CurrentGameData>();
}

void CurrentGameData::InitOnPlay(custom::CustomPlayGameController& playController) {
    Reset();
    // This reference is counted and keeps the controller alive until Reset; the initializer below
    // is a plain pointer.
    controller = host::RefOf(static_cast<kestrova::IGameController*>(&playController));
    initializer = dynamic_cast<custom::CustomGameInitializer*>(&playController.Initializer());
    // A controller without a view, or with one of another type, leaves this null, which ends the
    // wait at its first test.
    view = dynamic_cast<custom::view::CustomPlayGameView*>(playController.View());
    host::App::Get().Tasks().Start(WaitForView());
}

void CurrentGameData::InitOnEdit(custom::CustomEditGameController& editController) {
    Reset();
    controller = host::RefOf(static_cast<kestrova::IGameController*>(&editController));
    initializer = dynamic_cast<custom::CustomGameInitializer*>(&editController.Initializer());
    isInitialized = true;
}

void CurrentGameData::Reset() {
    isInitialized = false;
    controller = nullptr;
    initializer = nullptr;
    view = nullptr;
}

custom::CustomPlayGameController* CurrentGameData::PlayController() const {
    // The cast gives null both for an empty record and for a controller of the other kind.
    return dynamic_cast<custom::CustomPlayGameController*>(controller.Get());
}

custom::CustomEditGameController* CurrentGameData::EditController() const {
    return dynamic_cast<custom::CustomEditGameController*>(controller.Get());
}

}  // namespace game
