#pragma once
// Side-bar banners that collect something during levels, and their gain animation.
//
// Back on the main page, such a banner pops a small gain icon ("+N" when more than one), squashes
// it, jumps it into the banner's main icon (sound, pulse, flare, the main icon bounces), runs its
// progress bar up to the new value and, when the banner has just become full, pops its "full"
// marker in. EventBannerAnimHolder plays that for any banner that answers IEventAnimBanner.
//
// The star chest is the main page's own such banner: every cleared level puts a star in it (two
// in a double-score game); once it holds its price in stars a tap opens it for a reward that grows
// with the stars spent so far. Stars won since the banner last animated are held back from its
// count until the animation has counted them in.

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "game/economy/reward/reward_info.h"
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

class IEventAnimBanner {
  public:
    virtual ~IEventAnimBanner() = default;
    virtual host::Node& sceneObject() = 0;
    // The whole gain animation, with the banner's own steps.
    virtual host::Task<> Animate() = 0;
    // A gain is pending.
    virtual bool CanAnim() const = 0;
    virtual bool IsFullWhenActive() const = 0;
    // What the bar runs up to while animating, and what it shows at rest.
    virtual int ProgressValueWhenGain() const = 0;
    virtual int ProgressValueWhenActive() const = 0;
    virtual int GainAmount() const = 0;
    virtual bool HasTimer() const = 0;
    virtual int MaximumProgressValue() const = 0;
    virtual bool HasFullIcon() const = 0;
    // Commits the pending gain into the banner's data.
    virtual void UpdateDataProcess() = 0;
    virtual void UpdateGainAmountText() = 0;
};

// The gain animation of one banner; the banner makes it and calls Init when it starts.
class EventBannerAnimHolder : public host::Counted {
  public:
    static constexpr double kIconJumpAt = 0.8;
    static constexpr double kIconJumpAtDoubleScore = 1.3;
    static constexpr double kDoubleScoreLandsAt = 0.7;
    static constexpr float kJumpPower = 100;

    host::Handle<host::Node> icon;      // the main icon; the gain icon jumps to its origin
    host::Handle<host::Node> timeBG;    // optional
    host::Handle<host::Node> fullRoot;  // optional
    host::Handle<host::Node> gain;      // a child of the main icon
    host::Handle<host::text::Label> gainCount;
    host::Handle<GaugeWithText> progress;
    host::Handle<host::render::ParticleSystem> flareParticle;  // optional

    // `banner` is the component that owns this holder.
    void Init(IEventAnimBanner& banner);
    glm::vec2 OriginGainPos() const noexcept { return originGainPos_; }

    bool HasTimer() const;
    bool IsFullWhenActive() const;
    bool HasFullIcon() const;
    int ProgressValueWhenGain() const;
    int ProgressValueWhenActive() const;
    int MaximumProgressValue() const;

    // `token` fires when the banner goes; each step gives up on it and the rest still run.
    host::Task<> GainAnimationAsync(bool isDoubleScore, std::function<void()> onGainIcon,
                                    host::CancellationToken token);
    void SetUpBeforeProgressBarAnimation();
    void UpdateDataAndUI(bool isCanceled);
    // The rest state.
    void SetUpUI();
    host::Task<> AnimateGainIconAsync(bool isDoubleScore, host::CancellationToken token);
    void AnimateMainIconBounce();
    host::Task<> AnimateProgressBarAsync(host::CancellationToken token);
    host::Task<> AnimateOpenIconAsync(host::CancellationToken token);

  private:
    void ShowGainCount(int amount);
    IEventAnimBanner* banner_ = nullptr;  // owns this holder
    glm::vec2 originGainPos_{0, 0};
};

// A field of a banner's animation record (its `animHolder`), bound by node path like a reference
// of the banner's own.
template <class Banner, class T>
std::function<void(Banner&, const host::prefab::Attribute&)> AnimHolderField(
    host::Handle<T> EventBannerAnimHolder::* member) {
    return [member](Banner& banner, const host::prefab::Attribute& attribute) {
        host::Ref<EventBannerAnimHolder> holder = banner.animHolder;
        attribute.BindNode([holder, member, attribute](host::Node& node) {
            if constexpr (std::is_same_v<T, host::Node>) {
                (*holder).*member = &node;
            } else if (T* found = node.GetComponent<T>()) {
                (*holder).*member = found;
            } else {
                attribute.Fail("names a node without the component it needs");
            }
        });
    };
}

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
