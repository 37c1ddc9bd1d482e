/*
 * Implements how each mission kind recognises its entities and works out what is left to do. Kinds
 * with a goal count it down as reports arrive, while the eliminate kinds keep no counter and read
 * the remaining amount from their tiles, so their report handlers only answer whether something
 * changed or was achieved. The tile list and the initial goal count must be set before counts and
 * total scores mean anything. The durability kind also keeps a bitmap of board tiles holding
 * durable entities, refreshed from the board's record of changes, so that a repeated ask need not
 * visit every mission tile.
 */
#include "kestrova/rules/missions/missions.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// The reported entity decides whether it counts for the mission entity; a mission without one
// accepts nothing.
bool IsValidFor(const Entity* missionEntity, const Tile* tile, const Entity& entity) {
    return missionEntity && entity.IsValidMission(tile, *missionEntity);
}

// Both the index and the display type must agree, and a null matches nothing, not even another
// null.
bool SameKind(const Entity* a, const Entity* b) {
    return a && b && a->Index() == b->Index() && a->displayType == b->displayType;
}

}  // namespace

DestroyEntityMission::DestroyEntityMission(host::Ref<Entity> entity)
    : MissionWithGoal(MissionIndex::DESTROY_ENTITY) {
    missionEntity = std::move(entity);
}
bool DestroyEntityMission::IsValid(const Tile* tile, const Entity& entity) const {
    return IsValidFor(missionEntity.Get(), tile, entity);
}

HitEntityMission::HitEntityMission(host::Ref<Entity> entity) : MissionWithGoal(MissionIndex::HIT_ENTITY) {
    missionEntity = std::move(entity);
}
bool HitEntityMission::IsValid(const Tile* tile, const Entity& entity) const {
    return IsValidFor(missionEntity.Get(), tile, entity);
}
// Weighs an entity by the hits it can still take when the goal is calculated automatically: one
// with durability 3 and one without any give a goal of 4. CountDown still takes off one per hit.
int HitEntityMission::GetMissionCountByEntity(const Entity& entity) const {
    if (const IDurability* durable = entity.AsDurability()) return durable->Durability();
    return 1;
}
// Uses the goal as it stood at the start, so the result does not shrink as hits are counted.
int HitEntityMission::GetTotalScore(const EntityScoreManager* scores) const {
    return missionEntity ? missionEntity->HitScore(scores) * initialGoalCount : 0;
}

FillEntityMission::FillEntityMission(host::Ref<Entity> entity) : MissionWithGoal(MissionIndex::FILL_ENTITY) {
    missionEntity = std::move(entity);
}
bool FillEntityMission::IsValid(const Tile* tile, const Entity& entity) const {
    return IsValidFor(missionEntity.Get(), tile, entity);
}
// Counts places instead of entities: one for each listed tile on which the mission entity could be
// created.
int FillEntityMission::GetAutoCalculatedGoalCount(IGameController& controller) {
    if (!missionEntity) return 0;
    int count = 0;
    for (const auto& tile : tiles)
        if (tile && missionEntity->CanCreateOnTile(*tile)) ++count;
    return count;
}

EliminateEntityMission::EliminateEntityMission(MissionIndex index, host::Ref<Entity> entity)
    : MissionWithParameter(index) {
    missionEntity = std::move(entity);
}
bool EliminateEntityMission::IsValid(const Tile* tile, const Entity& entity) const {
    return IsValidFor(missionEntity.Get(), tile, entity);
}
// Nothing is stored here; the new entity shows up in the next count because that is read from the
// tiles.
MissionResult EliminateEntityMission::OnCreateEntity(Tile& tile, Entity& entity) {
    return IsValid(&tile, entity) ? MissionResult::CHANGED : MissionResult::NONE;
}
MissionResult EliminateEntityMission::OnDestroyEntity(Tile& tile, Entity& entity) {
    return IsValid(&tile, entity) ? MissionResult::ACHIEVED : MissionResult::NONE;
}
// Dereferences missionEntity without a test, so callers must check it first, as GetGoalCount and
// CountsOnAnyTile do.
bool EliminateEntityMission::Counts(const Tile& tile) const {
    // Asked of every tile after each move: the shown entities are read in layer order, which the
    // tile keeps inline, since any one of them will do.
    for (const Entity* entity : tile.Entities().Sorted())
        if (entity->IsAchievableMission(&tile, *missionEntity)) return true;
    for (const auto& entity : tile.HiddenEntities())
        if (entity && entity->IsAchievableMission(&tile, *missionEntity)) return true;
    return false;
}
// Counts tiles, not entities: a tile with two achievable entities adds one.
int EliminateEntityMission::GetGoalCount() const {
    if (!missionEntity) return 0;
    int count = 0;
    for (const auto& tile : tiles)
        if (tile && Counts(*tile)) ++count;
    return count;
}
bool EliminateEntityMission::CountsOnAnyTile() const {
    if (!missionEntity) return false;
    const std::size_t count = tiles.size();
    // With five tiles and firstAsked_ at 3 the order is 3, 4, 0, 1, 2. The modulo keeps the start
    // in range if the list has become shorter, and an empty list never reaches it.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = (firstAsked_ + i) % count;
        if (tiles[at] && Counts(*tiles[at])) {
            firstAsked_ = at;
            return true;
        }
    }
    return false;
}

EliminateDurabilityEntityMission::EliminateDurabilityEntityMission(host::Ref<Entity> entity)
    : EliminateEntityMission(MissionIndex::ELIMINATE_DURABILITY_ENTITY, std::move(entity)) {}
MissionResult EliminateDurabilityEntityMission::OnHitEntity(Tile& tile, Entity& entity) {
    return IsValid(&tile, entity) ? MissionResult::ACHIEVED : MissionResult::NONE;
}
// The caller must have checked missionEntity, which is dereferenced for each entity asked.
const IDurability* EliminateDurabilityEntityMission::DurableOn(const Tile& tile) const {
    // Asked of every tile after each move: the shown entities are read in layer order, which the
    // tile keeps inline. The first in the list's own order is the one that counts, which differs
    // only on a tile where two would.
    const auto durable = [&](const Entity& entity) -> const IDurability* {
        return entity.IsAchievableMission(&tile, *missionEntity) ? entity.AsDurability() : nullptr;
    };
    const IDurability* found = nullptr;
    for (const Entity* entity : tile.Entities().Sorted()) {
        const IDurability* each = durable(*entity);
        if (!each) continue;
        if (!found) {
            found = each;
            continue;
        }
        // Reached on a second durable entity: layer order no longer settles which one counts, so
        // the list is walked in its own order and its first match is returned.
        for (const auto& listed : tile.Entities().List())
            if (const IDurability* first = durable(*listed)) return first;
    }
    if (found) return found;
    for (const auto& entity : tile.HiddenEntities())
        if (const IDurability* each = entity ? durable(*entity) : nullptr) return each;
    return nullptr;
}
int EliminateDurabilityEntityMission::GetGoalCount() const {
    if (!missionEntity) return 0;
    int total = 0;
    for (const auto& tile : tiles)
        if (const IDurability* found = tile ? DurableOn(*tile) : nullptr) total += found->Durability();
    return total;
}
// Gives the same total as GetGoalCount, which takes over when the bitmap cannot be used.
int EliminateDurabilityEntityMission::GetRemainCount(IGameController& controller) {
    if (!missionEntity || !ReadDurableTiles(controller)) return GetGoalCount();
    const TileList& board = controller.Tiles();
    int total = 0;
    for (std::size_t word = 0; word < durable_.durable.size(); ++word) {
        // Each round takes the lowest set bit and then clears it: bit 3 of word 1 is place 67.
        for (std::uint64_t bits = durable_.durable[word]; bits != 0; bits &= bits - 1) {
            const std::size_t place = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            // The bitmap covers the whole board, so a marked tile may not belong to the mission.
            if (durable_.times[place] == 0) continue;
            // A set bit only says that some durable entity is there; DurableOn decides whether one
            // counts for this mission. A tile listed twice adds its durability twice, as in
            // GetGoalCount.
            if (const IDurability* found = DurableOn(*board[place]))
                total += static_cast<int>(durable_.times[place]) * found->Durability();
        }
    }
    assert(total == GetGoalCount());
    return total;
}

bool EliminateDurabilityEntityMission::ReadDurableTiles(IGameController& controller) {
    const TileList& board = controller.Tiles();
    TileChanges* changes = controller.Changes();
    // Places index both the board and the change record, so their sizes must agree.
    if (!changes || changes->TileCount() != board.size()) return false;
    const auto holdsDurable = [](const Tile* tile) {
        if (!tile) return false;
        for (const Entity* entity : tile->Entities().Sorted())
            if (entity->AsDurability()) return true;
        for (const auto& entity : tile->HiddenEntities())
            if (entity && entity->AsDurability()) return true;
        return false;
    };
    // Clears as well as sets, because a marked tile may have lost its last durable entity.
    const auto set = [&](std::size_t place, bool on) {
        const std::uint64_t bit = std::uint64_t{1} << (place % 64);
        if (on)
            durable_.durable[place / 64] |= bit;
        else
            durable_.durable[place / 64] &= ~bit;
    };
    const TileChanges::Reader::Marks marks = durable_.reader.Take(*changes);
    // The mission's list is compared tile by tile: one written in place keeps its address and size.
    const bool same =
        durable_.board == &board && durable_.times.size() == board.size() &&
        std::equal(tiles.begin(), tiles.end(), durable_.listed.begin(), durable_.listed.end(),
                   [](const host::Ref<Tile>& tile, const Tile* listed) { return tile.Get() == listed; });
    // A changed board or mission list makes the stored places stale, so everything is rebuilt, not
    // just the marked tiles.
    if (marks.all || !same) {
        // Each mission tile's place on the board, found by address.
        durable_.board = &board;
        durable_.listed.clear();
        for (const auto& tile : tiles)
            durable_.listed.push_back(tile.Get());
        durable_.times.assign(board.size(), 0);
        // Rounds up to whole words: 81 tiles take two, 64 take one.
        durable_.durable.assign((board.size() + 63) / 64, 0);
        std::unordered_map<const Tile*, std::size_t> places;
        places.reserve(board.size());
        for (std::size_t place = 0; place < board.size(); ++place)
            if (board[place]) places.emplace(board[place].Get(), place);
        durable_.placed = true;
        for (const auto& tile : tiles) {
            if (!tile) continue;
            const auto at = places.find(tile.Get());
            if (at == places.end()) {
                // Leaves times incomplete, which does no harm: the false result sends
                // GetRemainCount to the full walk, and the flag holds until the next rebuild.
                durable_.placed = false;
                break;
            }
            ++durable_.times[at->second];
        }
        for (std::size_t place = 0; place < board.size(); ++place)
            set(place, holdsDurable(board[place].Get()));
    } else {
        // The places still hold, so only the bits of marked tiles are read again.
        for (const std::uint32_t place : marks.tiles)
            set(place, holdsDurable(board[place].Get()));
    }
    return durable_.placed;
}

bool EliminateDurabilityEntityMission::CountsOnAnyTile() const {
    return GetGoalCount() > 0;  // what one tile holds may be offset by another's
}
int EliminateDurabilityEntityMission::GetTotalScore(const EntityScoreManager* scores) const {
    return missionEntity ? missionEntity->HitScore(scores) * initialGoalCount : 0;
}

// The pair is split between missionEntity and the parameter record, so a new parameter record also
// replaces the second kind.
MergeSpecialPieceMission::MergeSpecialPieceMission(host::Ref<Entity> piece1, host::Ref<Entity> piece2)
    : MissionWithGoal(MissionIndex::MERGE_SPECIAL_PIECE) {
    missionEntity = std::move(piece1);
    Parameter_->entity = std::move(piece2);
}

// Does its own counting because IsValid is false for every entity here, so CountDown would refuse.
// A goal already at zero stays there.
MissionResult MergeSpecialPieceMission::OnMergeSpecialPiece(const Entity* piece1, const Entity* piece2) {
    if (!piece1 || !piece2 || Goal() <= 0 || !Parameter_) return MissionResult::NONE;
    const Entity* first = missionEntity.Get();
    const Entity* second = Parameter_->entity.Get();
    const bool matches = (SameKind(first, piece1) && SameKind(second, piece2)) ||
                         (SameKind(first, piece2) && SameKind(second, piece1));
    if (!matches) return MissionResult::NONE;
    Parameter_->goal -= 1;
    return MissionResult::ACHIEVED;
}

// Orders by the first piece, then by the second; a missing piece sorts before a present one.
int MergeSpecialPieceMission::CompareTo(const Mission* other) const {
    const auto* merge = dynamic_cast<const MergeSpecialPieceMission*>(other);
    if (!merge) return -1;
    auto compare = [](const Entity* a, const Entity* b) {
        if (!a) return b ? -1 : 0;
        return a->CompareTo(b);
    };
    const int first = compare(missionEntity.Get(), merge->missionEntity.Get());
    if (first != 0) return first;
    return compare(Parameter_ ? Parameter_->entity.Get() : nullptr,
                   merge->Parameter_ ? merge->Parameter_->entity.Get() : nullptr);
}

// The flag makes AfterInitialize replace the goal with the score read from the settings.
ReachScoreMission::ReachScoreMission(host::Ref<Entity> scoreDisplayer)
    : MissionWithGoal(MissionIndex::REACH_TO_SCORE) {
    missionEntity = std::move(scoreDisplayer);
    Parameter_->autoCalculated = true;
}

int ReachScoreMission::GetAutoCalculatedGoalCount(IGameController& controller) {
    for (const auto& setting : controller.GlobalSettings()) {
        if (!setting || setting->Index() != GlobalSettingIndex::SCORE) continue;
        const auto* score = dynamic_cast<const ScoreParameter*>(setting->GetParameter());
        // The first score setting settles the answer, even when it holds no scores and gives 0.
        // With scores 1000, 2000 and 3000 the goal is 1000.
        return score && !score->scores.empty() ? score->scores.front() : 0;
    }
    return 0;
}

// A goal of 1000 after 1200 points stands at -200. The answer is NONE even when the goal is
// passed, so completion has to be read from the remaining count.
MissionResult ReachScoreMission::OnScore(int addedScore) {
    if (Parameter_) Parameter_->goal -= addedScore;
    return MissionResult::NONE;
}

}  // namespace kestrova
