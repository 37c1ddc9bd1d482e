/*
 * Draws the collect-block event from the manager's state and plays a level's gain into it. Redraw
 * shows the stored state at rest, while GainAnimation notes the step and progress, adds the gain,
 * pays the crossed steps and then animates from the noted values. MoveToIcon flies the count to
 * the banner, ProgressAnimation replays the gauge lap by lap, and ShowStepRewards runs afterwards
 * among the popup manager's tasks. The smaller components draw a step's rewards, the double-score
 * badge and the week's coloured icon.
 */
#include "game/events/collect_block/collect_block_banner.h"

#include <fmt/format.h>

#include <optional>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/event_parts.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using event_parts::CountersHeld;
using event_parts::ShowPart;

using Status = CollectEventController::Status;

// The banner's own drawing layer over the page while the gain flies (pages sort below -5000 on
// the canvas layer, popups from -4000 up); gone on every way out.
class OwnLayer {
  public:
    explicit OwnLayer(host::Node* node) {
        // With no node, or with a canvas already on it, the handle stays empty: sorting is left
        // alone and Release never destroys a canvas this guard didn't add.
        if (!node || node->GetComponent<host::render::Canvas>()) return;
        auto& canvas = node->AddComponent<host::render::Canvas>();
        canvas.overrideSorting = true;
        canvas.sortingLayer = host::render::SortingLayer::Canvas;
        canvas.sortingOrder = -4500;
        canvas_ = &canvas;
    }
    ~OwnLayer() { Release(); }
    OwnLayer(const OwnLayer&) = delete;
    OwnLayer& operator=(const OwnLayer&) = delete;
    void Release() {
        if (host::render::Canvas* canvas = canvas_.Get()) canvas->Destroy();
        // Clearing the handle lets GainAnimation release the layer early and the destructor call
        // this again with no effect.
        canvas_ = {};
    }

  private:
    host::Handle<host::render::Canvas> canvas_;
};

}  // namespace

// ---- CollectBlockRewardHolder

void CollectBlockRewardHolder::Start() {
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClick(); });
}

// A single reward is drawn itself and several are shown as a chest with a preview. An empty list
// leaves the chest and the drawer as they were, but turns the button off and leaves no preview to
// open.
void CollectBlockRewardHolder::Draw(const RewardList& rewards) {
    if (previewer) previewer->Hide();
    if (customPreviwer) customPreviwer->Hide();
    currentPreviwer_ = {};
    bool clickable = false;
    if (rewards.size() == 1) {
        ShowPart(chest, false);
        ShowPart(rewardDrawer, true);
        if (rewardDrawer && rewards.front()) rewardDrawer->DrawReward(*rewards.front());
        // Among single rewards only this id can be tapped, and it opens the custom preview; one
        // coin reward, for example, leaves the button off.
        if (rewards.front() && rewards.front()->itemId == "double_timer") {
            clickable = true;
            currentPreviwer_ = customPreviwer;
        }
    } else if (rewards.size() > 1) {
        ShowPart(chest, true);
        ShowPart(rewardDrawer, false);
        clickable = true;
        if (previewer) previewer->Setup(rewards);
        currentPreviwer_ = previewer;
    }
    if (button) button->SetInteractable(clickable);
    if (emptyGraphic) emptyGraphic->raycastTarget = clickable;
}

// Takes the list by value because the coroutine outlives the call: ProgressAnimation starts it
// without awaiting it, and Draw reads the list after the first tween.
host::Task<> CollectBlockRewardHolder::ChangeAnimationAsync(RewardList rewards) {
    if (effect) effect->Play();
    host::Node& node = GetNode();
    co_await host::Tween::Scale(node, 0.0f, 0.4).Ease(host::Ease::InBack).Target(node);
    // Drawn at scale 0, between the two tweens, so the old contents are never seen switching to
    // the new ones.
    Draw(rewards);
    co_await host::Tween::Scale(node, 1.0f, 0.3).Ease(host::Ease::OutBack).Target(node);
}

void CollectBlockRewardHolder::OnClick() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    if (RewardPreviewer* preview = currentPreviwer_.Get()) preview->OnClick();
}

// ---- CollectBlockRewardDrawer

void CollectBlockRewardDrawer::DrawReward(const RewardInfo& info) {
    RewardDrawer::DrawReward(info);
    // Set both ways, so a drawer that goes on to show another reward hides the box again.
    ShowPart(textBackground, info.itemId == "double_timer");
}

// ---- CollectBlockDoubleScoreEffector

CollectBlockDoubleScoreEffector* CollectBlockDoubleScoreEffector::Create(host::Node& parent) {
    auto* effector = foundation::Pool::GetItem<CollectBlockDoubleScoreEffector>(kPoolName, &parent);
    if (!effector) return nullptr;
    host::Node& node = effector->GetNode();
    // A pooled copy may still carry the state of its last use, so its scale, position and size are
    // reset. Size 0 is also where Show starts growing from.
    node.SetLocalScale(glm::vec3(1));
    node.SetLocalPosition(glm::vec3(0));
    node.EnsureRect().sizeDelta = glm::vec2(0);
    return effector;
}

// The badge grows for 0.1 s, waits 0.1 s and jumps for 0.5 s, so the callback runs about 0.7 s in.
// A caller that awaits this waits 0.5 s more, until the badge is back in the pool.
host::Task<> CollectBlockDoubleScoreEffector::Show(std::function<void()> onCompleteJump) {
    host::Node& node = GetNode();
    host::Sequence sequence;
    sequence.Append(host::Tween::Value(node.EnsureRect().sizeDelta, glm::vec2(80, 80), 0.1,
                                       [this](glm::vec2 size) { GetNode().EnsureRect().sizeDelta = size; }));
    sequence.AppendInterval(0.1);
    // The jump ends at the parent's origin, so the caller has to move the badge away first:
    // MoveToIcon sets it 100 to the right after Create has centred it.
    sequence.Append(host::Tween::Jump(node, glm::vec3(0), 50, 1, 0.5).Ease(host::Ease::Linear));
    sequence.Target(node);
    co_await sequence;
    if (onCompleteJump) onCompleteJump();
    node.EnsureRect().sizeDelta = glm::vec2(0);
    if (particle) particle->Play();
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    // Gives the particles time to play before the node is handed back; nothing here touches the
    // node after Abandon.
    co_await host::Delay(0.5);
    foundation::Pool::Abandon(node);
}

// ---- CollectBlockTargetSpriteHandler

void CollectBlockTargetSpriteHandler::OnEnable() {
    // Falls back to the image on this same node when the scene assigns none.
    if (!icon) icon = GetNode().GetComponent<host::render::UiImage>();
    SetSprite(icon, FindSprite(CollectBlockManager::Instance().GetCurrentTargetSprite()));
}

// ---- CollectBlockBannerButton

void CollectBlockBannerButton::Start() {
    // Until this is set, OnEnable registers the view without drawing it; the first Redraw is the
    // one below.
    started_ = true;
    CollectBlockTutorialPopup::collectBlockButton = host::Handle<CollectBlockBannerButton>(this);
    Redraw();
}

void CollectBlockBannerButton::OnEnable() {
    // Paired with RemoveView in OnDisable, so the manager's list holds this view only while it is
    // enabled.
    Manager().AddView(*this);
    if (started_) Redraw();
}

void CollectBlockBannerButton::OnDisable() {
    Manager().RemoveView(*this);
    // Stops the sequences of MoveToIcon, which name this node as their target for that reason, not
    // the flying icon.
    host::Tween::KillTarget(GetNode());
}

void CollectBlockBannerButton::Redraw() {
    CollectBlockManager& event = Manager();
    if (!event.CanShow()) {
        // Nothing but the banner's visibility changes here; the gauge, rewards and timer keep
        // their last values until the event can show again.
        ShowPart(banner, false);
        return;
    }
    ShowPart(banner, true);
    ShowPart(gainAnimationRoot, false);
    SetSprite(icon, FindSprite(event.GetCurrentTargetSprite()));
    if (gauge)
        (void)gauge->UpdateGauge(event.GetDisplayProgress(), event.GetDisplayGoalCount(), true, 0.5f, 0);
    if (rewardHolder) rewardHolder->Draw(event.GetCurrentRewardInfo().Rewards);
    if (timerHolder) {
        // Without a timer the holder is switched off, so an old countdown doesn't stay on the
        // banner.
        if (auto timer = event.TimerForView())
            timerHolder->SetTimer(std::move(timer));
        else
            timerHolder->TimerOff();
    }
}

void CollectBlockBannerButton::OnClick() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    // With no progress yet the tap opens the event's opening popup; from the first stored block on
    // it opens the main one.
    ui::PopupManager::Instance().Queue(Manager().CurrentProgress() != 0 ? CollectBlockManager::kPopup
                                                                        : kOpenPopup);
}

bool CollectBlockBannerButton::CanAnimation() {
    // Needs at least one block from the level and an event that still collects. GainAnimation
    // checks this again, so calling it without a gain does nothing.
    return Manager().CurrentProgressInGame >= 1 && Manager().CanCollect();
}

// The goals compared are running totals, and reaching one exactly counts. From step 0 with
// progress 40 and a gain of 100, the total of 140 passes 50 and 130 but not 230, so steps 0 and 1
// are returned. The pointers lead into the manager's table, which is filled in its constructor.
std::vector<const CollectBlockRewardInfo*> CollectBlockBannerButton::GetAchieveds(int currentIndex,
                                                                                  int progress,
                                                                                  int progressInGame) {
    std::vector<const CollectBlockRewardInfo*> achieved;
    for (const CollectBlockRewardInfo& step : Manager().RewardTable()) {
        if (step.Index >= currentIndex && step.AccumulatedGoal <= progress + progressInGame)
            achieved.push_back(&step);
    }
    return achieved;
}

host::Task<> CollectBlockBannerButton::GainAnimation() {
    if (!CanAnimation()) co_return;
    const auto lock = foundation::ScreenMultiLock::Hold();
    CollectBlockManager& event = Manager();
    // Lifts the banner over the page for the flight; a missing banner or one with its own canvas
    // makes this a no-op.
    OwnLayer layer(banner.Get());
    if (gainAnimationRoot) {
        gainAnimationRoot->GetNode().SetActive(true);
        // Starts fully transparent; MoveToIcon fades it to 0.8 and back to 0.
        gainAnimationRoot->SetColour(glm::vec4(0, 0, 0, 0));
    }
    if (gainIcon) {
        host::Node& flyer = gainIcon->GetNode();
        // The last flight left the icon on the banner at the banner icon's size, so scale,
        // position and size all go back to their starting values.
        flyer.SetLocalScale(glm::vec3(0));
        flyer.SetLocalPosition(glm::vec3(0));
        flyer.EnsureRect().sizeDelta = glm::vec2(180, 180);
        SetSprite(gainIcon, FindSprite(event.GetCurrentTargetSprite()));
    }
    if (gainCount) {
        // The previous flight faded this label out, so it has to be made opaque again.
        gainCount->SetColour(glm::vec4(1));
        // Shows the count before doubling. In a double-score game a count of 30 stays until the
        // badge lands, and then turns to 60.
        gainCount->SetText(fmt::to_string(event.CurrentProgressInGame));
    }
    // Step and progress must be read before AddProgress. Read after it, they would describe the
    // end of the gain, and both the crossed steps and the gauge's starting point would be wrong.
    const int index = event.CurrentRewardIndex();
    const int progress = event.CurrentProgress();
    const int gain = event.CurrentProgressInGame * (DoubleScoreHolder::IsDoubleScoreGame() ? 2 : 1);
    event.AddProgress(gain, false);

    // The steps' rewards are in the wallet before anything plays. The last step's reward is
    // claimed in the event's popup, so a gain that completes the track pays only the steps before.
    RewardList rewards;
    std::vector<int> achieved;
    for (const CollectBlockRewardInfo* step : GetAchieveds(index, progress, gain)) {
        achieved.push_back(step->Index);
        // The last index stays in `achieved` though its reward is skipped. Once the track is
        // complete, the current step remains the last one, so a further gain reports it again;
        // this check keeps it from being paid here.
        if (step->Index >= CollectBlockManager::kStepCount - 1) continue;
        rewards.insert(rewards.end(), step->Rewards.begin(), step->Rewards.end());
    }
    std::optional<CountersHeld> counters;
    if (!rewards.empty()) {
        // Taken before the grant, so the hold is in place when the rewards land. With nothing to
        // pay, no hold is taken.
        counters.emplace();
        RewardManager::GainRewards(rewards, kGrantPlace);
    }

    // Passes the doubled gain, which is the number the label changes to.
    co_await MoveToIcon(gain);
    if (gainEffect) gainEffect->Play();
    // The flyer has landed, so the banner returns to the page's own order before the gauge runs.
    layer.Release();
    co_await ProgressAnimation(index, progress, gain, achieved);
    ShowPart(gainAnimationRoot, false);
    if (gainIcon) gainIcon->GetNode().SetActive(false);
    if (rewards.empty()) co_return;
    // The popups come once the screen is the player's again: the side bar holds its lock until
    // this animation returns. They hold the counters from here on.
    ui::PopupManager::Instance().Tasks().Start(ShowStepRewards(std::move(rewards)));
}

// Uses no member of the banner and owns its list, so it doesn't rely on the banner once the popup
// manager runs it. The guard spans both awaits, keeping the counters held from the first popup to
// the end of the second.
host::Task<> CollectBlockBannerButton::ShowStepRewards(RewardList rewards) {
    const CountersHeld counters;
    co_await ui::PopupManager::Instance().QueueAsync(kRewardPopup, rewards);
    co_await IapRewardPopup::Show(rewards, true);
}

host::Task<> CollectBlockBannerButton::MoveToIcon(int progressInGame) {
    host::Node* flyer = gainIcon ? &gainIcon->GetNode() : nullptr;
    // Without an icon the whole flight is skipped, sound included; the gauge still runs
    // afterwards.
    if (!flyer) co_return;
    flyer->SetActive(true);
    {
        host::Sequence grow;
        grow.Insert(0, host::Tween::Scale(*flyer, 1.2f, 0.4).Ease(host::Ease::OutBack));
        if (gainAnimationRoot) grow.Insert(0.1, host::Tween::Fade(*gainAnimationRoot, 0.8f, 0.15));
        grow.Target(GetNode());
        co_await grow;
    }
    if (DoubleScoreHolder::IsDoubleScoreGame()) {
        if (CollectBlockDoubleScoreEffector* effector = CollectBlockDoubleScoreEffector::Create(*flyer)) {
            effector->GetNode().EnsureRect().anchoredPosition = glm::vec2(100, 0);
            // The callback runs after a wait, by which time the label may be gone, so it captures
            // a handle and tests it.
            host::Handle<host::text::Label> count = gainCount;
            co_await effector->Show([count, progressInGame] {
                if (!count) return;
                count->SetText(fmt::to_string(progressInGame));
            });
            // Tested anew because Show has suspended since the label was last used.
            if (gainCount) {
                host::Node& label = gainCount->GetNode();
                host::Sequence pulse;
                pulse.Append(host::Tween::Scale(label, 1.5f, 0.2).Ease(host::Ease::OutCubic));
                pulse.Append(host::Tween::Scale(label, 1.0f, 0.2));
                pulse.AppendInterval(0.2);
                pulse.Target(GetNode());
                co_await pulse;
            }
        }
    }
    {
        host::Sequence fly;
        if (gainAnimationRoot) fly.Insert(0, host::Tween::Fade(*gainAnimationRoot, 0.0f, 0.15));
        if (icon) {
            host::Node& target = icon->GetNode();
            // The target's position is read once, when the flight is built; the flyer doesn't
            // follow an icon that moves meanwhile.
            fly.Insert(0, host::Tween::Move(*flyer, target.WorldPosition(), 0.8).Ease(host::Ease::InBack));
            const glm::vec2 from = flyer->EnsureRect().sizeDelta;
            const glm::vec2 to = target.EnsureRect().sizeDelta;
            host::Handle<host::Node> moving(flyer);
            // Size runs from 180 by 180 to the icon's own while the scale returns from 1.2 to 1,
            // so the flyer lands matching the icon.
            fly.Insert(0, host::Tween::Value(from, to, 0.8, [moving](glm::vec2 size) {
                              if (moving) moving->EnsureRect().sizeDelta = size;
                          }).Ease(host::Ease::InBack));
        }
        if (gainCount) fly.Insert(0, host::Tween::Fade(*gainCount, 0.0f, 0.3));
        fly.Insert(0, host::Tween::Scale(*flyer, 1.0f, 0.8).Ease(host::Ease::InBack));
        fly.AppendInterval(0.2);
        fly.Target(GetNode());
        co_await fly;
    }
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
}

// Replays the gain from the state before it. With goals 50, 80 and 100, progress 40 and a gain of
// 100, the gauge fills to 50/50, leaving 90, then to 80/80, leaving 10, and stops at 10/100.
host::Task<> CollectBlockBannerButton::ProgressAnimation(int currentIndex, int progress, int progressInGame,
                                                         std::vector<int> achievedIndexes) {
    const auto& table = Manager().RewardTable();
    auto at = [&table](int index) -> const CollectBlockRewardInfo& {
        // Keeps index + 1 inside the table. The table must not be empty, or the upper bound would
        // fall below the lower one.
        return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
    };
    const int before = currentIndex == 0 ? 0 : at(currentIndex - 1).AccumulatedGoal;
    // Progress can run past the last goal, so it is capped: on a finished track the lap starts
    // from a full gauge.
    int initial = std::min(at(currentIndex).AccumulatedGoal, progress) - before;
    int gain = progressInGame;
    for (int index : achievedIndexes) {
        // The last step has no next one to switch to; the closing update below fills its gauge
        // instead.
        if (index >= CollectBlockManager::kStepCount - 1) break;
        const CollectBlockRewardInfo& step = at(index);
        if (gauge) co_await gauge->UpdateGauge(step.Goal, step.Goal, false, kLapSeconds, 0);
        ui::SimpleSound::Instance().Play("item_get");
        ui::HapticHelper::Play(0.3f, 0.5f);
        // Started on the holder and not awaited. Its contents change after 0.4 s, just before the
        // 0.5 s wait below ends and the gauge moves to the next step.
        if (rewardHolder)
            rewardHolder->StartRoutine(rewardHolder->ChangeAnimationAsync(at(index + 1).Rewards));
        co_await host::Delay(0.5);
        if (gauge) (void)gauge->UpdateGauge(0, at(index + 1).Goal, true, 0.5f, 0);
        // The lap used up what the step still lacked: 100 + 40 - 50 leaves 90. The next step
        // starts empty, hence the zero below.
        gain = gain + initial - step.Goal;
        initial = 0;
        ++currentIndex;
    }
    const CollectBlockRewardInfo& step = at(currentIndex);
    if (gauge)
        co_await gauge->UpdateGauge(std::min(initial + gain, step.Goal), step.Goal, false, kLapSeconds, 0);
}

// ---- CollectBlockButton

void CollectBlockButton::BeforeRedraw() {
    QuestButton::BeforeRedraw();
    // Set after the base's part, so the week's icon is the one that stays; the overrides below
    // keep the same order.
    SetSprite(icon, FindSprite(CollectBlockManager::Instance().GetCurrentTargetSprite()));
}

void CollectBlockButton::DrawFinished() {
    QuestButton::DrawFinished();
    SetSprite(icon, FindSprite(CollectBlockManager::Instance().GetCurrentTargetSprite()));
}

void CollectBlockButton::DrawClaim() {
    QuestButton::DrawClaim();
    // The claim state asks for the complete variant of the icon.
    SetSprite(icon, FindSprite(CollectBlockManager::Instance().GetCurrentTargetSprite(true)));
}

void CollectBlockButton::InitGainIcon(int count, bool) {
    // The double-score flag isn't passed on: the base gets false whatever the caller gave.
    QuestButton::InitGainIcon(count, false);
    SetSprite(gainIcon, FindSprite(CollectBlockManager::Instance().GetCurrentTargetSprite()));
}

}  // namespace game
