// Rainbows: alone, merged with a line or bomb piece (convert, then fire from the top row down), and
// the convert strategy's choice of tiles.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "custom/rules/abilities/ability_pieces.h"
#include "custom/rules/abilities/rainbow_convert_strategy.h"
#include "custom/rules/entities/pieces.h"

namespace ability_test {
namespace {

const ColorIndex kRed(0);
const ColorIndex kGreen(1);
const ColorIndex kBlue(2);

// A case holds a factory rather than a view, so each board gets a fresh one and no state carries
// over from the board before.
struct ViewCase {
    const char* name;
    std::function<std::unique_ptr<IPlayGameView>()> make;
};

const std::vector<ViewCase>& Views() {
    static const std::vector<ViewCase> views{
        {"no view", [] { return std::unique_ptr<IPlayGameView>(); }},
        {"silent late view", [] { return std::make_unique<rules_test::SlowView>(3); }},
        {"view reporting twice, late", [] { return std::make_unique<ReportingView>(4); }},
    };
    return views;
}

// 11 x 9 durability-2 blockers; red pieces at (1, 7), (5, 7), (9, 7) and (3, 4), a green one at
// (7, 1); the game's line or bomb piece at (4, 1) beside its rainbow at (5, 1). The specials made
// are the tests' own, which say where they went off.
std::unique_ptr<play_test::GameBoard> ConvertBoard(IPlayGameView* view, EntityIndex partner,
                                                   ColorIndex rainbow, std::vector<std::string>* fired) {
    std::string row;
    for (int x = 0; x < 11; ++x)
        row += x ? " X2" : "X2";
    play_test::GameOptions options;
    // The board is given a bare pointer, so the view must outlive it. The tests declare the view
    // before the board, which makes it the later one to be destroyed.
    options.view = view;
    auto board = std::make_unique<play_test::GameBoard>(std::vector<std::string>(9, row), options);
    auto& initializer = *board->initializer;
    initializer.suppressMultiHit = true;
    // Only these two merges exist on this board, so a tap on the pair can lead to no other merge
    // ability.
    initializer.mergeConditions = {
        host::MakeRef<MergeCondition>(EntityIndex::LINE_PIECE, EntityIndex::RAINBOW_PIECE,
                                      host::MakeRef<custom::CustomRainbowLineAbility>(), false, false, 70),
        host::MakeRef<MergeCondition>(EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE,
                                      host::MakeRef<custom::CustomRainbowBombAbility>(), false, false, 80)};
    // These templates are what makes the converted pieces recognisable: they are Specials, which
    // Specials() counts and which write to the list when one is given. The partner and the rainbow
    // put down below are the game's classes and do neither.
    for (EntityIndex kind : {EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE})
        initializer.entityTemplates[kind] = host::MakeRef<Special>(kind, ColorIndex::NO_COLOR, fired);
    for (auto [x, y] : {std::pair{1, 7}, {5, 7}, {9, 7}, {3, 4}})
        Put(board->At(x, y), host::MakeRef<test::TestPiece>(kRed));
    Put(board->At(7, 1), host::MakeRef<test::TestPiece>(kGreen));
    if (partner == EntityIndex::LINE_PIECE)
        Put(board->At(4, 1), host::MakeRef<custom::CustomLinePiece>(kRed, LineDirection::VERTICAL));
    else
        Put(board->At(4, 1), host::MakeRef<custom::CustomBombPiece>(kRed));
    // The rainbow's colour is chosen apart from the partner's, which is red in both branches.
    // Passing blue gives a rainbow with nothing to convert.
    Put(board->At(5, 1), host::MakeRef<custom::CustomRainbowPiece>(rainbow));
    return board;
}

// A lock that keeps the piece under it from matching.
class MatchLock final : public test::TestLock {
  public:
    MatchLock() : TestLock(1) { rules_.preventMatch = true; }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

// Counts normal pieces only, so a red piece turned into a red special no longer counts. The entity
// test runs first and keeps GetColor from being called on an empty tile.
int PiecesOf(IPlayGameController& controller, ColorIndex color) {
    int count = 0;
    for (const auto& tile : controller.Tiles())
        if (tile->HasEntity(EntityIndex::NORMAL_PIECE) && tile->Piece()->GetColor() == color) ++count;
    return count;
}

int Specials(IPlayGameController& controller) {
    int count = 0;
    // An empty tile gives a null cast and is skipped.
    for (const auto& tile : controller.Tiles())
        if (dynamic_cast<Special*>(tile->Piece())) ++count;
    return count;
}

TEST(ConvertingRainbow, ConvertsItsColourAndFiresTheSpecialsFromTheTopRowDownRightToLeft) {
    for (const auto& view : Views()) {
        SCOPED_TRACE(view.name);
        std::vector<std::string> fired;
        auto shown = view.make();
        auto board = ConvertBoard(shown.get(), EntityIndex::BOMB_PIECE, kRed, &fired);
        ASSERT_TRUE(board->Settle());
        board->Tap(4, 1);
        // A single frame, so that the input lock can be seen while the ability is still running;
        // settling first would already have released it.
        board->Frame();
        EXPECT_TRUE(board->controller->IsLockedInput());  // taps wait until the last special went off
        ASSERT_TRUE(board->Settle());

        // Row 7 comes before row 4, and within row 7 the order is by falling column: 9, 5, 1. This
        // is the reverse of the board order in which the strategy lists its tiles.
        EXPECT_EQ(fired, (std::vector<std::string>{"9,7", "5,7", "1,7", "3,4"}));
        EXPECT_EQ(PiecesOf(*board->controller, kRed), 0);
        // The green piece at (7, 1) is neither of the rainbow's colour nor within a bomb's square;
        // the lowest square, around (3, 4), ends at row 3.
        EXPECT_EQ(PiecesOf(*board->controller, kGreen), 1);
        EXPECT_EQ(Specials(*board->controller), 0);
        // The same 9 moves are left when the rainbow finds no target, as in the next test, so the
        // specials that go off cost no moves of their own.
        EXPECT_EQ(board->controller->AllowedMove(), 9);
        EXPECT_EQ(BusyTiles(*board->controller), 0);
        EXPECT_FALSE(board->controller->IsLockedInput());
        // Each bomb's square lost one point: here the one around (9, 7).
        const auto durabilities = Durabilities(*board->controller);
        // Row 0 is y 8, so these are (8, 8) and (10, 6), opposite corners of the 3 x 3 square
        // around (9, 7). The cell at [0][7] is (7, 8), which lies between that square and the one
        // around (5, 7), covering columns 4 to 6. The four squares do not overlap, so a blocker
        // loses at most one point to them.
        EXPECT_EQ(durabilities[0][8], 1);
        EXPECT_EQ(durabilities[2][10], 1);
        EXPECT_EQ(durabilities[0][7], 2);
    }
}

TEST(ConvertingRainbow, LineSpecialsAreMadeAndFiredTooAndARainbowOfAnAbsentColourClearsOnlyThePair) {
    for (const auto& view : Views()) {
        SCOPED_TRACE(view.name);
        {
            auto shown = view.make();
            // Lines made in play draw their direction from the board's random, so which blockers
            // they reach is not fixed. The checks here hold for either direction, and no firing
            // order is recorded.
            auto board = ConvertBoard(shown.get(), EntityIndex::LINE_PIECE, kRed, nullptr);
            ASSERT_TRUE(board->Settle());
            board->Tap(4, 1);
            ASSERT_TRUE(board->Settle());
            EXPECT_EQ(PiecesOf(*board->controller, kRed), 0);
            EXPECT_EQ(Specials(*board->controller), 0);
            EXPECT_EQ(BusyTiles(*board->controller), 0);
        }
        {
            auto shown = view.make();
            // No blue piece stands on the board, so the merge runs with an empty set of targets.
            auto board = ConvertBoard(shown.get(), EntityIndex::BOMB_PIECE, kBlue, nullptr);
            const auto before = Durabilities(*board->controller);
            ASSERT_TRUE(board->Settle());
            board->Tap(4, 1);
            ASSERT_TRUE(board->Settle());
            EXPECT_FALSE(board->At(4, 1).Piece());
            EXPECT_FALSE(board->At(5, 1).Piece());
            EXPECT_EQ(PiecesOf(*board->controller, kRed), 4);
            auto after = Durabilities(*board->controller);
            // The pair at (4, 1) and (5, 1) is in row 8 - 1 = 7 of the result. Their cells are
            // expected to change, so they are overwritten with the old values, and the comparison
            // then demands that the other 97 cells are untouched.
            after[7][4] = before[7][4];
            after[7][5] = before[7][5];
            EXPECT_EQ(after, before);
            EXPECT_EQ(board->controller->AllowedMove(), 9);
            EXPECT_EQ(BusyTiles(*board->controller), 0);
        }
    }
}

TEST(ConvertingRainbow, AListedPieceWhoseMatchingIsPreventedIsHitInsteadOfConverted) {
    for (const auto& view : Views()) {
        SCOPED_TRACE(view.name);
        auto shown = view.make();
        auto board = ConvertBoard(shown.get(), EntityIndex::BOMB_PIECE, kRed, nullptr);
        // The other three red pieces still become bombs, but none of their squares reaches (1, 7):
        // the nearest cover columns 4 to 6 around (5, 7) and rows 3 to 5 around (3, 4). A lock
        // gone from there was therefore not broken by a bomb.
        board->At(1, 7).AddEntity(host::MakeRef<MatchLock>());
        ASSERT_TRUE(board->Settle());
        board->Tap(4, 1);
        ASSERT_TRUE(board->Settle());
        EXPECT_FALSE(board->At(1, 7).HasLayer(Layer::LOCK));  // the rainbow's hit broke the lock
        EXPECT_EQ(PiecesOf(*board->controller, kRed), 1);     // and left the piece under it
        EXPECT_EQ(Specials(*board->controller), 0);
        EXPECT_EQ(BusyTiles(*board->controller), 0);
    }
}

TEST(ConvertingRainbow, UsableOnlyWhileSomeColourHasAPieceToConvert) {
    // Pivot, partner, rainbow; the partner's colour is the one tried.
    struct Case {
        const char* name;
        std::string row;
        bool usable;
    };
    // Column 0 is replaced by a red bomb below, so only the red in column 2 of the first row is
    // left to convert. The second row still has green pieces, but they do not help, since red is
    // the colour tried.
    const std::vector<Case> cases{
        {"the partner's colour has pieces", "R B R G", true},
        // The partner's own colour comes back on every try: the answer must still come.
        {"the partner's colour has none", "R B G G", false},
        {"nothing convertible at all", "R B X X", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = test::Board::Build({c.row});
        // The pivot and the rainbow are the same tile, (1, 0), so it is listed twice; the order of
        // the three entries is what gives each its role.
        const TileList targets{host::RefOf(&board.At(1, 0)), host::RefOf(&board.At(0, 0)),
                               host::RefOf(&board.At(1, 0))};
        auto rainbow = host::MakeRef<custom::CustomRainbowBombAbility>();
        // (0, 0) is the partner's tile: its red piece is not a target of its own conversion here.
        board.At(0, 0).RemoveEntity(Layer::PIECE);
        board.At(0, 0).AddEntity(host::MakeRef<Special>(EntityIndex::BOMB_PIECE, kRed));
        // Asks the ability directly, without a tap or a settled board, so only the decision is
        // tested and nothing is converted.
        EXPECT_EQ(rainbow->CanUseAbility(*board.controller, targets), c.usable);
    }
}

TEST(RainbowConvertStrategy, ListsNormalPiecesOfTheColourInBoardOrderAlsoWhenMatchingIsPrevented) {
    // The first string is the upper row, y 1. Its reds are at columns 0, 2 and 3, the one at
    // column 2 being written LR; the lower row has reds at 1, 2 and 3, of which the next lines
    // rule out 1 and 2. Listing from the lower row up, left to right, gives 3,0 then 0,1 then 2,1
    // then 3,1.
    auto board = test::Board::Build({"R G LR R", "B R R R"});
    custom::CustomRainbowConvertStrategy strategy;
    // A chameleon of the colour is no target; nor is a piece that a flyer is heading for.
    Put(board.At(1, 0), host::MakeRef<Special>(EntityIndex::CHAMELEON_PIECE, kRed));
    board.At(2, 0).Piece()->comingFlyAways.push_back(host::MakeRef<FlyAwayAttackData>());
    const auto tiles = strategy.GetAffectedTilesForConvert(*board.controller, kRed);
    // The result can be null, so it is checked before the loop dereferences it.
    ASSERT_TRUE(tiles);
    std::vector<std::string> where;
    for (const auto& tile : *tiles)
        where.push_back(std::to_string(tile->X()) + "," + std::to_string(tile->Y()));
    EXPECT_EQ(where, (std::vector<std::string>{"3,0", "0,1", "2,1", "3,1"}));
    // A value that stands for no single colour gives a null result, not a list without tiles.
    EXPECT_FALSE(strategy.GetAffectedTilesForConvert(*board.controller, ColorIndex::NO_COLOR));
    EXPECT_FALSE(strategy.GetAffectedTilesForConvert(*board.controller, ColorIndex::RANDOM));
}

TEST(RainbowAlone, HitsTheNormalPiecesOfItsColourOnlyAndLeavesItself) {
    for (const auto& view : Views()) {
        // The colourless rainbow is the counterpart: it still goes off, disappears and leaves the
        // same 9 moves, but must hit no piece.
        for (const ColorIndex color : {kRed, ColorIndex::NO_COLOR}) {
            SCOPED_TRACE(std::string(view.name) + ", colour " + color.ToString());
            auto shown = view.make();
            play_test::GameOptions options;
            options.view = shown.get();
            play_test::GameBoard board({"X2 X2 X2 X2", "X2 X2 X2 X2", "X2 X2 X2 X2"}, options);
            Put(board.At(0, 2), host::MakeRef<NormalPiece>(kRed));
            Put(board.At(3, 2), host::MakeRef<NormalPiece>(kRed));
            Put(board.At(1, 2), host::MakeRef<NormalPiece>(kGreen));
            Put(board.At(2, 2),
                host::MakeRef<Special>(EntityIndex::BOMB_PIECE, kRed));  // a special of the colour
            Put(board.At(1, 0), host::MakeRef<custom::CustomRainbowPiece>(color));
            ASSERT_TRUE(board.Settle());
            board.Tap(1, 0);
            ASSERT_TRUE(board.Settle());
            // One flag serves both colours: the two red pieces are gone exactly when the rainbow
            // is red. The green piece and the red bomb must stay in either case, the bomb because
            // it is not a normal piece.
            const bool red = color == kRed;
            EXPECT_EQ(board.At(0, 2).Piece() == nullptr, red);
            EXPECT_EQ(board.At(3, 2).Piece() == nullptr, red);
            EXPECT_TRUE(board.At(1, 2).Piece());
            EXPECT_TRUE(board.At(2, 2).Piece());
            EXPECT_FALSE(board.At(1, 0).Piece());
            EXPECT_EQ(board.controller->AllowedMove(), 9);
            EXPECT_EQ(BusyTiles(*board.controller), 0);
        }
    }
}

}  // namespace
}  // namespace ability_test
