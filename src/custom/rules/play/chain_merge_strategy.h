#pragma once
// What one tap does in this game: a chain of touching special pieces merges its best pair at the
// tapped tile, else a same-colour group of two or more clears, else a special piece fires alone,
// else the tap is refused. The board's listing of possible moves names merges before matches.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "custom/rules/play/match_conditions.h"
#include "host/core/task.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova/rules/same_match.h"

namespace custom {

using namespace kestrova;

class CustomPlayGameController;

class CustomChainMergeInteractionStrategy : public ChainMergeInteractionStrategy {
  public:
    // A tap on a piece of no merge kind starts no chain (a chain starts at the tapped piece), so it
    // is answered as a match or an activation at once, without a merge's task.
    host::Task<InteractionList> MergeOrMatch(IPlayGameController& controller, Tile& tile) override;
    host::Task<host::Ref<MergeCondition>> Merge(IPlayGameController& controller, Tile& tile) override;
    // Each record gets a condition object of its own, so that the group size it keeps for the piece
    // to make and its hint value describe that group, whatever is searched after it. A tap
    // (byInput) that no condition accepts gets no record.
    host::Ref<IInteraction> CreateMatchData(IPlayGameController& controller, Tile& tile,
                                            bool byInput) override;
    InteractionList CreateInteractionInfos(IPlayGameController& controller,
                                           std::optional<BoardArea> boardArea = std::nullopt) override;
    // The listing's answer without its records: asked after every move. Every merge still draws
    // from the board's random as making it would. On a board that keeps group hints it leaves the
    // groups as the listing does: each group the listing would rebuild is rebuilt (once, not once
    // per member). A board without them reads no kept group until it regroups (color_groups.h), so
    // there the answer comes from each tile's neighbours and leaves the groups alone. The match
    // conditions are not asked: the listing names a group of two or more whatever they answer.
    bool HasInteraction(IPlayGameController& controller,
                        std::optional<BoardArea> boardArea = std::nullopt) override;

    // Shows the merge of the chain onto the pivot, destroys the pieces that are not of the pair and
    // spends the move.
    static host::Task<> Merge(IPlayGameController& controller, Tile& pivot, Tile& a, Tile& b,
                              host::Ref<MergeCondition> mergeCondition);
    // The chain's own hits. With a view they land `matchDelayMs` later, while the merge is shown;
    // without one at once, before the merge destroys the chain.
    host::Task<> HitAsync(IPlayGameController& controller, host::Ref<MergeCondition> mergeCondition) const;

    // The tuning asset's pause before the chain is hit.
    int matchDelayMs = 300;

  private:
    // MatchOrActivate's answer where, without group hints, every match condition is the group
    // rule: a tap on a piece that a neighbour of its grouping colour touches makes the group
    // rule's record (walking the group), and no other tap walks or makes a record.
    InteractionList MatchOrActivateByNeighbours(IPlayGameController& controller, Tile& tile);
    // The strategy that answers so on the board: the board's own where it is of this class itself,
    // the board keeps no group hints and its match conditions are all the group rule; else null.
    // Kept on the board while nothing it reads can change.
    static const IInteractionStrategy* NeighboursStrategy(CustomPlayGameController& board);
    // CreateMatchData's record once the tile's group is to be walked.
    host::Ref<IInteraction> WalkedMatchData(IPlayGameController& controller, Tile& tile, bool byInput);
    // The group rule's copy for a new record: the last one made, as new, once no record holds it
    // (a tap's record goes as its match ends), else a new one.
    host::Ref<CustomSameMatchCondition> OwnGroupRule();
    // The same for a board without group hints: a tile that takes a tap moves when a neighbour
    // shares its grouping colour, fires alone or merges.
    bool HasInteractionByNeighbours(IPlayGameController& controller, std::optional<BoardArea> boardArea);
    // The same over the whole board while it stands as its last regroup left it.
    bool HasInteractionRegrouped(IPlayGameController& controller);
    // Once a move is found at `place`: whether the rest of the walk has nothing to do but make the
    // merges, which holds while no group is held or waits to be walked again and no tile after
    // `place` is locked.
    static bool OnlyMergesRemain(IPlayGameController& controller, std::size_t place, bool unwalked);
    // Whether the chain walked from the tile weighs what drawing over `chain` weighs (debug builds).
    bool DrawsAsWalked(IPlayGameController& controller, Tile& tile, const MergeKinds& kinds,
                       const TileLinks& chain);

    // The chains of merge pieces that a search without group hints has walked, each as first
    // walked; their room is kept for the next search.
    std::vector<TileLinks> chains_;
    // The group rule's copy that the last record took, kept for the next.
    host::Ref<CustomSameMatchCondition> groupRule_;
};

}  // namespace custom
