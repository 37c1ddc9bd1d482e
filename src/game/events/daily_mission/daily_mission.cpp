/*
 * Runs one quest per weekday and draws its button and popup. Gains reported to CountUpAchieveOf or
 * CountSpecialPiece count only when they are of the kind today's quest asks for; progress, status
 * and reset come from CollectEventController. The button and the popup read the goal through
 * GetCurrentQuest, so a quest left unclaimed overnight keeps its own icon, text and title. Claim
 * pays the coins and changes the stored state in one batch, then animates and either closes the
 * popup or redraws it for the next quest.
 */
#include "game/events/daily_mission/daily_mission.h"

#include <fmt/format.h>

#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/status/status_overlay.h"
#include "game/events/event_parts.h"
#include "host/core/app.h"
#include "host/core/text_format.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/theme/title_holder.h"

namespace game {

namespace {

using event_parts::CountersHeld;
using event_parts::ShowPart;

using Status = CollectEventController::Status;

// The icon is the base sprite name, to which GetQuestIconSprite may add a suffix; the description
// is a format whose {0} takes the quest's goal.
struct QuestLook {
    const char* icon;
    const char* description;
};

QuestLook LookOf(DailyMissionType type) {
    switch (type) {
        case DailyMissionType::COLLECT_ROCKET:
            return {"dailyquest_icon_rocket", "Collect a total of {0} Rockets!"};
        case DailyMissionType::COLLECT_BOMB:
            return {"dailyquest_icon_bomb", "Collect a total of {0} Bombs!"};
        case DailyMissionType::RAINBOWRAINBOW:
            return {"dailyquest_icon_userainbow", "Match 2 Rainbow Jewels\n{0} times!"};
        case DailyMissionType::COLLECT_RAINBOW:
            return {"dailyquest_icon_rainbowpiece", "Collect a total of {0} Rainbow Jewels!"};
        case DailyMissionType::FIRST_TRY_CLEAR:
            return {"dailyquest_icon_1st", "Complete {0} levels on your first try!"};
        case DailyMissionType::COLLECT_REMAIN_MOVE:
            return {"dailyquest_icon_move", "Collect a total of {0} remaining moves!"};
        case DailyMissionType::CLEAR_3STAR:
            return {"dailyquest_icon_star", "Complete with 3 stars for all {0} levels!"};
        // Types outside the weekly table get empty strings, never null, so GetQuestDestription can
        // test the first character without a null check.
        default:
            return {"", ""};
    }
}

// Indexed by a quest's dayOfWeek, so Sunday has to stay first.
constexpr std::array<const char*, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};

void SetNativeSprite(const host::Handle<host::render::UiImage>& image, const std::string& name) {
    SetSprite(image, FindSprite(name));
}

}  // namespace

// ---- DailyMissionManager

DailyMissionManager::DailyMissionManager() : CollectEventController(kName) {
    using T = DailyMissionType;
    // The position in the array is the weekday, Sunday first, and the third number must repeat it:
    // lookups go by position while the popup's title reads dayOfWeek. Wednesday is index 3, which
    // gives 45 bombs.
    quests_ = {{{T::RAINBOWRAINBOW, 5, 0},
                {T::COLLECT_ROCKET, 70, 1},
                {T::FIRST_TRY_CLEAR, 5, 2},
                {T::COLLECT_BOMB, 45, 3},
                {T::COLLECT_REMAIN_MOVE, 30, 4},
                {T::COLLECT_RAINBOW, 10, 5},
                {T::CLEAR_3STAR, 7, 6}}};
}

DailyMissionManager& DailyMissionManager::Instance() {
    return host::App::Get().Service<DailyMissionManager>();
}

const DailyMissionData& DailyMissionManager::GetTodayQuest() const {
    return quests_[static_cast<std::size_t>(CurrentTime().DayOfWeek())];
}

const DailyMissionData& DailyMissionManager::GetCurrentQuest() const {
    // Differs from GetTodayQuest once midnight passes without a reset: a quest begun on Monday is
    // still the 70 rockets on Tuesday, while today's is already the 5 first-try clears.
    return quests_[static_cast<std::size_t>(LastResetDate().DayOfWeek())];
}

void DailyMissionManager::CountUpAchieveOf(DailyMissionType type, int howMany) {
    // Other kinds are dropped without effect, so callers can report everything they see. On a
    // Wednesday a bomb adds 1 and a rocket adds nothing.
    if (GetCurrentStatus() == Status::NORMAL && type == GetTodayQuest().type) AddProgressInLevel(howMany);
}

void DailyMissionManager::CountSpecialPiece(custom::SpecialPieceKind kind) {
    switch (kind) {
        case custom::SpecialPieceKind::Rocket:
            CountUpAchieveOf(DailyMissionType::COLLECT_ROCKET, 1);
            break;
        case custom::SpecialPieceKind::Bomb:
            CountUpAchieveOf(DailyMissionType::COLLECT_BOMB, 1);
            break;
        case custom::SpecialPieceKind::Rainbow:
            CountUpAchieveOf(DailyMissionType::COLLECT_RAINBOW, 1);
            break;
        case custom::SpecialPieceKind::RainbowPair:
            CountUpAchieveOf(DailyMissionType::RAINBOWRAINBOW, 1);
            break;
    }
}

std::string DailyMissionManager::GetQuestIconSprite(DailyMissionType type, bool small) {
    std::string name = LookOf(type).icon;
    // COLLECT_BOMB becomes "dailyquest_icon_bomb_small", so each icon needs a sprite under both
    // names.
    if (small) name += "_small";
    return name;
}

std::string DailyMissionManager::GetQuestDestription(const DailyMissionData& data) {
    const char* format = LookOf(data.type).description;
    if (!*format) return {};
    // For Saturday's quest the goal of 7 gives "Complete with 3 stars for all 7 levels!".
    return host::FormatComposite(format, data.howMany);
}

host::DateTime DailyMissionManager::CalculateEventEndTime() const {
    // Date() drops the time of day before the day is added, so a quest begun at 23:50 lasts ten
    // minutes, not a full day.
    return CurrentTime().Date().AddDays(1);
}

// ---- DailyMissionButton

void DailyMissionButton::Redraw() {
    QuestButton::Redraw();
    SetNativeSprite(targetImage, DailyMissionManager::GetQuestIconSprite(
                                     DailyMissionManager::Instance().GetCurrentQuest().type, true));
}

void DailyMissionButton::InitGainIcon(int count, bool) {
    // The double-score flag is not passed on: the base always gets false here, whatever the caller
    // says.
    QuestButton::InitGainIcon(count, false);
    SetNativeSprite(gainIcon, DailyMissionManager::GetQuestIconSprite(
                                  DailyMissionManager::Instance().GetCurrentQuest().type, true));
}

void DailyMissionButton::ShowRelatedPopup() {
    StartRoutine(OpenPopupThenPlay(DailyMissionPopup::kName));
}

// ---- DailyMissionPopup

void DailyMissionPopup::OnWillEnter(const ui::HandlerParam& param) {
    CollectEventPopup::OnWillEnter(param);
    Redraw();
}

void DailyMissionPopup::Redraw() {
    CollectEventPopup::Redraw();
    DailyMissionManager& event = DailyMissionManager::Instance();
    // Copied afresh on each redraw, because a reset after claiming a past quest can change which
    // quest is current while the popup stays open.
    targetMission_ = event.GetCurrentQuest();
    SetNativeSprite(questTargetImage, DailyMissionManager::GetQuestIconSprite(targetMission_.type, false));
    SetNativeSprite(questTargetImageSmall,
                    DailyMissionManager::GetQuestIconSprite(targetMission_.type, true));
    SetText(description, event.IsClearCurrentQuest()
                             ? kClearText
                             : DailyMissionManager::GetQuestDestription(targetMission_));
    SetText(rewardCoinCountText, fmt::format("+{}", REWARD_COIN_COUNT));
}

void DailyMissionPopup::ShowGauge(bool shown) {
    ShowPart(gauge, shown);
}

void DailyMissionPopup::DrawOpen() {
    CollectEventPopup::DrawOpen();
    // The gauge is visible in the normal state alone. Each state's draw method sets it explicitly,
    // since the same popup can move from one state to another without being reopened.
    ShowGauge(false);
}

void DailyMissionPopup::DrawNormal() {
    CollectEventPopup::DrawNormal();
    ShowGauge(true);
}

void DailyMissionPopup::DrawClaim() {
    CollectEventPopup::DrawClaim();
    ShowGauge(false);
}

void DailyMissionPopup::DrawClear() {
    CollectEventPopup::DrawClear();
    ShowGauge(false);
}

void DailyMissionPopup::SetTitle(bool openPopup) {
    if (!titleHolder) return;
    // The weekday comes from the quest, not from the clock: Monday's quest claimed on Tuesday is
    // still titled "Monday Quest".
    titleHolder->SetTitle(
        openPopup ? std::string(kOpenTitle)
                  : host::FormatComposite("{0} Quest",
                                          kDayNames[static_cast<std::size_t>(
                                              DailyMissionManager::Instance().GetCurrentQuest().dayOfWeek)]));
}

void DailyMissionPopup::OnClickQuit() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName);
}

void DailyMissionPopup::OnClickClaim() {
    // Claim is suspended while the coins fly, and a second tap in that time would otherwise start
    // a second payment.
    if (claiming_) return;
    StartRoutine(Claim());
}

host::Task<> DailyMissionPopup::Claim() {
    claiming_ = true;
    ui::SimpleSound::Instance().Play("btn_click");
    DailyMissionManager& event = DailyMissionManager::Instance();
    // Read once, before anything is paid: the reset or the received mark below changes the event's
    // state, yet the last step still has to know which case it was.
    const CollectEventController::Status status = event.GetCurrentStatus();
    if (status != CollectEventController::Status::CLAIM &&
        status != CollectEventController::Status::CLAIM_PAST) {
        // Nothing to claim any more, so the flag is cleared to keep the button usable and the
        // popup is redrawn to show the real state.
        claiming_ = false;
        Redraw();
        co_return;
    }
    // Both are locals of the routine, so they last across the wait for the animation and end with
    // it.
    const auto lock = foundation::ScreenMultiLock::Hold();
    const CountersHeld counters;
    const std::shared_ptr<RewardInfo> reward = RewardInfo::Coin(REWARD_COIN_COUNT);
    {
        // The coins and the record of having paid them reach the disk together.
        const StoredWriteBatch batch;
        // Payment happens before the animation is awaited, so the coins do not depend on the
        // animation running to its end.
        RewardManager::WalletGainRewardFrom(*reward, kRewardPlace);
        // A past quest is reset, which makes room for today's, while today's own quest is marked
        // as paid and stays.
        if (status == CollectEventController::Status::CLAIM_PAST)
            event.ResetEvent();
        else
            event.SetDidReceivedCurrentReward(true);
    }
    co_await StatusOverlay::AnimateRewardGain(reward);
    claiming_ = false;
    if (status == CollectEventController::Status::CLAIM_PAST)
        Redraw();
    else
        ui::PopupManager::Instance().CloseByName(kName);
}

}  // namespace game
