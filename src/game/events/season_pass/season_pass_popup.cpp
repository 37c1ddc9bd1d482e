/*
 * Draws the season pass popup and runs claims, the unlocking of newly reached steps and the show
 * that follows a premium purchase. SeasonPassPopup feeds a recycling table whose middle cells are
 * SeasonPassItem rows, and a row hands its step to a free and a premium SeasonPassRewardHolder.
 * Holders draw from the controller's reward table and user data and send claims up to the popup,
 * which saves them before playing anything. Holders treat a step as reached by the saved
 * lastCheckedRewardIndex, so that checkpoint moves before rows open. The table's callbacks must be
 * bound before a redraw and are dropped when the popup leaves.
 */
#include "game/events/season_pass/season_pass_popup.h"

#include <fmt/format.h>

#include <algorithm>
#include <any>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/events/event_parts.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/season_pass/season_pass_screens.h"
#include "game/events/season_pass/season_pass_tutorial.h"
#include "game/seams/main_page_tabs.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/effects/button_scale.h"
#include "ui/list/table_view.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/toast/toast.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using event_parts::CountersHeld;
using event_parts::ShowPart;

SeasonPassController& Pass() {
    return SeasonPassController::Instance();
}

// Fills the list only while it is empty, so a caller that keeps its vector searches the tree once,
// and drawers added under the root later are not picked up.
void CollectDrawers(const host::Handle<host::Node>& root, std::vector<host::Handle<RewardDrawer>>& drawers) {
    if (!drawers.empty() || !root) return;
    for (RewardDrawer* drawer : root->GetComponentsInChildren<RewardDrawer>(true))
        drawers.emplace_back(drawer);
}

// The alpha of a drawer's canvas group, for a tween.
void SetAlpha(const host::Handle<RewardDrawer>& drawer, float alpha) {
    if (!drawer) return;
    if (auto* group = drawer->GetNode().GetComponent<host::render::CanvasGroup>()) group->alpha = alpha;
}

// What a claim grants of a step's lane: the raised life cap lasts to the season's end, and
// nothing of it is left once the season has ended.
RewardList ClaimedRewards(const RewardList& rewards, int remainingMinutes) {
    // With 90 minutes left, a raised life cap is granted for 90 minutes; with 0 left it is
    // dropped, while the other rewards are copied as they stand. The table's own entries are never
    // handed out.
    RewardList granted;
    for (const auto& reward : rewards) {
        if (!reward) continue;
        if (reward->itemId == item::kBonusMaxHeart) {
            if (remainingMinutes <= 0) continue;
            granted.push_back(RewardInfo::BonusMaxHeart(remainingMinutes));
        } else {
            granted.push_back(std::make_shared<RewardInfo>(*reward));
        }
    }
    return granted;
}

}  // namespace

// The premium lane draws locked while one of these lives: a popup that goes midway takes its
// hold with it.
struct SeasonPassPopup::UnlockShowing {
    static int& Count() {
        // A count rather than a flag, so that two overlapping holds keep the lane locked until the
        // last one is gone.
        static int count = 0;
        return count;
    }
    UnlockShowing() { ++Count(); }
    ~UnlockShowing() { --Count(); }
    UnlockShowing(const UnlockShowing&) = delete;
    UnlockShowing& operator=(const UnlockShowing&) = delete;
};

// A holder can be rebound at any redraw: without a timer from the controller it is switched off,
// so it does not go on showing an earlier one.
void BindSeasonTimer(const host::Handle<ui::TimerHolder>& holder) {
    if (!holder) return;
    if (auto timer = Pass().TimerForView())
        holder->SetTimer(std::move(timer));
    else
        holder->TimerOff();
}

bool SeasonPassPopup::IsShowingUnlockAnimation() {
    return UnlockShowing::Count() > 0;
}

// ---- SeasonPassLevelHolder

void SeasonPassLevelHolder::Setup(int zeroBasedLevel, SeasonPassRank rank) {
    SetSprite(medalImage, FindSprite(GetSprite(zeroBasedLevel, rank)));
    if (levelText) {
        levelText->GetNode().SetActive(zeroBasedLevel != 0);
        levelText->SetText(fmt::to_string(zeroBasedLevel));
    }
}

// Level 0 has the star whatever the rank, and Setup hides the number there; from level 1 on, the
// rank picks between the two badges.
std::string SeasonPassLevelHolder::GetSprite(int zeroBasedLevel, SeasonPassRank rank) {
    if (zeroBasedLevel == 0) return "ui_badge_star";
    return rank == SeasonPassRank::Gold ? "ui_badge_purple_small" : "ui_badge_purple_small02";
}

// ---- SeasonPassRewardHolder

void SeasonPassRewardHolder::Start() {
    if (claimButton) claimClick_ = claimButton->onClick.Connect([this] { OnClickClaim(); });
    if (itemButton) itemClick_ = itemButton->onClick.Connect([this] { OnClickItem(); });
}

// Indexes the table directly, so Setup must have given this holder a valid step first.
const RewardList& SeasonPassRewardHolder::Rewards() const {
    return Pass().RewardTable()[index_].Rewards(isPremium_);
}

// progressOK_ and premiumOK_ are as of the last draw, but Received is read afresh. A step that has
// just been marked received therefore stops being claimable at once, even before its button is
// redrawn.
bool SeasonPassRewardHolder::IsClaimable() const {
    const SeasonPassUserData* data = Pass().UserData();
    return data && !Rewards().empty() && progressOK_ && premiumOK_ && !data->Received(index_, isPremium_);
}

void SeasonPassRewardHolder::Setup(int index, bool isPremium) {
    // The popup is remembered only when one is found above this node, so a Setup made elsewhere
    // keeps the earlier one for OnClickClaim to fall back on.
    if (SeasonPassPopup* popup = GetComponentInParent<SeasonPassPopup>()) popup_ = popup;
    index_ = index;
    isPremium_ = isPremium;
    Redraw();
}

// While an unlock show is running, the premium lane is drawn locked even though the pass is
// already owned. The gain drawers are hidden as well, since a recycled cell may still carry them
// from another step.
void SeasonPassRewardHolder::Redraw() {
    if (SeasonPassPopup::IsShowingUnlockAnimation() && isPremium_)
        DrawLockItem();
    else
        RedrawInternal(false);
    ShowPart(gainRewardRoot, false);
    for (const auto& drawer : GainDrawers())
        ShowPart(drawer, false);
}

void SeasonPassRewardHolder::DrawLockItem() {
    const SeasonPassUserData* data = Pass().UserData();
    // The same strict comparison as in RedrawInternal: a checkpoint of 3 opens steps 0, 1 and 2.
    progressOK_ = data && index_ < data->lastCheckedRewardIndex;
    ShowPart(dimdBG, !progressOK_);
    ShowPart(claimButton, false);
    SetIcon(SeasonPassRewardStatus::Locked);
}

// Recomputes the cached flags before anything reads them: IsClaimable needs progressOK_ and
// premiumOK_, and OnClickItem later relies on hasChest_. It does not ask whether an unlock show is
// running, which lets UnlockPremiumPass open the lane in the middle of one.
void SeasonPassRewardHolder::RedrawInternal(bool withAnimation) {
    SeasonPassController& pass = Pass();
    const RewardList& rewards = Rewards();
    const SeasonPassUserData* data = pass.UserData();
    progressOK_ = data && index_ < data->lastCheckedRewardIndex;
    premiumOK_ = !isPremium_ || pass.HasPremiumPass();
    hasChest_ = rewards.size() > 1;
    ShowPart(dimdBG, !progressOK_);
    const bool received = data && data->Received(index_, isPremium_);
    const bool claimable = IsClaimable();
    ShowPart(claimButton, claimable);
    if (claimable && withAnimation && claimButton) {
        host::Node& button = claimButton->GetNode();
        // The scale is read before it is zeroed, because it is the size the button grows back to.
        const glm::vec3 scale = button.LocalScale();
        button.SetLocalScale(glm::vec3(0));
        (void)host::Tween::Scale(button, scale, 0.3).Ease(host::Ease::OutBack).Target(GetNode());
    }
    SeasonPassRewardStatus status = SeasonPassRewardStatus::None;
    // Received wins over locked, and an empty lane gets no icon at all. A step that is merely not
    // reached yet shows through dimdBG instead.
    if (received)
        status = SeasonPassRewardStatus::Received;
    else if (!rewards.empty() && !premiumOK_)
        status = SeasonPassRewardStatus::Locked;
    // The opening clip plays only for a lock that is on screen; in other cases the icon is set
    // straight to its resting state. SetIcon is skipped here because its idle clip would replace
    // the opening one.
    if (claimable && withAnimation && lockAnimator && lockImage && lockImage->IsActiveInHierarchy())
        lockAnimator->Play("lock_open");
    else
        SetIcon(status);
    DrawReward(rewards);
}

void SeasonPassRewardHolder::SetIcon(SeasonPassRewardStatus status) {
    // With an animator the lock is shown or hidden by its clips; without one the image itself is
    // switched.
    if (lockAnimator)
        lockAnimator->Play(status == SeasonPassRewardStatus::Locked ? "lock_idle" : "lock_open_idle");
    else
        ShowPart(lockImage, status == SeasonPassRewardStatus::Locked);
    ShowPart(checkImage, status == SeasonPassRewardStatus::Received);
}

// The free lane has one chest. In the premium lane the first and last steps have their own, and
// the rest change past the halfway point: with a MaxLevel of 30, step 15 gives exactly 0.5 and
// index 2, while step 16 gives index 3. The cast to double matters, since integer division would
// give 0 for every step between.
int SeasonPassRewardHolder::ChestSpriteIndex(int step, bool premium, int /*rewardCount*/) {
    if (!premium) return 4;
    if (step == 0) return 0;
    if (step == Pass().RewardTable().MaxLevel()) return 1;
    return static_cast<double>(step) / Pass().RewardTable().MaxLevel() > 0.5 ? 3 : 2;
}

// One reward uses the drawer, several use the chest and its preview bubble, and an empty lane
// hides both. Both parts are set on each call because the cell may have shown another step before.
void SeasonPassRewardHolder::DrawReward(const RewardList& rewards) {
    if (rewardDrawer) {
        const bool single = rewards.size() == 1 && rewards.front();
        ShowPart(rewardDrawer, single);
        if (single) rewardDrawer->DrawReward(*rewards.front());
    }
    if (chestImage) {
        const bool chest = rewards.size() > 1;
        ShowPart(chestImage, chest);
        const auto sprite =
            static_cast<std::size_t>(ChestSpriteIndex(index_, isPremium_, static_cast<int>(rewards.size())));
        // An index beyond the configured sprites leaves the chest with the picture it has.
        if (chest && sprite < iconItemSprites.size())
            SetSprite(chestImage, FindSprite(iconItemSprites[sprite]));
    }
    if (RewardPreviewer* previewer = rewardPreviewer.Get(); previewer && rewards.size() > 1) {
        // The bubble rests inactive, so its own start has not gathered its drawers yet.
        if (previewer->rewardViewer.empty())
            for (RewardDrawer* drawer : previewer->GetNode().GetComponentsInChildren<RewardDrawer>(true))
                previewer->rewardViewer.emplace_back(drawer);
        previewer->Setup(rewards);
    }
}

std::vector<host::Handle<RewardDrawer>>& SeasonPassRewardHolder::GainDrawers() {
    CollectDrawers(gainRewardRootDrawers, gainDrawers_);
    return gainDrawers_;
}

// Shows the rewards rising out of the cell and completes when the last has faded. The drawers are
// prepared under a hidden root, so none of them is seen before it has been shrunk and centred.
host::Task<> SeasonPassRewardHolder::GainRewardAnimation() {
    ShowPart(claimButton, false);
    const RewardList& rewards = Rewards();
    std::vector<host::Handle<RewardDrawer>>& drawers = GainDrawers();
    // Rewards beyond the number of drawers are still granted by the popup; they just get no
    // picture here.
    const std::size_t shown = std::min(rewards.size(), drawers.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (!drawers[i] || !rewards[i]) continue;
        drawers[i]->DrawReward(*rewards[i]);
        host::Node& node = drawers[i]->GetNode();
        node.SetActive(true);
        node.SetLocalScale(glm::vec3(0));
        node.SetLocalPosition(glm::vec3(0));
    }
    ShowPart(gainRewardRoot, true);
    host::Sequence sequence;
    for (std::size_t k = 0; k < shown; ++k) {
        host::Handle<RewardDrawer> drawer = drawers[k];
        if (!drawer) continue;
        host::Node& node = drawer->GetNode();
        // Drawers start 0.2 seconds apart. The third (k = 2) starts at 0.4, begins to fade at 0.9
        // and is gone at 1.2, just as its move ends.
        const double at = 0.2 * static_cast<double>(k);
        // The fade of an earlier claim leaves the alpha at 0, so it is raised again at the start.
        // The callbacks hold a handle, and SetAlpha skips a drawer that no longer exists.
        sequence.InsertCallback(at, [drawer] { SetAlpha(drawer, 1); });
        sequence.Insert(at, host::Tween::LocalMove(node, glm::vec3(0, 50, 0), 0.8).Ease(host::Ease::Linear));
        sequence.Insert(at, host::Tween::Scale(node, 1.0f, 0.3));
        sequence.Insert(at + 0.5, host::Tween::Value(1.0f, 0.0f, 0.3,
                                                     [drawer](float alpha) { SetAlpha(drawer, alpha); }));
    }
    sequence.Ease(host::Ease::Linear).Target(GetNode());
    co_await sequence;
    ShowPart(gainRewardRoot, false);
}

// The holder only passes the claim on: checking, saving and granting belong to the popup, which
// also keeps two claims from starting together.
void SeasonPassRewardHolder::OnClickClaim() {
    ButtonFeedback();
    // The tutorial may hold the cell outside its popup for a moment.
    SeasonPassPopup* popup = GetComponentInParent<SeasonPassPopup>();
    if (!popup) popup = popup_.Get();
    if (popup) popup->OnClickClaim(*this);
}

void SeasonPassRewardHolder::OnClickItem() {
    // A single claimable reward can be claimed by tapping the item itself. A chest always opens
    // its preview on such a tap, so claiming it takes the claim button.
    if (claimButton && claimButton->GetNode().IsActiveInHierarchy() && !hasChest_) {
        OnClickClaim();
        return;
    }
    ButtonFeedback();
    if (hasChest_) {
        if (rewardPreviewer) rewardPreviewer->OnClick();
        return;
    }
    // The text depends on which conditions are missing: progress, the pass or both. With neither
    // missing, for instance on a reward already received, the message stays empty and no toast
    // appears.
    std::string message;
    if (!progressOK_)
        message = premiumOK_ ? "Collect more Glimmer Keys to unlock\nthis stage and get this reward!"
                             : "Unlock this stage and activate\nthe Glimmer Pass to get this reward!";
    else if (!premiumOK_)
        message = "Activate the Glimmer Pass\nto get this reward!";
    if (!message.empty()) ShowToast(message);
}

// ---- SeasonPassItem

void SeasonPassItem::Setup(int index) {
    // The index is the reward step, one less than the table cell that shows it.
    index_ = index;
    DrawMedal();
    if (free) free->Setup(index, false);
    if (premium) premium->Setup(index, true);
}

void SeasonPassItem::DrawMedal() {
    if (levelHolder)
        levelHolder->Setup(index_, Pass().IsCleared(index_) ? SeasonPassRank::Gold : SeasonPassRank::Silver);
}

void SeasonPassItem::Redraw() {
    if (free) free->Redraw();
    if (premium) premium->Redraw();
    DrawMedal();
}

void SeasonPassItem::UnlockWithAnimation() {
    if (free) free->UnlockWithAnimation();
    if (premium) premium->UnlockWithAnimation();
    DrawMedal();
}

// Goes to RedrawInternal directly, because Redraw would draw the lane locked again for as long as
// the unlock show holds it.
void SeasonPassItem::UnlockPremiumPass() {
    if (premium) premium->RedrawInternal(true);
}

// ---- SeasonPassBonusItemHolder

void SeasonPassBonusItemHolder::Start() {
    if (talkBox) {
        // Show moves the box to another parent, so its own one is noted here for Hide to restore.
        home_ = talkBox->Parent();
        talkBox->SetActive(false);
    }
}

void SeasonPassBonusItemHolder::OnClick() {
    ButtonFeedback();
    if (talkBox && talkBox->IsActiveSelf())
        Hide();
    else
        Show();
}

void SeasonPassBonusItemHolder::Show() {
    host::Node* box = talkBox.Get();
    if (!box) return;
    box->SetActive(true);
    box->SetLocalScale(glm::vec3(0.5f, 0.3f, 0));
    (void)host::Tween::Scale(*box, 1.0f, 0.25).Ease(host::Ease::OutBack).Target(*box);
    // Above the neighbouring cells.
    if (host::Node* parent = GetNode().Parent()) {
        // The world position is kept across the change of parent, so the box stays where it was
        // while being drawn over the cells that follow this one.
        box->SetParent(parent, true);
        box->SetAsLastSibling();
    }
    std::vector<host::Handle<RewardDrawer>> drawers;
    CollectDrawers(drawersRoot, drawers);
    const SeasonPassRewardTable& table = Pass().RewardTable();
    // The bonus is the premium lane of the table's last step, so the table must have at least one
    // step. Drawers without a matching reward are hidden.
    const RewardList& rewards = table[table.RewardCount() - 1].premiumRewards;
    for (std::size_t i = 0; i < drawers.size(); ++i) {
        const bool has = i < rewards.size() && rewards[i];
        ShowPart(drawers[i], has);
        if (has && drawers[i]) drawers[i]->DrawReward(*rewards[i]);
    }
}

// Does nothing when the box is already closed, so it can be called without checking first.
void SeasonPassBonusItemHolder::Hide() {
    host::Node* box = talkBox.Get();
    if (!box || !box->IsActiveSelf()) return;
    box->SetActive(false);
    if (home_) box->SetParent(home_.Get(), true);
}

// ---- SeasonPassFirstItemHolder

void SeasonPassFirstItemHolder::OnEnable() {
    if (Pass().NeedShowTutorial()) SeasonPassTutorialPopup::glimmerPass = &GetNode();
    if (glimmerPassButtonTweener) glimmerPassButtonTweener->SetEnabled(!Pass().HasPremiumPass());
}

// ---- LevelBarController

void LevelBarController::OnEnable() {
    ShowPart(underShine, false);
}

// AnimateUnlock and AnimateLock form a pair around the list's scroll in AnimUnlock: the bar opens,
// is moved to its new row, and then closes with its shine back on.
void LevelBarController::AnimateUnlock() {
    ShowPart(underShine, false);
    ui::SimpleSound::Instance().Play("open_chest");
    if (animator) animator->SetTrigger("open");
}

void LevelBarController::AnimateLock() {
    ShowPart(underShine, true);
    if (animator) animator->SetTrigger("close");
}

// ---- SeasonPassAnimationEvent

std::string SeasonPassAnimationEvent::SoundOf(const std::string& eventName) {
    if (eventName == "PlayOnUnlock") return "seasonpass_unlock1";
    if (eventName == "PlayOnUnlock2") return "seasonpass_unlock2";
    if (eventName == "PlayOnPremiumLight") return "seasonpass_premium_unlock";
    if (eventName == "PlayOpenPopup") return "popup_unlock";
    if (eventName == "PlayOnUnlockThunderbolt") return "seasonpass_thunderbolt";
    return {};
}

void SeasonPassAnimationEvent::Update() {
    // The animator of this node makes its player on its first update: follow whichever it has.
    auto* component = GetNode().GetComponent<host::animation::AnimatorComponent>();
    host::animation::Animator* current = component ? component->GetAnimator() : nullptr;
    // The work is done only when the player changes. The old connection is dropped before the null
    // check, so a vanished player leaves no listener behind.
    if (current == animator_) return;
    animator_ = current;
    events_.Reset();
    if (!current) return;
    events_ = current->onEvent.Connect([](const std::string& name) {
        if (const std::string sound = SoundOf(name); !sound.empty())
            ui::SimpleSound::Instance().Play(sound, false, 0.02f, 1, 1);
    });
}

// ---- SeasonPassInfoHolder

void SeasonPassInfoHolder::Start() {
    if (Pass().NeedShowTutorial()) {
        SeasonPassTutorialPopup::seasonPassGauge = &GetNode();
        SeasonPassTutorialPopup::seasonPassActiveButton = buyPremiumButton;
    }
    if (buyPremiumButton) buyClick_ = buyPremiumButton->onClick.Connect([this] { OnClickBuyPremiumPass(); });
}

// Keeps the popup for BuyPremiumPass, so a purchase made from this holder takes effect only after
// a first Redraw.
void SeasonPassInfoHolder::Redraw(SeasonPassPopup& popup) {
    popup_ = &popup;
    BindSeasonTimer(timerHolder);
    RedrawLevelHolder();
    SeasonPassController& pass = Pass();
    if (gauge) {
        // Once everything is cleared there is no next goal to measure against, so the gauge is
        // simply drawn full as 1 of 1.
        if (pass.IsAllClear())
            (void)gauge->UpdateGauge(1, 1, true, 0.5f, 0);
        else
            (void)gauge->UpdateGauge(pass.GetDisplayProgress(), pass.GetDisplayGoalCount(), true, 0.5f, 0);
    }
    if (pass.IsAllClear()) SetText(gaugeText, "Completed");
    ShowPart(buyPremiumButton, !pass.HasPremiumPass());
}

void SeasonPassInfoHolder::RedrawLevelHolder() {
    SeasonPassController& pass = Pass();
    if (levelHolder)
        levelHolder->Setup(
            std::min(pass.RewardTable().MaxLevel(), pass.GetHighestClearedZeroBasedIndex(true)),
            SeasonPassRank::Gold);
}

void SeasonPassInfoHolder::OnClickBuyPremiumPass() {
    if (Pass().HasPremiumPass()) return;
    ButtonFeedback();
    StartRoutine(BuyPremiumPass());
}

host::Task<> SeasonPassInfoHolder::BuyPremiumPass() {
    const ui::HandlerParam answer = co_await ui::PopupManager::Instance().ShowAsync(
        BuyPremiumPassPopup::kName, BuyPremiumPassPopup::OpenWhere::GlimmerpassPopup);
    // The pointer form of any_cast yields null when the popup closed with no answer or one of
    // another type, and that counts as not bought. The popup handle is checked too, since it may
    // have gone during the wait.
    const bool* bought = std::any_cast<bool>(&answer);
    if (!bought || !*bought || !popup_) co_return;
    popup_->OnBuyPremiumPass();
    if (popup_) popup_->Redraw();
}

// ---- SeasonPassPopup

void SeasonPassPopup::OnEnable() {
    BasePopupHandler::OnEnable();
    Pass().AddView(*this);
}

void SeasonPassPopup::OnDisable() {
    Pass().RemoveView(*this);
    UnbindList();
    BasePopupHandler::OnDisable();
}

float SeasonPassPopup::ItemWidth() {
    // Only a positive width is kept, so a call made before the layout is ready is measured again
    // next time.
    if (itemWidth_ <= 0 && tableView) itemWidth_ = tableView->GetNode().LocalRect().size.x;
    return itemWidth_;
}

// The order matters: the unlock hold and needSeasonStartAnimation_ are settled first because
// Redraw reads both, and BindList comes before Redraw, which refreshes the table only when its
// callbacks are set.
void SeasonPassPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    popupParam_.reset();
    pendingUnlock_.reset();
    if (const Param* given = std::any_cast<Param>(&param)) {
        popupParam_ = *given;
        // Taken before the first draw, so the premium lane appears locked although the pass is
        // already bought; AnimUnlockPremiumPass later takes this hold over.
        if (given->animUnlockPremiumPass) pendingUnlock_ = std::make_shared<UnlockShowing>();
    }
    if (premiumZoneLight) premiumZoneLight->SetTrigger("off");
    needSeasonStartAnimation_ = false;
    if (!SeasonPassController::ShowPopupThisSeason()) {
        // The player joins the season.
        SeasonPassController::SetShowPopupThisSeason(true);
        needSeasonStartAnimation_ = true;
    }
    BindList();
    Redraw();
    if (Pass().NeedShowTutorial()) {
        SeasonPassTutorialPopup::seasonPassTableView = tableView;
        SeasonPassTutorialPopup::seasonPassPopup = this;
    }
    Pass().LogEventOpen();
}

void SeasonPassPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    SeasonPassController& pass = Pass();
    const int current = pass.GetHighestClearedZeroBasedIndex(false);
    const bool premium = popupParam_ && popupParam_->animUnlockPremiumPass;
    if (premium) StartRoutine(AnimUnlockPremiumPass());
    const SeasonPassUserData* data = pass.UserData();
    // Without user data both values are equal, and nothing is animated.
    const int before = data ? data->lastCheckedRewardIndex : current;
    if (before < current) {
        // When the premium show is running, new progress is only saved. AnimUnlock would use the
        // same unlock animation and scroll the same list at the same time.
        if (premium)
            UpdatedCheckpoint(current);
        else
            StartRoutine(AnimUnlock(before, current));
    }
}

void SeasonPassPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    UnbindList();
    Pass().LogEventClose();
}

bool SeasonPassPopup::CanEscape() const {
    // The tutorial leads the player out of the popup itself.
    if (SeasonPassTutorialPopup::IsRunning()) return false;
    return BasePopupHandler::CanEscape();
}

// Cell 0 and the last cell are fixed nodes with their own heights; those between are pooled rows
// of ItemHeight. The count is captured here, so a table of another length needs a new binding.
void SeasonPassPopup::BindList() {
    ui::TableView* table = tableView.Get();
    if (!table) return;
    const int count = TotalItemCount(Pass().RewardTable().RewardCount());
    table->onGetTotalCellItemCount = [count] { return count; };
    table->onGetCellItemSize = [this, count](int index) {
        if (index == 0 && fixedScrollViewItem)
            return glm::vec2(ItemWidth(), fixedScrollViewItem->EnsureRect().sizeDelta.y);
        if (index == count - 1 && fixedScrollViewBonusItem)
            return glm::vec2(ItemWidth(), fixedScrollViewBonusItem->EnsureRect().sizeDelta.y);
        return glm::vec2(ItemWidth(), ItemHeight);
    };
    table->onGetCellItem = [this](int index) { return CellItem(index); };
    released_ = table->onReleaseCellItem.Connect([this](host::Node& cell) { ReleaseCell(cell); });
}

void SeasonPassPopup::UnbindList() {
    if (ui::TableView* table = tableView.Get()) {
        // Cells are cleared while ReleaseCell is still connected, so that pooled rows can go back
        // to the pool. The check on onGetCellItem makes a second call harmless, which is needed
        // because both OnDidLeave and OnDisable come here.
        if (table->onGetCellItem) table->ClearAllCells();
        table->onGetTotalCellItemCount = {};
        table->onGetCellItemSize = {};
        table->onGetCellItem = {};
    }
    released_.Reset();
    listItems_.clear();
}

// Supplies the node for a cell: cell 0 is the fixed head, the last is the fixed bonus cell, and
// cell n between them shows step n - 1, so cell 4 shows step 3.
host::Node* SeasonPassPopup::CellItem(int index) {
    ui::TableView* table = tableView.Get();
    if (!table) return nullptr;
    host::Node* content = table->content.Get();
    const int count = TotalItemCount(Pass().RewardTable().RewardCount());
    host::Node* cell = nullptr;
    if (index == 0) {
        cell = fixedScrollViewItem.Get();
        if (cell) {
            cell->SetParent(content, false);
            cell->SetActive(true);
        }
    } else if (index == count - 1) {
        cell = fixedScrollViewBonusItem.Get();
        if (cell) {
            cell->SetParent(content, false);
            cell->SetActive(true);
            // The bonus cell has a premium lane only, hence a single holder set up directly rather
            // than a SeasonPassItem.
            if (auto* holder = cell->GetComponentInChildren<SeasonPassRewardHolder>(true))
                holder->Setup(index - 1, true);
        }
    } else {
        host::Lease<foundation::Recycler> row = foundation::Pool::GetItem(SeasonPassItem::kPoolName, content);
        if (!row) return nullptr;
        cell = &row->GetNode();
        // A pooled row may come with the scale and position of its last use.
        cell->SetLocalScale(glm::vec3(1));
        cell->SetLocalPosition(glm::vec3(0));
        if (auto* item = cell->GetComponent<SeasonPassItem>()) {
            item->Setup(index - 1);
            item->Redraw();
        }
        cell->name = fmt::format("SeasonPassItem_{}", index);
    }
    if (!cell) return nullptr;
    host::RectTransform& rect = cell->EnsureRect();
    rect.sizeDelta = glm::vec2(ItemWidth(), rect.sizeDelta.y);
    listItems_[index] = cell;
    cell->SetSiblingIndex(1);
    // Each new cell changes the sibling order, so the level bar is put back on top.
    if (levelBar) levelBar->SetAsLastSibling();
    return cell;
}

void SeasonPassPopup::ReleaseCell(host::Node& cell) {
    // The entry goes first: the node may soon serve another cell, and the unlock animations look
    // rows up by index in listItems_.
    for (auto it = listItems_.begin(); it != listItems_.end(); ++it) {
        if (it->second.Get() == &cell) {
            listItems_.erase(it);
            break;
        }
    }
    // The fixed nodes belong to the popup and are used again at the next binding, so they are
    // hidden instead of being given to the pool.
    if (&cell == fixedScrollViewItem.Get() || &cell == fixedScrollViewBonusItem.Get()) {
        cell.SetAsLastSibling();
        cell.SetActive(false);
        return;
    }
    foundation::Pool::AbandonImmediate(cell);
}

void SeasonPassPopup::Redraw() {
    if (passInfoHolder) passInfoHolder->Redraw(*this);
    SeasonPassController& pass = Pass();
    const int rewardCount = pass.RewardTable().RewardCount();
    const SeasonPassUserData* data = pass.UserData();
    const int checked = data ? data->lastCheckedRewardIndex : -1;
    // On the first visit of a season the list starts at its far end, from where AnimUnlock scrolls
    // back to the player's row. Otherwise it starts at the checkpoint, with the -1 of missing data
    // clamped to 0.
    const int focus = needSeasonStartAnimation_ ? rewardCount : std::clamp(checked, 0, rewardCount);
    if (ui::TableView* table = tableView.Get(); table && table->onGetCellItem)
        table->RefreshAll(true, focus, 0.5f, 0);
    SetLevelBar(checked);
}

// Puts the bar at the first row not yet reached: level 3 has steps 0 to 2 open and goes to cell 4,
// which shows step 3. Once no such row is left, the bar is hidden.
void SeasonPassPopup::SetLevelBar(int passLevel) {
    host::Node* bar = levelBar.Get();
    ui::TableView* table = tableView.Get();
    if (!bar || !table) return;
    const bool shown = passLevel + 1 <= Pass().RewardTable().RewardCount();
    bar->SetActive(shown);
    if (!shown) return;
    host::RectTransform& rect = bar->EnsureRect();
    rect.anchoredPosition.y = table->GetGroupRect(std::max(0, passLevel + 1)).min.y + 10;
    bar->SetAsLastSibling();
}

// Saved at once, so steps whose opening has been shown are not animated again on the next visit.
void SeasonPassPopup::UpdatedCheckpoint(int currentLevel) {
    if (SeasonPassUserData* data = Pass().UserData()) {
        data->lastCheckedRewardIndex = currentLevel;
        data->Save();
    }
}

bool SeasonPassPopup::HasUnclaimedReward() const {
    SeasonPassController& pass = Pass();
    const SeasonPassUserData* data = pass.UserData();
    if (!data) return false;
    const bool premium = pass.HasPremiumPass();
    for (const SeasonPassReward& step : pass.RewardTable().rewards) {
        // Stopping here relies on goals that rise along the table: with progress 25 and goals 10,
        // 20 and 35, only the first two steps are looked at. Progress is compared directly, so a
        // step counts before the popup has shown it opening.
        if (data->progress < step.AccumulatedGoal) break;
        if (!step.freeRewards.empty() && !data->Received(step.ZeroBasedIndex, false)) return true;
        if (premium && !data->Received(step.ZeroBasedIndex, true)) return true;
    }
    return false;
}

// Plays the opening of the steps between the old checkpoint and the new one. The screen lock is a
// local of the coroutine, so it lasts through all the waits.
host::Task<> SeasonPassPopup::AnimUnlock(int before, int after) {
    const auto lock = foundation::ScreenMultiLock::Hold();
    if (needSeasonStartAnimation_) {
        co_await host::Delay(0.5);
        // The following wait is as long as the scroll, so the unlock animation does not start over
        // a moving list.
        if (tableView) tableView->FocusItem(after, 0.5f, 3.3f);
        co_await host::Delay(3.3);
        needSeasonStartAnimation_ = false;
    }
    std::vector<int> unlocked;
    // These are cell numbers, one above their steps: going from 1 to 3 opens cells 2 and 3, which
    // are steps 1 and 2, both below the new checkpoint.
    for (int cell = before + 1; cell <= after; ++cell)
        unlocked.push_back(cell);
    if (levelUnlockAnim) {
        levelUnlockAnim->GetNode().SetActive(true);
        levelUnlockAnim->Play("open");
        co_await host::Delay(2.0);
        if (levelUnlockAnim) levelUnlockAnim->GetNode().SetActive(false);
    }
    if (after >= 2) {
        if (levelBarController) levelBarController->AnimateUnlock();
        co_await host::Delay(0.3);
        if (tableView) tableView->FocusItem(after, 0.5f, 1.0f);
        co_await host::Delay(1.0);
    }
    SetLevelBar(after);
    if (levelBarController) levelBarController->AnimateLock();
    // Holders judge their step by the saved checkpoint, so it has to move before the rows are told
    // to open.
    UpdatedCheckpoint(after);
    co_await host::Delay(0.1);
    // Rows open from the newest down. Those scrolled out of view have no entry and are skipped;
    // they are drawn from the new checkpoint when they next appear.
    for (auto cell = unlocked.rbegin(); cell != unlocked.rend(); ++cell) {
        const auto found = listItems_.find(*cell);
        if (found == listItems_.end() || !found->second) continue;
        if (auto* item = found->second->GetComponent<SeasonPassItem>()) item->UnlockWithAnimation();
    }
    co_await host::Delay(0.5);
    Redraw();
}

void SeasonPassPopup::OnBuyPremiumPass() {
    StartRoutine(AnimUnlockPremiumPass());
}

host::Task<> SeasonPassPopup::AnimUnlockPremiumPass() {
    // Takes over the hold made in OnWillEnter, or makes one when the purchase happened with the
    // popup already open. As a local it also ends if the routine is dropped midway.
    auto showing = pendingUnlock_ ? std::move(pendingUnlock_) : std::make_shared<UnlockShowing>();
    SeasonPassController::SetShowPremiumUnlockAnim(true);
    {
        // The lock covers only the wait for other popup changes. It is released before the guide
        // popup, which the player has to be able to close, and taken again afterwards.
        const auto lock = foundation::ScreenMultiLock::Hold();
        co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    }
    co_await ui::PopupManager::Instance().ShowAsync(PremiumPassGuidePopup::kName);
    {
        const auto lock = foundation::ScreenMultiLock::Hold();
        if (passInfoHolder) passInfoHolder->Redraw(*this);
        co_await host::Delay(0.1);
        if (!listItems_.empty() && listItems_.begin()->first > 0) {
            // Scroll time grows with the distance from the top: a first live cell of 12 gives 1.5
            // seconds, and the wait matches it.
            const double seconds = listItems_.begin()->first * 0.1 + 0.3;
            if (tableView) tableView->FocusItem(0, 0.5f, static_cast<float>(seconds));
            co_await host::Delay(seconds);
        }
        if (levelUnlockAnim) {
            levelUnlockAnim->GetNode().SetActive(true);
            levelUnlockAnim->Play("open");
            co_await host::Delay(2.0);
            if (levelUnlockAnim) levelUnlockAnim->GetNode().SetActive(false);
        }
        if (premiumZoneLight) premiumZoneLight->SetTrigger("on");
        co_await host::Delay(0.35);
        // The rows are copied because cells can be released during the waits below, which would
        // change listItems_ in the middle of the loop.
        std::vector<host::Handle<host::Node>> rows;
        for (const auto& [index, cell] : listItems_)
            rows.push_back(cell);
        for (const auto& row : rows) {
            auto* item = row ? row->GetComponent<SeasonPassItem>() : nullptr;
            if (!item) continue;
            item->UnlockPremiumPass();
            co_await host::Delay(0.15);
        }
        co_await host::Delay(1.5);
    }
    // The hold must be gone before the redraw, or Redraw would choose the locked picture once
    // more.
    showing.reset();
    // Rows that came into view during the shine drew their premium lane locked.
    for (const auto& [index, cell] : listItems_)
        if (auto* item = cell ? cell->GetComponent<SeasonPassItem>() : nullptr) item->Redraw();
}

void SeasonPassPopup::OnClickClaim(SeasonPassRewardHolder& holder) {
    if (claiming_) return;
    StartRoutine(Claim(&holder));
}

// Takes a handle because the cell can be destroyed while the animation plays. Step and lane are
// copied up front, since a recycled holder may by then stand for another step.
host::Task<> SeasonPassPopup::Claim(host::Handle<SeasonPassRewardHolder> holder) {
    foundation::Debugger::Assert(static_cast<bool>(holder),
                                 "SeasonPass :: SeasonPassPopup :: OnClickClaim : rewardHolder is null");
    if (!holder || !holder->IsClaimable()) co_return;
    SeasonPassController& pass = Pass();
    SeasonPassUserData* data = pass.UserData();
    if (!data) co_return;
    claiming_ = true;
    const int step = holder->Index();
    const bool premium = holder->IsPremium();
    // Built before the step is marked received, from the minutes left at this moment.
    const RewardList rewards =
        ClaimedRewards(pass.RewardTable()[step].Rewards(premium), pass.RemainingSeasonMinutes());
    {
        // Lives one scope longer than the write batch, until the claim animation has finished.
        const CountersHeld counters;
        {
            // The claim and its goods reach the disk together, before anything plays.
            const StoredWriteBatch batch;
            data->SetReceived(step, premium);
            data->Save();
            RewardManager::GainRewards(rewards, premium ? kPremiumPlace : kFreePlace);
        }
        // Cleared before the animation, so another step can be claimed while this one plays. A
        // second tap on the same step is stopped by IsClaimable, as it is already marked received.
        claiming_ = false;
        if (holder) co_await holder->GainRewardAnimation();
    }
    const std::string stage = fmt::format("{}_{}", step, premium ? 1 : 0);
    for (const auto& reward : rewards)
        pass.LogEventIng(stage, reward.get());
    if (holder) holder->Redraw();
    pass.SendRedraw<SeasonPassButton>();
}

void SeasonPassPopup::OnClickHowToPlay() {
    ButtonFeedback();
    ui::PopupManager::Instance().Show(HowToPlaySeasonPassPopup::kName);
}

void SeasonPassPopup::BuyPremiumPass() {
    IMainPageView* main = IMainPageView::Current();
    if (!main) return;
    auto& popups = ui::PopupManager::Instance();
    // With this popup already on top, neither a second one nor a tab change is wanted.
    if (dynamic_cast<SeasonPassPopup*>(popups.CurrentPopup())) return;
    // The parameter reaches OnWillEnter of the new popup, where the hold for the unlock show is
    // taken before anything is drawn.
    popups.Show(kName, Param{true});
    main->GoToTab(MainPageTabType::Home);
}

}  // namespace game
