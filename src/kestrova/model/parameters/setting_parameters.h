#pragma once
// The parameter records of global settings. As with entity records, a new record holds zeros and
// absent values (unless noted); the owning setting's constructor gives the starting values, for
// which the records with more than a few offer a Defaults() helper.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kestrova/contracts/values.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/parameter.h"
#include "kestrova/model/tile.h"

namespace kestrova {

struct NormalPieceGlobalSettingParameter final : ParameterKind<NormalPieceGlobalSettingParameter> {
    static constexpr std::string_view kTypeName = "NormalPieceGlobalSettingParameter";
    // One priority per colour, by colour number. Absent and empty differ: the setting turns an
    // absent list into all LOW, and pads a short one with NONE.
    std::optional<std::vector<NormalPieceColorPriority>> colorPriorities;

    // The stored list fitted to a game of colorCount colours, as the setting keeps it.
    static std::vector<NormalPieceColorPriority> Fitted(
        const std::optional<std::vector<NormalPieceColorPriority>>& stored, std::size_t colorCount);

    void Fields(FieldVisitor& v) override { v.Field("ColorPriorities", colorPriorities); }
};

// The spawn rule of one entity kind.
struct SpawnConditionParameter final : ParameterKind<SpawnConditionParameter> {
    static constexpr std::string_view kTypeName = "SpawnConditionParameter";
    std::int32_t minCount = 0;
    std::int32_t maxCount = 0;
    std::int32_t generateInterval = 0;
    std::int32_t spawnCountPerTurn = 0;
    host::Ref<Entity> creatorEntity;
    float maxRate = 1;
    float spawnProbability = 1;

    // What a new spawn setting starts with: min 0, max 100, interval 0, one per turn.
    static SpawnConditionParameter Defaults(host::Ref<Entity> creatorEntity);

    void Fields(FieldVisitor& v) override {
        v.Field("minCount", minCount);
        v.Field("maxCount", maxCount);
        v.Field("generateInterval", generateInterval);
        v.Field("spawnCountPerTurn", spawnCountPerTurn);
        v.Field("creatorEntity", creatorEntity);
        v.Field("maxRate", maxRate);
        v.Field("spawnProbability", spawnProbability);
    }
};

struct ScoreParameter final : ParameterKind<ScoreParameter> {
    static constexpr std::string_view kTypeName = "ScoreParameter";
    std::vector<std::int32_t> scores;  // per star, star 1 first
    bool isAuto = false;               // computed from the score tables once the level is set up

    // Star 1 is entry 0; a star outside the list needs 0.
    std::int32_t GetScore(std::int32_t star) const;

    void Fields(FieldVisitor& v) override {
        v.Field("scores", scores);
        v.Field("isAuto", isAuto);
    }
};

// An inclusive range of columns or rows.
class MinMax final : public Record {
  public:
    static constexpr std::string_view kTypeName = "MinMax";
    std::int32_t min = 0;
    std::int32_t max = 0;

    MinMax() = default;
    MinMax(std::int32_t low, std::int32_t high) : min(low), max(high) {}
    MinMax Clone() const { return *this; }
    bool Contains(std::int32_t value) const { return min <= value && value <= max; }
    bool operator==(const MinMax& other) const { return min == other.min && max == other.max; }

    std::string_view TypeName() const override { return kTypeName; }
    void Fields(FieldVisitor& v) override {
        v.Field("min", min);
        v.Field("max", max);
    }
};

// One camera window of a large board, with the missions that belong to it.
struct CameraDetailParameter final : ParameterKind<CameraDetailParameter> {
    static constexpr std::string_view kTypeName = "CameraDetailParameter";
    MinMax initialX;  // the window's start, copied from x and y after loading
    MinMax initialY;
    MinMax x;  // the columns shown
    MinMax y;  // the rows shown
    CameraType cameraType = CameraType::STATIC;
    SearchDirection searchDirection = SearchDirection::DOWN_TO_TOP;
    std::int32_t offset = 0;
    std::vector<host::Ref<Mission>> missions;

    bool IsInsideCamera(std::int32_t column, std::int32_t row) const {
        return x.Contains(column) && y.Contains(row);
    }
    BoardArea CreateBoardArea() const { return BoardArea{x.min, x.max, y.min, y.max}; }

    void Fields(FieldVisitor& v) override {
        v.Field("initialX", initialX);
        v.Field("initialY", initialY);
        v.Field("x", x);
        v.Field("y", y);
        v.Field("cameraType", cameraType);
        v.Field("searchDirection", searchDirection);
        v.Field("offset", offset);
        v.Field("missions", missions);
    }
};

struct CameraParameter final : ParameterKind<CameraParameter> {
    static constexpr std::string_view kTypeName = "CameraParameter";
    std::vector<CameraDetailParameter> cameraDetails;

    void Fields(FieldVisitor& v) override { v.Field("cameraDetails", cameraDetails); }
};

// Carried by the level files; nothing in play reads it.
class CascadingOption final : public Record {
  public:
    static constexpr std::string_view kTypeName = "CascadingOption";
    std::int32_t startMove = 0;
    std::int32_t endMove = 0;
    std::int32_t rate = 0;

    std::string_view TypeName() const override { return kTypeName; }
    void Fields(FieldVisitor& v) override {
        v.Field("startMove", startMove);
        v.Field("endMove", endMove);
        v.Field("rate", rate);
    }
};

struct CascadingOptionParameter final : ParameterKind<CascadingOptionParameter> {
    static constexpr std::string_view kTypeName = "CascadingOptionParameter";
    std::vector<CascadingOption> options;

    void Fields(FieldVisitor& v) override { v.Field("options", options); }
};

struct TimeBombGlobalSettingParameter final : ParameterKind<TimeBombGlobalSettingParameter> {
    static constexpr std::string_view kTypeName = "TimeBombGlobalSettingParameter";
    std::int32_t creationTimeCount = 0;

    void Fields(FieldVisitor& v) override { v.Field("creationTimeCount", creationTimeCount); }
};

struct DifficultyParameter final : ParameterKind<DifficultyParameter> {
    static constexpr std::string_view kTypeName = "DifficultyParameter";
    bool hard = false;
    bool veryHard = false;
    float expectedFailCount = 0;
    bool isTutorial = false;

    void Fields(FieldVisitor& v) override {
        v.Field("Hard", hard);
        v.Field("VeryHard", veryHard);
        v.Field("ExpectedFailCount", expectedFailCount);
        v.Field("IsTutorial", isTutorial);
    }
};

struct BossGlobalSettingParameter final : ParameterKind<BossGlobalSettingParameter> {
    static constexpr std::string_view kTypeName = "BossGlobalSettingParameter";
    std::int32_t health = 0;
    bool spawnEvenIfNotInMission = false;
    Direction spawnDirection = Direction::DOWN;
    std::int32_t abilityInterval = 0;
    std::int32_t abilityTargetTileCount = 0;
    std::int32_t attackEntityIndex = 0;
    std::int32_t maxAttackEntityOnScreen = 0;
    std::int32_t moveTiles = 0;
    std::int32_t moveInterval = 0;
    std::int32_t directionChangeProbability = 0;

    // What a new boss setting starts with: health 10, from the LEFT, an ability every 3 turns ...
    static BossGlobalSettingParameter Defaults();
    // A spawn side other than DOWN, LEFT, UP or RIGHT becomes LEFT once the level is set up.
    void NormalizeSpawnDirection();

    void Fields(FieldVisitor& v) override {
        v.Field("health", health);
        v.Field("spawnEvenIfNotInMission", spawnEvenIfNotInMission);
        v.Field("spawnDirection", spawnDirection);
        v.Field("abilityInterval", abilityInterval);
        v.Field("abilityTargetTileCount", abilityTargetTileCount);
        v.Field("attackEntityIndex", attackEntityIndex);
        v.Field("maxAttackEntityOnScreen", maxAttackEntityOnScreen);
        v.Field("moveTiles", moveTiles);
        v.Field("moveInterval", moveInterval);
        v.Field("directionChangeProbability", directionChangeProbability);
    }
};

struct ReverseGravityGlobalSettingParameter final : ParameterKind<ReverseGravityGlobalSettingParameter> {
    static constexpr std::string_view kTypeName = "ReverseGravityGlobalSettingParameter";
    std::int32_t fillLength = 1;

    void Fields(FieldVisitor& v) override { v.Field("fillLength", fillLength); }
};

// Which booster a booster setting configures.
class BoosterGlobalSettingIndex {
  public:
    constexpr explicit BoosterGlobalSettingIndex(std::int32_t value) noexcept : value_(value) {}
    constexpr std::int32_t Value() const noexcept { return value_; }
    constexpr bool operator==(const BoosterGlobalSettingIndex&) const noexcept = default;

  private:
    std::int32_t value_;
};

// Equality of two possibly absent indexes: two absent ones are equal, which is logged as an error
// since a stored booster setting always names its booster.
bool SameBoosterIndex(const std::optional<BoosterGlobalSettingIndex>& a,
                      const std::optional<BoosterGlobalSettingIndex>& b);

struct BoosterGlobalSettingParameter final : ParameterKind<BoosterGlobalSettingParameter> {
    static constexpr std::string_view kTypeName = "BoosterGlobalSettingParameter";
    std::optional<BoosterGlobalSettingIndex> index;
    bool useCustomSetting = false;      // carried by the level files only
    host::Ref<Mission> boosterMission;  // its targets count as collected; handed out as clones
    EntityList createBoosters;          // placed on the board by the booster

    void Fields(FieldVisitor& v) override {
        v.Field("index", index);
        v.Field("useCustomSetting", useCustomSetting);
        v.Field("boosterMission", boosterMission);
        v.Field("createBoosters", createBoosters);
    }
};

}  // namespace kestrova
