#pragma once
// The points and difficulty weights of the board engine, from three packaged JSON tables: entity
// scores, mission scores and the variables of the star-score formula. One ScoreTables lives in
// the app; each table is read once and kept for the app's lifetime.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/config/text_resources.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace kestrova {

enum class ScoreVariableKey : std::int32_t { BonusScore = 1, StarCriteria2 = 2, StarCriteria3 = 3 };

// What the tables answer before they are loaded.
inline constexpr float kNoScore = -3.4028235e38f;

struct EntityScoreRow {
    EntityIndex entityIndex = EntityIndex::NONE;
    float difficultyPoint = 0;
    std::int32_t destroyScore = 0;
    std::int32_t hitScore = 0;
    std::int32_t createScore = 0;
};

struct MissionScoreRow {
    MissionIndex missionIndex = MissionIndex::NONE;
    EntityIndex entityIndex1 = EntityIndex::NONE;
    EntityIndex entityIndex2 = EntityIndex::NONE;  // the piece to merge with, for merge missions
    float difficultyPoint = 0;                     // per goal unit
    host::Ref<Mission> mission;                    // built on first use from a controller
};

// A table text that is not an array of row objects, or a row member of the wrong kind.
class ScoreTableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EntityScoreManager {
  public:
    static constexpr std::string_view kResource = "Deririvid/EntityScores_Match3";
    enum class ScoreType : std::int32_t { None = 0, DestroyScore = 1, HitScore = 2, CreateScore = 3 };

    // Reads the table unless it is loaded. A missing table is logged and leaves it unloaded; a
    // malformed one throws (host::json::Error or ScoreTableError).
    void Load(const TextResources& resources);
    bool IsLoaded() const { return loaded_; }

    // A kind without a row takes NORMAL_PIECE's; with neither, 0 and a logged error.
    std::int32_t GetScore(EntityIndex index, ScoreType type) const;
    // A kind with a row of its own is read in line; the rest through GetScore.
    std::int32_t GetDestroyScore(EntityIndex index) const {
        const EntityScoreRow* row = ListedRow(index);
        return row ? row->destroyScore : GetScore(index, ScoreType::DestroyScore);
    }
    std::int32_t GetHitScore(EntityIndex index) const {
        const EntityScoreRow* row = ListedRow(index);
        return row ? row->hitScore : GetScore(index, ScoreType::HitScore);
    }
    std::int32_t GetCreateScore(EntityIndex index) const {
        const EntityScoreRow* row = ListedRow(index);
        return row ? row->createScore : GetScore(index, ScoreType::CreateScore);
    }
    // The difficulty weights of the kinds present on the tiles, each kind once.
    float GetEntityScore(const TileList& tiles) const;

  private:
    // The row of a kind, or null.
    const EntityScoreRow* RowOf(std::int32_t kind) const;
    // The row of a kind within the short array, or null (a kind past it, or without a row).
    const EntityScoreRow* ListedRow(EntityIndex index) const {
        const auto kind = static_cast<std::size_t>(static_cast<std::uint32_t>(ToInt(index)));
        if (kind >= rowAt_.size()) return nullptr;
        const std::uint16_t row = rowAt_[kind];
        return row ? &rows_[row - 1u] : nullptr;
    }

    bool loaded_ = false;
    std::vector<EntityScoreRow> rows_;  // in the order the kinds were first met
    std::unordered_map<std::int32_t, std::size_t> rowOf_;
    // The same by kind number, as row + 1 (0: none), for the kinds from 0 to the highest with a
    // row: a hit's score is read with one look-up in a short array.
    std::vector<std::uint16_t> rowAt_;
};

class MissionScoreManager {
  public:
    static constexpr std::string_view kResource = "Deririvid/MissionScores_Match3";

    void Load(const TextResources& resources);
    bool IsLoaded() const { return loaded_; }
    // The difficulty of the level's missions per allowed move.
    float GetMissionScore(IGameController& controller);
    const std::vector<MissionScoreRow>& Rows() const { return rows_; }

  private:
    bool loaded_ = false;
    std::vector<MissionScoreRow> rows_;
};

class ScoreVariableManager {
  public:
    static constexpr std::string_view kResource = "Deririvid/ScoreVariables_Match3";

    void Load(const TextResources& resources);
    bool IsLoaded() const { return loaded_; }
    // Throws std::out_of_range for a key that a loaded table lacks.
    float GetValue(ScoreVariableKey key) const;

  private:
    bool loaded_ = false;
    std::map<ScoreVariableKey, float> variables_;
};

// Counts entities of a kind on tiles: each counts its durability, or 1 without one.
struct EntityCalculator {
    static std::int32_t CalculateEntityCount(const TileList& tiles, EntityIndex entityIndex);
    static std::int32_t CalculateEntityCount(const TileList& tiles, EntityIndex entityIndex,
                                             std::int32_t displayType);
};

struct ScoreTables {
    EntityScoreManager entityScores;
    MissionScoreManager missionScores;
    ScoreVariableManager variables;

    // In the order the start-up sequence uses: variables, entity scores, mission scores.
    void LoadAll(const TextResources& resources);
    bool AllLoaded() const {
        return variables.IsLoaded() && entityScores.IsLoaded() && missionScores.IsLoaded();
    }
};

// The name of an entity kind as the tables and messages write it, or its number.
std::string EntityIndexName(EntityIndex index);

}  // namespace kestrova
