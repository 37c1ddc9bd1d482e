#include "game/main_page/star_reward_banner.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "foundation/config/game_constants.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/popups/popup_parts.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/core/text_format.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/render/sprite.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/toast/toast.h"

namespace game {

namespace {

constexpr std::string_view kCategory = "EventBannerAnimHolder";
const std::string kStar(item::kStar);

struct StarBannerState {
    int gainedStarCount = 0;
};

StarBannerState& State() {
    return host::App::Get().Service<StarBannerState>();
}

void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

template <class T>
void SetActive(const host::Handle<T>& component, bool active) {
    if (component) component->GetNode().SetActive(active);
}

// Waits for a tween, giving up when `token` fires; giving up is logged and is not an error.
host::Task<> WaitOrGiveUp(host::Tween tween, host::CancellationToken token) {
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
    if (gain) originGainPos_ = gain->EnsureRect().anchoredPosition;
}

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
    const std::string name = banner_->sceneObject().name;
    SetUpBeforeProgressBarAnimation();
    co_await AnimateGainIconAsync(isDoubleScore, token);
    if (onGainIcon) onGainIcon();
    AnimateMainIconBounce();
    co_await AnimateProgressBarAsync(token);
    const bool cancelled = token.IsCancellationRequested();
    if (cancelled)
        host::Log(host::LogLevel::Verbose, kCategory, "Animation 연출 중지_GainAnimationAsync : " + name);
    UpdateDataAndUI(cancelled);
    if (!cancelled && fullRoot && IsFullWhenActive() && HasFullIcon()) co_await AnimateOpenIconAsync(token);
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
    if (timeBG) timeBG->SetActive(!IsFullWhenActive() && HasTimer());
    if (fullRoot) fullRoot->SetActive(IsFullWhenActive() && HasFullIcon());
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
    SetActive(gainCount, amount > 1);
    const bool doubled = isDoubleScore && DoubleScoreHolder::IsDoubleScoreGame();
    if (gainCount) {
        // Doubled gains count in twice: first the level's own share, then the whole.
        gainCount->SetText(doubled ? host::FormatComposite("+{0}", amount * 0.5)
                                   : fmt::format("+{}", amount));
    }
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
        sequence.Insert(isDoubleScore ? kIconJumpAtDoubleScore : kIconJumpAt,
                        host::Tween::Jump(*flyer, glm::vec3(0), kJumpPower, 1, 0.5).Ease(host::Ease::Linear));
        sequence.Target(*flyer);
        co_await WaitOrGiveUp(sequence, token);
    }
    // However it ended, the flyer has landed.
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    if (flareParticle) flareParticle->Play();
    SetActive(gain, false);
}

void EventBannerAnimHolder::AnimateMainIconBounce() {
    host::Node* main = icon.Get();
    if (!main) return;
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
        co_await tween.Wait(token, host::CancelBehaviour::CompleteAndCancelAwait);
    } catch (const host::Cancelled& cancelled) {
        host::Log(host::LogLevel::Verbose, kCategory, cancelled.what());
    }
}

host::Task<> EventBannerAnimHolder::AnimateOpenIconAsync(host::CancellationToken token) {
    host::Node* full = fullRoot.Get();
    if (!full) co_return;
    full->SetActive(true);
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

// ---- StarRewardBanner: the chest's numbers

int StarRewardBanner::GainedStarCount() {
    return State().gainedStarCount;
}

void StarRewardBanner::SetGainedStarCount(int count) {
    State().gainedStarCount = count;
}

int StarRewardBanner::UsedStarCount() {
    return PlayerInfo::HighestClearedLevelIndex() - Wallet::GetItemCount(kStar);
}

int StarRewardBanner::MaxStarCount() {
    const int used = UsedStarCount();
    if (used < 20) return 10;
    if (used < 100) return 20;
    if (used < 220) return 30;
    if (used < 500) return 40;
    return 50;
}

StarRewardBanner::RewardTierType StarRewardBanner::RewardTier() {
    const int used = UsedStarCount();
    if (used < 10) return RewardTierType::Tier1;
    if (used < 20) return RewardTierType::Tier2;
    if (used < 220) return RewardTierType::Tier3;
    return RewardTierType::Tier4;
}

int StarRewardBanner::CurrentStarCount() {
    const int held = Wallet::GetItemCount(kStar);
    const int pending = GainedStarCount();
    return pending >= 1 ? held - pending : held;
}

bool StarRewardBanner::IsFull() {
    return CurrentStarCount() >= MaxStarCount();
}

void StarRewardBanner::GainStar(int howMany) {
    Wallet::Gain(kStar, howMany, kWhere);
    Wallet::Save();
}

RewardList StarRewardBanner::GetRewardInfos() {
    switch (RewardTier()) {
        case RewardTierType::Tier1: {
            // Two of the three boosters, in an order drawn afresh each time.
            std::vector<std::pair<unsigned, std::shared_ptr<RewardInfo>>> boosters{
                {0, RewardInfo::Rocket(1)}, {0, RewardInfo::Bomb(1)}, {0, RewardInfo::SpellBook(1)}};
            std::mt19937 random(std::random_device{}());
            for (auto& booster : boosters)
                booster.first = random();
            std::stable_sort(boosters.begin(), boosters.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            return {RewardInfo::InfiniteHeart(15), boosters[0].second, boosters[1].second};
        }
        case RewardTierType::Tier2:
            return {RewardInfo::Rocket(1), RewardInfo::Bomb(1), RewardInfo::SpellBook(1)};
        case RewardTierType::Tier3:
            return {RewardInfo::RandomCoin(100, 150), RewardInfo::InfiniteHeart(15),
                    RewardInfo::RandomInfiniteReadyBooster(15)};
        case RewardTierType::Tier4:
            return {RewardInfo::Coin(250),      RewardInfo::Rocket(1),   RewardInfo::Bomb(1),
                    RewardInfo::SpellBook(1),   RewardInfo::FireBall(1), RewardInfo::IceArrow(1),
                    RewardInfo::Thunderbolt(1), RewardInfo::Tornado(1)};
    }
    return {};
}

// ---- StarRewardBanner: the view

void StarRewardBanner::UseStar() {
    Wallet::Use(kStar, MaxStarCount(), kWhere);
    Wallet::Save();
}

void StarRewardBanner::Start() {
    animHolder->Init(*this);
    Redraw();  // the first enabling came before the prefab's references were bound
}

void StarRewardBanner::OnEnable() {
    if (foundation::Define::IsTesting()) {
        ui::HotKeyHelper::Instance().AddKeyBindings(*this);
        ui::CheatManager::Instance().AddCheatButtons(*this);
    }
    Redraw();
}

void StarRewardBanner::OnDisable() {
    // Also as the banner goes with its app: nothing is made for the occasion.
    if (!host::App::Exists()) return;
    if (auto* cheats = host::App::Get().FindService<ui::CheatManager>()) cheats->RemoveCheatButtons(this);
    if (auto* keys = host::App::Get().FindService<ui::HotKeyHelper>()) keys->RemoveKeyBindings(this);
}

const std::vector<ui::DeveloperCommand<StarRewardBanner>>& StarRewardBanner::DeveloperCommands() {
    static const std::vector<ui::DeveloperCommand<StarRewardBanner>> commands{
        {"Add StarReward 3", {}, &StarRewardBanner::TestGainAnimation},
    };
    return commands;
}

void StarRewardBanner::TestGainAnimation() {
    GainStar(3);
    SetGainedStarCount(0);
    Redraw();
    StartRoutine(Animate());
}

void StarRewardBanner::OnDestroy() {
    destroyed_.Cancel();
}

void StarRewardBanner::Redraw() {
    AnimateChest();
    SetActive(gainIcon, false);
    if (gauge) (void)gauge->UpdateGauge(CurrentStarCount(), MaxStarCount(), true, 0.5f, 0);
    // The full mark goes with the stars a chest spent, and stays off until the gain animation
    // brings it in.
    if (host::Node* mark = animHolder->fullRoot.Get(); mark && !IsFullWhenActive()) mark->SetActive(false);
    UpdateChest();
}

void StarRewardBanner::AnimateChest() {
    if (animator) animator->Play(CurrentStarCount() < MaxStarCount() ? "off" : "open");
}

void StarRewardBanner::UpdateChest() {
    const int current = CurrentStarCount();
    const int price = MaxStarCount();
    const bool full = current >= price;
    SetActive(normalText, !full);
    SetActive(fullText, full);
    if (bgImage) {
        if (const host::render::Sprite* sprite = FindSprite(full ? kFullBackground : kBackground))
            bgImage->sprite = sprite;
    }
    if (!full && normalText)
        normalText->SetText(fmt::format("{}<cspace=-2> <size=85%>/</size> </cspace>{}", current, price));
}

void StarRewardBanner::OnClickPopup() {
    StartRoutine(OpenChest());
}

host::Task<> StarRewardBanner::OpenChest() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    if (CurrentStarCount() < MaxStarCount()) {
        if (auto* toast = ui::ToastMessageSystem::Instance())
            toast->ShowMessage(host::FormatComposite(kLockedMessage, MaxStarCount()), 0);
        co_return;
    }
    RewardList rewards = GetRewardInfos();
    if (IsPopupBuilt(kChestPopup)) co_await ui::PopupManager::Instance().ShowAsync(kChestPopup, rewards);
    UseStar();
    Redraw();
    StatusOverlay::DisableAutoUpdate();
    RewardManager::GainRewards(rewards, kRewardWhere);
    co_await IapRewardPopup::Show(rewards, true);
    StatusOverlay::EnableAutoUpdate();
}

int StarRewardBanner::ProgressValueWhenGain() const {
    return Wallet::GetItemCount(kStar);
}

void StarRewardBanner::UpdateGainAmountText() {
    if (gainCountText) gainCountText->SetText(fmt::format("x{}", GainedStarCount()));
}

host::Task<> StarRewardBanner::Animate() {
    co_await animHolder->GainAnimationAsync(
        DoubleScoreHolder::IsDoubleScoreGame(), [this] { OnGainIcon(); }, destroyed_.Token());
    AnimateChest();
}

void StarRewardBanner::OnGainIcon() {
    SetGainedStarCount(0);
    UpdateChest();
    if (animator) animator->Play("on");
}

}  // namespace game
