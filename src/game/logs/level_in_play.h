#pragma once
// What the game's logs ask of the level in play, which sits above them: its play controller (null
// between levels and in the editor) and its level index, counted from 0, for the assert records.
// The play page fills it when it is installed; empty, an assert record names no level.

#include <functional>

#include "host/core/app.h"

namespace kestrova {
class IPlayGameController;
}

namespace game {

struct LevelInPlay {
    std::function<kestrova::IPlayGameController*()> controller;
    std::function<int()> levelIndex;

    static LevelInPlay& Get() { return host::App::Get().Service<LevelInPlay>(); }
};

}  // namespace game
