#include <gtest/gtest.h>

#include "kestrova/rules/game_states.h"
#include "kestrova/rules/match_interaction.h"
#include "play_board.h"

namespace play_test {
namespace {

// The merge a tap on (x, y) resolves to, or null.
host::Ref<MergeCondition> MergeOf(GameBoard& board, int x, int y) {
    auto task = board.strategy->Interact(*board.controller, {host::RefOf(board.At(x, y))});
    while (!task.IsDone())
        board.Frame();
    InteractionList interactions = task.Result();
    if (interactions.size() != 1) return {};
    return host::RefOf(dynamic_cast<MergeCondition*>(interactions[0].Get()));
}

Tile* At(GameBoard& board, int x, int y) {
    return &board.At(x, y);
}

TEST(ChainMerge, TheChainsBestPairWinsWhereverItLies) {
    struct Case {
        std::string row;
        int tapX;
        EntityIndex first, second;
        int firstX, secondX;  // the tiles that hold the row's two kinds
    };
    const Case cases[] = {
        {"l l", 0, EntityIndex::LINE_PIECE, EntityIndex::LINE_PIECE, 0, 1},
        {"l l l", 0, EntityIndex::LINE_PIECE, EntityIndex::LINE_PIECE, 0, 1},  // the first pair of equals
        {"l b w", 0, EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE, 1, 2},
        {"w l b w", 3, EntityIndex::RAINBOW_PIECE, EntityIndex::RAINBOW_PIECE, 3, 0},
    };
    for (const Case& c : cases) {
        GameBoard board({c.row});
        ASSERT_TRUE(board.Settle());
        auto merge = MergeOf(board, c.tapX, 0);
        ASSERT_TRUE(merge) << c.row;
        EXPECT_EQ(merge->entityIndex1, c.first) << c.row;
        EXPECT_EQ(merge->entityIndex2, c.second) << c.row;
        EXPECT_EQ(merge->mergeTiles.size(), static_cast<std::size_t>(board.controller->Width())) << c.row;
        ASSERT_EQ(merge->mergeParameter.size(), 3u);
        EXPECT_EQ(merge->mergeParameter[0].Get(), At(board, c.tapX, 0)) << c.row;
        if (c.first == c.second) {
            // A pair of one kind names the tapped tile, then the pair in chain order.
            EXPECT_EQ(merge->mergeParameter[2].Get(), At(board, c.secondX, 0)) << c.row;
        } else {
            EXPECT_EQ(merge->mergeParameter[1].Get(), At(board, c.firstX, 0)) << c.row;
            EXPECT_EQ(merge->mergeParameter[2].Get(), At(board, c.secondX, 0)) << c.row;
        }
        EXPECT_EQ(board.controller->AllowedMove(), 9) << c.row;
        EXPECT_FALSE(board.controller->IsLockedInput()) << c.row;
        int left = 0;
        for (const auto& tile : board.controller->Tiles())
            left += tile->Piece() ? 1 : 0;
        EXPECT_EQ(left, 2) << c.row << ": only the pair waits for the merge's effect";
    }
}

TEST(ChainMerge, ASpecialUnderALockStaysOutOfTheChainAndFiresAlone) {
    GameBoard board({"l l"});
    board.At(1, 0).AddEntity(host::MakeRef<test::TestLock>());
    ASSERT_TRUE(board.Settle());
    auto task = board.strategy->Interact(*board.controller, {host::RefOf(board.At(0, 0))});
    ASSERT_TRUE(task.IsDone());
    InteractionList interactions = task.Result();
    ASSERT_EQ(interactions.size(), 1u);
    EXPECT_TRUE(dynamic_cast<SingleTouchInteraction*>(interactions[0].Get()));
    EXPECT_EQ(board.controller->AllowedMove(), 9);
}

// A board without a view answers a plain piece's tap from its neighbours; one with a view walks
// the tapped group as every other board does. Both answer alike.
TEST(ChainMerge, APlainPiecesTapMatchesItsGroupOrIsRefusedWithoutSpendingAMove) {
    struct Case {
        std::string row;
        std::size_t matched;  // the group's other tiles; none for a refused tap
    };
    const Case cases[] = {{"R G", 0}, {"R R G", 1}, {"R R R", 2}};
    for (const bool shown : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row + (shown ? " with a view" : ""));
            rules_test::SlowView view(0);
            GameBoard board({c.row}, {.view = shown ? &view : nullptr});
            ASSERT_TRUE(board.Settle());
            auto task = board.strategy->Interact(*board.controller, {host::RefOf(board.At(0, 0))});
            ASSERT_TRUE(task.IsDone());
            InteractionList interactions = task.Result();
            if (c.matched == 0) {
                EXPECT_TRUE(interactions.empty());
                EXPECT_EQ(view.refused, shown ? 1 : 0);
                EXPECT_EQ(board.controller->AllowedMove(), 10);
                continue;
            }
            ASSERT_EQ(interactions.size(), 1u);
            auto* match = dynamic_cast<MatchInteraction*>(interactions[0].Get());
            ASSERT_TRUE(match && match->matchCondition);
            EXPECT_EQ(match->MatchedTiles().size(), c.matched);
            EXPECT_EQ(board.controller->AllowedMove(), 9);
            match->Dispose();
        }
    }
}

// A board whose conditions take no group refuses a tap on a piece beside its colour, as one
// whose conditions all refuse it does: no record, no move spent.
TEST(ChainMerge, APlainPiecesTapOnABoardWithoutMatchConditionsIsRefused) {
    GameBoard board({"R R G"});
    board.initializer->matchConditions.clear();
    ASSERT_TRUE(board.Settle());
    auto task = board.strategy->Interact(*board.controller, {host::RefOf(board.At(0, 0))});
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.Result().empty());
    EXPECT_EQ(board.controller->AllowedMove(), 10);
}

TEST(ChainMerge, TheListingNamesSingleTouchThenMergeThenMatchForEachTile) {
    GameBoard board({"l b", "R R"});
    ASSERT_TRUE(board.Settle());
    std::vector<std::string> kinds;
    for (const auto& interaction : board.strategy->CreateInteractionInfos(*board.controller)) {
        if (dynamic_cast<SingleTouchInteraction*>(interaction.Get()))
            kinds.push_back("touch");
        else if (dynamic_cast<MergeCondition*>(interaction.Get()))
            kinds.push_back("merge");
        else if (dynamic_cast<MatchInteraction*>(interaction.Get()))
            kinds.push_back("match");
    }
    // Board order: the bottom row's pair first, then the line and the bomb.
    EXPECT_EQ(kinds, (std::vector<std::string>{"match", "match", "touch", "merge", "touch", "merge"}));
}

// Lies under a piece and writes down what stood on its tile when a chain hit it.
class ChainWitness : public test::PlainEntity<ChainWitness> {
  public:
    ChainWitness() : PlainEntity(EntityIndex::DUMMY) {
        rules_.canDestroy = false;
        layer_ = Layer::PANEL;
    }
    HitResult Hit(IPlayGameController&, Tile& tile, HitType hitType, Ability*) override {
        if (hitType == HitType::CHAIN_MERGE)
            piecesSeen.push_back(tile.Piece() ? tile.Piece()->Index() : EntityIndex::NONE);
        return HitResult::NONE;
    }
    std::vector<EntityIndex> piecesSeen;
};

TEST(ChainMerge, TheChainIsHitWhileItsPiecesStandWithOrWithoutAView) {
    for (int latency : {-1, 30}) {  // no view; a merge animation longer than the match delay
        rules_test::SlowView view(latency);
        GameBoard board({"C C C", "l l l"}, {.view = latency < 0 ? nullptr : &view});
        std::vector<host::Ref<ChainWitness>> witnesses;
        for (int x = 0; x < 3; ++x) {
            witnesses.push_back(host::MakeRef<ChainWitness>());
            board.At(x, 0).AddEntity(witnesses.back());
        }
        ASSERT_TRUE(board.Settle());
        board.Tap(0, 0);
        ASSERT_TRUE(board.Settle(2000));
        for (const auto& witness : witnesses)
            EXPECT_EQ(witness->piecesSeen, (std::vector<EntityIndex>{EntityIndex::LINE_PIECE}))
                << "latency " << latency;
        EXPECT_EQ(board.LockedTiles(), 0);
        EXPECT_FALSE(board.controller->IsLockedInput());
    }
}

}  // namespace
}  // namespace play_test
