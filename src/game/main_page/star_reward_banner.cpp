/*
 * Runs the star chest: works out its price and reward from the wallet, draws its count, and opens
 * it on a tap. Nothing stores how many stars were spent; that number is derived from the cleared
 * levels and the stars held, and both price and reward tier follow from it, so spending stars
 * changes them at once. Stars just won sit in the wallet but are subtracted from the shown count
 * until OnGainIcon, called back from the gain animation, clears the pending number.
 */
#include "game/main_page/star_reward_banner.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "foundation/config/game_constants.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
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

const std::string kStar(item::kStar);

// Kept as a service of the app, not in the banner, so the pending count outlasts a banner that is
// destroyed with its page and can be set while no banner exists.
struct StarBannerState {
    int gainedStarCount = 0;
};

StarBannerState& State() {
    return host::App::Get().Service<StarBannerState>();
}

// Both overloads ignore an empty handle, which Redraw relies on: it also runs from the first
// OnEnable, when the references are not bound yet.
void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

template <class T>
void SetActive(const host::Handle<T>& component, bool active) {
    if (component) component->GetNode().SetActive(active);
}

}  // namespace

// ---- StarRewardBanner: the chest's numbers

int StarRewardBanner::GainedStarCount() {
    return State().gainedStarCount;
}

void StarRewardBanner::SetGainedStarCount(int count) {
    State().gainedStarCount = count;
}

// With 35 levels cleared and 15 stars held, 20 have been spent. Using stars lowers the held count
// and so raises this by the same amount.
int StarRewardBanner::UsedStarCount() {
    return PlayerInfo::HighestClearedLevelIndex() - Wallet::GetItemCount(kStar);
}

// The price of the next chest. From 0 spent, two chests cost 10 each, then four cost 20 (20 to 100
// spent), four cost 30 (100 to 220), seven cost 40 (220 to 500), and later ones 50. The bounds are
// sums of whole chests, so the price changes exactly between two chests.
int StarRewardBanner::MaxStarCount() {
    const int used = UsedStarCount();
    if (used < 20) return 10;
    if (used < 100) return 20;
    if (used < 220) return 30;
    if (used < 500) return 40;
    return 50;
}

// The bounds differ from those of the price: the first two chests both cost 10 but give Tier1 and
// Tier2. Tier3 then covers prices 20 and 30, and Tier4 starts together with price 40.
StarRewardBanner::RewardTierType StarRewardBanner::RewardTier() {
    const int used = UsedStarCount();
    if (used < 10) return RewardTierType::Tier1;
    if (used < 20) return RewardTierType::Tier2;
    if (used < 220) return RewardTierType::Tier3;
    return RewardTierType::Tier4;
}

// With 7 stars held and 2 pending this gives 5. A chest filled only by pending stars therefore
// does not count as full until they have been animated in.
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
            // Sorting by the random keys shuffles the list. Keys 9, 4 and 7 for rocket, bomb and
            // spell book give the order bomb, spell book, rocket, so the rocket is left out. As
            // each call draws again, a caller must keep one list for both showing and granting.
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
    // The price is worked out before the wallet changes; afterwards MaxStarCount may already be
    // that of the next chest.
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

// Stops a gain animation still under way, whose callback holds a bare this.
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

// Touches only the labels and the background, not the gauge or the animator, so OnGainIcon can
// call it in the middle of the gain animation. When the sprite is not found, the old background
// stays.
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
    // Drawn once and before UseStar, since spending moves the tier: at 0 spent the chest is Tier1,
    // but after paying 10 it would be read as Tier2. The same list goes to the chest popup, the
    // grant and the reward popup, so what is shown is what is given.
    RewardList rewards = GetRewardInfos();
    if (IsPopupBuilt(kChestPopup)) co_await ui::PopupManager::Instance().ShowAsync(kChestPopup, rewards);
    UseStar();
    // Shows what is left against the new price: 12 stars held with 10 spent before becomes 2/20.
    Redraw();
    StatusOverlay::DisableAutoUpdate();
    RewardManager::GainRewards(rewards, kRewardWhere);
    co_await IapRewardPopup::Show(rewards, true);
    StatusOverlay::EnableAutoUpdate();
}

// The full wallet count, pending stars included, while ProgressValueWhenActive leaves them out.
// With 7 held and 2 pending the two values are 7 and 5.
int StarRewardBanner::ProgressValueWhenGain() const {
    return Wallet::GetItemCount(kStar);
}

// Must run before OnGainIcon clears the pending count, or the text would read x0.
void StarRewardBanner::UpdateGainAmountText() {
    if (gainCountText) gainCountText->SetText(fmt::format("x{}", GainedStarCount()));
}

host::Task<> StarRewardBanner::Animate() {
    co_await animHolder->GainAnimationAsync(
        DoubleScoreHolder::IsDoubleScoreGame(), [this] { OnGainIcon(); }, destroyed_.Token());
    // OnGainIcon left the animator on "on"; this returns it to "off" or "open" by the count that
    // now includes the gained stars.
    AnimateChest();
}

void StarRewardBanner::OnGainIcon() {
    // Cleared first, because UpdateChest reads the count through it; in the other order the label
    // would still lack the new stars.
    SetGainedStarCount(0);
    UpdateChest();
    if (animator) animator->Play("on");
}

}  // namespace game
