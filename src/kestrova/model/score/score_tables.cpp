/*
 * Turns three JSON texts into typed rows and answers score and difficulty queries from them. A
 * Load passes its text through ReadRows, decodes the members with ReadInt, ReadFloat and ReadEnum,
 * and sets loaded_ as its last step, so a missing or malformed table leaves its manager unloaded.
 * Entity queries go through an index from kind to row, mission queries compare the level's
 * missions with model missions built on the first query, and variables come from a map. Until a
 * load succeeds, the float queries answer kNoScore, which callers must not mistake for a weight.
 */
#include "kestrova/model/score/score_tables.h"

#include <fmt/format.h>

#include <cctype>
#include <limits>
#include <optional>
#include <utility>

#include "host/core/json.h"
#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

namespace json = host::json;

constexpr const char* kScoreLog = "Kestrova";

// Used in both directions: ReadEnum turns a table's text into a kind, ignoring case, and
// EntityIndexName turns a kind back into text for messages. A kind left out here can still appear
// in a table by its number, and is then printed as that number.
constexpr std::pair<const char*, EntityIndex> kEntityNames[] = {
    {"NONE", EntityIndex::NONE},
    {"NORMAL_PIECE", EntityIndex::NORMAL_PIECE},
    {"LINE_PIECE", EntityIndex::LINE_PIECE},
    {"BOMB_PIECE", EntityIndex::BOMB_PIECE},
    {"RAINBOW_PIECE", EntityIndex::RAINBOW_PIECE},
    {"CROSS_PIECE", EntityIndex::CROSS_PIECE},
    {"MOVABLE_BLOCKER_PIECE", EntityIndex::MOVABLE_BLOCKER_PIECE},
    {"FIXED_BLOCKER_PIECE", EntityIndex::FIXED_BLOCKER_PIECE},
    {"FIXED_COLOR_BLOCKER_PIECE", EntityIndex::FIXED_COLOR_BLOCKER_PIECE},
    {"TREASURE_PIECE", EntityIndex::TREASURE_PIECE},
    {"CLIMBER_PIECE", EntityIndex::CLIMBER_PIECE},
    {"MYSTERY_PIECE", EntityIndex::MYSTERY_PIECE},
    {"TIME_BOMB_PIECE", EntityIndex::TIME_BOMB_PIECE},
    {"GROW_PIECE", EntityIndex::GROW_PIECE},
    {"SHORT_CROSS_PIECE", EntityIndex::SHORT_CROSS_PIECE},
    {"FIXED_SPECIAL_BLOCKER_PIECE", EntityIndex::FIXED_SPECIAL_BLOCKER_PIECE},
    {"NORMAL_CONVEYOR", EntityIndex::NORMAL_CONVEYOR},
    {"TURN_ON_PIECE", EntityIndex::TURN_ON_PIECE},
    {"MAKE_GROW_PIECE", EntityIndex::MAKE_GROW_PIECE},
    {"FIXED_DURABLE_COLOR_BLOCKER_PIECE", EntityIndex::FIXED_DURABLE_COLOR_BLOCKER_PIECE},
    {"DESTROY_WITH_SHADE_BLOCKER_PIECE", EntityIndex::DESTROY_WITH_SHADE_BLOCKER_PIECE},
    {"FIXED_SPECIAL_RECT_BLOCKER_PIECE", EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE},
    {"MOVABLE_SPECIAL_BLOCKER_PIECE", EntityIndex::MOVABLE_SPECIAL_BLOCKER_PIECE},
    {"MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE", EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE},
    {"REGENERATE_BLOCKER_PIECE", EntityIndex::REGENERATE_BLOCKER_PIECE},
    {"MOVABLE_COLOR_BLOCKER_PIECE", EntityIndex::MOVABLE_COLOR_BLOCKER_PIECE},
    {"HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE",
     EntityIndex::HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE},
    {"MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE", EntityIndex::MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE},
    {"DESTROY_WITH_SPREAD_TREASURE_PIECE", EntityIndex::DESTROY_WITH_SPREAD_TREASURE_PIECE},
    {"TREASURE_GOAL", EntityIndex::TREASURE_GOAL},
    {"NORMAL_SHADE", EntityIndex::NORMAL_SHADE},
    {"FIXED_MATCH_LOCK", EntityIndex::FIXED_MATCH_LOCK},
    {"MOVABLE_MATCH_LOCK", EntityIndex::MOVABLE_MATCH_LOCK},
    {"CLIMBER_CHANGER", EntityIndex::CLIMBER_CHANGER},
    {"PUZZLE", EntityIndex::PUZZLE},
    {"ADD_MOVE_PIECE", EntityIndex::ADD_MOVE_PIECE},
    {"GENERATE_GROW_PIECE", EntityIndex::GENERATE_GROW_PIECE},
    {"CAPTURE_PIECE", EntityIndex::CAPTURE_PIECE},
    {"MIXED_BLOCKER_PIECE", EntityIndex::MIXED_BLOCKER_PIECE},
    {"EAT_COLOR_PIECE", EntityIndex::EAT_COLOR_PIECE},
    {"HIT_ALL_PIECE", EntityIndex::HIT_ALL_PIECE},
    {"FLY_AWAY_BLOCKER_PIECE", EntityIndex::FLY_AWAY_BLOCKER_PIECE},
    {"LINE_RESISTANCE_PIECE", EntityIndex::LINE_RESISTANCE_PIECE},
    {"CHAMELEON_PIECE", EntityIndex::CHAMELEON_PIECE},
    {"PERMANENT_BLOCKER_PIECE", EntityIndex::PERMANENT_BLOCKER_PIECE},
    {"COLLECT_COLOR_PIECE", EntityIndex::COLLECT_COLOR_PIECE},
    {"PASS_THROUGH_BLOCKER", EntityIndex::PASS_THROUGH_BLOCKER},
    {"ABSORB_PIECE", EntityIndex::ABSORB_PIECE},
    {"ABSORBED_COLOR_PIECE", EntityIndex::ABSORBED_COLOR_PIECE},
    {"PROPAGATE_PIECE", EntityIndex::PROPAGATE_PIECE},
    {"GROUP_BLOCKER_PIECE", EntityIndex::GROUP_BLOCKER_PIECE},
    {"FLY_AWAY_PIECE", EntityIndex::FLY_AWAY_PIECE},
    {"ROLL_UP", EntityIndex::ROLL_UP},
    {"CHAIN_OBSTACLE_PIECE", EntityIndex::CHAIN_OBSTACLE_PIECE},
    {"SQUARE_EXPLOSION_PIECE", EntityIndex::SQUARE_EXPLOSION_PIECE},
    {"SPIN_HIT_PIECE", EntityIndex::SPIN_HIT_PIECE},
    {"CROSS_EXPLOSION_PIECE", EntityIndex::CROSS_EXPLOSION_PIECE},
    {"DIRECTION_CLEAR_BLOCKER_PIECE", EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE},
    {"COLLECT_MISSION_PIECE", EntityIndex::COLLECT_MISSION_PIECE},
    {"HIT_MISSION_BLOCKER_PIECE", EntityIndex::HIT_MISSION_BLOCKER_PIECE},
    {"MULTI_COLOR_BLOCKER_PIECE", EntityIndex::MULTI_COLOR_BLOCKER_PIECE},
    {"PERMANENT_RECHARGEABLE_BLOCKER_PIECE", EntityIndex::PERMANENT_RECHARGEABLE_BLOCKER_PIECE},
    {"CHANGE_COLOR_BLOCKER_PIECE", EntityIndex::CHANGE_COLOR_BLOCKER_PIECE},
    {"DEFAULT_CREATOR", EntityIndex::DEFAULT_CREATOR},
    {"CREATOR_PIECE", EntityIndex::CREATOR_PIECE},
    {"CAPTURE_LOCK", EntityIndex::CAPTURE_LOCK},
    {"BLOCKER_LOCK", EntityIndex::BLOCKER_LOCK},
    {"MOVABLE_CAPTURE_LOCK", EntityIndex::MOVABLE_CAPTURE_LOCK},
    {"FIXED_CHANGEABLE_LOCK", EntityIndex::FIXED_CHANGEABLE_LOCK},
    {"UNMOVABLE_MATCH_LOCK", EntityIndex::UNMOVABLE_MATCH_LOCK},
    {"PASSABLE_BLOCKER_LOCK", EntityIndex::PASSABLE_BLOCKER_LOCK},
    {"COLLECT_COLOR_LOCK", EntityIndex::COLLECT_COLOR_LOCK},
    {"SPREAD", EntityIndex::SPREAD},
    {"ENTRANCE_PORTAL", EntityIndex::ENTRANCE_PORTAL},
    {"EXIT_PORTAL", EntityIndex::EXIT_PORTAL},
    {"SWITCH_PANEL", EntityIndex::SWITCH_PANEL},
    {"CHANGE_COLOR_PANEL", EntityIndex::CHANGE_COLOR_PANEL},
    {"PERMANENT_ROAD", EntityIndex::PERMANENT_ROAD},
    {"FOLLOWER_GOAL", EntityIndex::FOLLOWER_GOAL},
    {"FOLLOWER_BLOCKER_PIECE", EntityIndex::FOLLOWER_BLOCKER_PIECE},
    {"FOLLOWER_RECEIVER_PIECE", EntityIndex::FOLLOWER_RECEIVER_PIECE},
    {"FOLLOWER_SENDER_PIECE", EntityIndex::FOLLOWER_SENDER_PIECE},
    {"REMOVABLE_ROAD", EntityIndex::REMOVABLE_ROAD},
    {"TOP_WALL", EntityIndex::TOP_WALL},
    {"RIGHT_WALL", EntityIndex::RIGHT_WALL},
    {"CLOCKWISE_CONVEYOR", EntityIndex::CLOCKWISE_CONVEYOR},
    {"COUNTER_CLOCKWISE_CONVEYOR", EntityIndex::COUNTER_CLOCKWISE_CONVEYOR},
    {"PERMANENT_PIECE_SPREADER", EntityIndex::PERMANENT_PIECE_SPREADER},
    {"PASS_THROUGH_MATCH_LOCK", EntityIndex::PASS_THROUGH_MATCH_LOCK},
    {"CREATE_SPECIAL_PIECE_PANEL", EntityIndex::CREATE_SPECIAL_PIECE_PANEL},
    {"MAKE_DURABLE_COVER_PANEL", EntityIndex::MAKE_DURABLE_COVER_PANEL},
    {"FILL_COLOR_PIECE", EntityIndex::FILL_COLOR_PIECE},
    {"DURABLE_COVER", EntityIndex::DURABLE_COVER},
    {"BOSS_PIECE", EntityIndex::BOSS_PIECE},
    {"MOVING_MOLE_PIECE", EntityIndex::MOVING_MOLE_PIECE},
    {"PERMANENT_NORMAL_PIECE_SPREADER", EntityIndex::PERMANENT_NORMAL_PIECE_SPREADER},
    {"MISSION_ENTITY_SPREADER", EntityIndex::MISSION_ENTITY_SPREADER},
    {"MOVABLE_DESTROY_WITH_PIECE_SPREADER", EntityIndex::MOVABLE_DESTROY_WITH_PIECE_SPREADER},
    {"REVERSE_GRAVITY_PANEL", EntityIndex::REVERSE_GRAVITY_PANEL},
    {"REVERSE_GRAVITY_FILL_PIECE", EntityIndex::REVERSE_GRAVITY_FILL_PIECE},
    {"REVERSE_GRAVITY_ENTRANCE_PORTAL", EntityIndex::REVERSE_GRAVITY_ENTRANCE_PORTAL},
    {"REVERSE_GRAVITY_EXIT_PORTAL", EntityIndex::REVERSE_GRAVITY_EXIT_PORTAL},
    {"TILE_MODIFIER", EntityIndex::TILE_MODIFIER},
    {"DROP_DIRECTION_MODIFIER", EntityIndex::DROP_DIRECTION_MODIFIER},
    {"BLANK_MODIFIER", EntityIndex::BLANK_MODIFIER},
    {"ERASE_PIECE_MODIFIER", EntityIndex::ERASE_PIECE_MODIFIER},
    {"DUMMY", EntityIndex::DUMMY},
    {"MULTI_ENTITY", EntityIndex::MULTI_ENTITY},
    {"SCORE_DISPLAYER", EntityIndex::SCORE_DISPLAYER},
};

// The mission names that the MissionIndex member accepts as text. A number is accepted as well and
// does not pass through this list.
constexpr std::pair<const char*, MissionIndex> kMissionNames[] = {
    {"NONE", MissionIndex::NONE},
    {"DESTROY_ENTITY", MissionIndex::DESTROY_ENTITY},
    {"ELIMINATE_ENTITY", MissionIndex::ELIMINATE_ENTITY},
    {"HIT_ENTITY", MissionIndex::HIT_ENTITY},
    {"FILL_ENTITY", MissionIndex::FILL_ENTITY},
    {"ELIMINATE_DURABILITY_ENTITY", MissionIndex::ELIMINATE_DURABILITY_ENTITY},
    {"MERGE_SPECIAL_PIECE", MissionIndex::MERGE_SPECIAL_PIECE},
    {"REACH_TO_SCORE", MissionIndex::REACH_TO_SCORE},
};

// Spellings for the Key member of the variables table. A row may say "starcriteria2" or the number
// 2 and reaches the same key.
constexpr std::pair<const char*, ScoreVariableKey> kVariableNames[] = {
    {"BonusScore", ScoreVariableKey::BonusScore},
    {"StarCriteria2", ScoreVariableKey::StarCriteria2},
    {"StarCriteria3", ScoreVariableKey::StarCriteria3},
};

// Compares byte by byte, so "Line_Piece" equals "LINE_PIECE".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths are what make b[i] valid in the loop, which is bounded by a alone.
    if (a.size() != b.size()) return false;
    // The casts to unsigned char are required: std::tolower is undefined for a negative char,
    // which a non-ASCII byte in a table text would give.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Being noreturn, it can end a branch of a value-returning reader without a dummy return after it.
[[noreturn]] void BadMember(std::string_view table, std::string_view member) {
    throw ScoreTableError(fmt::format("{}: member {} has the wrong kind of value", table, member));
}

// Null reads as 0, a whole number may be written as 12 or 12.0, and 12.5, text or a boolean throws
// through BadMember.
std::int32_t ReadInt(const json::Value& value, std::string_view table, std::string_view member) {
    if (value.IsNull()) return 0;
    if (!value.IsNumber()) BadMember(table, member);
    const double number = value.AsDouble();
    if (value.IsDouble() && number != static_cast<double>(static_cast<std::int64_t>(number)))
        BadMember(table, member);
    const std::int64_t whole = value.IsInteger() ? value.AsInt() : static_cast<std::int64_t>(number);
    // The range is tested in 64 bits before narrowing, so 2147483648 is reported as a bad member
    // instead of turning into a negative score.
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        BadMember(table, member);
    return static_cast<std::int32_t>(whole);
}

// Null reads as 0. Integers and fractions are both accepted, and the value is narrowed from double
// to float.
float ReadFloat(const json::Value& value, std::string_view table, std::string_view member) {
    if (value.IsNull()) return 0;
    if (!value.IsNumber()) BadMember(table, member);
    return static_cast<float>(value.AsDouble());
}

// An enumeration member: its number, or its name in any case.
template <class E, std::size_t N>
E ReadEnum(const json::Value& value, const std::pair<const char*, E> (&names)[N], std::string_view table,
           std::string_view member) {
    // Text must be one of the listed names. Digits in quotes, such as "5", match no name and
    // throw, while a bare 5 is taken as a number below.
    if (const std::string* text = value.GetString()) {
        for (const auto& [name, enumerator] : names)
            if (SameIgnoringCase(name, *text)) return enumerator;
        BadMember(table, member);
    }
    // The number is not checked against the names, so a kind unknown to the list is kept as it is.
    // Null arrives here too and becomes the enumerator with value 0.
    return static_cast<E>(ReadInt(value, table, member));
}

// The rows of a table text; a missing resource gives nothing (and is the caller's to report).
std::optional<std::vector<json::Value>> ReadRows(const TextResources& resources, std::string_view resource) {
    // An empty resources function is treated like a resource that was not found, so calling Load
    // with one logs the missing table and does not throw.
    std::optional<std::string> text = resources ? resources(resource) : std::nullopt;
    if (!text) return std::nullopt;
    json::Value root = json::ParseOrThrow(*text);
    // A text holding just null is a valid table without rows, so the manager still counts as
    // loaded afterwards.
    if (root.IsNull()) return std::vector<json::Value>{};
    if (!root.IsArray()) throw ScoreTableError(fmt::format("{} is not an array of rows", resource));
    // The shape of the whole table is checked before a caller decodes its first row, so a stray
    // non-object at the end throws before the manager has stored anything.
    for (const auto& row : root.Items())
        if (!row.IsObject())
            throw ScoreTableError(fmt::format("{} holds a row that is not an object", resource));
    // The parsed tree is local and about to go, so its rows are moved out of it.
    return std::move(root.Items());
}

// Row members are matched as the reader does: exact name first, else ignoring case.
const json::Value* MemberOf(const json::Value& row, std::string_view name) {
    // Null means the row lacks the member. The loaders then leave the default of the row struct in
    // place, which is why they test the pointer first.
    return row.FindAnyCase(name);
}

// No entity counts 0, a durable one counts its durability and any other counts 1. A durable entity
// with durability 0 therefore counts as absent in GetEntityScore.
std::int32_t DurabilityCount(const Entity* entity) {
    if (!entity) return 0;
    if (const auto* durable = dynamic_cast<const IDurability*>(entity)) return durable->Durability();
    return 1;
}

}  // namespace

std::string EntityIndexName(EntityIndex index) {
    for (const auto& [name, value] : kEntityNames)
        if (value == index) return name;
    return std::to_string(ToInt(index));
}

void EntityScoreManager::Load(const TextResources& resources) {
    // A second call after success costs nothing. After a missing table loaded_ is still false, so
    // a later call tries the resource again.
    if (loaded_) return;
    auto rows = ReadRows(resources, kResource);
    if (!rows) {
        host::LogError(kScoreLog, "Not Found {}. Please Download EntityScores_Match3", kResource);
        return;
    }
    for (const auto& row : *rows) {
        // Starts from the struct's defaults: a row without HitScore scores 0 for hits, and one
        // without EntityIndex is filed under NONE.
        EntityScoreRow entry;
        if (const auto* v = MemberOf(row, "EntityIndex"))
            entry.entityIndex = ReadEnum(*v, kEntityNames, kResource, "EntityIndex");
        if (const auto* v = MemberOf(row, "DifficultyPoint"))
            entry.difficultyPoint = ReadFloat(*v, kResource, "DifficultyPoint");
        if (const auto* v = MemberOf(row, "DestroyScore"))
            entry.destroyScore = ReadInt(*v, kResource, "DestroyScore");
        if (const auto* v = MemberOf(row, "HitScore")) entry.hitScore = ReadInt(*v, kResource, "HitScore");
        if (const auto* v = MemberOf(row, "CreateScore"))
            entry.createScore = ReadInt(*v, kResource, "CreateScore");
        // rows_.size() is the place the new row will take, so it has to be read before push_back.
        // For rows LINE, BOMB, LINE the map holds LINE at 0 and BOMB at 1; the third row is not
        // added but overwrites rows_[0], leaving two rows.
        const auto [at, added] = rowOf_.try_emplace(ToInt(entry.entityIndex), rows_.size());
        if (added)
            rows_.push_back(entry);
        else
            rows_[at->second] = entry;  // a later row for the same kind wins, in the first one's place
    }
    // Built after the rows are final. If LINE_PIECE had kind 2 and sat in row 0, rowAt_[2] would
    // be 1 and the unused slots before it 0.
    for (const auto& [kind, row] : rowOf_) {
        // The limit on kind keeps one huge number in the table from growing the array without
        // bound; such kinds stay reachable through rowOf_. The limit on row leaves room for the +
        // 1 in 16 bits: row 65534 is stored as 65535.
        if (kind < 0 || kind > 0xFFFF || row >= 0xFFFF) continue;
        const auto at = static_cast<std::size_t>(kind);
        // The map is walked in no particular order, so the array grows only when a kind lies past
        // its end. New slots are 0, meaning no row.
        if (rowAt_.size() <= at) rowAt_.resize(at + 1, 0);
        rowAt_[at] = static_cast<std::uint16_t>(row + 1);
    }
    loaded_ = true;
}

// The pointer leads into rows_, which Load alone changes, so it stays valid once the table is
// loaded. Inside the array a 0 slot settles the answer without a look-up in the map.
const EntityScoreRow* EntityScoreManager::RowOf(std::int32_t kind) const {
    if (kind >= 0 && static_cast<std::size_t>(kind) < rowAt_.size()) {
        const std::uint16_t row = rowAt_[static_cast<std::size_t>(kind)];
        return row ? &rows_[row - 1u] : nullptr;
    }
    // Past the array only a negative kind or one above 0xFFFF may have a row.
    const auto found = rowOf_.find(kind);
    return found == rowOf_.end() ? nullptr : &rows_[found->second];
}

std::int32_t EntityScoreManager::GetScore(EntityIndex index, ScoreType type) const {
    const EntityScoreRow* found = RowOf(ToInt(index));
    // Kinds without a row of their own score like a normal piece, so a new kind works before the
    // table lists it.
    if (!found) found = RowOf(ToInt(EntityIndex::NORMAL_PIECE));
    // Reached when the table has neither row, which includes a query made before the table is
    // loaded.
    if (!found) {
        static constexpr const char* kTypeNames[] = {"None", "DestroyScore", "HitScore", "CreateScore"};
        const auto typeValue = static_cast<std::int32_t>(type);
        // The bounds test protects kTypeNames from an enum value cast from some other number; that
        // number is logged instead.
        const std::string typeName =
            typeValue >= 0 && typeValue <= 3 ? kTypeNames[typeValue] : std::to_string(typeValue);
        host::LogError(kScoreLog, "Missing {} of <color=lime>{}</color>. Please renew EntityScores_Match3.",
                       typeName, EntityIndexName(index));
        return 0;
    }
    const EntityScoreRow& row = *found;
    switch (type) {
        case ScoreType::DestroyScore:
            return row.destroyScore;
        case ScoreType::HitScore:
            return row.hitScore;
        case ScoreType::CreateScore:
            return row.createScore;
        // ScoreType::None ends here and scores 0 even though a row was found.
        default:
            return 0;
    }
}

// Weighs presence, not quantity: ten line pieces weighted 0.5 and one bomb weighted 1.5 give 2.0.
// Load keeps one row per kind, so a kind is not added twice. Kinds on the board without a row add
// nothing, as the NORMAL_PIECE fallback of GetScore does not apply here. The tiles are walked once
// for each row, so the cost is rows times tiles.
float EntityScoreManager::GetEntityScore(const TileList& tiles) const {
    if (!loaded_) return kNoScore;
    float sum = 0;
    for (const auto& row : rows_)
        if (EntityCalculator::CalculateEntityCount(tiles, row.entityIndex) >= 1) sum += row.difficultyPoint;
    return sum;
}

// Rows keep the table's order and duplicates are not merged, unlike entity scores. The order
// matters, because GetMissionScore takes the first row that matches.
void MissionScoreManager::Load(const TextResources& resources) {
    if (loaded_) return;
    auto rows = ReadRows(resources, kResource);
    if (!rows) {
        host::LogError(kScoreLog, "Not Found {}. Please Download MissionScores_Match3", kResource);
        return;
    }
    for (const auto& row : *rows) {
        MissionScoreRow entry;
        if (const auto* v = MemberOf(row, "MissionIndex"))
            entry.missionIndex = ReadEnum(*v, kMissionNames, kResource, "MissionIndex");
        if (const auto* v = MemberOf(row, "EntityIndex1"))
            entry.entityIndex1 = ReadEnum(*v, kEntityNames, kResource, "EntityIndex1");
        if (const auto* v = MemberOf(row, "EntityIndex2"))
            entry.entityIndex2 = ReadEnum(*v, kEntityNames, kResource, "EntityIndex2");
        if (const auto* v = MemberOf(row, "DifficultyPoint"))
            entry.difficultyPoint = ReadFloat(*v, kResource, "DifficultyPoint");
        // The row's mission is still null at this point; building it needs a controller, which
        // Load does not have.
        rows_.push_back(std::move(entry));
    }
    loaded_ = true;
}

// Sums weight times initial goal over the level's missions and divides by the allowed moves. Goals
// of 20 at weight 0.5 and 10 at weight 1.0 give 20, and with 25 moves the answer is 0.8. It is not
// const because the first call fills in the rows' model missions.
float MissionScoreManager::GetMissionScore(IGameController& controller) {
    if (!loaded_) return kNoScore;
    const auto& templates = controller.Initializer().MissionTemplates();
    for (auto& row : rows_) {
        // A model mission once built is kept for later calls, whichever controller they bring.
        if (row.mission) continue;
        const auto found = templates.find(row.missionIndex);
        // Every row needs a template, even one for a mission this level does not use, since all
        // rows are built before the level is looked at. Rows built before the throw keep their
        // missions.
        if (found == templates.end() || !found->second)
            throw std::out_of_range(fmt::format("no mission template {}", ToInt(row.missionIndex)));
        // Cloned because the next steps change the entity and parameter, and the template belongs
        // to the initializer.
        host::Ref<Mission> mission = found->second->Clone();
        mission->missionEntity = controller.CreateEntity(row.entityIndex1);
        // A merge mission names two pieces: the first is its missionEntity, the second sits in its
        // parameter. The parameter is only readable through this pointer, so the partner is set on
        // a copy that is then handed back. For other missions EntityIndex2 has no effect.
        if (row.missionIndex == MissionIndex::MERGE_SPECIAL_PIECE) {
            if (const auto* merge = dynamic_cast<const EntityAndGoalParameter*>(mission->GetParameter())) {
                EntityAndGoalParameter withPartner = *merge;
                withPartner.entity = controller.CreateEntity(row.entityIndex2);
                mission->SetParameter(&withPartner);
            }
        }
        row.mission = std::move(mission);
    }
    float sum = 0;
    for (const auto& mission : controller.Missions()) {
        if (!mission) continue;
        // CompareTo giving 0 means the row describes this mission. The first such row counts and
        // the search stops; a mission without a matching row adds nothing. The loop above has made
        // row.mission non-null.
        for (const auto& row : rows_) {
            if (row.mission->CompareTo(mission.Get()) != 0) continue;
            // Uses the goal the mission started with, so the weight does not sink while the goal
            // is being worked off.
            sum += row.difficultyPoint * static_cast<float>(mission->initialGoalCount);
            break;
        }
    }
    // A level without moves has no pace to measure; answer 0 rather than an infinite weight.
    const int moves = controller.GetAllowedMove();
    return moves == 0 ? 0.0f : sum / static_cast<float>(moves);
}

void ScoreVariableManager::Load(const TextResources& resources) {
    if (loaded_) return;
    auto rows = ReadRows(resources, kResource);
    if (!rows) {
        host::LogError(kScoreLog, "Not Loaded {}. Please Download ScoreVariables_Match3", kResource);
        return;
    }
    for (const auto& row : *rows) {
        ScoreVariableKey key{};
        float value = 0;
        if (const auto* v = MemberOf(row, "Key")) key = ReadEnum(*v, kVariableNames, kResource, "Key");
        if (const auto* v = MemberOf(row, "Value")) value = ReadFloat(*v, kResource, "Value");
        // When a key occurs twice the later row wins.
        variables_.insert_or_assign(key, value);
    }
    loaded_ = true;
}

// The two failures differ on purpose of use: an unloaded table gives kNoScore, while a loaded one
// without the key throws, so check IsLoaded before using the number in a formula.
float ScoreVariableManager::GetValue(ScoreVariableKey key) const {
    if (!loaded_) return kNoScore;
    const auto found = variables_.find(key);
    if (found == variables_.end())
        throw std::out_of_range(fmt::format("no score variable {}", static_cast<std::int32_t>(key)));
    return found->second;
}

// Adds up durability, not pieces: one tile with durability 3, one with a plain entity and one
// without the kind give 4. Null tiles are skipped.
std::int32_t EntityCalculator::CalculateEntityCount(const TileList& tiles, EntityIndex entityIndex) {
    std::int32_t count = 0;
    for (const auto& tile : tiles)
        if (tile) count += DurabilityCount(tile->GetEntity(entityIndex));
    return count;
}

// The same sum, with the look-up on a tile narrowed to one display type.
std::int32_t EntityCalculator::CalculateEntityCount(const TileList& tiles, EntityIndex entityIndex,
                                                    std::int32_t displayType) {
    std::int32_t count = 0;
    for (const auto& tile : tiles)
        if (tile) count += DurabilityCount(tile->GetEntity(entityIndex, displayType));
    return count;
}

// Tables already loaded return at once, so calling this again retries just the others. A missing
// table does not stop the ones after it, but a malformed one throws out of here and leaves the
// following tables unread.
void ScoreTables::LoadAll(const TextResources& resources) {
    variables.Load(resources);
    entityScores.Load(resources);
    missionScores.Load(resources);
}

}  // namespace kestrova
