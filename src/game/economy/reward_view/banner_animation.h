#pragma once
// Side-bar banners that collect something during levels, and their gain animation.
//
// Back on the main page, such a banner pops a small gain icon ("+N" when more than one), squashes
// it, jumps it into the banner's main icon (sound, pulse, flare, the main icon bounces), runs its
// progress bar up to the new value and, when the banner has just become full, pops its "full"
// marker in. EventBannerAnimHolder plays that for any banner that answers IEventAnimBanner.

#include <functional>
#include <glm/vec2.hpp>
#include <type_traits>

#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/prefab/prefab.h"

namespace host::render {
class ParticleSystem;
}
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
    // `isDoubleScore`: the gain comes from a double-score game, and counts in twice.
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

}  // namespace game
