// The popups that close a level: the fail popup books the loss and leads to a retry or away, the
// clear popup books the win and leads on, and the congratulation closes itself, and only itself.

#include <gtest/gtest.h>

#include "custom/rules/config/game_parameters.h"
#include "custom/view/play/game_end_result.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/play/popups/clear_popup.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/play/popups/play_button_result.h"
#include "game/seams/level_end.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "level_popups_fixture.h"
#include "ui/popup/notice_popup.h"

namespace {

using game::ClearPopup;
using game::ClearPopupResult;
using game::FailPopup;
using game::LevelCompletePopup;
using game::PlayButtonResult;

class EndPopupsTest : public popups_test::LevelPopupsTest {
  protected:
    host::Ref<custom::view::GameEndResult> EndOf(int levelIndex, int movesLeft) {
        custom::view::PlayPageParam param;
        param.oneBasedLevelIndex = levelIndex;
        return host::MakeRef<custom::view::GameEndResult>(param, 0, nullptr,
                                                          std::vector<host::Ref<kestrova::Mission>>{},
                                                          custom::view::GameEndReason::WIN, false, movesLeft);
    }
};

// Opening books the loss once: the fail streak and the level's fail counts; closing it by the
// close button or the back key leaves, the play button tries the same level again.
TEST_F(EndPopupsTest, TheFailPopupBooksTheLossAndAnswersRetryOrLeave) {
    Play(3);
    struct Case {
        const char* how;
        std::function<void()> close;
        bool retry;
    };
    const std::vector<Case> cases = {
        {"close button", [this] { Tap("FailPopup/Root/Close"); }, false},
        {"back key", [this] { driver.Back(); }, false},
        {"play button", [this] { Tap("FailPopup/Root/Play"); }, true},
    };
    int fails = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto answer = FailPopup::QueueFailPopup(EndOf(2, 0));
        Settle();
        ++fails;
        EXPECT_EQ(game::FailCount::Get(3), fails);
        EXPECT_EQ(game::StraightFailCount::Get(3), fails);
        EXPECT_EQ(game::PlayerInfo::FailStreak(), fails);
        c.close();
        Settle();
        ASSERT_TRUE(answer.IsDone());
        const ui::HandlerParam held = answer.Result();
        const auto* result = std::any_cast<PlayButtonResult>(&held);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->goToLevel, c.retry);
        EXPECT_EQ(result->levelIndex, 2);
        EXPECT_FALSE(IsOpen(FailPopup::kName));
    }
    ExpectNoErrors();
}

TEST_F(EndPopupsTest, TheFailPopupTakesALifeOnlyWhenLivesAreInUse) {
    Play(1);
    auto& lives = game::HeartManager::Instance();
    const int before = lives.GetCurrentHeartCount();
    auto answer = FailPopup::QueueFailPopup(EndOf(0, 0));
    Settle();
    const bool used = custom::GameParametersManager::Instance().useHeartSystem;
    EXPECT_EQ(lives.GetCurrentHeartCount(), before - (used ? 1 : 0));
    driver.Back();
    Settle();
    EXPECT_TRUE(answer.IsDone());
}

// A first clear is one at or past the number of cleared levels; the clear resets the level's
// straight fails, keeps its moves left and the continue counters start again.
TEST_F(EndPopupsTest, TheClearPopupBooksTheWinAndAnswersWhereToGo) {
    struct Case {
        int levelIndex;
        int cleared;
        bool firstClear;
        bool next;
    };
    const Case cases[] = {{4, 4, true, true}, {1, 4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        Play(c.levelIndex + 1);
        game::PlayerInfo::SetHighestClearedLevelIndex(c.cleared);
        game::StraightFailCount::Add(c.levelIndex + 1);
        game::ContinuePopup::SetTotalContinueCount(3);
        auto answer = Manager().QueueAsync(ClearPopup::kName, EndOf(c.levelIndex, 7));
        Settle();
        EXPECT_EQ(game::StraightFailCount::Get(c.levelIndex + 1), 0);
        EXPECT_EQ(game::MoveCount::Get(c.levelIndex + 1), 7);
        EXPECT_EQ(game::ContinuePopup::TotalContinueCount(), 0);
        Tap(c.next ? "ClearPopup/Root/Next" : "ClearPopup/Root/Close");
        Settle();
        ASSERT_TRUE(answer.IsDone());
        const ui::HandlerParam held = answer.Result();
        const auto* result = std::any_cast<ClearPopupResult>(&held);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->levelIndex, c.levelIndex);
        EXPECT_EQ(result->isFirstClear, c.firstClear);
        EXPECT_EQ(result->goToNextLevel, c.next);
    }
    ExpectNoErrors();
}

// Every row of the clear popup in its own box inside the frame: with all of them shown at once
// (the score, the bonus coins, what the level collected for the week's event, the magic power and
// the button on), and with none of the extras, when "Continue" rises into their row so that no
// blank band opens between the coins and it.
TEST_F(EndPopupsTest, TheClearPopupLaysItsRowsApartInsideItsFrame) {
    struct Box {
        float x0, y0, x1, y1;
        bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        bool Inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
    };
    const auto boxOf = [&](const std::string& path) {
        host::Node* node = Popup(std::string(ClearPopup::kName) + "/Root/" + path);
        EXPECT_NE(node, nullptr) << path;
        if (!node) return Box{};
        const host::Rect rect = node->LocalRect();
        const glm::vec3 low = node->TransformPoint({rect.min.x, rect.min.y, 0});
        const glm::vec3 high = node->TransformPoint({rect.min.x + rect.size.x, rect.min.y + rect.size.y, 0});
        return Box{std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x),
                   std::max(low.y, high.y)};
    };
    // The features' rows come in as theirs do, from a step of the level's end; the race's banner
    // hangs under the frame, out of the row of extras.
    struct Case {
        const char* name;
        bool extras;
        bool race;
    };
    const Case cases[] = {
        {"with the extras", true, false},
        {"without them", false, false},
        {"without them, racing", false, true},
        {"with the extras, racing", true, true},
    };
    const Case* shown = &cases[0];
    game::LevelEndSeam::Get().clear.Add({.feature = "rows", .order = 900, .show = [&](ClearPopup& popup) {
                                             popup.collectBlockRoot->SetActive(shown->extras);
                                             popup.magicPower->SetActive(shown->extras);
                                             popup.raceBanner->SetActive(shown->race);
                                         }});
    auto& level = Play(3);
    level.AddScore(48250 - level.Score());
    level.bonusCoin = 150;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        shown = &each;
        const bool extras = each.extras;
        auto answer = Manager().QueueAsync(ClearPopup::kName, EndOf(2, 5));
        Settle();
        auto* popup = PopupOf<ClearPopup>(ClearPopup::kName);
        ASSERT_NE(popup, nullptr);
        driver.Frames(2);
        EXPECT_EQ(popup->scoreText->GetText(), "Score 48,250");
        EXPECT_EQ(popup->bonusCoinCount->GetText(), "150");
        host::Node* next = Popup(std::string(ClearPopup::kName) + "/Root/Next/Label");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetComponent<host::text::Label>()->GetText(), "Continue");

        const Box frame = boxOf("Back");
        std::vector<std::pair<const char*, Box>> rows = {
            {"Stars", boxOf("Stars/Back")},
            {"Score", boxOf("Score")},
            {"Coins", boxOf("Well")},
            {"Next", boxOf("Next")},
        };
        if (extras) {
            rows.emplace_back("Collect", boxOf("Extras/Collect"));
            rows.emplace_back("MagicPower", boxOf("Extras/MagicPower"));
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(rows[i].second.Inside(frame)) << rows[i].first << " leaves the frame";
            for (std::size_t j = i + 1; j < rows.size(); ++j)
                EXPECT_FALSE(rows[i].second.Overlaps(rows[j].second))
                    << rows[i].first << " over " << rows[j].first;
        }
        // Each count stays inside its own row.
        EXPECT_TRUE(boxOf("Well/Coins/Count").Inside(boxOf("Well")));
        if (extras) {
            EXPECT_TRUE(boxOf("Extras/Collect/Count").Inside(boxOf("Extras/Collect")));
            EXPECT_TRUE(boxOf("Extras/MagicPower/Count").Inside(boxOf("Extras/MagicPower")));
        }
        // Without the extras no band as tall as their row stays blank between the coins and
        // the button.
        const Box well = boxOf("Well");
        const Box button = boxOf("Next");
        const Box row = boxOf("Extras");
        const float gap = std::max(well.y0, button.y0) - std::min(well.y1, button.y1);
        if (!extras) EXPECT_LT(gap, row.y1 - row.y0) << "a blank band under the coins";
        Tap("ClearPopup/Root/Next");
        Settle();
        EXPECT_TRUE(answer.IsDone());
    }
}

TEST_F(EndPopupsTest, TheBackKeyClosesTheClearPopupAsItsCloseButton) {
    Play(1);
    auto answer = Manager().QueueAsync(ClearPopup::kName, EndOf(0, 3));
    Settle();
    driver.Back();
    Settle();
    ASSERT_TRUE(answer.IsDone());
    const ui::HandlerParam held = answer.Result();
    const auto* result = std::any_cast<ClearPopupResult>(&held);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->goToNextLevel);
}

// The congratulation waits out its show whatever the player presses, and at its end closes
// itself only: a popup that has come over it stays, and one shown after it was taken away too.
TEST_F(EndPopupsTest, TheCongratulationClosesOnlyItselfOnItsTimer) {
    auto shown = Manager().ShowAsync(LevelCompletePopup::kName);
    driver.Seconds(0.3);
    driver.Back();
    driver.TapAt({30, 30});
    driver.Seconds(0.3);
    EXPECT_TRUE(IsOpen(LevelCompletePopup::kName));
    auto over = Manager().ShowAsync(ui::NoticePopup::kName);
    driver.Seconds(1.6);
    EXPECT_TRUE(shown.IsDone());
    EXPECT_FALSE(IsOpen(LevelCompletePopup::kName));
    EXPECT_TRUE(IsOpen(ui::NoticePopup::kName));
    EXPECT_FALSE(over.IsDone());
    Tap("NoticePopup/Root/Ok");
    Settle();

    // Taken away early: its timer then closes nothing that came after it.
    auto early = Manager().ShowAsync(LevelCompletePopup::kName);
    Settle();
    Manager().CloseByName(LevelCompletePopup::kName);
    Settle();
    auto next = Manager().ShowAsync(ui::NoticePopup::kName);
    driver.Seconds(2);
    EXPECT_TRUE(early.IsDone());
    EXPECT_TRUE(IsOpen(ui::NoticePopup::kName));
    EXPECT_FALSE(next.IsDone());
    ExpectNoErrors();
}

}  // namespace
