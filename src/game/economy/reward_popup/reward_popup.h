#pragma once
// The general reward popup, "RewardPopup": the rewards a feature pays, in a row under a title,
// and a claim button. With `willUpdateWallet` (the default) the claim grants the rewards, once,
// and flies each icon to its counter; without it the caller has granted already and the claim
// only plays the flights, the coin counter holding still until the popup leaves.
//
//   co_await ui::PopupManager::Instance().ShowAsync(game::RewardPopup::kName,
//       ui::HandlerParam(game::RewardPopup::Param{.zone = "WelcomeBackPopup", .rewards = gift}));

#include <functional>
#include <string>

#include "foundation/scene/screen_lock.h"
#include "game/economy/reward/reward_info.h"
#include "game/logs/common_log.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::controls {
class GridLayout;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game {

class RewardDrawerHolder;

class RewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "RewardPopup";
    static constexpr float DefaultSpacing = 50;

    struct Param {
        std::string zone;  // where the rewards come from: the grant's place name
        common_log::OmbrickStatus status = common_log::OmbrickStatus::EARN;  // of the claim's currency logs
        RewardList rewards;
        std::string titleSpriteName;
        std::function<void()> onClickClaim;
        std::string titleText;
        bool willSendLog = true;
        bool willUpdateWallet = true;
    };

    host::Handle<host::render::UiImage> titleImage;
    host::Handle<host::text::Label> titleText;
    host::Handle<host::text::Label> titleGradientText;
    host::Handle<host::Node> claimButton;
    host::Handle<host::controls::GridLayout> gridContainer;
    host::Handle<RewardDrawerHolder> rewardDrawerHolder;

    // The icons' scale for a number of rewards: three are drawn smaller to fit the row.
    static float IconScaleRatioByRewardCount(std::size_t count);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    // The back key claims while the claim button shows; nothing closes the popup unclaimed.
    void OnEscape() override;
    void OnClickCurtain() override {}

    void OnClickClaim();
    const Param& Given() const noexcept { return param_; }
    // Whether this opening's rewards have been granted.
    bool Granted() const noexcept { return granted_; }

  private:
    host::Task<> Claim();
    host::Task<> FlyToDestinations();
    host::Task<> AnimateInPlace();

    Param param_;
    bool sendLog_ = true;
    bool claiming_ = false;
    bool granted_ = false;
    bool coinFrozen_ = false;
    foundation::ScreenMultiLock::Guard lock_;
};

}  // namespace game
