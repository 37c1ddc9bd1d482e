/*
 * Follows money through the Platform totals: purchases and ad revenue each feed a total of their
 * own and both feed the lifetime value. The tests start from a fresh app, add amounts through the
 * static calls and read the totals back, once after a kill and relaunch.
 */
#include <gtest/gtest.h>

#include "platform/core/platform.h"
#include "platform/support/platform_app.h"

namespace {

using platform::Platform;

TEST(Revenue, PurchasesAddTheirRoundedPriceToTheAmountAndTheLifetimeValue) {
    test::PlatformApp run;
    for (const auto read :
         {Platform::TotalPurchaseCount(), Platform::TotalPurchaseAmount(), Platform::IAARewardImp()})
        EXPECT_EQ(read, 0);
    EXPECT_EQ(Platform::LTV(), 0);
    struct Case {
        std::string price;
        int amount;
    };
    int total = 0;
    // Halves go to the even neighbour, so 1.5 gives 2 and 2.5 also gives 2. A comma counts as the
    // decimal point: "3,5" is 3.5 and gives 4, not 35. A price that is no number adds 0.
    for (const auto& [price, amount] :
         {Case{"0.99", 1}, Case{"1.5", 2}, Case{"2.5", 2}, Case{"3,5", 4}, Case{"free", 0}, Case{"", 0}}) {
        Platform::AddPurchase(price);
        total += amount;
        EXPECT_EQ(Platform::TotalPurchaseAmount(), total) << price;
    }
    // A price that cannot be read still counts as a purchase: six calls, though the amounts add up
    // to only 1 + 2 + 2 + 4 = 9.
    EXPECT_EQ(Platform::TotalPurchaseCount(), 6);
    EXPECT_FLOAT_EQ(Platform::LTV(), static_cast<float>(total));
    // Saved at once: a kill now loses none of it.
    run.RelaunchOn(run.Kill());
    EXPECT_EQ(Platform::TotalPurchaseCount(), 6);
    EXPECT_EQ(Platform::TotalPurchaseAmount(), total);
}

TEST(Revenue, RewardedVideoHasTotalsOfItsOwn) {
    test::PlatformApp run;
    // Revenue arrives in millionths, so 12345 becomes 0.012345. The flag marks a rewarded video.
    Platform::AddAdRevenue(12345, true);
    EXPECT_FLOAT_EQ(Platform::IAARevenue(), 0.012345f);
    EXPECT_FLOAT_EQ(Platform::LTV(), 0.012345f);
    EXPECT_FLOAT_EQ(Platform::IAARewardRevenue(), 0.012345f);
    EXPECT_EQ(Platform::IAARewardImp(), 1);
    Platform::AddAdRevenue(12345, false);
    // Without the flag the general totals double to 0.02469, while the rewarded revenue and its
    // impression count stay where they were.
    EXPECT_FLOAT_EQ(Platform::IAARevenue(), 0.02469f);
    EXPECT_FLOAT_EQ(Platform::LTV(), 0.02469f);
    EXPECT_FLOAT_EQ(Platform::IAARewardRevenue(), 0.012345f);
    EXPECT_EQ(Platform::IAARewardImp(), 1);
}

}  // namespace
