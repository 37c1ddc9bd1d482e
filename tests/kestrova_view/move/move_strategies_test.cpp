/*
 * Follows single views through falls, swaps, belt rides, portals and teleports, and checks
 * position, scale, speed and state frame by frame. A test puts a view on a tile, relists it under
 * its target and starts the strategy, so a local position of zero means arrival and one tile is 71
 * units. Before-steps move a view and may leave it FINISHED, the update in the middle may send it
 * on, and after-steps settle it to READY. Interrupted moves are tested too: they must clear the
 * moving flag, answer waiting tasks and return extra views to the pool.
 */
#include "kestrova_view/move/move_strategies.h"

#include <gtest/gtest.h>

#include "kestrova/model/tile.h"
#include "kestrova_view/move/move_scene.h"

namespace move_test {
namespace {

// The frame time in seconds that the expected distances below are worked out with.
constexpr float kFrame = 1.0f / 60;

glm::vec3 PositionOf(EntityView& shown) {
    return shown.Transform().LocalPosition();
}

class MoveStrategies : public MoveScene {
  protected:
    // The speed strategy's first frames of a fall from rest one tile above its tile.
    template <class Strategy>
    Strategy& Fall(EntityView*& shown, Tile& from, Tile& to) {
        auto owned = std::make_unique<Strategy>();
        // Ownership passes to the view on the next line, so the reference is taken first. It stays
        // good only as long as the view keeps its strategy.
        Strategy& strategy = *owned;
        shown = &ViewOn(from, std::move(owned));
        // Must come before the move, which reads the view's offset from the new tile as the way
        // still to go.
        Relist(*shown, from, to);
        static_cast<void>(strategy.Move(view, from, to, MovingReason::MOVE, DrawMode::GAME));
        return strategy;
    }
};

TEST_F(MoveStrategies, AFallAcceleratesToItsCapAndSnapsToTheCentreOnArrival) {
    Build({"R", "."});
    EntityView* shown = nullptr;
    auto& strategy = Fall<SpeedEntityMoveStrategy>(shown, At(0, 1), At(0, 0));
    ASSERT_NEAR(PositionOf(*shown).y, 71, 1e-3);

    Step();
    // Speed is raised before the step is taken: 500 + 2000 / 60 is about 533.3, and a sixtieth of
    // that is about 8.9 units.
    EXPECT_NEAR(PositionOf(*shown).y, 71 - (500 + 2000 * kFrame) * kFrame, 1e-3);  // about 8.9 units
    EXPECT_EQ(strategy.GetMovingState(), MovingState::MOVING);
    const int frames = StepUntil([&] { return strategy.GetMovingState() == MovingState::READY; });
    // By the same sum, six frames cover about 61.7 units and seven about 73.9, so the 71 units are
    // done well before frame 15.
    EXPECT_LE(frames + 1, 15);  // one tile takes less than the quarter second to the cap
    EXPECT_EQ(PositionOf(*shown), glm::vec3(0));
    EXPECT_EQ(strategy.Speed(), strategy.StartDropSpeed);
    EXPECT_EQ(strategy.GetMovingReason(), MovingReason::NONE);

    // A longer fall reaches the cap after 0.25 s and keeps it.
    shown->Transform().SetLocalPosition({0, 710, 0});
    static_cast<void>(strategy.Move(view, At(0, 1), At(0, 0), MovingReason::MOVE, DrawMode::GAME));
    // Each frame adds about 33.3, so 14 frames give about 966.7 and the next one 1000. That sum
    // may be off by rounding, hence the tolerance there and the exact comparison one frame later,
    // once the cap has applied.
    for (int i = 0; i < 14; ++i)
        Step();
    EXPECT_LT(strategy.Speed(), 1000);
    Step();
    EXPECT_NEAR(strategy.Speed(), 1000, 0.01);
    Step();
    EXPECT_EQ(strategy.Speed(), 1000);  // capped
}

TEST_F(MoveStrategies, SwapsAndBeltRidesKeepTheirOwnSpeeds) {
    Build({"R ."});
    At(0, 0).SetEntitySilently(host::MakeRef<TestBelt>(Direction::LEFT, Direction::RIGHT));
    At(1, 0).SetEntitySilently(host::MakeRef<TestBelt>(Direction::LEFT, Direction::RIGHT));
    struct Case {
        const char* name;
        bool belt;
        float firstStep;
        float secondStep;
    };
    // A swap moves at a constant 200, about 3.33 units a frame. A belt gains speed from zero, so
    // its second step of about 1.11 units is twice the first of about 0.56.
    const Case cases[] = {
        {"swap", false, 200 * kFrame, 200 * kFrame},
        {"belt", true, 2000 * kFrame * kFrame, 2 * 2000 * kFrame * kFrame},  // from standstill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<SpeedEntityMoveStrategy>();
        auto& strategy = *owned;
        EntityView& shown = ViewOn(At(0, 0), std::move(owned));
        Relist(shown, At(0, 0), At(1, 0));
        ASSERT_NEAR(PositionOf(shown).x, -71, 1e-3);
        if (c.belt)
            static_cast<void>(strategy.Conveyor(view, At(0, 0), At(1, 0)));
        else
            static_cast<void>(strategy.Move(view, At(0, 0), At(1, 0), MovingReason::SWAP, DrawMode::GAME));
        Step();
        EXPECT_NEAR(PositionOf(shown).x, -71 + c.firstStep, 1e-3);
        Step();
        EXPECT_NEAR(PositionOf(shown).x, -71 + c.firstStep + c.secondStep, 1e-3);
        EXPECT_EQ(strategy.GetMovingState(), MovingState::MOVING);
        shown.DestroySelf();
        // Destroying a view does not take it off the stub's list. Left there, the old entry would
        // be stepped again in the next case.
        TileViewOf(At(1, 0)).views.clear();
    }
}

TEST_F(MoveStrategies, AViewMovedOnInTheFrameOfArrivalKeepsItsSpeedAndStaysFlaggedMoving) {
    Build({"R", ".", "."});
    EntityView* shown = nullptr;
    auto& strategy = Fall<InstantEntityMoveStrategy>(shown, At(0, 2), At(0, 1));
    Entity& piece = *shown->GetEntity();
    EXPECT_TRUE(piece.IsMoving());
    bool movedOn = false;
    float speedAtArrival = 0;
    for (int frame = 0; frame < 60 && !movedOn; ++frame) {
        // Cleared before each step, so a set flag afterwards must come from this very frame.
        At(0, 0).SetChecked(false);
        At(0, 1).SetChecked(false);
        Step([&] {
            // The update is the one place where FINISHED can be seen, and a move started here
            // takes over before the after-step can snap the view and reset its speed.
            if (strategy.GetMovingState() != MovingState::FINISHED) return;
            // The engine lets the piece fall on at once.
            speedAtArrival = strategy.Speed();
            Relist(*shown, At(0, 1), At(0, 0));
            static_cast<void>(strategy.Move(view, At(0, 1), At(0, 0), MovingReason::MOVE, DrawMode::GAME));
            movedOn = true;
        });
        EXPECT_TRUE(piece.IsMoving());
        // While the view moves, the play loop is told to look at its tile again.
        if (!movedOn) EXPECT_TRUE(At(0, 1).IsChecked());
    }
    ASSERT_TRUE(movedOn);
    EXPECT_EQ(strategy.GetMovingState(), MovingState::MOVING);
    // Landing would have put the speed back to its starting value, so an equal speed shows that
    // the two falls joined without a stop.
    EXPECT_EQ(strategy.Speed(), speedAtArrival);
    EXPECT_GT(PositionOf(*shown).y, 0);  // not snapped
    StepUntil([&] { return strategy.GetMovingState() == MovingState::READY; });
    EXPECT_FALSE(piece.IsMoving());
}

TEST_F(MoveStrategies, AViewStoppedInMidFallNoLongerFlagsItsEntityMoving) {
    for (bool destroy : {false, true}) {
        Build({"R", "."});
        EntityView* shown = nullptr;
        Fall<InstantEntityMoveStrategy>(shown, At(0, 1), At(0, 0));
        // Taken before the view is stopped or destroyed, since the flag is read on the entity
        // afterwards.
        Entity& piece = *shown->GetEntity();
        Step();
        ASSERT_TRUE(piece.IsMoving());
        if (destroy)
            shown->DestroySelf();
        else
            shown->StopMove();
        // Left set, the piece would never match again.
        EXPECT_FALSE(piece.IsMoving());
        // A stopped view is still out of the pool, so it is given back here before the board is
        // built again.
        if (!destroy) shown->DestroySelf();
        TileViewOf(At(0, 0)).views.clear();
    }
}

TEST_F(MoveStrategies, TheInstantStrategyFallsStraightDownAndKeepsItsDistanceToTheViewBelow) {
    Build({". R", ". .", ". ."});
    // A diagonal slide from (1, 2) to (0, 1), over a view still 150 units above (0, 0).
    EntityView& below = ViewOn(At(0, 0), std::make_unique<SpeedEntityMoveStrategy>());
    // The height above its own tile is what counts: the view sliding in must start at least as
    // high above its tile as this one does.
    below.Transform().SetLocalPosition({0, 150, 0});
    EntityView* shown = nullptr;
    auto& strategy = Fall<InstantEntityMoveStrategy>(shown, At(1, 2), At(0, 1));
    // Relisting alone leaves it at (71, 71), a world height of 177.5, which is beneath the lower
    // view at 185.5. Raised to 150 it is at 256.5, exactly one tile above.
    EXPECT_EQ(PositionOf(*shown), glm::vec3(0, 150, 0));  // straight above, never nearer than the one below
    Step();
    EXPECT_EQ(strategy.GetMovingState(), MovingState::READY);  // past the centre in x at once
    EXPECT_EQ(PositionOf(*shown), glm::vec3(0));
}

TEST_F(MoveStrategies, APortalShrinksTheViewIntoTheEntranceAndGrowsItOutOfTheExit) {
    // The entrance on (0, 2) drops down; the exit (2, 0) far away takes pieces in moving down.
    Build({"R . .", ". . .", ". . ."});
    // The entrance on the starting tile is what turns this move between distant tiles into a
    // portal passage instead of a straight slide.
    At(0, 2).SetEntitySilently(host::MakeRef<TestEntrance>());
    EntityView* shown = nullptr;
    auto& strategy = Fall<SpeedEntityMoveStrategy>(shown, At(0, 2), At(2, 0));
    ASSERT_EQ(strategy.GetMovingState(), MovingState::PORTAL_IN);
    const glm::vec3 start = PositionOf(*shown);

    float lastScale = 1;
    while (strategy.GetMovingState() == MovingState::PORTAL_IN) {
        Step();
        // The step may have ended the phase and put the view at the exit, where the distance from
        // the start no longer fits the formula below.
        if (strategy.GetMovingState() != MovingState::PORTAL_IN) break;
        // The share of a tile covered so far is what the scale loses: 17.75 units down is a
        // quarter of 71 and leaves a scale of 0.75.
        const float travelled = (start.y - PositionOf(*shown).y) / 71;
        EXPECT_NEAR(shown->Transform().LocalScale().x, 1 - travelled, 1e-4);
        EXPECT_LT(shown->Transform().LocalScale().x, lastScale);
        lastScale = shown->Transform().LocalScale().x;
    }
    ASSERT_EQ(strategy.GetMovingState(), MovingState::PORTAL_OUT);
    EXPECT_EQ(PositionOf(*shown), glm::vec3(0, 35.5f, 0));  // half a tile before the exit's centre
    EXPECT_EQ(shown->Transform().LocalScale(), glm::vec3(0));

    Step();
    // The bounds match a scale of one minus the remaining distance in tiles, which is 0.5 at 35.5
    // units and 0.75 at 17.75. The first step out therefore jumps from zero to over a half.
    EXPECT_GT(shown->Transform().LocalScale().x, 0.5f);
    EXPECT_LT(shown->Transform().LocalScale().x, 0.75f);
    StepUntil([&] { return strategy.GetMovingState() == MovingState::READY; });
    EXPECT_EQ(shown->Transform().LocalScale(), glm::vec3(1));
    EXPECT_EQ(PositionOf(*shown), glm::vec3(0));
}

// A belt whose far end wraps round: the view comes in at (2, 0) from the left while a ghost
// leaves (0, 0) to the right.
class Wraparound : public MoveStrategies {
  protected:
    void SetUp() override {
        Build({"R . ."});
        At(0, 0).SetEntitySilently(host::MakeRef<TestBelt>(Direction::LEFT, Direction::RIGHT));
        At(2, 0).SetEntitySilently(host::MakeRef<TestBelt>(Direction::LEFT, Direction::RIGHT));
        Start();
    }
    // Sets off a new ride from (0, 0) to (2, 0). It can be called again within a test, so it first
    // empties both lists of views from earlier rides. Those views must already be back in the pool
    // for the counts to hold.
    void Start() {
        TileViewOf(At(0, 0)).views.clear();
        TileViewOf(At(2, 0)).views.clear();
        auto owned = std::make_unique<SpeedEntityMoveStrategy>();
        strategy = owned.get();
        shown = &ViewOn(At(0, 0), std::move(owned));
        Relist(*shown, At(0, 0), At(2, 0));
        static_cast<void>(strategy->Conveyor(view, At(0, 0), At(2, 0)));
    }
    // Borrowed from the view and replaced by each Start.
    SpeedEntityMoveStrategy* strategy = nullptr;
    EntityView* shown = nullptr;
};

TEST_F(Wraparound, AGhostLeavesTheStartTileUntilTheViewArrives) {
    ASSERT_EQ(strategy->GetMovingState(), MovingState::CONVEYOR_PORTAL);
    EntityView* ghost = strategy->PortalInView();
    ASSERT_NE(ghost, nullptr);
    // The ghost comes out of the same pool as the view itself, so counting items in use shows
    // whether one was left behind.
    EXPECT_EQ(PieceViewsInUse(), 2u);
    EXPECT_EQ(ghost->Transform().WorldPosition(), glm::vec3(35.5f, 35.5f, 0));  // where the view stood
    EXPECT_EQ(PositionOf(*shown), glm::vec3(-71, 0, 0));                        // one tile before the end

    Step();
    // The ghost moves on to the right, out of its tile, while the view comes in at the far end.
    EXPECT_GT(ghost->Transform().WorldPosition().x, 35.5f);
    StepUntil([&] { return strategy->GetMovingState() == MovingState::READY; });
    EXPECT_EQ(strategy->PortalInView(), nullptr);
    EXPECT_EQ(PieceViewsInUse(), 1u);
}

TEST_F(Wraparound, DestroyingOrMovingTheViewMidwayTakesTheGhostOff) {
    struct Case {
        const char* name;
        std::function<void()> cut;
    };
    const Case cases[] = {
        {"destroyed", [this] { shown->DestroySelf(); }},
        {"stopped", [this] { shown->StopMove(); }},
        {"moved",
         [this] {
             static_cast<void>(strategy->Move(view, At(2, 0), At(1, 0), MovingReason::MOVE, DrawMode::GAME));
         }},
        {"moved along",
         [this] { static_cast<void>(strategy->MoveWithDirection({0, -1}, MovingReason::MOVE)); }},
        {"belt again", [this] { static_cast<void>(strategy->Conveyor(view, At(2, 0), At(0, 0))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already begun a ride, and some cases leave their view alive. Destroying it
        // must take its ghost along too, which the zero count confirms.
        if (shown->IsAlive()) shown->DestroySelf();
        ASSERT_EQ(PieceViewsInUse(), 0u);
        Start();
        Step();
        // Tests false once this particular use of the view has ended, which a raw pointer to a
        // pooled view could not tell.
        host::Lease<EntityView> ghost(strategy->PortalInView());
        ASSERT_TRUE(ghost);
        c.cut();
        EXPECT_FALSE(ghost) << "the ghost is still on the board";
        // A belt ride again to a far tile makes a new ghost of its own, and only that one.
        EXPECT_EQ(PieceViewsInUse(), (shown->IsAlive() ? 1u : 0u) + (strategy->PortalInView() ? 1u : 0u));
    }
}

TEST_F(Wraparound, AGhostReturnedBySomeoneElseIsLeftAlone) {
    EntityView* ghost = strategy->PortalInView();
    // The ghost goes back to the pool behind the strategy's back. On arrival the strategy must
    // notice that and not return it a second time, so just the view itself remains in use.
    ghost->DestroySelf();
    StepUntil([&] { return strategy->GetMovingState() == MovingState::READY; });
    EXPECT_EQ(PieceViewsInUse(), 1u);
}

TEST_F(MoveStrategies, TheWaitStrategyAnswersOnArrival) {
    Build({"R", ".", "."});
    EntityView* shown = nullptr;
    auto owned = std::make_unique<WaitEntityMoveStrategy>();
    auto& strategy = *owned;
    shown = &ViewOn(At(0, 2), std::move(owned));
    Relist(*shown, At(0, 2), At(0, 1));
    // The task is kept, unlike in the other tests, because its completion is what this strategy
    // adds.
    host::Task<> first = strategy.Move(view, At(0, 2), At(0, 1), MovingReason::MOVE, DrawMode::GAME);
    Step();
    EXPECT_FALSE(first.IsDone());

    // A second move answers the first at once and waits itself until arrival.
    Relist(*shown, At(0, 1), At(0, 0));
    host::Task<> second = strategy.Move(view, At(0, 1), At(0, 0), MovingReason::MOVE, DrawMode::GAME);
    EXPECT_TRUE(first.IsDone());
    EXPECT_FALSE(second.IsDone());
    StepUntil([&] { return second.IsDone(); });
    EXPECT_EQ(strategy.GetMovingState(), MovingState::READY);

    // Destroyed on the way, a move still answers.
    shown->Transform().SetLocalPosition({0, 71, 0});
    host::Task<> third = strategy.Move(view, At(0, 1), At(0, 0), MovingReason::MOVE, DrawMode::GAME);
    Step();
    shown->DestroySelf();
    // A caller awaiting the move would otherwise hang for good once the view is gone.
    EXPECT_TRUE(third.IsDone());
}

TEST_F(MoveStrategies, AMoveNobodyCanSeeIsThereAtOnce) {
    Build({"R", "."});
    // Both ends of the move are hidden here, so there is nothing to animate: the task is done and
    // the view in place before any frame runs.
    At(0, 0).SetVisible(false);
    At(0, 1).SetVisible(false);
    auto owned = std::make_unique<WaitEntityMoveStrategy>();
    auto& strategy = *owned;
    EntityView& shown = ViewOn(At(0, 1), std::move(owned));
    Relist(shown, At(0, 1), At(0, 0));
    host::Task<> move = strategy.Move(view, At(0, 1), At(0, 0), MovingReason::MOVE, DrawMode::GAME);
    EXPECT_TRUE(move.IsDone());
    EXPECT_EQ(PositionOf(shown), glm::vec3(0));
    Step();
    // The state still takes a frame to settle, although position and task were finished at once.
    EXPECT_EQ(strategy.GetMovingState(), MovingState::READY);
}

TEST_F(MoveStrategies, ATeleportChecksItsTileOnTheNextFrameOnly) {
    Build({"R", "."});
    auto owned = std::make_unique<TeleportEntityMoveStrategy>();
    auto& strategy = *owned;
    EntityView& shown = ViewOn(At(0, 1), std::move(owned));
    Relist(shown, At(0, 1), At(0, 0));
    // Cleared before the move so that the flag found after the first step can be traced to the
    // strategy. It is cleared again before the second step to show that the check happens once.
    At(0, 0).SetChecked(false);
    EXPECT_TRUE(strategy.Move(view, At(0, 1), At(0, 0), MovingReason::MOVE, DrawMode::GAME).IsDone());
    EXPECT_EQ(PositionOf(shown), glm::vec3(0));
    Step();
    EXPECT_TRUE(At(0, 0).IsChecked());
    At(0, 0).SetChecked(false);
    Step();
    EXPECT_FALSE(At(0, 0).IsChecked());
    EXPECT_EQ(strategy.GetMovingState(), MovingState::READY);
}

TEST(EntityMoveUtility, SidesGiveTheirDirections) {
    struct Case {
        Direction side;
        Vector2 out, in;
    };
    // Going in through a side is the reverse of going out through it: out by DOWN is (0, -1), and
    // in by DOWN is (0, 1). Diagonals and NONE have no side to pass through and give zero both
    // ways.
    const Case cases[] = {
        {Direction::DOWN, {0, -1}, {0, 1}},   {Direction::LEFT, {-1, 0}, {1, 0}},
        {Direction::UP, {0, 1}, {0, -1}},     {Direction::RIGHT, {1, 0}, {-1, 0}},
        {Direction::UP_LEFT, {0, 0}, {0, 0}}, {Direction::NONE, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vector2 out = EntityMoveUtility::GetOutDirection(c.side);
        const Vector2 in = EntityMoveUtility::GetInDirection(c.side);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(in.x, c.in.x);
        EXPECT_EQ(in.y, c.in.y);
    }
}

}  // namespace
}  // namespace move_test
