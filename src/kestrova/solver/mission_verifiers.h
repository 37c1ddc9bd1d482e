#pragma once
// Level checks of what the missions ask against what the board holds or can bring, and of the
// global settings that some devices need. They share one question, whether an entity of a kind
// can appear during play, answered by LevelVerifyUtility.

#include "kestrova/contracts/interaction.h"

namespace kestrova {

class Mission;
struct SpawnConditionParameter;
class GlobalSetting;

namespace LevelVerifyUtility {

// Whether the entity can appear during play: by a creator, a special-piece panel, a spreader, a
// boss attack or a device that makes it.
bool IsSpawnable(IGameController& controller, const Entity& entity);
// A spawn setting that lets its creator make something at all.
bool IsValidSpawnSetting(const SpawnConditionParameter& spawnSetting);
bool IsValidSpawnSetting(const GlobalSetting* spawnSetting);
// Some tile of the board holds an entity of the index.
bool BoardHas(IGameController& controller, EntityIndex index);

}  // namespace LevelVerifyUtility

// A destroy-entity goal is no larger than what the board holds, unless more can appear.
class DestroyEntityMissionVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
    virtual void VerifyMission(LevelVerifyResult& result, IGameController& controller, Mission& mission);
};

// A fill-entity goal is at least 1 and no larger than the tiles that can take the entity.
class FillEntityMissionVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// A hit-entity goal is no larger than the hits the board holds, unless more can appear.
class HitEntityMissionVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
    virtual void VerifyMission(LevelVerifyResult& result, IGameController& controller, Mission& mission);
};

// A board with mystery pieces says what they may become.
class MysteryPieceVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
    static bool IsValidMysteryGlobalSetting(const GlobalSetting* setting);
};

// Permanent spreaders name an entity that the game's spreaders can make.
class PermanentPieceSpreaderVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// Puzzles on the board and in the missions go together.
class PuzzleVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// Star scores rise from star to star. A level without a score setting has nothing to test.
class ScoreVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// Time bombs leave the player the moves to reach them.
class TimeBombCountVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// A level that can make time bombs says how many moves a new one counts.
class TimeBombPieceCreationVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
    // Designer-placed time bombs do not count here; creators and mystery pieces do.
    static bool HasTimeBombCreation(IGameController& controller);
    static bool HasTimeBombInMystery(IGameController& controller);
};

}  // namespace kestrova
