// The popups that greet the player on the main page: they open one at a time in the walk's
// order, the back key closes only the one on top, the walk ends when the player leaves the page,
// the rating question leads on by its answer, and the dragon unlock's rule and stored keys.
#include "game/main_page/entry_popups.h"

#include <functional>

#include "foundation/storage/player_prefs.h"
#include "game/economy/daily_gift/daily_gift_popup.h"
#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/progress/data_helpers.h"
#include "game/main_page/exit_popups.h"
#include "game/main_page/main_page_widgets.h"
#include "main_page_run.h"
#include "ui/page/page_utility.h"

namespace {

// A check of the test's own: due or not, with a popup the game has, noting what the walk did.
struct NotedCheck : ui::BaseCheckablePopup {
    NotedCheck(std::string name, bool due, std::vector<std::string>& notes)
        : popup(std::move(name)), isDue(due), noted(&notes) {}
    std::string popup;
    bool isDue;
    std::vector<std::string>* noted;
    std::function<void()> onClose;

    std::string PopupName() const override { return popup; }
    host::Task<> PreProcess() override {
        noted->push_back(popup + (foundation::ScreenMultiLock::IsLock() ? " prepared locked" : " prepared"));
        return host::Task<>::Done();
    }
    bool CanShow() override { return isDue; }
    ui::CloseCallback GetCloseCallback() override {
        return [this](const ui::HandlerParam&) {
            noted->push_back(popup + " closed");
            if (onClose) onClose();
        };
    }
};

class EntryPopupsTest : public main_page_test::MainPageRun {
  protected:
    host::Ref<NotedCheck> Check(std::string name, bool due = true) {
        return host::MakeRef<NotedCheck>(std::move(name), due, notes);
    }
    std::vector<std::string> notes;
};

TEST_F(EntryPopupsTest, DuePopupsOpenOneAtATimeAndTheBackKeyClosesOnlyTheTopOne) {
    Launch(5);
    auto* page = dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
    ASSERT_NE(page, nullptr);
    auto walk =
        page->QueueOnEnterPagePopupsAsync({Check(game::HavingFunPopup::kName), Check("NoticePopup", false),
                                           Check(game::SendUsFeedbackPopup::kName)});
    ASSERT_TRUE(WaitForPopup(game::HavingFunPopup::kName));
    EXPECT_EQ(ui::PopupManager::Instance().GetPopupStackCount(), 1) << "the next waits for this one";

    Driver().Back();
    ASSERT_TRUE(WaitForPopup(game::SendUsFeedbackPopup::kName));
    EXPECT_EQ(ui::PopupManager::Instance().GetPopupStackCount(), 1);
    Driver().Back();
    ASSERT_TRUE(FramesUntil([&] { return walk.IsDone(); }, 3));
    Settle();
    EXPECT_EQ(TopPopup(), "");
    // Each check is prepared under the screen lock; the one not due opens nothing.
    const std::vector<std::string> expected{
        "HavingFunPopup prepared locked", "HavingFunPopup closed", "NoticePopup prepared locked",
        "SendUsFeedbackPopup prepared locked", "SendUsFeedbackPopup closed"};
    EXPECT_EQ(notes, expected);
    EXPECT_TRUE(PageReady());
}

TEST_F(EntryPopupsTest, LeavingTheMainPageFromAPopupEndsTheWalk) {
    Launch(5);
    host::Ref<NotedCheck> first = Check(game::HavingFunPopup::kName);
    first->onClose = [] {
        ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
    };
    // The walk runs as the page runs it, among the page's own routines.
    auto* page = dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
    ASSERT_NE(page, nullptr);
    page->StartRoutine(page->QueueOnEnterPagePopupsAsync({first, Check(game::SendUsFeedbackPopup::kName)}));
    ASSERT_TRUE(WaitForPopup(game::HavingFunPopup::kName));
    TapPopup("HavingFunPopup/Root/Yes");
    ASSERT_TRUE(
        FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; }));
    // Back on the page, which walks its own checks anew: none is due at level 5.
    ASSERT_TRUE(WaitForPage()) << Why();
    Settle();
    EXPECT_EQ(TopPopup(), "");
    EXPECT_EQ(notes, (std::vector<std::string>{"HavingFunPopup prepared locked", "HavingFunPopup closed"}));
}

TEST_F(EntryPopupsTest, TheRatingQuestionGreetsPlayersPastLevelOneHundredAndLeadsOnByTheAnswer) {
    struct Case {
        const char* button;
        const char* next;  // none: the walk ends with the question
    };
    for (const Case& one : {Case{"Yes", game::RateUsPopup::kName},
                            Case{"No", game::SendUsFeedbackPopup::kName}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(one.button ? one.button : "back key");
        Launch(100, 5, false);
        // Every dragon has hatched and been shown.
        game::DragonUnlockPopup::SetDragonUnlockPopupShow(game::DragonType::Vodevivo, true);
        ASSERT_TRUE(WaitForPopup(game::HavingFunPopup::kName)) << Why();
        EXPECT_FALSE(Button()->playButtonImage->raycastTarget) << "the play button waits for the walk";
        if (one.button)
            TapPopup(std::string("HavingFunPopup/Root/") + one.button);
        else
            Driver().Back();
        if (one.next) {
            ASSERT_TRUE(WaitForPopup(one.next));
            Driver().Back();
        }
        ASSERT_TRUE(WaitForPage()) << Why();
        EXPECT_EQ(TopPopup(), "");
        // Asked this week: the next start leaves it closed.
        Relaunch();
        Settle();
        EXPECT_EQ(TopPopup(), "");
        foundation::StoredPreferences().DeleteKey(game::RateData::kLastShowDateKey);
        foundation::StoredPreferences().DeleteKey(game::RateData::kDidRateKey);
        foundation::StoredPreferences().Save();
        App().Quit();
        Drop();
    }
}

TEST_F(EntryPopupsTest, ANewDragonsHatchingComesBeforeTheRatingQuestion) {
    Launch(100, 5, false);
    ASSERT_TRUE(WaitForPopup(game::DragonUnlockPopup::kName)) << Why();
    EXPECT_EQ(ui::PopupManager::Instance().GetPopupStackCount(), 1);
    EXPECT_EQ(game::DragonSystemHelper::LastNestedDragon()->Type, game::DragonType::Vodevivo);
    // The hatching closes itself; then the question.
    ASSERT_TRUE(WaitForPopup(game::HavingFunPopup::kName, 8)) << Why();
    EXPECT_EQ(ui::PopupManager::Instance().GetPopupStackCount(), 1);
    Driver().Back();
    ASSERT_TRUE(WaitForPage()) << Why();
}

TEST_F(EntryPopupsTest, TheDaysGiftGreetsThePlayerOnEachEntryUntilItIsTaken) {
    greeted = false;
    Launch(3);
    ASSERT_EQ(TopPopup(), game::DailyGiftPopup::kName) << Why();
    const int coins = game::Wallet::GetItemCount("coin");
    ASSERT_TRUE(TapPopup("DailyGiftPopup/Root/Close"));  // put away unclaimed: nothing is granted
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins);
    ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
    ASSERT_TRUE(FramesUntil([this] { return TopPopup() == game::DailyGiftPopup::kName; })) << "offered again";
    ASSERT_TRUE(WaitForPageOrGreeting());
    ASSERT_TRUE(TapPopup("DailyGiftPopup/Root/Close"));
    ASSERT_TRUE(WaitForPage()) << Why();
}

TEST_F(EntryPopupsTest, AHatchedDragonLandsOnTheNestButtonWhoseNewMarkGoesWhenTheNestIsOpened) {
    Launch(20, 5, false);
    const std::string nest = std::string(main_page_test::kPage) + "/TabsRoot/Buttons/Nest";
    ASSERT_TRUE(WaitForPopup(game::DragonUnlockPopup::kName)) << Why();
    EXPECT_FALSE(Shown(nest + "/New"));
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_TRUE(Shown(nest + "/New")) << "the mark shows once the dragon has landed";
    ASSERT_TRUE(Tap(nest));
    ASSERT_TRUE(FramesUntil([] { return game::MainPage::GetTabType() == game::MainPageTabType::Nest; }, 3));
    EXPECT_FALSE(Shown(nest + "/New"));
}

TEST_F(EntryPopupsTest, BelowLevelOneHundredNoPopupGreetsThePlayer) {
    Launch(99, 5, false);
    game::DragonUnlockPopup::SetDragonUnlockPopupShow(game::DragonType::Vodevivo, true);
    ASSERT_TRUE(WaitForPage()) << Why();
    Settle();
    EXPECT_EQ(TopPopup(), "");
}

TEST_F(EntryPopupsTest, TheDragonUnlockIsDueOnceForTheLastHatchedDragonButNeverTheFirst) {
    using game::DragonType;
    using game::DragonUnlockPopup;
    Launch(5);
    auto due = [](int cleared) {
        game::PlayerInfo::SetHighestClearedLevelIndex(cleared);
        game::DragonSystemHelper::UpdateDragonInfo();
        return host::MakeRef<game::DragonUnlockPopupCheck>()->CanShow();
    };
    EXPECT_FALSE(due(5)) << "no dragon has hatched";
    EXPECT_FALSE(due(7)) << "the first dragon comes with the nest and needs no unlock";
    EXPECT_TRUE(due(20));
    EXPECT_EQ(game::DragonSystemHelper::LastNestedDragon()->Type, DragonType::Zavuvudi);

    // Marking another dragon leaves the last one's key alone; any stored value counts as seen.
    DragonUnlockPopup::SetDragonUnlockPopupShow(DragonType::Vodevivo, true);
    EXPECT_FALSE(DragonUnlockPopup::HasSeenLastDragonPopup());
    DragonUnlockPopup::SetHasSeenLastDragonPopup(false);
    EXPECT_TRUE(foundation::StoredPreferences().HasKey("DragonUnlockPopupShown_Zavuvudi"));
    EXPECT_TRUE(DragonUnlockPopup::HasSeenLastDragonPopup());
    EXPECT_FALSE(due(20));
    DragonUnlockPopup::DeleteDragonUnlockPopupShown(DragonType::Zavuvudi);
    EXPECT_TRUE(due(20));
}

}  // namespace
