/*
 * Tests the components that ride along with a move strategy: the landing bounce, which counts
 * fallen tiles, and the shared speed of a column. Pieces are built as composites of an instant
 * strategy and a recording bounce, registered with one manager per test. A move first relists the
 * view under its target tile and then tells the strategy, after which frames are stepped until the
 * strategy is READY again. The two column-walk tests skip views and register components with the
 * managers by hand.
 */
#include "kestrova_view/move/move_components.h"

#include <gtest/gtest.h>

#include "kestrova/model/tile.h"
#include "kestrova_view/move/move_scene.h"
#include "kestrova_view/move/move_strategies.h"

namespace move_test {
namespace {

// Writes down the distance of each landing bounce.
class RecordingBounce : public BounceTweenEntityMoveComponent {
  public:
    using BounceTweenEntityMoveComponent::BounceTweenEntityMoveComponent;
    // Runs at landing, so the value stored is the final count, including what pieces further down
    // passed up.
    void CreateBounceTween(IPlayGameView&, Vector2) override { bounces.push_back(moveDistance); }
    void StopBounce() override {}
    std::vector<int> bounces;
};

class MoveComponents : public MoveScene {
  protected:
    // A view moved as the game moves its pieces: the instant strategy with a bounce component.
    struct Piece {
        // Borrowed pointers: the view is given the composite, which in turn is given the bounce.
        // They may be used only while the view still holds its strategy.
        EntityView* shown = nullptr;
        CompositeEntityMoveStrategy* strategy = nullptr;
        RecordingBounce* bounce = nullptr;
    };
    Piece PieceOn(Tile& tile) {
        auto inner = std::make_unique<InstantEntityMoveStrategy>();
        auto bounce = std::make_unique<RecordingBounce>(*inner, manager);
        Piece piece;
        // The raw pointer has to be read before the bounce is moved into the component list, and
        // the same goes for the composite below.
        piece.bounce = bounce.get();
        CompositeEntityMoveStrategy::Components components;
        components.push_back(std::move(bounce));
        auto composite =
            std::make_unique<CompositeEntityMoveStrategy>(std::move(inner), std::move(components));
        piece.strategy = composite.get();
        piece.shown = &ViewOn(tile, std::move(composite));
        return piece;
    }
    void Move(Piece& piece, Tile& from, Tile& to, MovingReason reason = MovingReason::MOVE) {
        // The strategy works in the parent's local space, so the view must already hang under the
        // target tile when the move begins.
        Relist(*piece.shown, from, to);
        if (reason == MovingReason::CONVEYOR)
            static_cast<void>(piece.strategy->Conveyor(view, from, to));
        else
            static_cast<void>(piece.strategy->Move(view, from, to, reason, DrawMode::GAME));
    }
    bool AtRest(const std::vector<Piece*>& pieces) const {
        for (const Piece* piece : pieces) {
            // READY comes after FINISHED, so a piece that has arrived but not yet been through its
            // after-step still counts as moving.
            if (piece->strategy->GetMovingState() != MovingState::READY) return false;
        }
        return true;
    }
    // Adds up the components listed under the board's tiles. A tile may have no list at all, which
    // the null check covers.
    std::size_t Registered() const {
        std::size_t count = 0;
        for (const auto& tile : board.controller->Tiles()) {
            if (const auto* list = manager->Components(tile.Get())) count += list->size();
        }
        return count;
    }

    host::Ref<BounceTweenEntityMoveComponentManager> manager =
        host::MakeRef<BounceTweenEntityMoveComponentManager>();
};

TEST_F(MoveComponents, PiecesAboveALandingPieceBounceAtLeastAsHard) {
    Build({".", ".", ".", ".", "."});
    // The bottom piece falls 3 tiles, the two above it 1 tile each, from higher up the column.
    Piece bottom = PieceOn(At(0, 3));
    Piece middle = PieceOn(At(0, 2));
    // The tile still has the piece made for the bottom view, so this second view shows the same
    // entity. That does no harm here, because distances are counted per strategy.
    Piece top = PieceOn(At(0, 3));
    Move(bottom, At(0, 3), At(0, 0));
    Move(middle, At(0, 2), At(0, 1));
    Move(top, At(0, 3), At(0, 2));
    // The three moves were issued before any frame ran, so the pieces fall together and the short
    // falls land while the count from below matters.
    StepUntil([&] { return AtRest({&bottom, &middle, &top}); });
    EXPECT_EQ(bottom.bounce->bounces, std::vector<int>{3});
    // Its own fall is 1 tile and the one below it 3. The larger value wins and the two are not
    // added, which would give 4.
    EXPECT_EQ(middle.bounce->bounces, std::vector<int>{3});
    EXPECT_EQ(top.bounce->bounces, std::vector<int>{3});
    EXPECT_EQ(top.bounce->moveDistance, 0);  // a bounce resets the count
}

TEST_F(MoveComponents, APortalPassageCountsOnePlusTheFallAfterIt) {
    Build({"R . .", ". . .", ". . .", ". . ."});
    At(0, 3).SetEntitySilently(host::MakeRef<TestEntrance>());
    Piece piece = PieceOn(At(0, 3));
    // Column and row each differ by 2. Counted by tiles, the passage plus the last fall would make
    // 5 instead of 2.
    Move(piece, At(0, 3), At(2, 1));  // four tiles apart
    bool fellOn = false;
    for (int frame = 0; frame < 300 && !AtRest({&piece}); ++frame) {
        Step([&] {
            // FINISHED is visible only between the before-step and the after-step. Moving on in
            // that gap keeps the piece from landing at (2, 1), hence a single bounce. The flag
            // stops a second move when it finishes again at (2, 0).
            if (fellOn || piece.strategy->GetMovingState() != MovingState::FINISHED) return;
            Move(piece, At(2, 1), At(2, 0));
            fellOn = true;
        });
    }
    ASSERT_TRUE(fellOn);
    EXPECT_EQ(piece.bounce->bounces, std::vector<int>{2});
}

TEST_F(MoveComponents, ABeltRideLandsWithoutABounceAndKeepsTheDistance) {
    Build({". .", "R ."});
    At(0, 1).SetEntitySilently(host::MakeRef<TestBelt>(Direction::LEFT, Direction::RIGHT));
    At(1, 1).SetEntitySilently(host::MakeRef<TestBelt>(Direction::LEFT, Direction::RIGHT));
    Piece piece = PieceOn(At(0, 1));
    // A count left from an earlier fall. The ride must neither use it up nor add to it, so the
    // one-tile drop afterwards lands with 2 + 1 = 3.
    piece.bounce->moveDistance = 2;
    Move(piece, At(0, 1), At(1, 1), MovingReason::CONVEYOR);
    StepUntil([&] { return AtRest({&piece}); });
    EXPECT_TRUE(piece.bounce->bounces.empty());
    EXPECT_EQ(piece.bounce->moveDistance, 2);
    Move(piece, At(1, 1), At(1, 0));
    StepUntil([&] { return AtRest({&piece}); });
    EXPECT_EQ(piece.bounce->bounces, std::vector<int>{3});
}

TEST_F(MoveComponents, AMovedAndDestroyedViewLeavesNothingRegistered) {
    Build({"R", ".", "."});
    Piece stopped = PieceOn(At(0, 2));
    Piece destroyed = PieceOn(At(0, 1));
    // Creating the view is enough to register its bounce, before any move.
    EXPECT_EQ(Registered(), 2u);
    Move(stopped, At(0, 2), At(0, 1));
    Move(destroyed, At(0, 1), At(0, 0));
    Step();
    // Both ways of ending a move early have to take the component off its tile, or the manager
    // would keep a pointer to a component that may be gone.
    stopped.shown->StopMove();
    destroyed.shown->DestroySelf();
    EXPECT_EQ(Registered(), 0u);
    // Moved again, a stopped view registers under its new tile.
    Move(stopped, At(0, 1), At(0, 0));
    EXPECT_EQ(Registered(), 1u);
    ASSERT_NE(manager->Components(&At(0, 0)), nullptr);
    EXPECT_EQ(manager->Components(&At(0, 0))->size(), 1u);

    // Unlisted removals and null tiles change nothing.
    manager->RemoveStrategy(&At(0, 2), stopped.bounce);
    manager->AddStrategy(nullptr, stopped.bounce);
    EXPECT_EQ(Registered(), 1u);
}

TEST_F(MoveComponents, ColumnWalksEndOnALoopOfTiles) {
    // Two tiles that feed each other, as portals or gravity may make them.
    Build({".", "."});
    At(0, 0).SetEntitySilently(host::MakeRef<TestEntrance>());
    At(0, 1).SetEntitySilently(host::MakeRef<TestExit>());
    // The links depend on the entities of both tiles, so they are worked out after both portals
    // are placed. The assertions below prove that the loop exists; without it the walks would end
    // by themselves.
    for (Tile* tile : {&At(0, 0), &At(0, 1)})
        tile->CalculateRiseDirectionTiles();
    ASSERT_EQ(At(0, 0).RiseDirectionTiles(), TileLinks{&At(0, 1)});
    ASSERT_EQ(At(0, 1).RiseDirectionTiles(), TileLinks{&At(0, 0)});

    SpeedEntityMoveStrategy lowInner, highInner;
    // Built on the stack and registered by hand, with no view involved. The inner strategies are
    // declared first so that they outlive the components that refer to them.
    RecordingBounce low(lowInner, manager), high(highInner, manager);
    manager->AddStrategy(&At(0, 0), &low);
    manager->AddStrategy(&At(0, 1), &high);
    // The walk goes from (0, 0) to (0, 1) and would then return to its start. Reaching the next
    // line at all is half of the test.
    manager->SendMoveDistance(view, 4, &At(0, 0));
    EXPECT_EQ(low.moveDistance, 4);
    EXPECT_EQ(high.moveDistance, 4);

    auto speeds = host::MakeRef<SameSpeedEntityMoveComponentManager>();
    SameSpeedEntityMoveComponent lowSpeed(lowInner, speeds), highSpeed(highInner, speeds);
    speeds->AddStrategy(&At(0, 0), &lowSpeed);
    speeds->AddStrategy(&At(0, 1), &highSpeed);
    lowInner.SetSpeed(300);
    highInner.SetSpeed(300);
    speeds->UpdateSpeed(*board.controller, view, &At(0, 0));  // nothing moves anywhere
    // Starts from the other tile this time. Both speeds were 300, so 650 on each shows that the
    // walk covered the loop once before it ended.
    speeds->SendSpeed(view, 650, &At(0, 1));
    EXPECT_EQ(lowInner.Speed(), 650);
    EXPECT_EQ(highInner.Speed(), 650);
    // The manager belongs to the fixture and outlives these locals, so its pointers to them must
    // go before the test returns.
    manager->RemoveStrategy(&At(0, 0), &low);
    manager->RemoveStrategy(&At(0, 1), &high);
}

TEST_F(MoveComponents, TheLowestMovingPieceSetsTheSpeedOfThoseAboveIt) {
    Build({".", ".", ".", "."});
    auto speeds = host::MakeRef<SameSpeedEntityMoveComponentManager>();
    SpeedEntityMoveStrategy inner[4];
    std::vector<std::unique_ptr<SameSpeedEntityMoveComponent>> components;
    for (int y = 0; y < 4; ++y) {
        components.push_back(std::make_unique<SameSpeedEntityMoveComponent>(inner[y], speeds));
        speeds->AddStrategy(&At(0, y), components.back().get());
        // Speeds start at 100, 200, 300 and 400, all different, so a speed that was passed on
        // cannot be mistaken for a piece's own. Only the pieces from y = 1 up are set moving.
        inner[y].SetSpeed(100.0f * (y + 1));
        if (y > 0) static_cast<void>(inner[y].MoveWithDirection({0, -1}, MovingReason::MOVE));
    }
    // Set after the moves have begun, so the lowest moving piece is now the fastest and the 300
    // and 400 above it must be replaced.
    inner[1].SetSpeed(700);
    speeds->UpdateSpeed(*board.controller, view, &At(0, 0));
    EXPECT_EQ(inner[0].Speed(), 100);  // at rest, below the one that moves
    EXPECT_EQ(inner[1].Speed(), 700);
    EXPECT_EQ(inner[2].Speed(), 700);
    EXPECT_EQ(inner[3].Speed(), 700);
}

}  // namespace
}  // namespace move_test
