#include "platform/profile/tibbet.h"

#include "../accounts/social_devices.h"
#include "foundation/time/server_time.h"
#include "platform/help/help.h"

namespace {

using namespace social_test;
using platform::tibbet::TibbetData;
using platform::tibbet::TibbetHelper;

// The profile of devices that log in, buy and sign in to a social account, on the real services.
class TibbetTest : public SocialDevices {
  protected:
    TibbetTest() { Ready(); }
    void Ready() {
        platform::tibbet::InstallTibbet();
        platform::Help::GetHooks().OnSetCustomMetaData =
            [this](const std::string& key, const std::string& value) { helpDesk[key] = value; };
    }
    // The next payer entry written, once the refreshes under way have ended.
    std::string PayerEntry() {
        RunWhile([&] { return !helpDesk.contains(TibbetHelper::TIBBET_PU_KEY); });
        return helpDesk[TibbetHelper::TIBBET_PU_KEY];
    }
    TibbetHelper& Profile() { return TibbetHelper::Instance(); }
    // Asks the person's count until it is `count` (a few tries: reports go without waiting).
    bool GlobalCountReaches(float count) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const auto global = Await(Profile().GetGlobalData());
            if (global && global->contains("purchaseCount") && global->at("purchaseCount") == count)
                return true;
            device->Frames(5);
        }
        return false;
    }

    std::map<std::string, std::string> helpDesk;
};

TEST_F(TibbetTest, TheAccountsStartMakesItReadyAndItTellsWhetherThePlayerPaid) {
    EXPECT_FALSE(Profile().IsReady());
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    EXPECT_TRUE(Profile().IsReady());
    EXPECT_EQ(PayerEntry(), "false");
    EXPECT_EQ(Profile().RepoId(), "game");

    // A purchase tells the help desk at once, and the services count it.
    helpDesk.clear();
    Profile().UpdatePurchase("coins_1", "US$4.99");
    EXPECT_EQ(helpDesk[TibbetHelper::TIBBET_PU_KEY], "true");
    RunWhile([&] {
        const auto data = Await(Profile().GetData());
        return !data || data->purchaseCount == 0;
    });
    const auto data = Await(Profile().GetData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->purchaseCount, 1);
    EXPECT_EQ(data->lastPurchaseItem, "coins_1");
    EXPECT_TRUE(data->isRich);

    // The next start says "true" from the services' count.
    Relaunch();
    Ready();
    helpDesk.clear();
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    EXPECT_EQ(PayerEntry(), "true");
}

TEST_F(TibbetTest, ASocialSignInLinksTheProfileSoThePersonsPurchasesCountOnEveryDevice) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    Profile().UpdatePurchase("coins_1", "1.99");
    ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)), LoginResult::Success);
    // Both reports went without waiting; the social id reads the purchase once they are in.
    ASSERT_TRUE(GlobalCountReaches(1));

    // A second install of the person keeps its own account and takes the link.
    NewDevice();
    Ready();
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    helpDesk.clear();
    EXPECT_EQ(PayerEntry(), "false");
    resolver->choice = ResolveDuplicateLoginResult::SelectClient;
    ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)),
              LoginResult::SuccessWithResolveDuplicateLogin);
    // The sign-in links this device's profile too; then the person's count covers both.
    ASSERT_TRUE(GlobalCountReaches(1));
    const auto raw = Await(Profile().GetRawData());
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), 2u);
    helpDesk.clear();
    Profile().SetIsReady(true);
    EXPECT_EQ(PayerEntry(), "true");
}

TEST_F(TibbetTest, OnlyASyncThatSucceededMakesItReady) {
    using platform::cloud_save::ResolveDataConflictResult;
    using platform::cloud_save::SyncResult;
    struct Case {
        SyncResult sync;
        ResolveDataConflictResult conflict;
        bool ready;
    };
    const Case cases[] = {
        {SyncResult::Fail, ResolveDataConflictResult::None, false},
        {SyncResult::NotAllowed, ResolveDataConflictResult::None, false},
        {SyncResult::Success, ResolveDataConflictResult::Error, false},
        {SyncResult::Success, ResolveDataConflictResult::SelectServer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sync) * 10 + static_cast<int>(c.conflict));
        NewDevice();
        Ready();
        platform::cloud_save::PlessaryHelper::Instance().OnCompleteDataSync.Emit(c.sync, c.conflict);
        EXPECT_EQ(Profile().IsReady(), c.ready);
    }
}

TEST_F(TibbetTest, MergingAddsEveryRecordsPurchasesAndKeepsTheAccountsOwnMembers) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    const std::string own = Helper().UserId().value_or("");
    TibbetData other{.userId = "someone",
                     .isRich = false,
                     .purchaseCount = 1,
                     .purchaseSum = 1.5f,
                     .lastPurchaseItem = "theirs"};
    TibbetData mine{.userId = own,
                    .isRich = true,
                    .purchaseCount = 2,
                    .purchaseSum = 3.0f,
                    .lastPurchaseItem = "mine",
                    .createdAt = "2026-01-02T03:04:05Z"};
    const auto merged = Profile().MergeRawData({other, mine});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->purchaseCount, 3);
    EXPECT_FLOAT_EQ(merged->purchaseSum, 4.5f);
    EXPECT_TRUE(merged->isRich);
    EXPECT_EQ(merged->lastPurchaseItem, "mine");
    EXPECT_EQ(merged->createdAt, "2026-01-02T03:04:05Z");
    EXPECT_EQ(merged->repoId, "game");
    EXPECT_FALSE(Profile().MergeRawData({other}));
}

}  // namespace
