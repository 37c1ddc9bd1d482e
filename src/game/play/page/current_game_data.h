#pragma once
// The level being played or edited right now, for any code that needs its controller, view,
// initializer, level index or theme difficulty without a link to the play page (popups,
// tutorials, logs, events, difficulty helpers, board effects). One per app.
//
// The play page resets it when it is made and when it leaves, and starts InitOnPlay for each new
// controller; the level index and difficulty it writes just before stay across a reset, so that
// readers between two levels see the last level's values.

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "ui/theme/theme.h"

namespace kestrova {
class IGameController;
}
namespace custom {
class CustomGameInitializer;
class CustomPlayGameController;
class CustomEditGameController;
}  // namespace custom
namespace custom::view {
class CustomPlayGameView;
}

namespace game {

class CurrentGameData {
  public:
    // The level index starts at the player's highest attempted level.
    CurrentGameData();
    static CurrentGameData& Get();

    // Resets, takes the controller with its initializer and view, and from the next frame on
    // tests once a frame until the view has initialised (or is gone) to set isInitialized.
    void InitOnPlay(custom::CustomPlayGameController& controller);
    // Resets and takes the editor's controller; ready at once.
    void InitOnEdit(custom::CustomEditGameController& controller);
    // Forgets the level; levelIndex and difficulty stay.
    void Reset();

    // The controller as the game's play controller; null while editing or with none.
    custom::CustomPlayGameController* PlayController() const;
    custom::CustomEditGameController* EditController() const;

    // True once the level is ready: for play when its view has initialised, for the editor at once.
    bool isInitialized = false;
    host::Ref<kestrova::IGameController> controller;
    int levelIndex = 0;  // counted from 0
    ui::Difficulty difficulty = ui::Difficulty::NORMAL;
    // Owned by the play page or the editor, which reset this record before they let it go.
    custom::CustomGameInitializer* initializer = nullptr;
    host::Handle<custom::view::CustomPlayGameView> view;
};

}  // namespace game
