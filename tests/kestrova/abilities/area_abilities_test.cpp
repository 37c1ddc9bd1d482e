/*
 * Asks area abilities which tiles they would hit on small boards and compares the answers by
 * position, order or count. Open builds a square board of "." cells, a test passes its target
 * tiles with the board's controller to GetAffectedTiles, and Positions turns the answer into text.
 * The shape tests read only that list; the last test calls Run and reads the board back through
 * Render. In coordinates y grows upward, while text rows run top first, so the last row is y 0.
 */
#include "kestrova/abilities/area_abilities.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// Keeps the list's order and its repeats, so a caller can check hit order as well as membership.
// The column comes first: x 2, y 3 gives "2,3".
std::vector<std::string> Positions(const TileList& tiles) {
    std::vector<std::string> out;
    for (const auto& tile : tiles)
        out.push_back(std::to_string(tile->X()) + "," + std::to_string(tile->Y()));
    return out;
}

// Size must not be negative, since the cast to std::size_t would turn it into an enormous row
// count. A size of 3 gives three rows of ". . .", with a space before each cell but the first.
Board Open(int size) {
    std::string row;
    for (int x = 0; x < size; ++x)
        row += x ? " ." : ".";
    std::vector<std::string> rows(static_cast<std::size_t>(size), row);
    auto board = Board::Build({});
    Board::Fill(*board.controller, rows);
    return board;
}

// The lists are compared as vectors, so the right tiles in another order fail. Lines run outward
// from the target: up before down, and left before right.
TEST(AreaAbilities, ShapesListTheirTilesInHitOrder) {
    auto board = Open(5);
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        host::Ref<HitAbility> ability;
        V tiles;
    };
    // A true flag puts the target first in the horizontal line, yet the short cross given true
    // still leaves it out. The diagonals and the short diagonals expect the same eight tiles,
    // because from the centre of a 5 x 5 board two steps already reach the corners.
    const Case cases[] = {
        {"vertical line",
         host::MakeRef<RemoveLineAbility>(LineDirection::VERTICAL),
         {"2,3", "2,4", "2,1", "2,0"}},
        {"horizontal line with centre",
         host::MakeRef<RemoveLineAbility>(LineDirection::HORIZONTAL, true),
         {"2,2", "1,2", "0,2", "3,2", "4,2"}},
        {"line without axis", host::MakeRef<RemoveLineAbility>(LineDirection::RANDOM), {}},
        {"cross",
         host::MakeRef<RemoveCrossAbility>(false),
         {"2,3", "2,4", "2,1", "2,0", "1,2", "0,2", "3,2", "4,2"}},
        {"short cross", host::MakeRef<RemoveShortCrossAbility>(true), {"2,3", "2,1", "1,2", "3,2"}},
        {"same adjacent",
         host::MakeRef<RemoveSameAdjacentPieceAbility>(EntityIndex::CHAIN_OBSTACLE_PIECE),
         {"2,3", "2,1", "1,2", "3,2"}},
        {"diagonals",
         host::MakeRef<RemoveDiagonalCrossAbility>(ColorIndex(1)),
         {"1,1", "0,0", "3,3", "4,4", "3,1", "4,0", "1,3", "0,4"}},
        {"short diagonals",
         host::MakeRef<RemoveShortDiagonalAbility>(),
         {"1,1", "0,0", "3,3", "4,4", "3,1", "4,0", "1,3", "0,4"}},
        {"diagonals only",
         host::MakeRef<RemoveLineAndDiagonalCrossAbility>(ColorIndex(1), FlagLineDirection::RANDOM),
         {"1,1", "0,0", "3,3", "4,4", "3,1", "4,0", "1,3", "0,4"}},
        {"around",
         host::MakeRef<RemoveAroundAbility>(1),
         {"1,1", "1,2", "1,3", "2,1", "2,3", "3,1", "3,2", "3,3"}},
        {"around without corners",
         host::MakeRef<RemoveAroundAbility>(1, static_cast<FindSquareOption>(3)),
         {"1,2", "2,1", "2,3", "3,2"}},
        {"bomb of range 1",
         host::MakeRef<RemoveRhombusBombAbility>(1, true),
         {"2,2", "2,1", "1,2", "3,2", "2,3"}},
    };
    const TileList targets{host::RefOf(&board.At(2, 2))};
    for (const auto& c : cases) {
        auto affected = c.ability->GetAffectedTiles(*board.controller, targets);
        // A missing result and an empty list are different answers. The line without an axis must
        // pass here with a list of no tiles.
        ASSERT_TRUE(affected) << c.name;
        EXPECT_EQ(Positions(*affected), c.tiles) << c.name;
    }
}

// From (3, 3) on a 7 x 7 board there are three tiles on each side, so a bomb of range 2 is not cut
// by the edge.
TEST(AreaAbilities, AreaSizesOnAnOpenBoard) {
    auto board = Open(7);
    const TileList centre{host::RefOf(&board.At(3, 3))};
    struct Case {
        host::Ref<HitAbility> ability;
        std::size_t count;
    };
    // The range 2 rhombus has rows of 1, 3, 5, 3 and 1, which make 13. The wide cross is three
    // columns and three rows of 7, less the 3 x 3 block they share: 42 - 9 = 33. The last case is
    // the centre plus six more tiles on each of the row, the column and the two diagonals: 25.
    const Case cases[] = {
        {host::MakeRef<RemoveRhombusBombAbility>(2, true), 13},   // the rhombus and its centre
        {host::MakeRef<RemoveRhombusBombAbility>(2, false), 21},  // 5 x 5 less four corners
        {host::MakeRef<RemoveRhombusBombAbility>(1, false), 9},
        {host::MakeRef<RemoveAroundRectAbility>(2, 2, 2, 2), 32},  // 6 x 6 less the 2 x 2 rectangle
        {host::MakeRef<RemoveWideCrossAbility>(), 7 * 3 + 7 * 3 - 9},
        {host::MakeRef<RemoveLineAndCrossAbility>(), 1 + 6 * 4},
    };
    for (const auto& c : cases) {
        auto affected = c.ability->GetAffectedTiles(*board.controller, centre);
        ASSERT_TRUE(affected) << c.ability->ToString();
        EXPECT_EQ(affected->size(), c.count) << c.ability->ToString();
        const auto positions = Positions(*affected);
        // A set drops repeats, so the sizes match only when every tile is distinct. The count
        // alone would let through a list that repeats one tile and misses another.
        EXPECT_EQ(std::set<std::string>(positions.begin(), positions.end()).size(), positions.size())
            << c.ability->ToString() << " lists a tile twice";
    }
    EXPECT_EQ(RemoveRhombusBombAbility(2, true).ToString(), "(RemoveRhombusBombAbility: 2, True)");
}

TEST(AreaAbilities, WalksStopAtTheCameraEdgeButFixedAreasDoNot) {
    auto board = Open(5);
    CameraDetailParameter window;
    // Both ends of a range are inside the window: with y from 0 to 2, the walk from (2, 1) still
    // lists "2,2" but stops before "2,3".
    window.x = MinMax(0, 4);
    window.y = MinMax(0, 2);
    board.controller->ChangeCamera(&window);
    const TileList targets{host::RefOf(&board.At(2, 1))};
    EXPECT_EQ(
        Positions(*RemoveLineAbility(LineDirection::VERTICAL).GetAffectedTiles(*board.controller, targets)),
        (std::vector<std::string>{"2,2", "2,0"}));
    // Eight is a 3 x 3 block less its middle, so the ring is expected whole although the window is
    // only three rows high.
    EXPECT_EQ(RemoveAroundRectAbility(1, 3, 1, 1, 1).GetAffectedTiles(*board.controller, targets)->size(),
              8u);
    // The wide diagonal lists the orthogonal neighbours themselves without asking the camera.
    const TileList top{host::RefOf(&board.At(2, 2))};
    const auto wide =
        Positions(*RemoveWideDiagonalCrossAbility(ColorIndex(0)).GetAffectedTiles(*board.controller, top));
    // "2,3" lies just above the window's last row and is still listed, while "1,4", one diagonal
    // step beyond it, is not.
    EXPECT_NE(std::find(wide.begin(), wide.end(), "2,3"), wide.end());
    EXPECT_EQ(std::find(wide.begin(), wide.end(), "1,4"), wide.end());
    // The window is a local declared after the board and so is destroyed before it; the camera is
    // reset while the window still exists.
    board.controller->ChangeCamera(nullptr);
}

TEST(AreaAbilities, SingleTargetShapesRefuseTwoTargetsButStillMeasureFromOne) {
    auto board = Open(3);
    const TileList two{host::RefOf(&board.At(1, 1)), host::RefOf(&board.At(0, 0))};
    RemoveShortCrossAbility shortCross(false);
    auto shortDiagonal = host::MakeRef<RemoveShortDiagonalAbility>();
    EXPECT_FALSE(shortCross.GetAffectedTiles(*board.controller, two));
    EXPECT_FALSE(shortDiagonal->CanUseAbility(*board.controller, two));
    // This call takes one tile instead of a target list, so the refusal above does not apply. From
    // the middle of a 3 x 3 board the diagonals hold just the four corners.
    EXPECT_EQ(shortDiagonal->CalculateAffectedTiles(*board.controller, board.At(1, 1)).size(), 4u);
    EXPECT_FALSE(RemoveLineAbility(LineDirection::VERTICAL).GetAffectedTiles(*board.controller, {}));
}

// The target (1, 0) is the G in... second cell of the lower text row. The true flag includes the
// target itself, so all four cells of that row empty and the upper row stays.
TEST(AreaAbilities, ALineClearsItsRowWhenRun) {
    auto board = Board::Build({"R G B Y", "G B Y R"});
    auto line = host::MakeRef<RemoveLineAbility>(LineDirection::HORIZONTAL, true);
    (void)line->Run(*board.controller, {host::RefOf(&board.At(1, 0))});
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G B Y", ". . . ."}));
}

}  // namespace
