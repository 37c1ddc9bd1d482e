#pragma once
// The star chest is the main page's own such banner: every cleared level puts a star in it (two
// in a double-score game); once it holds its price in stars a tap opens it for a reward that grows
// with the stars spent so far. Stars won since the banner last animated are held back from its
// count until the animation has counted them in.

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/banner_animation.h"
#include "game/main_page/side_bar.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/prefab/prefab.h"
#include "ui/developer/developer_tools.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class ParticleSystem;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

class GaugeWithText;

class StarRewardBanner : public SideBarIcon, public IEventAnimBanner {
  public:
    enum class RewardTierType { Tier1 = 0, Tier2 = 1, Tier3 = 2, Tier4 = 3 };

    static constexpr const char* kWhere = "star_reward";
    static constexpr const char* kRewardWhere = "event_starreward";
    static constexpr const char* kChestPopup = "RewardChestPopup";
    static constexpr const char* kLockedMessage = "Collect {0} Stars\nfrom levels to open!";
    static constexpr const char* kBackground = "btn_mainicon_bg01";
    static constexpr const char* kFullBackground = "btn_mainicon_bg02";

    host::Handle<host::text::Label> normalText;
    host::Handle<host::text::Label> fullText;
    host::Handle<host::render::UiImage> bgImage;
    host::Handle<host::Node> gainIcon;
    host::Handle<host::text::Label> gainCountText;
    host::Handle<GaugeWithText> gauge;
    host::Handle<host::animation::AnimatorComponent> animator;  // "off", "open", "on"
    host::Ref<EventBannerAnimHolder> animHolder = host::MakeRef<EventBannerAnimHolder>();

    // Stars won since the banner last animated; in memory only.
    static int GainedStarCount();
    static void SetGainedStarCount(int count);
    // Stars spent on chests: with one star a cleared level, the cleared levels less those held.
    static int UsedStarCount();
    static int MaxStarCount();
    static RewardTierType RewardTier();
    static int CurrentStarCount();
    static bool IsFull();
    // Into the wallet; a cleared level also adds them to the gained count, so that the banner
    // holds them back until it has animated them in.
    static void GainStar(int howMany);
    // What the chest gives at the current tier.
    static RewardList GetRewardInfos();

    void UseStar();
    bool CanShow() const override { return true; }
    void Redraw() override;
    void AnimateChest();
    void UpdateChest();
    // The tap: a chest that is not full says how many stars it takes.
    void OnClickPopup();

    // Developer mode, while the banner is enabled: "Add StarReward 3".
    static const std::vector<ui::DeveloperCommand<StarRewardBanner>>& DeveloperCommands();
    // Three stars in at once, shown at once, and the gain animation played.
    void TestGainAnimation();

    host::Node& sceneObject() override { return GetNode(); }
    host::Task<> Animate() override;
    bool CanAnim() const override { return GainedStarCount() > 0; }
    bool IsFullWhenActive() const override { return CurrentStarCount() >= MaxStarCount(); }
    int ProgressValueWhenGain() const override;
    int ProgressValueWhenActive() const override { return CurrentStarCount(); }
    int GainAmount() const override { return GainedStarCount(); }
    bool HasTimer() const override { return false; }
    int MaximumProgressValue() const override { return MaxStarCount(); }
    bool HasFullIcon() const override { return true; }
    void UpdateDataProcess() override {}
    void UpdateGainAmountText() override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void OnGainIcon();
    host::Task<> OpenChest();
    host::CancellationSource destroyed_;
};

}  // namespace game
