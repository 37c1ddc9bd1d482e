// A board drawn by the play view whose pieces move as the game's do: the instant strategy with a
// landing bounce, all bounces of the level sharing one manager.

#include <gtest/gtest.h>

#include "kestrova/model/tile.h"
#include "kestrova_view/move/move_components.h"
#include "kestrova_view/move/move_strategies.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

// Shared at namespace scope because the components are created deep inside the board's strategies,
// where a test has no handle on them. SetUp must clear it, or distances would carry over from the
// previous test.
std::vector<int> bounces;

// Stands in for the tween: a landing is noted with the distance counted so far, and with no tween
// started there is nothing to stop.
class CountingBounce : public BounceTweenEntityMoveComponent {
  public:
    using BounceTweenEntityMoveComponent::BounceTweenEntityMoveComponent;
    void CreateBounceTween(IPlayGameView&, Vector2) override { bounces.push_back(moveDistance); }
    void StopBounce() override {}
};

class BouncingInitializer : public test::TestInitializer {
  public:
    std::unique_ptr<IEntityMoveStrategy> CreateEntityMoveStrategy() override {
        auto inner = std::make_unique<InstantEntityMoveStrategy>();
        CompositeEntityMoveStrategy::Components components;
        // The component keeps working with the inner strategy, so it is built from the reference
        // before the pointer is moved into the composite. Moving a unique_ptr does not move the
        // object it points to.
        components.push_back(std::make_unique<CountingBounce>(*inner, manager));
        return std::make_unique<CompositeEntityMoveStrategy>(std::move(inner), std::move(components));
    }
    // Held by the initializer, so the strategies it creates pass the same manager to their
    // bounces.
    host::Ref<BounceTweenEntityMoveComponentManager> manager =
        host::MakeRef<BounceTweenEntityMoveComponentManager>();
};

// Rows read from the top down, so y = 1 is "R R B Y". Tapping (0, 1) hits the reds at (0, 1), (1,
// 1) and (0, 2).
const std::vector<std::string> kRows{"C C C C", "R B G Y", "R R B Y", "G B G Y"};

class BoardMotion : public ViewScene {
  protected:
    void SetUp() override {
        bounces.clear();
        Load(kRows, {.creatorCycle = {3, 1},
                     .makeInitializer = [] { return std::make_unique<BouncingInitializer>(); }});
    }
    // Reads the flag on the entities rather than the state of the views, since the flag is what
    // the model sees.
    bool AnyMoving() const {
        for (const auto& tile : board->controller->Tiles()) {
            for (const auto& entity : tile->Entities().List()) {
                if (entity->IsMoving()) return true;
            }
        }
        return false;
    }
};

TEST_F(BoardMotion, FallingPiecesHoldTheTurnUntilTheyLandAtTheirTiles) {
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(board->Tap(0, 1));  // three reds
    int movingFrames = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Frame();
        // Frames before the fall starts or after it ends say nothing about the turn, so they are
        // skipped. The count checked after the loop keeps the test from passing without any
        // movement.
        if (!AnyMoving()) continue;
        ++movingFrames;
        EXPECT_NE(board->Top(), GameStateIndex::READY) << "the turn ended with a piece still falling";
    }
    EXPECT_GT(movingFrames, 5);  // the pieces take frames to fall
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(AnyMoving());
    ExpectViewsMatchBoard();
    for (const auto& tile : board->controller->Tiles()) {
        for (const auto& entity : tile->Entities().List()) {
            EntityView* shown = view->GetTileView(*tile)->GetEntityView(*entity);
            ASSERT_NE(shown, nullptr);
            // A tile view is the parent of its pieces, so a local position of zero means the piece
            // sits exactly on its tile.
            EXPECT_EQ(shown->Transform().LocalPosition(), glm::vec3(0)) << tile->ToString();
            EXPECT_EQ(shown->Transform().LocalScale(), glm::vec3(1)) << tile->ToString();
        }
    }
    // Every piece that fell bounced once on landing, by at least one tile.
    ASSERT_FALSE(bounces.empty());
    for (int distance : bounces)
        EXPECT_GE(distance, 1);
    // The streamed message is evaluated only when the expectation fails, and then the list has a
    // first entry.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
}

TEST_F(BoardMotion, LeavingInMidFallReturnsEveryView) {
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(board->Tap(0, 1));
    // Stops at the first frame with a moving piece. The assertion after it tells that apart from
    // running out of frames.
    for (int frame = 0; frame < 120 && !AnyMoving(); ++frame)
        Frame();
    ASSERT_TRUE(AnyMoving());
    // One more frame puts the views well on their way before the scene is left, so strategies are
    // cut off in the middle of their work.
    Frame();
    Leave();
    Frames(3);
    EXPECT_EQ(ViewsInUse(), 0u);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
}

}  // namespace
