#include "kestrova/rules/play_game_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>

#include "host/core/log.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_trait_index.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/match_interaction.h"

namespace kestrova {

namespace {

constexpr int kMaxDropIterations = 10000;
constexpr int kPortalDropFrameLimit = 300;

// The lists are short (one or two tiles): a plain loop, without the set-up of an unrolled find.
bool Contains(std::span<Tile* const> tiles, const Tile* tile) {
    for (const Tile* each : tiles)
        if (each == tile) return true;
    return false;
}

// The tiles of a rectangle at an anchor, column by column; positions off the board are skipped.
TileList DropRectTilesAt(IGameController& controller, const IRect& rect, int anchorX, int anchorY) {
    TileList tiles;
    for (int i = anchorX; i < anchorX + rect.Width(); ++i)
        for (int j = anchorY; j < anchorY + rect.Height(); ++j)
            if (Tile* tile = controller.GetTile(i, j)) tiles.push_back(host::RefOf(tile));
    return tiles;
}

// Moves a multi-tile entity as a whole by the offset between two tiles; answers the old and the
// new anchor tiles. Out of line: few falls move one, and the fall's own code stays short.
[[gnu::noinline]] std::pair<Tile*, Tile*> DropRelocate(Entity& entity, IRect& rect,
                                                       IGameController& controller, const Tile& from,
                                                       const Tile& to) {
    Tile* oldAnchor = controller.GetTile(rect.X(), rect.Y());
    host::Ref<Entity> keep = host::RefOf(entity);
    for (const auto& tile : DropRectTilesAt(controller, rect, rect.X(), rect.Y()))
        tile->RemoveEntity(&entity);
    const int newX = rect.X() + to.X() - from.X();
    const int newY = rect.Y() + to.Y() - from.Y();
    for (const auto& tile : DropRectTilesAt(controller, rect, newX, newY))
        tile->AddOrUpdateEntity(keep);
    Tile* newAnchor = controller.GetTile(newX, newY);
    if (newAnchor) {
        rect.SetX(newAnchor->X());
        rect.SetY(newAnchor->Y());
    }
    return {oldAnchor, newAnchor};
}

// What a straight step reads of its tile before it looks for a source (FindDroppableTile), with
// the answer for the commonest tile on the way: one whose piece can move and that nothing is let
// into (most of a board) takes nothing and keeps its count.
struct StepRead {
    bool mayTake = false;
    bool keepsCount = false;
    bool waits = true;  // a later walk may bring it a piece or let one through
};

[[gnu::always_inline]] inline StepRead ReadStep(const Tile& target, bool hearsEveryNotFound) {
    StepRead read;
    if (target.IsLocked() || target.IsLockedDrop()) {
        read.mayTake = false;
    } else if (target.CanPassThrough()) {
        read.mayTake = target.DropCount() >= 1 && !target.CanMove();
    } else if (target.CanPlacePiece()) {
        read.mayTake = true;
    } else {
        read.keepsCount = !hearsEveryNotFound && target.CanMove();
        read.waits = false;
    }
    return read;
}

}  // namespace

void PlayGameState::Initialize() {
    droppedInLastPass = false;
    landedPassesLeft_ = 0;
    combo = 0;
    comboFrame = 0;
    stateChanged = false;
}

// Only the tiles that the board's record lists as unready hold an entity that is not ready, and
// only a kind that hears the write needs it while ready: the trait index finds those. A board
// whose camera shows a section of it, or that keeps no record of its tiles, sweeps its playing
// tiles.
void PlayGameState::ResetMatchStates(IPlayGameController& controller) {
    const TileList& tiles = controller.Tiles();
    TileChanges* record = controller.WholeBoardChanges();
    if (!record || record->TileCount() != tiles.size()) {
        for (const auto& tile : controller.PlayingTiles())
            tile->ResetMatchStates();
        return;
    }
    constexpr TileTraitIndex::Keys kHears = TileTraitIndex::Of(EntityTrait::HearsMatchState);
    TileTraitIndex& index = controller.TraitIndex();
    for (std::size_t at = index.Next(controller, kHears, 0); at != TileTraitIndex::kNone;
         at = index.Next(controller, kHears, at + 1))
        if (!record->IsUnready(static_cast<std::uint32_t>(at))) tiles[at]->ResetMatchStates();
    for (const std::uint32_t place : record->Unready())
        tiles[place]->ResetMatchStates();
    record->ClearUnready();
    // Debug builds ask every entity of the board.
    assert(std::all_of(tiles.begin(), tiles.end(),
                       [](const host::Ref<Tile>& tile) {
                           return std::all_of(tile->Entities().Sorted().begin(),
                                              tile->Entities().Sorted().end(), [](const Entity* entity) {
                                                  return entity->GetMatchState() == MatchState::READY;
                                              });
                       }) &&
           "an entity left the ready state without its tile listing it (Tile::NoteMatchState)");
}

void PlayGameState::PopIfStable(IPlayGameController& controller) {
    if (!IsBoardStable(controller)) return;
    PlayGameStateResult result(stateChanged, combo);
    controller.PopState(&result);
}

void PlayGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    if (controller.Services().logger.LogEnabled()) EditorLogger::Log("DropAndMatch.OnEnterState");
    Initialize();
    ResetMatchStates(controller);
    if (auto* interactions = dynamic_cast<InteractionsParam*>(param)) {
        ExecuteInteractionInfos(controller, interactions->interactions);
        return;
    }
    if (dynamic_cast<WaitUpdateParam*>(param)) return;
    ValidateEntities(controller);
    DropAndMatch(controller);
    PopIfStable(controller);
}

void PlayGameState::Update(IPlayGameController& controller) {
    if (IsBoardStable(controller)) {
        // The pop may enter further states that re-enter this one: nothing of it is touched after.
        PlayGameStateResult result(stateChanged, combo);
        controller.PopState(&result);
        return;
    }
    ValidateEntities(controller);
    DropAndMatch(controller);
}

void PlayGameState::InitializeAfterLoad(IPlayGameController& controller) {
    dropRegions_.Forget();
    still_ = {};
    straightTiles.clear();
    for (const auto& tile : controller.Tiles()) {
        if (!tile) continue;
        bool fedByOther = false;
        // Working out a target's lists leaves this tile's as they are.
        for (Tile* target : tile->GravityDirectionSpan()) {
            if (target && Contains(target->GravityRiseDirectionTiles(), tile.Get())) {
                fedByOther = true;
                break;
            }
        }
        if (!fedByOther && tile->CanDropped()) straightTiles.push_back(tile.Get());
    }
    controller.UpdateDropEndTiles();
    // The state that takes the taps draws the regions as the level is read, so that a move reads
    // only what changed; another state that drops (the bonus time's) draws them at its first pass,
    // as few boards reach it.
    if (Index() != GameStateIndex::PLAY) return;
    dropRegions_.Draw(controller, straightTiles, kMaxDropIterations);
    // A closed tile (a piece, a blocker) with no count and no source listed is what a walk would
    // leave of it: chains of those stand still from the start, and the first move walks only the
    // chains it changes, as every later move does.
    if (!HearsEveryNotFound() && !DropsAcrossRegions())
        dropRegions_.NoteRestingChains(controller, [](const Tile& tile) {
            return !ReadStep(tile, false).waits && tile.DropCount() == 0 && !tile.HasDropFromTiles();
        });
}

void PlayGameState::ValidateEntities(IPlayGameController& controller) {
    // The frames a landed fall stands for: a fall lands only where nothing that validates itself
    // reads a tile it moved (MayLandFalls), and nothing wakes until it is over, so each of them
    // finds what it found as the fall began, and does what it did then: nothing that lasts, or the
    // fall would not have landed. Debug builds ask them anyway and check that nothing changed.
    if (landedPassesLeft_ > 0) {
#ifndef NDEBUG
        const TileChanges* record = controller.Changes();
        const std::uint64_t version = record ? record->Version() : 0;
        ValidateAll(controller);
        assert(record == controller.Changes() && (!record || record->Version() == version) &&
               "an entity that validates itself acted while a landed fall's passes went by");
#endif
        return;
    }
    ValidateAll(controller);
}

void PlayGameState::ValidateAll(IPlayGameController& controller) {
    // Asked on every frame of a move; few tiles hold an entity that validates itself. The board is
    // read again before each step, through the same list and record.
    constexpr TileTraitIndex::Keys kValidates = TileTraitIndex::Of(EntityTrait::ValidatesItself);
    TileTraitIndex& index = controller.TraitIndex();
    const TileList& tiles = controller.Tiles();
    const TileChanges* changes = controller.Changes();
    for (std::size_t at = index.Next(tiles, changes, kValidates, 0); at != TileTraitIndex::kNone;
         at = index.Next(tiles, changes, kValidates, at + 1))
        if (Tile* tile = tiles[at].Get()) {
            play_tile::ValidateEntities(*tile, controller);
            assert(changes == controller.Changes() && "a validation wired the board anew");
        }
}

const TileChanges* PlayGameState::BusyRecord(IPlayGameController& controller) {
    const TileChanges* record = controller.WholeBoardChanges();
    assert(record == (&controller.PlayingTiles() == &controller.Tiles() ? controller.Changes() : nullptr));
    assert(!record || BusyTilesListed(controller.Tiles(), *record));
    return record;
}

bool PlayGameState::IsBoardStable(IPlayGameController& controller) {
    if (droppedInLastPass) return false;
    for (const auto& tile : controller.Tiles()) {
        if (!tile) continue;
        if (tile->IsLocked() || tile->IsLockedDrop() || tile->IsLockedFlyAway() || tile->FlyAwayCount() > 0)
            return false;
    }
    for (const auto& tile : controller.PlayingTiles())
        if (tile->IsChecked()) return false;
    return true;
}

PlayGameState::EntryWithoutInteractions PlayGameState::EnterWithoutInteractions(
    IPlayGameController& controller, int passes) {
    if (controller.View()) return EntryWithoutInteractions::Acts;
    const TileChanges* record = BusyRecord(controller);
    if (!record || !record->Busy().empty()) return EntryWithoutInteractions::Acts;
    TileTraitIndex& index = controller.TraitIndex();
    // A kind that validates itself acts on each frame.
    constexpr TileTraitIndex::Keys kValidates = TileTraitIndex::Of(EntityTrait::ValidatesItself);
    if (index.Next(controller, kValidates, 0) != TileTraitIndex::kNone) return EntryWithoutInteractions::Acts;
    // The strict answer: a tile that changes by its own state may change on the state's frames.
    if (!IsBoardStable(controller) ||
        !dropRegions_.ReadsNothing(controller, DropsAcrossRegions(), dropFrame + 1 > kPortalDropFrameLimit))
        return EntryWithoutInteractions::Acts;
    // A match state is a plain write that marks nothing: the drop search reads no entity's, and a
    // kind whose mobility follows its state stands on the changing list, which the strict answer
    // above finds empty. So the entry's reset leaves the frames as still as they stand now.
    constexpr TileTraitIndex::Keys kHears = TileTraitIndex::Of(EntityTrait::HearsMatchState);
    if (record->Unready().empty() && index.Next(controller, kHears, 0) == TileTraitIndex::kNone)
        return EntryWithoutInteractions::StandsStill;
    // The trace that the entry and its frames would write is theirs to write.
    if (controller.Services().logger.LogEnabled()) return EntryWithoutInteractions::Acts;
    // A pass that closes the portals reads the drop regions anew, and is no still pass.
    if ((dropFrame + passes > kPortalDropFrameLimit) != (dropFrame + 1 > kPortalDropFrameLimit))
        return EntryWithoutInteractions::Acts;
    return EntryWithoutInteractions::StandsStillOnceReset;
}

void PlayGameState::TakeStillEntry(IPlayGameController& controller, int passes) {
    Initialize();
    ResetMatchStates(controller);
    // The state's frames take still passes (TakeStillPass): with nothing busy, nothing that
    // validates itself and nothing for the drop search to read, each only counts its frame.
#ifdef NDEBUG
    dropFrame += passes;
#else
    for (int pass = 0; pass < passes; ++pass) {
        const bool still = TakeStillPass(controller);
        assert(still && !droppedInLastPass && "a refused tap's still entry took a frame that was not still");
        if (!still) break;
    }
#endif
}

bool PlayGameState::TakeStillPass(IPlayGameController& controller) {
    if (controller.View() || controller.Services().logger.LogEnabled()) return false;
    const TileChanges* record = BusyRecord(controller);
    // Only a busy tile is checked, locked or flies away: with none, the match finds nothing.
    if (!record || !record->Busy().empty()) return false;
    if (landedPassesLeft_ > 0) {
        // A pass a landed fall stands for: nothing that validates itself acts on it
        // (ValidateEntities), and the pieces it would move are where the fall left them.
#ifdef NDEBUG
        --landedPassesLeft_;
        ++dropFrame;
        droppedInLastPass = true;
#else
        TakeFullPass(controller, *record, true);
#endif
        return true;
    }
    const bool portalsCut = dropFrame + 1 > kPortalDropFrameLimit;
    // The last still pass read the record at the version it stands at: nothing the trait index or
    // the drop search reads has moved since (the regions change only in a pass that reads something,
    // and every pass that walks moves the version).
    if (record != still_.record || record->Version() != still_.version || portalsCut != still_.portalsCut) {
        // The record stands for the whole board: its keys are the trait index's.
        constexpr TileTraitIndex::Keys kValidates = TileTraitIndex::Of(EntityTrait::ValidatesItself);
        const bool validates = record->Keys().Next(kValidates, 0) != PlaceKeys::kNone;
        assert(validates ==
               (controller.TraitIndex().Next(controller, kValidates, 0) != TileTraitIndex::kNone));
        // Tiles that change by their own state are read again on the next pass.
        if (validates || !dropRegions_.ReadsNothing(controller, DropsAcrossRegions(), portalsCut, true))
            return false;
        if (record->Changing().empty()) still_ = {record, record->Version(), portalsCut};
    }
    // A fall's last pass leaves it at rest as well, for a pass that reads nothing: that pass only
    // finds that nothing fell.
#ifdef NDEBUG
    ++dropFrame;
    droppedInLastPass = false;
#else
    TakeFullPass(controller, *record, false);
#endif
    return true;
}

bool PlayGameState::RepeatStillPass(IPlayGameController& controller) {
    // As TakeStillPass would go, past the checks that the last pass passed and nothing has run to
    // change: no view, no trace, the record listing nothing busy.
    if (landedPassesLeft_ == 0) {
        const TileChanges* record = still_.record;
        if (!record || record != BusyRecord(controller) || record->Version() != still_.version ||
            (dropFrame + 1 > kPortalDropFrameLimit) != still_.portalsCut)
            return false;
    }
#ifdef NDEBUG
    ++dropFrame;
    droppedInLastPass = landedPassesLeft_ > 0;
    if (landedPassesLeft_ > 0) --landedPassesLeft_;
    return true;
#else
    const bool taken = TakeStillPass(controller);
    assert(taken && "a frame after a still one with nothing run between them was not still");
    return taken;
#endif
}

#ifndef NDEBUG
void PlayGameState::TakeFullPass(IPlayGameController& controller, const TileChanges& record, bool dropped) {
    const std::uint64_t version = record.Version();
    const int frame = dropFrame;
    const int landedLeft = landedPassesLeft_;
    ValidateEntities(controller);
    DropAndMatch(controller);
    assert(droppedInLastPass == dropped && dropFrame == frame + 1 &&
           landedPassesLeft_ == std::max(landedLeft - 1, 0) && &record == controller.WholeBoardChanges() &&
           record.Version() == version && record.Busy().empty() && "a still board's pass changed it");
}
#endif

void PlayGameState::DropAndMatch(IPlayGameController& controller) {
    if (controller.Services().logger.LogEnabled()) {
        const auto locked = std::count_if(controller.Tiles().begin(), controller.Tiles().end(),
                                          [](const auto& tile) { return tile && tile->IsLocked(); });
        EditorLogger::Log(fmt::format("DropAndMatch: {}", locked));
    }
    FindDroppableTiles(controller);
    FindMatch(controller);
}

bool PlayGameState::IsChecked(IPlayGameController& controller, Tile& tile) {
    if (tile.IsLocked() || !tile.IsChecked()) return false;
    auto data = InteractionHelper::CreateMatchData(controller, tile, false);
    const bool temporary = data && data->temporary;
    if (data) data->Dispose();
    return !temporary;
}

void PlayGameState::FindMatch(IPlayGameController& controller) {
    TileList checkedTiles;
    for (const auto& tile : controller.PlayingTiles())
        if (IsChecked(controller, *tile)) checkedTiles.push_back(tile);
    for (const auto& tile : checkedTiles)
        tile->SetChecked(false);

    int matched = 0;
    const auto conditions = controller.MatchConditions();
    for (const auto& condition : conditions) {
        for (const auto& tile : checkedTiles) {
            if (tile->DropCount() != 0) continue;
            auto data = InteractionHelper::CreateMatchData(controller, *tile, false);
            if (!data) continue;
            if (condition->CanMatch(*data)) {
                data->matchCondition = condition;
                matched += static_cast<int>(data->MatchedTiles().size()) + 1;
                ExecuteInteractionInfo(controller, *data);
            } else {
                data->Dispose();
            }
        }
    }
    if (matched > 0) controller.OnCascade(matched);
}

void PlayGameState::HandleUserInput(IPlayGameController& controller, const TileList& tiles) {
    if (canHandleInput) controller.Tasks().Start(Interact(controller, tiles));
}

host::Task<> PlayGameState::Interact(IPlayGameController& controller, TileList tiles) {
    auto interactions = co_await controller.Interact(tiles);
    if (interactions.empty()) co_return;
    if (host::LogWanted(host::LogLevel::Verbose)) {
        std::string names;
        for (const auto& interaction : interactions) {
            if (!names.empty()) names += ",";
            names += InteractionHelper::ToText(interaction.Get());
        }
        host::LogVerbose("kestrova", "Interact: {}, {}",
                         tiles.empty() || !tiles[0] ? "null" : tiles[0]->ToString(), names);
    }
    ExecuteInteractionInfos(controller, interactions);
}

void PlayGameState::ExecuteInteractionInfos(IPlayGameController& controller,
                                            const InteractionList& interactions) {
    for (const auto& interaction : interactions)
        if (interaction) ExecuteInteractionInfo(controller, *interaction);
}

void PlayGameState::ExecuteInteractionInfo(IPlayGameController& controller, IInteraction& interaction) {
    host::Ref<IInteraction> keep = host::RefOf(interaction);
    dropFrame = 0;
    stateChanged = true;
    if (comboFrame != controller.FrameCount()) {
        comboFrame = controller.FrameCount();
        ++combo;
    }
    interaction.PreExecute(controller);
    interaction.Execute(controller, combo);
    interaction.PostExecute(controller);
}

void PlayGameState::FindDroppableTiles(IPlayGameController& controller) {
    ++dropFrame;
    // A pass that a landed fall stood for: the pieces it would move are where it leaves them.
    if (landedPassesLeft_ > 0) {
        --landedPassesLeft_;
        droppedInLastPass = true;
        return;
    }
    droppedInLastPass = false;
    dropRegions_.Prepare(controller, straightTiles, DropsAcrossRegions(), dropFrame > kPortalDropFrameLimit,
                         kMaxDropIterations);
#ifdef NDEBUG
    if (!dropRegions_.AnyWalks()) return;
    const bool walkAll = false;
#else
    // Debug builds walk every region and check that those left out would have walked in vain.
    dropRegions_.RememberSkippedCounts(controller);
    const bool walkAll = true;
#endif
    const TileList& tiles = controller.Tiles();
    hearsEveryNotFound_ = HearsEveryNotFound();
    landed_ = MayLandFalls(controller) && LandFalls(controller);
    // The walk starts from emptied drop counts. Where the chains rest, planned, their drop counts
    // and waiting tiles need no walk: every walking region is one chain, each of its tiles a step
    // whose count CountRested sets (a pass of every region also empties the tiles outside them).
    const auto resetDropCount = [&](std::size_t i) {
        if (tiles[i]) tiles[i].Get()->SetDropCount(0);
    };
    if (walkAll) {
        for (std::size_t i = 0; i < tiles.size(); ++i)
            resetDropCount(i);
    } else if (!landed_ || dropRegions_.AllWalk()) {
        dropRegions_.ForEachWalkingPlace(tiles.size(), resetDropCount);
    }
#ifndef NDEBUG
    if (landed_ && !dropRegions_.AllWalk()) {
        std::size_t steps = 0;
        std::size_t places = 0;
        landing_.ForEachRestedChain(
            [&](const FallLanding::Chain& planned, std::span<const FallLanding::Step> chain) {
                steps += planned.foot + chain.size();
            });
        dropRegions_.ForEachWalkingPlace(tiles.size(), [&](std::size_t) { ++places; });
        assert(steps == places && "a landed pass left a walking tile outside its chains");
    }
#endif
    if (landed_) {
        // The chains' resting feet stand as they were: below every tile marked since, so below
        // every fall.
        dropRegions_.BeginFeet(true);
        CountRested(controller);
    }
#ifndef NDEBUG
    // Debug builds walk them anyway, from counts emptied again, and compare the counts; what that
    // walk notes waiting is not the rested chains', which have settled.
    std::vector<std::pair<Tile*, int>> rested;
    dropRegions_.HoldWaiting(landed_);
    if (landed_) {
        landing_.ForEachRestedChain([&](const FallLanding::Chain&, std::span<const FallLanding::Step> chain) {
            for (const FallLanding::Step& step : chain) {
                rested.emplace_back(step.tile, step.tile->DropCount());
                step.tile->SetDropCount(0);
            }
        });
    }
#endif
    // Every state walks the straight drops first; CheckDrop takes the steps after them. Where the
    // regions know the walk's order, its straight steps need no list (and stay within its limit).
    int iterations = 0;
    if (landed_ && !walkAll) {
        dropRegions_.EndOrderedSteps();
    } else if (dropRegions_.HasWalkOrder()) [[likely]] {
        // A movable piece's count passes up as it is unless the state hears every tile: then the
        // chains' resting feet need no step.
        dropRegions_.ForEachWalkStep(walkAll, !hearsEveryNotFound_, [&](Tile& tile) {
            StraightStep(controller, tile);
            ++iterations;
        });
        dropRegions_.EndOrderedSteps();
    } else {
        for (Tile* tile : straightTiles)
            if (walkAll || dropRegions_.Walks(*tile)) straightDropList.Push(tile);
    }
    for (++iterations;; ++iterations) {
        if (!straightDropList.Empty())
            CheckStraightDrop(controller);
        else if (HasDroppable())
            CheckDrop(controller);
        else
            break;
        if (iterations > kMaxDropIterations) [[unlikely]] {
            host::LogError("kestrova", "Infinite loop!");
            break;
        }
    }
    straightDropList.Clear();
#ifndef NDEBUG
    dropRegions_.HoldWaiting(false);
    for (const auto& [tile, count] : rested)
        assert(tile->DropCount() == count && "a rested chain's drop count differs from its walk's");
    dropRegions_.CheckSkippedWalkedInVain(controller);
#endif
    dropRegions_.Finish(controller, landed_);
}

void PlayGameState::CountRested(IPlayGameController& controller) {
#ifndef NDEBUG
    // What a walk would read of each tile once its count is set: no fall left, and the kind the
    // plan gave it.
    const auto checkRested = [&](const FallLanding::Step& step, const Tile* below) {
        Tile& tile = *step.tile;
        assert(below ? tile.GravityDirectionSpan().size() == 1 && tile.GravityDirectionSpan()[0] == below
                     : !std::any_of(tile.GravityDirectionSpan().begin(), tile.GravityDirectionSpan().end(),
                                    [&](const Tile* target) { return dropRegions_.Walks(*target); }));
        const StepRead read = ReadStep(tile, hearsEveryNotFound_);
        assert(!(read.mayTake && ListStraightSources(controller, tile)) && "a rested chain has a fall left");
        tile.ClearDropFromTiles();
        assert(read.keepsCount == (step.kind == FallLanding::Kind::Piece));
        assert(step.kind != FallLanding::Kind::Open || read.waits);
    };
#endif
    landing_.ForEachRestedChain([&](const FallLanding::Chain& planned, const auto chain) {
        // Most of a rested chain is pieces from its bottom up: each keeps the count passed up to it,
        // which is none, and passes none up. Those of its resting foot hold none already, and the
        // rest of them lengthen the foot, as a walk would note it.
        std::size_t at = 0;
        for (; at < chain.size() && chain[at].kind == FallLanding::Kind::Piece; ++at) {
            Tile& tile = *chain[at].tile;
            tile.ClearDropFromTiles();
            tile.SetDropCount(0);
#ifndef NDEBUG
            checkRested(chain[at], at > 0 ? chain[at - 1].tile : planned.footTop);
#endif
        }
        dropRegions_.NoteRestedFoot(planned.region, planned.foot + static_cast<std::uint32_t>(at));
        const Tile* below = at > 0 ? chain[at - 1].tile : planned.footTop;
        int passed = 0;  // the count the tile below passes up, as PassDropCountUp would
        for (; at < chain.size(); ++at) {
            const FallLanding::Step& step = chain[at];
            Tile& tile = *step.tile;
            tile.ClearDropFromTiles();
            // Most of the rest passes nothing up either: the tile's count is empty whatever parts it
            // from the tile below.
            tile.SetDropCount(
                passed != 0 && !HasWall(tile, *below) && HasSpace(controller, tile, *below) ? passed : 0);
#ifndef NDEBUG
            checkRested(step, below);
#endif
            // A rested chain leaves no tile waiting: every piece that could fall into an open tile
            // has, and a tile that stops the fall (a splash's hold at most, let go with a mark)
            // holds what stops it. Nothing moves there until one of its tiles is marked, so a
            // chain that landed has settled.
            switch (step.kind) {
                case FallLanding::Kind::Piece:
                    break;  // its piece can move: it keeps the count passed up to it
                case FallLanding::Kind::Open:
                    OnNotFoundStraightDrop(tile);
                    break;
                case FallLanding::Kind::Passage:  // none is left once planned: a passage rests a stop
                case FallLanding::Kind::Stop:
                    assert(step.kind == FallLanding::Kind::Stop);
                    OnNotFoundStraightDrop(tile);
                    DecreaseDropCount(tile);
                    // Once let go, a stop held by splashes counts as it does now where the locks
                    // leave its count alone: a passage passes its count up either way, another
                    // stop counts nothing unlocked.
                    if (tile.IsLocked() && tile.LockedOnlyBySplashHolds() &&
                        (tile.CanPassThrough() || tile.DropCount() == 0))
                        dropRegions_.NoteHeldStop(tile);
                    break;
            }
            passed = tile.DropCount();
            below = &tile;
        }
    });
}

bool PlayGameState::MayLandFalls(IPlayGameController& controller) const {
    if (!FramesOnlyLetFall() || hearsEveryNotFound_ || DropsAcrossRegions() || controller.View())
        return false;
    if (!dropRegions_.WalksStraightChains()) return false;
    // A kind that validates itself acts, on each frame, by what its own tile, the tile above it
    // and its feeders hold. Where none of those walks this pass, nothing changes them until the
    // fall is over (nothing else wakes), so it acts on the skipped frames as it would between the
    // passes: not at all, or it would have acted on this frame already, and its tiles would walk.
    const TileList& tiles = controller.Tiles();
    TileTraitIndex& index = controller.TraitIndex();
    constexpr TileTraitIndex::Keys kValidates = TileTraitIndex::Of(EntityTrait::ValidatesItself);
    for (std::size_t at = index.Next(controller, kValidates, 0); at != TileTraitIndex::kNone;
         at = index.Next(controller, kValidates, at + 1))
        if (ReadsWalkingTile(*tiles[at])) return false;
    return true;
}

bool PlayGameState::ReadsWalkingTile(Tile& tile) const {
    // A step of a walking chain's resting foot stands as it is: neither the walk nor a landing
    // changes it.
    const auto walks = [&](const Tile& each) {
        return dropRegions_.Walks(each) && dropRegions_.StepInChain(each) >= dropRegions_.RestingFoot(each);
    };
    if (walks(tile)) return true;
    if (const Tile* above = tile.Neighbour(Direction::UP); above && walks(*above)) return true;
    for (const Tile* feeder : tile.GravityRiseDirectionSpan())
        if (feeder && walks(*feeder)) return true;
    return false;
}

bool PlayGameState::LandFalls(IPlayGameController& controller) {
    // The frames of the passes it stands for must go by with nothing else acting, and each still
    // counts as a pass: the portals close after as many as they would. A board that wakes on the
    // next frame is not planned for: most of its falls would take more than a pass.
    if (!controller.SleepsThrough(1)) return false;
    const int passes = landing_.Plan(controller, dropRegions_);
    if (passes == FallLanding::kRefused) return false;
    if (passes == 0) return true;  // nothing falls: the chains rest as they stand
    // A fall of two passes or fewer sleeps through no more frames than were asked (the plan wakes
    // nothing).
    if (dropFrame + passes - 1 > kPortalDropFrameLimit ||
        (passes > 2 && !controller.SleepsThrough(passes - 1)))
        return false;
    assert(controller.SleepsThrough(passes - 1));
    landing_.Land(controller, dropRegions_);
    landedPassesLeft_ = passes - 1;
    stateChanged = true;
    droppedInLastPass = true;
    return true;
}

void PlayGameState::CheckDrop(IPlayGameController& controller) {
    if (!straightDropList.Empty()) CheckStraightDrop(controller);
}

void PlayGameState::CheckStraightDrop(IPlayGameController& controller) {
    Tile& target = straightDropList.Pop();
    for (Tile* feeder : target.GravityRiseDirectionSpan())
        straightDropList.Push(feeder);
    StraightStep(controller, target);
}

// The walk's step, its drop and the listing of its sources stand in line where this file calls
// them: the walk takes a step for most tiles of every walking region, and a call costs about as
// much as a step that finds nothing.
[[gnu::always_inline]] void PlayGameState::StraightStep(IPlayGameController& controller, Tile& target) {
    const std::span<Tile* const> feeders = target.GravityRiseDirectionSpan();
#ifndef NDEBUG
    // A step of a resting foot, which a release walk leaves out, finds it as the walk left it.
    const bool inFoot = dropRegions_.NotesFeet() && !hearsEveryNotFound_ &&
                        dropRegions_.StepInChain(target) < dropRegions_.RestingFootBefore(target);
    const bool listed = target.HasDropFromTiles();
#endif
    target.ClearDropFromTiles();
    const StepRead read = ReadStep(target, hearsEveryNotFound_);
    assert((!inFoot || (read.keepsCount && target.DropCount() == 0 && !listed)) &&
           "a chain's resting foot changed with no mark");
    assert(read.mayTake == MayTakeStraightDrop(target));
    if (read.mayTake && ListStraightSources(controller, target)) {
        DropStraight(controller, target);
        return;
    }
    if (read.waits) dropRegions_.NoteWaiting(target);
    const bool keepsCount = read.keepsCount;
    if (keepsCount && target.DropCount() == 0) dropRegions_.NoteResting(target);
    // Nothing comes: the tile, and so its cached feeders, stay as they are.
#ifdef NDEBUG
    if (!keepsCount) {
        OnNotFoundStraightDrop(target);
        DecreaseDropCount(target);
    }
#else
    const int count = target.DropCount();
    OnNotFoundStraightDrop(target);
    DecreaseDropCount(target);
    assert((!keepsCount || target.DropCount() == count) &&
           "OnNotFoundStraightDrop changed the count of a tile whose piece can move");
#endif
    PassDropCountUp(controller, target, feeders);
}

[[gnu::always_inline]] void PlayGameState::DropStraight(IPlayGameController& controller, Tile& target) {
    assert(!landed_ && "a landed fall left a piece to fall");
    if (DropFrom(target, controller)) {
        stateChanged = true;
        NoteDrop(target);
        if (MayTakeStraightDrop(target)) dropRegions_.NoteWaiting(target);  // nothing came after all
    } else {
        OnNotFoundStraightDrop(target);
        dropRegions_.NoteWaiting(target);
    }
    DecreaseDropCount(target);
    // Asked again: whatever the fall brought may have changed the tile's gravity.
    PassDropCountUp(controller, target, target.GravityRiseDirectionSpan());
}

void PlayGameState::PassDropCountUp(IPlayGameController& controller, Tile& target,
                                    std::span<Tile* const> feeders) {
    const int count = target.DropCount();
    for (Tile* feeder : feeders)
        if (feeder && !HasWall(*feeder, target) && HasSpace(controller, *feeder, target))
            feeder->SetDropCount(count);
}

[[gnu::always_inline]] bool PlayGameState::ListStraightSources(IPlayGameController& controller,
                                                               Tile& target) {
    // Nothing below changes the tile's gravity.
    const std::span<Tile* const> targets = target.GravityDirectionSpan();
    const std::span<Tile* const> feeders = target.GravityRiseDirectionSpan();
    const bool portalsClosed = dropFrame > kPortalDropFrameLimit;
    for (Tile* feeder : feeders) {
        if (!feeder || feeder->IsLocked() || feeder->IsLockedDrop()) continue;
        if (!feeder->CanMove() && !feeder->HasCreator()) continue;
        if (Contains(targets, feeder)) continue;  // two tiles that would feed each other
        if (HasWall(*feeder, target) || !HasSpace(controller, *feeder, target)) continue;
        if (portalsClosed && feeder->EntrancePortal()) continue;
        target.AddDropFromTile(feeder);
    }
    return target.HasDropFromTiles();
}

void PlayGameState::IncreaseDropCount(Tile& tile) {
    if (tile.CanPassThrough() || tile.IsLocked()) return;
    if (tile.CanPlacePiece())
        tile.SetDropCount(tile.DropCount() + 1);
    else if (!tile.CanMove())
        tile.SetDropCount(0);
}

void PlayGameState::DecreaseDropCount(Tile& tile) {
    if (tile.CanPassThrough() && tile.CanMove()) tile.SetDropCount(tile.DropCount() - 1);
}

Tile* PlayGameState::DropFrom(Tile& target, IPlayGameController& controller) {
    Tile* source = target.SelectDropFromTile();
    if (!source) return nullptr;
    // Most falls leave a tile of one entity that is no creator and covers one tile: what leaves
    // is that entity, where it moves at all, so no list of what leaves is made.
    if (const auto held = source->Entities().Sorted();
        held.size() == 1 && !source->HasCreator() && !source->Entities().AnyRect()) [[likely]] {
        Entity& entity = *held.front();
        assert(entity.GetOrCreateCanMoveEntity(controller, *source, &target, true) ==
                   (entity.CanMove() ? host::RefOf(&entity) : host::Ref<Entity>()) &&
               "a kind that is no creator gives itself when it moves, or nothing");
        if (entity.CanMove()) source->MoveEntityTo(host::RefOf(&entity), target);
        target.SetLastDropFromTile(source);
        droppedInLastPass = true;
        StartMove(controller, target, *source);
        return source;
    }
    KeptEntityList moving(movingScratch_);
    play_tile::GetOrCreateCanMoveEntities(*source, controller, &target, true, moving.list);
    Tile* first = source;
    Tile* second = &target;
    for (auto& entity : moving.list) {
        if (!entity) continue;
        if (IRect* rect = entity->AsRect()) [[unlikely]] {
            std::tie(first, second) = DropRelocate(*entity, *rect, controller, *first, *second);
            if (!first || !second) return source;
        } else {
            first->MoveEntityTo(std::move(entity), *second);  // the list is done with it
        }
    }
    second->SetLastDropFromTile(first);
    droppedInLastPass = true;
    StartMove(controller, *second, *first);
    return source;
}

void PlayGameState::StartMove(IPlayGameController& controller, Tile& tile, Tile& dropFromTile) {
    if (controller.View()) {
        controller.Tasks().Start(OnMoveAsync(tile, controller, dropFromTile));
        return;
    }
    // The tiles OnMoveAsync locks are let go at once, and letting go marks them to be checked.
    if (IRect* rect = tile.Entities().AnyRect() ? tile.GetMovableRect() : nullptr) {
        for (int i = rect->X(); i < rect->X() + rect->Width(); ++i)
            for (int j = rect->Y(); j < rect->Y() + rect->Height(); ++j)
                if (Tile* each = controller.GetTile(i, j)) each->SetChecked(true);
    }
    tile.SetChecked(true);
}

host::Task<> PlayGameState::OnMoveAsync(Tile& tile, IPlayGameController& controller, Tile& dropFromTile) {
    TileList locked;
    if (IRect* rect = tile.GetMovableRect())
        locked = DropRectTilesAt(controller, *rect, rect->X(), rect->Y());
    else
        locked.push_back(host::RefOf(tile));
    for (const auto& each : locked)
        each->Lock();
    // Released also when the level is torn down during the fall.
    struct Unlock {
        TileList& tiles;
        ~Unlock() {
            for (const auto& each : tiles)
                each->Unlock();
        }
    };
    {
        Unlock unlock{locked};
        co_await controller.OnMove(dropFromTile, tile);
    }
    tile.SetChecked(true);
}

void Match3PlayGameState::FindDroppableTiles(IPlayGameController& controller) {
    PlayGameState::FindDroppableTiles(controller);
    sideDropList.clear();
}

void Match3PlayGameState::CheckDrop(IPlayGameController& controller) {
    if (!straightDropList.Empty())
        CheckStraightDrop(controller);
    else if (!sideDropList.empty())
        CheckSideDrop(controller);
}

void Match3PlayGameState::OnNotFoundStraightDrop(Tile& dropToTile) {
    IncreaseDropCount(dropToTile);
    sideDropList.emplace(dropToTile.SideDropFrame(), &dropToTile);
}

void Match3PlayGameState::CheckSideDrop(IPlayGameController& controller) {
    auto first = sideDropList.begin();
    Tile& tile = *first->second;
    sideDropList.erase(first);
    if (tile.IsLocked() || tile.IsLockedDrop() || !tile.CanPlacePiece()) return;
    FindDroppableTileFromSide(controller, tile);
    if (Tile* source = DropFrom(tile, controller)) {
        SetStateChanged(true);
        NoteDrop(tile);
        tile.SetSideDropFrame(dropFrame);
        straightDropList.Push(source);
    }
}

void Match3PlayGameState::FindDroppableTileFromSide(IPlayGameController& controller, Tile& target) {
    target.ClearDropFromTiles();
    if (target.CanDropFromGravityRiseDirection(controller)) return;
    for (Tile* upper : target.GravityRiseDirectionTilesExceptPortal()) {
        if (!upper) continue;
        for (Tile* side : upper->DropFromSideDirectionTiles()) {
            if (!side || side->IsLocked() || side->IsLockedDrop() || side->HasCreator()) continue;
            if (!side->IsStable(controller) || HasWall(*side, target) || !HasSpace(controller, *side, target))
                continue;
            if (side->CanMove()) target.AddDropFromTile(side);
        }
    }
}

void DropGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    Initialize();
}

void DropGameState::Update(IPlayGameController& controller) {
    if (IsBoardStable(controller)) {
        controller.PopState(nullptr);
        return;
    }
    FindDroppableTiles(controller);
}

}  // namespace kestrova
