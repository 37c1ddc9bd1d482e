/*
 * Draws a race's standing as one lane per racer and replays what changed since the player last
 * looked. The popup fetches the race data under a screen lock, sorts the player's own row first
 * and gives each lane one row. A lane starts from the score it last showed, kept in the player
 * prefs under the lane's index, flies to the current score and then stores that. When the lanes
 * are done, a finished race either offers the claim button or is confirmed at once. A claim plays
 * the ending, waits for a tap, pays, queues the chest popup, closes this one and confirms. One
 * cancellation source per opening, cancelled on leaving, ends the popup's own waits.
 */
#include "game/competitive/race_progress.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/config/game_constants.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/countdown_timers.h"
#include "game/competitive/race_manager.h"
#include "game/competitive/race_parts.h"
#include "game/competitive/race_popups.h"
#include "game/competitive/rush_manager.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "game/logs/log_helper.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"
#include "ui/popup/popup_manager.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using foundation::Debugger;

using race_parts::kHowToPlayPopup;
using race_parts::Reveal;
using race_parts::TimerTo;
constexpr const char* kInputNamePopup = "InputNamePopup";

// The rank is padded to two digits: rank 3 gives "ui_broom_banner_rank_medal03".
std::string MedalSprite(int rank) {
    return fmt::format("ui_broom_banner_rank_medal{:02d}", rank);
}

// Waits for `task` but gives up quietly when `token` fires.
host::Task<bool> Quietly(host::Task<> task) {
    // The task must already carry its own token. Cancellation alone becomes false; any other
    // exception still reaches the caller.
    try {
        co_await std::move(task);
        co_return true;
    } catch (const host::Cancelled&) {
        co_return false;
    }
}

// Shared between RunLanes and the wait in SetData. It is counted because either side may end
// first, and the flag lets SetData stop waiting without cancelling the flights.
struct LanesRunning : host::Counted {
    std::vector<host::Task<>> tasks;
    bool done = false;
};

// Takes the reference by value so the coroutine's frame keeps the lanes' state alive. The tasks
// are moved out, so this can run once per LanesRunning.
host::Task<> RunLanes(host::Ref<LanesRunning> lanes) {
    co_await host::WhenAll(std::move(lanes->tasks));
    lanes->done = true;
}

}  // namespace

// ---- lane parts

void VardaRaceProgressPopupPlayer::SetUserName(const std::string& name) {
    SetText(userNameTMP, name);
}

// Puts the racer in its "still running" look: score text shown, medal hidden. The bubble is
// switched off at score 0, and its scale is set back to 1 because SetHide and SetHideAnimation
// leave it at 0.
void VardaRaceProgressPopupRacer::SetScore(int score) {
    SetText(progressTMP, fmt::to_string(score));
    Reveal(progressTMP, true);
    if (progressBg) {
        progressBg->SetActive(score > 0);
        progressBg->SetLocalScale(glm::vec3(1));
    }
    Reveal(rankImage, false);
}

// The "arrived" look: the medal takes the place of the score text. The bubble's scale is restored
// in case SetHide shrank it earlier.
void VardaRaceProgressPopupRacer::SetRank(int rank) {
    if (rankImage) {
        rankImage->GetNode().SetActive(true);
        SetSprite(rankImage, FindSprite(MedalSprite(rank)));
    }
    Reveal(progressTMP, false);
    if (progressBg) progressBg->SetLocalScale(glm::vec3(1));
}

// Hides by scale and leaves the active flag alone, so SetScore or SetRank brings the bubble back
// by setting the scale to 1.
void VardaRaceProgressPopupRacer::SetHide() {
    if (progressBg) progressBg->SetLocalScale(glm::vec3(0));
}

void VardaRaceProgressPopupRacer::SetHideAnimation() {
    if (!progressBg) return;
    host::Node& bubble = *progressBg;
    // InBack swells the bubble a little before it shrinks away.
    host::Tween::Scale(bubble, 0.0f, 0.3).Ease(host::Ease::InBack).Target(bubble);
}

// Sets the final look first, then takes the medal to scale 0 in the same call, so it is not drawn
// at full size before it pops up.
void VardaRaceProgressPopupRacer::SetRankAnimation(int rank) {
    SetRank(rank);
    if (!rankImage) return;
    host::Node& medal = rankImage->GetNode();
    medal.SetLocalScale(glm::vec3(0));
    host::Tween::Scale(medal, 1.0f, 0.3).Ease(host::Ease::OutBack).Target(medal);
}

// A racer leaving score 0 has its bubble switched off by SetScore, so it is switched on here
// before the count starts. The callback holds a handle and checks it on each step, since the label
// may be gone before the tween ends.
void VardaRaceProgressPopupRacer::ScoreAnimation(int startScore, int endScore, float duration) {
    if (progressBg && !progressBg->IsActiveSelf()) progressBg->SetActive(true);
    if (!progressTMP) return;
    host::Handle<host::text::Label> text = progressTMP;
    host::Tween::Value(startScore, endScore, duration,
                       [text](int value) {
                           if (text) text->SetText(fmt::to_string(value));
                       })
        .Ease(host::Ease::InOutCubic)
        .Target(GetNode());
}

void VardaRaceProgressPopupRacer::Dash() {
    if (car) car->Play("dash");
}

void VardaRaceProgressPopupRacer::Idle() {
    if (car) car->Play("idle");
}

// Ranks outside 1 to 3 have no picture of their own; SetRank hides the image when no sprite is
// found.
std::string VardaRaceProgressPopupRankButton::RankImageName(int rank) {
    return rank >= 1 && rank <= 3 ? fmt::format("img_race_reward_mini_{:02d}", rank) : "";
}

// Returns the button itself so that SetReward can be chained. The image is switched on again here
// because GetRewardAnimation hides it and the button is reused from a pool.
VardaRaceProgressPopupRankButton& VardaRaceProgressPopupRankButton::SetRank(int rank) {
    if (rankImage) {
        const host::render::Sprite* sprite = FindSprite(RankImageName(rank));
        SetSprite(rankImage, sprite);
        rankImage->GetNode().SetActive(sprite != nullptr);
    }
    GetNode().SetActive(true);
    return *this;
}

// The drawers are gathered only while the list is empty, so a button reused from the pool does not
// collect them twice.
VardaRaceProgressPopupRankButton& VardaRaceProgressPopupRankButton::SetReward(const RewardList& list) {
    if (!rewardPreviewer) return *this;
    // The bubble waits hidden, so it has not gathered its drawers itself yet.
    if (rewardPreviewer->rewardViewer.empty())
        for (RewardDrawer* drawer : rewardPreviewer->GetNode().GetComponentsInChildren<RewardDrawer>(true))
            rewardPreviewer->rewardViewer.emplace_back(drawer);
    rewardPreviewer->Setup(list);
    return *this;
}

void VardaRaceProgressPopupRankButton::OnClicked() {
    VardaRaceHelper::PlayButtonSound();
    if (rewardPreviewer) rewardPreviewer->OnClick();
}

// The wait hangs on the button's own token. If the button is disabled within the 1.5 s, the
// routine is cancelled before it can hide the image of a button that may already serve another
// lane.
host::Task<> VardaRaceProgressPopupRankButton::GetRewardAnimation() {
    PlaySound("bubble_destroy");
    if (animator) animator->Play("bubbleGet");
    co_await host::Delay(1.5, host::TimeKind::Scaled, cts_.Token());
    Reveal(rankImage, false);
}

// OnDisable cancels the source, so each enable needs a new one; with the old one the next reward
// animation would be cancelled from the start.
void VardaRaceProgressPopupRankButton::OnEnable() {
    cts_ = host::CancellationSource();
}

void VardaRaceProgressPopupRankButton::OnDisable() {
    cts_.Cancel();
}

void VardaRaceProgressPopupRewardItem::SetRewardItem(const host::render::Sprite* sprite, int count) {
    SetSprite(rewardItemImage, sprite);
    SetText(rewardItemCountTMP, fmt::to_string(count));
}

// ---- VardaRaceProgressPopupRaceLine

int VardaRaceProgressPopupRaceLine::LastShownScore() const {
    // The key belongs to the lane, not to a racer, so lineIndex_ must be set before this is read.
    // SetData does that ahead of its first read.
    return PlayerPrefsHelper::GetInt(VardaRaceManager::CachedRacerScoreKeyOf(lineIndex_));
}

void VardaRaceProgressPopupRaceLine::SetLastShownScore(int score) const {
    PlayerPrefsHelper::SetInt(VardaRaceManager::CachedRacerScoreKeyOf(lineIndex_), score);
}

void VardaRaceProgressPopupRaceLine::OnEnable() {
    cts_ = host::CancellationSource();
}

// Stops a flight under way and gives the pooled button back, so a hidden lane holds nothing from
// the pool.
void VardaRaceProgressPopupRaceLine::OnDisable() {
    cts_.Cancel();
    ReleaseRankButton();
}

// Clearing the handle makes a second call do nothing, which matters because both SetData and
// OnDisable call this.
void VardaRaceProgressPopupRaceLine::ReleaseRankButton() {
    if (!raceRankButton_) return;
    foundation::Pool::AbandonImmediate(raceRankButton_->GetNode());
    raceRankButton_ = {};
}

// Maps a score to a world x. A missing marker falls back to the one before it, so an incomplete
// layout still gives a usable position.
float VardaRaceProgressPopupRaceLine::RacerX(int score, int maxScore) const {
    const float start = startPosition ? startPosition->WorldPosition().x : 0;
    const float before = beforeFinishPosition ? beforeFinishPosition->WorldPosition().x : start;
    const float after = afterFinishPosition ? afterFinishPosition->WorldPosition().x : before;
    if (score >= maxScore) return after;
    // A goal of 1 has no room before the finish: a racer that has not arrived stands at the start.
    if (maxScore <= 1) return start;
    // The levels short of the goal share the stretch from start to before-finish evenly. With
    // start 0, before 90, after 120 and a goal of 10, one level is 90 / 9 = 10: score 4 stands at
    // 40, score 9 at 90, and score 10 jumps past the line to 120.
    return start + ((before - start) / static_cast<float>(maxScore - 1)) * static_cast<float>(score);
}

// Places the racer where the player last saw it. Height and depth come from the start marker, or
// stay as they are when there is none.
void VardaRaceProgressPopupRaceLine::SetRacerStartPosition(int maxScore) {
    if (!racer) return;
    const glm::vec3 anchor =
        startPosition ? startPosition->WorldPosition() : racer->GetNode().WorldPosition();
    racer->GetNode().SetWorldPosition({RacerX(LastShownScore(), maxScore), anchor.y, anchor.z});
}

glm::vec3 VardaRaceProgressPopupRaceLine::GetRacerNextPosition(int score, int maxScore) const {
    const glm::vec3 now = racer ? racer->GetNode().WorldPosition() : glm::vec3(0);
    return {RacerX(score, maxScore), now.y, now.z};
}

// First draws the lane as it was last seen, then flies to the row's score if that is higher. A
// goal reached in this flight ends with the reward bubble's burst and the medal; a goal reached in
// an earlier one is drawn finished straight away.
host::Task<> VardaRaceProgressPopupRaceLine::SetData(host::Ref<VardaRaceItemData> row,
                                                     std::optional<RankingDocument> doc, int index,
                                                     host::Handle<host::Node> parent) {
    // Keeps the lane alive while the coroutine is suspended, since members are used after each
    // wait.
    host::Ref<host::Component> self(this);
    // SetData can run again on the same lane, so the earlier button goes back first, also when the
    // lane is about to be hidden.
    ReleaseRankButton();
    if (!row) {
        // With fewer rows than lanes the spare lane is scaled to 0. It stays active, and a later
        // call with a row scales it back to 1.
        GetNode().SetLocalScale(glm::vec3(0));
        Debugger::Verbose("VardaRaceProgressPopupRaceLine :: SetData : Hide, param is null");
        co_return;
    }
    GetNode().SetLocalScale(glm::vec3(1));
    lineIndex_ = index;
    if (racer && parent) racer->GetNode().SetParent(parent.Get(), true);
    if (player) player->SetUserName(row->Name());
    // The other racers' pictures follow the lane: index 1 gives (1 + 3) % 4 + 1 = 1, index 2 gives
    // 2, and index 4 gives 7 % 4 + 1 = 4.
    if (racer)
        SetSprite(racer->body,
                  FindSprite(row->IsMe ? std::string("race_racer_me")
                                       : fmt::format("race_racer_other{}", (index + 3) % 4 + 1)));
    const int goal = VardaRaceHelper::MaxScore();
    const int last = LastShownScore();
    // The test uses the last shown score, not the current one: a racer that has arrived since then
    // still starts with its score and reward bubble, so that the arrival can be played.
    if (last < goal) {
        if (racer) racer->SetScore(last);
        if (const RewardList* rewards = VardaRaceManager::Instance().RewardsOf(row->Rank())) {
            raceRankButton_ = foundation::Pool::GetItem(VardaRaceProgressPopupRankButton::kPoolName,
                                                        rankButtonPosition.Get());
            if (raceRankButton_) {
                // A pooled node may still carry the place and scale of its last use.
                host::Node& node = raceRankButton_->GetNode();
                node.SetLocalPosition(glm::vec3(0));
                node.SetLocalScale(glm::vec3(1));
                if (auto* button = node.GetComponent<VardaRaceProgressPopupRankButton>())
                    button->SetRank(row->Rank()).SetReward(*rewards);
            }
        }
    } else if (racer) {
        // Lane 0 is the player's and shows no medal at the finish; its bubble just disappears.
        if (index == 0)
            racer->SetHide();
        else
            racer->SetRank(row->Rank());
    }
    SetRacerStartPosition(goal);
    if (last >= row->Score()) co_return;
    co_await host::Delay(0.1);
    co_await MoveNextPositionAsync(row);
    // Must follow the flight, because ScoreAnimation counts up from the stored value. A flight cut
    // short by its token also returns normally, so the score is stored then too and the next
    // opening does not replay it.
    SetLastShownScore(row->Score());
    if (row->Score() >= goal) {
        // A rank without rewards has no button. The burst runs as the button's own routine, so the
        // lane does not wait out its 1.5 s.
        if (raceRankButton_)
            if (auto* button = raceRankButton_->GetNode().GetComponent<VardaRaceProgressPopupRankButton>())
                button->StartRoutine(button->GetRewardAnimation());
        if (racer) {
            if (index == 0)
                racer->SetHideAnimation();
            else
                racer->SetRankAnimation(row->Rank());
        }
    }
}

// Racers set off in order of rank, 0.1 s apart: rank 1 waits 0.1 s, rank 3 waits 0.3 s. The flight
// and the score count both last 1.5 s, so they end together.
host::Task<> VardaRaceProgressPopupRaceLine::MoveNextPositionAsync(host::Ref<VardaRaceItemData> row) {
    if (!racer) co_return;
    // A handle of its own, checked again after the waits, because the racer may be gone by then.
    host::Handle<VardaRaceProgressPopupRacer> flier = racer;
    flier->Dash();
    const glm::vec3 target = GetRacerNextPosition(row->Score(), VardaRaceHelper::MaxScore());
    const host::CancellationToken token = cts_.Token();
    try {
        co_await host::Delay(row->Rank() * 0.1, host::TimeKind::Scaled, token);
        PlaySound("race_flying");
        flier->ScoreAnimation(LastShownScore(), row->Score(), 1.5f);
        host::Node& node = flier->GetNode();
        const glm::vec3 from = node.WorldPosition();
        host::Handle<host::Node> moved(&node);
        co_await host::Tween::Value(from.x, target.x, 1.5,
                                    [moved, from](float x) {
                                        if (moved) moved->SetWorldPosition({x, from.y, from.z});
                                    })
            .Ease(host::Ease::InOutCubic)
            .Target(node)
            .Wait(token);
    } catch (const host::Cancelled&) {
    }
    // Reached after a cancelled flight as well, so the racer does not stay in its dash.
    if (flier) flier->Idle();
}

// ---- VardaRaceProgressPopup

void VardaRaceProgressPopup::Start() {
    BasePopupHandler::Start();
    // The lanes in the layout's order: lane 0 is the player's.
    if (raceLineList.empty())
        for (VardaRaceProgressPopupRaceLine* line :
             GetNode().GetComponentsInChildren<VardaRaceProgressPopupRaceLine>(true))
            raceLineList.emplace_back(line);
    // The callbacks hold a handle rather than a bare pointer and check it before use.
    host::Handle<VardaRaceProgressPopup> self(this);
    if (infoButton)
        buttons_ += infoButton->onClick.Connect([self] {
            if (self) self->OnClickInfo();
        });
    if (quitButton)
        buttons_ += quitButton->onClick.Connect([self] {
            if (self) self->OnClickQuit();
        });
    if (claimButton)
        buttons_ += claimButton->onClick.Connect([self] {
            if (self) self->OnClickClaim();
        });
    Reveal(debug, foundation::Define::IsTesting());
}

void VardaRaceProgressPopup::OnDestroy() {
    buttons_.Clear();
    BasePopupHandler::OnDestroy();
}

// Hides what depends on the data until Enter has it. The token source is renewed because
// OnWillLeave cancelled the one from the previous opening.
void VardaRaceProgressPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    cts_ = host::CancellationSource();
    if (raceArea) raceArea->alpha = 0;
    Reveal(descriptionTMP, false);
    Reveal(claimButton, false);
    Reveal(claimRank, false);
    StartRoutine(Enter(cts_.Token()));
}

host::Task<> VardaRaceProgressPopup::Enter(host::CancellationToken token) {
    host::Ref<VardaRaceData> data;
    {
        foundation::ScreenLock::Lock();
        Reveal(loadingIndicator, true);
        ANRLoggingTimeTracker::Scope tracker("VardaRaceHelper.GetVardaRaceDataAsync");
        try {
            data = co_await VardaRaceHelper::GetVardaRaceDataAsync(true, token);
        } catch (...) {
            // The lock here is not a scope object, so the failing path must undo it by hand before
            // rethrowing; otherwise the screen would stay locked.
            Reveal(loadingIndicator, false);
            foundation::ScreenLock::Unlock();
            throw;
        }
        Reveal(loadingIndicator, false);
        foundation::ScreenLock::Unlock();
    }
    if (raceArea) raceArea->alpha = 1;
    Reveal(descriptionTMP, true);
    if (data) StartRoutine(SetData(data));
    // Reached whenever the fetch did not throw, even if it returned no data.
    if (!VardaRaceManager::HaveEverSeenTutorialPopup()) VardaRaceManager::SetHaveEverSeenTutorialPopup(true);
}

// Own row first, the others in the order they came, null rows dropped: A, me, B becomes me, A, B.
// The lanes rely on this, as they treat index 0 as the player's.
std::vector<host::Ref<platform::varda::VardaItemData>> VardaRaceProgressPopup::SortItemList(
    const std::vector<host::Ref<platform::varda::VardaItemData>>& rows) {
    std::vector<host::Ref<platform::varda::VardaItemData>> sorted;
    sorted.reserve(rows.size());
    for (const auto& row : rows)
        if (row && VardaRaceDataHelper::IsMyItemData(*row)) sorted.push_back(row);
    for (const auto& row : rows)
        if (row && !VardaRaceDataHelper::IsMyItemData(*row)) sorted.push_back(row);
    return sorted;
}

// The data must not be null; callers check it. The order matters: the lanes finish flying before
// the race's state is looked at, so the claim button's first appearance comes after the racers
// have arrived.
host::Task<> VardaRaceProgressPopup::SetData(host::Ref<VardaRaceData> data) {
    VardaRaceManager& race = VardaRaceManager::Instance();
    // A copy of this opening's token. A later opening replaces cts_, but this run keeps watching
    // the one it started under.
    const host::CancellationToken token = cts_.Token();
    if (data->RankingDocument) VardaRaceManager::SetCurrentSeasonNumber(data->RankingDocument->seasonNumber);
    Reveal(claimButton, false);
    Reveal(claimRank, false);
    raceData_ = data;
    if (tapToOpen) tapToOpen->SetLocalScale(glm::vec3(0));
    if (data->RankingDocument) {
        if (timer) timer->SetTimer(TimerTo(data->RankingDocument->endTime));
        SetText(descriptionTMP,
                fmt::format(fmt::runtime(DescriptionProgressText), VardaRaceHelper::MaxScore()));
    }
    const std::optional<LeaderboardData>& leaderboard = data->LeaderboardData;
    if (!VardaRaceDataHelper::IsValidLeaderBoard(leaderboard)) {
        Debugger::LogAssert("VardaRaceProgressPopup :: SetData : Invalid leaderboardData");
        co_return;
    }
    if (!race.MyItemData()) co_await race.ConfirmRace();
    // The manager remembers that the button was already shown, so it is put in its final place
    // without sliding in again.
    if (race.DidShowClaimButton) ShowClaimButton(false);

    const std::vector<host::Ref<platform::varda::VardaItemData>> rows = SortItemList(leaderboard->itemDatas);
    auto lanes = host::MakeRef<LanesRunning>();
    for (std::size_t i = 0; i < raceLineList.size(); ++i) {
        if (!raceLineList[i]) continue;
        host::Ref<VardaRaceItemData> row;
        // Lanes past the last row, and rows of another type, are left with a null row, which hides
        // the lane. Four rows on five lanes hide lane 4.
        if (i < rows.size())
            row = host::Ref<VardaRaceItemData>(dynamic_cast<VardaRaceItemData*>(rows[i].Get()));
        lanes->tasks.push_back(
            raceLineList[i]->SetData(row, data->RankingDocument, static_cast<int>(i), racerHolder));
    }
    // The lanes fly together; a popup that leaves meanwhile stops here, the lanes end by themselves.
    StartRoutine(RunLanes(lanes));
    if (!co_await Quietly(host::WaitUntilTask([lanes] { return lanes->done; }, token))) co_return;

    if (VardaRaceDataHelper::GetLeaderBoardState(leaderboard) != LeaderBoardState::Finished) co_return;
    if (!data->ReceiveRewardResult) {
        Debugger::LogAssert("VardaRaceProgressPopup :: SetData : Invalid rewardResult");
        co_return;
    }
    // An unpaid reward waits for the player's tap, so this branch returns without confirming;
    // Claim does that after the ending.
    if (VardaRaceDataHelper::HasRewardWaiting(*data) && !race.IsPaid(*data)) {
        SetText(descriptionTMP, DescriptionFinishRewardText);
        if (!co_await Quietly(host::DelayTask(0.1, host::TimeKind::Scaled, token))) co_return;
        // Skipped when the button was already placed before the lanes flew.
        if (!race.DidShowClaimButton) ShowClaimButton(true);
        co_return;
    }
    // Nothing to pay (no reward, or paid already before a confirm that did not go through).
    if (VardaRaceDataHelper::HasRewardWaiting(*data))
        SetText(descriptionTMP, DescriptionFinishRewardText);
    else
        SetText(descriptionTMP, VardaRaceDataHelper::IsJoinAble(data->RankingDocument)
                                    ? DescriptionFinishNotRewardText
                                    : DescriptionEndNotRewardText);
    // No claim button will be tapped on this path, so the confirm happens here.
    co_await race.ConfirmRace();
}

// Needs raceData_, which SetData stores before calling this. Without a button or data the
// manager's flag stays unset.
void VardaRaceProgressPopup::ShowClaimButton(bool animating) {
    if (!claimButton || !raceData_) return;
    if (const VardaRaceItemData* mine = VardaRaceDataHelper::GetMyItemData(raceData_->LeaderboardData)) {
        SetSprite(claimRank, FindSprite(MedalSprite(mine->Rank())));
        Reveal(claimRank, true);
    }
    host::Node& button = claimButton->GetNode();
    button.SetActive(true);
    host::RectTransform& rect = button.EnsureRect();
    if (animating) {
        // The slide starts from the button's own sizeDelta.x: at 300 it runs from x 300 to x 20,
        // with OutBack going slightly past before settling.
        rect.anchoredPosition = {rect.sizeDelta.x, 0};
        host::Tween::AnchorMove(button, {20, 0}, 0.5).Ease(host::Ease::OutBack, 1).Target(button);
    } else {
        rect.anchoredPosition = {20, 0};
    }
    VardaRaceManager::Instance().DidShowClaimButton = true;
}

void VardaRaceProgressPopup::OnClickClaim() {
    VardaRaceHelper::PlayButtonSound();
    // Hidden before the claim starts, so a second tap cannot begin another one.
    Reveal(claimButton, false);
    Reveal(claimRank, false);
    // The claim goes on after this popup has closed: the confirm follows the chest's popup.
    ui::PopupManager::Instance().Tasks().Start(Claim(cts_.Token()));
}

host::Task<> VardaRaceProgressPopup::Claim(host::CancellationToken token) {
    // The local reference keeps the data behind `mine` alive. Rank and rewards are copied as well,
    // so nothing after the wait depends on the popup or on the manager's list.
    host::Ref<VardaRaceData> data = raceData_;
    const VardaRaceItemData* mine =
        data ? VardaRaceDataHelper::GetMyItemData(data->LeaderboardData) : nullptr;
    if (!mine) co_return;
    const int rank = mine->Rank();
    VardaRaceManager& race = VardaRaceManager::Instance();
    const RewardList* list = race.RewardsOf(rank);
    const RewardList rewards = list ? *list : RewardList{};
    try {
        co_await ShowEndingAsync(rank, rewards, token);
    } catch (const host::Cancelled&) {
        // An ending cancelled during a wait has paid nothing, since the payment comes after the
        // last wait, so the race is not confirmed.
        co_return;
    }
    // Closing the popup cancels the token, but ShowEndingAsync has no wait left after Close, so it
    // returns normally and the confirm still runs.
    co_await race.ConfirmRace();
}

host::Task<> VardaRaceProgressPopup::ShowEndingAsync(int rank, RewardList rewardInfos,
                                                     host::CancellationToken token) {
    host::Handle<VardaRaceProgressPopup> self(this);
    {
        // Held during the expansion only. It must be released before the wait for the tap below.
        const auto lock = foundation::ScreenMultiLock::Hold();
        StartRoutine(PlayRaceCompleteSound(0.5));
        co_await ExpandTopBg(token);
    }
    PlaySound("race_flag");
    // There are three chest pictures, so lower places share the last one: rank 5 is clamped to 3
    // and gives "race_chest_03".
    if (chestImage)
        SetSprite(chestImage, FindSprite(fmt::format("race_chest_{:02d}", std::clamp(rank, 1, 3))));
    if (chestAnimator) chestAnimator->Play(fmt::format("Chest{:02d}Move", std::clamp(rank, 1, 3)));
    if (conffetiParticle) conffetiParticle->Play();
    // Cleared once the expansion is over, so an earlier tap does not count as opening the chest.
    clickedOpen_ = false;
    // The wait also ends when the popup itself is gone, and the check below then leaves before
    // anything is paid.
    co_await host::WaitUntil([self] { return !self || self->clickedOpen_; }, token);
    if (!self || token.IsCancellationRequested()) co_return;
    // The reward and its paid mark reach the disk together before anything else shows; the
    // counters keep what they showed until the chest's popup flies the reward to them.
    StatusOverlay::DisableAutoUpdate();
    // Automatic updates are switched off before paying so the counters do not jump ahead. If
    // PayReward reports false, they are switched on again here.
    if (!raceData_ || !VardaRaceManager::Instance().PayReward(*raceData_, rank))
        StatusOverlay::EnableAutoUpdate();
    ui::PopupManager& popups = ui::PopupManager::Instance();
    popups.Queue(VardaRaceRewardChestPopup::kName,
                 ui::HandlerParam(VardaRaceRewardChestPopup::Parameter{rank, std::move(rewardInfos)}));
    popups.Close();
}

// Builds one timeline: the bottom and the title leave at time 0, the banner and chest start at
// topBgInterval, and the tap hint is appended after everything else has ended.
host::Task<> VardaRaceProgressPopup::ExpandTopBg(host::CancellationToken token) {
    host::Sequence ending;
    if (bottom) {
        host::Node& node = *bottom;
        // Moves down by 1.2 times its own height to clear the edge: a height of 500 ends at y
        // -600.
        ending.Insert(
            0, host::Tween::AnchorMove(node, {0, -node.EnsureRect().sizeDelta.y * 1.2f}, bottomDuration)
                   .Ease(host::Ease::InBack, 0.8f));
    }
    if (topUi) {
        // The title, timer and close button rise until they stand 200 past the popup's top edge.
        const host::Node* frame = topUi->Parent();
        const float above = (frame ? frame->RectInParent().size.y : 0) + 200;
        ending.Insert(
            0, host::Tween::AnchorMove(*topUi, {0, above}, topUiDuration).Ease(host::Ease::InBack, 0.8f));
    }
    if (topBg) {
        // The banner comes down and spreads over the whole popup, the chest's backdrop.
        host::Node& node = *topBg;
        // A copy, not a reference: each step blends from the starting values, while the callback
        // overwrites the live rectangle. At t = 1 the anchors span 0 to 1 with no extra size or
        // offset, which fills the parent.
        const host::RectTransform from = node.EnsureRect();
        host::Handle<host::Node> spread(&node);
        ending.Insert(topBgInterval,
                      host::Tween::Value(0.0f, 1.0f, topBgMoveDownDuration, [spread, from](float t) {
                          if (!spread) return;
                          host::RectTransform& rect = spread->EnsureRect();
                          rect.anchorMin = glm::mix(from.anchorMin, glm::vec2(0), t);
                          rect.anchorMax = glm::mix(from.anchorMax, glm::vec2(1), t);
                          rect.sizeDelta = glm::mix(from.sizeDelta, glm::vec2(0), t);
                          rect.anchoredPosition = glm::mix(from.anchoredPosition, glm::vec2(0), t);
                      }).Ease(host::Ease::OutQuad));
        ending.Insert(topBgInterval,
                      host::Tween::Scale(node, 1.1f, topBgScalUpDuration).Ease(host::Ease::InQuad));
    }
    if (chest) {
        // Scaled to 0 before it is activated, so the chest does not flash at full size ahead of
        // its tween.
        chest->SetLocalScale(glm::vec3(0));
        chest->SetActive(true);
        ending.Insert(topBgInterval,
                      host::Tween::Scale(*chest, 1.0f, topBgScalUpDuration).Ease(host::Ease::InQuad));
    }
    if (tapToOpen) ending.Append(host::Tween::Scale(*tapToOpen, 1.0f, 0.3).Ease(host::Ease::OutBack));
    ending.Target(GetNode());
    co_await ending.Wait(token);
}

// Started without being awaited, so the delay counts from the beginning of the expansion and the
// sound plays alongside it.
host::Task<> VardaRaceProgressPopup::PlayRaceCompleteSound(double afterSeconds) {
    co_await host::Delay(afterSeconds);
    PlaySound("race_complete");
}

void VardaRaceProgressPopup::OnClickInfo() {
    VardaRaceHelper::PlayButtonSound();
    if (IsPopupBuilt(kHowToPlayPopup)) ui::PopupManager::Instance().Show(kHowToPlayPopup);
}

void VardaRaceProgressPopup::OnClickQuit() {
    VardaRaceHelper::PlayButtonSound();
    ui::PopupManager::Instance().Close();
}

// After the tap the ending pays and closes the popup by itself, so escape is refused from then on.
bool VardaRaceProgressPopup::CanEscape() const {
    return !clickedOpen_ && BasePopupHandler::CanEscape();
}

// Cancelling ends the waits of Enter, SetData and the ending. The redraw passes on whatever
// SetData last stored, which is null if it never ran, so listeners must accept that.
void VardaRaceProgressPopup::OnWillLeave() {
    cts_.Cancel();
    VardaRaceManager::Instance().OnRedraw.Emit(raceData_);
}

void VardaRaceProgressPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // Run by the popup manager's tasks rather than as this popup's routine, because this popup has
    // just left.
    if (NeedShowInputNamePopup()) ui::PopupManager::Instance().Tasks().Start(OfferNameAfterLeaving());
}

host::Task<> VardaRaceProgressPopup::OfferNameAfterLeaving() {
    // Another popup may still be opening or closing, the chest popup after a claim for instance,
    // so the offer waits until the manager is at rest.
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    ui::PopupManager::Instance().Show(kInputNamePopup);
    VardaRushManager::SetHaveEverSeenInputNamePopup(true);
}

// True only if the name popup was never offered, exists in this build and the player has no team
// user yet.
bool VardaRaceProgressPopup::NeedShowInputNamePopup() {
    if (VardaRushManager::HaveEverSeenInputNamePopup()) return false;
    // The name popup belongs to the teams' screens; until the game has it, nothing is offered.
    if (!IsPopupBuilt(kInputNamePopup)) return false;
    return !platform::band::TeamDBController::Instance().IsMyUserExist();
}

void VardaRaceProgressPopup::OnClickSubmitCheat() {
    StartRoutine(SubmitCheat());
}

host::Task<> VardaRaceProgressPopup::SubmitCheat() {
    host::Ref<VardaRaceData> data;
    {
        // One hold covers both the submit and the fetch, and its scope releases it even if either
        // throws.
        const auto lock = foundation::ScreenMultiLock::Hold();
        co_await VardaRaceManager::Instance().Submit();
        data = co_await VardaRaceHelper::GetVardaRaceDataAsync(false);
    }
    VardaRaceManager& race = VardaRaceManager::Instance();
    race.ResetProgressInLevel();
    if (const VardaRaceItemData* mine =
            data ? VardaRaceDataHelper::GetMyItemData(data->LeaderboardData) : nullptr)
        race.PrevRank = mine->Rank();
    // Runs the whole drawing again on the open popup; the lanes fly on from the scores they last
    // stored.
    if (data) StartRoutine(SetData(data));
}

}  // namespace game
