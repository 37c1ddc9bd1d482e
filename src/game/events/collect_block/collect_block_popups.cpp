/*
 * Shows the event's state in popups and pays out its final reward. CollectBlockManager holds the
 * event state: the main popup registers with it as a view, and Redraw rebuilds everything from it,
 * with the step cells made on demand by the table callbacks. A tap on claim runs one coroutine
 * that grants the reward, closes the main popup and then shows the opening, the reward list and
 * the IAP reward popup in turn. Data passes between popups as a HandlerParam, a bool or a
 * RewardList, and each receiver checks for its own type.
 */
#include "game/events/collect_block/collect_block_popups.h"

#include <fmt/format.h>

#include <any>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/reward_tables.h"
#include "game/events/event_parts.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/analytics/analytics.h"
#include "ui/list/table_view.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using event_parts::CountersHeld;
using event_parts::ShowPart;

using EventStatus = CollectEventController::Status;

// The cast gives null unless the param holds exactly a RewardList, so callers must test the
// result. The pointer looks into the param and must not be kept beyond its life.
const RewardList* AsRewards(const ui::HandlerParam& param) {
    return std::any_cast<RewardList>(&param);
}

// The node drops to zero scale at once, before the tween runs, so it is not seen at full size
// first. OutBack overshoots 1 slightly and then settles. Callers may discard the tween or await
// its end.
host::Tween GrowFromZero(host::Node& node, double seconds) {
    node.SetLocalScale(glm::vec3(0));
    return host::Tween::Scale(node, 1.0f, seconds).Ease(host::Ease::OutBack).Target(node);
}

// Fills the list once; a list that already has entries is kept as it is. The order found here
// decides which reward goes to which drawer, because callers pair them by index.
void CollectDrawers(const host::Handle<host::Node>& root, std::vector<host::Handle<RewardDrawer>>& drawers) {
    if (!drawers.empty() || !root) return;
    for (RewardDrawer* drawer : root->GetComponentsInChildren<RewardDrawer>(true))
        drawers.emplace_back(drawer);
}

}  // namespace

// ---- CollectBlockItem

void CollectBlockItem::Setup(int stepIndex) {
    // The status must be set before the two draw calls, which both read it. Cells are reused for
    // other steps, so each Setup has to draw every part anew.
    index = stepIndex;
    SetStatus();
    DrawProgress();
    DrawRewardHolder();
}

void CollectBlockItem::SetStatus() {
    const CollectBlockManager& event = CollectBlockManager::Instance();
    const int current = event.CurrentRewardIndex();
    if (index > current)
        status = Status::Locked;
    else if (index < current)
        status = Status::Completed;
    else
        status = Status::Progressing;
    // The current index rests on the last step even when that step is done, so comparing indexes
    // would leave it Progressing. With 25 steps and current 24, step 24 becomes Completed only
    // through this check.
    if (index == CollectBlockManager::kStepCount - 1 && event.IsClearCurrentQuest())
        status = Status::Completed;
}

// The list runs upwards, so the top line leads to the next step and the bottom line to the one
// before; the two ends of the track lack the outer line. With current at 3, step 2 has both lines
// filled, step 3 only its bottom one and step 4 neither.
void CollectBlockItem::DrawProgress() {
    CollectBlockManager& event = CollectBlockManager::Instance();
    const int current = event.CurrentRewardIndex();
    const bool done = status == Status::Completed;
    ShowPart(progressLineTop, index != CollectBlockManager::kStepCount - 1);
    ShowPart(progressLineTopFilled, index != CollectBlockManager::kStepCount - 1 && done);
    ShowPart(progressLineBottom, index != 0);
    ShowPart(progressLineBottomFilled, index != 0 && index <= current);
    SetSprite(levelBg, FindSprite(index > current ? "ui_badge_purple_small02" : "ui_badge_purple_small"));
    SetText(levelText, fmt::to_string(index + 1));
    ShowPart(progressIcon, done);
    ShowPart(pot, !done);
    // The pot is played only after ShowPart has made it visible, and a completed step shows its
    // icon in place of the pot.
    if (pot && !done) {
        if (status == Status::Locked)
            pot->Play("02idle");
        else
            pot->Play(event.GetCurrentStatus() == EventStatus::FINISHED ? "02" : "01");
    }
}

void CollectBlockItem::DrawRewardHolder() {
    const bool done = status == Status::Completed;
    ShowPart(completed, done);
    ShowPart(locked, status == Status::Locked);
    if (done) {
        ShowPart(chest, false);
        ShowPart(rewardDrawer, false);
        return;
    }
    const RewardList& rewards =
        CollectBlockManager::Instance().RewardTable()[static_cast<std::size_t>(index)].Rewards;
    // A chest stands for two or more rewards, while a single one is drawn itself. The empty check
    // below guards front(), which is undefined on an empty list.
    const bool several = rewards.size() > 1;
    ShowPart(chest, several);
    ShowPart(rewardDrawer, !several);
    if (!several && rewardDrawer && !rewards.empty()) rewardDrawer->DrawReward(*rewards.front());
}

// ---- CollectBlockPopup

void CollectBlockPopup::OnEnable() {
    BasePopupHandler::OnEnable();
    if (ui::TableView* table = tableView.Get()) {
        table->onGetTotalCellItemCount = [] { return CollectBlockManager::kStepCount; };
        table->onGetCellItemSize = [](int) { return glm::vec2(ItemWidth, ItemHeight); };
        // The callback keeps a raw table pointer, so OnDisable has to clear it. A null return
        // means the pool gave no cell for the row.
        table->onGetCellItem = [table](int row) -> host::Node* {
            host::Lease<foundation::Recycler> cell =
                foundation::Pool::GetItem(CollectBlockItem::kPoolName, table->content.Get());
            if (!cell) return nullptr;
            host::Node& node = cell->GetNode();
            // A pooled cell may still carry the scale and position of its last use.
            node.SetLocalScale(glm::vec3(1));
            node.SetLocalPosition(glm::vec3(0));
            // Rows count from the top and steps from the bottom: with 25 steps, row 0 shows step
            // index 24 and row 24 shows step index 0.
            if (auto* item = node.GetComponent<CollectBlockItem>())
                item->Setup(CollectBlockManager::kStepCount - 1 - row);
            return &node;
        };
        // Cells the table lets go return to the pool; the subscription is kept in released_ so
        // that OnDisable can end it.
        released_ = table->onReleaseCellItem.Connect(
            [](host::Node& cell) { foundation::Pool::AbandonImmediate(cell); });
    }
    CollectBlockManager::Instance().AddView(*this);
}

void CollectBlockPopup::OnDisable() {
    // Undoes OnEnable. The view leaves the manager first, and the emptied onGetCellItem also tells
    // Redraw to skip the table.
    CollectBlockManager::Instance().RemoveView(*this);
    if (ui::TableView* table = tableView.Get()) {
        table->onGetTotalCellItemCount = {};
        table->onGetCellItemSize = {};
        table->onGetCellItem = {};
    }
    released_.Reset();
    BasePopupHandler::OnDisable();
}

void CollectBlockPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Redraw();
}

void CollectBlockPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // Status is the value from the last Redraw, so the event is reset only if the player was shown
    // the failed state. Waiting until the popup has left keeps that picture up while it closes.
    if (Status == EventStatus::FINISHED) CollectBlockManager::Instance().ResetEvent();
}

bool CollectBlockPopup::CanEscape() const {
    // DrawClaim hides the close button, and this makes the back action follow it: a finished track
    // can be left only by claiming.
    if (closeButton && !closeButton->IsActiveInHierarchy()) return false;
    return BasePopupHandler::CanEscape();
}

void CollectBlockPopup::Redraw() {
    CollectBlockManager& event = CollectBlockManager::Instance();
    // The popup is the week's first sight of the event when the open popup has not come yet.
    if (!event.DidShowOpenPopup() && event.CanCollect()) event.SetDidShowOpenPopup(true);
    // Redraw can run many times on one popup, so colours and optional parts go back to their
    // defaults before the status turns on what it needs. Moving this after the switch would undo
    // the grey and hide the claim button.
    InitColor();
    Status = event.GetCurrentStatus();
    ShowPart(claimButton, false);
    ShowPart(timerHolder, false);
    ShowPart(closeButton, true);
    SetSprite(storyImage, FindSprite("collect_progress"));
    switch (Status) {
        case EventStatus::NORMAL:
            DrawNormal();
            break;
        case EventStatus::CLAIM:
        case EventStatus::CLAIM_PAST:
            DrawClaim();
            break;
        case EventStatus::FINISHED:
            DrawFinished();
            break;
        default:
            break;
    }
    if (gauge)
        (void)gauge->UpdateGauge(event.GetDisplayProgress(), event.GetDisplayGoalCount(), true, 0.5f, 0);
    // Tested after the switch, since the status drawing decides whether the timer is visible. When
    // the event supplies no timer, the holder is switched off so it doesn't keep an earlier one.
    if (timerHolder && timerHolder->GetNode().IsActiveInHierarchy()) {
        if (auto timer = event.TimerForView())
            timerHolder->SetTimer(std::move(timer));
        else
            timerHolder->TimerOff();
    }
    if (rewardHolder) rewardHolder->Draw(event.GetCurrentRewardInfo().Rewards);
    SetSprite(blockImage, FindSprite(event.GetCurrentTargetSprite()));
    // The row passed is that of the current step, counted from the top: 25 steps with current 3
    // give row 21. The callback test covers a redraw while the popup is disabled.
    if (ui::TableView* table = tableView.Get(); table && table->onGetCellItem)
        table->RefreshAll(true, CollectBlockManager::kStepCount - 1 - event.CurrentRewardIndex(), 0.5f, 0);
    event.DidShowPopup = true;
}

void CollectBlockPopup::DrawNormal() {
    SetSprite(storyImage, FindSprite("collect_progress"));
    ShowPart(timerHolder, true);
}

void CollectBlockPopup::DrawClaim() {
    // The main page's check knows the claim was shown in this week.
    CollectBlockManager::Instance().SetDidCheckClearStatus(true);
    SetSprite(storyImage, FindSprite("collect_success"));
    ShowPart(timerHolder, true);
    ShowPart(claimButton, true);
    ShowPart(closeButton, false);
    CustomLog();
}

void CollectBlockPopup::DrawFinished() {
    SetSprite(storyImage, FindSprite("collect_fail"));
    DimdColor();
    ShowPart(timerHolder, true);
    CustomLog();
}

void CollectBlockPopup::CustomLog() {
    using platform::analytics::ParamValue;
    // Integers are widened to 64 bits before they become a ParamValue.
    auto number = [](int value) { return ParamValue(static_cast<std::int64_t>(value)); };
    const CollectBlockManager& event = CollectBlockManager::Instance();
    platform::analytics::AnalyticsHelper::LogEvent(
        "glimmerpotion",
        {number(GetWeekOfYear(EventController::CurrentTime())),
         number(PlayerInfo::HighestClearedLevelIndex()), ParamValue(event.TargetColor()),
         number(event.CurrentRewardIndex() + 1),
         ParamValue(fmt::format("{}/{}", event.GetDisplayProgress(), event.GetDisplayGoalCount()))});
}

// White takes back the grey that DimdColor may have left from an earlier draw.
void CollectBlockPopup::InitColor() {
    for (const auto& image : dimdImages)
        if (image) image->SetColour(glm::vec4(1));
    for (const auto& text : dimdTexts)
        if (text) text->SetColour(glm::vec4(1));
}

void CollectBlockPopup::DimdColor() {
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1);
    for (const auto& image : dimdImages)
        if (image) image->SetColour(grey);
    for (const auto& text : dimdTexts)
        if (text) text->SetColour(grey);
}

void CollectBlockPopup::OnClickClaim() {
    // Stops a second tap from starting another Claim while the first is running, which could grant
    // the reward twice.
    if (claiming_) return;
    claiming_ = true;
    // The presentation outlives this popup, which closes first.
    ui::PopupManager::Instance().Tasks().Start(Claim());
}

host::Task<> CollectBlockPopup::Claim() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    CollectBlockManager& event = CollectBlockManager::Instance();
    const EventStatus status = event.GetCurrentStatus();
    // The status is read afresh at the tap, because it may have changed since the popup was drawn;
    // outside the two claim states nothing is granted.
    if (status != EventStatus::CLAIM && status != EventStatus::CLAIM_PAST) co_return;
    // Copied before the batch, as resetting the event or marking the reward received may change
    // what the current reward is. The popups below must show the list that was granted.
    const RewardList rewards = event.GetCurrentRewardInfo().Rewards;
    // Lives in the coroutine's frame, so it is held until the last popup's await is over.
    std::optional<CountersHeld> counters;
    counters.emplace();
    {
        // The reward and the record of it reach the disk together, before any popup plays.
        const StoredWriteBatch batch;
        RewardManager::GainRewards(rewards, kGrantPlace);
        if (status == EventStatus::CLAIM_PAST)
            event.ResetEvent();
        else
            event.SetDidReceivedCurrentReward(true);
    }
    auto& popups = ui::PopupManager::Instance();
    // This closes the popup that started the coroutine, so the code from here on uses only locals,
    // statics and singletons, never the popup's own fields.
    popups.CloseByName(kName);
    // The close has to finish before the next popup is asked for.
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    co_await popups.ShowAsync(CollectBlockOpenPopup::kName, true);
    co_await popups.ShowAsync(CollectBlockRewardAllPopup::kName, rewards);
    co_await IapRewardPopup::Show(rewards, true);
}

// ---- CollectBlockOpenPopup

void CollectBlockOpenPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Restores what PlayClaimOpening and ChangeDragon hide or fade, so a popup shown again starts
    // whole.
    ShowPart(dragonBG, true);
    if (dragonBody) dragonBody->SetColour(glm::vec4(1));
    CollectBlockManager::Instance().SetDidShowOpenPopup(true);
    ShowPart(continueButton, true);
    ShowPart(title, true);
    ShowPart(description, true);
    // Without a bool of true the popup stays a plain announcement with its texts and button
    // visible.
    const bool* claim = std::any_cast<bool>(&param);
    if (claim && *claim) StartRoutine(PlayClaimOpening());
}

host::Task<> CollectBlockOpenPopup::PlayClaimOpening() {
    ShowPart(title, false);
    ShowPart(description, false);
    ShowPart(continueButton, false);
    {
        // The lock lasts to the end of this block, covering the animation and the moment the
        // button appears. The wait is a fixed 6 seconds and does not follow the clip's length.
        const auto lock = foundation::ScreenMultiLock::Hold();
        if (animator) animator->Play("01");
        co_await host::Delay(6.0);
        // The handle is read again after the wait, since the node may have gone in the meantime.
        if (host::Node* button = continueButton.Get()) {
            button->SetActive(true);
            (void)GrowFromZero(*button, 0.3);
        }
    }
}

// ---- CollectBlockDragonChangeEventHandler

void CollectBlockDragonChangeEventHandler::OnChangeDragon() {
    StartRoutine(ChangeDragon());
}

host::Task<> CollectBlockDragonChangeEventHandler::ChangeDragon() {
    // The fade is awaited so the background goes only once the old body is invisible. If the
    // dragon's info or instance is missing, the sound still plays and no new dragon appears.
    if (dragonBody) co_await host::Tween::Fade(*dragonBody, 0.0f, 0.3).Target(GetNode());
    ShowPart(dragonBG, false);
    if (host::Node* root = dragonRoot.Get()) {
        if (const auto info = DragonSystemHelper::GetDragonInfo(DragonType::Dovurid)) {
            if (DragonHandler* dragon = DragonHandler::Instantiate(*info, root)) {
                dragon->GetNode().SetLocalPosition(glm::vec3(0));
                dragon->PlayNestIdle();
            }
        }
    }
    ui::SimpleSound::Instance().Play("reward_appear");
}

// ---- CollectBlockRewardAllPopup

void CollectBlockRewardAllPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (const RewardList* rewards = AsRewards(param)) StartRoutine(Present(*rewards));
}

// The rewards are taken by value because the coroutine runs on after OnWillEnter returns; a
// reference to the param could dangle.
host::Task<> CollectBlockRewardAllPopup::Present(RewardList rewards) {
    CollectDrawers(rewardRoot, rewardDrawers);
    // The shorter list sets the limit: five rewards with four drawers show four. The fifth is
    // still owned, because Claim grants before this popup opens.
    const std::size_t shown = std::min(rewards.size(), rewardDrawers.size());
    for (std::size_t i = 0; i < shown; ++i)
        if (rewardDrawers[i]) rewardDrawers[i]->GetNode().SetLocalScale(glm::vec3(0));
    if (continueButton) continueButton->SetLocalScale(glm::vec3(0));
    {
        const auto lock = foundation::ScreenMultiLock::Hold();
        // A handle rather than a pointer, so the test after the two-second wait notices a dragon
        // that is already destroyed.
        host::Handle<host::Node> dragonNode;
        if (host::Node* root = dragonRoot.Get()) {
            if (const auto info = DragonSystemHelper::GetDragonInfo(DragonType::Dovurid)) {
                if (DragonHandler* dragon = DragonHandler::Instantiate(*info, root)) {
                    dragon->GetNode().SetLocalPosition(glm::vec3(0));
                    dragon->PlayReadyOn();
                    dragonNode = &dragon->GetNode();
                }
            }
        }
        ui::SimpleSound::Instance().Play("reward_appear");
        for (std::size_t i = 0; i < shown; ++i) {
            // A drawer whose reward is null stays at the zero scale set above and so remains
            // invisible.
            if (!rewardDrawers[i] || !rewards[i]) continue;
            rewardDrawers[i]->DrawReward(*rewards[i]);
            (void)host::Tween::Scale(rewardDrawers[i]->GetNode(), 1.0f, 0.7)
                .Ease(host::Ease::OutBack)
                .Target(rewardDrawers[i]->GetNode());
        }
        co_await host::Delay(2.0);
        if (dragonNode) dragonNode->Destroy();
    }
    // The button grows only after the lock is released and the dragon removed.
    if (host::Node* button = continueButton.Get()) co_await GrowFromZero(*button, 0.3);
}

// ---- CollectBlockRewardPopup

void CollectBlockRewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (const RewardList* rewards = AsRewards(param)) DrawRewards(*rewards);
}

void CollectBlockRewardPopup::DrawRewards(const RewardList& rewards) {
    CollectDrawers(rewardRoot, rewardDrawers);
    // All drawers are hidden first, because this can be called again with fewer rewards: two after
    // four must leave the last two hidden.
    for (const auto& drawer : rewardDrawers)
        ShowPart(drawer, false);
    const std::size_t shown = std::min(rewards.size(), rewardDrawers.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (!rewardDrawers[i] || !rewards[i]) continue;
        rewardDrawers[i]->DrawReward(*rewards[i]);
        rewardDrawers[i]->GetNode().SetActive(true);
        (void)GrowFromZero(rewardDrawers[i]->GetNode(), 0.3);
    }
}

}  // namespace game
