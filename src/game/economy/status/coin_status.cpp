/*
 * Shows the coins held and counts the number up when won coins land on it. While auto-update is
 * on, OnItemChanged copies the wallet into the label; while it is off, InitOverlay shows a cached
 * number instead. The flag, that number, the current counter and the block listener sit in one app
 * service, so a counter built later picks them up in InitOverlay. AnimateGroupCoin flies coin
 * pictures to the counter, and each landing calls OnArrived, which starts a count-up to the
 * wallet's total unless one is already running.
 */
#include "game/economy/status/coin_status.h"

#include <fmt/format.h>

#include <charconv>

#include "game/economy/reward_view/gained_reward_item.h"
#include "game/economy/status/status_overlay.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {
namespace {

constexpr const char* kCoin = "coin";
constexpr const char* kPulseId = "CoinStatus.pulse";

// What outlives the counter: the freeze, its cached number and the block listener.
struct CoinStatusState {
    host::Handle<CoinStatus> instance;
    bool autoUpdate = true;
    // Starts as the wallet's count at the moment this state is built, so there is a number to show
    // before any freeze has stored one.
    int cachedCoinCount = Wallet::GetItemCount(kCoin);
    CoinStatus::BlockListener* blockListener = nullptr;
};

CoinStatusState& State() {
    return host::App::Get().Service<CoinStatusState>();
}

// Reads the leading digits of the label's text: "120" gives 120. Empty text, text that doesn't
// start with a number and a number too large for int all give 0, so the count-up then starts from
// zero.
int ParseCount(const std::string& text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

}  // namespace

CoinStatus* CoinStatus::Instance() {
    return State().instance.Get();
}
bool CoinStatus::AutoUpdate() {
    return State().autoUpdate;
}
int CoinStatus::CachedCoinCount() {
    return State().cachedCoinCount;
}

void CoinStatus::EnableAutoUpdate() {
    CoinStatusState& state = State();
    state.autoUpdate = true;
    if (CoinStatus* counter = state.instance.Get()) {
        counter->SetWillInteractButton(true);
        counter->UpdateCountTextAsWallet();
    }
}

void CoinStatus::DisableAutoUpdate(int cachedCount) {
    CoinStatusState& state = State();
    state.autoUpdate = false;
    if (CoinStatus* counter = state.instance.Get()) {
        counter->SetWillInteractButton(false);
        state.cachedCoinCount = cachedCount;
        counter->ShowCount(cachedCount);
    }
}

void CoinStatus::DisableAutoUpdate() {
    DisableAutoUpdate(Wallet::GetItemCount(kCoin));
}

// One listener is held at a time, so a second call replaces the first. Only its address is kept:
// the listener has to be removed before it is destroyed.
void CoinStatus::AddBlockListener(BlockListener& listener) {
    State().blockListener = &listener;
}

void CoinStatus::RemoveBlockListener(BlockListener& listener) {
    // The comparison keeps a listener that was added later: removing one that has already been
    // replaced changes nothing.
    if (State().blockListener == &listener) State().blockListener = nullptr;
}

CoinStatus::BlockListener* CoinStatus::GetBlockListener() {
    return State().blockListener;
}

void CoinStatus::InitOverlay(StatusOverlay& parent, IMainCoinStatusListener* mediator) {
    State().instance = this;
    OverlayStatusHandler::InitOverlay(parent, mediator);
    // A counter built during a freeze shows the cached number; reading the wallet here would give
    // away a reward that is still on its way.
    ShowCount(AutoUpdate() ? Wallet::GetItemCount(kCoin) : CachedCoinCount());
    ToggleToBlockInteraction(!willInteractButton);
}

void CoinStatus::OnItemChanged(InventoryItem& item, int) {
    if (AutoUpdate() && item.id == kCoin) UpdateCountTextAsWallet();
}

void CoinStatus::ShowCount(int count) {
    if (txtCount) txtCount->SetText(fmt::format("{}", count));
}

// Reads the wallet without looking at the freeze; OnItemChanged tests AutoUpdate before it calls
// this.
void CoinStatus::UpdateCountTextAsWallet() {
    ShowCount(Wallet::GetItemCount(kCoin));
}

host::Task<> CoinStatus::UpdateCountTextTween(int endValue) {
    // Counting starts from the number on screen, not from the cache or the wallet. With 100 shown
    // and 150 in the wallet, the label runs from 100 to 150.
    const int start = txtCount ? ParseCount(txtCount->GetText()) : 0;
    host::Handle<CoinStatus> self(this);
    // Cleared on every exit: a count-up cut short when the overlay closes must not keep later
    // arrivals from counting up.
    struct Running {
        host::Handle<CoinStatus> counter;
        explicit Running(host::Handle<CoinStatus> c) : counter(std::move(c)) {
            counter->countTextUpdating = true;
        }
        ~Running() {
            // The handle is tested because the coroutine's frame may be torn down after the
            // counter itself is gone.
            if (counter) counter->countTextUpdating = false;
        }
    } running(self);
    co_await host::Tween::Value(start, endValue, 0.7, [self](int value) {
        if (self) self->ShowCount(value);
    }).Target(*this);
}

void CoinStatus::Start() {
    for (host::Node* coin : CoinPictures())
        cachePositionOfEashCoin.push_back(coin->WorldPosition());
}

void CoinStatus::OnDestroy() {
    // A newer counter may have registered itself before this one is destroyed; its entry must
    // stay.
    if (State().instance.Get() == this) State().instance = nullptr;
}

std::vector<host::Node*> CoinStatus::CoinPictures() const {
    std::vector<host::Node*> pictures;
    if (!coinRewardGroup) return pictures;
    if (host::Node* coins = coinRewardGroup->GetNode().Find("Coins")) {
        for (const auto& child : coins->Children())
            pictures.push_back(child.Get());
    }
    return pictures;
}

// Works on the clock: coin i leaves at 0.2 + 0.1 * i seconds and flies for 0.8. Six coins
// therefore land from about 1.0 to 1.5 seconds.
host::Task<> CoinStatus::AnimateGroupCoin(int rewardCount) {
    if (!coinRewardGroup || !coinDestPos) co_return;
    host::Node& group = coinRewardGroup->GetNode();
    auto* animator = group.GetComponent<host::animation::AnimatorComponent>();
    if (!animator) co_return;
    const glm::vec3 landing = coinDestPos->WorldPosition();
    // The group is held as a plain reference, so this handle tells after each wait whether it
    // still exists.
    host::Handle<host::Node> groupLife(&group);

    coinRewardGroup->Setup(*RewardInfo::Coin(rewardCount));
    coinRewardGroup->PlayTextAnimation(rewardCount);
    group.SetActive(true);
    group.EnsureRect().anchoredPosition = {0, 0};
    group.SetLocalScale(glm::vec3(0.7f));
    std::vector<host::Node*> pictures = CoinPictures();
    // The home positions may be missing or too few, for instance when Start found no pictures.
    // They are read again before any coin moves, so that each flying coin has an entry at its
    // index.
    if (cachePositionOfEashCoin.size() < pictures.size()) {
        cachePositionOfEashCoin.clear();
        for (host::Node* coin : pictures)
            cachePositionOfEashCoin.push_back(coin->WorldPosition());
    }
    // Every picture is hidden first, then the flying ones are shown, so leftovers stay out of
    // sight when only one coin flies.
    for (host::Node* coin : pictures)
        coin->SetLocalScale(glm::vec3(0));
    // A win of 10 flies one coin and a win of 11 flies six, but no more than there are pictures.
    // With no pictures nothing flies and OnArrived isn't called from here.
    const std::size_t flying = std::min<std::size_t>(rewardCount > 10 ? 6 : 1, pictures.size());
    for (std::size_t i = 0; i < flying; ++i) {
        pictures[i]->SetLocalScale(glm::vec3(1));
        pictures[i]->SetWorldPosition(cachePositionOfEashCoin[i]);
    }
    animator->Play("on");
    co_await host::Delay(0.2);
    host::Handle<CoinStatus> self(this);
    std::vector<host::Tween> moves;
    for (std::size_t i = 0; i < flying; ++i) {
        if (!groupLife) co_return;
        host::Handle<host::Node> coin(pictures[i]);
        const glm::vec3 home = cachePositionOfEashCoin[i];
        host::Tween move = host::Tween::Move(*pictures[i], landing, 0.8).Ease(host::Ease::InBack);
        // Runs at the landing: the picture goes back to its home and is hidden, ready for the next
        // flight. Both handles are tested, since the picture or the counter may be gone by then.
        move.OnComplete([self, coin, home] {
            if (coin) {
                coin->SetWorldPosition(home);
                coin->SetLocalScale(glm::vec3(0));
            }
            if (self) self->OnArrived(RewardInfo::Coin(1).get());
        });
        moves.push_back(move);
        co_await host::Delay(0.1);
    }
    // With six coins the loop ends at about 0.8 seconds, so the group is hidden at about 1.6, just
    // after the last landing at 1.5. A shorter wait would hide coins in flight.
    co_await host::Delay(0.8);
    if (groupLife) group.SetActive(false);
}

void CoinStatus::OnArrived(const RewardInfo*) {
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::Play(0.3f, 0.5f);
    if (particle) particle->Play();
    // Coins land 0.1 seconds apart while a pulse lasts 0.2, so the earlier pulse is ended first;
    // otherwise two tweens would drive the same scale.
    host::Tween::KillId(kPulseId, true);
    host::Node& node = GetNode();
    host::Sequence pulse;
    pulse.Append(host::Tween::Scale(node, 0.93f, 0.1).Ease(host::Ease::OutQuad));
    pulse.Append(host::Tween::Scale(node, 1.0f, 0.1).Ease(host::Ease::InSine));
    pulse.Id(kPulseId);
    // The first landing starts a 0.7 second count-up to the wallet's total, and landings during it
    // start no other. AutoUpdate isn't tested, so a frozen number also moves on to the wallet's.
    if (!countTextUpdating && IsActiveAndEnabled())
        StartRoutine(UpdateCountTextTween(Wallet::GetItemCount(kCoin)));
}

glm::vec3 CoinStatus::GetDestPos(const RewardInfo*) {
    return coinDestPos ? coinDestPos->WorldPosition() : GetNode().WorldPosition();
}

glm::vec3 CoinStatus::GetDestScale() {
    return coinDestPos ? coinDestPos->LocalScale() : GetNode().LocalScale();
}

bool CoinStatus::IsShopAvailable() {
    return IsPopupBuilt("ShopPopup");
}

void CoinStatus::OnClickToCoinPopup() {
    // The shop comes with a later feature; until then a tap on the counter does nothing.
    if (!IsShopAvailable()) return;
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::Play(0.2f, 0.5f);
    // Over an open popup the shop opens as a popup too; otherwise the mediator switches to the
    // shop tab.
    if (ui::PopupManager::Instance().GetPopupStackCount() > 0) {
        ui::PopupManager::Instance().Show("ShopPopup");
    } else if (Mediator()) {
        Mediator()->GoToShopTab();
    }
}

void CoinStatus::ToggleToBlockInteraction(bool willBlock) {
    // Being unblocked by the caller isn't enough: a registered listener or the shop tab also keeps
    // the button off. IsOnShopTab is read here, so a change to it shows at the next call.
    const bool interactive = !willBlock && !GetBlockListener() && !IsOnShopTab;
    // The plus sign promises a shop: it shows only where there is one.
    if (goPlusIcon) goPlusIcon->SetActive(interactive && IsShopAvailable());
    SetWillInteractButton(interactive);
}

}  // namespace game
