#pragma once
// The play state: executes the interactions of a move, then once per frame lets pieces fall,
// refills from creators and matches what the fall brought together, until nothing on the board is
// locked, moving or waiting to be checked; then it pops with its result.
//
// Every moved piece locks its new tile while the view shows the fall, so the view paces the
// simulation; without a view each frame performs a full drop and match.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "host/core/task.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/drop_regions.h"
#include "kestrova/rules/fall_landing.h"

namespace kestrova {

// The tiles a drop pass has still to look at, first come first served. The buffer is kept from
// pass to pass; `Clear` at the end of each.
class DropQueue {
  public:
    void Push(Tile* tile) { tiles_.push_back(tile); }
    Tile& Pop() { return *tiles_[head_++]; }
    bool Empty() const { return head_ == tiles_.size(); }
    void Clear() {
        tiles_.clear();
        head_ = 0;
    }

  private:
    std::vector<Tile*> tiles_;
    std::size_t head_ = 0;
};

class PlayGameState : public GameState {
  public:
    PlayGameState() : PlayGameState(GameStateIndex::PLAY, true) {}

    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void OnRestoreState(IPlayGameController&, GameStateIndex, StateParam*) override {}
    void OnLeaveState(IPlayGameController&) override {}
    void HandleUserInput(IPlayGameController& controller, const TileList& tiles) override;
    void InitializeAfterLoad(IPlayGameController& controller) override;
    void Update(IPlayGameController& controller) override;
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }

    virtual void ValidateEntities(IPlayGameController& controller);
    virtual bool IsBoardStable(IPlayGameController& controller);
    virtual void DropAndMatch(IPlayGameController& controller);
    virtual void FindMatch(IPlayGameController& controller);
    virtual bool IsChecked(IPlayGameController& controller, Tile& tile);
    virtual void FindDroppableTiles(IPlayGameController& controller);
    virtual bool HasDroppable() const { return !straightDropList.Empty(); }
    // Moves a piece into `dropToTile` from one of the sources the search listed for it, and
    // answers that source (none when it could choose none).
    virtual Tile* DropFrom(Tile& dropToTile, IPlayGameController& controller);
    virtual host::Task<> OnMoveAsync(Tile& tile, IPlayGameController& controller, Tile& dropFromTile);
    // Shows the fall of what came to `tile`: OnMoveAsync, or without a view, where a fall is over
    // at once, only the marks it leaves.
    void StartMove(IPlayGameController& controller, Tile& tile, Tile& dropFromTile);
    // One step of the walk: a straight drop while any waits, else the state's other drops. The
    // walk takes the straight steps itself, so this is asked once the straight list is empty.
    virtual void CheckDrop(IPlayGameController& controller);
    // Asked of a tile that takes no piece this step. Unless the state `HearsEveryNotFound`, it is
    // not asked of a tile whose piece can move (unlocked, closed to pieces and passages), which it
    // must leave as it is: the walk only passes such a tile's count up.
    virtual void OnNotFoundStraightDrop(Tile& dropToTile) { IncreaseDropCount(dropToTile); }
    // Lists the tiles `dropToTile` can take a piece from straight along its gravity; answers
    // whether there is any. Asked of every tile a walk visits, most of which hold a piece.
    bool FindDroppableTile(IPlayGameController& controller, Tile& dropToTile) {
        dropToTile.ClearDropFromTiles();
        return MayTakeStraightDrop(dropToTile) && ListStraightSources(controller, dropToTile);
    }
    virtual void Initialize();
    virtual host::Task<> Interact(IPlayGameController& controller, TileList tiles);
    virtual void ExecuteInteractionInfos(IPlayGameController& controller,
                                         const InteractionList& interactions);

    // What entering with no interaction would do, on a board whose routines stay asleep through
    // the state's frames: act (a view to redraw the groups for, an entity that validates itself,
    // the board unsettled or something for the drop search to read), change nothing and pop at
    // its first chance (StandsStill), or set ready what its entry resets (the tiles the board's
    // record lists as unready, the kinds that hear the write) and then stand still as well
    // (StandsStillOnceReset): the reset moves nothing that the frames read. A tap the rules refuse
    // need not enter the state unless it acts. The state's frames would take `passes` still
    // passes before it pops; one of them that closes the portals acts.
    enum class EntryWithoutInteractions : std::uint8_t { Acts, StandsStill, StandsStillOnceReset };
    EntryWithoutInteractions EnterWithoutInteractions(IPlayGameController& controller, int passes);
    // Such an entry that stands still once reset, taken without the state: the entry's reset and
    // the still passes of the `passes` frames the state would take before it pops. Debug builds
    // take each pass in full and check that it changed nothing.
    void TakeStillEntry(IPlayGameController& controller, int passes);

    bool CanHandleInput() const { return canHandleInput; }
    bool StateChanged() const { return stateChanged; }
    void EnableHandleInput() { canHandleInput = true; }
    void DisableHandleInput() { canHandleInput = false; }

    int dropFrame = 0;
    int combo = 0;
    std::int64_t comboFrame = 0;
    DropQueue straightDropList;
    TileLinks straightTiles;
    // Some piece fell in the last drop pass. Without a view a fall ends inside the pass, so this is
    // what keeps a half-filled column from counting as settled.
    bool droppedInLastPass = false;

  protected:
    PlayGameState(GameStateIndex index, bool canHandleInput)
        : GameState(index), canHandleInput(canHandleInput) {}

    void CheckStraightDrop(IPlayGameController& controller);
    // A straight step once its tile's feeders are on the list (or need none: a walk in known order).
    void StraightStep(IPlayGameController& controller, Tile& target);
    // The part of the walk for a tile that found a source: the fall and what it leaves.
    void DropStraight(IPlayGameController& controller, Tile& target);
    bool ListStraightSources(IPlayGameController& controller, Tile& target);
    // Whether a piece may come to the tile from its feeders on this pass: it is not held, and it
    // is open to a piece or a passage that still waits for one.
    static bool MayTakeStraightDrop(const Tile& tile) {
        if (tile.IsLocked() || tile.IsLockedDrop()) return false;
        if (tile.CanPassThrough()) return tile.DropCount() >= 1 && !tile.CanMove();
        return tile.CanPlacePiece();
    }
    // Gives each feeder that can reach `target` the count of pieces the target still waits for.
    void PassDropCountUp(IPlayGameController& controller, Tile& target, std::span<Tile* const> feeders);
    void SetTileChanged(Tile& tile) { tile.SetChecked(true); }
    // The board's record of its tiles where it lists the busy ones of the playing tiles: on a board
    // whose camera shows it whole. Null on a board with a camera section (which asks its tiles).
    static const TileChanges* BusyRecord(IPlayGameController& controller);
    void SetStateChanged(bool value) { stateChanged = value; }
    void ExecuteInteractionInfo(IPlayGameController& controller, IInteraction& interaction);
    void IncreaseDropCount(Tile& tile);
    void DecreaseDropCount(Tile& tile);
    void PopIfStable(IPlayGameController& controller);
    // A frame's pass (ValidateEntities, then DropAndMatch) on a board without a view that stands
    // still: nothing busy and no trace to write, and either a pass that a landed fall stands for or
    // nothing that validates itself and nothing for the drop search to read (the board at rest, or
    // a fall's last pass just over). Such a pass only counts its frame; answers whether it was one
    // (and taken). Debug builds take the full pass instead and check that it changed nothing.
    bool TakeStillPass(IPlayGameController& controller);
    // TakeStillPass for a frame after one whose still pass it took, with nothing of the board run
    // between them: what that pass found still holds, so only its own notes are read (a landed
    // fall's passes to come, the record's version and the portals' side it was taken at). False,
    // with nothing changed, where the pass must look again. Debug builds take TakeStillPass.
    bool RepeatStillPass(IPlayGameController& controller);
    // Whether OnNotFoundStraightDrop wants every tile where nothing came, a tile whose piece can
    // move too (side drops list them all). Asked once a pass.
    virtual bool HearsEveryNotFound() const { return false; }
    // Whether a drop can take from another region than its own (side drops): then a pass walks
    // the whole board or, while it all stays as it was, none of it.
    virtual bool DropsAcrossRegions() const { return false; }
    // Whether the state's frames do nothing while the board falls but validate the entities that
    // validate themselves and let it fall (no matching between the passes, nothing paced by the
    // clock): then a fall that nothing else acts on may land in one pass (fall_landing.h).
    virtual bool FramesOnlyLetFall() const { return false; }
    void NoteDrop(const Tile& target) { dropRegions_.NoteDrop(target); }

    // Borrows a state's kept list for one call, so that each fall reuses its buffer. A call that
    // begins inside another finds the list lent out and starts an empty one of its own. The kept
    // list is empty whenever nothing borrows it, so it never holds an entity alive.
    struct KeptEntityList {
        explicit KeptEntityList(EntityList& kept) : kept(kept) { list.swap(kept); }
        ~KeptEntityList() {
            list.clear();
            kept.swap(list);
        }
        KeptEntityList(const KeptEntityList&) = delete;
        KeptEntityList& operator=(const KeptEntityList&) = delete;
        EntityList& kept;
        EntityList list;
    };
    EntityList movingScratch_;  // lent to each fall's moving entities

  private:
    void ResetMatchStates(IPlayGameController& controller);
    // Asks every entity that validates itself, in board order.
    void ValidateAll(IPlayGameController& controller);
#ifndef NDEBUG
    // TakeStillPass's pass in full, checking that it changed nothing but the frame's counts, and
    // left `droppedInLastPass` as `dropped`.
    void TakeFullPass(IPlayGameController& controller, const TileChanges& record, bool dropped);
#endif
    // Whether this pass's falls may land in it (fall_landing.h): a state whose frames only let the
    // board fall, no view, nothing that validates itself where the pass walks, and regions that
    // walk as straight chains.
    bool MayLandFalls(IPlayGameController& controller) const;
    // Whether a tile, the tile above it or one of its feeders walks this pass, outside its chain's
    // resting foot.
    bool ReadsWalkingTile(Tile& tile) const;
    // Lands the pass's falls where nothing of the board wakes until they are over; the later
    // passes they stand for then only count. True also where the chains planned have nothing to
    // fall: they rest as they stand.
    bool LandFalls(IPlayGameController& controller);
    // Sets the drop counts of the rested chains and tells the regions of their waiting tiles, as
    // the pass's walk over them would, which then finds nothing to move and is left out.
    void CountRested(IPlayGameController& controller);

    bool canHandleInput;
    bool stateChanged = false;
    bool hearsEveryNotFound_ = false;  // HearsEveryNotFound, as this pass asked it
    bool landed_ = false;              // this pass's chains rest, landed or still: no walk over them
    int landedPassesLeft_ = 0;         // the passes a landed fall stands for, still to come
    // The record, its version and the portals' side at the last still pass (TakeStillPass).
    struct StillPass {
        const TileChanges* record = nullptr;
        std::uint64_t version = 0;
        bool portalsCut = false;
    } still_;
    DropRegions dropRegions_;
    FallLanding landing_;
};

// Adds side drops: a tile that nothing reaches straight from above is filled diagonally from a
// stable tile beside the one above it.
class Match3PlayGameState : public PlayGameState {
  public:
    explicit Match3PlayGameState(bool canHandleInput)
        : Match3PlayGameState(GameStateIndex::PLAY, canHandleInput) {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }

    void FindDroppableTiles(IPlayGameController& controller) override;
    bool HasDroppable() const override { return PlayGameState::HasDroppable() || !sideDropList.empty(); }
    void CheckDrop(IPlayGameController& controller) override;
    void OnNotFoundStraightDrop(Tile& dropToTile) override;
    virtual void CheckSideDrop(IPlayGameController& controller);
    virtual void FindDroppableTileFromSide(IPlayGameController& controller, Tile& dropToTile);

    // Keyed by each tile's last side-drop pass; equal keys keep the order in which they came.
    std::multimap<int, Tile*> sideDropList;

  protected:
    Match3PlayGameState(GameStateIndex index, bool canHandleInput) : PlayGameState(index, canHandleInput) {}
    bool DropsAcrossRegions() const override { return true; }
    bool HearsEveryNotFound() const override { return true; }
};

// Drops only: no validation, no matching; pops without a result.
class DropGameState : public PlayGameState {
  public:
    DropGameState() : PlayGameState(GameStateIndex::DROP, false) {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }

    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void Update(IPlayGameController& controller) override;
};

}  // namespace kestrova
