/*
 * Tests abilities that clear lines, squares, crosses and diamonds and carry spread marks along
 * with their hits. A helper builds a board that can create marks and lays the first ones; after a
 * run, the remaining pieces and the marked cells are compared as text. The merge tests copy the
 * random generator and replay the expected draws, because a merge and the check that only
 * simulates it must advance the generator equally.
 */
#include "kestrova/abilities/spread_abilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrova/model/random.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova/support/board_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

class SpreadMark final : public test::PlainEntity<SpreadMark> {
  public:
    // The mark has a layer of its own, so it can share a tile with a piece and remain after that
    // piece is cleared.
    SpreadMark() : PlainEntity(EntityIndex::SPREAD) { layer_ = Layer::SPREAD; }
};

// A board whose hits with spread lay spread marks; the given cells start with one.
Board WithSpread(std::initializer_list<std::string> rows, std::vector<std::pair<int, int>> marked) {
    // The board starts empty so that the mark's template is registered before the cells are filled
    // and before a hit can ask for a new mark.
    auto board = Board::Build({});
    board.initializer->entityTemplates[EntityIndex::SPREAD] = host::MakeRef<SpreadMark>();
    Board::Fill(*board.controller, std::vector<std::string>(rows));
    for (auto [x, y] : marked)
        board.At(x, y).AddOrUpdateEntity(host::MakeRef<SpreadMark>());
    return board;
}

// The row's cells that hold spread, as "1" and "0".
std::string SpreadRow(Board& board, int y, int width) {
    // The character at index x stands for the cell at x, so "0001" means that only x = 3 is
    // marked.
    std::string row;
    for (int x = 0; x < width; ++x)
        row += board.At(x, y).HasSpread() ? '1' : '0';
    return row;
}

TEST(SpreadAbilities, SpreadRunsOnAlongALineFromTheFirstSpreadTile) {
    auto board = WithSpread({"R R R R R R R"}, {{3, 0}, {5, 0}});
    // The last argument decides whether the starting tile is hit as well: with false the piece at
    // x = 1 survives.
    auto line = host::MakeRef<RemoveLineWithSpreadAbility>(LineDirection::HORIZONTAL, ColorIndex(0), false);
    ASSERT_TRUE(line->CanUseAbility(*board.controller, {host::RefOf(&board.At(1, 0))}));
    (void)line->Run(*board.controller, {host::RefOf(&board.At(1, 0))});
    // Going right from x = 1, tile 2 is hit before a mark is met and stays clean; from the mark at
    // 3 onwards 4, 5 and 6 carry it. The arm to the left meets none, so 0 stays clean too.
    EXPECT_EQ(SpreadRow(board, 0, 7), "0001111");
    EXPECT_EQ(board.Render(), (std::vector<std::string>{". R . . . . ."}));

    // From a spread tile, every tile of the run carries it.
    auto fromSpread = WithSpread({"R R R R R"}, {{2, 0}});
    (void)host::MakeRef<RemoveLineWithSpreadAbility>(LineDirection::HORIZONTAL, ColorIndex(0), true)
        ->Run(*fromSpread.controller, {host::RefOf(&fromSpread.At(2, 0))});
    EXPECT_EQ(SpreadRow(fromSpread, 0, 5), "11111");
}

TEST(SpreadAbilities, ALineWithoutAnAxisNamesItsDirectionAndHitsOnlyItsCentre) {
    // The capture has to exist before the run, since the message is logged while the line is
    // worked out.
    test::LogCapture log;
    auto board = Board::Build({"R R R"});
    (void)host::MakeRef<RemoveLineWithSpreadAbility>(LineDirection::RANDOM, ColorIndex(0), true)
        ->Run(*board.controller, {host::RefOf(&board.At(1, 0))});
    EXPECT_TRUE(log.Contains("INVALID LineDirection: RANDOM"));
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R . R"}));
}

TEST(SpreadAbilities, TheSquareCarriesSpreadOutwardFromASpreadTile) {
    auto board = WithSpread({"R R R", "R R R", "R R R"}, {{2, 1}});
    auto square = host::MakeRef<RemoveSquareAbility>();
    (void)square->Run(*board.controller, {host::RefOf(&board.At(1, 1))});
    // The mark at (2, 1) lies right of the centre and passes only to the corners above and below
    // it; the centre and the other two columns stay unmarked.
    EXPECT_EQ(SpreadRow(board, 2, 3), "001");
    EXPECT_EQ(SpreadRow(board, 1, 3), "001");
    EXPECT_EQ(SpreadRow(board, 0, 3), "001");
    EXPECT_EQ(board.Render(), (std::vector<std::string>{". . .", ". . .", ". . ."}));
    // Around the corner (0, 0) the three by three square is cut off by the board's edges, leaving
    // two by two tiles. The pieces are gone by now, so tiles are counted whether or not they hold
    // one.
    EXPECT_EQ(square->CalculateAffectedTiles(*board.controller, board.At(0, 0)).size(), 4u);
}

TEST(SpreadAbilities, TheGroupedBombsDiagonalsJoinItsFirstArm) {
    auto board = WithSpread({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}, {});
    RemoveRhombusBombWithSpreadAbility bomb(ColorIndex(0), 2, true, false);
    // The bomb is not run here, so the tile it works from is set by hand before the groups are
    // asked for.
    bomb.tileOnActivated = &board.At(2, 2);
    const auto groups = bomb.GetTileGroups(*board.controller);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_TRUE(groups[0].isLine);
    std::vector<std::string> first;
    for (const auto& tile : groups[0].affectedTiles)
        first.push_back(std::to_string(tile->X()) + "," + std::to_string(tile->Y()));
    // The first group lists the left arm from the centre outwards and then the four diagonal
    // neighbours. With two tiles in each of the other three groups that makes 6 + 2 + 2 + 2 = 12,
    // the size of a diamond of radius 2 without its centre.
    EXPECT_EQ(first, (std::vector<std::string>{"1,2", "0,2", "1,1", "3,1", "1,3", "3,3"}));
    for (std::size_t i = 1; i < groups.size(); ++i)
        EXPECT_EQ(groups[i].affectedTiles.size(), 2u);
}

TEST(SpreadAbilities, TheWideCrossHitsEachTileOnce) {
    auto board = WithSpread({"R R R R R", "R R R R R", "R R R R R", "R R R R R", "R R R R R"}, {});
    (void)host::MakeRef<RemoveWideCrossWithSpreadAbility>()->Run(*board.controller,
                                                                 {host::RefOf(&board.At(2, 2))});
    // Three full rows and three full columns overlap in nine tiles, so 15 + 15 - 9 = 21 places are
    // emptied and only the corners remain. The calculated list below has 20 entries, one fewer
    // than the run clears.
    EXPECT_EQ(board.Render(),
              (std::vector<std::string>{"R . . . R", ". . . . .", ". . . . .", ". . . . .", "R . . . R"}));
    EXPECT_EQ(
        RemoveWideCrossWithSpreadAbility().CalculateAffectedTiles(*board.controller, board.At(2, 2)).size(),
        20u);
}

TEST(SpreadAbilities, AMergeWithoutColouredPiecesStillDrawsOnceAndKeepsTheColour) {
    auto board = Board::Build({"X X", "R G"});
    KestrovaRandom twin = board.controller->Random();
    RemoveSquareAbility square;
    // Both tiles hold blockers, so there is no colour to choose from.
    square.MergeFrom(*board.controller, {host::RefOf(&board.At(0, 1)), host::RefOf(&board.At(1, 1))});
    EXPECT_EQ(square.GetColor(), ColorIndex::NO_COLOR);
    (void)twin.Next(0, 0);
    // The copy was advanced by one draw over an empty range, and the numbers still agree: the
    // merge draws even when it has no candidates. Skipping that draw would shift all later random
    // results.
    EXPECT_EQ(board.controller->Random().Next(0, 1000), twin.Next(0, 1000));

    RemoveWideCrossWithSpreadAbility wide;
    wide.MergeFrom(*board.controller, {host::RefOf(&board.At(0, 1))});
    EXPECT_FALSE(wide.color);

    // With coloured pieces the draw picks one of them.
    RemoveRhombusBombWithSpreadAbility bomb(ColorIndex::NO_COLOR, 1, false, true);
    bomb.MergeFrom(*board.controller, {host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(1, 0))});
    EXPECT_TRUE(bomb.GetColor() == ColorIndex(0) || bomb.GetColor() == ColorIndex(1));

    RemoveCrossWithSpreadAbility cross(true, RemoveCrossWithSpreadAbility::DISPLAY_COMBINATION);
    // Copied only now, because the merges above have already advanced the generator.
    KestrovaRandom before = board.controller->Random();
    cross.MergeFrom(*board.controller, {host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(0, 1))});
    // Only the lower tile has a colour, so red is the sole candidate, yet one draw is still spent
    // on it.
    EXPECT_EQ(cross.colors, (std::vector<ColorIndex>{ColorIndex(0)}));
    (void)before.Next(0, 1);
    EXPECT_EQ(board.controller->Random().Next(0, 1000), before.Next(0, 1000));
}

// The check for a move left draws for each merge it finds without making it: every kind whose
// OnMerge draws draws the same through DrawAsMerged, whether both, one or none of the pieces has a
// colour.
TEST(SpreadAbilities, DrawingAsMergedDrawsWhatTheMergeDraws) {
    const std::vector<host::Ref<Ability>> kinds{
        host::MakeRef<RemoveCrossWithSpreadAbility>(true, RemoveCrossWithSpreadAbility::DISPLAY_COMBINATION),
        host::MakeRef<RemoveWideCrossWithSpreadAbility>(),
        host::MakeRef<RemoveRhombusBombWithSpreadAbility>(ColorIndex::NO_COLOR, 1, false, true),
        host::MakeRef<RemoveSquareWithSpreadAbility>(1)};
    struct Pair {
        int ax, ay, bx, by;
    };
    for (const auto& kind : kinds) {
        // The pairs are red with green, red with the blocker above it, and the two blockers.
        for (const Pair pair : {Pair{0, 0, 1, 0}, Pair{0, 0, 0, 1}, Pair{0, 1, 1, 1}}) {
            SCOPED_TRACE(kind->ToString() + " at (" + std::to_string(pair.ax) + ", " +
                         std::to_string(pair.ay) + ") and (" + std::to_string(pair.bx) + ", " +
                         std::to_string(pair.by) + ")");
            auto board = Board::Build({"X X", "R G"});
            Tile& a = board.At(pair.ax, pair.ay);
            Tile& b = board.At(pair.bx, pair.by);
            const KestrovaRandom before = board.controller->Random();
            // The condition gets a clone, so OnMerge changes that copy and the kind itself enters
            // DrawAsMerged unmerged.
            auto merge = host::MakeRef<MergeCondition>(EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE,
                                                       kind->Clone(), true, false, 0);
            merge->mergeTiles = {host::RefOf(a), host::RefOf(b)};
            merge->mergeAbility->OnMerge(*board.controller, *merge);
            // The next number serves as a fingerprint of the generator's state after the merge.
            const std::int32_t afterMerge = board.controller->Random().Next(0, 1000);

            // The merge and the fingerprint have both advanced the generator, so it is rewound to
            // give DrawAsMerged the same starting state.
            board.controller->Random() = before;
            kind->DrawAsMerged(*board.controller, a, b);
            EXPECT_EQ(board.controller->Random().Next(0, 1000), afterMerge);
        }
    }
}

}  // namespace
