// Every special fired alone and every merge of two specials, played through the game's own
// controller, states and chain-merge taps: one move, its shape cleared, each cell hit once, no
// busy counter left, with no view, with a view that never reports, and with one that reports late.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "custom/rules/abilities/ability_pieces.h"
#include "custom/rules/entities/pieces.h"

namespace ability_test {
namespace {

constexpr int kSize = 9;
constexpr int kPivot = 4;

// A board of durability-2 blockers under the game's rules, with the merge table of the game.
std::unique_ptr<play_test::GameBoard> BlockerBoard(IPlayGameView* view) {
    std::string row;
    for (int x = 0; x < kSize; ++x)
        row += x ? " X2" : "X2";
    play_test::GameOptions options;
    options.view = view;
    auto board = std::make_unique<play_test::GameBoard>(std::vector<std::string>(kSize, row), options);
    board->initializer->suppressMultiHit = true;
    board->initializer->mergeConditions = GameMergeTable();
    return board;
}

struct ShapeCase {
    const char* name;
    EntityIndex tapped;
    EntityIndex partner;  // NONE: fired alone
    std::function<bool(int dx, int dy)> inShape;
};

// Makes a special of a kind: the tests' own, or the game's pieces.
using SpecialMaker = std::function<host::Ref<Entity>(EntityIndex)>;

host::Ref<Entity> GamePiece(EntityIndex kind) {
    switch (kind) {
        case EntityIndex::LINE_PIECE:
            return host::MakeRef<custom::CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::HORIZONTAL);
        case EntityIndex::BOMB_PIECE:
            return host::MakeRef<custom::CustomBombPiece>(ColorIndex::NO_COLOR);
        default:
            return host::MakeRef<custom::CustomRainbowPiece>(ColorIndex::NO_COLOR);
    }
}

struct ViewCase {
    const char* name;
    std::function<std::unique_ptr<IPlayGameView>()> make;
};

void PlayShape(const ShapeCase& shape, const ViewCase& view, const SpecialMaker& make) {
    auto shown = view.make();
    auto board = BlockerBoard(shown.get());
    Put(board->At(kPivot, kPivot), make(shape.tapped));
    if (shape.partner != EntityIndex::NONE) Put(board->At(kPivot + 1, kPivot), make(shape.partner));
    ASSERT_TRUE(board->Settle());
    board->Tap(kPivot, kPivot);
    ASSERT_TRUE(board->Settle());

    EXPECT_EQ(board->controller->AllowedMove(), 9);
    EXPECT_EQ(BusyTiles(*board->controller), 0);
    EXPECT_FALSE(board->controller->IsLockedInput());
    const auto durabilities = Durabilities(*board->controller);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool special =
                y == kPivot && (x == kPivot || (x == kPivot + 1 && shape.partner != EntityIndex::NONE));
            const int expected = special ? 0 : shape.inShape(x - kPivot, y - kPivot) ? 1 : 2;
            EXPECT_EQ(durabilities[static_cast<std::size_t>(kSize - 1 - y)][static_cast<std::size_t>(x)],
                      expected)
                << "at " << x << "," << y;
        }
    }
}

TEST(Shapes, EachSpecialAndEachMergeOfTwoClearsItsShapeOnceForOneMove) {
    auto line = [](int, int dy) { return dy == 0; };  // a line made here is horizontal
    auto cross = [](int dx, int dy) { return dx == 0 || dy == 0; };
    auto wideCross = [](int dx, int dy) { return std::abs(dx) <= 1 || std::abs(dy) <= 1; };
    auto square = [](int range) {
        return [range](int dx, int dy) { return std::abs(dx) <= range && std::abs(dy) <= range; };
    };
    auto everything = [](int, int) { return true; };
    const std::vector<ShapeCase> shapes{
        {"line alone", EntityIndex::LINE_PIECE, EntityIndex::NONE, line},
        {"bomb alone", EntityIndex::BOMB_PIECE, EntityIndex::NONE, square(1)},
        {"line + line", EntityIndex::LINE_PIECE, EntityIndex::LINE_PIECE, cross},
        {"line + bomb", EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE, wideCross},
        {"bomb + line", EntityIndex::BOMB_PIECE, EntityIndex::LINE_PIECE, wideCross},
        {"bomb + bomb", EntityIndex::BOMB_PIECE, EntityIndex::BOMB_PIECE, square(3)},
        {"rainbow + rainbow", EntityIndex::RAINBOW_PIECE, EntityIndex::RAINBOW_PIECE, everything},
    };
    const std::vector<ViewCase> views{
        {"no view", [] { return std::unique_ptr<IPlayGameView>(); }},
        {"silent late view", [] { return std::make_unique<rules_test::SlowView>(3); }},
        {"view reporting twice, late", [] { return std::make_unique<ReportingView>(4); }},
    };
    const std::vector<std::pair<const char*, SpecialMaker>> makers{
        {"test specials",
         [](EntityIndex kind) { return host::MakeRef<Special>(kind, ColorIndex::NO_COLOR); }},
        {"the game's pieces", GamePiece},
    };
    for (const auto& [pieces, make] : makers)
        for (const auto& view : views)
            for (const auto& shape : shapes) {
                SCOPED_TRACE(std::string(shape.name) + ", " + view.name + ", " + pieces);
                PlayShape(shape, view, make);
            }
}

// A fixed cell that takes every hit that reaches it and counts them.
class HitCounter : public test::PlainEntity<HitCounter> {
  public:
    HitCounter() : PlainEntity(EntityIndex::FIXED_BLOCKER_PIECE) {
        rules_.canPlacePiece = false;
        layer_ = Layer::PIECE;
    }
    bool CanMove() const override { return false; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        ++hits;
        return {true, false, true};
    }
    int hits = 0;
};

// Line + bomb. Shown, each sweep hits as a marker of its own, so each of the eight cells around the
// pivot takes one hit from each sweep; headless both sweeps hit as the merge's ability, which a cell
// that it changed refuses the second time.
TEST(Shapes, TheWideCrossHitsTheRingAroundThePivotOncePerSweepWhenShown) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<IPlayGameView>()> make;
        int ringHits;
    };
    const Case cases[] = {
        {"no view", [] { return std::unique_ptr<IPlayGameView>(); }, 1},
        {"silent late view", [] { return std::make_unique<rules_test::SlowView>(3); }, 2},
        {"view reporting twice, late", [] { return std::make_unique<ReportingView>(4); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = c.make();
        play_test::GameOptions options;
        options.view = shown.get();
        play_test::GameBoard board(
            {"X2 X2 X2 X2 X2", "X2 X2 X2 X2 X2", "X2 X2 l  b  X2", "X2 X2 X2 X2 X2", "X2 X2 X2 X2 X2"},
            options);
        board.initializer->suppressMultiHit = true;
        board.initializer->mergeConditions = GameMergeTable();
        std::vector<host::Ref<HitCounter>> ring;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || (dx == 1 && dy == 0)) continue;  // the pair
                ring.push_back(host::MakeRef<HitCounter>());
                Put(board.At(2 + dx, 2 + dy), ring.back());
            }
        auto farther = host::MakeRef<HitCounter>();  // on the pivot's row, in one sweep only
        Put(board.At(0, 2), farther);
        ASSERT_TRUE(board.Settle());
        board.Tap(2, 2);
        ASSERT_TRUE(board.Settle());

        EXPECT_EQ(board.controller->AllowedMove(), 9);
        EXPECT_EQ(BusyTiles(*board.controller), 0);
        for (const auto& cell : ring)
            EXPECT_EQ(cell->hits, c.ringHits);
        EXPECT_EQ(farther->hits, 1);
    }
}

}  // namespace
}  // namespace ability_test
