#include <gtest/gtest.h>

#include "kestrova/rules/play_fixture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

int TilesHoldingRect(const PlayBoard& board, const Entity& entity) {
    int holding = 0;
    for (const auto& tile : board.controller->Tiles())
        if (tile->GetEntity(Layer::PIECE) == &entity) ++holding;
    return holding;
}

// A group touching two of the blocker's tiles wears it down once per tap, while the view shows
// the first splash; the second tap destroys it once, and the columns it held up fall and refill.
// With a view or without one (as the solver plays), one match that splashes two of its tiles costs
// the blocker one point.
TEST(RectBlockerInPlay, TouchedOnTwoTilesItLosesOnePointPerTapAndDiesOnce) {
    for (const bool withView : {true, false}) {
        SCOPED_TRACE(withView ? "with a view" : "with no view");
        rules_test::SlowView view(2);
        PlayBoard board({"C C C", "R Q .", "R . .", "G B G"},
                        {.view = withView ? &view : nullptr, .moves = 5, .creatorCycle = {3}});
        auto mission = host::MakeRef<test::TestMission>(host::MakeRef<test::TestRectBlocker>(), 5);
        board.AddMission(mission);
        ASSERT_TRUE(board.Settle());
        host::Ref<Entity> rect = host::RefOf(*board.At(1, 1).GetEntity(Layer::PIECE));
        auto& durability = dynamic_cast<IDurability&>(*rect);
        ASSERT_EQ(TilesHoldingRect(board, *rect), 4);
        ASSERT_EQ(durability.Durability(), 2);

        board.Tap(0, 1);
        ASSERT_TRUE(board.Settle());
        EXPECT_EQ(durability.Durability(), 1);
        EXPECT_EQ(TilesHoldingRect(board, *rect), 4);
        EXPECT_EQ(mission->goal, 5);
        EXPECT_EQ(board.Render(), (std::vector<std::string>{"C C C", "Y Q .", "Y . .", "G B G"}));

        board.Tap(0, 1);
        ASSERT_TRUE(board.Settle());
        EXPECT_EQ(rect->GetMatchState(), MatchState::DESTROYED);
        EXPECT_EQ(TilesHoldingRect(board, *rect), 0);
        EXPECT_EQ(mission->goal, 4) << "destroyed once";
        EXPECT_EQ(board.Render(), (std::vector<std::string>{"C C C", "Y Y Y", "Y Y Y", "G B G"}));
        EXPECT_EQ(board.controller->AllowedMove(), 3);
        EXPECT_EQ(board.LockedTiles(), 0);
    }
}

}  // namespace
