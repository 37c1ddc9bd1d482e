#pragma once
// The swap game: the player exchanges two neighbouring pieces; a swap that completes a line of one
// colour, or brings two special pieces together, is a move, and any other swap is taken back.

#include "kestrova/contracts/interaction.h"

namespace kestrova {

class MatchInteraction;

class Match3InteractionStrategy : public IInteractionStrategy {
  public:
    // One tile: a tap (always a move); two tiles: a swap or a merge; anything else: nothing.
    host::Task<InteractionList> Interact(IPlayGameController& controller, const TileList& tiles) override;
    host::Ref<IInteraction> CreateMatchData(IPlayGameController& controller, Tile& tile,
                                            bool byInput) override;
    // Every possible interaction, found on a clone of the board so the live one is never disturbed;
    // the interactions name the live board's tiles.
    InteractionList CreateInteractionInfos(IPlayGameController& controller,
                                           std::optional<BoardArea> boardArea = std::nullopt) override;
    bool IsUnstable(IPlayGameController& controller,
                    std::optional<BoardArea> boardArea = std::nullopt) override;

    virtual InteractionList GenerateSingleTouchInteractions(IPlayGameController& controller,
                                                            std::optional<BoardArea> boardArea);
    virtual InteractionList GenerateMergeInteractions(IPlayGameController& controller,
                                                      std::optional<BoardArea> boardArea);
    virtual host::Ref<IInteraction> GenerateMergeInteractionData(IPlayGameController& controller,
                                                                 std::optional<BoardArea> boardArea,
                                                                 Tile& target, Tile* adjacent);
    virtual InteractionList GenerateMatchInteractions(IPlayGameController& controller,
                                                      std::optional<BoardArea> boardArea);
    virtual InteractionList GenerateMatchInteractionData(IPlayGameController& controller,
                                                         std::optional<BoardArea> boardArea, Tile& target,
                                                         Tile* adjacent);
    virtual host::Task<InteractionList> SwapOrMerge(IPlayGameController& controller, Tile& a, Tile& b);
    virtual bool OnlyMerge(IPlayGameController& controller, const MergeCondition* merge,
                           const TileList& tiles);
    virtual bool IsRollBack(IPlayGameController& controller, const MergeCondition* merge,
                            const InteractionList& records);

    // One same-coloured run from `tile` in `direction`, at most `length` long, into `list`.
    static void GetMatchTiles(MatchInteraction& record, IPlayGameController& controller, Tile& tile,
                              Direction direction, int length, TileList& list);
};

}  // namespace kestrova
