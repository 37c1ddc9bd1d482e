/*
 * Keeps a count of wins in a row and the values its views last showed in player prefs, and drives
 * a side bar button, a popup and a hanging bag from them. AddWinStreak and FailWinStreak write the
 * count together with the shown values and then log; a view has something to animate only while
 * its shown value is below the count. The button and the hanging bag share one shown value, so
 * whichever records it first leaves the other nothing to play, while the popup has its own.
 * InstallWinStreak connects all this to the prefab registry and to the board's rules.
 */
#include "game/events/win_streak/win_streak.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "custom/rules/entities/pieces.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/play_hooks.h"
#include "custom/rules/steps/booster_steps.h"
#include "foundation/config/game_constants.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/utility/random.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/events/win_streak/win_streak_tutorial.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/ready_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/main_page.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "platform/analytics/analytics.h"
#include "ui/page/page_cover.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/screen/extensions.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

// The quoted names are the keys the values are stored under, so changing one loses what a player
// already has. The code reads the streak through CurrentWinStreak rather than from here, because
// only that applies the unlock rule.
const foundation::IntPlayerPrefs kStreak{"CURRENT_WIN_STREAK_COUNT"};
// May stand above the streak: losing a streak of 2 leaves 2 here and 0 in the streak until the
// popup next opens.
const foundation::IntPlayerPrefs kShownOnPopup{"WIN_STREAK_LAST_SHOWN_PROGRESS_ON_POPUP"};
const foundation::IntPlayerPrefs kShownOnButton{"WIN_STREAK_LAST_SHOWN_PROGRESS_ON_BUTTON"};
const foundation::IntPlayerPrefs kSeenTutorial{"WIN_STREAK_HAVE_EVER_SEEN_TUTORIAL"};
const foundation::IntPlayerPrefs kShownOpenPopup{"WIN_STREAK_DID_SHOW_OPEN_POPUP"};

// The streak as the board's rules read it.
class WinStreakSource : public custom::IWinStreakSource {
  public:
    // Goes through the gated getter, so the board also reads 0 while the feature is locked.
    int CurrentWinStreak() const override { return WinStreakController::CurrentWinStreak(); }
};

int Clamp(int value) {
    return std::clamp(value, 0, WinStreakController::kMaxWinStreak);
}

}  // namespace

// ---- the rules

bool WinStreakController::IsAvailableLevel() {
    // With kUnlockLevel at 19 the test is index > 18: 18 is still locked, 19 opens it.
    return PlayerInfo::HighestClearedLevelIndex() > kUnlockLevel - 1;
}

int WinStreakController::CurrentWinStreak() {
    return IsAvailable() ? kStreak.Get() : 0;
}

// Stores even while the feature is locked; only reading is gated. Out-of-range input is pulled in,
// so 5 is kept as 3 and -1 as 0, which keeps the streak within the range the sprite names accept.
void WinStreakController::SetCurrentWinStreak(int value) {
    kStreak.Set(Clamp(value));
}

int WinStreakController::LastShownWinStreakOnPopup() {
    return kShownOnPopup.Get();
}

int WinStreakController::LastShownWinStreakOnButton() {
    return kShownOnButton.Get();
}

bool WinStreakController::HaveEverSeenTutorial() {
    return kSeenTutorial.Get() == 1;
}

bool WinStreakController::DidShowOpenPopup() {
    return kShownOpenPopup.Get() == 1;
}

void WinStreakController::OnFinishTutorial() {
    kSeenTutorial.Set(1);
}

void WinStreakController::ResetTutorial() {
    kSeenTutorial.Set(0);
}

void WinStreakController::OnShowOpenPopup() {
    kShownOpenPopup.Set(1);
}

// At the top streak nothing happens at all: no write, no log and no new animation.
void WinStreakController::AddWinStreak() {
    const int streak = CurrentWinStreak();
    if (!IsAvailable() || streak >= kMaxWinStreak) return;
    // Both shown values take the old streak before it goes up, which is what makes the views see a
    // gain. From 1, both become 1 and the streak 2, so 1 < 2 leaves an animation pending even if
    // an earlier one was never played.
    kShownOnButton.Set(streak);
    kShownOnPopup.Set(streak);
    SetCurrentWinStreak(streak + 1);
    WinStreakLogger::SendClearLog(streak);
}

// A streak already at 0 returns early, so losing several levels in a row logs a single failure.
void WinStreakController::FailWinStreak() {
    const int streak = CurrentWinStreak();
    if (!IsAvailable() || streak == 0) return;
    kShownOnPopup.Set(streak);
    SetCurrentWinStreak(0);
    // Lowered with the streak, so the next win animates the button from 0. Left at 2, it would
    // hide the gains to 1 and 2, since the check asks for shown < current.
    kShownOnButton.Set(0);
    WinStreakLogger::SendFailLog(streak);
}

void WinStreakController::OnAfterUpdatePopup() {
    kShownOnPopup.Set(CurrentWinStreak());
}

void WinStreakController::OnAfterShowButton() {
    kShownOnButton.Set(CurrentWinStreak());
}

// Streaks of 0 and 1, and values outside 0..3, give an empty list. At 2 the drawn bit picks the
// line's direction; at 3 the line is left RANDOM and the drawn bit goes unused.
std::vector<host::Ref<kestrova::Entity>> WinStreakController::GetBoosterEntitiesByStreakCount(
    int winStreakCount) {
    using kestrova::ColorIndex;
    using kestrova::LineDirection;
    // Drawn on every call, needed or not, so the general random source moves the same way.
    const bool vertical = foundation::SharedRandom().Next(0, 2) == 1;
    std::vector<host::Ref<kestrova::Entity>> entities;
    if (winStreakCount == 2) {
        entities.push_back(host::MakeRef<custom::CustomLinePiece>(
            ColorIndex::NO_COLOR, vertical ? LineDirection::VERTICAL : LineDirection::HORIZONTAL));
    } else if (winStreakCount == 3) {
        entities.push_back(
            host::MakeRef<custom::CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::RANDOM));
        entities.push_back(host::MakeRef<custom::CustomBombPiece>(ColorIndex::NO_COLOR));
    }
    return entities;
}

// Each call moves the shared random source by one draw through the booster list, so an extra call
// changes later random results. The move count is 1 at every streak, 0 included, so only
// streakCount tells whether there is a streak.
custom::WinStreakReward WinStreakController::GetCurrentReward() {
    const int streak = CurrentWinStreak();
    return {
        .streakCount = streak, .boosterEntities = GetBoosterEntitiesByStreakCount(streak), .moveCount = 1};
}

// Zero is valid here and names the empty streak's bag: 0 gives "icon_main_bag00", 2 gives
// "icon_main_bag02". The fixed "0" before the number relies on the maximum staying a single digit.
std::string WinStreakController::BadgeSpriteName(int progress) {
    if (progress < 0 || progress > kMaxWinStreak) return {};
    return "icon_main_bag0" + std::to_string(progress);
}

const host::render::Sprite* WinStreakController::GetBadgeSprite(int progress) {
    const std::string name = BadgeSpriteName(progress);
    return name.empty() ? nullptr : FindSprite(name);
}

std::string WinStreakController::BagSpriteName(int streak, SpriteType type) {
    if (streak < 1 || streak > kMaxWinStreak) return {};
    // The order follows the values of SpriteType, which index this array directly, so the two must
    // change together. Streak 2 with BagTopOpened (3) gives "trunk_2_open".
    static constexpr std::array<const char*, 4> kParts{"bottom_back", "bottom_front", "closed", "open"};
    return "trunk_" + std::to_string(streak) + "_" + kParts[static_cast<std::size_t>(type)];
}

void WinStreakController::SaveData(UserGlobalData& data) {
    // Saves the gated value, so a locked feature writes 0 whatever is stored locally.
    data.winStreak = CurrentWinStreak();
}

void WinStreakController::LoadData(const UserGlobalData& data) {
    // The streak is stored first because the two calls below copy it into the shown values. A
    // restored streak of 2 then has 2 as shown, and no view plays it as a fresh gain.
    SetCurrentWinStreak(data.winStreak);
    OnAfterShowButton();
    OnAfterUpdatePopup();
}

void WinStreakController::DebugSetCurrentWinStreak(int value) {
    if (!foundation::Define::IsTesting()) return;
    SetCurrentWinStreak(value);
    kShownOnButton.Set(value);
    kShownOnPopup.Set(value);
}

// ---- analytics

std::string WinStreakLogger::StageName() {
    // Both level indexes count from 0, so index 19 is written as 20. Without a play controller the
    // "@" stays at the end with nothing after it.
    const CurrentGameData& data = CurrentGameData::Get();
    if (const auto* controller = data.PlayController())
        return fmt::format("000_NORMAL/000_NORMAL/{}@{}", data.levelIndex + 1, controller->Author());
    return fmt::format("000_NORMAL/000_NORMAL/{}@", PlayerInfo::HighestAttemptedLevelIndex() + 1);
}

void WinStreakLogger::SendLog(bool isClear, int before) {
    using platform::analytics::ParamValue;
    // The streak after the change is read here, not passed in, so callers must store the new
    // streak before logging. A clear from 1 sends "clear", 2, 1; a loss from 3 sends "fail", 0, 3.
    platform::analytics::AnalyticsHelper::LogEvent(
        kEventName, {ParamValue(StageName()), ParamValue(std::string(isClear ? "clear" : "fail")),
                     ParamValue(std::int64_t{WinStreakController::CurrentWinStreak()}),
                     ParamValue(std::int64_t{before})});
}

// ---- the side bar's button

void WinStreakGainHandler::InitIcon() {
    SetSprite(iconImage, WinStreakController::GetLastBadgeSprite());
}

void WinStreakGainHandler::RedrawIcon() {
    SetSprite(iconImage, WinStreakController::GetCurrentBadgeSprite());
}

void WinStreakGainHandler::InitGague() {
    if (gauge)
        gauge->UpdateGauge(WinStreakController::LastShownWinStreakOnButton(),
                           WinStreakController::kMaxWinStreak, true);
}

// Puts the icon and gauge back to the last shown value, then fills the gauge, changes the icon and
// reports completion. The first step is done even when no gain is pending.
host::Task<> WinStreakGainHandler::GainWithAnimation() {
    InitIcon();
    InitGague();
    if (!WinStreakController::NeedShowUpdateButton()) co_return;
    // The bar's pass holds the screen while it runs; this hold goes with the routine however it
    // ends, so a button gone midway gives the screen back.
    const auto lock = foundation::ScreenMultiLock::Hold();
    co_await host::Delay(WinStreakButton::kGainWaitSeconds);
    // Tested after the delay, since either object may have gone during the wait.
    if (gauge && gainHandler)
        co_await gauge->UpdateGauge(gainHandler->GetCurrentProgress(), gainHandler->GetMaxProgress());
    IconAnimation();
    // Comes last because completion records the streak as shown on the button. A routine ended
    // before this point leaves the gain pending, to be played another time.
    if (gainHandler) gainHandler->OnComplete();
}

void WinStreakButton::Start() {
    // Gives the tutorial popup a way to reach this button through a static handle; a button
    // started later takes its place.
    WinStreakTutorialPopup::winStreakButton = host::Handle<WinStreakButton>(this);
    // References are bound once the whole layout exists, after its first enabling.
    if (WinStreakGainHandler* handler = gainHandler.Get()) handler->AddHandler(*this);
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClick(); });
    Redraw();
}

void WinStreakButton::OnEnable() {
    if (!CanShow()) {
        GetNode().SetActive(false);
        return;
    }
    // On the first enabling this handle is not bound yet and Start does the adding; later
    // enablings are served here.
    if (WinStreakGainHandler* handler = gainHandler.Get()) handler->AddHandler(*this);
    Redraw();
}

void WinStreakButton::OnDisable() {
    host::Tween::KillTarget(GetNode());
}

// While a gain is pending it draws the old state, so the animation has somewhere to start from:
// shown 1 and streak 2 give bag 1 and a gauge of 1 out of 3. Drawing the new state here would give
// the result away.
void WinStreakButton::Redraw() {
    const bool pending = WinStreakController::NeedShowUpdateButton();
    SetSprite(icon, pending ? WinStreakController::GetLastBadgeSprite()
                            : WinStreakController::GetCurrentBadgeSprite());
    const int value =
        pending ? WinStreakController::LastShownWinStreakOnButton() : WinStreakController::CurrentWinStreak();
    if (gauge) gauge->UpdateGauge(value, WinStreakController::kMaxWinStreak, true);
}

host::Task<> WinStreakButton::GainAnimation() {
    // The routine runs on the gain handler, and the task returned is already done, so awaiting
    // this method does not wait for the animation.
    if (WinStreakGainHandler* handler = gainHandler.Get())
        handler->StartRoutine(handler->GainWithAnimation());
    return host::Task<>::Done();
}

void WinStreakButton::OnClick() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    StartRoutine(OpenPopup());
}

host::Task<> WinStreakButton::OpenPopup() {
    const ui::HandlerParam answer = co_await ui::PopupManager::Instance().QueueAsync(WinStreakPopup::kName);
    // The pointer form of any_cast gives null instead of throwing when the answer holds no bool,
    // so only a close with true, as OnClickPlay does, leads on to the ready popup.
    const bool* play = std::any_cast<bool>(&answer);
    if (play && *play && PlayerInfo::CanPlayLevel()) ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
}

// ---- the hanging bag

namespace {

void SetRowHeight(const host::Handle<host::Node>& row, float height) {
    if (host::Node* node = row.Get()) node->EnsureRect().sizeDelta.y = height;
}

}  // namespace

bool WinStreakHangingBadge::IsDue() {
    return WinStreakController::CanShow() && !WinStreakController::NeedShowTutorial();
}

void WinStreakHangingBadge::Start() {
    // References are bound once the whole layout exists, after its first enabling.
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([] { ui::PopupManager::Instance().Show(WinStreakPopup::kName); });
    // The first enabling ran before the references were bound, so its work on the particle and
    // glows is repeated here now that they can be reached.
    OnEnable();
}

void WinStreakHangingBadge::OnEnable() {
    if (!IsDue()) {
        GetNode().SetActive(false);
        return;
    }
    SetShown(changeParticle, false);
    // Glows are indexed from 0 and streaks from 1: a shown value of 2 lights child 1, and 0 gives
    // -1, which lights none. The last shown value is used so that the glow changes together with
    // the bag.
    ActivateParticle(WinStreakController::LastShownWinStreakOnButton() - 1);
}

void WinStreakHangingBadge::OnDisable() {
    // A stopped tween counts as finished, so a routine waiting on one goes on and lets go.
    host::Tween::KillTarget(*this);
    // A page that leaves ends the bag's routines, so a word it was saying goes down with them.
    SetShown(bubbleRoot, false);
}

void WinStreakHangingBadge::SetBadge(const host::render::Sprite* sprite, float scale) {
    SetSprite(icon, sprite);
    if (host::render::UiImage* image = icon.Get()) ui::Extensions::SetNativeSize(*image, scale);
}

void WinStreakHangingBadge::ActivateParticle(int zeroBasedIndex) {
    host::Node* glows = flares.Get();
    if (!glows) return;
    const auto& children = glows->Children();
    // An index that matches no child turns them all off. The cast to int matters, as -1 compared
    // with an unsigned index would be converted to a huge number.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->SetActive(static_cast<int>(i) == zeroBasedIndex);
}

host::Task<> WinStreakHangingBadge::Drop(float seconds) {
    // The rope is pulled up before the tween starts, so a bag left hanging at 275 from an earlier
    // drop starts again from -100.
    SetRowHeight(row, kRaisedHeight);
    PlaySound("badge_down");
    // The tween's callback keeps its own copy of the handle and not this component, and
    // SetRowHeight ignores an empty one, so a row that goes away during the drop is harmless.
    host::Handle<host::Node> rope = row;
    co_await host::Tween::Value(kRaisedHeight, RefSizeY, seconds,
                                [rope](float height) { SetRowHeight(rope, height); })
        .Ease(host::Ease::OutBounce)
        .Target(*this);
}

host::Task<> WinStreakHangingBadge::UpdateBadge() {
    if (!WinStreakController::NeedShowUpdateButton() || !icon) co_return;
    // The bag shrinks to nothing, changes its sprite while it can't be seen, and grows back.
    co_await host::Tween::Scale(icon->GetNode(), 0.0f, kChangeSeconds).Ease(host::Ease::InBack).Target(*this);
    // Checked again because the icon may have gone while the tween was awaited.
    if (!icon) co_return;
    SetBadge(WinStreakController::GetCurrentBadgeSprite(), 1.0f);
    // Played again from its start.
    SetShown(changeParticle, false);
    SetShown(changeParticle, true);
    co_await host::Tween::Scale(icon->GetNode(), 1.0f, kChangeSeconds)
        .Ease(host::Ease::OutBack)
        .Target(*this);
}

host::Task<> WinStreakHangingBadge::Appear(bool withUpdateBadge) {
    // Clears a word left over from an earlier ShowWarning.
    SetShown(bubbleRoot, false);
    if (!IsDue()) {
        // Recorded as shown even though nothing is seen, so a streak gained before the tutorial is
        // done is not played as a gain later.
        WinStreakController::OnAfterShowButton();
        GetNode().SetActive(false);
        co_return;
    }
    // From here on it means that a change was asked for and there is one to play; otherwise the
    // current bag simply drops in.
    withUpdateBadge = withUpdateBadge && WinStreakController::NeedShowUpdateButton();
    {
        // Held by this routine: a bag gone midway gives the screen back.
        const auto lock = foundation::ScreenMultiLock::Hold();
        const int streak = WinStreakController::CurrentWinStreak();
        SetBadge(withUpdateBadge ? WinStreakController::GetLastBadgeSprite()
                                 : WinStreakController::GetCurrentBadgeSprite(),
                 streak == 0 ? 0.9f : 1.0f);
        co_await Drop(kDropSeconds);
        if (withUpdateBadge) {
            co_await UpdateBadge();
            // Waits for the bag to change so that the glow doesn't announce the new streak early;
            // a new streak of 2 lights child 1.
            ActivateParticle(streak - 1);
        }
    }
    // Recorded only after the drop and the change, so a routine ended midway keeps the gain
    // pending. From then on, entering with the same streak above 0 takes the ShowWarning branch of
    // PlayOnEnter.
    WinStreakController::OnAfterShowButton();
}

host::Task<> WinStreakHangingBadge::ShowWarning() {
    if (WinStreakController::CurrentWinStreak() <= 0 || !IsDue()) {
        GetNode().SetActive(false);
        co_return;
    }
    if (host::Node* bubble = bubbleRoot.Get()) {
        // Scaled to zero before it is activated, or the word would show at its old size while the
        // bag is still dropping.
        bubble->SetLocalScale(glm::vec3(0, 0, 1));
        bubble->SetActive(true);
    }
    SetBadge(WinStreakController::GetCurrentBadgeSprite(), 1.0f);
    {
        const auto lock = foundation::ScreenMultiLock::Hold();
        co_await Drop(kWarningDropSeconds);
        if (bubbleRoot)
            co_await host::Tween::Scale(*bubbleRoot, 1.0f, kBubbleSeconds)
                .Ease(host::Ease::OutBack)
                .Target(*this);
    }
    // Runs outside the block above, so the screen is already released and the player can act while
    // the word stays up.
    co_await FoldBubble();
}

host::Task<> WinStreakHangingBadge::FoldBubble() {
    co_await ui::PageCover::SeenFor(kBubbleShownSeconds);
    // The bubble may be gone after the wait, and dereferencing an empty handle below would fail.
    if (!bubbleRoot) co_return;
    co_await host::Tween::Scale(*bubbleRoot, 0.0f, kBubbleSeconds).Ease(host::Ease::InBack).Target(*this);
    SetShown(bubbleRoot, false);
}

host::Task<> WinStreakHangingBadge::PlayOnEnter() {
    // The bag drops and speaks where the player sees it, not behind a popup or an ad.
    co_await ui::PageCover::WaitUncovered();
    // Streak 2 with 2 shown gives the warning; streak 2 with 1 shown drops bag 1 and turns it into
    // bag 2; streak 0 has nothing to lose and just drops in.
    if (WinStreakController::CurrentWinStreak() > 0 && !WinStreakController::NeedShowUpdateButton())
        co_await ShowWarning();
    else
        co_await Appear(true);
}

// ---- the popup

void WinStreakPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The steps are looked up once and kept for later openings.
    if (drawInfos.empty() && steps) {
        for (int i = 1; i <= WinStreakController::kMaxWinStreak; ++i) {
            host::Node* step = steps->FindChild("Step" + std::to_string(i));
            // Stops at the first gap instead of skipping it, so entry i of drawInfos is always
            // step i + 1. DrawSteps and AnimateGauge rely on that match.
            if (!step) break;
            auto part = [step](std::string_view name) { return step->FindChild(name); };
            DrawInfo info;
            info.background = part("Background");
            if (host::Node* box = part("Box")) info.box = box->GetComponent<host::render::UiImage>();
            if (host::Node* reward = part("Reward"))
                info.reward = reward->GetComponent<host::render::UiImage>();
            if (host::Node* arrow = part("Arrow"))
                info.arrowAnimator = arrow->GetComponent<host::animation::AnimatorComponent>();
            drawInfos.push_back(std::move(info));
        }
    }
    const int streak = WinStreakController::CurrentWinStreak();
    // DrawSteps sets the gauge to the full streak, so it has to come first: AnimateGauge then
    // pulls it back one step if there is a gain to play.
    DrawSteps(streak);
    StartRoutine(AnimateGauge(streak));
}

void WinStreakPopup::DrawSteps(int streak) {
    for (std::size_t i = 0; i < drawInfos.size(); ++i) {
        const DrawInfo& info = drawInfos[i];
        // Only the step equal to the streak is lit, not the ones below it: at streak 2 the second
        // box uses "img_event_bag_02_on" and the others their plain sprites. At 0 none is lit.
        const bool lit = streak == static_cast<int>(i) + 1;
        const std::string suffix = lit ? "_on" : "";
        if (i < boxSpriteNames.size()) SetSprite(info.box, FindSprite(boxSpriteNames[i] + suffix));
        if (i < rewardSpriteNames.size()) SetSprite(info.reward, FindSprite(rewardSpriteNames[i] + suffix));
        SetShown(info.background, lit);
    }
    if (gauge)
        gauge->UpdateGaugeSlider(static_cast<float>(streak) / WinStreakController::kMaxWinStreak, true);
}

host::Task<> WinStreakPopup::AnimateGauge(int streak) {
    constexpr float kSteps = WinStreakController::kMaxWinStreak;
    // After a loss the shown value is above the streak, so this is skipped and the gauge stays
    // where DrawSteps put it.
    if (WinStreakController::NeedShowUpdateProgressOnPopup() && streak >= 1 && gauge) {
        const auto lock = foundation::ScreenMultiLock::Hold();
        // Always starts one step below the streak, whatever value was last shown: at streak 3 it
        // fills from 2/3 to 1.
        gauge->UpdateGaugeSlider(static_cast<float>(streak - 1) / kSteps, true);
        co_await gauge->UpdateGaugeSlider(static_cast<float>(streak) / kSteps, false, kGaugeSeconds);
    }
    // Checked against the steps really found, since the layout may have held fewer than three;
    // streak 0 has no arrow.
    if (streak >= 1 && streak <= static_cast<int>(drawInfos.size()))
        if (auto* arrow = drawInfos[static_cast<std::size_t>(streak - 1)].arrowAnimator.Get())
            arrow->Play("on");
    static constexpr std::array<const char*, 3> kStates{"1st_on", "2nd_on", "3rd_on"};
    if (streak >= 1 && streak <= 3 && animator) animator->Play(kStates[static_cast<std::size_t>(streak - 1)]);
    // Recorded after the fill has been awaited, so the next opening is still. This is also where
    // the popup's value drops to 0 after a loss.
    WinStreakController::OnAfterUpdatePopup();
    // Any opening counts, a tap included, and from then on WinStreakOpenCheck no longer brings the
    // popup up by itself.
    WinStreakController::OnShowOpenPopup();
}

void WinStreakPopup::OnClickPlay() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    // The true passed here is the answer that OpenPopup and CloseCallbackAsync look for before
    // they show the ready popup.
    ui::PopupManager::Instance().CloseByName(kName, true);
}

bool WinStreakOpenCheck::CanShow() {
    return WinStreakController::NeedShowPopupForce() && !WinStreakController::NeedShowTutorial() &&
           MainPageVisits::Count() > 1;
}

host::Task<> WinStreakOpenCheck::CloseCallbackAsync(ui::HandlerParam closeParam) {
    const bool* play = std::any_cast<bool>(&closeParam);
    if (play && *play && PlayerInfo::CanPlayLevel()) ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
    return host::Task<>::Done();
}

// ---- start-up

void RegisterWinStreakComponents(host::prefab::Registry& registry) {
    RegisterWinStreakTutorial(registry);
    using host::Node;
    using host::render::UiImage;
    // The quoted names are separate from the C++ members they are bound to, so renaming a member
    // does not rename what a layout refers to.
    registry.Add<WinStreakGainHandler>("WinStreakGainHandler")
        .Reference<UiImage>("iconImage", &WinStreakGainHandler::iconImage);
    registry.Inherit<EventGainHandler, WinStreakGainHandler>("EventGainHandler", "WinStreakGainHandler");
    registry.Add<WinStreakButton>("WinStreakButton")
        .Reference<UiImage>("icon", &WinStreakButton::icon)
        .Reference<host::controls::Button>("button", &WinStreakButton::button)
        .Reference<GaugeWithText>("gauge", &WinStreakButton::gauge)
        .Reference<WinStreakGainHandler>("gainHandler", &WinStreakButton::gainHandler);
    registry.Add<WinStreakHangingBadge>("WinStreakHangingBadge")
        .Reference<Node>("row", &WinStreakHangingBadge::row)
        .Reference<UiImage>("icon", &WinStreakHangingBadge::icon)
        .Reference<Node>("bubbleRoot", &WinStreakHangingBadge::bubbleRoot)
        .Reference<host::controls::Button>("button", &WinStreakHangingBadge::button)
        .Reference<Node>("changeParticle", &WinStreakHangingBadge::changeParticle)
        .Reference<Node>("flares", &WinStreakHangingBadge::flares);
    ui::AddPopupType<WinStreakPopup>(registry, WinStreakPopup::kName)
        .Reference<Gauge>("gauge", &WinStreakPopup::gauge)
        .Reference<host::controls::Button>("button", &WinStreakPopup::button)
        .Reference<host::animation::AnimatorComponent>("animator", &WinStreakPopup::animator)
        .Reference<Node>("steps", &WinStreakPopup::steps)
        .Action("OnClickPlay", [](WinStreakPopup& c) { c.OnClickPlay(); });
    ui::SetPopupPrefabFolder(WinStreakPopup::kName, "events");
}

void InstallWinStreak(host::App& app) {
    RegisterWinStreakComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // Static because the services keep only a raw pointer to it, which must stay valid after this
    // function returns. It holds no state, so one instance is enough.
    static const WinStreakSource source;
    app.Service<custom::PlayServices>().winStreak = &source;
}

}  // namespace game
