// The collect-event base on an event of the test's own: the status over timer, progress, reward,
// day, level and network; the progress rules; resets; redraws of registered views; the calendar.
#include "game/events/event_controller.h"

#include <gtest/gtest.h>

#include "foundation/support/device_clock.h"
#include "foundation/time/countdown_timers.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/progress/player_info.h"
#include "platform/startup/director.h"
#include "support/game_app.h"
#include "support/temp_folder.h"

namespace {

using game::CollectEventController;
using Status = CollectEventController::Status;

class TestQuestEvent : public CollectEventController {
  public:
    TestQuestEvent() : CollectEventController("TestQuestEvent") {}
    bool eventDay = true;
    int UnlockLevel() const override { return 5; }
    bool IsAvailableDay() const override { return eventDay; }
    std::string RelatedPopupName() const override { return "TestQuestPopup"; }
    int GoalCount() const override { return 10; }
    void SaveData(game::UserGlobalData&) const override {}
    void LoadData(const game::UserGlobalData&) override {}
    host::DateTime CalculateEventEndTime() const override { return CurrentTime().AddHours(1); }
};

struct CountingView : game::IEventView {
    int redraws = 0;
    std::function<void()> onRedraw;
    void Redraw() override {
        ++redraws;
        if (onRedraw) onRedraw();
    }
};

class EventControllerTest : public ::testing::Test {
  protected:
    EventControllerTest() { Launch(); }
    ~EventControllerTest() override {
        platform::StartupHooks::Instance().isNetworkReachable = [] { return true; };
    }
    void Launch() {
        app_.reset();
        app_ = test::AppOnFolder(folder_.Path());
        game::PlayerInfo::SetHighestClearedLevelIndex(5);
    }
    TestQuestEvent& Event() { return app_->Service<TestQuestEvent>(); }
    void Pass(double seconds) { clock_.Pass(seconds); }

    test::DeviceClock clock_;
    test::TempFolder folder_{"events"};
    std::unique_ptr<host::App> app_;
};

TEST_F(EventControllerTest, TheStatusFollowsTimerProgressRewardDayLevelAndNetwork) {
    struct Case {
        const char* what;
        bool running;
        int progress;
        bool received;
        bool eventDay;
        Status expected;
    };
    const Case cases[] = {
        {"running below the goal", true, 3, false, true, Status::NORMAL},
        {"running at the goal", true, 10, false, true, Status::CLAIM},
        {"running, reward taken", true, 10, true, true, Status::CLEAR},
        {"running on another day", true, 3, false, false, Status::NOT_AVAILABLE_DATE},
        {"over at the goal", false, 10, false, true, Status::CLAIM_PAST},
        {"over at the goal on another day", false, 10, false, false, Status::CLAIM_PAST},
        {"over with some progress", false, 3, false, true, Status::FINISHED},
        {"over with none", false, 0, false, true, Status::NEED_RESET},
        {"over with none on another day", false, 0, false, false, Status::NOT_AVAILABLE_DATE},
        {"over, claimed", false, 10, true, true, Status::NEED_RESET},
        {"over, claimed, on another day", false, 10, true, false, Status::NOT_AVAILABLE_DATE},
    };
    for (const Case& c : cases) {
        TestQuestEvent& event = Event();
        event.eventDay = true;
        event.ResetEvent();
        event.SetCurrentProgress(c.progress);
        event.SetDidReceivedCurrentReward(c.received);
        if (!c.running) Pass(2 * 3600);
        event.eventDay = c.eventDay;
        EXPECT_EQ(event.GetCurrentStatus(), c.expected) << c.what;
    }
    TestQuestEvent& event = Event();
    event.eventDay = true;
    event.ResetEvent();
    event.SetCurrentProgress(10);
    platform::StartupHooks::Instance().isNetworkReachable = [] { return false; };
    EXPECT_EQ(event.GetCurrentStatus(), Status::NETWORK_NOT_REACHABLE) << "offline, a claim waits";
    platform::StartupHooks::Instance().isNetworkReachable = [] { return true; };
    game::PlayerInfo::SetHighestClearedLevelIndex(4);
    EXPECT_EQ(event.GetCurrentStatus(), Status::NOT_AVAILABLE_LEVEL);
}

TEST_F(EventControllerTest, AQuestRunsToTheVeryEndOfItsTimerAndNoFurther) {
    TestQuestEvent& event = Event();
    EXPECT_TRUE(event.IsEventOver()) << "no timer: over";
    EXPECT_EQ(event.GetCurrentStatus(), Status::NEED_RESET);
    event.ResetEvent();
    ASSERT_NE(event.GetUserEventTimer(), nullptr);
    event.SetUserEventTimer(CollectEventController::CurrentTime());
    EXPECT_FALSE(event.IsEventOver());
    Pass(0.001);
    EXPECT_TRUE(event.IsEventOver());
}

TEST_F(EventControllerTest, ProgressStaysWithinTheGoalAndTheLevelsShareCountsOnlyWhileCollecting) {
    TestQuestEvent& event = Event();
    event.ResetEvent();
    event.AddProgress(3, false);
    event.AddProgress(-5, false);
    EXPECT_EQ(event.CurrentProgress(), 0);
    event.AddProgress(25, false);
    EXPECT_EQ(event.CurrentProgress(), 10);

    event.ResetEvent();
    event.AddProgressInLevel(4);
    EXPECT_EQ(event.CurrentProgressInGame, 4);
    event.AddProgress(event.CurrentProgressInGame, false);
    EXPECT_EQ(event.CurrentProgress(), 4);
    EXPECT_EQ(event.CurrentProgressInGame, 0) << "committed";
    event.SetCurrentProgress(10);
    event.AddProgressInLevel(4);
    EXPECT_EQ(event.CurrentProgressInGame, 0) << "a reached goal collects nothing";
}

TEST_F(EventControllerTest, AResetStartsAQuestThatARelaunchKeepsAndOnOtherDaysLeavesNoTimer) {
    {
        TestQuestEvent& event = Event();
        event.ResetEvent();
        event.AddProgress(6, false);
        event.SetDidCheckClearStatus(true);
        event.AddProgressInLevel(2);
    }
    Launch();
    TestQuestEvent& event = Event();
    EXPECT_EQ(event.CurrentProgress(), 6);
    EXPECT_TRUE(event.DidCheckClearStatus());
    EXPECT_EQ(event.CurrentProgressInGame, 0) << "a level's share is never stored";
    EXPECT_EQ(event.GetCurrentStatus(), Status::NORMAL);

    event.eventDay = false;
    event.SetDidReceivedCurrentReward(true);
    event.ResetEvent();
    EXPECT_EQ(event.CurrentProgress(), 0);
    EXPECT_FALSE(event.DidReceivedCurrentReward());
    EXPECT_FALSE(event.DidCheckClearStatus());
    EXPECT_EQ(event.GetUserEventTimer(), nullptr);
    EXPECT_TRUE(event.IsEventOver());
}

TEST_F(EventControllerTest, ANewDayStartsTheDueQuestAndRedrawsTheViews) {
    TestQuestEvent& event = Event();
    CountingView view;
    event.AddView(view);
    EXPECT_EQ(event.GetCurrentStatus(), Status::NEED_RESET);
    game::DayCheckHelper::OnDayChanged().Emit();
    EXPECT_EQ(event.GetCurrentStatus(), Status::NORMAL);
    EXPECT_GE(view.redraws, 1);
    const int before = view.redraws;
    game::DayCheckHelper::OnNetworkChanged().Emit(false);
    EXPECT_EQ(view.redraws, before + 1);
    event.RemoveView(view);
}

TEST_F(EventControllerTest, ARedrawWalksASnapshotAndSkipsAViewThatLeftOnTheWay) {
    TestQuestEvent& event = Event();
    CountingView first, second, late;
    first.onRedraw = [&] {
        event.RemoveView(second);
        event.AddView(late);
    };
    event.AddView(first);
    event.AddView(second);
    event.AddView(first);  // twice: redrawn twice
    event.SendRedraw();
    EXPECT_EQ(first.redraws, 2);
    EXPECT_EQ(second.redraws, 0);
    EXPECT_EQ(late.redraws, 0) << "not in the snapshot";
    event.RemoveView(first);
    event.RemoveView(first);
    event.RemoveView(late);
    event.RemoveView(late);
}

TEST(ScheduleHelper, TheFortnightSplitsNineDaysOfSeasonFromFiveOfTrove) {
    using game::ScheduleHelper;
    using E = ScheduleHelper::CurrentEvent;
    EXPECT_EQ(ScheduleHelper::CalculateCurrentEvent(host::DateTime(2022, 4, 19, 23, 0, 0)), E::SeasonPass);
    EXPECT_EQ(ScheduleHelper::CalculateCurrentEvent(host::DateTime(2022, 4, 20)), E::DazzlingTrove);
    EXPECT_EQ(ScheduleHelper::CalculateCurrentEvent(host::DateTime(2022, 4, 25)), E::SeasonPass);
    // 2022-04-10 is a Sunday, the day before the calendar starts.
    EXPECT_EQ(ScheduleHelper::CalculateCurrentEvent(host::DateTime(2022, 4, 10, 16, 59, 0)), E::SeasonPass);
    EXPECT_EQ(ScheduleHelper::CalculateCurrentEvent(host::DateTime(2022, 4, 10, 17, 0, 0)), E::None);
    EXPECT_EQ(ScheduleHelper::GetCurrentScheduleStartTime(host::DateTime(2022, 5, 8, 12, 0, 0)),
              host::DateTime(2022, 4, 25));
}

}  // namespace
