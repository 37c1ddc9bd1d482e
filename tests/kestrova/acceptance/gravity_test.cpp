#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/rules/play_fixture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

// A level's own gravity, laid on the tiles before it loads.
struct GravityCase {
    const char* name;
    std::vector<std::string> rows;
    std::function<void(PlayGameController&)> shape;
    int tapX, tapY;
    std::vector<std::string> settled;
};

void Fall(PlayGameController& controller, int x, int y, Direction direction) {
    controller.GetTile(x, y)->dropDirections = {direction};
}

TEST(Gravity, AClearedGroupIsRefilledAlongTheLevelsGravityAndPortals) {
    const std::vector<GravityCase> cases{
        // The bottom of column 0 feeds the top of column 1 through a portal pair; column 1 has
        // no creator of its own, so all its pieces come through.
        {"portal",
         {"C #", "R #", "R B", "G B"},
         [](PlayGameController& c) {
             c.GetTile(0, 0)->entities.Add(host::MakeRef<EntrancePortal>(Direction::DOWN, 1));
             c.GetTile(1, 1)->entities.Add(host::MakeRef<ExitPortal>(Direction::DOWN, 1));
         },
         1,
         0,
         {"C #", "Y #", "Y R", "R G"}},
        // Column 0 falls down into a bottom row that slides to the right.
        {"sideways",
         {"C # #", "B # #", "R G G"},
         [](PlayGameController& c) {
             Fall(c, 0, 0, Direction::RIGHT);
             Fall(c, 1, 0, Direction::RIGHT);
         },
         1,
         0,
         {"C # #", "Y # #", "Y B R"}},
        // A column that falls upwards, fed by a creator at its foot.
        {"upwards",
         {"G B", "G R", "B R", "C #"},
         [](PlayGameController& c) {
             for (int y = 0; y < 4; ++y)
                 Fall(c, 0, y, Direction::UP);
         },
         0,
         2,
         {"B B", "Y R", "Y R", "C #"}},
        // A wall over the middle row of column 0: the blue above it stays where it is, and the
        // cleared tiles below it stay empty.
        {"wall",
         {"C C", "B G", "R G", "R B"},
         [](PlayGameController& c) { c.GetTile(0, 1)->entities.Add(host::MakeRef<TopWall>()); },
         0,
         0,
         {"C C", "B G", ". G", ". B"}},
    };
    for (const auto& c : cases) {
        PlayBoard board(c.rows, {.moves = 5, .creatorCycle = {3}, .beforeLoad = c.shape});
        ASSERT_TRUE(board.Settle()) << c.name;
        ASSERT_EQ(board.Render(), c.rows) << c.name << ": the level starts settled";
        board.Tap(c.tapX, c.tapY);
        ASSERT_TRUE(board.Settle()) << c.name;
        EXPECT_EQ(board.Render(), c.settled) << c.name;
        EXPECT_EQ(board.controller->AllowedMove(), 4) << c.name;
        EXPECT_EQ(board.LockedTiles(), 0) << c.name;
    }
}

// The search passes over a settled board find nothing to move; a piece that starts moving where it
// stands (its tile's entities the same as before) must fall on the very next pass.
TEST(Gravity, APieceThatStartsMovingWhereItStandsFallsOnTheNextPass) {
    auto blocker = host::MakeRef<HitReactionMobilityChangeableBlockerPiece>(false, 3);
    PlayBoard board({"C C", "B G", ". G", ". B"},
                    {.creatorCycle = {3}, .beforeLoad = [&](PlayGameController& c) {
                         c.GetTile(0, 2)->RemoveEntity(Layer::PIECE);
                         c.GetTile(0, 2)->entities.Add(blocker);
                     }});
    ASSERT_TRUE(board.Settle());
    auto state = host::MakeRef<PlayGameState>();
    PlayGameState& search = *state;
    search.InitializeAfterLoad(*board.controller);
    for (int pass = 0; pass < 3; ++pass) {
        search.FindDroppableTiles(*board.controller);
        ASSERT_FALSE(search.droppedInLastPass) << "the standing blocker keeps its column's foot empty";
    }
    ASSERT_EQ(board.At(0, 2).Piece(), blocker.Get());

    blocker->SetMatchState(MatchState::READY);
    blocker->Hit(*board.controller, board.At(0, 2), HitType::ABILITY, nullptr);
    ASSERT_TRUE(blocker->CanMove());
    search.FindDroppableTiles(*board.controller);
    EXPECT_TRUE(search.droppedInLastPass);
    for (int pass = 0; pass < 3 && search.droppedInLastPass; ++pass)
        search.FindDroppableTiles(*board.controller);
    EXPECT_EQ(board.At(0, 0).Piece(), blocker.Get());
}

}  // namespace
