#pragma once
// The play state: executes the interactions of a move, then once per frame lets pieces fall,
// refills from creators and matches what the fall brought together, until nothing on the board is
// locked, moving or waiting to be checked; then it pops with its result.
//
// Every moved piece locks its new tile while the view shows the fall, so the view paces the
// simulation; without a view each frame performs a full drop and match.

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "host/core/task.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/tile.h"

namespace kestrova {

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
    virtual bool HasDroppable() const { return !straightDropList.empty(); }
    virtual Tile* DropFrom(Tile& dropToTile, IPlayGameController& controller);
    virtual host::Task<> OnMoveAsync(Tile& tile, IPlayGameController& controller, Tile& dropFromTile);
    virtual void CheckDrop(IPlayGameController& controller);
    virtual void OnNotFoundStraightDrop(Tile& dropToTile) { IncreaseDropCount(dropToTile); }
    virtual void FindDroppableTile(IPlayGameController& controller, Tile& dropToTile);
    virtual void Initialize();
    virtual host::Task<> Interact(IPlayGameController& controller, TileList tiles);
    virtual void ExecuteInteractionInfos(IPlayGameController& controller,
                                         const InteractionList& interactions);

    bool CanHandleInput() const { return canHandleInput; }
    bool StateChanged() const { return stateChanged; }
    void EnableHandleInput() { canHandleInput = true; }
    void DisableHandleInput() { canHandleInput = false; }

    int dropFrame = 0;
    int combo = 0;
    std::int64_t comboFrame = 0;
    std::deque<Tile*> straightDropList;
    TileLinks straightTiles;
    // Some piece fell in the last drop pass. Without a view a fall ends inside the pass, so this is
    // what keeps a half-filled column from counting as settled.
    bool droppedInLastPass = false;

  protected:
    PlayGameState(GameStateIndex index, bool canHandleInput)
        : GameState(index), canHandleInput(canHandleInput) {}

    void CheckStraightDrop(IPlayGameController& controller);
    void SetTileChanged(Tile& tile) { tile.checked = true; }
    void SetStateChanged(bool value) { stateChanged = value; }
    void ExecuteInteractionInfo(IPlayGameController& controller, IInteraction& interaction);
    void IncreaseDropCount(Tile& tile);
    void DecreaseDropCount(Tile& tile);
    void PopIfStable(IPlayGameController& controller);

  private:
    // What the drop search reads of one tile. Taken after a pass that moved nothing: while every
    // tile still reads the same, the next pass would move nothing either and leave the same
    // counts, so it is skipped.
    struct SettledTile {
        const Tile* tile = nullptr;
        std::uint64_t version = 0;
        int dropCount = 0;
        std::uint8_t flags = 0;  // locked, drop-locked, visible, passes pieces, has changing parts
        // Only for a tile with a kind that moves by its state, a multi-tile piece or hidden
        // entities: the answers and places that can change while the tile's entities stay.
        struct ChangingParts {
            std::uint32_t movers = 0;         // bit i: the i-th entity by layer answers CanMove
            std::uint32_t hiddenPlacing = 0;  // bit i: the i-th hidden entity allows placing a piece
            std::int32_t rect[4] = {};        // the first multi-tile entity's place and size
            bool operator==(const ChangingParts&) const = default;
        } parts;
    };
    static constexpr std::uint8_t kChangingParts = 16;
    static std::uint8_t SettledFlags(const Tile& tile) {
        const bool changing =
            tile.entities.AnyMobilityChanges() || tile.entities.AnyRect() || !tile.hideEntities.empty();
        return static_cast<std::uint8_t>((tile.IsLocked() ? 1 : 0) | (tile.IsLockedDrop() ? 2 : 0) |
                                         (tile.visible ? 4 : 0) | (tile.canPassThroughPiece ? 8 : 0) |
                                         (changing ? kChangingParts : 0));
    }
    static SettledTile::ChangingParts ReadChangingParts(const Tile& tile);
    void RememberSettled(IPlayGameController& controller);
    bool StillSettled(IPlayGameController& controller) const;
    void ResetMatchStates(IPlayGameController& controller);

    bool canHandleInput;
    bool stateChanged = false;
    TileLinks feedersScratch_;
    std::vector<SettledTile> settled_;  // empty unless the last pass moved nothing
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
