// The win streak: its rules on a bare app, and on the whole game by taps: first clears from its
// level fill the streak and put a line, a bomb and one more move on the next board; a loss empties
// it; the bag's show never leaves the board locked, even when the bag goes midway; the streak and
// what its button last showed survive a relaunch.
#include "game/events/win_streak/win_streak.h"

#include <glm/geometric.hpp>
#include <optional>

#include "custom/rules/entities/pieces.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "custom/view/play/win_streak_show.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/events/levels_run.h"
#include "game/events/win_streak/win_streak_tutorial.h"
#include "game/logs/recorded_logs.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_widgets.h"
#include "game/main_page/tutorial_chain.h"
#include "game/play/popups/continue_popup.h"
#include "game/seams/cloud_save.h"
#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/entity/entity_view.h"
#include "support/game_app.h"
#include "support/temp_folder.h"
#include "ui/page/page_cover.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/base_popup.h"

namespace {

using game::WinStreakController;

// ---- the rules, on an app of their own

class WinStreakRules : public ::testing::Test {
  protected:
    WinStreakRules() {
        app_ = test::AppOnFolder(folder_.Path());
        game::PlayerInfo::SetHighestClearedLevelIndex(19);
        game::PlayerInfo::SetHighestAttemptedLevelIndex(24);
        logs_.emplace();
    }
    static int ShownOnButton() { return WinStreakController::LastShownWinStreakOnButton(); }
    static int ShownOnPopup() { return WinStreakController::LastShownWinStreakOnPopup(); }

    test::TempFolder folder_{"win-streak"};
    std::unique_ptr<host::App> app_;
    std::optional<logs_test::RecordedLogs> logs_;
};

TEST_F(WinStreakRules, FirstClearsClimbToThreeALossEmptiesItAndTheViewsAnimateFromWhatTheyShowed) {
    struct Step {
        bool win;
        int streak, onButton, onPopup;
    };
    const Step steps[] = {
        {true, 1, 0, 0},  {true, 2, 1, 1},
        {true, 3, 2, 2},  {true, 3, 2, 2},  // at 3 a win changes nothing, not even what the views showed
        {false, 0, 0, 3},  // the popup remembers what was lost; the button has nothing to show
        {false, 0, 0, 3},
    };
    for (const Step& step : steps) {
        step.win ? WinStreakController::AddWinStreak() : WinStreakController::FailWinStreak();
        EXPECT_EQ(WinStreakController::CurrentWinStreak(), step.streak);
        EXPECT_EQ(ShownOnButton(), step.onButton);
        EXPECT_EQ(ShownOnPopup(), step.onPopup);
    }
    EXPECT_FALSE(WinStreakController::NeedShowUpdateButton());
    // Logged as the streak moves, not for the win at 3 nor the loss at 0; away from a level the
    // stage is the highest attempted one.
    const std::string stage = "000_NORMAL/000_NORMAL/25@";
    EXPECT_EQ(logs_->Events("Win_Streak"),
              (std::vector<std::vector<std::string>>{{stage, "clear", "1", "0"},
                                                     {stage, "clear", "2", "1"},
                                                     {stage, "clear", "3", "2"},
                                                     {stage, "fail", "0", "3"}}));

    // Below its level the feature is closed: the stored streak reads 0 and nothing moves it.
    WinStreakController::SetCurrentWinStreak(2);
    game::PlayerInfo::SetHighestClearedLevelIndex(18);
    EXPECT_FALSE(WinStreakController::CanShow());
    EXPECT_EQ(WinStreakController::CurrentWinStreak(), 0);
    WinStreakController::AddWinStreak();
    WinStreakController::FailWinStreak();
    game::UserGlobalData document;
    WinStreakController::SaveData(document);
    EXPECT_EQ(document.winStreak, 0) << "a closed feature carries no streak";
    game::PlayerInfo::SetHighestClearedLevelIndex(19);
    EXPECT_EQ(WinStreakController::CurrentWinStreak(), 2);
}

TEST_F(WinStreakRules, ARestoredStreakIsClampedAndCountsAsShown) {
    const std::pair<int, int> cases[] = {{7, 3}, {-2, 0}, {2, 2}};
    for (const auto& [stored, read] : cases) {
        game::UserGlobalData document;
        document.winStreak = stored;
        WinStreakController::LoadData(document);
        EXPECT_EQ(WinStreakController::CurrentWinStreak(), read) << stored;
        EXPECT_FALSE(WinStreakController::NeedShowUpdateButton()) << stored;
        EXPECT_FALSE(WinStreakController::NeedShowUpdateProgressOnPopup()) << stored;
    }
}

TEST_F(WinStreakRules, EachStreakBringsOneMoveAndFromTwoOnItsSpecialPieces) {
    for (int streak = 0; streak <= 3; ++streak) {
        WinStreakController::SetCurrentWinStreak(streak);
        const custom::WinStreakReward reward = WinStreakController::GetCurrentReward();
        EXPECT_EQ(reward.streakCount, streak);
        EXPECT_EQ(reward.moveCount, 1);
        ASSERT_EQ(reward.boosterEntities.size(), streak < 2 ? 0u : static_cast<std::size_t>(streak - 1))
            << streak;
        for (const auto& entity : reward.boosterEntities)
            EXPECT_EQ(entity->GetColor(), kestrova::ColorIndex::NO_COLOR);
    }
    const custom::WinStreakReward three = WinStreakController::GetCurrentReward();
    auto* line = dynamic_cast<custom::CustomLinePiece*>(three.boosterEntities[0].Get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetLineDirection(), kestrova::LineDirection::RANDOM);
    EXPECT_NE(dynamic_cast<custom::CustomBombPiece*>(three.boosterEntities[1].Get()), nullptr);
    // The hop onto a tile stays between 100 and 450 units high.
    EXPECT_EQ(custom::view::WinStreakAnimator::JumpPower(-500), 100);
    EXPECT_EQ(custom::view::WinStreakAnimator::JumpPower(-100), 200);
    EXPECT_EQ(custom::view::WinStreakAnimator::JumpPower(400), 450);
}

// ---- on the whole game

class WinStreakRun : public events_test::LevelsRun {
  protected:
    // A Monday, out of the collect-block week, so no step of its track pays out between levels.
    WinStreakRun() : LevelsRun({2030, 6, 3, 12, 0, 0, host::DateTimeKind::Utc}) {}
    static constexpr const char* kButton =
        "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Banners/WinStreak";
    std::string GaugeText() {
        host::Node* node = Driver().Find(std::string(kButton) + "/Gauge/Value");
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        return label ? label->GetText() : "<none>";
    }
    void OpenPopup() {
        ASSERT_TRUE(Driver().Tap(std::string(kButton) + "/Bg"));
        ASSERT_TRUE(WaitForPopup(game::WinStreakPopup::kName));
        Driver().Seconds(1);
    }
    void ClosePopup() {
        ASSERT_TRUE(TapPopup(game::WinStreakPopup::kName, "Root/Close"));
        ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); }, 10));
    }
    static constexpr const char* kPopupRoot = "PopupParent/WinStreakPopup/Root/";
    float PopupGauge() {
        host::Node* node = Driver().Find(std::string(kPopupRoot) + "Gauge");
        auto* slider = node ? node->GetComponent<host::controls::Slider>() : nullptr;
        return slider ? slider->Value() : -1;
    }
    // The steps lit behind, by number.
    std::string LitSteps() {
        std::string lit;
        for (const char* step : {"1", "2", "3"}) {
            host::Node* node = Driver().Find(std::string(kPopupRoot) + "Steps/Step" + step + "/Background");
            if (node && node->IsActiveInHierarchy()) lit += step;
        }
        return lit;
    }
};

TEST_F(WinStreakRun, ThreeFirstClearsPutALineABombAndAMoveOnTheNextBoardAndALossEmptiesIt) {
    // Level 20 was the first clear of the streak, on an earlier run; 21 and 22 are played here
    // (greedy taps win them, given moves enough, where they cannot win 20 or 23).
    StartAt(20, 1);
    logs_test::RecordedLogs logs;
    ASSERT_TRUE(Driver().Find(kButton) && Driver().Find(kButton)->IsActiveInHierarchy())
        << "the button at its level";
    EXPECT_EQ(GaugeText(), "1/3");
    for (int win = 2; win <= 3; ++win) {
        const int level = 20 + win - 2;
        ASSERT_TRUE(StartNext(level)) << "win " << win;
        // Each level after the first starts with the streak so far.
        ASSERT_TRUE(WinAndGoHome()) << "win " << win;
        EXPECT_EQ(WinStreakController::CurrentWinStreak(), win);
        ASSERT_TRUE(FramesUntil([this, win] { return GaugeText() == std::to_string(win) + "/3"; }, 5))
            << GaugeText() << " shown " << WinStreakController::LastShownWinStreakOnButton() << " streak "
            << WinStreakController::CurrentWinStreak();
        EXPECT_FALSE(WinStreakController::NeedShowUpdateButton()) << "the button's gain is recorded as shown";
    }

    OpenPopup();
    Shot("win_streak_popup.png");
    EXPECT_FLOAT_EQ(PopupGauge(), 1.0f);
    EXPECT_EQ(LitSteps(), "3");
    ClosePopup();

    // The next board: the bag's line and bomb on two tiles, one move more than the level's own.
    ASSERT_TRUE(StartNext(22));
    EXPECT_EQ(Specials(), 2);
    EXPECT_EQ(Controller()->AllowedMove(), Controller()->InitialAllowedMove() + 1);

    // A loss empties the streak, and the next board starts plain.
    ASSERT_TRUE(PlayToEnd(false, 120));
    // Every offer to play on declined, to the fail popup.
    ASSERT_TRUE(WaitForPopup(game::ContinuePopup::kName, 30));
    for (int offer = 0; offer < 6 && TopPopup() != "FailPopup"; ++offer) {
        ASSERT_TRUE(FramesUntil(
            [] { return !TopPopup().empty() && !ui::PopupManager::Instance().IsChanging(); }, 10));
        if (TopPopup() != "FailPopup") ASSERT_TRUE(TapPopup(TopPopup(), "Root/Close"));
        FramesUntil([] { return ui::PopupManager::Instance().IsChanging(); }, 1);
    }
    ASSERT_TRUE(WaitForPopup("FailPopup"));
    EXPECT_EQ(WinStreakController::CurrentWinStreak(), 0);
    // Each change logged with the level in play, by its number and author.
    const auto logged = logs.Events("Win_Streak");
    ASSERT_EQ(logged.size(), 3u);
    const std::vector<std::string> moves[] = {{"clear", "2", "1"}, {"clear", "3", "2"}, {"fail", "0", "3"}};
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i][0].rfind("000_NORMAL/000_NORMAL/" + std::to_string(21 + i) + "@", 0), 0u)
            << logged[i][0];
        EXPECT_EQ(std::vector<std::string>(logged[i].begin() + 1, logged[i].end()), moves[i]);
    }
    Relaunch();
    ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); })) << TopPopup();
    EXPECT_EQ(GaugeText(), "0/3");
    OpenPopup();
    EXPECT_FLOAT_EQ(PopupGauge(), 0.0f);
    EXPECT_EQ(LitSteps(), "");
    ClosePopup();
    ASSERT_TRUE(StartNext(22));
    EXPECT_EQ(Specials(), 0);
    EXPECT_EQ(Controller()->AllowedMove(), Controller()->InitialAllowedMove());
}

// The bag of a streak of three over the board: about two and a half tiles wide, its three presents
// side by side, the line piece drawn over the bomb and back in its pool at its own order after.
TEST_F(WinStreakRun, TheBagOfThreeHoldsItsPresentsSideBySideOverTheBoard) {
    StartAt(20, 3);
    ASSERT_TRUE(TapPlay());
    custom::view::WinStreakEffect* effect = nullptr;
    std::vector<host::Node*> presents;
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (host::Node* bag :
                 foundation::Pool::GetUsingItems(custom::view::WinStreakEffect::kPoolName)) {
                effect = bag->GetComponent<custom::view::WinStreakEffect>();
                host::Node* parent = effect->GetBoosterParent();
                presents.clear();
                for (const auto& child : parent ? parent->Children() : std::vector<host::Ref<host::Node>>{})
                    if (child->IsActiveInHierarchy()) presents.push_back(child.Get());
                if (presents.size() == 3) return true;
            }
            return false;
        },
        10));
    Driver().Seconds(0.3);  // the presents have popped out
    const float tile = Controller()->Initializer().TileWidth() * effect->GetNode().Parent()->LossyScale().x;
    const host::render::SpriteRenderer& front = *effect->foreground;
    const float bagWidth = front.DrawnSize().x * front.GetNode().LossyScale().x;
    EXPECT_GT(bagWidth, 1.5f * tile);
    EXPECT_LT(bagWidth, 4.0f * tile);
    for (std::size_t a = 0; a < presents.size(); ++a)
        for (std::size_t b = a + 1; b < presents.size(); ++b)
            EXPECT_GT(glm::length(presents[a]->WorldPosition() - presents[b]->WorldPosition()), 0.5f * tile)
                << a << " and " << b;
    // The first piece, the line, is raised over the bomb beside it.
    host::Handle<host::render::SpriteRenderer> line;
    for (host::Node* present : presents)
        if (present->GetComponent<kestrova::view::EntityView>()) {
            line = present->GetComponentsInChildren<host::render::SpriteRenderer>().front();
            break;
        }
    ASSERT_TRUE(line);
    const int inBag = line->sortingOrder;
    ASSERT_TRUE(WaitForTaps(10));
    ASSERT_TRUE(line) << "the copy is kept by its pool";
    EXPECT_EQ(line->sortingOrder, inBag - 1);
}

TEST_F(WinStreakRun, ABagTakenAwayMidwayStillGivesTheMoveAndTheBoardBack) {
    StartAt(20, 3);
    ASSERT_TRUE(TapPlay());
    // The show starts: the bag is out, the board locked.
    ASSERT_TRUE(FramesUntil(
        [] { return !foundation::Pool::GetUsingItems(custom::view::WinStreakEffect::kPoolName).empty(); },
        10));
    const int before = Controller()->AllowedMove();
    for (host::Node* bag : foundation::Pool::GetUsingItems(custom::view::WinStreakEffect::kPoolName))
        foundation::Pool::AbandonImmediate(*bag);
    ASSERT_TRUE(WaitForTaps(10)) << "the board takes taps again";
    EXPECT_EQ(Controller()->AllowedMove(), before + 1) << "the move is added anyway";
    EXPECT_EQ(Specials(), 2) << "the pieces are on the board";
}

}  // namespace

// ---- the bag hanging on the home tab

class HangingBadgeRun : public WinStreakRun {
  protected:
    static constexpr const char* kBadge = "PageParent/MainPage/Swiper/Tabs/Home/WinStreakBadge";
    host::Node* Part(const std::string& path) { return Driver().Find(std::string(kBadge) + "/" + path); }
    std::string BagSprite() {
        host::Node* icon = Part("Row/Bag/Icon");
        auto* image = icon ? icon->GetComponent<host::render::UiImage>() : nullptr;
        return image && image->sprite ? image->sprite->name : "<none>";
    }
    float RopeLength() {
        host::Node* row = Part("Row");
        return row && row->rect ? row->rect->sizeDelta.y : -1;
    }
    // The glows lit, by streak value.
    std::vector<int> Glows() {
        std::vector<int> lit;
        for (int i = 1; i <= 3; ++i)
            if (host::Node* flare = Part("Row/Bag/Flares/Flare" + std::to_string(i));
                flare && flare->IsActiveSelf())
                lit.push_back(i);
        return lit;
    }
    // Back on the page afresh, as from a level, until the bag is raised to drop in.
    ::testing::AssertionResult Reenter() {
        ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
        if (!FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; }))
            return ::testing::AssertionFailure() << "never left";
        if (!FramesUntil([this] { return RopeLength() < 0; }, 20))
            return ::testing::AssertionFailure() << "no drop: rope " << RopeLength();
        return ::testing::AssertionSuccess();
    }
    bool BubbleUp() {
        host::Node* bubble = Part("Row/Bubble");
        return bubble && bubble->IsActiveInHierarchy() && bubble->LocalScale().x > 0.99f;
    }
};

TEST_F(HangingBadgeRun, ItDropsInWithAWordWhileAStreakIsAtStakeAndTurnsIntoTheNewBagAfterAWin) {
    StartAt(20, 1);
    ASSERT_TRUE(Driver().Find(kBadge) && Driver().Find(kBadge)->IsActiveInHierarchy());
    // A streak with nothing new to show: the bag of 1 drops in with its word, which folds away.
    ASSERT_TRUE(Reenter());
    ASSERT_TRUE(FramesUntil([this] { return BubbleUp(); }, 3));
    EXPECT_FLOAT_EQ(RopeLength(), game::WinStreakHangingBadge::RefSizeY);
    EXPECT_EQ(BagSprite(), "icon_main_bag01");
    EXPECT_EQ(Glows(), std::vector<int>{1});
    Shot("win_streak_badge_warning.png");
    EXPECT_TRUE(FramesUntil([this] { return !Part("Row/Bubble")->IsActiveSelf(); }, 5));

    // A first clear: on the way home the bag of 1 drops in and turns into the bag of 2.
    ASSERT_TRUE(StartNext(20));
    ASSERT_TRUE(Win());
    ASSERT_TRUE(WaitForPopup("ClearPopup", 40));
    ASSERT_TRUE(TapPopup("ClearPopup", "Root/Next"));
    ASSERT_TRUE(FramesUntil(
        [this] { return Driver().Find(kBadge) && Driver().Find(kBadge)->IsActiveInHierarchy(); }, 30));
    ASSERT_TRUE(FramesUntil([this] { return RopeLength() < 0; }, 5)) << "raised to drop in again";
    EXPECT_EQ(BagSprite(), "icon_main_bag01") << "first the bag last shown";
    ASSERT_TRUE(FramesUntil([this] { return BagSprite() == "icon_main_bag02"; }, 5));
    ASSERT_TRUE(FramesUntil([] { return !WinStreakController::NeedShowUpdateButton(); }, 5));
    EXPECT_EQ(Glows(), std::vector<int>{2});
    EXPECT_FALSE(BubbleUp()) << "a new bag needs no word";
    Driver().Seconds(1);
    Shot("win_streak_badge_new.png");

    // A tap on the bag tells what it holds.
    ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); }, 10));
    ASSERT_TRUE(Driver().Tap(std::string(kBadge) + "/Row/Bag/Icon")) << Driver().Error();
    EXPECT_TRUE(WaitForPopup(game::WinStreakPopup::kName));
}

// The bag's word goes with its page. The main page entered again over itself (as its cheats and
// the title scene do) while the word is up, here under an ad and with a win to show by then, is
// the same page: it keeps no word up while it waits, and its bag turns into the new one with no
// word at any moment of it.
TEST_F(HangingBadgeRun, AWordUpAsThePageLeavesGoesWithThePage) {
    StartAt(20, 1);
    ASSERT_TRUE(Reenter());
    ASSERT_TRUE(FramesUntil([this] { return BubbleUp(); }, 3));
    const host::Handle<host::Node> word(Part("Row/Bubble"));
    WinStreakController::AddWinStreak();

    auto ad = std::make_optional(ui::PageCover::Hold());
    ui::PageUtility::Change(game::MainPage::kName);
    FramesUntil([] { return false; }, 2);  // the page has entered again and waits
    ASSERT_FALSE(ui::PageManager::Instance().IsChanging());
    ASSERT_TRUE(word) << "the page entered again is the same page";
    EXPECT_FALSE(word->IsActiveInHierarchy()) << "the word left with the page";

    ad.reset();
    bool said = false;
    const auto listen = [&] { said = said || (word && word->IsActiveInHierarchy()); };
    ASSERT_TRUE(FramesUntil(
        [&] {
            listen();
            return BagSprite() == "icon_main_bag02" && !WinStreakController::NeedShowUpdateButton();
        },
        10))
        << "the bag turns into the new one";
    FramesUntil(
        [&] {
            listen();
            return false;
        },
        game::WinStreakHangingBadge::kBubbleShownSeconds + 1);
    EXPECT_FALSE(said) << "no word is up on the page entered again";
}

TEST_F(HangingBadgeRun, ItHidesWhileItsTutorialIsDueAndABagGoneMidDropGivesTheScreenBack) {
    StartAt(20, 2);
    host::Node* badge = Driver().Find(kBadge);
    ASSERT_TRUE(badge && badge->IsActiveInHierarchy());
    WinStreakController::ResetTutorial();
    badge->SetActive(false);
    badge->SetActive(true);
    EXPECT_FALSE(badge->IsActiveSelf()) << "hidden until the player has met the streak";
    WinStreakController::OnFinishTutorial();

    ASSERT_TRUE(Reenter());
    ASSERT_TRUE(FramesUntil(
        [this] { return RopeLength() > 0 && RopeLength() < game::WinStreakHangingBadge::RefSizeY; }, 3));
    EXPECT_TRUE(foundation::ScreenMultiLock::IsLock());
    Driver().Find(kBadge)->Destroy();
    EXPECT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 5));
}

TEST_F(HangingBadgeRun, AnAppQuitWhileItsTutorialWaitsForTheTapLetsGoOfTheTutorialChain) {
    StartAt(20, 2);
    WinStreakController::ResetTutorial();
    ASSERT_TRUE(Reenter());
    ASSERT_TRUE(WaitForPopup(game::WinStreakTutorialPopup::kName));
    Driver().Seconds(1);
    ASSERT_TRUE(game::MainPageTutorialChain::Instance().IsRunning()) << "waits for the tap on the bag";
    const host::Handle<game::MainPageTutorialChain> chain(&game::MainPageTutorialChain::Instance());
    App().Quit();
    Kill();
    EXPECT_FALSE(chain) << "the chain's wait kept it alive past the app";
}
