// The play page as the player meets it: a level entered by name and played through the pointer
// to its end, bonus time and its skip, what the end leads to, the retry, leaving, and the app
// going away in the middle of a level.

#include <functional>
#include <map>
#include <memory>

#include "foundation/config/game_constants.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/main_page/star_reward_banner.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/play_page_fixture.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/continue_reward_popup.h"
#include "game/play/popups/ready_ribbon_popup.h"
#include "game/seams/level_end.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "ui/theme/theme.h"

namespace {

using namespace play_page_test;
using kestrova::GameStateIndex;

class PlayPageTest : public PlayPageFixture {
  protected:
    bool InBonusTime() const {
        return Controller() && Controller()->GetCurrentStateIndex() == GameStateIndex::BONUS;
    }
    host::Node* SkipButton() const { return Page()->tapToSkipButton.Get(); }
    // Frames until the page has gone on from the level it played: a new controller takes taps.
    // The old one is followed by a handle, since a new one may take its place in memory.
    using Level = host::Handle<custom::CustomPlayGameController>;
    ::testing::AssertionResult WaitForNextStart(const Level& previous) {
        if (!RunUntil(
                [&] {
                    return Controller() && (!previous || Controller() != previous.Get()) &&
                           !Page()->isGameEnd;
                },
                20)) {
            auto failure = ::testing::AssertionFailure() << "the page never went on";
            for (const auto& line : log.Errors())
                failure << "\n  " << line.category << ": " << line.message;
            return failure;
        }
        return WaitForTaps();
    }
};

TEST_F(PlayPageTest, LevelOnePlaysToAWinWithItsBonusTimeLockedAndGoesOnToLevelTwo) {
    ASSERT_TRUE(Enter(LevelParam(0)));
    EXPECT_EQ(ui::PageManager::Instance().CurrentPage(), Page());
    EXPECT_EQ(game::CurrentGameData::Get().levelIndex, 0);
    EXPECT_EQ(game::CurrentGameData::Get().PlayController(), Controller());
    const Level first(Controller());
    ASSERT_TRUE(PlayToEnd(true));
    ASSERT_TRUE(RunUntil([&] { return InBonusTime(); }));
    // Level 1's bonus time cannot be skipped: the screen is locked and no skip button shows.
    EXPECT_TRUE(foundation::ScreenLock::IsLock());
    EXPECT_FALSE(SkipButton()->IsActiveSelf());
    ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
    ASSERT_TRUE(WaitForNextStart(first));
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_EQ(coins.payments, 1);
    EXPECT_GT(coins.coins, 0);
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 1);
    // A won level puts a star in the main page's chest, held back until the chest animates it.
    EXPECT_EQ(game::Wallet::GetItemCount("star"), 1);
    EXPECT_EQ(game::StarRewardBanner::GainedStarCount(), 1);
    EXPECT_EQ(Page()->CurrentLevelIndex(), 1);
    EXPECT_EQ(game::CurrentGameData::Get().levelIndex, 1);
    ExpectNoErrors();
}

// Bonus time pays its coins once however early or late the skip comes, also when the tap lands
// after bonus time has ended by itself while its last coins still fly: that tap is no skip, and
// the level's end runs once.
TEST_F(PlayPageTest, SkippingBonusTimeAtAnyMomentPaysOnceAndEndsTheLevelOnce) {
    enum class When { AtOnce, Later, AfterItEnded };
    for (const When when : {When::AtOnce, When::Later, When::AfterItEnded}) {
        SCOPED_TRACE(static_cast<int>(when));
        const int paid = coins.payments;
        ASSERT_TRUE(Enter(LevelParam(1)));
        const Level level(Controller());
        ASSERT_TRUE(PlayToEnd(true));
        ASSERT_TRUE(RunUntil([&] { return InBonusTime() && SkipButton()->IsActiveInHierarchy(); }));
        if (when == When::Later) driver.Seconds(1.0);
        if (when == When::AfterItEnded) {
            // The button's last tap, taken in the frame in which bonus time ended by itself.
            ASSERT_TRUE(RunUntil([&] { return !InBonusTime(); }, 30)) << "bonus time never ended";
            Page()->OnClickTapToSkip();
        } else {
            ASSERT_TRUE(driver.Tap("PageParent/PlayPage/UICanvas/TapToSkip")) << driver.Error();
        }
        ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
        ASSERT_TRUE(WaitForNextStart(level));
        driver.Seconds(2);
        EXPECT_EQ(coins.payments, paid + 1);
        EXPECT_EQ(Page()->CurrentLevelIndex(), 2);
        EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 2);
    }
    ExpectNoErrors();
}

// The back key during bonus time, once at its start, once later, or pressed again and again
// until bonus time is over, neither leaves the level nor skips what the win shows: the clear
// popup follows with its stars and the coins bonus time paid.
TEST_F(PlayPageTest, TheBackKeyInBonusTimeStillLeadsToTheClearPopup) {
    AddStandInPage("MainPage");
    for (const double after : {2.0, 0.0, 1.0, -1.0}) {
        SCOPED_TRACE(after);
        game::PlayerInfo::SetHighestClearedLevelIndex(3);
        const int paid = coins.payments;
        ASSERT_TRUE(Enter(LevelParam(3)));
        ASSERT_TRUE(PlayToEnd(true));
        ASSERT_TRUE(RunUntil([&] { return InBonusTime() && SkipButton()->IsActiveInHierarchy(); }));
        if (after >= 2) {
            // Skipped by a quick click instead.
            driver.Seconds(0.5);
            ASSERT_TRUE(driver.QuickTap("PageParent/PlayPage/UICanvas/TapToSkip")) << driver.Error();
        } else if (after >= 0) {
            driver.Seconds(after);
            driver.Back();
        } else {
            for (int press = 0;
                 press < 200 && !ui::PopupManager::Instance().CurrentPopup() && !PageShown("MainPage");
                 ++press) {
                driver.Back();
                driver.Frames(5);
            }
        }
        ASSERT_TRUE(RunUntil([&] { return PopupShown("ClearPopup") || PageShown("MainPage"); }, 30));
        EXPECT_TRUE(PopupShown("ClearPopup")) << "the level was left without its results";
        EXPECT_EQ(coins.payments, paid + 1);
        ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
        ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }));
    }
    ExpectNoErrors();
}

// After a skip, a back key or a second tap where "Tap to skip" stood, at any frame until the
// clear popup has opened, was meant for bonus time and never takes the results away: the clear
// popup stays with its stars and coins until the player answers it.
TEST_F(PlayPageTest, InputMeantForBonusTimeNeverDismissesTheClearPopup) {
    AddStandInPage("MainPage");
    const std::string skip = "PageParent/PlayPage/UICanvas/TapToSkip";
    for (const bool back : {true, false}) {
        bool opened = false;
        for (int frame = 0; !opened && frame < 120; frame += 3) {
            SCOPED_TRACE(testing::Message() << (back ? "back" : "tap") << " at frame " << frame);
            game::PlayerInfo::SetHighestClearedLevelIndex(3);
            ASSERT_TRUE(Enter(LevelParam(3)));
            ASSERT_TRUE(PlayToEnd(true));
            ASSERT_TRUE(RunUntil([&] { return InBonusTime() && SkipButton()->IsActiveInHierarchy(); }));
            const glm::vec2 where = driver.ScreenPoint(*SkipButton());
            ASSERT_TRUE(driver.QuickTap(skip)) << driver.Error();
            driver.Frames(frame);
            opened = PopupShown("ClearPopup");
            if (back)
                driver.Back();
            else
                driver.TapAt(where);
            ASSERT_TRUE(RunUntil([&] { return PopupShown("ClearPopup") || PageShown("MainPage"); }, 30));
            driver.Seconds(1);
            if (!opened) EXPECT_TRUE(PopupShown("ClearPopup")) << "the results were taken away";
            if (PopupShown("ClearPopup")) ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
            ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }));
        }
        EXPECT_TRUE(opened) << "the clear popup never opened within the frames tried";
    }
    ExpectNoErrors();
}

// Bonus time skipped while its pieces still fall, at any moment of it: the board updates no
// more, so every piece that was on its way lands on its tile rather than hanging mid-fall behind
// the clear popup.
TEST_F(PlayPageTest, SkippingBonusTimeLandsThePiecesStillFalling) {
    const auto hanging = [&] {
        int count = 0;
        custom::view::CustomPlayGameView* view = Page()->gameView.Get();
        for (std::size_t i = 0; view && i < view->TileViewCount(); ++i) {
            const kestrova::view::TileView* tile = view->GetTileView(static_cast<int>(i));
            for (const auto& piece : tile ? tile->VisibleViews() : kestrova::view::EntityViewList{}) {
                if (!piece || dynamic_cast<const kestrova::IRect*>(piece->entity.Get())) continue;
                const glm::vec3 at = piece->Transform().LocalPosition();
                if (std::abs(at.x) > 1e-3f || std::abs(at.y) > 1e-3f) ++count;
            }
        }
        return count;
    };
    // Skipped in the first frame in which pieces fall, and again some frames into the fall.
    for (const int late : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "skipped " << late << " frames into a fall");
        ASSERT_TRUE(Enter(LevelParam(2)));
        const Level level(Controller());
        ASSERT_TRUE(PlayToEnd(true));
        ASSERT_TRUE(RunUntil([&] { return InBonusTime() && SkipButton()->IsActiveInHierarchy(); }));
        ASSERT_TRUE(RunUntil([&] { return !InBonusTime() || hanging() > 0; }, 20));
        driver.Frames(late);
        ASSERT_TRUE(InBonusTime() && hanging() > 0) << "no skip came while pieces fell";
        ASSERT_TRUE(driver.QuickTap("PageParent/PlayPage/UICanvas/TapToSkip")) << driver.Error();
        driver.Frames(2);
        EXPECT_EQ(hanging(), 0) << "pieces stayed where the skip caught them";
        ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
        ASSERT_TRUE(WaitForNextStart(level));
    }
    ExpectNoErrors();
}

// With the continue and fail popups dismissed by the back key, the lost level is declined and
// failed, and the way on from a failed level (there is no home page yet) is the level again, on
// the same page with a new controller.
// A service's answer that comes once `answered` is set.
host::Task<> AnswerWhen(std::shared_ptr<const bool> answered) {
    co_await host::WaitUntil([answered] { return *answered; });
}

// A won level is told to the services as soon as its play ends, one after another, each in turn
// once the one before has answered, with the level reached as its figure; the end sequence goes
// on meanwhile. A lost level is told to none.
TEST_F(PlayPageTest, AWonLevelIsReportedToEachServiceInTurnWhileTheEndGoesOn) {
    std::vector<std::string> told;
    auto teamAnswered = std::make_shared<bool>(false);
    auto& reported = game::LevelEndSeam::Get().reported;
    reported.Add({.feature = "team", .order = 100, .run = [&](int reached) {
                      told.push_back("team " + std::to_string(reached));
                      return AnswerWhen(teamAnswered);
                  }});
    reported.Add({.feature = "leaderboard", .order = 200, .run = [&](int reached) {
                      told.push_back("leaderboard " + std::to_string(reached));
                      return host::Task<>::Done();
                  }});

    AddStandInPopup("ContinuePopup");
    ASSERT_TRUE(Enter(LevelParam(1)));
    const Level won(Controller());
    ASSERT_TRUE(PlayToEnd(true));
    ASSERT_TRUE(RunUntil([&] { return !told.empty(); }, 1)) << "told as the play ends";
    EXPECT_FALSE(PopupShown("ClearPopup"));
    EXPECT_EQ(told, (std::vector<std::string>{"team 3"}));
    // The team's answer holds back the leaderboard, never the clear popup.
    ASSERT_TRUE(RunUntil([&] { return PopupShown("ClearPopup"); }, 30));
    EXPECT_EQ(told.size(), 1u);
    *teamAnswered = true;
    driver.Frames(2);
    EXPECT_EQ(told, (std::vector<std::string>{"team 3", "leaderboard 3"}));

    ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
    ASSERT_TRUE(WaitForNextStart(won));
    Controller()->SetAllowedMove(1);
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(RunUntil([&] { return PopupShown("ContinuePopup"); }));
    EXPECT_EQ(told.size(), 2u) << "a lost level is told to no service";
}

TEST_F(PlayPageTest, ALostLevelWhosePopupsAreDismissedStartsAgainWithANewController) {
    AddStandInPopup("ContinuePopup");
    AddStandInPopup("FailPopup");
    ASSERT_TRUE(Enter(LevelParam(0)));
    game::PlayPage* page = Page();
    const Level lost(Controller());
    Controller()->SetAllowedMove(2);
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(RunUntil([&] { return PopupShown("ContinuePopup"); }));
    driver.Back();
    ASSERT_TRUE(RunUntil([&] { return PopupShown("FailPopup"); }));
    driver.Back();
    ASSERT_TRUE(RunUntil([&] { return !ui::PopupManager::Instance().CurrentPopup(); }))
        << "the fail popup stayed";
    ASSERT_TRUE(WaitForNextStart(lost));
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(Page()->CurrentLevelIndex(), 0);
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 0);
    EXPECT_EQ(coins.payments, 0);
    driver.Frames(2);
    EXPECT_FALSE(lost) << "the lost level's controller outlived its retry";
    ExpectNoErrors();
}

// "Try again" on the fail popup, pressed by a quick click or a slow tap: the new attempt starts
// whole, with every move and its goals as the level gives them, since the click that closed the
// popup never reaches the board that comes up beneath it.
TEST_F(PlayPageTest, TryAgainStartsTheNewAttemptWithAllItsMoves) {
    for (const int levelIndex : {3, 4}) {
        ASSERT_TRUE(Enter(LevelParam(levelIndex)));
        const int moves = Controller()->AllowedMove();
        const int goal = Controller()->Missions().front()->GetRemainCount(*Controller());
        for (const bool quick : {true, false}) {
            SCOPED_TRACE(testing::Message() << "level " << levelIndex + 1 << (quick ? " quick" : " slow"));
            const Level lost(Controller());
            Controller()->SetAllowedMove(1);
            ASSERT_TRUE(PlayToEnd(false));
            // Declined on each page of what the loss costs.
            ASSERT_TRUE(TapInPopup(game::ContinuePopup::kName, "Close"));
            for (int page = 0;
                 page < 3 && RunUntil([&] { return PopupShown(game::ContinuePopup::kName); }, 1); ++page)
                ASSERT_TRUE(TapInPopup(game::ContinuePopup::kName, "Close"));
            ASSERT_TRUE(TapInPopup("FailPopup", "Play", quick));
            ASSERT_TRUE(WaitForNextStart(lost));
            driver.Frames(10);
            EXPECT_EQ(Controller()->AllowedMove(), moves);
            EXPECT_EQ(Page()->MovesUsed(), 0);
            EXPECT_EQ(Controller()->Missions().front()->GetRemainCount(*Controller()), goal);
        }
    }
    ExpectNoErrors();
}

// The board's mask covers exactly the tiles the level uses, and every piece on the board, those
// falling in among them, draws inside it: a new piece comes into view at the board's edge and
// never over the backdrop or the top bar. Only goals flying to their panel leave it. Level 3's
// board is shaped.
TEST_F(PlayPageTest, PiecesDrawOnlyInsideTheBoardsMask) {
    ASSERT_TRUE(Enter(LevelParam(2)));
    host::Node* maskNode = Page()->gameView->GetNode().FindChild("GameSpriteMask", true);
    ASSERT_NE(maskNode, nullptr);
    const auto* mask = maskNode->GetComponent<host::render::SpriteMask>();
    ASSERT_TRUE(mask && mask->sprite) << "the board has no mask";
    const float tile = Controller()->Initializer().TileWidth();
    const glm::vec2 board{Controller()->Width() * tile, Controller()->Height() * tile};
    const glm::vec2 drawn =
        mask->sprite->size / host::render::kUnitsPerWorldUnit * glm::vec2(maskNode->LocalScale());
    // A small margin for the landing bounce, and no more.
    for (const float overhang : {drawn.x - board.x, drawn.y - board.y}) {
        EXPECT_GE(overhang, 0);
        EXPECT_LE(overhang, 0.25f * tile);
    }
    EXPECT_NEAR(maskNode->LocalPosition().x, board.x / 2, 1);
    EXPECT_NEAR(maskNode->LocalPosition().y, board.y / 2, 1);

    const auto unmasked = [&] {
        std::vector<std::string> found;
        for (const auto& tile : Controller()->Tiles()) {
            auto* tileView = Page()->gameView->GetTileView(*tile);
            if (!tileView) continue;
            for (const auto& piece : tileView->VisibleViews())
                for (const auto* renderer :
                     piece->GetNode().GetComponentsInChildren<host::render::SpriteRenderer>()) {
                    // Goals flying to their panel leave the board on purpose, with the unmasked material.
                    if (renderer->IsActiveAndEnabled() && renderer->sprite &&
                        renderer->material != "MaskSprite0" &&
                        host::render::FindMaterial(renderer->material).mask !=
                            host::render::MaskMode::VisibleInside)
                        found.push_back(renderer->GetNode().Path() + " " + renderer->material);
                }
        }
        return found;
    };
    EXPECT_EQ(unmasked(), std::vector<std::string>{});
    ASSERT_TRUE(TapTile(*BestTile()));
    for (int frame = 0; frame < 20; ++frame) {
        driver.Frame();
        ASSERT_EQ(unmasked(), std::vector<std::string>{}) << "frame " << frame;
    }
    ExpectNoErrors();
}

// The video continue: the ad popup closed by the back key answers with the videos watched, as
// its close button does, and the reward popup then puts that continue on the same board.
TEST_F(PlayPageTest, AVideoContinueLeftByTheBackKeyStillPlaysOnWithTheVideosWatched) {
    ASSERT_TRUE(Enter(LevelParam(0)));
    const Level board(Controller());
    Controller()->SetAllowedMove(2);
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(RunUntil([&] { return PopupShown(game::ContinuePopup::kName); }));
    driver.Seconds(0.6);
    // The offer taken by its video button.
    ui::PopupManager::Instance().CloseByName(game::ContinuePopup::kName, game::ContinueResult::WatchAd, true);
    ASSERT_TRUE(RunUntil([&] { return PopupShown(game::ContinueWatchADPopup::kName); }));
    driver.Seconds(1.5);  // its steps have drawn
    driver.Back();
    ASSERT_TRUE(RunUntil([&] { return !Page()->isGameEnd; }, 20)) << "the continue was never applied";
    ASSERT_TRUE(WaitForTaps());
    EXPECT_EQ(Controller(), board.Get());
    EXPECT_EQ(Controller()->AllowedMove(), game::ContinueWatchADRewardPopup::VideoReward(1).moves);
    EXPECT_EQ(Page()->retryCount, 1);
    ExpectNoErrors();
}

// A level already cleared books nothing new when it is won again; a level from the editor books
// nothing at all.
TEST_F(PlayPageTest, WinningAReplayedOrEditorLevelBooksNoLevelBeyondIt) {
    struct Case {
        int cleared;
        bool fromEdit;
        int expected;
    };
    for (const Case c : {Case{3, false, 3}, Case{0, true, 0}}) {
        game::PlayerInfo::SetHighestClearedLevelIndex(c.cleared);
        // Level 6, where the play goes on, would first offer the fireball's free pack.
        game::BoosterData::SetFreeUnlockBoosterKey(game::BoosterType::FIREBALL);
        auto param = LevelParam(0);
        param.fromEdit = c.fromEdit;
        ASSERT_TRUE(Enter(param));
        const Level level(Controller());
        ASSERT_TRUE(PlayToEnd(true));
        ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
        // On to the next new level, whose start may offer its free boosters.
        ASSERT_TRUE(RunUntil([&] { return Controller() && (!level || Controller() != level.Get()); }, 20));
        EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), c.expected);
        EXPECT_EQ(Page()->CurrentLevelIndex(), c.expected);
        driver.Seconds(1);
        ui::PopupManager::Instance().CloseAllImmediate();
    }
}

// A lost level from the editor goes back to the editor with no end popup; while the game has no
// editor, it is offered its continue as any lost level is.
TEST_F(PlayPageTest, ALostEditorLevelGoesBackToTheEditorOrWithoutOneEndsAsAnyLostLevel) {
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "with the editor" : "without the editor");
        if (editor) AddStandInPage("EditPage");
        auto param = LevelParam(0);
        param.fromEdit = true;
        ASSERT_TRUE(Enter(param));
        Controller()->SetAllowedMove(2);
        ASSERT_TRUE(PlayToEnd(false));
        if (editor) {
            EXPECT_TRUE(RunUntil([&] { return PageShown("EditPage"); }));
            EXPECT_FALSE(ui::PopupManager::Instance().CurrentPopup());
        } else {
            EXPECT_TRUE(RunUntil([&] { return PopupShown("ContinuePopup"); }));
            // Declined and failed, on to the next case.
            ui::PopupManager::Instance().CloseAllImmediate();
            ASSERT_TRUE(RunUntil([&] { return PopupShown("FailPopup"); }));
            ui::PopupManager::Instance().CloseAllImmediate();
        }
    }
    ExpectNoErrors();
}

// Once the game has its home page, a won level goes there whichever button closes the clear
// popup: the next level starts from home, through the ready popup and its boosters.
TEST_F(PlayPageTest, TheClearPopupsNextAndCloseButtonsBothLeadHome) {
    AddStandInPage("MainPage");
    for (const char* button : {"Next", "Close"}) {
        SCOPED_TRACE(button);
        game::PlayerInfo::SetHighestClearedLevelIndex(0);
        ASSERT_TRUE(Enter(LevelParam(0)));
        ASSERT_TRUE(PlayToEnd(true));
        ASSERT_TRUE(TapInPopup("ClearPopup", button));
        ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }));
        EXPECT_TRUE(RunUntil([] { return !game::PlayPage::Instance(); })) << "the level stayed";
        EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 1);
    }
    ExpectNoErrors();
}

// The dragon chosen before the level: the move dragon plays its start show and gives its move;
// a booster dragon's start booster stands on the board once the level takes taps.
TEST_F(PlayPageTest, TheChosenDragonGivesItsMoveInTheStartShowOrItsBoosterOnTheBoard) {
    const auto linePieces = [this] {
        int count = 0;
        for (const auto& tile : Controller()->Tiles())
            if (dynamic_cast<const kestrova::LinePiece*>(tile->Piece())) ++count;
        return count;
    };
    const auto choose = [](game::DragonType type) {
        game::DragonSystemHelper::UpdateDragonInfo();
        const auto dragon = game::DragonSystemHelper::GetDragonInfo(type);
        ASSERT_TRUE(dragon);
        game::DragonSystemHelper::SelectDragon(*dragon);
        ASSERT_EQ(game::DragonSystemHelper::SelectedDragon().Type, type);
    };
    ASSERT_TRUE(Enter(LevelParam(0)));
    const int plainPieces = linePieces();
    const int plainMoves = Controller()->AllowedMove();

    game::PlayerInfo::SetHighestClearedLevelIndex(foundation::BoosterUnlockLevel::kDragonRocket);
    choose(game::DragonType::Dovurid);
    ui::PageUtility::Change(game::PlayPage::kPageName, LevelParam(0));
    EXPECT_TRUE(RunUntil([&] { return PopupShown(game::ReadyRibbonPopup::kName); }));
    ASSERT_TRUE(WaitForTaps());
    EXPECT_EQ(Controller()->AllowedMove(), plainMoves + 1);
    EXPECT_EQ(linePieces(), plainPieces);

    choose(game::DragonType::Zavuvudi);
    ASSERT_TRUE(Enter(LevelParam(0)));
    EXPECT_EQ(Controller()->AllowedMove(), plainMoves);
    EXPECT_EQ(linePieces(), plainPieces + 1);
    ExpectNoErrors();
}

// The interrupted-game flag costs a life at the next start: set while the level is in play and
// while its continue is still offered, but not once it is won, nor once the fail popup has taken
// the life of the lost level.
TEST_F(PlayPageTest, ClosingTheAppCostsALifeOnlyWhileTheLevelStillHasOneAtStake) {
    const auto interruptedOnFocusLoss = [this] {
        app.SetFocus(false);
        const bool interrupted = game::PlayerPrefsHelper::GetBool(game::HeartManager::InterruptionKey);
        app.SetFocus(true);
        EXPECT_FALSE(game::PlayerPrefsHelper::GetBool(game::HeartManager::InterruptionKey));
        return interrupted;
    };
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        ASSERT_TRUE(Enter(LevelParam(0)));
        EXPECT_TRUE(interruptedOnFocusLoss());
        if (!win) Controller()->SetAllowedMove(2);
        ASSERT_TRUE(PlayToEnd(win));
        ASSERT_TRUE(RunUntil([&] { return Page()->isGameEnd; }));
        if (win) {
            EXPECT_FALSE(interruptedOnFocusLoss()) << "a won level cost a life";
            ASSERT_TRUE(TapInPopup("ClearPopup", "Next"));
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return PopupShown("ContinuePopup"); }));
        EXPECT_TRUE(interruptedOnFocusLoss()) << "the loss is not booked while a continue is offered";
        ASSERT_TRUE(TapInPopup("ContinuePopup", "Close"));
        if (!RunUntil([&] { return PopupShown("FailPopup"); }, 2))
            ASSERT_TRUE(TapInPopup("ContinuePopup", "Close"));  // the second offer
        ASSERT_TRUE(RunUntil([&] { return PopupShown("FailPopup"); }));
        EXPECT_FALSE(interruptedOnFocusLoss()) << "the failed level would cost a second life";
    }
}

TEST_F(PlayPageTest, QuittingTheAppLosesTheWinStreakOnlyAfterAMoveWasMade) {
    int lost = 0;
    game::LevelEndSeam::Get().quit.Add({.feature = "test", .run = [&lost] { ++lost; }});
    ASSERT_TRUE(Enter(LevelParam(0)));
    // A bonus move at the start changes the count without a move being made.
    Controller()->AddAllowedMove(1);
    app.onQuit.Emit();
    EXPECT_EQ(lost, 0);
    ASSERT_TRUE(TapTile(*BestTile()));
    ASSERT_TRUE(WaitForTaps());
    app.onQuit.Emit();
    EXPECT_EQ(lost, 1);
}

TEST_F(PlayPageTest, AHardLevelShowsItsThemeInTheTopBar) {
    ui::ThemeHooks::Get().levelDifficulty = [](int levelNumber) { return levelNumber == 2 ? 1 : 0; };
    ASSERT_TRUE(Enter(LevelParam(1)));
    const ui::Theme* hard = ui::ThemeHelper::GetTheme(ui::ThemeType::Hard);
    ASSERT_TRUE(hard);
    EXPECT_EQ(Page()->moveLeftBackground->sprite, hard->playMoveleftBG);
    EXPECT_EQ(Page()->missionBackground->sprite, hard->playMissionBG);
    EXPECT_EQ(game::CurrentGameData::Get().difficulty, ui::Difficulty::HARD);
    EXPECT_EQ(Page()->levelText->GetText(), "Level 2");

    ASSERT_TRUE(Enter(LevelParam(0)));
    const ui::Theme* normal = ui::ThemeHelper::GetTheme(ui::ThemeType::Normal);
    EXPECT_EQ(Page()->moveLeftBackground->sprite, normal->playMoveleftBG);
    EXPECT_EQ(game::CurrentGameData::Get().difficulty, ui::Difficulty::NORMAL);
    ui::ThemeHooks::Get().levelDifficulty = {};
}

// Leaving gives back everything the level had: its controller, its initializer, the board's
// views and the page itself; a second visit leaves exactly as many nodes as the first.
TEST_F(PlayPageTest, LeavingTheLevelFreesItAndASecondVisitLeavesNoMoreBehind) {
    AddStandInPage("MainPage");
    auto visit = [&] {
        EXPECT_TRUE(Enter(LevelParam(0)));
        const host::Handle<custom::CustomPlayGameController> level(Controller());
        const host::Handle<game::PlayPage> page(Page());
        ASSERT_TRUE(TapTile(*BestTile()));
        ASSERT_TRUE(WaitForTaps());
        ui::PageUtility::Change("MainPage");
        ASSERT_TRUE(RunUntil([&] { return !page; }));
        driver.Seconds(3);  // effects in flight go back to their pools
        EXPECT_FALSE(level) << "the level's controller outlived the page";
        EXPECT_FALSE(game::CurrentGameData::Get().controller);
        EXPECT_FALSE(game::PlayPage::Instance());
    };
    std::map<std::string, int> names;
    auto census = [&](int sign) {
        std::function<void(const host::Node&, std::string)> walk = [&](const host::Node& node,
                                                                       std::string path) {
            names[path + "/" + node.name] += sign;
            for (const auto& child : node.Children())
                walk(*child, path + "/" + node.name);
        };
        auto& scenes = app.Service<host::SceneManager>();
        std::vector<host::Scene*> all = scenes.LoadedScenes();
        all.push_back(&scenes.PersistentScene());
        for (host::Scene* scene : all)
            for (host::Node* root : scene->Roots())
                walk(*root, "");
    };
    visit();
    census(-1);
    visit();
    census(1);
    for (const auto& [path, more] : names)
        EXPECT_EQ(more, 0) << path;
    ExpectNoErrors();
}

}  // namespace
