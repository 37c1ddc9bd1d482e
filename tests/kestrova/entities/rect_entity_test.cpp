// Multi-tile entities: one object on several tiles, one point per ability, one destruction.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/entities/rect/rect_blockers.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// An ability that only identifies its hits.
class MarkerAbility : public Ability {
  public:
    host::Task<> Run(IPlayGameController&, TileList) override { return host::Task<>::Done(); }
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
};

host::Ref<FixedSpecialRectBlockerPiece> PlaceBlocker(Board& board, int x, int y, int durability,
                                                     int width = 2, int height = 2) {
    auto blocker = host::MakeRef<FixedSpecialRectBlockerPiece>(durability, durability, width, height);
    board.At(x, y).SetEntity(blocker);
    return blocker;
}

int TilesHolding(const Board& board, const Entity& entity) {
    int count = 0;
    for (const auto& tile : board.controller->Tiles())
        count += tile->HasEntity(&entity) ? 1 : 0;
    return count;
}

void HitAll(Board& board, const std::vector<std::pair<int, int>>& cells, Ability& ability) {
    for (auto [x, y] : cells) {
        auto hit = play_tile::HitAsync(board.At(x, y), *board.controller, HitType::ABILITY, &ability, false);
    }
}

TEST(RectEntity, OneObjectStandsOnEveryTileOfItsRectangle) {
    Board board = Board::Build({". . . .", ". . . .", ". . . .", ". . . ."});
    auto blocker = PlaceBlocker(board, 1, 1, 2, 2, 3);
    std::vector<Tile*> covered;
    for (const auto& tile : board.controller->Tiles())
        if (tile->HasEntity(blocker.Get())) covered.push_back(tile.Get());
    ASSERT_EQ(covered.size(), 6u);
    for (Tile* tile : covered) {
        EXPECT_EQ(tile->Piece(), blocker.Get());
        EXPECT_TRUE(tile->X() >= 1 && tile->X() <= 2 && tile->Y() >= 1 && tile->Y() <= 3);
        // Only the root tile is saved with a level.
        EXPECT_EQ(blocker->CanSerialize(*tile), tile->X() == 1 && tile->Y() == 1);
    }
    EXPECT_TRUE(blocker->IsAchievableMission(&board.At(1, 1), *blocker));
    EXPECT_FALSE(blocker->IsAchievableMission(&board.At(2, 3), *blocker));
}

TEST(RectEntity, ARectangleReachingOffTheBoardIsDestroyedWhenItSpreads) {
    Board board = Board::Build({". . .", ". . .", ". . ."});
    auto blocker = PlaceBlocker(board, 2, 1, 2);
    EXPECT_EQ(TilesHolding(board, *blocker), 0);
    EXPECT_EQ(blocker->GetMatchState(), MatchState::DESTROYED);
    // A level may store a size far past the board; such a rectangle goes the same way, at once.
    for (auto [width, height] : {std::array{50000, 50000}, std::array{2147483647, 3}}) {
        auto huge = host::MakeRef<FixedSpecialRectBlockerPiece>(1, 1, width, height);
        board.At(0, 0).SetEntity(huge);
        EXPECT_EQ(TilesHolding(board, *huge), 0) << width;
        EXPECT_EQ(huge->GetMatchState(), MatchState::DESTROYED) << width;
    }
}

TEST(RectEntity, SizeAndDurabilityReadings) {
    auto blocker = host::MakeRef<FixedSpecialRectBlockerPiece>(2, 3, 0, -4);
    // Stored sizes below 2 read as 1, and an empty rectangle is repaired when it is placed.
    EXPECT_EQ(blocker->Width(), 1);
    EXPECT_EQ(blocker->Height(), 1);
    EXPECT_TRUE(blocker->IsParameterInvalid());
    Board board = Board::Build({". .", ". ."});
    board.At(1, 0).SetEntity(blocker);
    EXPECT_FALSE(blocker->IsParameterInvalid());
    EXPECT_EQ(blocker->X(), 1);
    EXPECT_FALSE(blocker->PreventBossMove());
    blocker->SetDurability(7);
    EXPECT_EQ(blocker->Durability(), 3);
    blocker->SetDurability(-1);
    EXPECT_EQ(blocker->Durability(), 0);
    // Without a record the rectangle cannot be read.
    blocker->SetParameter(nullptr);
    EXPECT_THROW((void)blocker->X(), std::invalid_argument);
}

TEST(RectEntity, ATwoByTwoBlockerLosesOnePointPerAbilityAndDiesOnce) {
    test::RecordingView view;
    Board board = Board::Build({"R R R R", "R . . R", "R . . R", "R R R R"}, &view);
    auto blocker = PlaceBlocker(board, 1, 1, 2);
    const std::vector<std::pair<int, int>> all{{1, 1}, {1, 2}, {2, 1}, {2, 2}};

    // One ability over all four tiles: each tile's hit comes after the previous one was shown.
    auto line = host::MakeRef<MarkerAbility>();
    HitAll(board, all, *line);
    EXPECT_EQ(blocker->Durability(), 1);
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "HitEntity"), 1);
    EXPECT_EQ(blocker->GetMatchState(), MatchState::READY);

    // A second ability over two of its tiles finishes it; the other tile no longer holds it.
    auto bomb = host::MakeRef<MarkerAbility>();
    HitAll(board, {{2, 2}, {1, 2}}, *bomb);
    EXPECT_EQ(blocker->GetMatchState(), MatchState::DESTROYED);
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "DestroyEntity"), 1);
    EXPECT_EQ(TilesHolding(board, *blocker), 0);
    // The pieces around it were never reached.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R R R R", "R . . R", "R . . R", "R R R R"}));

    // Still held after its removal, it is safe to ask and answers no change.
    EXPECT_EQ(blocker->Hit(*board.controller, board.At(1, 1), HitType::ABILITY, bomb.Get()), HitResult::NONE);
}

TEST(RectEntity, HitsThatArriveWhileAHitIsShownFindTheBlockerBusy) {
    test::RecordingView view;
    view.holdPresentations = true;
    Board board = Board::Build({". . .", ". . .", ". . ."}, &view);
    auto blocker = PlaceBlocker(board, 0, 0, 3);
    auto first = host::MakeRef<MarkerAbility>();
    auto second = host::MakeRef<MarkerAbility>();
    auto held = play_tile::HitAsync(board.At(0, 0), *board.controller, HitType::ABILITY, first.Get(), false);
    auto busy = play_tile::HitAsync(board.At(1, 1), *board.controller, HitType::ABILITY, second.Get(), false);
    EXPECT_EQ(blocker->Durability(), 2);
    view.Release();
    EXPECT_EQ(blocker->GetMatchState(), MatchState::READY);
    // The second ability was refused only by the busy blocker, so it counts once shown.
    auto again =
        play_tile::HitAsync(board.At(1, 0), *board.controller, HitType::ABILITY, second.Get(), false);
    view.Release();
    EXPECT_EQ(blocker->Durability(), 1);
}

}  // namespace

namespace {

TEST(RectEntity, ADestroyedSpinHitPieceHitsTheRingTwoTilesWideAroundIt) {
    const std::string row = "R R R R R R R R R";
    Board board = Board::Build({row, row, row, row, row, row, row, row, row});
    auto spin = host::MakeRef<SpinHitPiece>(1, 1, 2, 2);
    board.At(3, 3).SetEntity(spin);
    auto hit = play_tile::HitAsync(board.At(4, 4), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_EQ(spin->GetMatchState(), MatchState::DESTROYED);
    int left = 0;
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            const bool inRing =
                x >= 1 && x <= 6 && y >= 1 && y <= 6 && !(x >= 3 && x <= 4 && y >= 3 && y <= 4);
            const bool hasPiece = board.At(x, y).Piece() != nullptr;
            left += hasPiece ? 1 : 0;
            if (inRing) EXPECT_FALSE(hasPiece) << x << "," << y;
        }
    }
    EXPECT_EQ(left, 81 - 4 - 32);
}

}  // namespace
