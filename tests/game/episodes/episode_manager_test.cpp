/*
 * Checks the episode manager's rules directly on the wallet and the stored preferences, with no
 * page on screen. Progress is an episode index and a task index, where the task index is that of
 * the next task to pay, so an index equal to the number of tasks means a finished episode.
 * Creating the manager is itself a step under test, because it moves a finished episode on and
 * prepares a newly reached one. Tests of persistence therefore write state, kill the run and look
 * at the manager made afterwards.
 */
#include "game/episodes/episode_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/storage/player_prefs.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"
#include "support/commit_cuts.h"
#include "support/log_capture.h"
#include "ui/popup/base_popup.h"

namespace {

using game::episode::Data;
using game::episode::EpisodeManager;

// Each test gets its own run and log capture. Stored progress takes effect when a manager is
// created, so a test that calls Store goes through AfterKill before it reads anything.
class EpisodeManagerTest : public testing::Test {
  protected:
    // Stored progress as a previous run left it, before the manager of this run is made.
    static void Store(int episode, int task, int lastShown = -1) {
        auto& prefs = foundation::StoredPreferences();
        prefs.SetInt(EpisodeManager::kCurrentEpisodeIndexKey, episode);
        prefs.SetInt(EpisodeManager::kCurrentTaskIndexKey, task);
        // A negative value leaves the last shown key as it is.
        if (lastShown >= 0) prefs.SetInt(EpisodeManager::kLastShownEpisodeIndexKey, lastShown);
        prefs.Save();
    }
    // Brings the wallet to exactly this amount by gaining or using the difference: from 7 to 6 it
    // uses 1, from 6 to 10 it gains 4. Both tests look at the amount read at the start, so at most
    // one of them acts.
    static void Balance(int magic) {
        const int now = game::Wallet::GetItemCount(std::string(game::item::kMagicPower));
        if (now < magic) game::Wallet::Gain(std::string(game::item::kMagicPower), magic - now);
        if (now > magic) game::Wallet::Use(std::string(game::item::kMagicPower), now - magic);
        game::Wallet::Save();
    }
    // A new run on what was written out, and its manager.
    EpisodeManager& AfterKill() {
        // The manager belongs to the run, so after a kill a test goes on with the reference
        // returned here and not with an earlier one.
        run.Kill();
        return EpisodeManager::Instance();
    }

    test::EconomyRun run;
    test::LogCapture log;
};

TEST_F(EpisodeManagerTest, TheCatalogueHasEightEpisodesWithThreeRewardStepsEach) {
    const auto& rows = Data::Episodes();
    // The ninth row is an end marker with index 999 and no tasks; EpisodeCount leaves it out, so
    // valid episodes are 0 to 7.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(EpisodeManager::EpisodeCount(), 8);
    EXPECT_EQ(rows.back().index, 999);
    EXPECT_TRUE(rows.back().tasks.empty());
    const std::vector<std::size_t> counts{1, 3, 12, 15, 15, 15, 15, 15};
    for (std::size_t e = 0; e < counts.size(); ++e) {
        EXPECT_EQ(rows[e].index, static_cast<int>(e));
        EXPECT_EQ(rows[e].tasks.size(), counts[e]) << "episode " << e;
        // Episode 0 has a single task and is exempt from the three reward steps.
        if (e == 0) continue;
        int rewards = 0;
        for (const auto& task : rows[e].tasks)
            rewards += task.hasReward ? 1 : 0;
        EXPECT_EQ(rewards, 3) << "episode " << e;
    }
    // Indices start at zero: these are the eighth task of episode 2 and the last of the fifteen in
    // episode 5.
    EXPECT_EQ(rows[2].tasks[7].amount, 5);
    EXPECT_EQ(rows[5].tasks[14].amount, 7);
    EXPECT_EQ(rows[3].type, game::episode::EpisodeType::Jigsaw);
}

TEST_F(EpisodeManagerTest, ANewPlayerStoresTheFirstEpisodeAsShownWithoutAReset) {
    auto& manager = EpisodeManager::Instance();
    EXPECT_EQ(manager.CurrentEpisodeIndex(), 0);
    // The default of -1 tells a missing key from a stored 0, so this proves that creation wrote
    // it.
    EXPECT_EQ(foundation::StoredPreferences().GetInt(EpisodeManager::kLastShownEpisodeIndexKey, -1), 0);
    EXPECT_FALSE(manager.HasUnlockEpisode());
}

// Creation: a finished episode moves on, and a newly reached one is prepared.
TEST_F(EpisodeManagerTest, CreationFinishesAPaidEpisodeAndPreparesTheNext) {
    struct Case {
        int episode, task, lastShown;
        int wantEpisode, wantTask;
        bool wantUnlock;
    };
    // Episode 2 has 12 tasks, so task 12 means all are paid and creation moves to 3/0, while task
    // 5 stays put. In the third case episode 4 is ahead of the last shown 3, so it is newly
    // reached and its task goes from 3 to 0. Episode 8 is past the last one and has nothing to
    // unlock.
    for (const Case c : {Case{2, 12, 2, 3, 0, true}, Case{2, 5, 2, 2, 5, false}, Case{4, 3, 3, 4, 0, true},
                         Case{8, 0, 8, 8, 0, false}}) {
        Store(c.episode, c.task, c.lastShown);
        foundation::StoredPreferences().SetInt(EpisodeManager::kDidShowStoryKey, 1);
        auto& manager = AfterKill();
        EXPECT_EQ(manager.CurrentEpisodeIndex(), c.wantEpisode) << c.episode << "/" << c.task;
        EXPECT_EQ(manager.CurrentTaskIndex(), c.wantTask) << c.episode << "/" << c.task;
        EXPECT_EQ(manager.HasUnlockEpisode(), c.wantUnlock) << c.episode << "/" << c.task;
        EXPECT_EQ(manager.LastShownEpisodeIndex(), c.wantEpisode);
        // Clears the flag on disk, so that a true in the next case can come only from that case's
        // own creation.
        foundation::StoredPreferences().SetInt(EpisodeManager::kHasUnlockEpisodeKey, 0);
        foundation::StoredPreferences().Save();
    }
}

TEST_F(EpisodeManagerTest, OpeningAndGatheringFollowTheLevelsAndWhatIsLeftToPay) {
    auto& manager = EpisodeManager::Instance();
    // Cleared levels 38, 39 and 40 walk over both thresholds: gathering opens at 39, the episodes
    // at 40.
    game::PlayerInfo::SetHighestClearedLevelIndex(38);
    EXPECT_FALSE(manager.GainableMagicPower());
    EXPECT_FALSE(manager.IsAvailableLevel());
    game::PlayerInfo::SetHighestClearedLevelIndex(39);
    EXPECT_TRUE(manager.GainableMagicPower());  // one level before the episodes open
    EXPECT_FALSE(manager.IsAvailableLevel());
    EXPECT_FALSE(manager.NeedShowRenovationButton());
    game::PlayerInfo::SetHighestClearedLevelIndex(40);
    EXPECT_TRUE(manager.IsAvailableLevel());
    EXPECT_TRUE(manager.NeedShowRenovationButton());

    // The last task of the last episode costs 7: a balance of 7 covers it.
    manager.SetCurrentEpisodeIndex(7);
    manager.SetCurrentTaskIndex(14);
    Balance(7);
    EXPECT_FALSE(manager.GainableMagicPower());
    Balance(6);
    EXPECT_TRUE(manager.GainableMagicPower());
    manager.AddMagicPowerInGame(1);
    EXPECT_EQ(manager.CurrentMagicPowerInGame(), 1);
    Balance(10);
    manager.AddMagicPowerInGame(1);
    EXPECT_EQ(manager.CurrentMagicPowerInGame(), 1);  // nothing left to gather for

    // Index 8 means that all episodes are done. The data then falls back to the last real row, 7,
    // so callers still get a valid episode, while nothing is left to pay or gather for.
    manager.SetCurrentEpisodeIndex(8);
    EXPECT_EQ(manager.CurrentEpisodeData().index, 7);
    EXPECT_FALSE(manager.NeedShowRenovationButton());
    EXPECT_FALSE(manager.GainableMagicPower());
    EXPECT_FALSE(manager.CanRenovation());
    // A larger index is held at 8, the number of episodes.
    manager.SetCurrentEpisodeIndexValue(12);
    EXPECT_EQ(manager.CurrentEpisodeIndex(), 8);
}

TEST_F(EpisodeManagerTest, RewardProgressCountsThePaidRewardTasks) {
    auto& manager = EpisodeManager::Instance();
    manager.SetCurrentEpisodeIndex(2);
    // Progress counts the reward tasks below the task index. Going from 0 to 1 shows a reward on
    // task 0, from 7 to 8 one on task 7, and the third lies in tasks 8 to 11. An index of 40, far
    // past the 12 tasks, still gives 3.
    const std::vector<std::pair<int, int>> progress{{0, 0}, {1, 1}, {7, 1}, {8, 2}, {12, 3}, {40, 3}};
    for (const auto& [task, want] : progress) {
        manager.SetCurrentTaskIndexValue(task);
        EXPECT_EQ(manager.GetCurrentRewardProgress(), want) << "task " << task;
    }
    // Step 1 pays coins in episode 1 and an unlimited rocket from episode 2 on, as of the last build.
    manager.SetCurrentEpisodeIndex(1);
    manager.SetRewardInfo();
    EXPECT_EQ(manager.RewardInfos().at(1).at(1)->itemId, std::string(game::item::kCoin));
    manager.SetCurrentEpisodeIndex(2);
    // Changing the episode does not rebuild the rewards: the table still holds those of episode 1
    // until SetRewardInfo is called again.
    EXPECT_EQ(manager.RewardInfos().at(1).at(1)->itemId, std::string(game::item::kCoin));
    manager.SetRewardInfo();
    EXPECT_NE(manager.RewardInfos().at(1).at(1)->itemId, std::string(game::item::kCoin));
    EXPECT_EQ(manager.RewardInfos().at(3).size(), 5u);
}

TEST_F(EpisodeManagerTest, APaymentKeepsTheBalanceAndTheTaskTogetherThroughAKill) {
    game::PlayerInfo::SetHighestClearedLevelIndex(40);
    auto& manager = EpisodeManager::Instance();
    manager.SetCurrentEpisodeIndex(1);
    manager.SetCurrentTaskIndex(2);  // the last task of episode 1 costs 3
    Balance(2);
    EXPECT_FALSE(manager.CanRenovation());
    // One short of the price, the payment is refused and the task index must not move.
    EXPECT_FALSE(manager.PayCurrentTask());
    EXPECT_EQ(manager.CurrentTaskIndex(), 2);
    Balance(3);
    // Set so that the check after the payment can see it cleared for the next task.
    manager.SetDidShowCurrentStory(true);
    EXPECT_TRUE(manager.CanRenovation());
    EXPECT_TRUE(manager.PayCurrentTask());
    EXPECT_EQ(manager.MagicPowerCount(), 0);
    EXPECT_FALSE(manager.DidShowCurrentStory());

    // Nothing else writes before the kill: both halves of the payment are on disk.
    auto& next = AfterKill();
    EXPECT_EQ(game::Wallet::GetItemCount(std::string(game::item::kMagicPower)), 0);
    EXPECT_EQ(next.CurrentEpisodeIndex(), 2);  // the paid episode is finished at the start
    EXPECT_EQ(next.CurrentTaskIndex(), 0);
}

TEST_F(EpisodeManagerTest, ATaskPaidIsWholeOrNotPaidAtEachCommitItMakes) {
    game::PlayerInfo::SetHighestClearedLevelIndex(40);
    auto& manager = EpisodeManager::Instance();
    manager.SetCurrentEpisodeIndex(1);
    // The middle one of three tasks, so paying it does not finish the episode and a restart does
    // not move on to the next.
    manager.SetCurrentTaskIndex(1);
    Balance(5);
    manager.SetDidShowCurrentStory(true);
    // The flow asks for the instance anew, because each launch makes a new manager and the one
    // above belongs to a dropped run.
    test::ExpectEachCutWholeOrNotBegun({
        .file = run.PrefsFile(),
        .drop = [&] { run.Drop(); },
        .launch =
            [&] {
                run.Start();
                (void)EpisodeManager::Instance();  // made at start-up, as the game's start makes it
            },
        .flow = [&] { ASSERT_TRUE(EpisodeManager::Instance().PayCurrentTask()); },
    });
}

TEST_F(EpisodeManagerTest, GatheredMagicPowerMovesIntoTheWalletOnce) {
    game::PlayerInfo::SetHighestClearedLevelIndex(45);
    auto& manager = EpisodeManager::Instance();
    // Gathered power is counted apart from the wallet until it is collected, which adds it there
    // and sets the count to zero. After the kill the wallet must still hold 2: neither lost nor
    // added twice.
    manager.AddMagicPowerInGame(1);
    manager.AddMagicPowerInGame(1);
    manager.CollectMagicPowerInGame();
    EXPECT_EQ(manager.MagicPowerCount(), 2);
    EXPECT_EQ(manager.CurrentMagicPowerInGame(), 0);
    auto& next = AfterKill();
    EXPECT_EQ(next.MagicPowerCount(), 2);
    EXPECT_EQ(next.CurrentMagicPowerInGame(), 0);
}

// A finished episode moves on with its first task at once, so a kill on the completion popups
// neither skips the next episode (after one at least as long as the next) nor repeats it.
TEST_F(EpisodeManagerTest, AKillOnTheCompletionPopupsNeitherSkipsNorRepeatsAnEpisode) {
    game::PlayerInfo::SetHighestClearedLevelIndex(200);
    // Episodes 3, 5 and 6 are followed by one of the same 15 tasks. Were the task index left at
    // 15, the restart would take the next episode for finished too and skip it; after episode 1 a
    // leftover 3 would start episode 2 at its fourth task.
    for (const int finished : {1, 3, 5, 6}) {
        const int last =
            static_cast<int>(Data::Episodes()[static_cast<std::size_t>(finished)].tasks.size()) - 1;
        Store(finished, last, finished);
        auto& manager = AfterKill();
        // The wallet is filled after the restart, with enough to cover the last task.
        Balance(20);
        ASSERT_TRUE(manager.PayCurrentTask());
        manager.AdvanceToNextEpisode();  // as the page does, before its popups
        auto& restarted = AfterKill();
        EXPECT_EQ(restarted.CurrentEpisodeIndex(), finished + 1) << "after episode " << finished;
        EXPECT_EQ(restarted.CurrentTaskIndex(), 0) << "after episode " << finished;
        // The unlock is still pending after the kill, so the new episode can yet be announced.
        EXPECT_TRUE(restarted.HasUnlockEpisode());
        EXPECT_EQ(restarted.LastShownRewardProgress(), 0);
    }
}

TEST_F(EpisodeManagerTest, ACloudDocumentRestoresItsEpisodeWithItsPaidTasks) {
    game::PlayerInfo::SetHighestClearedLevelIndex(80);
    auto& manager = EpisodeManager::Instance();
    manager.SetCurrentEpisodeIndex(2);
    manager.SetCurrentTaskIndex(4);
    game::UserGlobalData saved;
    // Writes the current progress into the caller's document, which is checked without a restart.
    manager.SaveData(&saved);
    EXPECT_EQ(saved.currEpisodeIdx, 2);
    EXPECT_EQ(saved.currTaskIdx, 4);

    // This device was on episode 1; the document brings episode 5 with 6 tasks paid.
    manager.SetCurrentEpisodeIndex(1);
    manager.SetCurrentTaskIndex(0);
    manager.ResetEpisode();
    game::UserGlobalData restored;
    restored.currEpisodeIdx = 5;
    restored.currTaskIdx = 6;
    manager.LoadData(&restored);
    EXPECT_EQ(manager.CurrentEpisodeIndex(), 5);
    EXPECT_EQ(manager.CurrentTaskIndex(), 6);
    auto& next = AfterKill();
    EXPECT_EQ(next.CurrentEpisodeIndex(), 5);
    EXPECT_EQ(next.CurrentTaskIndex(), 6);
    // Loading must also move the last shown episode to 5. Left at 1, it would make the restart
    // treat episode 5 as newly reached and reset its 6 paid tasks to 0.
    EXPECT_EQ(next.LastShownEpisodeIndex(), 5);

    // An index beyond the catalogue is held at 8 without an error, whereas a null document logs
    // one; the null comes last because its error stays in the capture.
    restored.currEpisodeIdx = 40;
    next.LoadData(&restored);
    EXPECT_EQ(next.CurrentEpisodeIndex(), 8);
    EXPECT_TRUE(log.Errors().empty());
    next.LoadData(nullptr);
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(EpisodeManagerTest, TheUnlockPopupIsDueForEachNewlyReachedEpisodeOnce) {
    auto& manager = EpisodeManager::Instance();
    EXPECT_FALSE(manager.NeedShowUnlockPopup());
    game::PlayerInfo::SetHighestClearedLevelIndex(40);
    EXPECT_TRUE(manager.NeedShowUnlockPopup());
    manager.SetCurrentEpisodeIndex(1);
    // The popup is due while the current episode differs from the last unlocked one: equal at 1 it
    // is not, and moving on to 2 makes it due again.
    manager.SetLastUnlockedEpisodeIndex(1);
    EXPECT_FALSE(manager.NeedShowUnlockPopup());
    manager.SetCurrentEpisodeIndex(2);
    EXPECT_TRUE(manager.NeedShowUnlockPopup());
    // The seen mark silences the popup even for a new episode, and ResetEpisode clears that mark.
    ui::BasePopupHandler::SetHaveEverSeen(EpisodeManager::kUnlockPopup, true);
    EXPECT_FALSE(manager.NeedShowUnlockPopup());
    manager.ResetEpisode();
    EXPECT_TRUE(manager.NeedShowUnlockPopup());
    // No episode is left to unlock at 8, so the popup is not due although the index has changed.
    manager.SetCurrentEpisodeIndex(8);
    EXPECT_FALSE(manager.NeedShowUnlockPopup());
}

}  // namespace
