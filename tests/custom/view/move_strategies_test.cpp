/*
 * Drives the falling, swapping and landing motion of pieces on a small loaded board.
 * GameMotionInitializer gives that board the real move strategies, and the tests reach them back
 * through a piece's view: the view holds a composite, which holds the speed strategy and, as its
 * first component, the landing bounce. Some tests let the board play frame by frame, while others
 * set a reason, speed or distance by hand and call a single step. The last test needs no board and
 * compares an installed strategy with the tuning.
 */
#include <gtest/gtest.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/view/move/custom_move_strategies.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace custom::view;
using kestrova::MovingState;
using kestrova::view::CompositeEntityMoveStrategy;

class GameMotionInitializer : public test::TestInitializer {
  public:
    std::unique_ptr<kestrova::IEntityMoveStrategy> CreateEntityMoveStrategy() override {
        return CreateGameEntityMoveStrategy(manager);
    }
    // One manager is passed to every strategy this initializer creates, and the Ref keeps it alive
    // as long as the initializer itself.
    host::Ref<kestrova::view::BounceTweenEntityMoveComponentManager> manager =
        host::MakeRef<kestrova::view::BounceTweenEntityMoveComponentManager>();
};

class GameMotion : public view_test::ViewScene {
  protected:
    void SetUp() override {
        Load({"C C C C", "R B G Y", "R R B Y", "G B G Y"},
             {.creatorCycle = {3, 1},
              .makeInitializer = [] { return std::make_unique<GameMotionInitializer>(); }});
    }
    // The tile must hold an entity on the PIECE layer, because the result of GetEntity is
    // dereferenced here.
    kestrova::view::EntityView& ViewAt(int x, int y) {
        auto& tile = board->At(x, y);
        return *TileAt(x, y).GetEntityView(*tile.GetEntity(kestrova::Layer::PIECE));
    }
    // The cast is to a reference, so a view with another kind of strategy throws std::bad_cast and
    // fails the test at once.
    static CompositeEntityMoveStrategy& Composite(kestrova::view::EntityView& view) {
        return dynamic_cast<CompositeEntityMoveStrategy&>(*view.MoveStrategy());
    }
    // Relies on the bounce being the first component; at(0) throws if the composite has none.
    static CustomBounceTweenEntityMoveComponent& Bounce(kestrova::view::EntityView& view) {
        return dynamic_cast<CustomBounceTweenEntityMoveComponent&>(*Composite(view).GetComponents().at(0));
    }
};

TEST_F(GameMotion, FallingPiecesGainSpeedByAccelerationAndByAFrameShareUpToTheEndSpeed) {
    ASSERT_TRUE(Settle());
    const auto& tuning = custom::GameParametersManager::Instance();
    ASSERT_TRUE(board->Tap(0, 1));  // three reds: the pieces above fall
    const double dt = 1.0 / 60;
    int checked = 0;
    // Speed of each strategy in the frame before, kept only while it is moving. A strategy seen
    // moving for the first time has no entry, so its starting speed is recorded but not compared.
    std::map<const kestrova::IEntityMoveStrategy*, float> last;
    for (int frame = 0; frame < 240; ++frame) {
        Frame();
        for (const auto& tile : board->controller->Tiles()) {
            auto* tileView = view->GetTileView(*tile);
            for (const auto& shown : tileView->VisibleViews()) {
                const auto* strategy = shown->MoveStrategy();
                if (!strategy || strategy->GetMovingState() != MovingState::MOVING) {
                    // A stopped strategy is forgotten, or the first frame of its next fall would
                    // be compared with the last frame of this one.
                    if (strategy) last.erase(strategy);
                    continue;
                }
                const float speed = strategy->Speed();
                EXPECT_LE(speed, tuning.endDropSpeed + 1e-3f);
                if (auto before = last.find(strategy); before != last.end()) {
                    // Acceleration is added first, then the 1.5 percent share, and the end speed
                    // caps the result. For example, a speed of 10 with an acceleration of 60 and a
                    // cap of 20 gives 10 + 1 = 11, then 11 * 1.015 = 11.165.
                    const float expected = std::min(
                        tuning.endDropSpeed,
                        std::min(tuning.endDropSpeed, before->second + float(dt) * tuning.dropAcceleration) *
                            1.015f);
                    EXPECT_NEAR(speed, expected, 0.5f);
                    ++checked;
                }
                last[strategy] = speed;
            }
        }
    }
    // Guards against a run in which no piece moved for two frames in a row, where the loop would
    // pass without comparing a speed.
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(Settle());
    ExpectViewsMatchBoard();
}

TEST_F(GameMotion, ASwapKeepsItsSpeed) {
    ASSERT_TRUE(Settle());
    auto& strategy = Composite(ViewAt(1, 1)).Strategy();
    auto& speedy = dynamic_cast<CustomInstantEntityMoveStrategy&>(strategy);
    speedy.SetMovingReason(kestrova::MovingReason::SWAP);
    speedy.SetSpeed(speedy.SwapSpeed);
    speedy.BeforeGameUpdate(*board->controller, *view, TileAt(1, 1));
    EXPECT_FLOAT_EQ(speedy.Speed(), speedy.SwapSpeed);
    // Only the reason changes between the two calls, so the different result is due to it alone. A
    // swap leaves the speed as it is, while a move takes the frame share: 10 would become 10.15.
    speedy.SetMovingReason(kestrova::MovingReason::MOVE);
    speedy.BeforeGameUpdate(*board->controller, *view, TileAt(1, 1));
    EXPECT_FLOAT_EQ(speedy.Speed(), speedy.SwapSpeed * 1.015f);
}

TEST_F(GameMotion, ALandingSquashesAndRecoilsAgainstTheFallByTheTuningCurve) {
    ASSERT_TRUE(Settle());
    const auto& bounces = custom::GameParametersManager::Instance().bounces;
    ASSERT_FALSE(bounces.empty());
    auto& piece = ViewAt(2, 2);
    auto& node = piece.GetNode();
    auto& bounce = Bounce(piece);

    struct Case {
        int distance;
        bool recoils;  // the shipped curves are zero at both ends of the range
    };
    for (const Case c : {Case{1, false}, Case{4, true}, Case{9, false}, Case{20, false}}) {
        // The distance is set by hand in place of a real fall, so that each case picks its own
        // point on the curves.
        bounce.moveDistance = c.distance;
        bounce.CreateBounceTween(*view, {0, -3});
        // Both start at the rest pose, height 0 and scale 1, so they record only how far the piece
        // departs from it.
        float highest = 0;
        float narrowest = 1;
        for (int frame = 0; frame < 30; ++frame) {
            app.RunFrame();
            highest = std::max(highest, node.LocalPosition().y);
            narrowest = std::min(narrowest, node.LocalScale().y);
        }
        EXPECT_LT(narrowest, 1.0f) << c.distance;
        EXPECT_EQ(highest > 1.0f, c.recoils) << c.distance << " rose " << highest;
        EXPECT_LT(highest, 71 * 0.3f + 1e-3f);
        // The tween has to finish within the 30 frames, because the next case uses the same piece
        // and measures from rest.
        EXPECT_FALSE(bounce.BounceTween().IsActive());
        EXPECT_NEAR(node.LocalPosition().y, 0, 1e-3) << c.distance;
        EXPECT_NEAR(node.LocalScale().y, 1, 1e-4) << c.distance;
    }
}

TEST_F(GameMotion, ANewMoveStopsTheBounceWhereItStands) {
    ASSERT_TRUE(Settle());
    auto& piece = ViewAt(2, 2);
    auto& bounce = Bounce(piece);
    bounce.moveDistance = 4;
    bounce.CreateBounceTween(*view, {0, -1});
    Frames(5);
    // The bounce must still be running here, or the last check would pass with nothing to stop.
    ASSERT_TRUE(bounce.BounceTween().IsActive());
    Run(piece.Move(*view, board->At(2, 2), board->At(2, 3), kestrova::MovingReason::MOVE));
    EXPECT_FALSE(bounce.BounceTween().IsActive());
}

TEST(GameMoveStrategies, TheGameInitializerAnswersThemOnceTheViewHasInstalledThem) {
    host::App app;
    custom::CustomGameInitializer bare;
    // Asked before the install, the initializer answers null, so this check has to stay ahead of
    // InstallEntityMoveStrategies.
    EXPECT_EQ(bare.CreateEntityMoveStrategy(), nullptr);
    InstallEntityMoveStrategies(app);
    custom::CustomGameInitializer initializer;
    auto first = initializer.CreateEntityMoveStrategy();
    auto second = initializer.CreateEntityMoveStrategy();
    auto* composite = dynamic_cast<CompositeEntityMoveStrategy*>(first.get());
    ASSERT_NE(composite, nullptr);
    // Each call builds a new strategy. Speed and moving reason are kept in the strategy, so two
    // pieces sharing one would disturb each other's motion.
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(dynamic_cast<CustomInstantEntityMoveStrategy*>(&composite->Strategy()), nullptr);
    ASSERT_EQ(composite->GetComponents().size(), 1u);
    EXPECT_NE(dynamic_cast<CustomBounceTweenEntityMoveComponent*>(composite->GetComponents()[0].get()),
              nullptr);
    const auto& tuning = custom::GameParametersManager::Instance();
    auto& falling = dynamic_cast<CustomInstantEntityMoveStrategy&>(composite->Strategy());
    EXPECT_EQ(falling.EndDropSpeed, tuning.endDropSpeed);
    EXPECT_EQ(falling.StartDropSpeed, tuning.startDropSpeed);
    EXPECT_EQ(falling.DropAcceleration, tuning.dropAcceleration);
}

}  // namespace
