/*
 * Puts a timed race in front of the player in three places: a side bar icon, an enter popup and a
 * slide-in panel, and turns taps there into joins and follow-up popups. Race data comes from
 * VardaRaceHelper's fetches; the icon also redraws from the manager's OnRedraw, which the popup
 * and the panel emit, while the panel draws from the helper's data notice. In each view the
 * leaderboard state (not joined, progressing, finished) picks what is drawn. VardaRaceManager
 * holds what outlives a single view: the previous rank, the progress gained in levels and the
 * season number. Each view owns a cancellation source whose token its fetches and joins carry.
 */
#include "game/competitive/race_entry.h"

#include <fmt/format.h>

#include <algorithm>
#include <any>

#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/time/countdown_timers.h"
#include "game/competitive/race_manager.h"
#include "game/competitive/race_parts.h"
#include "game/competitive/race_popups.h"
#include "game/competitive/race_progress.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/status/status_overlay.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/page/page_cover.h"
#include "ui/popup/popup_manager.h"
#include "ui/widgets/small_widgets.h"
#include "ui/widgets/speech_bubble.h"

namespace game {

namespace {

using foundation::Debugger;
using Token = host::CancellationToken;

using race_parts::kHowToPlayPopup;
using race_parts::Reveal;
using race_parts::TimerTo;

// The race's tutorial points at the enter popup's how-to-play button while it stands on the
// stack; the popup refuses the back key meanwhile, so the tutorial never points at a closed door.
bool TutorialRuns() {
    return ui::PopupManager::Instance().Find("RaceTutorialPopup") != nullptr;
}

}  // namespace

// ---- VardaRaceButton

bool VardaRaceButton::CanShow() const {
    return VardaRaceManager::IsAvailable();
}

// Listens to clicks and to OnRedraw before the first fetch starts, so a redraw sent while the
// fetch is under way reaches the icon too. The callbacks hold a handle and test it before use.
// OnDestroy undoes the view registration and both subscriptions.
void VardaRaceButton::Start() {
    // The prefab's references are bound by now.
    ClearDraw();
    gainHandler_ = host::Handle<VardaRaceGainHandler>(GetNode().GetComponent<VardaRaceGainHandler>());
    if (gainHandler_) gainHandler_->AddHandler(*this);
    VardaRaceManager::Instance().AddView(*this);
    Debugger::Assert(static_cast<bool>(button), "VardaRaceSceneBanner :: Start : button is null");
    host::Handle<VardaRaceButton> self(this);
    if (button)
        clicked_ = button->onClick.Connect([self] {
            if (self) self->OnClickBanner();
        });
    cts_ = host::CancellationSource();
    redraw_ = VardaRaceManager::Instance().OnRedraw.Connect([self](host::Ref<VardaRaceData> data) {
        if (self) self->SetData(std::move(data));
    });
    StartRoutine(Fetch(cts_.Token()));
    ShowIcon(false);
    if (animatorNormal) animatorNormal->SetLocalScale(glm::vec3(1));
    SetEventIcon(animatorNormal);
    Reveal(talkbox, false);
}

// The bubble's scale tween is killed along with hiding it, so no tween goes on working on a bubble
// that is off.
void VardaRaceButton::OnDisable() {
    if (!talkbox) return;
    host::Tween::KillTarget(*talkbox);
    talkbox->SetActive(false);
}

void VardaRaceButton::OnDestroy() {
    clicked_.Reset();
    VardaRaceManager::Instance().RemoveView(*this);
    redraw_.Reset();
    cts_.Cancel();
    // The rank at leaving becomes the rank the next icon compares with. Leave at rank 2, play a
    // level, come back at rank 3: SetData still shows 2 while the gain is pending, and TalkLine
    // then sees 2 against 3.
    VardaRaceManager::Instance().PrevRank = VardaRaceManager::CurrentRank();
}

// The icon stays dark until SetData gets usable data. An unregistered player gets no fetch at all,
// so nothing here lights it again.
void VardaRaceButton::Redraw() {
    ShowIcon(false);
    cts_ = host::CancellationSource();
    StartRoutine(Fetch(cts_.Token()));
}

host::Task<> VardaRaceButton::Fetch(Token token) {
    if (!VardaRaceHelper::IsRegistered()) co_return;
    host::Ref<VardaRaceData> data = co_await VardaRaceHelper::GetVardaRaceDataAsync(true, token);
    // The answer may arrive after OnDestroy has cancelled the token; without this test it would
    // draw into an icon that is going away.
    if (!token.IsCancellationRequested()) SetData(data);
}

void VardaRaceButton::ShowIcon(bool shown) {
    host::Node* target = iconRoot ? iconRoot.Get() : nullptr;
    if (target) target->SetActive(shown);
}

void VardaRaceButton::ClearDraw() {
    Reveal(timer, false);
    SetText(rankTMP, "");
}

// Redraws the whole icon from one snapshot. Null data, or a race that cannot show, returns before
// anything is touched, so the icon and the stored raceData_ stay as they were.
void VardaRaceButton::SetData(host::Ref<VardaRaceData> data) {
    Debugger::Assert(static_cast<bool>(timer), "VardaRaceSceneBanner :: SetData : timer is null");
    Debugger::Assert(static_cast<bool>(rankTMP), "VardaRaceSceneBanner :: SetData : rankTMP is null");
    if (!data) {
        Debugger::LogAssert("VardaRaceSceneBanner :: SetData : Invalid vardaRaceData");
        return;
    }
    if (!CanShow()) return;
    raceData_ = data;
    VardaRaceManager& race = VardaRaceManager::Instance();
    const LeaderBoardState state = VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData);
    if (state == LeaderBoardState::NotJoined) {
        if (VardaRaceDataHelper::IsJoinAble(data->RankingDocument)) {
            ShowIcon(true);
            SetEventIcon(animatorNormal);
            if (timer) {
                timer->GetNode().SetActive(true);
                // Before joining, the count-down runs to the last time to join; once in the race
                // it runs to the race's end.
                timer->SetTimer(TimerTo(data->RankingDocument->lastTimeToJoin));
            }
            SetText(rankTMP, "-");
        } else {
            ShowIcon(false);
        }
    } else {
        myItemData_ = host::Ref<VardaRaceItemData>(VardaRaceDataHelper::GetMyItemData(data->LeaderboardData));
        Debugger::Assert(static_cast<bool>(myItemData_),
                         "VardaRaceSceneBanner :: SetData : myItemData is null");
        ShowIcon(true);
        SetEventIcon(animatorDash);
        if (timer && data->RankingDocument) {
            timer->GetNode().SetActive(true);
            timer->SetTimer(TimerTo(data->RankingDocument->endTime));
        }
        if (myItemData_) VardaRaceManager::SetCurrentRank(myItemData_->Rank());
        // While a gain from levels is still to be played, the label keeps the old rank. With
        // PrevRank 4 and a current rank of 2 it reads "4" when CurrentProgressInGame is 1 and "2"
        // when it is 0. A rank below 1 reads "-".
        const int shown = race.CurrentProgressInGame < 1 ? VardaRaceManager::CurrentRank() : race.PrevRank;
        SetText(rankTMP, shown < 1 ? "-" : fmt::to_string(shown));
    }
    // The normal background goes on first and CheckOpen may then replace it and the rank text, so
    // this order also clears an "OPEN" look left by an earlier draw.
    SetSprite(background, FindSprite(kNormalBackground));
    // With a gain pending, "OPEN" is held back here; AfterGain makes the same check once the gain
    // has played.
    if (race.CurrentProgressInGame == 0) CheckOpen(*data);
}

void VardaRaceButton::CheckOpen(const VardaRaceData& data) {
    if (!VardaRaceDataHelper::HasRewardWaiting(data)) return;
    SetSprite(background, FindSprite(kOpenBackground));
    SetText(rankTMP, "OPEN");
}

// Shows one icon at a time by turning all three off first. The normal icon's scale goes back to 1
// because ShowEventIcon shrinks it to 0, and it would otherwise come back invisible.
void VardaRaceButton::SetEventIcon(const host::Handle<host::Node>& icon) {
    if (animatorNormal) animatorNormal->SetLocalScale(glm::vec3(1));
    Reveal(animatorNormal, false);
    Reveal(animatorDash, false);
    Reveal(animatorWarning, false);
    Reveal(icon, true);
}

void VardaRaceButton::ShowEventIcon(const host::Handle<host::Node>& icon) {
    SetEventIcon(icon);
    if (!icon) return;
    icon->SetLocalScale(glm::vec3(0));
    // Both tweens are inserted at 0, so they run side by side and the swap lasts 0.3 s, the longer
    // of the two. OutBack carries the new icon a little past full size before it settles.
    host::Sequence swap;
    if (animatorNormal) swap.Insert(0, host::Tween::Scale(*animatorNormal, 0.0f, 0.2));
    swap.Insert(0, host::Tween::Scale(*icon, 1.0f, 0.3).Ease(host::Ease::OutBack));
    swap.Target(GetNode());
}

bool VardaRaceButton::CanAnimation() {
    return VardaRaceManager::Instance().CurrentProgressInGame > 0;
}

int VardaRaceButton::GetCurrentProgressInGame() {
    return VardaRaceManager::Instance().CurrentProgressInGame;
}

// The "progress" of this view is the player's rank, not a score; 0 means no row of the player's is
// held yet.
int VardaRaceButton::GetCurrentProgress() {
    return myItemData_ ? myItemData_->Rank() : 0;
}

// A rank has no maximum to fill towards, so a caller that asks for one gets an exception instead
// of a made-up number.
int VardaRaceButton::GetMaxProgress() {
    throw std::logic_error("VardaRaceButton :: GetMaxProgress : the race has no gauge");
}

// The animation runs as the gain handler's own routine and the task returned is already done, so
// awaiting this call does not wait for the animation to end.
host::Task<> VardaRaceButton::GainAnimation() {
    if (gainHandler_) gainHandler_->StartRoutine(gainHandler_->GainWithAnimation());
    return host::Task<>::Done();
}

void VardaRaceButton::OnComplete() {
    StartRoutine(AfterGain());
}

// The order matters. SetTalkbox reads PrevRank, so PrevRank may only be overwritten after it:
// going from 2 to 3, an early write would compare 3 with 3 and lose the overtaken line. The level
// progress is reset last, after which SetData shows the current rank again.
host::Task<> VardaRaceButton::AfterGain() {
    if (raceData_) CheckOpen(*raceData_);
    co_await host::Delay(0.4);
    VardaRaceManager& race = VardaRaceManager::Instance();
    if (myItemData_) {
        SetTalkbox(myItemData_->Rank(), myItemData_->Score());
        race.PrevRank = myItemData_->Rank();
    }
    race.ResetProgressInLevel();
}

// The first match wins, so news about rank beats news about score: from rank 1 to 3 with score 14
// says the overtaken line, not the speed-up one. A previous rank below 1 means there is nothing to
// compare, and neither rank line is said.
std::string VardaRaceButton::TalkLine(bool finished, int prevRank, int rank, int score) {
    if (finished) return "";
    if (prevRank >= 1 && prevRank < rank) return kOvertakenText;
    if (rank == 1 && prevRank >= 2) return kLeadText;
    // Both scores are matched exactly, so a score of 13 says nothing unless the rank changed in a
    // way the lines above catch.
    if (score == 14) return kSpeedUpText;
    if (score == 12) return kCloseText;
    return "";
}

void VardaRaceButton::SetTalkbox(int rank, int score) {
    const bool finished = raceData_ && VardaRaceDataHelper::GetLeaderBoardState(raceData_->LeaderboardData) ==
                                           LeaderBoardState::Finished;
    const int prevRank = VardaRaceManager::Instance().PrevRank;
    std::string line = TalkLine(finished, prevRank, rank, score);
    if (line.empty()) return;
    StartRoutine(ShowTalkbox(std::move(line)));
}

host::Task<> VardaRaceButton::ShowTalkbox(std::string line) {
    const Token token = cts_.Token();
    const int said = ++linesSaid_;
    // Said where the player sees it: not behind a popup or an ad, and up for its whole time in
    // sight.
    co_await ui::PageCover::WaitUncovered(token);
    // The wait can be long, so the bubble is looked up again after it. Text and warning icon are
    // also set only now, which keeps the icon's swap in step with the bubble.
    if (!talkbox) co_return;
    SetText(talkboxText, line);
    if (line == kOvertakenText) ShowEventIcon(animatorWarning);
    host::Node& bubble = *talkbox;
    bubble.SetActive(true);
    // Beside the icon, or above it where another word on the page or a banner stands there.
    if (auto* speech = bubble.GetComponent<ui::SpeechBubble>()) speech->PlaceClear();
    bubble.SetLocalScale(glm::vec3(0.5f));
    host::Tween::Scale(bubble, 1.0f, 0.3).Ease(host::Ease::OutBack).Target(bubble);
    co_await ui::PageCover::SeenFor(kTalkSeconds, token);
    // A line said since has taken the bubble over for its own time.
    if (talkbox && said == linesSaid_) talkbox->SetActive(false);
}

void VardaRaceButton::OnClickBanner() {
    VardaRaceHelper::PlayButtonSound();
    StartRoutine(ClickBannerAsync());
}

host::Task<> VardaRaceButton::ClickBannerAsync() {
    if (!foundation::DeviceNetwork::Instance().isAvailable()) {
        ShowToast(kOfflineText);
        co_return;
    }
    // Taken from the manager at the time of the tap rather than from raceData_, which SetData
    // leaves alone when the race cannot show.
    host::Ref<VardaRaceData> data = VardaRaceManager::Instance().Data;
    if (!data) {
        Debugger::LogAssert("VardaRaceSceneBanner :: ClickBannerAsync : Invalid vardaRaceData");
        co_return;
    }
    ui::PopupManager& popups = ui::PopupManager::Instance();
    switch (VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData)) {
        case LeaderBoardState::NotJoined:
            // The "bannericon" string travels as the popup's where_ and ends up in JoinedLog,
            // telling from which place a join was made.
            popups.Show(VardaRaceEnterPopup::kName,
                        ui::HandlerParam(VardaRaceEnterPopup::Parameter{data, "bannericon"}));
            break;
        case LeaderBoardState::Progressing:
            popups.Show(VardaRaceProgressPopup::kName, ui::HandlerParam(data));
            break;
        case LeaderBoardState::Finished:
            Debugger::Assert(data->ReceiveRewardResult.has_value(),
                             "VardaRaceSceneBanner :: ClickBannerAsync : Invalid rewardResult");
            (void)co_await popups.ShowAsync(VardaRaceProgressPopup::kName, ui::HandlerParam(data));
            break;
    }
}

// ---- VardaRaceEnterPopup

std::string VardaRaceEnterPopup::RestartImageName(int finishedRank) {
    // Ranks 1 to 3 have a picture each, padded to two digits: rank 2 gives
    // "img_race_illust_restart2_02". Every other value, 0 included, shares the "_04" picture.
    return finishedRank >= 1 && finishedRank <= 3
               ? fmt::format("img_race_illust_restart2_{:02d}", finishedRank)
               : "img_race_illust_restart2_04";
}

// Quit and how-to-play keep one action for the popup's life and are connected here. The confirm
// button changes its action with the mode, so SetConfirm connects it.
void VardaRaceEnterPopup::Start() {
    BasePopupHandler::Start();
    host::Handle<VardaRaceEnterPopup> self(this);
    if (quitButton)
        buttons_ += quitButton->onClick.Connect([self] {
            if (self) self->OnClickQuit();
        });
    if (howToPlayButton)
        buttons_ += howToPlayButton->onClick.Connect([self] {
            if (self) self->OnClickInfo();
        });
}

void VardaRaceEnterPopup::OnDestroy() {
    buttons_.Clear();
    confirm_.Reset();
    BasePopupHandler::OnDestroy();
}

void VardaRaceEnterPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // A parameter of another type ends the set-up here, before a source is made or a mode chosen.
    const auto* parameter = std::any_cast<Parameter>(&param);
    if (!parameter) return;
    where_ = parameter->where;
    // Must come before SetData, which hands this source's token to the timer callback.
    cts_ = host::CancellationSource();
    // A join cut off by leaving returns with connecting_ still true. Clearing it here gives the
    // buttons and the back key back if the popup is entered again.
    ShowConnecting(false);
    SetupUI(imageOpen);
    host::Ref<VardaRaceData> data = parameter->vardaRaceData;
    // The season number is stored before SetData asks the manager for the season's restart count.
    if (data && data->RankingDocument)
        VardaRaceManager::SetCurrentSeasonNumber(data->RankingDocument->seasonNumber);
    SetData(data);
    VardaRaceManager::Instance().OnRedraw.Emit(data);
}

void VardaRaceEnterPopup::SetData(const host::Ref<VardaRaceData>& data) {
    // Stays false without a ranking document, so missing data ends in the closed mode unless the
    // leaderboard hands on to the progress popup.
    bool joinable = false;
    if (data && data->RankingDocument) {
        joinable = data->RankingDocument->isJoinable;
        if (timer) {
            timer->GetNode().SetActive(true);
            timer->SetTimer(TimerTo(data->RankingDocument->lastTimeToJoin));
            host::Handle<VardaRaceEnterPopup> self(this);
            const Token token = cts_.Token();
            // Runs when the last time to join passes while the popup is open. The token belongs to
            // this opening and is cancelled by OnWillLeave.
            timer->callback = [self, token] {
                if (self) self->StartRoutine(self->ShowCloseAsync(token));
            };
        }
    } else {
        Reveal(timer, false);
    }
    const LeaderBoardState state =
        data ? VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData) : LeaderBoardState::NotJoined;
    Debugger::Info("RaceLeaderBoardState : {}, isJoinable : {}", static_cast<int>(state), joinable);
    ui::PopupManager& popups = ui::PopupManager::Instance();
    // Missing data counts as NotJoined, so *data is reached only when there is data. The progress
    // popup is queued before this one closes. A finished race without a waiting reward falls
    // through to the modes below.
    if (state == LeaderBoardState::Progressing ||
        (state == LeaderBoardState::Finished && VardaRaceDataHelper::HasRewardWaiting(*data))) {
        popups.Queue(VardaRaceProgressPopup::kName, ui::HandlerParam(data));
        popups.Close();
        return;
    }
    // An unjoinable season wins over everything else. Otherwise a restart count of 0 shows the
    // first-start mode and 1 or more shows the restart mode.
    if (!joinable)
        ShowClose();
    else if (VardaRaceManager::CurrentSeasonRestartCount() < 1)
        ShowOpen();
    else
        ShowRestart();
}

void VardaRaceEnterPopup::SetupUI(const host::Handle<host::Node>& image) {
    Reveal(imageOpen, false);
    Reveal(imageRestart, false);
    Reveal(imageClose, false);
    Reveal(image, true);
}

// The old subscription is dropped before the new one is made, so a press runs one action. When the
// join time runs out, the same button goes from OnClickStartButton to OnClickQuit, and a leftover
// connection would still start a join.
void VardaRaceEnterPopup::SetConfirm(const char* label, void (VardaRaceEnterPopup::*action)()) {
    SetText(confirmButtonTMP, label);
    confirm_.Reset();
    if (!confirmButton) return;
    host::Handle<VardaRaceEnterPopup> self(this);
    confirm_ = confirmButton->onClick.Connect([self, action] {
        if (self) ((*self).*action)();
    });
}

void VardaRaceEnterPopup::ShowOpen() {
    mode_ = Mode::Open;
    SetupUI(imageOpen);
    if (openAnimator) openAnimator->Play("characterMove");
    SetText(descriptionTMP1, FirstStartDescription1);
    // MaxScore fills the {0} in the text. fmt::runtime puts off checking the pattern until the
    // call, so a malformed text throws when the popup opens rather than failing the build.
    SetText(descriptionTMP2, fmt::format(fmt::runtime(FirstStartDescription2), VardaRaceHelper::MaxScore()));
    SetConfirm(StartButton, &VardaRaceEnterPopup::OnClickStartButton);
}

void VardaRaceEnterPopup::ShowRestart() {
    mode_ = Mode::Restart;
    SetupUI(imageRestart);
    // Picture and headline follow the same rank: 3 gives the "_03" picture with
    // "Congratulations!", 4 gives "_04" with "Cheer up!".
    const int finished = VardaRaceManager::FinishedRank();
    SetSprite(imageRestartImage, FindSprite(RestartImageName(finished)));
    SetText(descriptionTMP1, finished < 4 ? RestartDescription1_1 : RestartDescription1_2);
    SetText(descriptionTMP2, RestartDescription2);
    SetConfirm(StartButton, &VardaRaceEnterPopup::OnClickStartButton);
}

// Reached from SetData and from the timer through ShowCloseAsync, so it resets everything the
// earlier mode set: picture, both texts, and the confirm button, which now closes the popup.
void VardaRaceEnterPopup::ShowClose() {
    mode_ = Mode::Close;
    SetupUI(imageClose);
    if (flagAnimator) flagAnimator->Play("on");
    SetText(descriptionTMP1, CloseRaceDescription1);
    SetText(descriptionTMP2, CloseRaceDescription2);
    SetConfirm(CloseButton, &VardaRaceEnterPopup::OnClickQuit);
    VardaRaceManager::Instance().EndedLog();
}

host::Task<> VardaRaceEnterPopup::ShowCloseAsync(Token token) {
    // The last time to join has passed: a join under way ends first, then the ended mode shows.
    co_await host::WaitUntil([this] { return !connecting_; }, token);
    ShowClose();
}

// connecting_ is the popup's one guard during a join: while it is set, start, quit and the back
// key do nothing and ShowCloseAsync waits. Every path of Join that leaves the popup open has to
// clear it.
void VardaRaceEnterPopup::ShowConnecting(bool connecting) {
    connecting_ = connecting;
    Reveal(confirmButton, !connecting);
    Reveal(buffering, connecting);
}

void VardaRaceEnterPopup::OnClickStartButton() {
    VardaRaceHelper::PlayButtonSound();
    if (connecting_) return;
    StartRoutine(Join(cts_.Token()));
}

// Joins, fetches the group and hands on to the next popups. The token is tested after each wait
// because the popup may have left meanwhile, and a late answer must not queue or close popups on
// whatever screen is up by then.
host::Task<> VardaRaceEnterPopup::Join(Token token) {
    ShowConnecting(true);
    const JoinResultType result = co_await VardaRaceHelper::JoinAsync(token);
    if (token.IsCancellationRequested()) co_return;
    // AlreadyJoined is as good as Success here: the player is in a group, so the fetch below can
    // go on to show it.
    if (result != JoinResultType::Success && result != JoinResultType::AlreadyJoined) {
        ShowConnecting(false);
        ShowToast(JoinFailText);
        co_return;
    }
    host::Ref<VardaRaceData> data;
    {
        // The screen lock lives only in this block, so it is let go as soon as the fetch ends,
        // also when the fetch throws, and before any popup is queued.
        const auto lock = foundation::ScreenMultiLock::Hold();
        data = co_await VardaRaceHelper::GetVardaRaceDataAsync(true, token);
    }
    if (token.IsCancellationRequested()) co_return;
    VardaRaceManager::Instance().JoinedLog(where_);
    ShowConnecting(false);
    ui::PopupManager& popups = ui::PopupManager::Instance();
    // The searching popup needs at least two rows in the group; with one row the progress popup
    // comes straight away.
    if (data && data->LeaderboardData && data->LeaderboardData->itemDatas.size() >= 2)
        popups.Queue(VardaRaceSearchingPopup::kName);
    popups.Queue(VardaRaceProgressPopup::kName, ui::HandlerParam(data));
    popups.Close();
}

void VardaRaceEnterPopup::OnClickQuit() {
    VardaRaceHelper::PlayButtonSound();
    if (connecting_) return;
    ui::PopupManager::Instance().Close();
}

void VardaRaceEnterPopup::OnClickInfo() {
    VardaRaceHelper::PlayButtonSound();
    if (IsPopupBuilt(kHowToPlayPopup)) ui::PopupManager::Instance().Show(kHowToPlayPopup);
}

bool VardaRaceEnterPopup::CanEscape() const {
    return !connecting_ && !TutorialRuns() && BasePopupHandler::CanEscape();
}

// Cancelling stops the popup's own work. The redraw is started among the popup manager's tasks and
// takes no token, so leaving does not stop it.
void VardaRaceEnterPopup::OnWillLeave() {
    cts_.Cancel();
    ui::PopupManager::Instance().Tasks().Start(RedrawAfterLeaving());
}

// Uses none of the popup's fields, and should stay that way, since it may resume after the popup
// has gone.
host::Task<> VardaRaceEnterPopup::RedrawAfterLeaving() {
    host::Ref<VardaRaceData> data = co_await VardaRaceHelper::GetVardaRaceDataAsync(false);
    VardaRaceManager::Instance().OnRedraw.Emit(data);
}

// ---- the banner

void VardaRacePopupBannerInfo::SetButtonAction(std::function<void()> action) {
    // ShowStart sets the action anew each time it draws; dropping the old one first keeps a press
    // from counting more than once, and also clears it when there is no button.
    clicked_.Reset();
    if (button) clicked_ = button->onClick.Connect(std::move(action));
}

void VardaRacePopupBannerInfo::SetText(const std::string& text) {
    // The qualifier is needed: inside this class a plain SetText finds the one-argument member and
    // hides the free function.
    game::SetText(textTMP, text);
}

void VardaRacePopupBannerInfo::ShowConnecting(bool connecting) {
    Reveal(button, !connecting);
    Reveal(buffering, connecting);
}

void VardaRacePopupBannerUser::SetName(const std::string& name) {
    SetText(nameText, name);
}

void VardaRacePopupBannerUser::SetScore(int score, int maxScore) {
    // The score shown is capped at the goal: 17 with a maximum of 15 reads "15/15".
    SetText(scoreText, fmt::format("{}/{}", std::min(score, maxScore), maxScore));
}

void VardaRacePopupBannerUser::SetTheme(bool isMyData) {
    Reveal(me, isMyData);
    Reveal(meCharacter, isMyData);
    Reveal(other, !isMyData);
    Reveal(otherCharacter, !isMyData);
    const glm::vec4 colour = isMyData ? green : brown;
    if (nameText) nameText->SetColour(colour);
    if (scoreText) scoreText->SetColour(colour);
}

// Lays the group out as a row behind the goal line, matching view i to leaderboard row i. Racers
// who have finished are drawn past the line, and the line itself is moved back to make room for
// them.
void VardaRacePopupBannerProgress::SetData(const std::optional<LeaderboardData>& leaderboard) {
    if (!leaderboard) {
        Debugger::Warning("VardaRacePopupBannerProgress :: SetData : groupDataArray is not valid");
        return;
    }
    if (bannerUserList.empty())
        for (VardaRacePopupBannerUser* user :
             GetNode().GetComponentsInChildren<VardaRacePopupBannerUser>(true))
            bannerUserList.emplace_back(user);
    // The prefab's positions are measured once, before anything is moved. The code below shifts
    // rows and line, so measuring again on a later call would take the shifted places as the
    // starting ones and drift further each time.
    if (!updated_ && bannerUserList.size() >= 2 && bannerUserList[0] && bannerUserList[1] && goalLine) {
        rank1UserPosX_ = bannerUserList[0]->GetNode().LocalPosition().x;
        rank2UserPosX_ = bannerUserList[1]->GetNode().LocalPosition().x;
        goalLinePosX_ = goalLine->LocalPosition().x;
        updated_ = true;
    }
    const float step = rank1UserPosX_ - rank2UserPosX_;
    float line = goalLinePosX_;
    const int goal = VardaRaceHelper::MaxScore();
    for (std::size_t i = 0; i < bannerUserList.size(); ++i) {
        VardaRacePopupBannerUser* view = bannerUserList[i].Get();
        if (!view) continue;
        // A view with no row behind it is switched off, so a group smaller than the list leaves no
        // stale racers.
        if (i >= leaderboard->itemDatas.size() || !leaderboard->itemDatas[i]) {
            view->GetNode().SetActive(false);
            continue;
        }
        const platform::varda::VardaItemData& row = *leaderboard->itemDatas[i];
        view->GetNode().SetActive(true);
        view->SetName(row.Name());
        view->SetScore(row.Score(), goal);
        view->SetTheme(VardaRaceDataHelper::IsMyItemData(row));
        const float n = static_cast<float>(i);
        // Racers still running stand one step apart. With the first two views at 100 and 40 the
        // step is 60, so the third (n = 2) goes to 100 - 120 = -20.
        float x = rank1UserPosX_ - step * n;
        if (row.Score() >= goal) {
            x = (goalLinePosX_ - step * (n + 1)) + (goalLinePosX_ - rank1UserPosX_);
            line = goalLinePosX_ - step * (n + 1);
        }
        glm::vec3 position = view->GetNode().LocalPosition();
        position.x = x;
        view->GetNode().SetLocalPosition(position);
    }
    if (goalLine) {
        glm::vec3 position = goalLine->LocalPosition();
        position.x = line;
        goalLine->SetLocalPosition(position);
    }
}

void VardaRacePopupBanner::OnEnable() {
    cts_ = host::CancellationSource();
    HideAll();
    host::Handle<VardaRacePopupBanner> self(this);
    // Must be connected before Fetch starts: Fetch throws its own result away and leaves the
    // drawing to this notice.
    called_ = VardaRaceHelper::OnVardaRaceDataCalled().Connect([self](host::Ref<VardaRaceData> data) {
        if (self) self->SetData(std::move(data));
    });
    StartRoutine(Fetch(cts_.Token()));
}

// Dropping the subscription stops redraws while the panel is off; OnEnable makes a new one
// together with a new source.
void VardaRacePopupBanner::OnDisable() {
    called_.Reset();
    cts_.Cancel();
}

host::Task<> VardaRacePopupBanner::Fetch(Token token) {
    if (!VardaRaceHelper::IsRegistered()) co_return;
    host::Ref<VardaRaceData> data = co_await VardaRaceHelper::GetVardaRaceDataAsync(false, token);
    // The fetch's own notice has drawn it already; a cancelled one draws nothing.
    (void)data;
}

void VardaRacePopupBanner::HideAll() {
    Reveal(bg, false);
    Reveal(titleBg, false);
    Reveal(raceStart, false);
    Reveal(raceProgress, false);
    Reveal(raceFinish, false);
    Reveal(raceOver, false);
    // Parks the panel low so that ShowBannerTween can slide it in. The Show methods hide
    // everything first, so each redraw starts again from here.
    if (root) root->EnsureRect().anchoredPosition = {0, -460};
}

void VardaRacePopupBanner::ShowBannerTween() {
    if (!root) return;
    host::Node& node = *root;
    const glm::vec2 at = node.EnsureRect().anchoredPosition;
    // Keeps x and moves only y, from -460 to -120 after HideAll, a rise of 340 in 0.35 s with a
    // slight overshoot.
    host::Tween::AnchorMove(node, {at.x, -120}, 0.35).Ease(host::Ease::OutBack, 1).Target(node);
}

void VardaRacePopupBanner::SetData(host::Ref<VardaRaceData> data) {
    // Until the tutorial popup has been seen, or while the race is not available, the panel stays
    // as it is; after OnEnable that means hidden.
    if (!data || !VardaRaceManager::IsAvailable() || !VardaRaceManager::HaveEverSeenTutorialPopup()) return;
    bool joinable = false;
    if (data->RankingDocument) {
        VardaRaceManager::SetCurrentSeasonNumber(data->RankingDocument->seasonNumber);
        joinable = data->RankingDocument->isJoinable;
    }
    switch (VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData)) {
        case LeaderBoardState::Finished:
            if (VardaRaceDataHelper::HasRewardWaiting(*data))
                ShowFinish();
            else
                ShowOver();
            break;
        case LeaderBoardState::Progressing:
            ShowProgress(data->LeaderboardData);
            break;
        case LeaderBoardState::NotJoined:
            // Not joined and no longer joinable draws nothing, so no invitation appears for a race
            // that cannot be entered. When it does appear, the side bar icon is redrawn from the
            // same data.
            if (joinable) {
                ShowStart();
                VardaRaceManager::Instance().OnRedraw.Emit(data);
            }
            break;
    }
}

void VardaRacePopupBanner::ShowStart() {
    HideAll();
    Reveal(bg, true);
    Reveal(titleBg, true);
    if (raceStart) {
        host::Handle<VardaRacePopupBanner> self(this);
        raceStart->SetButtonAction([self] {
            if (self) self->OnClickStart();
        });
        raceStart->SetText(StartDescription);
        raceStart->GetNode().SetActive(true);
    }
    ShowBannerTween();
}

void VardaRacePopupBanner::ShowProgress(const std::optional<LeaderboardData>& leaderboard) {
    HideAll();
    Reveal(bg, true);
    Reveal(titleBg, true);
    if (raceProgress) {
        raceProgress->GetNode().SetActive(true);
        raceProgress->SetData(leaderboard);
    }
    ShowBannerTween();
}

void VardaRacePopupBanner::ShowFinish() {
    HideAll();
    Reveal(bg, true);
    Reveal(titleBg, true);
    Reveal(raceFinish, true);
    ShowBannerTween();
}

void VardaRacePopupBanner::ShowOver() {
    HideAll();
    Reveal(bg, true);
    Reveal(titleBg, true);
    Reveal(raceOver, true);
    ShowBannerTween();
}

void VardaRacePopupBanner::OnClickStart() {
    VardaRaceHelper::PlayButtonSound();
    StartRoutine(Join(cts_.Token()));
    // Starting from the panel also marks the enter popup as seen, although that popup is not
    // opened on this path.
    VardaRaceManager::SetHaveEverSeenEnterPopup(true);
}

// raceStart is tested again after each wait, since it may have gone in the meantime. The popups
// are awaited one after the other, so the panel turns to the progress view only after both calls
// have finished.
host::Task<> VardaRacePopupBanner::Join(Token token) {
    if (raceStart) raceStart->ShowConnecting(true);
    const JoinResultType result = co_await VardaRaceHelper::JoinAsync(token);
    if (token.IsCancellationRequested()) co_return;
    // Only Success goes on from here; every other result, AlreadyJoined included, brings the Start
    // button back and is logged with its number.
    if (result != JoinResultType::Success) {
        if (raceStart) raceStart->ShowConnecting(false);
        Debugger::LogAssert(
            fmt::format("VardaRacePopupBanner Unhandled JoinResultType {}", static_cast<int>(result)));
        co_return;
    }
    host::Ref<VardaRaceData> data;
    {
        const auto lock = foundation::ScreenMultiLock::Hold();
        data = co_await VardaRaceHelper::GetVardaRaceDataAsync(true, token);
    }
    VardaRaceManager::Instance().JoinedLog(where);
    if (raceStart) raceStart->ShowConnecting(false);
    ui::PopupManager& popups = ui::PopupManager::Instance();
    if (data && data->LeaderboardData && data->LeaderboardData->itemDatas.size() >= 2)
        (void)co_await popups.ShowAsync(VardaRaceSearchingPopup::kName);
    (void)co_await popups.ShowAsync(VardaRaceProgressPopup::kName, ui::HandlerParam(data));
    // ShowProgress hides everything itself, so this call counts when the fetch brought no data:
    // the invitation goes and the panel stays hidden.
    HideAll();
    if (data) ShowProgress(data->LeaderboardData);
}

}  // namespace game
