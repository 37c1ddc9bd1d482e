#pragma once
// Where features meet the start of a level on the play page (the play page walks it).
//
// - `started`: each start of a level (entering, a retry, the next level), before its board is
//   built: a feature's count for the level starts afresh.
// - `presents`: what features bring onto the board. `brings` is asked once the level's own
//   tutorial is over and before the chosen dragon's start show (a dragon's show waits less while
//   presents follow it); `putIn` adds them to the level's initializer after that show, ahead of
//   the free and the chosen boosters. Neither is asked on a solver's run.
// - `readyOffers`: what features show on a level's ready popup once it has entered (the hard
//   level's bundle banner).

#include <functional>
#include <string>

#include "game/seams/seam.h"
#include "host/core/app.h"

namespace custom {
class CustomGameInitializer;
}
namespace game {
class ReadyPopup;
}

namespace game {

struct LevelStartStep {
    std::string feature;
    int order = 0;
    std::function<void(int levelIndex)> started;  // zero-based
};

struct StartPresent {
    std::string feature;
    int order = 0;
    std::function<bool()> brings;
    std::function<void(custom::CustomGameInitializer&)> putIn;
};

struct ReadyOffer {
    std::string feature;
    int order = 0;
    std::function<void(ReadyPopup&)> entered;
};

struct LevelStartSeam {
    Seam<LevelStartStep> started;
    Seam<StartPresent> presents;
    Seam<ReadyOffer> readyOffers;

    static LevelStartSeam& Get() { return host::App::Get().Service<LevelStartSeam>(); }
};

}  // namespace game
