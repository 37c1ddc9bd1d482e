// Playing on after a lost level: the offers and their prices, paying, giving up page by page, and
// the reward popup that puts the continue on the board.

#include <gtest/gtest.h>

#include "custom/view/play/game_end_result.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/win_streak/win_streak.h"
#include "game/play/popups/add_moves.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/continue_reward_popup.h"
#include "game/play/popups/fail_popup.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/text/label.h"
#include "level_popups_fixture.h"
#include "ui/popup/notice_popup.h"

namespace {

using game::AddMovesHelper;
using game::ContinueInfo;
using game::ContinuePopup;
using game::ContinueResult;
using game::ContinueWatchADRewardPopup;

TEST(AddMovesHelper, MovesStepUpWithTheContinuesSinceTheLastClear) {
    struct Case {
        int count, moves;
        bool stepUp;
        int previous;
    };
    const Case cases[] = {
        {0, 5, false, 5},    {4, 5, false, 5},     {5, 10, true, 5},    {8, 10, false, 5},
        {9, 20, true, 10},   {13, 35, true, 20},   {16, 35, false, 20}, {17, 55, true, 35},
        {18, 55, false, 35}, {400, 55, false, 35},
    };
    host::App app{{.virtualClock = true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ContinuePopup::SetTotalContinueCount(c.count);
        EXPECT_EQ(AddMovesHelper::AddMoves(), c.moves);
        EXPECT_EQ(AddMovesHelper::NeedChangeMove(), c.stepUp);
        EXPECT_EQ(AddMovesHelper::GetPrevMoves(), c.previous);
    }
}

class ContinuePopupTest : public popups_test::LevelPopupsTest {
  protected:
    ContinuePopupTest() {
        Play(1);
        ContinuePopup::ResetRetryCount();
    }
    // Opens the continue popup as the play page does and answers what it closed with.
    host::Task<ui::HandlerParam> Offer() { return ContinuePopup::QueueContinuePopup({}); }
    static ContinueResult ResultOf(host::Task<ui::HandlerParam>& answer) {
        EXPECT_TRUE(answer.IsDone());
        const ui::HandlerParam held = answer.IsDone() ? answer.Result() : ui::HandlerParam();
        const auto* result = std::any_cast<ContinueResult>(&held);
        EXPECT_TRUE(result);
        return result ? *result : ContinueResult::WatchAd;
    }
    std::string Text(const std::string& path) {
        auto* node = Popup(path);
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        return label ? label->GetText() : std::string("(none)");
    }
};

// Within one attempt the price rises offer by offer and stays at the fifth; the later offers show
// the pieces that come with them. A new attempt starts at the first price again.
TEST_F(ContinuePopupTest, EachOfferOfAnAttemptCostsMoreUpToTheFifth) {
    struct Shown {
        int price;
        bool firstGroup;
        const char* bonus;  // the bonus picture shown, or none
    };
    const Shown offers[] = {{900, true, nullptr},    {1900, false, "Bonus1"}, {2900, false, "Bonus2"},
                            {3900, false, "Bonus3"}, {4900, false, "Bonus4"}, {4900, false, "Bonus4"}};
    int number = 0;
    for (const auto& offer : offers) {
        SCOPED_TRACE(++number);
        auto answer = Offer();
        Settle();
        ASSERT_TRUE(IsOpen(ContinuePopup::kName));
        const std::string root = "ContinuePopup/Root/";
        EXPECT_EQ(IsOpen("ContinuePopup/Root/First"), offer.firstGroup);
        EXPECT_EQ(IsOpen("ContinuePopup/Root/Later"), !offer.firstGroup);
        EXPECT_EQ(Text(root + (offer.firstGroup ? "First/Play/Price/Count" : "Later/Price/Count")),
                  std::to_string(offer.price));
        for (const char* bonus : {"Bonus1", "Bonus2", "Bonus3", "Bonus4"}) {
            const bool shown = offer.bonus && std::string(offer.bonus) == bonus;
            EXPECT_EQ(IsOpen(root + "Later/Bonus/" + bonus), shown && !offer.firstGroup) << bonus;
        }
        // The video offer never shows: no rewarded video can be played here.
        EXPECT_FALSE(IsOpen(root + "First/Video"));
        Tap("ContinuePopup/Root/Close");
        Settle();
        if (IsOpen(ContinuePopup::kName)) Tap("ContinuePopup/Root/Close");  // past the life page
        Settle();
        EXPECT_EQ(ResultOf(answer), ContinueResult::Close);
    }
    ContinuePopup::ResetRetryCount();
    auto again = Offer();
    Settle();
    EXPECT_EQ(Text("ContinuePopup/Root/First/Play/Price/Count"), "900");
    ExpectNoErrors();
}

// Exactly the price is enough; a coin short leaves the offer up and takes nothing.
TEST_F(ContinuePopupTest, PayingTakesThePriceAndAShortWalletTakesNothing) {
    Coins(899);
    auto answer = Offer();
    Settle();
    Tap("ContinuePopup/Root/First/Play/Button");
    Settle();
    EXPECT_TRUE(IsOpen(ContinuePopup::kName));
    EXPECT_FALSE(answer.IsDone());
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), 899);
    EXPECT_FALSE(ContinuePopup::UsedCoinContinue());

    Coins(900);
    Tap("ContinuePopup/Root/First/Play/Button");
    Settle();
    EXPECT_EQ(ResultOf(answer), ContinueResult::Continue);
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), 0);
    EXPECT_TRUE(ContinuePopup::UsedCoinContinue());
    EXPECT_TRUE(ContinuePopup::DidContinueCoinToday());
    EXPECT_EQ(ContinuePopup::GetContinueReward()->cost, 900);
    // Clearing a level resets the counters, but not the day of the coin continue.
    ContinuePopup::ResetWatchVideoAd();
    EXPECT_EQ(ContinuePopup::TotalContinueCount(), 0);
    EXPECT_FALSE(ContinuePopup::UsedCoinContinue());
    EXPECT_TRUE(ContinuePopup::DidContinueCoinToday());
    ExpectNoErrors();
}

// Giving up first shows the life about to be lost (the close button, the back key and the
// curtain alike); the next press closes with Close. With unlimited lives there is nothing to tell.
TEST_F(ContinuePopupTest, GivingUpFirstShowsWhatTheLossCosts) {
    const glm::vec2 curtain{10, driver.ScreenSize().y / 2.0f};
    const std::vector<std::pair<const char*, std::function<void()>>> presses = {
        {"close button", [this] { Tap("ContinuePopup/Root/Close"); }},
        {"back key", [this] { driver.Back(); }},
        {"curtain", [this, curtain] { EXPECT_TRUE(driver.TapAt(curtain)) << driver.Error(); }},
    };
    for (const auto& [how, press] : presses) {
        SCOPED_TRACE(how);
        auto answer = Offer();
        Settle();
        press();
        Settle();
        EXPECT_FALSE(answer.IsDone());
        EXPECT_TRUE(IsOpen("ContinuePopup/Root/FailInfo/Box/Pages/Heart"));
        EXPECT_FALSE(IsOpen("ContinuePopup/Root/Missions"));
        press();
        Settle();
        EXPECT_EQ(ResultOf(answer), ContinueResult::Close);
    }
    game::HeartManager::Instance().AddInfiniteHeartTime(30);
    auto answer = Offer();
    Settle();
    Tap("ContinuePopup/Root/Close");
    Settle();
    EXPECT_EQ(ResultOf(answer), ContinueResult::Close);
    ExpectNoErrors();
}

// Taps on the panel where no control stands stop there, also while the popup is still coming
// up and on the page that tells what the loss costs: the offer stays and nothing is given up.
TEST_F(ContinuePopupTest, ATapOnThePanelNeverGivesUp) {
    auto answer = Offer();
    driver.Frames(3);
    auto tapOn = [this](const std::string& path) {
        host::Node* node = Popup(path);
        ASSERT_TRUE(node) << path;
        EXPECT_TRUE(driver.TapAt(driver.ScreenPoint(*node))) << driver.Error();
    };
    tapOn("ContinuePopup/Root/AddMoves/Text");
    Settle();
    for (const char* path : {"ContinuePopup/Root/AddMoves/Text", "ContinuePopup/Root/AddMoves/Icon",
                             "ContinuePopup/Root/Missions/Heading", "ContinuePopup/Root/Missions"}) {
        SCOPED_TRACE(path);
        tapOn(path);
        Settle();
        EXPECT_FALSE(answer.IsDone());
        EXPECT_TRUE(IsOpen("ContinuePopup/Root/Missions"));
    }
    Tap("ContinuePopup/Root/Close");
    Settle();
    ASSERT_TRUE(IsOpen("ContinuePopup/Root/FailInfo/Box/Pages/Heart"));
    tapOn("ContinuePopup/Root/FailInfo/Box");
    Settle();
    EXPECT_FALSE(answer.IsDone());
    EXPECT_TRUE(IsOpen("ContinuePopup/Root/FailInfo/Box/Pages/Heart"));
    ExpectNoErrors();
}

// A running win streak and the week's blocks the level gathered are the next page after the
// life, each item shown only while it is at stake.
TEST_F(ContinuePopupTest, GivingUpShowsTheStreakAndTheBlocksAtStake) {
    game::PlayerInfo::SetHighestClearedLevelIndex(19);
    game::WinStreakController::SetCurrentWinStreak(2);
    const std::string quest = "ContinuePopup/Root/FailInfo/Box/Pages/Quest";
    for (const int blocks : {4, 0}) {
        SCOPED_TRACE(blocks);
        game::CollectBlockManager::Instance().CurrentProgressInGame = blocks;
        auto answer = Offer();
        Settle();
        Tap("ContinuePopup/Root/Close");
        Settle();
        EXPECT_TRUE(IsOpen("ContinuePopup/Root/FailInfo/Box/Pages/Heart"));
        Tap("ContinuePopup/Root/Close");
        Settle();
        EXPECT_FALSE(answer.IsDone());
        ASSERT_TRUE(IsOpen(quest));
        EXPECT_EQ(IsOpen(quest + "/Items/CollectBlock"), blocks > 0);
        if (blocks > 0)
            EXPECT_EQ(PopupOf<host::text::Label>(quest + "/Items/CollectBlock/Count")->GetText(), "4");
        auto* badge = PopupOf<host::render::UiImage>(quest + "/Items/WinStreak");
        ASSERT_TRUE(badge && IsOpen(quest + "/Items/WinStreak"));
        EXPECT_EQ(badge->sprite ? badge->sprite->name : "", "icon_main_bag02");
        Tap("ContinuePopup/Root/Close");
        Settle();
        EXPECT_EQ(ResultOf(answer), ContinueResult::Close);
    }
    ExpectNoErrors();
}

class ContinueRewardPopupTest : public ContinuePopupTest {
  protected:
    struct Specials {
        int lines = 0, bombs = 0;
        bool operator==(const Specials&) const = default;
    };
    // The board plays its after-move steps, which place the queued pieces, and comes back to
    // wait for the player; then its line and bomb pieces are counted.
    Specials Settled(custom::CustomPlayGameController& board) {
        EXPECT_TRUE(WaitForPlayer(board));
        Specials found;
        for (const auto& tile : board.Tiles()) {
            const kestrova::Entity* piece = tile ? tile->Piece() : nullptr;
            if (!piece) continue;
            if (piece->Index() == kestrova::EntityIndex::LINE_PIECE) ++found.lines;
            if (piece->Index() == kestrova::EntityIndex::BOMB_PIECE) ++found.bombs;
        }
        return found;
    }
};

// A coin continue gives the moves of the continue count and the offer's pieces, in its order; a
// video continue adds up its steps' rewards.
TEST_F(ContinueRewardPopupTest, TheContinueLandsOnTheBoardOnce) {
    struct Case {
        const char* what;
        ui::HandlerParam param;
        int totalContinues;
        int moves;
        int lines, bombs;
    };
    const auto& rows = ContinuePopup::ContinueRewards();
    const std::vector<Case> cases = {
        {"coin offer 1", rows[0], 1, 5, 0, 0},
        {"coin offer 3 at the fifth continue", rows[2], 5, 10, 1, 1},
        {"one video", 1, 1, 2, 0, 0},
        {"three videos", 3, 1, 3, 1, 0},
        {"nothing it knows", std::string("?"), 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& board = Play(1);
        const Specials before = Settled(board);
        board.SetAllowedMove(0);
        ContinuePopup::SetTotalContinueCount(c.totalContinues);
        auto answer = Manager().ShowAsync(ContinueWatchADRewardPopup::kName, c.param);
        driver.Seconds(0.2);
        // Nothing lands before the reward has flown; a parameter it does not know only closes it.
        EXPECT_EQ(IsOpen(ContinueWatchADRewardPopup::kName), c.moves > 0);
        EXPECT_EQ(board.GetAllowedMove(), 0);
        driver.Seconds(3);
        EXPECT_TRUE(answer.IsDone());
        EXPECT_FALSE(IsOpen(ContinueWatchADRewardPopup::kName));
        EXPECT_EQ(board.GetAllowedMove(), c.moves);
        const Specials after = Settled(board);
        EXPECT_EQ(after.lines - before.lines, c.lines);
        EXPECT_EQ(after.bombs - before.bombs, c.bombs);
    }
    ExpectNoErrors();
}

// The reward is a show the player waits through: the back key and the curtain neither close it
// nor keep the continue from the board, and at its end it closes only itself, not a popup that
// has come over it.
TEST_F(ContinueRewardPopupTest, ItIgnoresBackKeyAndCurtainAndClosesOnlyItself) {
    auto& board = Play(1);
    board.SetAllowedMove(0);
    ContinuePopup::SetTotalContinueCount(1);
    auto answer = Manager().ShowAsync(ContinueWatchADRewardPopup::kName, ContinuePopup::ContinueRewards()[0]);
    driver.Seconds(0.1);
    driver.Back();
    driver.TapAt({30, 30});
    driver.Seconds(0.1);
    EXPECT_TRUE(IsOpen(ContinueWatchADRewardPopup::kName));
    auto notice = Manager().ShowAsync(ui::NoticePopup::kName);
    driver.Seconds(3);
    EXPECT_TRUE(answer.IsDone());
    EXPECT_FALSE(IsOpen(ContinueWatchADRewardPopup::kName));
    EXPECT_EQ(board.GetAllowedMove(), 5);
    EXPECT_TRUE(IsOpen(ui::NoticePopup::kName));
    EXPECT_FALSE(notice.IsDone());
    ExpectNoErrors();
}

}  // namespace
