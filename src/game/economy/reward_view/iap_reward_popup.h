#pragma once
// The reward-received popup, "IapRewardPopup": one picture per reward, either floating up and
// fading in place or flying to the counters of the status overlay. The rewards are in the wallet
// already; the popup only shows them. It closes itself once its animation is over and cannot be
// closed by the player; it holds one count of the screen lock from just before it shows until
// it closes.
//
//   co_await game::IapRewardPopup::Show(rewards);          // flies them to their counters
//   co_await game::IapRewardPopup::Show(rewards, false);   // floats them up in place

#include <memory>

#include "foundation/scene/screen_lock.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::controls {
class LayoutGroup;
}
namespace host::render {
class UiImage;
}

namespace game {

class RewardDrawer;
class RewardDrawerHolder;

class IapRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "IapRewardPopup";
    static constexpr const char* kFirstRewardKey = "HAS_FIRST_REWARD_KEY";

    struct Param {
        RewardList RewardInfos;
    };

    host::Handle<RewardDrawerHolder> rewardDrawerHolder;
    host::Handle<host::render::UiImage> curtain;
    host::Handle<host::controls::LayoutGroup> layoutGroup;

    // Opens the popup for the list and finishes once it has closed.
    static host::Task<> Show(RewardList rewardInfos, bool toDestination = true);
    // Fly-to-counter mode for the next opening.
    static bool ToDestination();
    static void SetToDestination(bool value);
    static bool DidFirstReward();
    static void SetDidFirstReward(bool value);

    std::string ClassName() const override { return kName; }
    bool CanEscape() const override { return false; }
    bool UseBlocker() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;

    const RewardList& Rewards() const noexcept { return rewards; }
    const std::shared_ptr<RewardInfo>& RewardCoin() const noexcept { return rewardCoin; }

  private:
    host::Task<> Present();
    void BuildDrawers();
    host::Task<> FloatUp();
    host::Task<> FlyToCounters();
    // Closes this popup once no popup change is running: a close asked for inside a change
    // (while the popup is still entering) would be ignored.
    host::Task<> CloseSelf();

    std::shared_ptr<RewardInfo> rewardCoin;
    RewardList rewards;
    std::vector<host::Handle<RewardDrawer>> drawers;
    foundation::ScreenMultiLock::Guard lock_;
};

}  // namespace game
