/*
 * Plays a continue's reward as a flight to the moves counter, applies it to the running game, and
 * drives the video steps that decide how large a video continue is. The type held in the reward
 * popup's parameter picks the path: an int is a count of watched videos, a ContinueInfo is a coin
 * offer. Either path runs animation, grant and close in that order within one routine, so the
 * board changes only after the show. The step popup keeps its own count of videos and yields it as
 * its close result.
 */
#include "game/play/popups/continue_reward_popup.h"

#include <fmt/format.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/reward_popup/video_show_fail_reward_popup.h"
#include "game/economy/store/reward_tables.h"
#include "game/logs/log_helper.h"
#include "game/play/page/current_game_data.h"
#include "game/play/popups/add_moves.h"
#include "game/play/popups/continue_popup.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "platform/promotion/guidelines.h"
#include "ui/effects/effect_handler.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"

namespace game {
namespace {

// Looked up anew on each use and may be null, so callers check it before they place anything by
// it.
custom::view::CustomPlayGameView* PlayView() {
    return CurrentGameData::Get().view.Get();
}

// The growth from zero is started but not awaited; callers wait 0.4 seconds, which outlasts its
// 0.3.
void ShowAppearing(host::Node* icon) {
    if (!icon) return;
    icon->SetActive(true);
    icon->SetLocalScale(glm::vec3(0));
    host::Tween::Scale(*icon, 1, 0.3).Ease(host::Ease::OutBack);
}

// The continue's moves land on the board's counter, the kind of landing the board's own gains
// make.
void PlayGain(glm::vec3 at, host::Node* parent) {
    // Only the placing depends on the effect having been created; the sound and the haptic play
    // either way.
    if (auto* effect = ui::EffectHandler::CreateEffect("abilityget", parent, "play"))
        effect->GetNode().SetWorldPosition(at);
    PlaySound("item_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::Reward);
}

}  // namespace

// ---- the reward popup

const std::vector<ContinueWatchADRewardPopup::RewardInfo>& ContinueWatchADRewardPopup::RewardInfos() {
    static const std::vector<RewardInfo> rewards = {
        {RewardType::Move, 2}, {RewardType::Move, 1}, {RewardType::Rocket, 1}};
    return rewards;
}

// Adds up the first `videos` rows: 1 gives 2 moves, 2 give 3 moves, 3 give 3 moves and one line
// piece. Zero or less gives nothing, and counts above the table's size give the same as 3.
ContinueWatchADRewardPopup::Granted ContinueWatchADRewardPopup::VideoReward(int videos) {
    Granted granted;
    const auto& rewards = RewardInfos();
    for (int i = 0; i < videos && i < static_cast<int>(rewards.size()); ++i) {
        if (rewards[i].type == RewardType::Rocket)
            ++granted.linePieces;
        else
            granted.moves += rewards[i].count;
    }
    return granted;
}

// The parameter must hold exactly a ContinueInfo, not a pointer to one, because Run's cast matches
// the exact type.
host::Task<ui::HandlerParam> ContinueWatchADRewardPopup::ShowCoinContinue(ContinueInfo info) {
    co_return co_await ui::PopupManager::Instance().ShowAsync(kName, std::move(info));
}

host::Task<ui::HandlerParam> ContinueWatchADRewardPopup::ShowVideoContinue(int videos) {
    co_return co_await ui::PopupManager::Instance().ShowAsync(kName, videos);
}

std::vector<host::Node*> ContinueWatchADRewardPopup::Items() const {
    return {item0.Get(), item1.Get(), item2.Get()};
}

void ContinueWatchADRewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Init();
    StartRoutine(Run(param));
}

// Hides every icon before Run starts, so that each path shows only the ones it needs.
void ContinueWatchADRewardPopup::Init() {
    if (continueAddMovesBadge) continueAddMovesBadge->GetNode().SetActive(false);
    SetShown(mergedItem, false);
    for (host::Node* item : Items()) {
        if (item) item->SetActive(false);
    }
}

// Takes the parameter by value: the coroutine outlives the OnWillEnter call that started it, so a
// reference could dangle after the first wait.
host::Task<> ContinueWatchADRewardPopup::Run(ui::HandlerParam param) {
    if (const int* videos = std::any_cast<int>(&param)) {
        const int n = *videos;
        // The animation wants the index of the last icon, not the count: 3 videos show icons 0 to
        // 2.
        co_await AdContinueAnimation(n - 1);
        AdContinueGame(n);
    } else if (const auto* info = std::any_cast<ContinueInfo>(&param)) {
        const ContinueInfo offer = *info;
        co_await CoinContinueAnimation();
        CoinContinueGame(offer);
    }
    // Also with nothing to apply: the popup takes no back key or curtain, so it must not stay.
    co_await CloseOwnPopup(kName);
}

// Without a counter to fly to it returns at once and the icon stays where it is; Run still goes on
// to the grant.
host::Task<> ContinueWatchADRewardPopup::MoveAnimation(host::Ref<host::Node> icon) {
    auto* view = PlayView();
    host::Node* target = view ? view->MoveLeftTransform() : nullptr;
    if (!target) co_return;
    const glm::vec3 to = target->WorldPosition();
    co_await host::Tween::Move(*icon, to, 0.75).Ease(host::Ease::InBack).Target(*this);
    icon->SetLocalScale(glm::vec3(0));
    PlayGain(to, nullptr);
}

// Both icons meet halfway: from x 0 and x 100 they move to 50. The two tweens are joined, so they
// arrive together and can vanish under the effect.
host::Task<> ContinueWatchADRewardPopup::MergeAnimation(host::Ref<host::Node> a, host::Ref<host::Node> b) {
    const glm::vec3 mid = a->WorldPosition() + (b->WorldPosition() - a->WorldPosition()) * 0.5f;
    host::Sequence together;
    together.Append(host::Tween::Move(*a, mid, 0.3).Ease(host::Ease::InBack))
        .Join(host::Tween::Move(*b, mid, 0.3).Ease(host::Ease::InBack));
    together.Target(*this);
    co_await together;
    a->SetLocalScale(glm::vec3(0));
    b->SetLocalScale(glm::vec3(0));
    auto* view = PlayView();
    if (auto* effect = ui::EffectHandler::CreateEffect("CombineContinueIcon",
                                                       view ? &view->GetCameraOffset() : nullptr, "play"))
        effect->GetNode().SetWorldPosition(mid);
    PlaySound("seasonpass_unlock1");
    // With no merged icon the show ends here, and AdContinueAnimation skips the flight to the
    // counter too.
    if (!mergedItem) co_return;
    mergedItem->SetActive(true);
    mergedItem->SetWorldPosition(mid);
    mergedItem->SetLocalScale(glm::vec3(0));
    co_await host::Tween::Scale(*mergedItem, 1, 0.3).Ease(host::Ease::OutBack).Target(*this);
}

host::Task<> ContinueWatchADRewardPopup::CoinContinueAnimation() {
    if (!continueAddMovesBadge) co_return;
    host::Ref<host::Node> badge(&continueAddMovesBadge->GetNode());
    ShowAppearing(badge.Get());
    co_await host::Delay(0.4);
    co_await MoveAnimation(badge);
}

host::Task<> ContinueWatchADRewardPopup::AdContinueAnimation(int r) {
    const auto items = Items();
    for (int i = 0; i <= r && i < static_cast<int>(items.size()); ++i)
        ShowAppearing(items[i]);
    co_await host::Delay(0.4);
    // A single video has nothing to merge, so its one icon flies by itself.
    if (r <= 0) {
        if (items[0]) co_await MoveAnimation(host::Ref<host::Node>(items[0]));
        co_return;
    }
    if (items[0] && items[1])
        co_await MergeAnimation(host::Ref<host::Node>(items[0]), host::Ref<host::Node>(items[1]));
    // Not awaited: the line piece shrinks away in 0.5 seconds while the merged moves make their
    // 0.75 second flight. It adds no moves, so it does not go to the counter.
    if (r >= 2 && items[2]) host::Tween::Scale(*items[2], 0, 0.5).Ease(host::Ease::InBack);
    if (mergedItem) co_await MoveAnimation(host::Ref<host::Node>(mergedItem.Get()));
}

void ContinueWatchADRewardPopup::CoinContinueGame(const ContinueInfo& info) {
    auto& current = CurrentGameData::Get();
    // The first offer carries no pieces, so the optional is empty and only moves are given. A
    // missing initializer drops the pieces but not the moves.
    if (current.initializer && info.boosterIndices) {
        for (const auto piece : *info.boosterIndices)
            current.initializer->AddStartBooster(piece);
    }
    // The number of moves comes from AddMovesHelper at this moment, not from the offer's row.
    if (auto* controller = current.PlayController()) controller->ContinueGame(AddMovesHelper::AddMoves());
    LogHelper::SendEventLog("continue_clicked_all");
}

void ContinueWatchADRewardPopup::AdContinueGame(int videos) {
    auto& current = CurrentGameData::Get();
    // The grant is computed from the count alone, so it does not depend on which icons were
    // present to animate.
    const Granted granted = VideoReward(videos);
    if (current.initializer) {
        for (int i = 0; i < granted.linePieces; ++i)
            current.initializer->AddStartBooster(kestrova::BoosterIndex::START_WITH_LINE_PIECE);
    }
    if (auto* controller = current.PlayController()) controller->ContinueGame(granted.moves);
    LogHelper::SendEventLog("continue_clicked_all");
}

// ---- the video steps

host::Task<> ContinueWatchADItem::SetupAsync(int index, int current) {
    // The backgrounds and lines change at once, the arrows and checks after the delay. With
    // `current` 1, step 0 gets its check and step 1 lights up as the one on offer; step 2 stays
    // plain.
    SetShown(background, index == current);
    SetShown(line02, index == current);
    if (index == 0) SetShown(line01, current == 0);
    if (index == 1) SetShown(line01, true);
    if (index == 2) SetShown(line01, current == 2);
    co_await host::Delay(0.6);
    if (!animator) co_return;
    if (current == index + 1) {
        // Step 0 is already watched when the popup opens, so it has no arrow or shine to turn off.
        if (index > 0) {
            animator->Play("arrow_off");
            animator->Play("shine_off");
        }
        animator->Play("check_on");
    }
    if (index == current) {
        animator->Play("arrow_on");
        animator->Play("shine_on");
    }
}

// Names the step on offer, counted from 1: with one video watched it is "watchad_2". The name
// changes with the count, so code that needs the old one must take it before the increment.
std::string ContinueWatchADPopup::GetWhere() const {
    return fmt::format("watchad_{}", currentIndex_ + 1);
}

void ContinueWatchADPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    currentIndex_ = 1;
    // Failures from before this popup are forgotten, so the video button is judged on a fresh
    // count.
    platform::promotion::VideoShowFailHandleGuide::ResetFailCount();
    StartRoutine(RedrawAsync());
}

void ContinueWatchADPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    // Drops the chance of a step left unwatched. After the third video the name is "watchad_4",
    // which was never opened, hence the call that tolerates a missing one.
    LogHelper::RemoveChanceProcessIfExist(GetWhere());
}

host::Task<> ContinueWatchADPopup::RedrawAsync() {
    // Held for the whole coroutine. The final 1.3 second wait therefore keeps the screen locked
    // past the 0.6 seconds after which the items start their animations.
    const auto lock = foundation::ScreenMultiLock::Hold();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (items[i]) StartRoutine(items[i]->SetupAsync(i, currentIndex_));
    }
    // Each step on offer is a chance of its own.
    LogHelper::CreateChanceLoggerIfNotExist(GetWhere(), common_log::How::EVENT_EXPOSURE);
    co_await host::Delay(1.3);
}

void ContinueWatchADPopup::OnClickWatchAd() {
    using platform::promotion::ContinueVideoGuide;
    using platform::promotion::VideoShowFailHandleGuide;
    ButtonFeedback();
    const std::string zone = ContinueVideoGuide::ChanceInfoZone();
    if (currentIndex_ >= ITEM_COUNT || !VideoShowFailHandleGuide::IsVideoButtonEnabled(zone)) {
        ShowToast("The Ad is currently unavailable!");
        return;
    }
    // The popup may be gone when the video ends, so the callback holds a handle it can test, and
    // its own copies of the zone and the chance name.
    const host::Handle<ContinueWatchADPopup> self(this);
    const std::string where = GetWhere();
    LogHelper::ChanceClassification(where, common_log::Classification::REWARD, "watchad");
    RewardVideoAds::ShowVideoAd(zone, [self, zone, where](Video::Result result) {
        // Every result is recorded, success included, before the branches below.
        VideoShowFailHandleGuide::RecordVideoShowResult(result, zone);
        if (result != Video::Result::COMPLETE_SHOW) {
            LogHelper::EndChanceProcessIfExist(where, std::string(platform::promotion::ToString(result)));
            // The plain failure message appears only when ConsoleIfOwed returns false, so the
            // player does not get both.
            if (!VideoShowFailRewardPopup::ConsoleIfOwed(where)) RewardVideoAds::ShowFailure(result);
            return;
        }
        LogHelper::EndChanceProcessIfExist(where, "success");
        ContinueVideoGuide::OnShowVideo();
        ContinuePopup::SendVideoContinueLog();
        // The logging and the guide's record above need no popup and happen regardless; only the
        // count and the redraw do.
        if (!self) return;
        // The step just watched leaves the offer; the next one opens its own chance.
        LogHelper::RemoveChanceProcessIfExist(where);
        ++self->currentIndex_;
        // Every step watched: the continue takes all three.
        if (self->currentIndex_ >= ITEM_COUNT) {
            ui::PopupManager::Instance().CloseByName(kName, self->currentIndex_, true);
            return;
        }
        self->StartRoutine(self->RedrawAsync());
    });
}

void ContinueWatchADPopup::OnClickClose() {
    ButtonFeedback();
    // The count starts at 1, so stopping without another video still returns the one already
    // watched.
    ui::PopupManager::Instance().CloseByName(kName, currentIndex_, true);
}

}  // namespace game
