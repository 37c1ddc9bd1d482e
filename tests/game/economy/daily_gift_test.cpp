// The daily gift over seven days of moved clock, by taps: each day's gift is granted once, a
// popup closed unclaimed offers the same gift again that day, a day is counted once however often
// the day signal comes, and the sequence ends with the seventh gift. A kill before the claim
// loses nothing, one after it pays nothing twice.
#include <algorithm>
#include <glm/common.hpp>

#include "foundation/network/network_checker.h"
#include "game/economy/daily_gift/daily_gift_popup.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/store/item_ids.h"
#include "gifts_run.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "support/commit_cuts.h"

namespace {

using game::DailyGiftHelper;
using game::DailyGiftItemStatus;
using game::DailyGiftManager;

// Coins of each day's gift, from the calendar's table.
constexpr int kDayCoins[] = {50, 100, 150, 200, 250, 300, 400};

class DailyGiftTest : public gifts_test::GiftsRun {
  protected:
    game::DailyGiftPopup* Popup() {
        host::Node* node = Driver().Find("PopupParent/DailyGiftPopup");
        return node ? node->GetComponent<game::DailyGiftPopup>() : nullptr;
    }
    std::string ChestSprite() {
        host::Node* node = Driver().Find("PopupParent/DailyGiftPopup/ChestLayer/Chest/Body/Base");
        auto* image = node ? node->GetComponent<host::render::UiImage>() : nullptr;
        return image && image->sprite ? image->sprite->name : std::string();
    }
};

TEST_F(DailyGiftTest, SevenDaysEachPayOnceAndTheSeventhEndsTheSequence) {
    Launch(3);
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        NextDay();
        ASSERT_TRUE(OpenDailyGift()) << Why();
        EXPECT_EQ(DailyGiftManager::StackCount(), day);
        auto* popup = Popup();
        ASSERT_NE(popup, nullptr);
        for (int view = 1; view <= 7; ++view) {
            const auto status = popup->DayViews()[static_cast<std::size_t>(view - 1)]->Status();
            EXPECT_EQ(status, view < day    ? DailyGiftItemStatus::RECEIVED
                              : view == day ? DailyGiftItemStatus::TODAY
                                            : DailyGiftItemStatus::NONE);
            EXPECT_EQ(DayTitle(view), view == day ? "Today" : "Day " + std::to_string(view));
        }
        if (day == 2 || day == 7) {
            // Closed before the claim: nothing paid, the same gift again at the next check.
            const int before = Coins();
            ASSERT_TRUE(TapPopup("DailyGiftPopup/Root/Close"));
            ASSERT_TRUE(AllClosed());
            EXPECT_EQ(Coins(), before);
            EXPECT_TRUE(DailyGiftHelper::HasLeftGift());
            ASSERT_TRUE(OpenDailyGift()) << "offered again the same day";
            EXPECT_EQ(DailyGiftManager::StackCount(), day);
        }
        EXPECT_EQ(ChestSprite(), day == 7 ? "chest_red_base" : "chest_blue_base");
        const int before = Coins();
        ClaimDailyGift();
        ASSERT_TRUE(AllClosed()) << Why();
        EXPECT_EQ(Coins(), before + kDayCoins[day - 1]);
        EXPECT_FALSE(DailyGiftHelper::CanShowDailyGiftPopup()) << "claimed today";
    }
    EXPECT_EQ(game::Wallet::GetItemCount(std::string(game::item::kFireBall)), 1);
    EXPECT_EQ(game::Wallet::GetItemCount(std::string(game::item::kTornado)), 1);
    EXPECT_FALSE(DailyGiftHelper::HasLeftGift());
    NextDay();
    NextDay();
    EXPECT_FALSE(DailyGiftHelper::CanShowDailyGiftPopup());
    EXPECT_EQ(DailyGiftManager::StackCount(), 7);
}

TEST_F(DailyGiftTest, TheDaySignalCountsADateOnceAndNeverPastTheSeventhDay) {
    Launch(3);
    NextDay();
    ASSERT_TRUE(OpenDailyGift());
    ASSERT_EQ(DailyGiftManager::StackCount(), 1);
    // The day check raises the signal once for each clock; neither counts today again.
    game::DayCheckHelper::OnDayChanged().Emit();
    game::DayCheckHelper::OnDayChanged().Emit();
    EXPECT_EQ(DailyGiftManager::StackCount(), 1);
    // Midnight passes while the popup stays open: the new day is counted at once, and only once.
    for (int day = 2; day <= 9; ++day) {
        clock.Pass(24 * 3600);
        Driver().Seconds(1.5);
        game::DayCheckHelper::OnDayChanged().Emit();
        EXPECT_EQ(DailyGiftManager::StackCount(), std::min(day, 7)) << day;
        // The calendar follows: "Today" is the day whose gift the claim would take.
        EXPECT_EQ(DayTitle(std::min(day, 7)), "Today") << day;
        EXPECT_EQ(DayTitle(std::min(day, 7) - 1), "Day " + std::to_string(std::min(day, 7) - 1)) << day;
    }
    // The seventh gift waits on the open popup.
    EXPECT_TRUE(DailyGiftHelper::HasLeftGift());
    ASSERT_TRUE(TapPopup("DailyGiftPopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    EXPECT_TRUE(DailyGiftHelper::CanShowDailyGiftPopup());
}

TEST_F(DailyGiftTest, NotOfferedBelowItsLevelNorWhileTheClockIsBehindTheLastReceipt) {
    Launch(2);
    NextDay();
    EXPECT_FALSE(DailyGiftHelper::CanShowDailyGiftPopup()) << "two levels cleared";
    game::PlayerInfo::SetHighestClearedLevelIndex(3);
    ASSERT_TRUE(OpenDailyGift());
    ClaimDailyGift();
    ASSERT_TRUE(AllClosed());
    // The clock taken back a day and a half: no gift until it passes the receipt again.
    clock.Pass(-36 * 3600);
    Driver().Seconds(1.5);
    EXPECT_FALSE(DailyGiftHelper::LeftUnachievedGift());
    clock.Pass(24 * 3600);
    EXPECT_FALSE(DailyGiftHelper::LeftUnachievedGift()) << "the receipt's own date";
    clock.Pass(24 * 3600);
    EXPECT_TRUE(DailyGiftHelper::LeftUnachievedGift());
}

TEST_F(DailyGiftTest, TheChestAsksForATapUntilItOpens) {
    Launch(3);
    NextDay();
    ASSERT_TRUE(OpenDailyGift());
    const auto hintShown = [this] {
        host::Node* hint = Driver().Find("PopupParent/DailyGiftPopup/ChestLayer/Chest/TapHint");
        return hint && hint->IsActiveInHierarchy();
    };
    EXPECT_FALSE(hintShown()) << "no chest yet";
    ASSERT_TRUE(TapPopup("DailyGiftPopup/Root/Claim"));
    ASSERT_TRUE(FramesUntil([this] { return ChestTakesTaps(); }, 3));
    EXPECT_TRUE(hintShown()) << "the closed chest waits for a tap";
    ASSERT_TRUE(TapPopup("DailyGiftPopup/ChestLayer/Chest/Tap"));
    EXPECT_FALSE(hintShown());
    ASSERT_TRUE(Driver().WaitFor("PopupParent/DailyGiftPopup/ChestLayer/Chest/Claim", 3));
    EXPECT_FALSE(hintShown()) << "the open chest shows its claim in the hint's place";
}

// Every day's reward counts ("x50", "15m") are drawn large enough to read at a glance, each
// inside its day's cell.
TEST_F(DailyGiftTest, EachDaysCountsAreLargeEnoughToReadInsideTheirCell) {
    Launch(3);
    NextDay();
    ASSERT_TRUE(OpenDailyGift());
    host::Node* popup = Driver().Find("PopupParent/DailyGiftPopup");
    ASSERT_NE(popup, nullptr);
    // Sizes in the reference screen's units, which the popup spans.
    const float screen = popup->LossyScale().y;
    struct Box {
        glm::vec2 min, max;
    };
    const auto box = [](const host::Node& node) {
        glm::vec2 corners[4];
        host::render::WorldCorners(node, corners);
        Box out{corners[0], corners[0]};
        for (const glm::vec2& corner : corners) {
            out.min = glm::min(out.min, corner);
            out.max = glm::max(out.max, corner);
        }
        return out;
    };
    // The cell's art leaves a margin round the card it draws, deeper under it for its shadow.
    const float side = 20 * screen, bottom = 28 * screen;
    int counts = 0, marks = 0;
    for (auto* day : popup->GetComponentsInChildren<game::DailyGiftItem>()) {
        const Box cell = box(day->GetNode());
        for (auto* drawer : day->GetNode().GetComponentsInChildren<game::RewardDrawer>()) {
            host::text::Label* label = drawer->rewardCount.Get();
            if (!label || !label->GetNode().IsActiveInHierarchy() || label->GetText().empty()) continue;
            SCOPED_TRACE(day->GetNode().name + " " + label->GetText());
            ++counts;
            const glm::vec3 scale = label->GetNode().LossyScale();
            EXPECT_GE(label->Layout().usedSize * scale.y / screen, 26.0f) << "too small to read";
            const glm::vec3 middle = label->GetNode().WorldPosition();
            const glm::vec2 half = label->Layout().size * glm::vec2(scale) / 2.0f;
            EXPECT_GE(middle.x - half.x, cell.min.x + side);
            EXPECT_LE(middle.x + half.x, cell.max.x - side);
            EXPECT_GE(middle.y - half.y, cell.min.y + bottom) << "the count runs off the card";
            if (drawer->infinite && drawer->infinite->IsActiveInHierarchy()) {
                ++marks;
                const Box mark = box(*drawer->infinite);
                EXPECT_GE(mark.min.x, cell.min.x + side) << "the unlimited mark leaves the cell";
                EXPECT_LE(mark.max.x, cell.max.x - side) << "the unlimited mark leaves the cell";
            }
        }
    }
    EXPECT_GE(marks, 3) << "the booster days give a period of unlimited use";
    EXPECT_GE(counts, 15) << "two rewards a day and three on the seventh";
    Shot("daily_gift_counts.png");
}

TEST_F(DailyGiftTest, TheDaysGiftIsWholeOrNotTakenAtEachCommitOfItsClaim) {
    Launch(3);
    NextDay();
    test::ExpectEachCutWholeOrNotBegun({
        .file = PrefsFile(),
        .drop = [&] { Drop(); },
        .launch = [&] { Launch(-1, -1); },
        .flow =
            [&] {
                ASSERT_TRUE(OpenDailyGift());
                ClaimDailyGift();
                ASSERT_TRUE(FramesUntil([this] { return TopPopup() == game::IapRewardPopup::kName; }, 3));
                Driver().Seconds(2);
            },
    });
}

TEST_F(DailyGiftTest, KillsAroundTheClaimLoseNothingAndPayOnce) {
    Launch(3);
    NextDay();
    ASSERT_TRUE(OpenDailyGift());
    const int before = Coins();
    // Killed with the chest open and unclaimed: nothing was granted or recorded.
    ASSERT_TRUE(TapPopup("DailyGiftPopup/Root/Claim"));
    ASSERT_TRUE(FramesUntil([this] { return ChestTakesTaps(); }, 3));
    ASSERT_TRUE(TapPopup("DailyGiftPopup/ChestLayer/Chest/Tap"));
    ASSERT_TRUE(Driver().WaitFor("PopupParent/DailyGiftPopup/ChestLayer/Chest/Claim", 3));
    Drop();
    Launch(-1, -1);
    EXPECT_EQ(Coins(), before);
    ASSERT_TRUE(OpenDailyGift()) << "the gift is still due";
    EXPECT_EQ(DailyGiftManager::StackCount(), 1) << "the day is not counted again";
    ClaimDailyGift();
    // Killed on the reward-received popup, after the grant: the coins and the receipt both stay.
    ASSERT_TRUE(FramesUntil([this] { return TopPopup() == game::IapRewardPopup::kName; }, 3));
    Drop();
    Launch(-1, -1);
    EXPECT_EQ(Coins(), before + kDayCoins[0]);
    EXPECT_FALSE(DailyGiftHelper::CanShowDailyGiftPopup());
}

TEST_F(DailyGiftTest, TheDayCheckRaisesADayForEachClockAndEachChangeOfNetwork) {
    Launch(3);
    int days = 0;
    std::vector<bool> networks;
    auto daySubscription = game::DayCheckHelper::OnDayChanged().Connect([&] { ++days; });
    auto networkSubscription = game::DayCheckHelper::OnNetworkChanged().Connect(
        [&](bool reachable) { networks.push_back(reachable); });
    Driver().Seconds(2);
    EXPECT_EQ(days, 0) << "both dates were stored on the first ticks";
    // Midnight on the device clock, which the server clock follows here: one event for each.
    clock.Pass(24 * 3600);
    Driver().Seconds(1.5);
    EXPECT_EQ(days, 2);
    Driver().Seconds(3);
    EXPECT_EQ(days, 2);
    bool reachable = true;
    foundation::DeviceNetwork::Instance().isAvailable = [&reachable] { return reachable; };
    reachable = false;
    Driver().Seconds(1.5);
    EXPECT_EQ(networks, std::vector<bool>{false});
    reachable = true;
    Driver().Seconds(1.5);
    EXPECT_EQ(networks, (std::vector<bool>{false, true}));
}

}  // namespace
