#pragma once
// What the game's rules ask of the world around a board: the game's own play view (bonus time,
// boosters appearing, a continue) and the game's level record, wallet, live events and play page.
// Each is a small interface. A board that has none of them (the solver, a clone, the level tools)
// finds the feature switched off: the question is not asked and an awaited hook completes at once.

#include <cstdint>
#include <string>

#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"

namespace custom {

using kestrova::ColorIndex;
using kestrova::CreateBoosterReason;
using kestrova::DynamicDifficulty;
using kestrova::Entity;
using kestrova::IPlayGameController;
using kestrova::Tile;

// How hard a level is meant to be, as the level-difficulty table says.
enum class Difficulty : std::int32_t { NORMAL = 0, HARD = 1, VERY_HARD = 2 };

// The game's play view, as the rules call it. The board's view implements it beside the engine's
// play view; the controller tests for it before every call.
class ICustomPlayGameView {
  public:
    virtual ~ICustomPlayGameView() = default;
    virtual void OnStartBonusTime(int bonusCoin) = 0;
    virtual void OnStartBonusTimeHitBooster() = 0;
    virtual void OnEndBonusTime(int coinCount) = 0;
    virtual host::Task<> OnDestroyBonusPiece(Tile& tile, int coinCount) = 0;
    virtual void OnContinueGame(int addedMoves) = 0;
    virtual host::Task<> OnBeforeCreateFreeBooster(Tile& tile) = 0;
    virtual host::Task<> OnCreateFreeBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                             CreateBoosterReason reason) = 0;
    virtual host::Task<> OnCreateReadyBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                              CreateBoosterReason reason) = 0;
};

// The record of the level being played and the difficulty tables.
class ILevelRecord {
  public:
    virtual ~ILevelRecord() = default;
    // Zero-based.
    virtual int LevelIndex() const = 0;
    // The table's difficulty for a level key (the one-based level number); NORMAL when absent.
    virtual Difficulty GetLevelDifficulty(int levelKey) const = 0;
    virtual DynamicDifficulty GetDynamicDifficulty(IPlayGameController& controller) = 0;
};

// Coins paid at the end of bonus time.
class ICoinRewards {
  public:
    virtual ~ICoinRewards() = default;
    virtual void AddCoinJar(int amount) = 0;
    virtual void GainCoins(int amount, const std::string& place) = 0;
};

// The collect-block live event: progress for destroyed pieces of its colour.
class ICollectBlockEvent {
  public:
    virtual ~ICollectBlockEvent() = default;
    virtual void CheckAchieveQuest(ColorIndex color, int count) = 0;
};

// The daily quest: special pieces that a level sets off.
// RainbowPair: two rainbow jewels set off together.
enum class SpecialPieceKind { Rocket, Bomb, Rainbow, RainbowPair };
class IDailyMissionEvent {
  public:
    virtual ~IDailyMissionEvent() = default;
    virtual void CountSpecialPiece(SpecialPieceKind kind) = 0;
};

// The play page of the running level, when one exists.
class IWinStreakSource;

class IPlayPage {
  public:
    virtual ~IPlayPage() = default;
    // The controller the page plays; null while it has none.
    virtual IPlayGameController* Controller() const = 0;
};

// Installed as an app service at start-up; any member may stay empty.
struct PlayServices {
    ILevelRecord* levelRecord = nullptr;
    ICoinRewards* coinRewards = nullptr;
    ICollectBlockEvent* collectBlock = nullptr;
    IDailyMissionEvent* dailyMission = nullptr;
    IPlayPage* playPage = nullptr;
    const IWinStreakSource* winStreak = nullptr;  // none: no streak
};

// The app's services, or null without an app or without any installed.
PlayServices* FindPlayServices();

}  // namespace custom
