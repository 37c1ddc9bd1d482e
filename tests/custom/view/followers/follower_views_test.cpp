/*
 * Calls the hooks of follower views directly on a one-tile board and reads back sprite names,
 * animator states, effects, scale and drop locks. A test makes a view for an entity with Make,
 * steps time with Frames or Seconds and then looks at the scene. What a hit starts can outlast the
 * task it returns, so the two are checked apart.
 */
#include "custom/view/followers/follower_views.h"

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/view/support/entity_view_scene.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/support/board_fixture.h"
#include "ui/effects/effect_handler.h"

namespace {

using namespace custom::view;
using kestrova::DrawMode;
using kestrova::HitType;
using Names = std::set<std::string>;

class FollowerViewsTest : public view_test::EntityViewScene {
  protected:
    // GoogleTest builds the fixture anew for each test, so hit counts and locks do not leak
    // between tests. The board is declared before the tile because the reference is taken from it
    // during initialisation.
    test::Board board = test::Board::Build({"."});
    kestrova::Tile& tile = board.At(0, 0);
    host::Ref<custom::CustomFollowerBlockerPiece> top = host::MakeRef<custom::CustomFollowerBlockerPiece>();

    static std::string StateOf(CustomFollowerBlockerPieceView& view) {
        return view.animator->GetAnimator()->CurrentState();
    }
};

TEST_F(FollowerViewsTest, EachBankedHitSpinsTheTopFasterUnderOneSparkAndHoldsItsTileAMoment) {
    auto& view = Make<CustomFollowerBlockerPieceView>(&tile, *top);
    Frames(1);
    EXPECT_EQ(StateOf(view), "idle");
    EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), "spinning_top");

    struct Case {
        int hitCount;
        const char* state;
    };
    // Out of the table's range the top keeps spinning as it did, yet sparks and holds its tile.
    const Case cases[] = {{1, "1st"}, {3, "3rd"}, {5, "5th"}, {7, "5th"}};
    // The rows share one view and their order matters: 7 expects "5th" because the row with 5 has
    // just left the top in that state.
    for (const auto& c : cases) {
        top->hitCount = c.hitCount;
        auto hit = view.OnHit(*playView, tile, *top, HitType::MATCH);
        // The task is already done when OnHit returns, while the drop lock still has time to run;
        // awaiting the hit does not wait out the lock.
        EXPECT_TRUE(hit.IsDone());
        Frames(1);
        EXPECT_EQ(StateOf(view), c.state) << c.hitCount;
        EXPECT_EQ(EffectsOf("HitFollower"), 1u) << c.hitCount;
        EXPECT_EQ(view.HitFollowerEffect()->GetNode().Parent(), &view.GetNode());
        EXPECT_TRUE(tile.IsLockedDrop());
        Seconds(0.12);
        EXPECT_FALSE(tile.IsLockedDrop());
    }
    // Back in the pool, the view takes its spark with it.
    view.DestroySelf();
    Frames(1);
    EXPECT_EQ(EffectsOf("HitFollower"), 0u);
}

TEST_F(FollowerViewsTest, AViewGoingBackMidHitLeavesNoDropLockBehind) {
    auto& view = Make<CustomFollowerBlockerPieceView>(&tile, *top);
    top->hitCount = 2;
    EXPECT_TRUE(view.OnHit(*playView, tile, *top, HitType::MATCH).IsDone());
    EXPECT_TRUE(tile.IsLockedDrop());
    // No time is stepped after the hit, so the lock cannot have run out by itself: giving the view
    // back has to release it.
    view.DestroySelf();
    EXPECT_FALSE(tile.IsLockedDrop());
}

TEST_F(FollowerViewsTest, ATopThatReachesItsBoxWaitsThenFliesShrinking) {
    auto& view = Make<CustomFollowerBlockerPieceView>(&tile, *top);
    Frames(1);
    const glm::vec3 goal{300, 500, 7};
    auto flight = view.OnAchieveMission(*playView, goal, &tile, top.Get());
    Frames(1);
    EXPECT_EQ(StateOf(view), "goal");
    // One frame and 0.4 s in, the top has not moved at all; about 2 s in, it has landed.
    Seconds(0.4);
    EXPECT_EQ(view.GetNode().WorldPosition(), glm::vec3(0));
    Seconds(1.6);
    ASSERT_TRUE(flight.IsDone());
    // The landing point takes x and y from the goal but not its depth: a goal at z 7 ends at z 0.
    EXPECT_NEAR(glm::distance(view.GetNode().WorldPosition(), glm::vec3(300, 500, 0)), 0, 1e-3);
    EXPECT_NEAR(view.GetNode().LocalScale().x, 0.56f, 1e-4);
}

TEST_F(FollowerViewsTest, AsAGoalIconTheTopUsesItsIconAndStandsStill) {
    // A goal icon stands on no tile, so the view must accept null here; the draw mode selects the
    // sprite and state.
    auto& view = Make<CustomFollowerBlockerPieceView>(nullptr, *top, DrawMode::MISSION_FOR_PLACEMENT);
    Frames(1);
    EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), "spinning_top_mission");
    EXPECT_EQ(StateOf(view), "mission");
}

TEST_F(FollowerViewsTest, GoalsSendersAndReceiversShowWhatTheyAre) {
    const std::pair<int, const char*> goals[] = {{0, "spinning_top_box"}, {1, "moveroad_goal"}};
    for (const auto& [display, sprite] : goals) {
        auto goal = host::MakeRef<kestrova::FollowerGoal>(display);
        auto& view = Make<CustomFollowerGoalView>(&tile, *goal);
        EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), sprite);
        view.DestroySelf();
    }
    // A colour shows one child by name, and NO_COLOR shows none.
    const std::pair<kestrova::ColorIndex, Names> senders[] = {{custom::CustomColorIndex::PURPLE, {"purple"}},
                                                              {kestrova::ColorIndex::RANDOM, {"random"}},
                                                              {kestrova::ColorIndex::NO_COLOR, {}}};
    for (const auto& [colour, shown] : senders) {
        auto sender = host::MakeRef<kestrova::FollowerSenderPiece>(colour);
        auto& view = Make<CustomFollowerSenderPieceView>(&tile, *sender);
        EXPECT_EQ(Shown(view.GetNode()), shown) << colour.Value();
        view.DestroySelf();
    }
    auto receiver = host::MakeRef<kestrova::FollowerReceiverPiece>();
    auto& view = Make<CustomFollowerReceiverPieceView>(&tile, *receiver);
    auto hit = view.OnHit(*playView, tile, *receiver, HitType::MATCH);
    Seconds(0.35);
    EXPECT_TRUE(hit.IsDone());
    EXPECT_NEAR(view.GetNode().LocalScale().x, 0, 1e-5);
}

}  // namespace
