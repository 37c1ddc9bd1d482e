// The star rush's close of a season against the services' real process: the final rank paid
// once with its mark, a confirm that fails kept for later without a second pay, and a kill
// between the pay and the confirm settled at the next start.
#include "game/competitive/rush_manager.h"
#include "game/competitive/rush_rules.h"
#include "game/economy/store/wallet.h"
#include "race_run.h"

namespace {

using game::VardaRushHelper;
using game::VardaRushManager;

class RushOnServices : public race_test::RaceRun {
  protected:
    // Joined the week's season alone, three levels cleared, and the season over on the services.
    void PlayAFinishedSeason() {
        Launch(31);
        ASSERT_TRUE(ServiceReady()) << Why();
        ASSERT_EQ(Await(VardaRushHelper::Join()), game::JoinResultType::Success);
        for (int level = 0; level < 3; ++level)
            ASSERT_TRUE(Await(VardaRushHelper::Submit()));
        ASSERT_EQ(VardaRushHelper::GetMyData()->score, 3);
        AdvanceServices(8 * 24 * 3600);
    }
    static int Coins() { return game::Wallet::GetItemCount("coin"); }
    void RestartServices() {
        std::string error;
        ASSERT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                            {"--port", std::to_string(port), "--data-dir", data.String(), "--developer"}))
            << error;
    }
    int port = 0;
};

TEST_F(RushOnServices, TheFinalRankIsPaidOnceAndTheSeasonCloses) {
    ASSERT_NO_FATAL_FAILURE(PlayAFinishedSeason());
    const int coins = Coins();
    const game::RushClaim claim = Await(VardaRushManager::Instance().ClaimReward());
    EXPECT_EQ(claim.granted.size(), 5u);  // first of a group of one
    EXPECT_TRUE(claim.confirmed);
    EXPECT_EQ(Coins(), coins + 200);
    EXPECT_FALSE(VardaRushManager::Instance().PaidMark());
    EXPECT_EQ(VardaRushHelper::GetMyData(), nullptr);
    // Nothing is left to claim.
    const game::RushClaim again = Await(VardaRushManager::Instance().ClaimReward());
    EXPECT_TRUE(again.granted.empty());
    EXPECT_EQ(Coins(), coins + 200);
}

TEST_F(RushOnServices, AConfirmThatFailsIsTriedAgainWithoutASecondPay) {
    ASSERT_NO_FATAL_FAILURE(PlayAFinishedSeason());
    const int coins = Coins();
    port = services.Port();
    services.Terminate();
    const game::RushClaim offline = Await(VardaRushManager::Instance().ClaimReward(), 40);
    EXPECT_EQ(offline.granted.size(), 5u);
    EXPECT_FALSE(offline.confirmed);
    EXPECT_TRUE(VardaRushManager::Instance().PaidMark());
    EXPECT_NE(VardaRushHelper::GetMyData(), nullptr);  // the season stays to be closed
    ASSERT_NO_FATAL_FAILURE(RestartServices());
    const game::RushClaim online = Await(VardaRushManager::Instance().ClaimReward());
    EXPECT_TRUE(online.granted.empty());
    EXPECT_TRUE(online.confirmed);
    EXPECT_EQ(Coins(), coins + 200);
    EXPECT_FALSE(VardaRushManager::Instance().PaidMark());
}

TEST_F(RushOnServices, AKillAfterThePayIsSettledAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(PlayAFinishedSeason());
    const int coins = Coins();
    port = services.Port();
    services.Terminate();
    const game::RushClaim offline = Await(VardaRushManager::Instance().ClaimReward(), 40);
    ASSERT_EQ(offline.granted.size(), 5u);
    Drop();  // killed before any confirm went through
    ASSERT_NO_FATAL_FAILURE(RestartServices());
    Launch(-1, -1);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(FramesUntil([] { return !VardaRushManager::Instance().PaidMark(); }, 20)) << Why();
    EXPECT_EQ(Coins(), coins + 200);
    EXPECT_EQ(VardaRushHelper::GetMyData(), nullptr);
}

}  // namespace
