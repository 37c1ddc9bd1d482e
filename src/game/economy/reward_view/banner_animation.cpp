/*
 * Plays a banner's gain as one chain of awaited steps: the gain icon's flight, the progress bar,
 * the commit of the pending gain, then the full marker. GainAnimationAsync drives the chain and
 * asks the banner for its numbers as it goes, so the order matters: the bar runs before
 * UpdateDataProcess, the rest state is drawn after it. Cancellation does not break the chain. The
 * waiting steps catch it, and the commit still happens.
 */
#include "game/economy/reward_view/banner_animation.h"

#include <fmt/format.h>

#include "game/economy/reward_view/gauges.h"
#include "host/animation/tween.h"
#include "host/core/log.h"
#include "host/core/text_format.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

constexpr std::string_view kCategory = "EventBannerAnimHolder";

void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

// For components: switches the node they sit on. A handle to a node itself takes the plain
// overload above, because a non-template match wins.
template <class T>
void SetActive(const host::Handle<T>& component, bool active) {
    if (component) component->GetNode().SetActive(active);
}

// Waits for a tween, giving up when `token` fires; giving up is logged and is not an error.
host::Task<> WaitOrGiveUp(host::Tween tween, host::CancellationToken token) {
    // The exception ends here, so a caller carries on with its next line as if the tween had
    // finished. A caller that must know the difference asks the token itself, as
    // GainAnimationAsync does.
    try {
        co_await tween.Wait(token, host::CancelBehaviour::KillAndCancelAwait);
    } catch (const host::Cancelled& cancelled) {
        host::Log(host::LogLevel::Verbose, kCategory, cancelled.what());
    }
}

}  // namespace

// ---- EventBannerAnimHolder

void EventBannerAnimHolder::Init(IEventAnimBanner& banner) {
    banner_ = &banner;
    // Has to be read before the first animation: the flight moves the icon, and this is the place
    // it is put back to.
    if (gain) originGainPos_ = gain->EnsureRect().anchoredPosition;
}

// This and the getters below answer false or 0 until Init has supplied a banner, so the code that
// uses them needs no null check.
bool EventBannerAnimHolder::HasTimer() const {
    return banner_ && banner_->HasTimer();
}
bool EventBannerAnimHolder::IsFullWhenActive() const {
    return banner_ && banner_->IsFullWhenActive();
}
bool EventBannerAnimHolder::HasFullIcon() const {
    return banner_ && banner_->HasFullIcon();
}
int EventBannerAnimHolder::ProgressValueWhenGain() const {
    return banner_ ? banner_->ProgressValueWhenGain() : 0;
}
int EventBannerAnimHolder::ProgressValueWhenActive() const {
    return banner_ ? banner_->ProgressValueWhenActive() : 0;
}
int EventBannerAnimHolder::MaximumProgressValue() const {
    return banner_ ? banner_->MaximumProgressValue() : 0;
}

host::Task<> EventBannerAnimHolder::GainAnimationAsync(bool isDoubleScore, std::function<void()> onGainIcon,
                                                       host::CancellationToken token) {
    if (!banner_) co_return;
    // Taken before the first wait, so the cancellation message needs nothing more from the banner.
    const std::string name = banner_->sceneObject().name;
    SetUpBeforeProgressBarAnimation();
    co_await AnimateGainIconAsync(isDoubleScore, token);
    if (onGainIcon) onGainIcon();
    // Not awaited: the bounce plays while the progress bar runs.
    AnimateMainIconBounce();
    co_await AnimateProgressBarAsync(token);
    const bool cancelled = token.IsCancellationRequested();
    if (cancelled)
        host::Log(host::LogLevel::Verbose, kCategory, "Animation 연출 중지_GainAnimationAsync : " + name);
    // Runs when cancelled too, so the pending gain is still committed; only the redraw is skipped.
    UpdateDataAndUI(cancelled);
    // Asked after the commit, so the banner answers with the new gain counted in.
    if (!cancelled && fullRoot && IsFullWhenActive() && HasFullIcon()) co_await AnimateOpenIconAsync(token);
    // The jump left the icon at the main icon's origin, so its starting place is restored for the
    // next gain.
    if (gain) gain->EnsureRect().anchoredPosition = originGainPos_;
}

void EventBannerAnimHolder::SetUpBeforeProgressBarAnimation() {
    if (banner_) banner_->UpdateGainAmountText();
}

void EventBannerAnimHolder::UpdateDataAndUI(bool isCanceled) {
    if (banner_) banner_->UpdateDataProcess();
    if (!isCanceled) SetUpUI();
}

void EventBannerAnimHolder::SetUpUI() {
    SetActive(gain, false);
    // The timer background and the full marker are never on together. A full banner without a full
    // icon shows neither.
    if (timeBG) timeBG->SetActive(!IsFullWhenActive() && HasTimer());
    if (fullRoot) fullRoot->SetActive(IsFullWhenActive() && HasFullIcon());
    // Sets the bar to its resting value and drops the tween; AnimateProgressBarAsync passes false
    // for the third argument and waits on the tween instead.
    if (progress)
        (void)progress->UpdateGauge(ProgressValueWhenActive(), MaximumProgressValue(), true, 0.5f, 0);
}

void EventBannerAnimHolder::ShowGainCount(int amount) {
    if (gainCount) gainCount->SetText(fmt::format("+{}", amount));
}

host::Task<> EventBannerAnimHolder::AnimateGainIconAsync(bool isDoubleScore, host::CancellationToken token) {
    const int amount = banner_ ? banner_->GainAmount() : 0;
    host::Node* flyer = gain.Get();
    if (flyer) {
        flyer->SetLocalScale(glm::vec3(0));
        flyer->EnsureRect().anchoredPosition = originGainPos_;
        flyer->SetActive(true);
    }
    // A gain of one shows the icon alone, without "+1".
    SetActive(gainCount, amount > 1);
    // For a doubled gain of 10, the label starts from 10 * 0.5 = 5 and the callback below changes
    // it to "+10".
    const bool doubled = isDoubleScore;
    if (gainCount) {
        // Doubled gains count in twice: first the level's own share, then the whole.
        gainCount->SetText(doubled ? host::FormatComposite("+{0}", amount * 0.5)
                                   : fmt::format("+{}", amount));
    }
    // The icon pops in by 0.5 s, holds, squashes and dips at 0.7 s, then stretches and settles by
    // 1.1 s. The jump lasts 0.5 s, so it ends at 1.3 s normally and at 1.8 s for a double score.
    if (flyer) {
        host::Sequence sequence;
        sequence.Insert(0, host::Tween::Scale(*flyer, 1.1f, 0.2).Ease(host::Ease::OutQuad));
        sequence.Insert(0.2, host::Tween::Scale(*flyer, 0.9f, 0.1).Ease(host::Ease::Linear));
        sequence.Insert(0.3, host::Tween::Scale(*flyer, 1.05f, 0.1).Ease(host::Ease::Linear));
        sequence.Insert(0.4, host::Tween::Scale(*flyer, 1.0f, 0.1).Ease(host::Ease::Linear));
        sequence.Insert(0.7,
                        host::Tween::Scale(*flyer, glm::vec3(1.2f, 0.8f, 1), 0.1).Ease(host::Ease::Linear));
        sequence.Insert(0.7,
                        host::Tween::LocalMove(*flyer, flyer->LocalPosition() + glm::vec3(0, -0.3f, 0), 0.1)
                            .Ease(host::Ease::Linear));
        sequence.Insert(0.8,
                        host::Tween::Scale(*flyer, glm::vec3(0.8f, 1.2f, 1), 0.1).Ease(host::Ease::Linear));
        sequence.Insert(0.9, host::Tween::Scale(*flyer, 1.0f, 0.2).Ease(host::Ease::Linear));
        if (isDoubleScore) {
            // The callback holds its own handle to the label and checks it, because the label may
            // be gone by the time it fires.
            host::Handle<host::text::Label> count = gainCount;
            sequence.InsertCallback(kDoubleScoreLandsAt, [count, amount] {
                if (!count) return;
                count->SetText(fmt::format("+{}", amount));
                host::Node& node = count->GetNode();
                host::Sequence pulse;
                pulse.Append(host::Tween::Scale(node, 1.5f, 0.2).Ease(host::Ease::OutCubic));
                pulse.Append(host::Tween::Scale(node, 1.0f, 0.2));
                pulse.Target(node);
            });
        }
        // The later start leaves room for the count's pulse, which runs from 0.7 to 1.1 s, before
        // the jump at 1.3 s. The target is the local zero, the origin of the parent icon.
        sequence.Insert(isDoubleScore ? kIconJumpAtDoubleScore : kIconJumpAt,
                        host::Tween::Jump(*flyer, glm::vec3(0), kJumpPower, 1, 0.5).Ease(host::Ease::Linear));
        sequence.Target(*flyer);
        co_await WaitOrGiveUp(sequence, token);
    }
    // However it ended, the flyer has landed.
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    if (flareParticle) flareParticle->Play();
    // Goes through the handle rather than `flyer`, since the node may have gone during the wait.
    SetActive(gain, false);
}

void EventBannerAnimHolder::AnimateMainIconBounce() {
    host::Node* main = icon.Get();
    if (!main) return;
    // Each step is a multiple of the icon's own scale, so an icon at 0.8 peaks at 1.04 and ends at
    // 0.8 again. The whole bounce takes 0.49 s.
    const glm::vec3 scale = main->LocalScale();
    host::Sequence sequence;
    sequence.Append(host::Tween::Scale(*main, scale * 1.3f, 0.15).Ease(host::Ease::OutQuad));
    sequence.Append(host::Tween::Scale(*main, scale, 0.12).Ease(host::Ease::Linear));
    sequence.Append(host::Tween::Scale(*main, scale * 1.05f, 0.12).Ease(host::Ease::Linear));
    sequence.Append(host::Tween::Scale(*main, scale, 0.1).Ease(host::Ease::Linear));
    sequence.Target(*main);
}

host::Task<> EventBannerAnimHolder::AnimateProgressBarAsync(host::CancellationToken token) {
    if (!progress) co_return;
    host::Tween tween =
        progress->UpdateGauge(ProgressValueWhenGain(), MaximumProgressValue(), false, 0.5f, 0);
    try {
        // Unlike the other waits, cancelling completes this tween instead of killing it, so the
        // bar is not left halfway.
        co_await tween.Wait(token, host::CancelBehaviour::CompleteAndCancelAwait);
    } catch (const host::Cancelled& cancelled) {
        host::Log(host::LogLevel::Verbose, kCategory, cancelled.what());
    }
}

host::Task<> EventBannerAnimHolder::AnimateOpenIconAsync(host::CancellationToken token) {
    host::Node* full = fullRoot.Get();
    if (!full) co_return;
    full->SetActive(true);
    // Read before the marker is shrunk to 0.1; read afterwards, the pop would end at that tiny
    // size.
    const glm::vec3 scale = full->LocalScale();
    full->SetLocalScale(glm::vec3(0.1f));
    host::Sequence sequence;
    sequence.Append(host::Tween::Scale(*full, scale * 1.2f, 0.2).Ease(host::Ease::OutQuad));
    sequence.Append(host::Tween::Scale(*full, scale, 0.1).Ease(host::Ease::Linear));
    sequence.Append(host::Tween::Scale(*full, scale * 1.05f, 0.1).Ease(host::Ease::Linear));
    sequence.Append(host::Tween::Scale(*full, scale, 0.1).Ease(host::Ease::Linear));
    sequence.Target(*full);
    co_await WaitOrGiveUp(sequence, token);
}

}  // namespace game
