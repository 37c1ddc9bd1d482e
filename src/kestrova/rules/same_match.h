#pragma once
// Tap-a-group play: the player taps a group of same-coloured pieces connected up, down, left and
// right. A group of two or more clears (the game's condition may leave a special piece on the
// tapped tile); a special piece that can merge with its neighbours merges; a piece that activates
// alone activates; any other tap is refused. Pieces never match by themselves after a fall: the
// groups are rebuilt instead, and the next tap uses them.

#include <tuple>

#include "kestrova/contracts/interaction.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova/rules/play_game_state.h"

namespace kestrova {

class MatchInteraction;

// A merge found for a tap, with the pair of tiles whose kinds chose it.
struct MergeChoice {
    host::Ref<MergeCondition> condition;
    Tile* a = nullptr;
    Tile* b = nullptr;
};

class SameMatchInteractionStrategy : public IInteractionStrategy {
  public:
    // One tile, not locked, not drop-locked and not moving: merge, match or single activation.
    host::Task<InteractionList> Interact(IPlayGameController& controller, const TileList& tiles) override;
    host::Ref<IInteraction> CreateMatchData(IPlayGameController& controller, Tile& tile,
                                            bool byInput) override;
    InteractionList CreateInteractionInfos(IPlayGameController& controller,
                                           std::optional<BoardArea> boardArea = std::nullopt) override;
    bool IsUnstable(IPlayGameController&, std::optional<BoardArea> = std::nullopt) override { return false; }

    virtual MergeChoice GetMergeCondition(IPlayGameController& controller, Tile& tile) = 0;
    virtual host::Task<InteractionList> MergeOrMatch(IPlayGameController& controller, Tile& tile);
    virtual host::Task<host::Ref<MergeCondition>> Merge(IPlayGameController& controller, Tile& tile);

  protected:
    // A group match, else a single activation, else a refused tap (an empty list).
    InteractionList MatchOrActivate(IPlayGameController& controller, Tile& tile);
};

// Merges the tapped special piece with its best-ranked orthogonal neighbour.
class AdjacentMergeInteractionStrategy : public SameMatchInteractionStrategy {
  public:
    MergeChoice GetMergeCondition(IPlayGameController& controller, Tile& pivot) override;
};

// Collects the chain of mergeable special pieces connected to the tapped one and merges the
// best-ranked pair of it at the tapped tile; every piece of the chain goes into the merge.
class ChainMergeInteractionStrategy : public SameMatchInteractionStrategy {
  public:
    MergeChoice GetMergeCondition(IPlayGameController& controller, Tile& tile) override;
    // The same, with the board's merge kinds read once for a search over many tiles. Most tiles of
    // such a search hold a piece of a kind that merges with nothing, which is answered here.
    MergeChoice GetMergeCondition(IPlayGameController& controller, Tile& tile, const MergeKinds& kinds) {
        const Entity* piece = tile.Piece();
        if (!piece || !kinds.Contains(piece->Index())) return {};
        return MergeChain(controller, tile, kinds);
    }

    // Whether the tile's chain merges, for a search that keeps no record of the merge. Each merge
    // that GetMergeCondition weighs still draws from the board's random as making it would
    // (MergeCondition::DrawAsGenerated), but none is made.
    bool MakesMerge(IPlayGameController& controller, Tile& tile, const MergeKinds& kinds) {
        const Entity* piece = tile.Piece();
        return piece && kinds.Contains(piece->Index()) && MakesChainMerge(controller, tile, kinds);
    }
    // The chain that the last MakesMerge or GetMergeCondition walked from its tile, in the order
    // its pairs were weighed; empty where the tile had no mergeable neighbour.
    const TileLinks& LastChain() const { return chain_; }
    // Draws for the pairs of `chain` (a chain as LastChain lists it) what MakesMerge weighing them
    // draws, and answers whether any merges. The chain walked from another of its tiles lists the
    // same tiles, and each pair's draw is the same whichever of its two is named first.
    static bool DrawChainMerges(IPlayGameController& controller, const TileLinks& chain);

  private:
    // The chain of mergeable pieces around the tile, whose piece is of a merge kind, into chain_;
    // false when the tile has no mergeable neighbour.
    bool CollectChain(Tile& tapped, const MergeKinds& kinds);
    MergeChoice MergeChain(IPlayGameController& controller, Tile& tapped, const MergeKinds& kinds);
    bool MakesChainMerge(IPlayGameController& controller, Tile& tapped, const MergeKinds& kinds);

    // A search's lists, kept for the next (no merge search runs inside another).
    TileLinks chain_;
    std::vector<Tile*> pending_;
};

// The group rule. `connectedCount` is the size of the last group accepted; a game's subclass picks
// the piece to make from it.
class SameMatchCondition : public MatchCondition {
  public:
    explicit SameMatchCondition(bool hasColor) : MatchCondition(hasColor) { CreateMatchPatterns(); }

    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    // The selected tile's group where a walk from that tile made it (its first tile), as a tap's is.
    ColorGroup* MatchedGroup(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController&, const MatchInteraction&) override { return {}; }
    int GetHintPriority() const override { return 0; }
    // A line piece of no colour, its direction drawn from the shared unseeded random.
    virtual host::Ref<Entity> MakeLineEntity(IPlayGameController& controller);

    int connectedCount = 0;
};

class SameMatchPlayGameState : public PlayGameState {
  public:
    SameMatchPlayGameState() : SameMatchPlayGameState(GameStateIndex::PLAY, true) {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }

    // No automatic matching: only the marks are cleared.
    void FindMatch(IPlayGameController& controller) override;
    void ExecuteInteractionInfos(IPlayGameController& controller,
                                 const InteractionList& interactions) override;

  protected:
    SameMatchPlayGameState(GameStateIndex index, bool canHandleInput)
        : PlayGameState(index, canHandleInput) {}
    // Its frames validate, drop and clear the marks: nothing matches between the passes.
    bool FramesOnlyLetFall() const override { return true; }
};

// Regroups the playing tiles (color_groups.h) and lets the piece views show their groups.
void RefreshColorGroups(IPlayGameController& controller);

// Regroups for the group hints; a board that keeps none leaves its groups to whoever reads them next.
class CheckColorConnectedStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    // A board keeps group hints only while it has a view, and never takes them up again.
    bool ActsOnBoard() const override { return !hintless_; }
    void SubscribeTo(BoardEvents&) override { hintless_ = false; }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

  private:
    bool hintless_ = false;  // found at a run on the board it is filed on
};

}  // namespace kestrova
