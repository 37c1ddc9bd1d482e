// The play view's pacing of abilities, its flights and throws, and its missions' counts.

#include <gtest/gtest.h>

#include "host/core/scheduler.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/rainbow_abilities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/mission/mission_view.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

const std::vector<std::string> kEightByEight(8, "R G B Y R G B Y");

class PlayViewEffects : public ViewScene {
  protected:
    // Scheduler time in seconds, which moves on with the frames the test runs and not with the
    // wall clock.
    double Now() { return app.GetScheduler().Time().time; }
};

TEST_F(PlayViewEffects, ALineClearsOutwardFromItsTargetAtItsPace) {
    Load(kEightByEight);
    struct Case {
        LineDirection direction;
        bool showsEffect;
    };
    // The random direction shows no line effect, yet its tiles are struck at the same times.
    for (Case c : {Case{LineDirection::VERTICAL, true}, Case{LineDirection::RANDOM, false}}) {
        std::vector<std::pair<std::string, double>> completed;
        const double start = Now();
        auto line = host::MakeRef<RemoveLineAbility>(c.direction);
        // Listed out of order of distance on purpose for the check: (3, 7) is four tiles from the
        // target and (0, 3) is three, so the later entry has to complete first.
        TileList affected{host::RefOf(board->At(3, 3)), host::RefOf(board->At(3, 7)),
                          host::RefOf(board->At(0, 3))};
        auto task = view->OnPrepareAbility(*line, {host::RefOf(board->At(3, 3))}, affected, [&](Tile& tile) {
            completed.emplace_back(tile.ToString(), Now() - start);
        });
        EXPECT_TRUE(task.IsDone());  // the tiles stay locked by the ability until their callback runs
        EXPECT_EQ(foundation::Pool::GetUsingItems("LinePieceEffect").size(), c.showsEffect ? 1u : 0u);
        // 40 frames are about 0.67 s, enough for the last strike at 0.3 s and for the effect to
        // end.
        Frames(40);
        ASSERT_EQ(completed.size(), 3u);
        // Strikes land on whole frames, so a time may be off by up to one frame. The times follow
        // 0.06 * (distance + 1): three tiles away gives 0.24.
        const double step = 1.0 / 60;
        // (3, 3) after 0.06 s, then (0, 3) after 0.24 s, then (3, 7) after 0.3 s.
        EXPECT_EQ(completed[0].first, board->At(3, 3).ToString());
        EXPECT_NEAR(completed[0].second, 0.06, step);
        EXPECT_EQ(completed[1].first, board->At(0, 3).ToString());
        EXPECT_NEAR(completed[1].second, 0.24, step);
        EXPECT_EQ(completed[2].first, board->At(3, 7).ToString());
        EXPECT_NEAR(completed[2].second, 0.30, step);
        EXPECT_EQ(foundation::Pool::GetUsingItems("LinePieceEffect").size(), 0u);  // its half second is over
    }
}

TEST_F(PlayViewEffects, AHorizontalLineEffectIsTheVerticalOneTurnedAboutZ) {
    Load(kEightByEight);
    view->DrawLinePieceEffect(LineDirection::HORIZONTAL, {10, 20, 0});
    view->DrawLinePieceEffect(LineDirection::VERTICAL, {10, 20, 0});
    view->DrawLinePieceEffect(LineDirection::ALL, {10, 20, 0});
    const auto effects = foundation::Pool::GetUsingItems("LinePieceEffect");
    // Three calls but two effects: ALL draws none.
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_NEAR(effects[0]->LocalEulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(effects[1]->LocalEulerAngles().z, 0, 1e-3);
    EXPECT_NEAR(effects[0]->WorldPosition().y, 20, 1e-3);
}

TEST_F(PlayViewEffects, RainbowsStrikeAtOnceAndHoldTheBoardAMoment) {
    Load(kEightByEight);
    TileList affected{host::RefOf(board->At(1, 1)), host::RefOf(board->At(5, 2))};
    std::vector<std::string> completed;
    const auto record = [&](Tile& tile) { completed.push_back(tile.ToString()); };

    auto rainbow = host::MakeRef<RainbowBombAbility>();
    auto held = view->OnPrepareAbility(*rainbow, {host::RefOf(board->At(1, 1))}, affected, record);
    // Both callbacks have run before the call returns, in the order of the list.
    EXPECT_EQ(completed, (std::vector<std::string>{board->At(1, 1).ToString(), board->At(5, 2).ToString()}));
    EXPECT_FALSE(held.IsDone());
    // 17 frames are about 0.28 s and the two below make 0.32 s, so the hold has to end between
    // them.
    Frames(17);
    EXPECT_FALSE(held.IsDone());
    Frames(2);
    EXPECT_TRUE(held.IsDone());

    completed.clear();
    // An ability of another kind also strikes at once, but its task does not hold the board.
    auto other = host::MakeRef<test::TestAbility>();
    auto atOnce = view->OnPrepareAbility(*other, {}, affected, record);
    EXPECT_TRUE(atOnce.IsDone());
    EXPECT_EQ(completed.size(), 2u);
    // No callback at all is allowed.
    EXPECT_TRUE(view->OnPrepareAbility(*other, {}, affected, nullptr).IsDone());
}

TEST_F(PlayViewEffects, LeavingTheLevelStopsTheStrikesStillToCome) {
    Load(kEightByEight);
    int completed = 0;
    auto line = host::MakeRef<RemoveLineAbility>(LineDirection::HORIZONTAL);
    // Seven tiles from the target, so the strike is due after about 0.48 s, long after the five
    // frames below.
    auto task = view->OnPrepareAbility(*line, {host::RefOf(board->At(0, 0))}, {host::RefOf(board->At(7, 0))},
                                       [&](Tile&) { ++completed; });
    Frames(5);
    Leave();
    // A full second runs past the time the strike was due, so a callback that survived leaving
    // would be counted.
    Frames(60);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(ViewsInUse(), 0u);
}

TEST_F(PlayViewEffects, FlightsAndThrowsLeaveNoViewBehindHoweverTheyEnd) {
    // -1 lets the flights finish; 10 leaves the level while they are in the air.
    for (int leaveAfter : {-1, 10}) {
        // The flight takes its piece from this template, so it is set up before the board loads.
        Load(kEightByEight, {.configure = [](test::TestInitializer& init) {
                 init.entityTemplates[EntityIndex::FLY_AWAY_PIECE] =
                     host::MakeRef<FlyAwayPiece>(ColorIndex(0));
             }});
        // The loaded board uses views of its own, so the checks compare with this number and not
        // with zero.
        const std::size_t before = ViewsInUse();
        auto ability = host::MakeRef<test::TestAbility>();
        auto fly = view->OnFlyAway(board->At(0, 0), board->At(5, 5), ColorIndex(2), *ability, 0);
        std::vector<std::string> landed;
        auto spread = view->OnSpreadPiece(
            board->At(0, 0),
            {host::RefOf(board->At(1, 0)), host::RefOf(board->At(2, 0)), host::RefOf(board->At(3, 0))},
            *board->At(7, 7).Piece(), [&](Tile& tile) { landed.push_back(tile.ToString()); });
        // One flying piece and three thrown copies.
        EXPECT_EQ(ViewsInUse(), before + 4);
        // The thrown copies start over the start tile and grow on the way.
        const glm::vec3 thrownFrom = TileAt(3, 0).VisibleViews().back()->GetNode().LocalPosition();
        EXPECT_NEAR(thrownFrom.x, -3 * 71, 1e-3);
        if (leaveAfter >= 0) {
            Frames(leaveAfter);
            Leave();
            Frames(2);
            EXPECT_EQ(ViewsInUse(), 0u);
            EXPECT_TRUE(landed.empty());
            continue;
        }
        // 38 frames are about 0.63 s, after the flight's end and before the copies land; five more
        // make about 0.72 s.
        Frames(38);
        EXPECT_TRUE(fly.IsDone());  // 0.6 s
        EXPECT_FALSE(spread.IsDone());
        EXPECT_TRUE(landed.empty());
        Frames(5);
        EXPECT_TRUE(spread.IsDone());  // 0.7 s, when every copy lands
        EXPECT_EQ(landed.size(), 3u);
        EXPECT_EQ(ViewsInUse(), before);
        Leave();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
}

TEST_F(PlayViewEffects, CollectedPiecesLeaveInTurnAndAimAtTheCollectorsMiddle) {
    Load({"R G B", "R . B", "Q . Y", ". . Y"});
    // The Q is written one row higher, but the collector fills two by two tiles and is found from
    // (0, 0) as well.
    Entity& collector = *board->At(0, 0).GetEntity(Layer::PIECE);
    Entity& piece = *board->At(2, 3).Piece();
    auto flight = view->OnCollectEntity(board->At(2, 3), piece, board->At(0, 0), collector, 1, 3);
    // Pieces on the board come from the same pool, so the copy in flight is told apart by hanging
    // directly under the camera offset.
    const auto flying = [&] {
        for (host::Node* node : foundation::Pool::GetUsingItems("TestPiece"))
            if (node->Parent() == &view->GetCameraOffset()) return node;
        // The cast gives both returns the same type, which the lambda's deduced return type needs.
        return static_cast<host::Node*>(nullptr);
    };
    ASSERT_NE(flying(), nullptr);
    const glm::vec3 start = flying()->LocalPosition();
    Frames(17);  // 0.3 s before it leaves
    EXPECT_NEAR(flying()->LocalPosition().x, start.x, 1e-3);
    Frames(59);  // nearly there: the middle of the 2x2 collector
    EXPECT_NEAR(flying()->LocalPosition().x, 71, 2);
    EXPECT_NEAR(flying()->LocalPosition().y, 71, 2);
    Frames(3);
    EXPECT_TRUE(flight.IsDone());
    EXPECT_EQ(flying(), nullptr);

    // Cancelling the level's token mid-flight ends it at once and returns the copy.
    auto cancelled = view->OnCollectEntity(board->At(2, 3), piece, board->At(0, 0), collector, 1, 0);
    Frames(10);
    ASSERT_NE(flying(), nullptr);
    board->controller->DestroySelf();
    Frames(1);
    EXPECT_TRUE(cancelled.IsDone());
    EXPECT_EQ(flying(), nullptr);
}

// ---- missions

class MissionFlights : public PlayViewEffects {
  protected:
    // The goal is created before the board loads, because the mission's view is made from it. A
    // fatal failure here keeps the test body from running.
    void SetUp() override {
        goal = host::MakeRef<test::TestMission>(host::MakeRef<FailingGoal>(), 5);
        Load({"R G", "B Y"}, {}, {goal});
        missionView = view->GetMissionView(*goal);
        ASSERT_NE(missionView, nullptr);
    }
    // One entity of the goal leaves the board at (0, 0) and flies to the panel.
    host::Ref<Entity> Remove() {
        auto removed = host::MakeRef<FailingGoal>();
        // Lowered before the view is told, as the view reads the count that the flight will show
        // on landing.
        --goal->goal;
        // The flight is started and not awaited, so two calls in a row leave two counts pending.
        Run(view->OnAchieveMission(*goal, &board->At(0, 0), removed.Get()));
        return removed;
    }
    std::string Shown() const { return missionView->goalCount->GetText(); }

    host::Ref<test::TestMission> goal;
    MissionView* missionView = nullptr;
};

TEST_F(MissionFlights, CountsAppearInTheOrderTheirFlightsStarted) {
    EXPECT_EQ(Shown(), "5");
    auto first = host::MakeRef<FailingGoal>();
    auto second = host::MakeRef<FailingGoal>();
    missionView->RegisterMissionCounter(*first, 4);
    missionView->RegisterMissionCounter(*second, 3);
    // A second count for the same entity. One finish settles both of its counts, so the panel goes
    // from 5 straight to 2 once the first has landed.
    missionView->RegisterMissionCounter(*second, 2);
    missionView->FinishMissionCounter(*second);  // lands first: waits behind the first
    EXPECT_EQ(Shown(), "5");
    missionView->FinishMissionCounter(*first);
    EXPECT_EQ(Shown(), "2");
    EXPECT_EQ(missionView->GetMissionCounterCount(), 0);
    missionView->FinishMissionCounter(*first);  // nothing pending for it: nothing changes
    EXPECT_EQ(Shown(), "2");
    missionView->DrawGoal(3, 10);
    EXPECT_EQ(Shown(), "3/10");
}

TEST_F(MissionFlights, AFailedFlightStillDrawsItsCountAndHoldsNothingBack) {
    // Makes one flight fail, so it has to be set before the first Remove.
    FailingFlightView::failures = 1;
    Remove();  // 4, lost on the way
    Remove();  // 3, lands after a second
    EXPECT_EQ(missionView->GetMissionCounterCount(), 2);
    // The failed flight draws its 4 within three frames, without waiting for the second flight.
    Frames(3);
    EXPECT_EQ(Shown(), "4");
    Frames(60);
    EXPECT_EQ(Shown(), "3");
    EXPECT_EQ(missionView->GetMissionCounterCount(), 0);
    // The lost flight's failure is reported; its copy went back to the pool all the same.
    EXPECT_TRUE(log.Contains("the flight lost its way"));
    // With both flights over, one item is left in use and no copy.
    EXPECT_EQ(foundation::Pool::GetUsingItems("FailingGoal").size(), 1u);  // the panel's icon
}

TEST_F(MissionFlights, TheLastGoalTellsTheBoardBeforeItsFlightAndLandsAsZero) {
    goal->goal = 1;
    Remove();
    // Registered as soon as the flight starts, before any frame has run.
    EXPECT_EQ(missionView->GetMissionCounterCount(), 1);
    Frames(62);
    EXPECT_EQ(Shown(), "0");
    // Leaving mid-flight returns the copy and the panel.
    Remove();
    // Five frames are a small part of the flight's second, so the copy is still in the air when
    // the level is left.
    Frames(5);
    Leave();
    Frames(1);
    EXPECT_EQ(ViewsInUse(), 0u);
}

}  // namespace
