/*
 * Runs the pass's main page button, its announcement, season end, purchase and guide popups, the
 * checks that open them on the main page, and the registration that binds components to prefabs.
 * The screens keep little state: they ask SeasonPassController for its status and draw or open by
 * it. Popups speak through their closing answers: a claim at the season's end leads
 * SeasonPassEndCheck to SeasonPassRewardPopup, whose list goes to ClaimSeasonEnd. A purchase runs
 * in a task of the store that outlives its popup and ends in SeasonPassPopup::BuyPremiumPass.
 * InstallSeasonPass must run before any of these prefabs is built.
 */
#include "game/events/season_pass/season_pass_screens.h"

#include <fmt/format.h>

#include <algorithm>
#include <any>
#include <map>
#include <utility>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/utility/text.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/store_system.h"
#include "game/events/event_parts.h"
#include "game/events/event_setup.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/season_pass/season_pass_popup.h"
#include "game/events/season_pass/season_pass_tutorial.h"
#include "game/logs/log_helper.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/effects/button_scale.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using event_parts::CountersHeld;
using event_parts::ShowPart;
using Status = CollectEventController::Status;

constexpr const char* kPopupFolder = "events";
constexpr const char* kTutorialPopup = "SeasonPassTutorialPopup";

SeasonPassController& Pass() {
    return SeasonPassController::Instance();
}

host::Tween GrowFromZero(host::Node& node, double seconds) {
    // Set to zero at once, so the node is not seen at full size before the tween's first step.
    // OutBack swings a little past 1 before it settles.
    node.SetLocalScale(glm::vec3(0));
    return host::Tween::Scale(node, 1.0f, seconds).Ease(host::Ease::OutBack).Target(node);
}

}  // namespace

// ---- SeasonPassButton

CollectEventController& SeasonPassButton::TargetEvent() {
    return Pass();
}

// The same four statuses that Redraw draws; for the others Redraw switches the node off. Keep the
// two lists in step.
bool SeasonPassButton::CanShow() const {
    const Status status = Pass().GetCurrentStatus();
    return status == Status::NORMAL || status == Status::CLAIM || status == Status::CLEAR ||
           status == Status::CLAIM_PAST;
}

void SeasonPassButton::Start() {
    // Registered for the button's whole life, hidden or not: a redraw is what shows it again.
    Pass().AddView(*this);
    registered_ = true;
    QuestButton::Start();
}

void SeasonPassButton::OnEnable() {
    QuestButton::OnEnable();
    // A static shared by the tutorial, so the button enabled last is the one it points at.
    SeasonPassTutorialPopup::seasonPassButton = this;
}

void SeasonPassButton::OnDestroy() {
    // A button destroyed before its Start never added itself as a view, so there is nothing to
    // take out.
    if (registered_) Pass().RemoveView(*this);
    registered_ = false;
    QuestButton::OnDestroy();
}

// Puts back the plain look of a running season, so that each status in Redraw draws only what
// differs. Without it a button once completed or badged would keep those parts after a new season
// starts.
void SeasonPassButton::BeforeRedraw() {
    GetNode().SetActive(true);
    ShowPart(normalText, true);
    ShowPart(fullText, false);
    ShowPart(timerHolder, true);
    SetSprite(background, FindSprite(kBackground));
    ShowPart(badge, false);
}

void SeasonPassButton::Redraw() {
    SeasonPassController& pass = Pass();
    // The button may be drawn before anything else has set the controller up.
    if (!pass.Initialzed()) pass.Initialize();
    BeforeRedraw();
    const Status status = pass.GetCurrentStatus();
    host::Log(host::LogLevel::Verbose, pass.Name(),
              fmt::format("{}.State : {}", pass.Name(), CollectEventController::StatusName(status)));
    switch (status) {
        case Status::NORMAL:
            break;
        case Status::CLAIM:
        case Status::CLAIM_PAST:
            DrawClaim();
            break;
        case Status::CLEAR:
            DrawCleared();
            break;
        // Leaves before the gauge and the timer are touched, since a hidden button needs neither.
        default:
            GetNode().SetActive(false);
            return;
    }
    // Skipped once all is clear, so that the full gauge set by DrawCleared stays.
    if (!pass.IsAllClear() && gauge)
        (void)gauge->UpdateGauge(pass.GetDisplayProgress(), pass.GetDisplayGoalCount(), true, kGaugeSeconds,
                                 0);
    // A timer that is hidden, by itself or by a parent, is not bound; a later redraw binds it once
    // it is on screen.
    if (timerHolder && timerHolder->GetNode().IsActiveInHierarchy()) BindSeasonTimer(timerHolder);
}

void SeasonPassButton::DrawClaim() {
    ShowPart(badge, true);
    SetText(badgeText, fmt::to_string(Pass().GetAvailableRewardCount()));
    // With the last step reached and rewards still waiting, the button reads "Completed" and keeps
    // its badge with their number.
    if (Pass().IsAllClear()) DrawCleared();
}

void SeasonPassButton::DrawCleared() {
    ShowPart(normalText, false);
    ShowPart(fullText, true);
    SetText(fullText, "Completed");
    // One of one stands for a full gauge, whatever the last step's goal was.
    if (gauge) (void)gauge->UpdateGauge(1, 1, true, kGaugeSeconds, 0);
}

void SeasonPassButton::OnClick() {
    ButtonFeedback();
    SeasonPassController& pass = Pass();
    switch (pass.GetCurrentStatus()) {
        // The tap only resets here and opens nothing; the popup takes another tap in the new
        // season.
        case Status::NOT_AVAILABLE_DATE:
        case Status::NEED_RESET:
            // Still shown from before the season ended: the new one starts.
            pass.ResetEvent();
            return;
        case Status::NORMAL:
        case Status::CLAIM:
        case Status::CLEAR:
        case Status::FINISHED:
        case Status::CLAIM_PAST:
            ShowRelatedPopup();
            return;
        // No popup fits the status, so the button is drawn afresh, which hides it if it should not
        // be shown at all.
        default:
            Redraw();
            return;
    }
}

void SeasonPassButton::ShowRelatedPopup() {
    // Opened at once: over the pass's tutorial too, which waits beneath it.
    ui::PopupManager::Instance().Show(SeasonPassPopup::kName);
}

// Flies the keys to the button, banks them, then runs the gauge from the old count to the new one.
// The keys are banked as counted: doubling is passed only to the flying icon.
host::Task<> SeasonPassButton::GainWithAnimation(int count) {
    SeasonPassController& pass = Pass();
    const bool doubled = DoubleScoreHolder::IsDoubleScoreGame();
    InitGainIcon(count, doubled);
    co_await GainIconAnimation(count, doubled);
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    MainIconAnimation();
    if (gainEffect) gainEffect->Play();
    // Read before AddProgress, which may move the display on to the next step and its goal.
    const int org = pass.GetDisplayProgress();
    const int max = pass.GetDisplayGoalCount();
    // Banked before the gauge runs, so a button gone midway leaves the keys whole.
    pass.AddProgress(count, false);
    // Within the step one run is enough: 3 of 10 with 4 keys runs from 3 to 7. The call that is
    // not awaited sets the starting point, the awaited one moves.
    if (org + count < max) {
        if (gauge) {
            (void)gauge->UpdateGauge(org, max, true, kGaugeSeconds, 0);
            co_await gauge->UpdateGauge(org + count, max, false, kGaugeSeconds, 0);
        }
    } else {
        // The step was filled, so the controller is asked for what it shows now. From 8 of 10 with
        // 5 keys the gauge first fills to 10, then, if the controller reports 3 of 12, starts
        // again at 0 and runs to 3. Several steps passed at once still show a single fill.
        const int after = pass.GetDisplayProgress();
        const int goalAfter = pass.GetDisplayGoalCount();
        if (gauge) co_await gauge->UpdateGauge(max, max, false, kGaugeSeconds, 0);
        // With nothing collected toward the next step the second run is left out, and the redraw
        // below sets the final state.
        if (after >= 1 && gauge) {
            (void)gauge->UpdateGauge(0, goalAfter, true, kGaugeSeconds, 0);
            co_await gauge->UpdateGauge(after, goalAfter, false, kGaugeSeconds, 0);
        }
    }
    // The new keys may have changed the status, so the badge or the completed look is brought up
    // to date.
    Redraw();
}

// ---- SeasonPassOpenPopup

void SeasonPassOpenPopup::OnWillEnter(const ui::HandlerParam& param) {
    // One popup serves both the season's opening and its end. The status is read once into
    // needClaim and isFinished, and closing goes by these two, so what the popup does on leaving
    // matches what it showed.
    BasePopupHandler::OnWillEnter(param);
    const Status status = Pass().GetCurrentStatus();
    needClaim = status == Status::CLAIM_PAST;
    isFinished = status == Status::FINISHED;
    if (needClaim || isFinished) {
        ShowPart(timerHolder, false);
        // The end's text comes with the animator's ready state at once, while an opening season
        // waits half a second and plays the opening.
        if (animator) animator->Play("ready");
        SetText(description, "Glimmer Pass has finished!\nSee you in the next season!");
        SetText(buttonText, needClaim ? "Claim!" : "Continue");
    } else {
        ShowPart(timerHolder, true);
        BindSeasonTimer(timerHolder);
        StartRoutine(PlayAnimation());
        SetText(description, "Glimmer Pass admission is now open!\nVarious rewards are waiting for you!");
        SetText(buttonText, "Let's Play");
        // Logged only for an opening season, and each time the announcement enters.
        Pass().LogEventUnlock();
    }
}

host::Task<> SeasonPassOpenPopup::PlayAnimation() {
    co_await host::Delay(0.5);
    if (animator) animator->Play("open");
}

void SeasonPassOpenPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // A season with nothing left to claim is reset once the popup is gone. With rewards left it
    // must not be reset here: the reward popup still reads them from the old season's data, and
    // ClaimSeasonEnd resets it afterwards.
    if (isFinished) Pass().ResetEvent();
}

// True sends SeasonPassEndCheck on to the rewards; an empty answer ends the flow there.
ui::HandlerParam SeasonPassOpenPopup::Answer() const {
    return needClaim ? ui::HandlerParam(true) : ui::HandlerParam();
}

void SeasonPassOpenPopup::OnClickClose() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName, Answer(), true);
}

// Gives the same answer as the button, so a player who taps beside the popup is led to the rewards
// as well.
void SeasonPassOpenPopup::OnClickCurtain() {
    if (CanEscape()) ui::PopupManager::Instance().CloseByName(kName, Answer(), true);
}

void SeasonPassOpenPopup::OnEscape() {
    OnClickCurtain();
}

// ---- SeasonPassRewardPopup

void SeasonPassRewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Worked out once and kept, because this same list is the popup's closing answer and so what
    // is granted.
    rewardInfos = GetUnclaimedRewards();
    DrawRewards(rewardInfos);
}

// Adds up what both lanes still owe at the season's end. It marks nothing as received, but it
// writes a finish log for each reward it meets, so a second call would log them all again.
RewardList SeasonPassRewardPopup::GetUnclaimedRewards() {
    SeasonPassController& pass = Pass();
    const SeasonPassUserData* data = pass.UserData();
    foundation::Debugger::Assert(
        data != nullptr, "SeasonPass :: SeasonPassRewardPopup :: GetUnclaimRewards : userData is null");
    // Covers builds where the assert does not stop: without season data there is nothing to give.
    if (!data) return {};
    using Key = std::pair<std::string, RewardType>;
    // Keyed by item and type, so a timed rocket and counted rockets stay apart, while coins of 100
    // and 250 from two steps become one entry of 350.
    std::map<Key, int> merged;
    auto add = [&merged](const RewardList& rewards) {
        for (const auto& reward : rewards) {
            // The raised life cap lasts to the season's end, which has come.
            if (!reward || reward->itemId == item::kBonusMaxHeart) continue;
            merged[{reward->itemId, reward->type}] += reward->count;
        }
    };
    const bool premium = pass.HasPremiumPass();
    for (const SeasonPassReward& step : pass.RewardTable().rewards) {
        // Relies on the steps being sorted by rising goal, as the first one out of reach ends the
        // loop. A goal met exactly counts: with goals 10, 25 and 45 and a progress of 25, the
        // first two steps are taken.
        if (data->progress < step.AccumulatedGoal) break;
        if (!step.freeRewards.empty() && !data->Received(step.ZeroBasedIndex, false)) {
            add(step.freeRewards);
            // Logged with the step's index and lane, "4_0" for the free lane of index 4 and "4_1"
            // for the premium one. The life cap left out of the sum is logged all the same.
            for (const auto& reward : step.freeRewards)
                pass.LogEventFinish(fmt::format("{}_0", step.ZeroBasedIndex), reward.get());
        }
        // The premium lane counts for every step reached, also those passed before the pass was
        // bought, as only ownership now is asked.
        if (premium && !data->Received(step.ZeroBasedIndex, true)) {
            add(step.premiumRewards);
            for (const auto& reward : step.premiumRewards)
                pass.LogEventFinish(fmt::format("{}_1", step.ZeroBasedIndex), reward.get());
        }
    }
    // Sets the order on screen and is the only way from the sums into the result: a pair of item
    // and type without a row here does not come out, so a new kind of reward needs one.
    static const std::pair<std::string_view, RewardType> kOrder[] = {
        {item::kCoin, RewardType::COUNT},      {item::kInfiniteHeart, RewardType::TIME},
        {item::kHeart, RewardType::COUNT},     {item::kRocket, RewardType::TIME},
        {item::kBomb, RewardType::TIME},       {item::kSpellBook, RewardType::TIME},
        {item::kRocket, RewardType::COUNT},    {item::kBomb, RewardType::COUNT},
        {item::kSpellBook, RewardType::COUNT}, {item::kFireBall, RewardType::COUNT},
        {item::kIceArrow, RewardType::COUNT},  {item::kThunderBolt, RewardType::COUNT},
        {item::kTornado, RewardType::COUNT},
    };
    RewardList sorted;
    for (const auto& [id, type] : kOrder) {
        const auto found = merged.find({std::string(id), type});
        if (found != merged.end())
            sorted.push_back(std::make_shared<RewardInfo>(type, std::string(id), found->second));
    }
    return sorted;
}

void SeasonPassRewardPopup::DrawRewards(const RewardList& rewards) {
    // Gathered once and kept. The search takes in inactive drawers too, which matters because
    // unused ones are switched off.
    if (drawers_.empty() && rewardRoot)
        for (RewardDrawer* drawer : rewardRoot->GetComponentsInChildren<RewardDrawer>(true))
            drawers_.emplace_back(drawer);
    // All are hidden first, so a shorter list leaves no drawer of an earlier one on screen.
    for (const auto& drawer : drawers_)
        ShowPart(drawer, false);
    // With more rewards than drawers, say 11 for 9, the last 2 are not drawn but stay in the list
    // the popup answers with, so they are granted too.
    const std::size_t shown = std::min(rewards.size(), drawers_.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (!drawers_[i] || !rewards[i]) continue;
        drawers_[i]->DrawReward(*rewards[i]);
        drawers_[i]->GetNode().SetActive(true);
        (void)GrowFromZero(drawers_[i]->GetNode(), 0.3);
    }
}

void SeasonPassRewardPopup::OnClickClose() {
    ButtonFeedback();
    // The answer carries the rewards themselves; SeasonPassEndCheck grants them after the popup
    // has closed, so the popup changes no balance.
    ui::PopupManager::Instance().CloseByName(kName, rewardInfos, true);
}

void SeasonPassRewardPopup::OnEscape() {
    if (CanEscape()) ui::PopupManager::Instance().CloseByName(kName, rewardInfos, true);
}

// Takes the list by value, as the coroutine still needs it after its first wait.
host::Task<> ClaimSeasonEnd(RewardList rewards) {
    SeasonPassController& pass = Pass();
    {
        // Held across the grant and the reward popup, and let go by this scope's end, before the
        // views are redrawn.
        const CountersHeld counters;
        {
            // The season's end and its goods reach the disk together.
            const StoredWriteBatch batch;
            if (SeasonPassUserData* data = pass.UserData()) data->Save();
            // The rewards were summed from the old season before this call, so the reset takes
            // nothing away from the grant that follows.
            pass.ResetEvent();
            RewardManager::GainRewards(rewards, SeasonPassRewardPopup::kGrantPlace);
        }
        // The write batch has ended by now, so the grant does not wait for the player: a game
        // killed during this popup loses only the show.
        co_await IapRewardPopup::Show(rewards, true);
    }
    Pass().SendRedraw();
}

// ---- BuyPremiumPassPopup

ShopItem* BuyPremiumPassPopup::GetShopItem() {
    // Null while there is no store; OnWillEnter then leaves the price text untouched.
    OmbrickInstance* store = OmbrickInstance::Instance();
    return store ? store->GetShopItemByID(SeasonPassController::kPassItem) : nullptr;
}

std::string BuyPremiumPassPopup::ZoneOf(OpenWhere where) {
    // Names the offer's log. Both store openings share one zone, while the continue popup and the
    // pass's own popup use the other; WhereName tells all four apart in the purchase log.
    return where == OpenWhere::StorePage || where == OpenWhere::StorePopup ? "shop_scene" : "iap_seasonpass";
}

std::string BuyPremiumPassPopup::WhereName(OpenWhere where) {
    switch (where) {
        case OpenWhere::StorePage:
            return "storepage";
        case OpenWhere::StorePopup:
            return "storepopup";
        case OpenWhere::ContinuePopup:
            return "continuepopup";
        case OpenWhere::GlimmerpassPopup:
            return "glimmerpasspopup";
        default:
            return "none";
    }
}

void BuyPremiumPassPopup::Start() {
    BasePopupHandler::Start();
    if (buyButton) buyClick_ = buyButton->onClick.Connect([this] { OnClickBuy(); });
}

void BuyPremiumPassPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // A popup opened without a place keeps the value openWhere already has.
    if (const OpenWhere* where = std::any_cast<OpenWhere>(&param)) openWhere = *where;
    // Cleared on each entry, so a popup object shown again does not carry over an earlier
    // purchase.
    purchased = false;
    if (ShopItem* item = GetShopItem()) SetText(priceText, StoreSystem::GetServerPriceString(*item));
    BindSeasonTimer(timerHolder);
    // Opens the offer's log for this visit. A result from the store ends it in Buy, and leaving
    // the popup removes it if it is still there.
    LogHelper::CreateChanceLoggerIfNotExist(GetWhere(), common_log::How::ICON_TOUCH);
}

void BuyPremiumPassPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    LogHelper::RemoveChanceProcessIfExist(GetWhere());
}

void BuyPremiumPassPopup::OnClickBuy() {
    ButtonFeedback();
    // The store's flow outlives this popup, which closes as soon as the pass is paid for.
    StoreSystem::Tasks().Start(Buy(this, openWhere));
}

// Runs on its own copies and a handle to the popup, since the popup may be gone by the time the
// store answers.
host::Task<> BuyPremiumPassPopup::Buy(host::Handle<BuyPremiumPassPopup> self, OpenWhere where) {
    // Shared by the coroutine and the store's callback: the callback sets it, the last line reads
    // it.
    auto bought = std::make_shared<bool>(false);
    const std::string zone = ZoneOf(where);
    // The popup is on screen, so its offer was seen, even where a shop popup closed above it has
    // ended the shop's offer log that it shares.
    LogHelper::CreateChanceLoggerIfNotExist(zone, common_log::How::ICON_TOUCH);
    LogHelper::ChanceClassification(zone, common_log::Classification::IAP, SeasonPassController::kPassItem);
    co_await StoreSystem::BuyItemAsync(
        GetShopItem(), std::string("iap_") + SeasonPassController::kPassItem,
        [self, where, bought, zone](const PurchaseOutput& output) {
            // Done before the result is looked at, so a failed or cancelled purchase ends the log
            // as well.
            LogHelper::EndChanceProcessIfExist(zone, output);
            if (!output.ok) return;
            *bought = true;
            // The handle is tested because the popup may have been destroyed while the store was
            // busy.
            if (self) self->purchased = true;
            Pass().LogEventPurchase(WhereName(where));
            // Closes with true, the answer BuyOnContinue reads to let the level go on.
            ui::PopupManager::Instance().CloseByName(kName, true, true);
        },
        true);
    // Lets the closing finish first, so that the premium unlock does not start while popups are
    // still changing.
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    if (*bought) SeasonPassPopup::BuyPremiumPass();
}

// ---- PremiumPassGuidePopup

void PremiumPassGuidePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    StartRoutine(PlayEnterAnimation());
}

host::Task<> PremiumPassGuidePopup::PlayEnterAnimation() {
    // A local of the routine, so input is locked for the 0.6 seconds of the entrance and comes
    // back when the routine ends.
    const auto lock = foundation::ScreenMultiLock::Hold();
    if (animator) animator->SetTrigger("01on");
    co_await host::Delay(0.6);
}

void PremiumPassGuidePopup::OnClickClose() {
    ButtonFeedback();
    // The exit plays as the popup goes; closing at once keeps the unlock that waits on it going.
    if (animator) animator->SetTrigger("01off");
    ui::PopupManager::Instance().CloseByName(kName, {}, true);
}

// ---- the main page's checks

bool SeasonPassEndCheck::CanShow() {
    const Status status = Pass().GetCurrentStatus();
    return status == Status::FINISHED || status == Status::CLAIM_PAST;
}

host::Task<> SeasonPassEndCheck::CloseCallbackAsync(ui::HandlerParam closeParam) {
    const bool* claim = std::any_cast<bool>(&closeParam);
    // A finished season without rewards answers with nothing and stops here; its popup has already
    // reset the season on leaving.
    if (!claim || !*claim) co_return;
    const ui::HandlerParam answer =
        co_await ui::PopupManager::Instance().ShowAsync(SeasonPassRewardPopup::kName);
    // An empty list is still a list and goes through, which resets the season even with nothing to
    // grant. Any other answer grants and resets nothing, so the season stays claimable.
    if (const RewardList* rewards = std::any_cast<RewardList>(&answer)) co_await ClaimSeasonEnd(*rewards);
}

std::string SeasonPassPopupCheck::PopupName() const {
    // Asked afresh at each call, so the name changes from the announcement to the track once the
    // player has joined the season.
    return SeasonPassController::ShowPopupThisSeason() ? SeasonPassPopup::kName : SeasonPassOpenPopup::kName;
}

ui::HandlerParam SeasonPassPopupCheck::GetParam() {
    // Asks the track to open with the premium unlock; CanShow lets a player who has joined through
    // only for that.
    if (PopupName() == SeasonPassPopup::kName) return SeasonPassPopup::Param{true};
    return {};
}

bool SeasonPassPopupCheck::CanShow() {
    SeasonPassController& pass = Pass();
    if (!pass.IsAvailable()) return false;
    // Two reasons to open: the season has not been joined yet, or the premium pass is owned and
    // its unlock has not been shown. A player who has joined without the premium pass is not
    // stopped here.
    return !SeasonPassController::ShowPopupThisSeason() ||
           (pass.HasPremiumPass() && !SeasonPassController::ShowPremiumUnlockAnim());
}

host::Task<> SeasonPassPopupCheck::CloseCallbackAsync(ui::HandlerParam) {
    // The announcement leads on to the track (or its tutorial), whose first opening joins the
    // season; a popup that has joined already asks for nothing more.
    if (PopupName() != SeasonPassOpenPopup::kName) co_return;
    // Where the tutorial's popup is not built, the track opens directly, so the season can still
    // be joined.
    const bool tutorial = Pass().NeedShowTutorial() && IsPopupBuilt(kTutorialPopup);
    (void)co_await ui::PopupManager::Instance().ShowAsync(tutorial ? kTutorialPopup : SeasonPassPopup::kName);
}

// ---- registration

void RegisterSeasonPassComponents(host::prefab::Registry& registry) {
    if (registry.Find("SeasonPassButton")) return;  // once per registry
    using host::prefab::Attribute;
    // The strings here and below are the names the prefabs use, so renaming one means changing the
    // prefabs too, while the members behind them can be renamed freely.
    auto button = registry.Add<SeasonPassButton>("SeasonPassButton");
    QuestButtonFields(button)
        .Reference<host::Node>("badge", &SeasonPassButton::badge)
        .Reference<host::text::Label>("badgeText", &SeasonPassButton::badgeText);
    registry.Add<SeasonPassLevelHolder>("SeasonPassLevelHolder")
        .Reference<host::render::UiImage>("medalImage", &SeasonPassLevelHolder::medalImage)
        .Reference<host::text::Label>("levelText", &SeasonPassLevelHolder::levelText);
    // The prefab's gainRewardDrawers fills the member gainRewardRootDrawers: the two names differ.
    registry.Add<SeasonPassRewardHolder>("SeasonPassRewardHolder")
        .Reference<host::Node>("lockImage", &SeasonPassRewardHolder::lockImage)
        .Reference<host::Node>("checkImage", &SeasonPassRewardHolder::checkImage)
        .Reference<host::animation::AnimatorComponent>("lockAnimator", &SeasonPassRewardHolder::lockAnimator)
        .Reference<host::render::UiImage>("dimdBG", &SeasonPassRewardHolder::dimdBG)
        .Reference<host::controls::Button>("claimButton", &SeasonPassRewardHolder::claimButton)
        .Reference<host::controls::Button>("itemButton", &SeasonPassRewardHolder::itemButton)
        .Reference<RewardDrawer>("rewardDrawer", &SeasonPassRewardHolder::rewardDrawer)
        .Reference<host::render::UiImage>("chestImage", &SeasonPassRewardHolder::chestImage)
        .Field("iconItemSprites",
               [](SeasonPassRewardHolder& c, const Attribute& a) {
                   // One attribute holds all chest sprites, parted by commas. A sprite is picked
                   // by its position, so their order in the prefab matters.
                   c.iconItemSprites = foundation::SplitList(a.Text(), ',');
               })
        .Reference<host::Node>("gainRewardRoot", &SeasonPassRewardHolder::gainRewardRoot)
        .Reference<host::Node>("gainRewardDrawers", &SeasonPassRewardHolder::gainRewardRootDrawers)
        .Reference<RewardPreviewer>("rewardPreviewer", &SeasonPassRewardHolder::rewardPreviewer);
    registry.Add<SeasonPassItem>("SeasonPassItem")
        .Reference<SeasonPassRewardHolder>("free", &SeasonPassItem::free)
        .Reference<SeasonPassRewardHolder>("premium", &SeasonPassItem::premium)
        .Reference<SeasonPassLevelHolder>("levelHolder", &SeasonPassItem::levelHolder);
    // Here too a name differs from its member: the prefab's drawers fills drawersRoot.
    registry.Add<SeasonPassBonusItemHolder>("SeasonPassBonusItemHolder")
        .Reference<host::Node>("talkBox", &SeasonPassBonusItemHolder::talkBox)
        .Reference<host::Node>("drawers", &SeasonPassBonusItemHolder::drawersRoot)
        .Action("OnClick", [](SeasonPassBonusItemHolder& c) { c.OnClick(); });
    registry.Add<SeasonPassFirstItemHolder>("SeasonPassFirstItemHolder")
        .Reference<ui::ButtonTweener>("glimmerPassButtonTweener",
                                      &SeasonPassFirstItemHolder::glimmerPassButtonTweener);
    registry.Add<LevelBarController>("LevelBarController")
        .Reference<host::animation::AnimatorComponent>("animator", &LevelBarController::animator)
        .Reference<host::Node>("underShine", &LevelBarController::underShine);
    registry.Add<SeasonPassAnimationEvent>("SeasonPassAnimationEvent");
    registry.Add<SeasonPassInfoHolder>("SeasonPassInfoHolder")
        .Reference<ui::TimerHolder>("timerHolder", &SeasonPassInfoHolder::timerHolder)
        .Reference<SeasonPassLevelHolder>("levelHolder", &SeasonPassInfoHolder::levelHolder)
        .Reference<GaugeWithText>("gauge", &SeasonPassInfoHolder::gauge)
        .Reference<host::text::Label>("gaugeText", &SeasonPassInfoHolder::gaugeText)
        .Reference<host::controls::Button>("buyPremiumButton", &SeasonPassInfoHolder::buyPremiumButton);
    ui::AddPopupType<SeasonPassPopup>(registry, SeasonPassPopup::kName)
        .Reference<SeasonPassInfoHolder>("passInfoHolder", &SeasonPassPopup::passInfoHolder)
        .Reference<host::animation::AnimatorComponent>("levelUnlockAnim", &SeasonPassPopup::levelUnlockAnim)
        .Reference<host::animation::AnimatorComponent>("premiumZoneLight", &SeasonPassPopup::premiumZoneLight)
        .Reference<ui::TableView>("tableView", &SeasonPassPopup::tableView)
        .Reference<host::Node>("fixedScrollViewItem", &SeasonPassPopup::fixedScrollViewItem)
        .Reference<host::Node>("fixedScrollViewBonusItem", &SeasonPassPopup::fixedScrollViewBonusItem)
        .Reference<host::Node>("levelBar", &SeasonPassPopup::levelBar)
        .Reference<LevelBarController>("levelBarController", &SeasonPassPopup::levelBarController)
        .Action("OnClickHowToPlay", [](SeasonPassPopup& c) { c.OnClickHowToPlay(); })
        .Action("OnClickBuyPremium", [](SeasonPassPopup& c) {
            // The button's action belongs to the popup, but the purchase starts in the header, so
            // the tap is passed on when a header is bound.
            if (c.passInfoHolder) c.passInfoHolder->OnClickBuyPremiumPass();
        });
    ui::AddPopupType<SeasonPassOpenPopup>(registry, SeasonPassOpenPopup::kName)
        .Reference<host::text::Label>("description", &SeasonPassOpenPopup::description)
        .Reference<host::text::Label>("buttonText", &SeasonPassOpenPopup::buttonText)
        .Reference<ui::TimerHolder>("timerHolder", &SeasonPassOpenPopup::timerHolder)
        .Reference<host::animation::AnimatorComponent>("animator", &SeasonPassOpenPopup::animator);
    ui::AddPopupType<SeasonPassRewardPopup>(registry, SeasonPassRewardPopup::kName)
        .Reference<host::Node>("rewardRoot", &SeasonPassRewardPopup::rewardRoot);
    ui::AddPopupType<BuyPremiumPassPopup>(registry, BuyPremiumPassPopup::kName)
        .Reference<host::controls::Button>("buyButton", &BuyPremiumPassPopup::buyButton)
        .Reference<host::text::Label>("priceText", &BuyPremiumPassPopup::priceText)
        .Reference<ui::TimerHolder>("timerHolder", &BuyPremiumPassPopup::timerHolder);
    ui::AddPopupType<PremiumPassGuidePopup>(registry, PremiumPassGuidePopup::kName)
        .Reference<host::animation::AnimatorComponent>("animator", &PremiumPassGuidePopup::animator);
    HowToPlayFields(ui::AddPopupType<HowToPlaySeasonPassPopup>(registry, HowToPlaySeasonPassPopup::kName));
    RegisterSeasonPassTutorial(registry);
}

// Registers the components first, as the prefabs of the folders and pools set below refer to them
// by name.
void InstallSeasonPass(host::App& app) {
    RegisterSeasonPassComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // The tutorial's prefab lies in a folder of its own, so it is set apart from the six popups in
    // the loop.
    ui::SetPopupPrefabFolder(SeasonPassTutorialPopup::kName, "tutorial");
    for (const char* popup :
         {SeasonPassPopup::kName, SeasonPassOpenPopup::kName, SeasonPassRewardPopup::kName,
          BuyPremiumPassPopup::kName, PremiumPassGuidePopup::kName, HowToPlaySeasonPassPopup::kName})
        ui::SetPopupPrefabFolder(popup, kPopupFolder);
    for (const auto& [item, prefab] : {std::pair{SeasonPassItem::kPoolName, "events/season_pass_item"},
                                       // The pass's row in the shop and its banner in the continue popup.
                                       std::pair{"StoreItemGlimmerpass", "events/store_item_glimmerpass"},
                                       std::pair{"GlimmerpassBanner", "events/glimmerpass_banner"}})
        if (!foundation::Pool::Contains(item)) foundation::Pool::RegisterPrefabPool(item, prefab, "Events");
}

}  // namespace game
