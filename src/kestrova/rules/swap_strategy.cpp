/*
 * Turns the player's touch into interactions, and lists the interactions a board offers. A touch
 * on two tiles goes from Interact through SwapOrMerge, which either merges the pieces in place or
 * shows the swap, looks for matches on the changed board, and then takes the swap back or spends a
 * move. CreateMatchData supplies the match records by collecting same-coloured runs around a tile.
 * The listing works on a clone, gathers taps, merges and matches in that order, and translates the
 * results to live tiles before the clone is destroyed. The strategy has no fields of its own, so
 * what it needs comes in through the controller.
 */
#include "kestrova/rules/swap_strategy.h"

#include <functional>

#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_interaction.h"
#include "kestrova/rules/merge_condition.h"

namespace kestrova {

namespace {

// Step limit for the straight runs. Below it a run ends at the edge of the board or camera, or at
// the first tile that does not fit.
constexpr int kRunLength = 99;

// No area means the whole board.
bool Inside(const std::optional<BoardArea>& area, const Tile& tile) {
    return !area || area->IsInside(tile.X(), tile.Y());
}

// Shows the swap, then either takes it back or spends the move.
using RollBackRule = std::function<bool(const MergeCondition*, const InteractionList&)>;

// The rule and the merge are taken by value because this coroutine outlives the call in
// SwapOrMerge that starts it; references to that function's locals would dangle after the first
// wait. The controller and both tiles are references and must outlive the task.
host::Task<InteractionList> PlaySwap(IPlayGameController& controller, RollBackRule isRollBack, Tile& a,
                                     Tile& b, host::Ref<MergeCondition> merge) {
    // The swap has to be done before matches are generated, since they are read from the board
    // with the pieces in their new places.
    co_await InteractionHelper::SwapAsync(controller, a, b, SwapReason::USER_INPUT);
    InteractionList found;
    if (merge) found.push_back(merge);
    const InteractionList records = MatchInteraction::Generate(controller, a, b, false);
    found.insert(found.end(), records.begin(), records.end());
    // The rule gets the match records without the merge, which it receives separately. With this
    // class's own rules a swap taken back returns an empty list: there are no records, and a merge
    // would either have prevented the rollback or gone to PlayMergeOnly.
    if (isRollBack(merge.Get(), records)) {
        co_await InteractionHelper::SwapAsync(controller, b, a, SwapReason::ROLLBACK);
    } else {
        controller.DecreaseAllowedMove(true);
    }
    co_return found;
}

// Plays the merge without showing a swap or looking for colour matches. The merge must not be
// null, which OnlyMerge ensures by answering false for a null one.
host::Task<InteractionList> PlayMergeOnly(IPlayGameController& controller, Tile& a, Tile& b,
                                          host::Ref<MergeCondition> merge) {
    co_await InteractionHelper::Merge(controller, a, b, *merge);
    co_return InteractionList{merge};
}

// The tile of the live board at the same place as a clone's tile.
host::Ref<Tile> LiveTile(IGameController& live, const host::Ref<Tile>& tile) {
    // Matches tiles by coordinates; a null tile stays null.
    return tile ? host::RefOf(live.GetTile(tile->X(), tile->Y())) : host::Ref<Tile>();
}

void NameLiveTiles(TileList& tiles, IGameController& live) {
    for (auto& tile : tiles)
        tile = LiveTile(live, tile);
}

void NameLiveTiles(IInteraction& interaction, IGameController& live) {
    // Works on a copy that is written back at the end. It is translated first because the selected
    // piece below is read from the live input tiles.
    TileList input = interaction.InputTiles();
    NameLiveTiles(input, live);
    if (auto* match = dynamic_cast<MatchInteraction*>(&interaction)) {
        // A record may have no runs written, as when its tile cannot match; then there are no run
        // lists to translate.
        if (MatchRuns* runs = match->WrittenRuns()) {
            for (TileList* list : {&runs->Up, &runs->Down, &runs->Left, &runs->Right, &runs->DownLeft,
                                   &runs->UpLeft, &runs->UpRight, &runs->DownRight})
                NameLiveTiles(*list, live);
        }
        match->SelectedTile = LiveTile(live, match->SelectedTile);
        // The selected piece is the one that would move in: it stands on the other input tile now.
        match->SelectedPiece =
            input.size() > 1 && input[1] ? host::RefOf(input[1]->Piece()) : host::Ref<Entity>();
        // Matched tiles gathered so far would belong to the clone, so they are dropped rather than
        // translated.
        match->ClearMatchedTiles();
    } else if (auto* merge = dynamic_cast<MergeCondition*>(&interaction)) {
        NameLiveTiles(merge->mergeTiles, live);
        NameLiveTiles(merge->mergeParameter, live);
    } else if (auto* single = dynamic_cast<SingleTouchInteraction*>(&interaction)) {
        single->tile = LiveTile(live, single->tile);
    }
    interaction.SetInputTiles(std::move(input));
}

}  // namespace

host::Task<InteractionList> Match3InteractionStrategy::Interact(IPlayGameController& controller,
                                                                const TileList& tiles) {
    // A tap spends a move whatever it leads to. A null entry or another number of tiles falls
    // through to the empty result and costs nothing.
    if (tiles.size() == 1 && tiles[0]) {
        auto single = SingleTouchInteraction::Get(controller, *tiles[0]);
        controller.DecreaseAllowedMove(true);
        return host::Task<InteractionList>::FromResult({single});
    }
    if (tiles.size() == 2 && tiles[0] && tiles[1]) return SwapOrMerge(controller, *tiles[0], *tiles[1]);
    return host::Task<InteractionList>::FromResult({});
}

host::Task<InteractionList> Match3InteractionStrategy::SwapOrMerge(IPlayGameController& controller, Tile& a,
                                                                   Tile& b) {
    // A forbidden swap ends here, with no animation and no move spent.
    if (!InteractionHelper::CanSwap(controller, a, b)) return host::Task<InteractionList>::FromResult({});
    host::Ref<MergeCondition> merge = MergeCondition::Generate(controller, &a, &b, nullptr);
    if (OnlyMerge(controller, merge.Get(), {host::RefOf(a), host::RefOf(b)}))
        return PlayMergeOnly(controller, a, b, merge);
    // The strategy belongs to the game's initializer, which outlives every board.
    RollBackRule isRollBack = [this, &controller](const MergeCondition* found,
                                                  const InteractionList& records) {
        // Goes through the virtual method, so a derived strategy's own rollback rule applies.
        return IsRollBack(controller, found, records);
    };
    return PlaySwap(controller, std::move(isRollBack), a, b, merge);
}

// Decides whether a merge replaces the swap. With EnableMergeWithSwap off, a merge does so
// regardless of the pieces; with it on, both tiles must be free of normal pieces. A special piece
// swapped with a normal one is then played as a swap, so that colour matches count as well.
bool Match3InteractionStrategy::OnlyMerge(IPlayGameController& controller, const MergeCondition* merge,
                                          const TileList& tiles) {
    if (!merge) return false;
    if (!controller.Initializer().EnableMergeWithSwap()) return true;
    for (const auto& tile : tiles)
        if (tile && tile->HasEntity(EntityIndex::NORMAL_PIECE)) return false;
    return true;
}

bool Match3InteractionStrategy::IsRollBack(IPlayGameController& controller, const MergeCondition* merge,
                                           const InteractionList& records) {
    if (!records.empty()) return false;
    // Without match records, a merge saves the swap only when merging with a swap is enabled.
    return !(controller.Initializer().EnableMergeWithSwap() && merge);
}

host::Ref<IInteraction> Match3InteractionStrategy::CreateMatchData(IPlayGameController& controller,
                                                                   Tile& tile, bool byInput) {
    auto record = MatchInteraction::CreateDefault(byInput, tile);
    // A tile that cannot match still gets a record, just one with no runs, so callers need not
    // expect null.
    if (!tile.CanMatch()) return record;
    MatchRuns& runs = record->WriteRuns();
    GetMatchTiles(*record, controller, tile, Direction::UP, kRunLength, runs.Up);
    GetMatchTiles(*record, controller, tile, Direction::DOWN, kRunLength, runs.Down);
    GetMatchTiles(*record, controller, tile, Direction::LEFT, kRunLength, runs.Left);
    GetMatchTiles(*record, controller, tile, Direction::RIGHT, kRunLength, runs.Right);
    // Diagonal lists hold at most the touching tile. Together with the straight runs that is
    // enough to describe a 2x2 block around the tile.
    GetMatchTiles(*record, controller, tile, Direction::DOWN_LEFT, 1, runs.DownLeft);
    GetMatchTiles(*record, controller, tile, Direction::UP_LEFT, 1, runs.UpLeft);
    GetMatchTiles(*record, controller, tile, Direction::UP_RIGHT, 1, runs.UpRight);
    GetMatchTiles(*record, controller, tile, Direction::DOWN_RIGHT, 1, runs.DownRight);
    // Comes last because the condition can be judged only once the runs are filled.
    record->ApplyMatchCondition(controller);
    return record;
}

// The starting tile is not put in the list. In a row of three with the start in the middle, the
// left and right lists hold one tile each. A start without a piece or without a matchable colour
// leaves the list as it was.
void Match3InteractionStrategy::GetMatchTiles(MatchInteraction& record, IPlayGameController& controller,
                                              Tile& tile, Direction direction, int length, TileList& list) {
    Entity* start = tile.Piece();
    if (!start) return;
    const ColorIndex color = start->GetColor();
    if (color == ColorIndex::NONE || color == ColorIndex::NO_COLOR) return;
    for (Tile* next = &tile; length > 0;) {
        next = controller.GetTile(next->X(), next->Y(), direction);
        if (!next || !controller.IsInsideCurrentCamera(*next)) return;
        Entity* piece = next->Piece();
        if (!piece || piece->GetMatchState() != MatchState::READY) return;
        if (piece->GetColor() == ColorIndex::NONE || piece->GetColor() != color) return;
        // Tested after the colour, so only a locked tile that would have extended the run marks
        // the record as temporary. The run stops before that tile. For a swap by input the lock is
        // not looked at here and CanMatch decides.
        if (!record.byInput && next->IsLocked()) {
            record.temporary = true;
            return;
        }
        if (!next->CanMatch()) return;
        list.push_back(host::RefOf(next));
        --length;
    }
}

// Stops at the first tile with a match. Matches are looked for from tiles inside the area, and
// null tiles are skipped.
bool Match3InteractionStrategy::IsUnstable(IPlayGameController& controller,
                                           std::optional<BoardArea> boardArea) {
    for (const auto& tile : TileList(controller.Tiles()))
        if (tile && Inside(boardArea, *tile) && InteractionHelper::HasMatch(controller, *tile)) return true;
    return false;
}

InteractionList Match3InteractionStrategy::CreateInteractionInfos(IPlayGameController& controller,
                                                                  std::optional<BoardArea> boardArea) {
    host::Ref<IPlayGameController> clone = controller.Clone();
    InteractionList found = GenerateSingleTouchInteractions(*clone, boardArea);
    const InteractionList merges = GenerateMergeInteractions(*clone, boardArea);
    found.insert(found.end(), merges.begin(), merges.end());
    const InteractionList matches = GenerateMatchInteractions(*clone, boardArea);
    found.insert(found.end(), matches.begin(), matches.end());
    // The clone goes now; what was found names the same places on the live board.
    for (const auto& interaction : found)
        NameLiveTiles(*interaction, controller);
    // Must follow the translation above, which still reads the coordinates of the clone's tiles.
    clone->DestroySelf();
    return found;
}

InteractionList Match3InteractionStrategy::GenerateSingleTouchInteractions(
    IPlayGameController& controller, std::optional<BoardArea> boardArea) {
    InteractionList found;
    for (const auto& tile : TileList(controller.Tiles()))
        if (tile && Inside(boardArea, *tile) && tile->CanSingleTouchActivation())
            found.push_back(SingleTouchInteraction::Get(controller, *tile));
    return found;
}

host::Ref<IInteraction> Match3InteractionStrategy::GenerateMergeInteractionData(
    IPlayGameController& controller, std::optional<BoardArea> boardArea, Tile& target, Tile* adjacent) {
    // Both tiles must lie in the area, so a pair that crosses its border is not offered.
    if (!adjacent || !Inside(boardArea, target) || !Inside(boardArea, *adjacent)) return {};
    if (!InteractionHelper::CanSwap(controller, target, *adjacent)) return {};
    return MergeCondition::Generate(controller, &target, adjacent, nullptr);
}

InteractionList Match3InteractionStrategy::GenerateMergeInteractions(IPlayGameController& controller,
                                                                     std::optional<BoardArea> boardArea) {
    InteractionList found;
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile || !Inside(boardArea, *tile) || tile->GetSwapState() != Tile::SwapState::Possible) continue;
        // Looking right and up meets each neighbouring pair once: the pair (2,3) and (3,3) is
        // found from (2,3), and not again from (3,3). Adding left and down would list it twice.
        for (Tile* adjacent : {tile->Neighbour(Direction::RIGHT), tile->Neighbour(Direction::UP)})
            if (auto merge = GenerateMergeInteractionData(controller, boardArea, *tile, adjacent))
                found.push_back(merge);
    }
    return found;
}

InteractionList Match3InteractionStrategy::GenerateMatchInteractionData(IPlayGameController& controller,
                                                                        std::optional<BoardArea> boardArea,
                                                                        Tile& target, Tile* adjacent) {
    if (!adjacent || !Inside(boardArea, target) || !Inside(boardArea, *adjacent)) return {};
    if (!InteractionHelper::CanSwap(controller, target, *adjacent)) return {};
    // Passes true because the pieces have not changed places yet; PlaySwap passes false after
    // making the swap.
    return MatchInteraction::Generate(controller, target, *adjacent, true);
}

InteractionList Match3InteractionStrategy::GenerateMatchInteractions(IPlayGameController& controller,
                                                                     std::optional<BoardArea> boardArea) {
    InteractionList found;
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile || !Inside(boardArea, *tile) || tile->GetSwapState() != Tile::SwapState::Possible) continue;
        for (Tile* adjacent : {tile->Neighbour(Direction::RIGHT), tile->Neighbour(Direction::UP)}) {
            // One pair may yield several records or none, so the whole list is appended. A missing
            // neighbour at the board's edge gives an empty list.
            const InteractionList records =
                GenerateMatchInteractionData(controller, boardArea, *tile, adjacent);
            found.insert(found.end(), records.begin(), records.end());
        }
    }
    return found;
}

}  // namespace kestrova
