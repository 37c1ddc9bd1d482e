#include "custom/rules/play/chain_merge_strategy.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <memory>
#include <typeinfo>
#include <vector>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/match_conditions.h"
#include "custom/rules/play/merge_kind_tiles.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/color_groups.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_interaction.h"

namespace custom {

namespace {

[[maybe_unused]] bool WalksAsBefore(Tile& tile) {
    return std::ranges::equal(WalkColorGroup(tile), tile.CachedColorConnectedTiles()->tiles);
}

// The group that the listing's walk from the tile leaves it, or null where the walk makes none: a
// tile that joins no group keeps the one it had.
const ColorGroup* Rewalk(IPlayGameController& controller, Tile& tile) {
    // Held across the walk, so that a new group cannot take the old one's address.
    ColorGroupLink before = tile.CachedColorConnectedTiles();
    tile.FindColorConnectedTiles(true);
    const ColorGroup* group = tile.CachedColorConnectedTiles().Get();
    const bool walked = group != before.Get();
    controller.GroupPool().Recycle(before);
    return walked ? group : nullptr;
}

// Whether a tap on the tile finds a group of two or more: the walk from it steps onto a neighbour
// of its grouping colour.
bool HasGroupPartner(Tile& tile) {
    const ColorIndex color = tile.GroupingColor();
    if (color == ColorIndex::NONE) return false;
    // One answer of plain compares, read from the lines the walk reads next: the neighbours'
    // colours come in no order a branch could learn.
    bool partner = false;
    for (const Tile* next : tile.AdjacentTiles())
        partner |= next->GroupingColor() == color;
    return partner;
}

// Whether the board's match conditions are the game's group rule alone, which refuses a tap whose
// group is of one tile whatever else the record holds and takes a larger one: a board with none
// takes no tap's group.
bool OnlyGroupRules(IPlayGameController& controller) {
    bool any = false;
    for (const host::Ref<MatchCondition>& condition : controller.MatchConditions()) {
        if (!condition) continue;
        if (!dynamic_cast<const CustomSameMatchCondition*>(condition.Get())) return false;
        any = true;
    }
    return any;
}

// Every tile of the chain takes its hit; one the merge keeps locked is let go for it.
void HitChain(IPlayGameController& controller, MergeCondition& condition) {
    for (const auto& tile : TileList(condition.mergeTiles)) {
        const int locks = tile->GetLockCount();
        for (int i = 0; i < locks; ++i)
            tile->Unlock();
        play_tile::Hit(*tile, controller, HitType::CHAIN_MERGE, nullptr, false);
        for (int i = 0; i < locks; ++i)
            tile->Lock();
    }
}

host::Task<> HitChainLater(IPlayGameController& controller, host::Ref<MergeCondition> condition,
                           double seconds) {
    co_await host::Delay(seconds, host::TimeKind::Scaled, controller.CancellationToken());
    HitChain(controller, *condition);
}

host::Task<host::Ref<MergeCondition>> LockedMerge(IPlayGameController& controller, Tile& pivot, Tile& a,
                                                  Tile& b, host::Ref<MergeCondition> condition) {
    // Released on every exit: a failed or cancelled merge leaves no tap held back.
    InputLockHold hold(controller);
    co_await CustomChainMergeInteractionStrategy::Merge(controller, pivot, a, b, condition);
    co_return condition;
}

}  // namespace

host::Task<InteractionList> CustomChainMergeInteractionStrategy::MergeOrMatch(IPlayGameController& controller,
                                                                              Tile& tile) {
    CustomPlayGameController* board = CustomPlayGameController::From(controller);
    const Entity* piece = tile.Piece();
    if (board && (!piece || !board->MergePieceTiles().KindsOf(controller).Contains(piece->Index()))) {
        // Merge would find no chain and answer no merge, having changed nothing: asked as Merge asks
        // it, through the board's kept kinds, so that the check itself finds no chain and draws nothing.
        assert(!GetMergeCondition(controller, tile, board->MergePieceTiles().KindsOf(controller)).condition);
        // A board's own strategy of this class, without group hints, whose match conditions are all
        // the group rule, answers as MatchOrActivate would from the tile's neighbours: a tile with
        // a partner makes the group rule's record, any other fires alone or is refused.
        if (NeighboursStrategy(*board) == this)
            return host::Task<InteractionList>::FromResult(MatchOrActivateByNeighbours(controller, tile));
        return host::Task<InteractionList>::FromResult(MatchOrActivate(controller, tile));
    }
    return SameMatchInteractionStrategy::MergeOrMatch(controller, tile);
}

const IInteractionStrategy* CustomChainMergeInteractionStrategy::NeighboursStrategy(
    CustomPlayGameController& board) {
    const auto asked = [&board]() -> const IInteractionStrategy* {
        const IInteractionStrategy* strategy = board.Initializer().InteractionStrategy();
        const bool byNeighbours = strategy &&
                                  typeid(*strategy) == typeid(CustomChainMergeInteractionStrategy) &&
                                  !board.KeepsGroupHints() && OnlyGroupRules(board);
        return byNeighbours ? strategy : nullptr;
    };
    CustomPlayGameController::NeighbourTaps& kept = board.KeptNeighbourTaps();
    if (kept.kept) {
        assert(kept.strategy == asked());
        return kept.strategy;
    }
    // A board's group hints only ever go (with its view), and its initializer and the initializer's
    // strategy stay: the answer of a board without hints stays while its conditions do.
    kept.strategy = asked();
    kept.kept = !board.KeepsGroupHints() && board.Initializer().MatchConditionsFixed();
    return kept.strategy;
}

InteractionList CustomChainMergeInteractionStrategy::MatchOrActivateByNeighbours(
    IPlayGameController& controller, Tile& tile) {
    if (HasGroupPartner(tile)) {
        InteractionList found;
        found.push_back(WalkedMatchData(controller, tile, true));
        assert(found.front() && found.front().As<MatchInteraction>()->matchCondition);
        controller.DecreaseAllowedMove(true);
        return found;
    }
    assert(WalkColorGroup(tile).size() <= 1);
    if (tile.CanSingleTouchActivation()) {
        auto single = SingleTouchInteraction::Get(controller, tile);
        controller.DecreaseAllowedMove(true);
        return {single};
    }
    if (auto* view = controller.View()) view->OnMatchFailed(tile);
    return {};
}

host::Task<host::Ref<MergeCondition>> CustomChainMergeInteractionStrategy::Merge(
    IPlayGameController& controller, Tile& tile) {
    // A tap reads the board's kept merge kinds rather than the table.
    CustomPlayGameController* board = CustomPlayGameController::From(controller);
    MergeChoice choice =
        board ? GetMergeCondition(controller, tile, board->MergePieceTiles().KindsOf(controller))
              : GetMergeCondition(controller, tile);
    if (!choice.condition) return host::Task<host::Ref<MergeCondition>>::FromResult({});
    controller.Tasks().Start(HitAsync(controller, choice.condition));
    return LockedMerge(controller, tile, *choice.a, *choice.b, choice.condition);
}

host::Task<> CustomChainMergeInteractionStrategy::Merge(IPlayGameController& controller, Tile& pivot, Tile& a,
                                                        Tile& b, host::Ref<MergeCondition> mergeCondition) {
    return InteractionHelper::Merge(controller, pivot, a, b, *mergeCondition);
}

host::Task<> CustomChainMergeInteractionStrategy::HitAsync(IPlayGameController& controller,
                                                           host::Ref<MergeCondition> mergeCondition) const {
    if (!controller.View()) {
        HitChain(controller, *mergeCondition);
        return host::Task<>::Done();
    }
    return HitChainLater(controller, std::move(mergeCondition), matchDelayMs / 1000.0);
}

host::Ref<IInteraction> CustomChainMergeInteractionStrategy::CreateMatchData(IPlayGameController& controller,
                                                                             Tile& tile, bool byInput) {
    // A tap on a piece with no neighbour of its grouping colour (about half of all taps) would walk
    // a group of one, which the group rule refuses. Without group hints nothing reads the tile's
    // kept group before a walk or a regroup reads it again, and the regroup reads the tile as it
    // did before the tap: the walk is left out and the tile keeps the group it had.
    if (byInput && !controller.KeepsGroupHints() && !HasGroupPartner(tile) && OnlyGroupRules(controller)) {
        assert(WalkColorGroup(tile).size() <= 1);
        return {};
    }
    return WalkedMatchData(controller, tile, byInput);
}

host::Ref<IInteraction> CustomChainMergeInteractionStrategy::WalkedMatchData(IPlayGameController& controller,
                                                                             Tile& tile, bool byInput) {
    tile.FindColorConnectedTiles(true);
    const bool grouped = tile.CachedColorConnectedTiles() && tile.CachedColorConnectedTiles()->Count() > 1;
    // The record is made once a condition is to read it (the walk above leaves the tile's piece
    // as it was).
    host::Ref<MatchInteraction> data;
    for (const auto& condition : controller.MatchConditions()) {
        if (!condition) continue;
        // The group rule is asked through a copy of its own, any other condition as it is.
        const bool groupRule = dynamic_cast<const CustomSameMatchCondition*>(condition.Get()) != nullptr;
        if (groupRule && !grouped) continue;  // it would refuse: no copy needed
        if (!data) data = MatchInteraction::CreateDefault(byInput, tile);
        if (!groupRule) {
            if (condition->CanMatch(*data)) {
                data->matchCondition = condition;
                break;
            }
        } else if (host::Ref<CustomSameMatchCondition> own = OwnGroupRule(); own->CanMatch(*data)) {
            data->matchCondition = std::move(own);
            break;
        }
    }
    // A tap that nothing matches (most refused taps) makes no record at all: its callers treat none
    // as a record without a condition. A search of the board still reads one for every tile.
    if (!data && !byInput) data = MatchInteraction::CreateDefault(byInput, tile);
    return data;
}

host::Ref<CustomSameMatchCondition> CustomChainMergeInteractionStrategy::OwnGroupRule() {
    if (groupRule_ && groupRule_->RefCount() == 1) {
        groupRule_->Forget();
        return groupRule_;
    }
    groupRule_ = host::MakeRef<CustomSameMatchCondition>();
    return groupRule_;
}

InteractionList CustomChainMergeInteractionStrategy::CreateInteractionInfos(
    IPlayGameController& controller, std::optional<BoardArea> boardArea) {
    InteractionList found;
    const MergeKinds kinds(controller);
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile) continue;
        if (boardArea && !boardArea->IsInside(tile->X(), tile->Y())) continue;
        if (!tile->CanMatch()) continue;
        if (tile->CanSingleTouchActivation()) found.push_back(SingleTouchInteraction::Get(controller, *tile));
        if (MergeChoice merge = GetMergeCondition(controller, *tile, kinds); merge.condition)
            found.push_back(merge.condition);
        auto data = InteractionHelper::CreateMatchData(controller, *tile, false);
        if (!data) continue;
        if (tile->CachedColorConnectedTiles() && tile->CachedColorConnectedTiles()->Count() > 1)
            found.push_back(data);
        else
            data->Dispose();
    }
    return found;
}

bool CustomChainMergeInteractionStrategy::HasInteraction(IPlayGameController& controller,
                                                         std::optional<BoardArea> boardArea) {
    if (!controller.KeepsGroupHints()) return HasInteractionByNeighbours(controller, boardArea);
    // After a regroup of the whole board each group already lists its tiles as a walk from its
    // first tile does: the walks are needed only where another tile of it is asked first.
    if (!boardArea && controller.Groups().StandRegrouped(controller))
        return HasInteractionRegrouped(controller);
    const int width = controller.Width();
    // Tiles whose group this search has walked already, by tile index.
    std::vector<bool> walked(static_cast<std::size_t>(std::max(0, width * controller.Height())));
    const auto isWalked = [&](const Tile& tile) {
        const auto at = static_cast<std::size_t>(tile.X() + width * tile.Y());
        return at < walked.size() && walked[at];
    };
    bool found = false;
    const MergeKinds kinds(controller);
    for (const auto& link : controller.Tiles()) {
        if (!link) continue;
        Tile* tile = link.Get();  // checked once: this walk runs after every move
        if (boardArea && !boardArea->IsInside(tile->X(), tile->Y())) continue;
        if (!tile->CanMatch()) continue;
        if (!found && tile->CanSingleTouchActivation()) found = true;
        if (MakesMerge(controller, *tile, kinds)) found = true;
        if (!isWalked(*tile))
            if (const ColorGroup* group = Rewalk(controller, *tile))
                for (const Tile* member : group->tiles)
                    if (const auto at = static_cast<std::size_t>(member->X() + width * member->Y());
                        at < walked.size())
                        walked[at] = true;
        if (!found && tile->CachedColorConnectedTiles() && tile->CachedColorConnectedTiles()->Count() > 1)
            found = true;
    }
    return found;
}

bool CustomChainMergeInteractionStrategy::HasInteractionByNeighbours(IPlayGameController& controller,
                                                                     std::optional<BoardArea> boardArea) {
    std::optional<MergeKindTiles> scratch;
    CustomPlayGameController* board = CustomPlayGameController::From(controller);
    MergeKindTiles& mergeKindTiles = board ? board->MergePieceTiles() : scratch.emplace();
    const MergeKinds& kinds = mergeKindTiles.KindsOf(controller);
    const TileList& tiles = controller.Tiles();
    const int width = controller.Width();
    const auto takesTap = [&](const Tile* tile) {
        return tile && (!boardArea || boardArea->IsInside(tile->X(), tile->Y())) && tile->CanMatch();
    };
    // A chain takes two touching pieces of the merge kinds: a piece with no such neighbour merges
    // nothing and draws nothing. A neighbour is a tile of the board, so its place is within it.
    const auto mayChain = [&](const Tile& tile) {
        return std::any_of(tile.AdjacentTiles().begin(), tile.AdjacentTiles().end(), [&](const Tile* next) {
            return mergeKindTiles.HoldsOn(*next, static_cast<std::size_t>(next->X() + width * next->Y()));
        });
    };
    // Every merge draws as the listing's would, in board order, whatever else is found. Drawing
    // changes no tile, so the tiles of the merge kinds are read once, and a chain is walked once:
    // each later tile of it weighs the same pairs, which draw the same whatever their order (every
    // draw's value is dropped), so it draws them over the chain as first walked.
    bool found = false;
    std::size_t walkedChains = 0;  // the first of chains_, whose room the next search reuses
    for (std::size_t at = mergeKindTiles.Next(controller, kinds, 0); at != MergeKindTiles::kNone;
         at = mergeKindTiles.NextAsRead(at + 1)) {
        Tile* holder = tiles[at].Get();
        if (!mayChain(*holder) || !takesTap(holder)) continue;
        const auto walkedEnd = chains_.begin() + static_cast<std::ptrdiff_t>(walkedChains);
        const auto walked = std::find_if(chains_.begin(), walkedEnd, [holder](const TileLinks& chain) {
            return std::find(chain.begin(), chain.end(), holder) != chain.end();
        });
        if (walked != walkedEnd) {
            assert(DrawsAsWalked(controller, *holder, kinds, *walked));
            if (DrawChainMerges(controller, *walked)) found = true;
            continue;
        }
        if (MakesMerge(controller, *holder, kinds)) found = true;
        if (LastChain().empty()) continue;
        if (walkedChains == chains_.size()) chains_.emplace_back();
        chains_[walkedChains++].assign(LastChain().begin(), LastChain().end());
    }
    if (found) return true;
    // Otherwise any tile that moves by itself answers; the one that answered last time mostly
    // still does. The question reads no random and changes no tile.
    const auto movesAlone = [&](Tile* tile) {
        return takesTap(tile) && (HasGroupPartner(*tile) || tile->CanSingleTouchActivation());
    };
    std::size_t scratchAt = MergeKindTiles::kNone;
    std::size_t& lastAt = board ? board->LoneMoveAt() : scratchAt;
    if (lastAt < tiles.size() && movesAlone(tiles[lastAt].Get())) {
        assert(std::any_of(tiles.begin(), tiles.end(),
                           [&](const auto& tile) { return movesAlone(tile.Get()); }));
        return true;
    }
    for (std::size_t place = 0; place < tiles.size(); ++place) {
        if (movesAlone(tiles[place].Get())) {
            lastAt = place;
            return true;
        }
    }
    return false;
}

bool CustomChainMergeInteractionStrategy::DrawsAsWalked(IPlayGameController& controller, Tile& tile,
                                                        const MergeKinds& kinds, const TileLinks& chain) {
    // Both from the same place in the board's random sequence, which is left as it was.
    KestrovaRandom& random = controller.Random();
    const KestrovaRandom before = random;
    const bool walkedMerges = MakesMerge(controller, tile, kinds);
    const TileLinks walked = LastChain();
    const KestrovaRandom afterWalk = random;
    random = before;
    const bool drawnMerges = DrawChainMerges(controller, chain);
    const KestrovaRandom afterDraw = random;
    random = before;
    const bool sameTiles = walked.size() == chain.size() && std::ranges::all_of(walked, [&](Tile* member) {
                               return std::ranges::find(chain, member) != chain.end();
                           });
    return sameTiles && walkedMerges == drawnMerges && afterWalk.Generator() == afterDraw.Generator() &&
           afterWalk.referenceCount == afterDraw.referenceCount;
}

bool CustomChainMergeInteractionStrategy::HasInteractionRegrouped(IPlayGameController& controller) {
    ColorGroups& groups = controller.Groups();
    // The board's own tiles of the merge kinds; a board of another class reads them whole here.
    std::optional<MergeKindTiles> scratch;
    CustomPlayGameController* board = CustomPlayGameController::From(controller);
    MergeKindTiles& mergeKindTiles = board ? board->MergePieceTiles() : scratch.emplace();
    const MergeKinds& kinds = mergeKindTiles.KindsOf(controller);
    const TileList& tiles = controller.Tiles();
    // The groups whose first tile takes no tap (a locked one): the first other tile of such a group
    // that does walks it again, as the listing's walk would. Seldom any.
    std::vector<const ColorGroup*> unwalked;
    bool found = false;
    for (std::size_t place = 0; place < tiles.size(); ++place) {
        Tile* tile = tiles[place].Get();
        if (!tile) continue;
        const ColorGroup* group = tile->CachedColorConnectedTiles().Get();
        const bool locked = tile->IsLocked();
        // Whether the tile leads its group matters only to a locked tile or a held group: the
        // group's list is not read otherwise.
        const bool first = group && (locked || groups.HoldsAny()) && group->tiles.front() == tile;
        if (found && !first && (unwalked.empty() || !group)) {
            // Once a move is found, a tile matters only for the random draws of its merges.
            const Entity* piece = tile->Piece();
            if (!piece || !kinds.Contains(piece->Index())) continue;
        }
        // A tile in a group is shown and holds a piece that matches: only a lock keeps it from a tap.
        const bool takesTap = group ? !locked : tile->CanMatch();
        assert(takesTap == tile->CanMatch());
        if (!takesTap) {
            if (first) unwalked.push_back(group);
            continue;
        }
        const bool before = found;
        if (!found && group && group->Count() > 1) found = true;  // a walk again lists the same tiles
        if (!found && tile->CanSingleTouchActivation()) found = true;
        if (MakesMerge(controller, *tile, kinds)) found = true;
        if (first) {
            groups.RenewIfHeld(controller, *tile);
            assert(WalksAsBefore(*tile));
        } else if (const auto at = std::find(unwalked.begin(), unwalked.end(), group); at != unwalked.end()) {
            // The walk gives the group's tiles a new group led by this one; the old one may go.
            unwalked.erase(at);
            tile->FindColorConnectedTiles(true);
        }
        if (found && !before && OnlyMergesRemain(controller, place, !unwalked.empty())) {
            for (std::size_t at = mergeKindTiles.Next(controller, kinds, place + 1);
                 at != MergeKindTiles::kNone; at = mergeKindTiles.Next(controller, kinds, at + 1)) {
                Tile& holder = *tiles[at];
                const bool taps = holder.CachedColorConnectedTiles() ? !holder.IsLocked() : holder.CanMatch();
                assert(taps == holder.CanMatch());
                if (taps) MakesMerge(controller, holder, kinds);
            }
            return true;
        }
    }
    return found;
}

bool CustomChainMergeInteractionStrategy::OnlyMergesRemain(IPlayGameController& controller, std::size_t place,
                                                           bool unwalked) {
    if (unwalked || controller.Groups().HoldsAny()) return false;
    // Every locked tile is busy, and the board lists its busy tiles.
    const TileChanges* changes = controller.Changes();
    const TileList& tiles = controller.Tiles();
    if (!changes || changes->TileCount() != tiles.size()) return false;
    return std::none_of(changes->Busy().begin(), changes->Busy().end(),
                        [&](std::uint32_t busy) { return busy > place && tiles[busy]->IsLocked(); });
}

}  // namespace custom
