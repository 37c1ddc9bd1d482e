#pragma once
// The daily gift popup, "DailyGiftPopup": the seven days of the gift calendar, today's gift in a
// chest. Showing it counts today (the first showing of a day), and a day that begins while it is
// open moves "Today" on. The claim button brings the chest up; a tap opens it, and its claim
// closes the popup with today's rewards as the result, which the opener hands to ObtainRewardAfterCloseAsync
// to grant. Closed before the claim it passes nothing, and the same gift is offered again at the next check
// of the day.
//
//   auto result = co_await ui::PopupManager::Instance().ShowAsync(DailyGiftPopup::kName);
//   if (auto* list = std::any_cast<RewardList>(&result))
//       co_await DailyGiftPopup::ObtainRewardAfterCloseAsync(*list);

#include <string>
#include <vector>

#include "foundation/scene/screen_lock.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game {

class RewardChest;
class RewardDrawerHolder;

enum class DailyGiftItemStatus { NONE = 0, RECEIVED = 1, TODAY = 2, TODAY_RECEIVED = 3 };

// One day of the calendar.
class DailyGiftItem : public host::Component {
  public:
    host::Handle<host::text::Label> dayTitle;
    host::Handle<host::Node> todayBackground;
    host::Handle<host::Node> todayFrame;
    host::Handle<host::Node> giftHolder;  // the closed gift
    host::Handle<host::Node> rewardContent;
    host::Handle<host::Node> clearedBackground;
    host::Handle<RewardDrawerHolder> rewardHolder;  // the day's reward drawers

    void Setup(int dayIndex, DailyGiftItemStatus status, const RewardList& rewards);
    DailyGiftItemStatus Status() const noexcept { return status_; }

  private:
    DailyGiftItemStatus status_ = DailyGiftItemStatus::NONE;
};

class DailyGiftPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "DailyGiftPopup";
    static constexpr const char* kGrantPlace = "daily_gift";

    host::Handle<host::Node> claimButton;
    host::Handle<RewardChest> rewardChest;
    host::Handle<host::Node> dayViewsRoot;  // the seven DailyGiftItems, in order
    std::vector<std::string> chestImagePaths;
    std::vector<std::string> redChestSprites;
    std::vector<std::string> blueChestSprites;

    // Grants a list the popup closed with: the receipt and the rewards in one write, then the
    // reward-received popup.
    static host::Task<> ObtainRewardAfterCloseAsync(RewardList currentRewardInfos);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    // The back key and the curtain close it only once today's gift is received.
    bool CanEscape() const override;
    void OnClickClose() override;
    void OnClickClaim();

    const std::vector<host::Handle<DailyGiftItem>>& DayViews() const noexcept { return items_; }
    const RewardList& ClaimedRewards() const noexcept { return dailyRewardInfos_; }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void FindViews();
    void Draw();
    host::Task<> Claim(RewardList rewards);

    std::vector<host::Handle<DailyGiftItem>> items_;
    std::vector<host::Handle<host::render::UiImage>> chestImages_;
    RewardList dailyRewardInfos_;
    bool claimStarted_ = false;
    foundation::ScreenMultiLock::Guard lock_;
    host::Subscription dayRedraw_;
};

}  // namespace game
