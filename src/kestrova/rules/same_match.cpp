/*
 * Turns a tap into a merge, a group match or a single activation, and lists the interactions open
 * on the board. A tap goes through Interact, MergeOrMatch and Merge; only when Merge ends without
 * a condition does MatchOrActivate look at the colour group. The derived strategies supply
 * GetMergeCondition, one weighing direct neighbours, the other the pairs of a connected chain.
 * SameMatchCondition reads the group cached on the tile, so a walk or a regroup has to fill that
 * cache before it is asked. The play state and the step at the end clear marks and refresh groups
 * between taps.
 */
#include "kestrova/rules/same_match.h"

#include <algorithm>
#include <cassert>

#include "foundation/utility/random.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"
#include "kestrova/rules/color_groups.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_interaction.h"
#include "kestrova/rules/merge_condition.h"

namespace kestrova {

namespace {

// Asked of every tap: the plain list, as the hot paths walk a tile's entities.
bool HasMovingEntity(const Tile& tile) {
    for (const Entity* entity : tile.Entities().Sorted())
        if (entity->IsMoving()) return true;
    return false;
}

// The best merge by hint priority, highest first; the first found wins a tie.
MergeChoice BestMerge(std::vector<MergeChoice>& found) {
    if (found.empty()) return {};
    // The stable sort is what keeps the tie rule: with priorities 2, 5, 5 the second entry comes
    // first. Each entry must hold a condition, so callers file a choice only when one was
    // generated.
    std::stable_sort(found.begin(), found.end(), [](const MergeChoice& x, const MergeChoice& y) {
        return x.condition->GetHintPriority() > y.condition->GetHintPriority();
    });
    return found.front();
}

// The merge plays on the view, then is the tap's interaction.
host::Task<host::Ref<MergeCondition>> PlayMerge(IPlayGameController& controller, Tile& pivot, Tile& a,
                                                Tile& b, host::Ref<MergeCondition> condition) {
    // The condition is taken by value, so the coroutine's own frame holds it until the merge has
    // played. The controller and the tiles are plain references and have to outlive the wait.
    co_await InteractionHelper::Merge(controller, pivot, a, b, *condition);
    co_return condition;
}

// Takes the task by value so that it lives in this coroutine's frame while it is awaited.
host::Task<InteractionList> MergeInteractions(host::Task<host::Ref<MergeCondition>> merge) {
    host::Ref<MergeCondition> condition = co_await merge;
    co_return condition ? InteractionList{condition} : InteractionList{};
}

// The coloured rainbow is the only rainbow piece that carries a colour.
bool IsColoredRainbow(const Entity* piece) {
    return piece && piece->Index() == EntityIndex::RAINBOW_PIECE && dynamic_cast<const IColor*>(piece);
}

}  // namespace

// A tap turned down here ends at once with an empty list: no move is spent and the view is not
// told, unlike a tap that MatchOrActivate refuses.
host::Task<InteractionList> SameMatchInteractionStrategy::Interact(IPlayGameController& controller,
                                                                   const TileList& tiles) {
    if (tiles.size() != 1 || !tiles[0]) return host::Task<InteractionList>::FromResult({});
    Tile& tile = *tiles[0];
    if (tile.IsLocked() || tile.IsLockedDrop() || HasMovingEntity(tile))
        return host::Task<InteractionList>::FromResult({});
    return MergeOrMatch(controller, tile);
}

host::Ref<IInteraction> SameMatchInteractionStrategy::CreateMatchData(IPlayGameController& controller,
                                                                      Tile& tile, bool byInput) {
    auto data = MatchInteraction::CreateDefault(byInput, tile);
    // The walk comes before the condition is applied, because SameMatchCondition judges the group
    // cached on the tile; in the other order it would see an older group or none.
    tile.FindColorConnectedTiles(true);
    data->ApplyMatchCondition(controller);
    return data;
}

host::Task<InteractionList> SameMatchInteractionStrategy::MergeOrMatch(IPlayGameController& controller,
                                                                       Tile& tile) {
    host::Task<host::Ref<MergeCondition>> merge = Merge(controller, tile);
    // A merge still playing is wrapped, so the caller waits for it. A task already done either
    // carries its condition, which ends the tap, or is empty, and only then is the group tried.
    if (!merge.IsDone()) return MergeInteractions(std::move(merge));
    if (host::Ref<MergeCondition> done = merge.Result())
        return host::Task<InteractionList>::FromResult({done});
    return host::Task<InteractionList>::FromResult(MatchOrActivate(controller, tile));
}

InteractionList SameMatchInteractionStrategy::MatchOrActivate(IPlayGameController& controller, Tile& tile) {
    auto data = InteractionHelper::CreateMatchData(controller, tile, true);
    if (data && data->matchCondition) {
        // A move is spent only on the two paths that return an interaction; a refused tap costs
        // none.
        controller.DecreaseAllowedMove(true);
        return {data};
    }
    // Data without a condition is not returned to the caller, so it is disposed of here before the
    // tap goes on.
    if (data) data->Dispose();
    if (tile.CanSingleTouchActivation()) {
        auto single = SingleTouchInteraction::Get(controller, tile);
        controller.DecreaseAllowedMove(true);
        return {single};
    }
    if (auto* view = controller.View()) view->OnMatchFailed(tile);
    return {};
}

host::Task<host::Ref<MergeCondition>> SameMatchInteractionStrategy::Merge(IPlayGameController& controller,
                                                                          Tile& tile) {
    MergeChoice choice = GetMergeCondition(controller, tile);
    if (!choice.condition) return host::Task<host::Ref<MergeCondition>>::FromResult({});
    // The chain strategy sets mergeTiles to the whole chain, so every tile of it is hit before the
    // chosen pair's merge plays at the tapped tile. The loop walks its own copy, which a hit that
    // changes mergeTiles cannot disturb.
    for (const auto& mergeTile : TileList(choice.condition->mergeTiles))
        play_tile::Hit(*mergeTile, controller, HitType::CHAIN_MERGE, nullptr, false);
    return PlayMerge(controller, tile, *choice.a, *choice.b, choice.condition);
}

InteractionList SameMatchInteractionStrategy::CreateInteractionInfos(IPlayGameController& controller,
                                                                     std::optional<BoardArea> boardArea) {
    InteractionList found;
    // One tile can add up to three entries: its single activation, its group and its merge. Groups
    // are not made unique, so a group of four tiles can be listed four times, once for each tile
    // as the tapped one.
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile) continue;
        if (boardArea && !boardArea->IsInside(tile->X(), tile->Y())) continue;
        if (!tile->CanMatch()) continue;
        if (tile->CanSingleTouchActivation()) found.push_back(SingleTouchInteraction::Get(controller, *tile));
        auto data = InteractionHelper::CreateMatchData(controller, *tile, false);
        if (!tile->CachedColorConnectedTiles()) continue;
        // A lone coloured tile is a group of 1 and gives no entry.
        if (data && tile->CachedColorConnectedTiles()->Count() > 1) found.push_back(data);
        if (MergeChoice merge = GetMergeCondition(controller, *tile); merge.condition)
            found.push_back(merge.condition);
    }
    return found;
}

MergeChoice AdjacentMergeInteractionStrategy::GetMergeCondition(IPlayGameController& controller,
                                                                Tile& pivot) {
    std::vector<MergeChoice> found;
    for (Tile* neighbour : TileLinks(pivot.AdjacentTiles().begin(), pivot.AdjacentTiles().end()))
        if (auto condition = MergeCondition::Generate(controller, neighbour, &pivot, nullptr))
            found.push_back({condition, &pivot, neighbour});
    // Choices were filed in the order of AdjacentTiles, so that order decides between neighbours
    // of equal priority.
    return BestMerge(found);
}

MergeChoice ChainMergeInteractionStrategy::GetMergeCondition(IPlayGameController& controller, Tile& tapped) {
    return GetMergeCondition(controller, tapped, MergeKinds(controller));
}

// Fills chain_ by a walk from the tapped tile. On both early returns chain_ is still empty, which
// LastChain relies on to report that there was no chain.
bool ChainMergeInteractionStrategy::CollectChain(Tile& tapped, const MergeKinds& kinds) {
    chain_.clear();
    // Doubles as the visited test: a tile already in chain_ no longer joins, which ends the walk
    // where a chain loops back on itself. Null is answered too, so neighbours can be pushed
    // unchecked.
    auto joins = [&](const Tile* tile) {
        const Entity* piece = tile ? tile->Piece() : nullptr;
        return piece && kinds.Contains(piece->Index()) && !tile->HasPreventMatchOrMoveEntity() &&
               std::find(chain_.begin(), chain_.end(), tile) == chain_.end();
    };
    // Most special pieces have no mergeable neighbour: no chain, nothing to build.
    if (!joins(&tapped)) return false;
    if (std::none_of(tapped.AdjacentTiles().begin(), tapped.AdjacentTiles().end(), joins)) return false;
    // Depth first: up, down and left of each added tile before moving on to its right.
    pending_.assign(1, &tapped);
    while (!pending_.empty()) {
        Tile* tile = pending_.back();
        pending_.pop_back();
        // A tile can be pending more than once. In a 2 x 2 block tapped at its lower left, the
        // walk goes up, right, then down to the lower right tile; the copy of that tile pushed at
        // the start is popped later and dropped here.
        if (!joins(tile)) continue;
        chain_.push_back(tile);
        // Pushed in reverse, because the last one pushed is popped first. The order matters beyond
        // the walk: it sets the order of the pairs, and with it the winner of a tie in BestMerge.
        pending_.push_back(tile->Neighbour(Direction::RIGHT));
        pending_.push_back(tile->Neighbour(Direction::LEFT));
        pending_.push_back(tile->Neighbour(Direction::DOWN));
        pending_.push_back(tile->Neighbour(Direction::UP));
    }
    return chain_.size() >= 2;
}

MergeChoice ChainMergeInteractionStrategy::MergeChain(IPlayGameController& controller, Tile& tapped,
                                                      const MergeKinds& kinds) {
    if (!CollectChain(tapped, kinds)) return {};
    TileList chainTiles;
    chainTiles.reserve(chain_.size());
    for (Tile* tile : chain_)
        chainTiles.push_back(host::RefOf(tile));
    std::vector<MergeChoice> found;
    // Weighs each pair of the chain once, whether or not its two tiles touch: a chain of four
    // gives 3 + 2 + 1 = 6 pairs.
    for (std::size_t i = 0; i < chain_.size(); ++i) {
        for (std::size_t j = i + 1; j < chain_.size(); ++j) {
            auto condition = MergeCondition::Generate(controller, chain_[i], chain_[j], &tapped);
            if (!condition) continue;
            // The pair need not include the tapped tile, so that tile is recorded as the input on
            // its own.
            condition->SetInputTiles({host::RefOf(tapped)});
            condition->mergeTiles = chainTiles;
            found.push_back({condition, chain_[i], chain_[j]});
        }
    }
    return BestMerge(found);
}

bool ChainMergeInteractionStrategy::MakesChainMerge(IPlayGameController& controller, Tile& tapped,
                                                    const MergeKinds& kinds) {
    if (!CollectChain(tapped, kinds)) return false;
    return DrawChainMerges(controller, chain_);
}

bool ChainMergeInteractionStrategy::DrawChainMerges(IPlayGameController& controller, const TileLinks& chain) {
    // Every pair is asked, even after one has merged. Stopping early would skip draws and leave
    // the board's random at another point than MergeChain, which weighs all pairs, would.
    bool merges = false;
    for (std::size_t i = 0; i < chain.size(); ++i)
        for (std::size_t j = i + 1; j < chain.size(); ++j)
            if (MergeCondition::DrawAsGenerated(controller, chain[i], chain[j])) merges = true;
    return merges;
}

// A coloured rainbow is accepted before any group is read, so connectedCount keeps its earlier
// value then. For the rest, a group of five stores 5, and a group of one is refused without
// touching the count.
bool SameMatchCondition::CanMatch(MatchInteraction& data) {
    if (IsColoredRainbow(data.SelectedPiece.Get())) return true;
    if (!data.SelectedTile) return false;
    const auto& group = data.SelectedTile->CachedColorConnectedTiles();
    if (!group || group->Count() <= 1) return false;
    connectedCount = static_cast<int>(group->Count());
    return true;
}

// The selected tile itself is left out: a group of five gives four tiles. A coloured rainbow gives
// none, as it does not match through its group.
TileList SameMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    TileList tiles;
    if (IsColoredRainbow(data.SelectedPiece.Get()) || !data.SelectedTile) return tiles;
    const auto& group = data.SelectedTile->CachedColorConnectedTiles();
    if (!group) return tiles;
    tiles.reserve(group->tiles.size());
    for (Tile* tile : group->tiles)
        if (tile != data.SelectedTile.Get()) tiles.push_back(host::RefOf(tile));
    return tiles;
}

ColorGroup* SameMatchCondition::MatchedGroup(const MatchInteraction& data) const {
    if (IsColoredRainbow(data.SelectedPiece.Get()) || !data.SelectedTile) return nullptr;
    ColorGroup* group = data.SelectedTile->CachedColorConnectedTiles().Get();
    // Being in the group is not enough. For a group walked from A that holds A, B and C, selecting
    // A gives the group and selecting B gives nullptr.
    return group && !group->tiles.empty() && group->tiles.front() == data.SelectedTile.Get() ? group
                                                                                             : nullptr;
}

host::Ref<Entity> SameMatchCondition::MakeLineEntity(IPlayGameController& controller) {
    // A failed creation is handed on as null, so callers have to allow for it.
    host::Ref<Entity> entity = controller.CreateEntity(EntityIndex::LINE_PIECE);
    if (!entity) return entity;
    if (IColor* colored = entity->AsColor()) colored->SetColor(ColorIndex::NO_COLOR);
    SetLineDirection(*entity, foundation::SharedRandom().Next(0, 2) == 0 ? LineDirection::VERTICAL
                                                                         : LineDirection::HORIZONTAL);
    return entity;
}

void SameMatchPlayGameState::FindMatch(IPlayGameController& controller) {
    if (TileChanges* record = controller.WholeBoardChanges()) {
        assert(record == BusyRecord(controller));  // which checks the list
        // Only a busy tile is marked, and most of those are busy for their mark alone: the walk
        // clears the marks and takes those tiles off the list as it goes, a word of places at a time.
        const TileList& tiles = controller.Tiles();
        // The callback's answer decides whether the place stays listed: a tile busy for more than
        // its mark is kept. A place is an index into Tiles(), and a listed one must hold a tile,
        // since the link is not tested here.
        record->KeepBusyWhere([&tiles](std::uint32_t place) { return tiles[place].Get()->UncheckListed(); });
        assert(BusyTilesListed(tiles, *record));
        return;
    }
    // Without a record nothing tells which tiles are marked, so every playing tile is visited.
    for (const auto& tile : controller.PlayingTiles())
        tile.Get()->SetChecked(false);  // the playing tiles are never empty links
}

void SameMatchPlayGameState::ExecuteInteractionInfos(IPlayGameController& controller,
                                                     const InteractionList& interactions) {
    // Runs first, so that a regroup reads the board as the interactions left it.
    PlayGameState::ExecuteInteractionInfos(controller, interactions);
    // The groups are read again only once the board settles (its after-play regroup) or by a tap,
    // which walks its own: regrouping here is for the group hints, shown as the pieces fall.
    if (controller.KeepsGroupHints()) RefreshColorGroups(controller);
}

void RefreshColorGroups(IPlayGameController& controller) {
    RegroupPlayingTiles(controller);
    if (!controller.KeepsGroupHints()) return;
    // The view is used without a null test because a board keeps group hints only while it has
    // one.
    IPlayGameView& view = *controller.View();
    const TileList shown = controller.PlayingTiles();  // a view may change the board as it answers
    for (const auto& tile : shown)
        if (Entity* piece = tile->Piece()) view.OnUpdateEntity(*tile, *piece);
}

// A run without hints sets hintless_, and ActsOnBoard then answers false until SubscribeTo clears
// it. The returned task is already finished, so the step adds no wait.
host::Task<StepResult> CheckColorConnectedStep::Activate(IPlayGameController& controller, bool timePaused) {
    // Without group hints nothing reads the kept groups between moves: a tap walks its own group
    // and the check for a move left compares neighbours, so a reader that wants them regroups first
    // (the regroup reads every tile marked since it last ran, however many moves ago).
    if (controller.KeepsGroupHints())
        RefreshColorGroups(controller);
    else
        hintless_ = true;
    return host::Task<StepResult>::FromResult(StepResult::FINISHED);
}

}  // namespace kestrova
