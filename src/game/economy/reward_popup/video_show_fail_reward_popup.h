#pragma once
// "VideoShowFailRewardPopup": the consolation shown when rewarded videos keep failing to play. The
// rewards take turns by how many consolations were shown (15 minutes of unlimited lives, 15
// minutes of an unlimited ready booster, one ready booster, 50 coins); the count only grows.
// Opening the popup with a reward draws it and counts the show; it closes with no result.
//
//   if (!VideoShowFailRewardPopup::ConsoleIfOwed("life")) RewardVideoAds::ShowFailure(result);

#include <memory>
#include <string>

#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace game {

class RewardDrawer;

class VideoShowFailRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "VideoShowFailRewardPopup";
    static constexpr const char* kShowCountKey = "VideoShowFailRewardCount";

    host::Handle<RewardDrawer> drawer;

    // The next reward of the rotation; the booster rows draw their booster afresh each time.
    static std::shared_ptr<RewardInfo> PickReward();
    static int ShowCount();

    // The whole consolation of a caller: pick, show the popup and record the grant with the ad
    // guide; once it closes, grant the reward under `where` + "_showfail" and fly it to its counter.
    static host::Task<> GrantConsolation(std::string where);
    // After a video that did not complete: starts the consolation when the ad guide says one is
    // owed, and answers whether it did.
    static bool ConsoleIfOwed(const std::string& where);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickOk();
};

}  // namespace game
