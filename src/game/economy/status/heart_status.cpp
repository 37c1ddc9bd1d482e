/*
 * Shows the hearts held, the time to the next one or the time left of an infinite period, and a
 * badge with the inbox count. Countdown redraws once a second through UpdateHeart, which does
 * nothing while auto-update is off or no mediator is set. InitOverlay has to run before Countdown
 * gets past its first wait. A won heart flies in through AnimateGain, and its landing calls
 * OnArrived, which turns auto-update on again and redraws.
 */
#include "game/economy/status/heart_status.h"

#include <fmt/format.h>

#include <stdexcept>

#include "foundation/scene/asset_pool.h"
#include "foundation/time/countdown_timers.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/reward_view/gained_reward_item.h"
#include "game/economy/status/status_overlay.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {
namespace {

struct HeartStatusState {
    host::Handle<HeartStatus> instance;
    bool autoUpdate = true;
};

HeartStatusState& State() {
    return host::App::Get().Service<HeartStatusState>();
}

// The flying heart, given back to its pool on every way out of its flight: landing, the flight
// cut short (the counter disabled on the way) or an error. A heart whose counter was destroyed
// goes with it, being its child, and so does one whose pool went with the app.
class FlyingHeart {
  public:
    FlyingHeart(host::Lease<foundation::Recycler> item, host::Handle<HeartStatus> counter)
        : item_(std::move(item)), counter_(std::move(counter)) {}
    // Copying is ruled out because two copies would each give the same heart back to the pool.
    FlyingHeart(const FlyingHeart&) = delete;
    FlyingHeart& operator=(const FlyingHeart&) = delete;
    ~FlyingHeart() {
        foundation::Recycler* recycler = item_.Get();
        if (!recycler || !recycler->HasNode() || !counter_) return;
        // A destructor is noexcept by default, so an exception leaving it would end the program;
        // it is logged instead.
        try {
            if (auto* pool = foundation::PoolManager::Find()) pool->Abandon(*recycler);
        } catch (...) {
            host::LogException("HeartStatus", std::current_exception());
        }
    }
    explicit operator bool() const noexcept { return static_cast<bool>(item_); }
    host::Node& Node() const { return item_->GetNode(); }

  private:
    host::Lease<foundation::Recycler> item_;
    host::Handle<HeartStatus> counter_;
};

}  // namespace

HeartStatus* HeartStatus::Instance() {
    return State().instance.Get();
}
bool HeartStatus::AutoUpdate() {
    return State().autoUpdate;
}

// With no counter on screen this changes nothing, not even the flag, and DisableAutoUpdate works
// the same way. The numbers aren't redrawn here; Countdown's next tick does that within about a
// second.
void HeartStatus::EnableAutoUpdate() {
    if (HeartStatus* counter = Instance()) {
        State().autoUpdate = true;
        counter->SetWillInteractButton(true);
    }
}

void HeartStatus::DisableAutoUpdate() {
    if (HeartStatus* counter = Instance()) {
        State().autoUpdate = false;
        counter->SetWillInteractButton(false);
    }
}

// The badge starts hidden; read at Start, since references are bound after the counter wakes.
void HeartStatus::Start() {
    // If a count has already been shown, hiding the badge now would undo what ShowInboxCount
    // decided.
    if (badgeRoot && !inboxCountShown_) badgeRoot->SetActive(false);
}

void HeartStatus::InitOverlay(StatusOverlay& parent, IHeartStatusMediator* mediator) {
    OverlayStatusHandler::InitOverlay(parent, mediator);
    State().instance = this;
    // A repeated call still renews the mediator and the current instance; the setup below runs
    // once for each counter.
    if (isInited) return;
    if (!heartAnimPrefab.empty() && !foundation::Pool::Contains(PoolingName)) {
        // The lambda captures a copy of the name and not the counter, since the pool may build
        // hearts after this counter is gone.
        const std::string prefab = heartAnimPrefab;
        foundation::Pool::RegisterPool(
            PoolingName,
            foundation::PoolTemplate{
                PoolingName, [prefab]() -> host::Ref<host::Node> {
                    return host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab);
                }});
    }
    if (heartAnimBase) heartAnimBase->SetActive(false);
    flexibledestPos = heartDestPos;
    if (inboxTransform) {
        inboxAnimatable = inboxTransform->GetComponent<IGainAnimatable>();
        // inboxAnimatable is a raw interface pointer that can't tell when its object dies. This
        // handle follows the same object's lifetime; if the cast fails it stays null, and
        // OnArrived then leaves the pointer alone.
        inboxLife_ = host::Handle<host::Counted>(dynamic_cast<host::Counted*>(inboxAnimatable));
    }
    isInited = true;
}

void HeartStatus::OnEnable() {
    OverlayStatusHandler::OnEnable();
    StartRoutine(Countdown());
    inboxCount_ =
        InboxSystem::OnSavedHeartCountChanged().Connect([this](int count) { ShowInboxCount(count); });
}

void HeartStatus::OnDisable() {
    OverlayStatusHandler::OnDisable();
    // Dropping the subscription stops ShowInboxCount from being called on a disabled counter;
    // OnEnable connects again.
    inboxCount_ = {};
}

void HeartStatus::OnDestroy() {
    if (State().instance.Get() == this) State().instance = nullptr;
}

host::Task<> HeartStatus::Countdown() {
    // OnEnable can run before InitOverlay, so the loop waits until setup is done and a mediator is
    // there. The first redraw then comes at once, not a second later.
    co_await host::WaitUntil([this] { return isInited && Mediator() != nullptr; });
    while (true) {
        UpdateHeart();
        co_await host::Delay(1.0);
    }
}

void HeartStatus::ShowInboxCount(int count) {
    inboxCountShown_ = true;
    if (badgeRoot) badgeRoot->SetActive(count > 0);
    if (badgeText) badgeText->SetText(fmt::format("{}", count));
}

void HeartStatus::OnItemChanged(InventoryItem& item, int) {
    if (item.id == "heart") UpdateHeart();
}

// Picks one of three looks. With a cap of 5, 3 hearts show the count and the refill time, and 5 or
// more show the count and the full text. An infinite period shows the infinity icon and its
// remaining time, whatever the count.
void HeartStatus::UpdateHeart() {
    // While frozen, everything stays as last drawn, including the time.
    if (!AutoUpdate() || !Mediator()) return;
    const int count = Mediator()->GetCurrentHeartCount();
    const bool infinite = Mediator()->IsInfiniteHeart();
    const int cap = Mediator()->GetMaxHeartCount();
    const bool refilling = !infinite && count < cap;
    if (goCountText) goCountText->SetActive(!infinite);
    if (goInfinityIcon) goInfinityIcon->SetActive(infinite);
    const bool timeShown = infinite || count < cap;
    if (goTimeText) goTimeText->SetActive(timeShown);
    if (goFullText) goFullText->SetActive(!infinite && count >= cap);
    // The plus sign and the press effect promise the heart store: they show only where there is one.
    const bool toStore = refilling && WillInteractButton() && PressLeadsSomewhere();
    if (goPlusIcon) goPlusIcon->SetActive(toStore);
    if (statusTweener) statusTweener->SetEnabled(toStore);
    if (txtCount) txtCount->SetText(fmt::format("{}", count));
    if (timeShown && txtTime) {
        foundation::CountdownTimer* timer =
            infinite ? Mediator()->GetInfiniteHeartTimer() : Mediator()->GetHeartTimer();
        host::TimeSpan span = timer ? timer->Span() : host::TimeSpan();
        // A missing timer counts as zero, and a timer that has run past its end is held at zero so
        // that no negative time is shown.
        if (span < host::TimeSpan()) span = host::TimeSpan();
        txtTime->SetText(span.Format(foundation::CountdownTimerManager::GetHeartTimeFormat(span)));
    }
}

// Count and time rewards, like no reward at all, go to the heart; inbox rewards go to the inbox.
// Other types throw. The result is null when the chosen node isn't set, and GetDestPos then uses
// the counter's own position.
host::Node* HeartStatus::DestinationFor(const RewardInfo* rewardInfo) {
    if (!rewardInfo) return heartDestPos.Get();
    switch (rewardInfo->type) {
        case RewardType::COUNT:
        case RewardType::TIME:
            return heartDestPos.Get();
        case RewardType::INBOX:
            return inboxTransform.Get();
        default:
            throw std::out_of_range("rewardInfo.type");
    }
}

glm::vec3 HeartStatus::GetDestPos(const RewardInfo* rewardInfo) {
    host::Node* destination = DestinationFor(rewardInfo);
    flexibledestPos = destination;
    return destination ? destination->WorldPosition() : GetNode().WorldPosition();
}

glm::vec3 HeartStatus::GetDestScale() {
    return heartDestPos ? heartDestPos->LocalScale() : GetNode().LocalScale();
}

void HeartStatus::Animate1Heart(std::shared_ptr<RewardInfo> rewardInfo) {
    DestinationFor(rewardInfo.get());  // a TEST reward fails here, before anything flies
    if (!IsActiveAndEnabled()) return;
    StartRoutine(AnimateGain(glm::vec3(0), std::move(rewardInfo), 1));
}

// The heart lands at 0.8 seconds, has shrunk away by 1.0 and goes back to the pool at about 1.5,
// when item is destroyed. The reward is shared because the flight outlasts the call that started
// it.
host::Task<> HeartStatus::AnimateGain(glm::vec3 startPos, std::shared_ptr<RewardInfo> reward,
                                      float startScale) {
    const glm::vec3 landing = GetDestPos(reward.get());
    host::Handle<HeartStatus> self(this);
    const FlyingHeart item(foundation::Pool::GetItem(PoolingName, &GetNode()), self);
    if (!item) co_return;
    host::Node& heart = item.Node();
    if (auto* icon = heart.GetComponent<GainedRewardItem>()) icon->Setup(*reward);
    heart.SetActive(true);
    heart.SetWorldPosition(startPos);
    // A start scale of 0 stands for normal size, since a heart at zero scale would fly unseen.
    heart.SetLocalScale(glm::vec3(startScale == 0 ? 1 : startScale));
    host::Sequence flight;
    flight.Append(host::Tween::Move(heart, landing, 0.8).Ease(host::Ease::InBack));
    flight.AppendCallback([self, reward] {
        if (!self) return;
        self->OnArrived(reward.get());
        ui::SimpleSound::Instance().Play("item_get");
        ui::HapticHelper::Play(0.3f, 0.5f);
    });
    flight.Append(host::Tween::Scale(heart, 0.0f, 0.2));
    co_await flight;
    co_await host::Delay(0.5);
}

void HeartStatus::OnArrived(const RewardInfo* rewardInfo) {
    if (rewardInfo && rewardInfo->type == RewardType::COUNT && particle) particle->Play();
    // The flag has to be set before UpdateHeart, which returns early while auto-update is off.
    State().autoUpdate = true;
    UpdateHeart();
    if (rewardInfo && rewardInfo->type == RewardType::INBOX) {
        if (inboxAnimatable && inboxLife_) inboxAnimatable->OnArrived(rewardInfo);
        ShowInboxCount(InboxSystem::MailCount());
    }
}

bool HeartStatus::PressLeadsSomewhere() {
    return IsPopupBuilt("HeartStorePopup");
}

void HeartStatus::OnClickToHeartPopup() {
    std::string popup = "HeartStorePopup";
    // With full or infinite hearts there is nothing to buy, so a tap leads to the inbox, and only
    // when it holds mail. Otherwise, or without a mediator, it leads to the store. Both early
    // returns come before the click sound, so a tap that opens nothing is silent.
    if (Mediator() && (Mediator()->IsInfiniteHeart() || Mediator()->IsFull())) {
        if (InboxSystem::MailCount() == 0) return;
        popup = "InboxPopup";
    }
    // The heart store and the inbox come with their own features; until then nothing opens.
    if (!IsPopupBuilt(popup)) return;
    ui::SimpleSound::Instance().Play("btn_click");
    ui::PopupManager::Instance().Show(popup);
}

}  // namespace game
