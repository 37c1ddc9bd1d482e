#pragma once
// The per-level global settings: colour weights of normal pieces, spawn rules of special pieces,
// star scores, camera sections, cascading options, the mystery table, the time bomb, the
// difficulty, the piece spreader, the boss, reverse gravity and boosters. Each kind holds one
// parameter record of its own (a clone never writes into its prototype's record).

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/core/subjects.h"
#include "kestrova/contracts/events.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/global_setting_with_parameter.h"
#include "kestrova/model/parameters/setting_parameters.h"

namespace kestrova {

class Configuration;

// Colour weights of the normal pieces, by colour number, for the play's difficulty. They are
// worked out as the game starts and again where what they come from is set: the level's record
// and the board's weight table as the board initialises, the difficulty as the board sets it. A
// turn's start would find nothing to change, and the setting does not hear it.
class NormalPieceGlobalSetting : public GlobalSettingWithParameter<NormalPieceGlobalSettingParameter> {
  public:
    static constexpr int DEFAULT_PROBABILITY = 100;

    struct Key {
        DynamicDifficulty difficulty;
        NormalPieceColorPriority priority;
        auto operator<=>(const Key&) const = default;
        bool operator==(const Key&) const = default;
    };

    // The weight table comes from the built-in configuration until a level loads, then from the
    // configuration of the board that loaded it.
    explicit NormalPieceGlobalSetting(IGameInitializer& initializer);

    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    bool IsEqual(const GlobalSetting* other) const override;
    NormalPieceGlobalSetting* AsNormalPiece() noexcept override { return this; }
    void SetParameter(const Parameter& record) override;
    void OnStartGame(IPlayGameController& controller) override;
    void AfterInitialize(IGameController& controller) override;

    // Works out the weights of the colour priorities for a difficulty from the weight table.
    void ResetProbabilities(DynamicDifficulty difficulty);
    // A colour's share of the total weight, as the editor shows it.
    float GetRatio(DynamicDifficulty difficulty, NormalPieceColorPriority priority) const;
    const std::vector<NormalPieceColorPriority>& ColorPriorities() const;

    int colorCount = 0;
    std::vector<int> probabilities;  // current weight of each colour
    std::map<Key, int> probabilityByDifficulties;

  private:
    void CreateProbabilities(const Configuration& config);
    std::vector<NormalPieceColorPriority> noPriorities_;
};

// When and how often a special piece made by one creator prototype may spawn.
class SpawnPieceGlobalSetting : public GlobalSettingWithParameter<SpawnConditionParameter>,
                                public foundation::SubjectListener<IPlayGameStartNewTurnEvent> {
  public:
    SpawnPieceGlobalSetting(IGameInitializer& initializer, host::Ref<Entity> creatorEntity);

    bool Exclusive() const override { return false; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    bool IsEqual(const GlobalSetting* other) const override;
    const Entity* CreatorEntity() const override {
        return parameter ? parameter->creatorEntity.Get() : nullptr;
    }
    void OnStartGame(IPlayGameController& controller) override;

    void OnStartNewTurn(IPlayGameController& controller) override;
    virtual bool CanSpawn(IPlayGameController& controller);
    virtual int GetEntityCount(IPlayGameController& controller, const Entity& createEntity);
    virtual int GetPlaceableTileCount(IPlayGameController& controller);
    virtual host::Ref<Entity> Spawn(IPlayGameController& controller);
    // Whether Spawn may make a piece that covers several tiles.
    virtual bool MaySpawnMultiTilePieces(IPlayGameController& controller) const;
    void AddSpawnCount();

    int remainTurn = 0;  // turns left until spawning is allowed; any value below 1 reads alike
    int spawnCount = 0;  // spawned this turn
    bool spawnedPreviousTurn = false;

  private:
    void Listen(bool listening);

    // The board whose turn starts the setting hears. A turn start changes the setting only while
    // its interval runs or after a spawn: once the interval has run out and nothing spawned, the
    // setting stops listening (remainTurn stays below 1) until its next spawn, and a game started
    // without an interval to run starts it so. A copy hears none until its own board starts its
    // game.
    struct Hearing {
        Hearing() = default;
        Hearing(const Hearing&) noexcept {}
        Hearing& operator=(const Hearing&) noexcept {
            subjects = nullptr;
            listening = false;
            return *this;
        }
        foundation::SubjectManager* subjects = nullptr;
        bool listening = false;
    } hearing_;
};

// The scores needed for one, two and three stars.
class ScoreGlobalSetting : public GlobalSettingWithParameter<ScoreParameter> {
  public:
    explicit ScoreGlobalSetting(IGameInitializer& initializer);

    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    void AfterInitialize(IGameController& controller) override;

    int GetScore(int star) const;
    virtual void CalculateScore(IGameController& controller);
    static int GetMissionScore(IGameController& controller);
};

class CameraGlobalSetting : public GlobalSettingWithParameter<CameraParameter> {
  public:
    explicit CameraGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    void InitializeAfterLoad(IGameController& controller) override;
};

class CascadingGlobalSetting : public GlobalSettingWithParameter<CascadingOptionParameter> {
  public:
    explicit CascadingGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
};

class MysteryGlobalSetting : public GlobalSettingWithParameter<MysteryParameter> {
  public:
    explicit MysteryGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    // Lines the stored table up with the game's mystery entities, one to one.
    void InitializeAfterLoad(IGameController& controller) override;
};

class TimeBombGlobalSetting : public GlobalSettingWithParameter<TimeBombGlobalSettingParameter> {
  public:
    explicit TimeBombGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
};

class DifficultyGlobalSetting : public GlobalSettingWithParameter<DifficultyParameter> {
  public:
    explicit DifficultyGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    float ExpectedFailCount() const { return parameter ? parameter->expectedFailCount : 0; }
    void SetExpectedFailCount(float value) {
        if (parameter) parameter->expectedFailCount = value;
    }
};

class SpreaderGlobalSetting : public GlobalSettingWithParameter<EntityParameter> {
  public:
    explicit SpreaderGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    std::vector<CreatorDetail> spreaderEntities;
};

class BossGlobalSetting : public GlobalSettingWithParameter<BossGlobalSettingParameter> {
  public:
    explicit BossGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return false; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    // Fixes a spawn side that is not a straight direction, and takes the boss piece's colour.
    void AfterInitialize(IGameController& controller) override;
    ColorIndex spawnColor = ColorIndex::NO_COLOR;
};

class ReverseGravityGlobalSetting : public GlobalSettingWithParameter<ReverseGravityGlobalSettingParameter> {
  public:
    explicit ReverseGravityGlobalSetting(IGameInitializer& initializer);
    bool Exclusive() const override { return true; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
};

class BoosterGlobalSetting : public GlobalSettingWithParameter<BoosterGlobalSettingParameter> {
  public:
    BoosterGlobalSetting(IGameInitializer& initializer, BoosterGlobalSettingIndex index);
    bool Exclusive() const override { return false; }
    host::Ref<GlobalSetting> Clone() const override { return CopyOf(*this); }
    bool IsEqual(const GlobalSetting* other) const override;

    virtual host::Ref<Mission> GetClonedMission() const;
    // Places one copy of each booster prototype on a random tile; null without prototypes.
    virtual host::Ref<Ability> GetBoosterAbility() const;
    // Whether a collected entity is what the booster's mission is about; false without a mission.
    virtual bool IsValidTarget(const Entity& collectedEntity) const;
};

}  // namespace kestrova
