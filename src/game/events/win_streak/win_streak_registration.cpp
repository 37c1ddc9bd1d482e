/*
 * Enters the win streak into the level-end, level-start, main-page and cloud-save seams. Apart
 * from ShowAtStake, the entries forward to WinStreakController, which holds the count that they
 * share, so nothing is stored here. Most entries that show something first ask whether the count
 * is above zero. RegisterWinStreak only adds the entries; their callbacks run later, when the
 * seams call them.
 */
#include "game/events/win_streak/win_streak_registration.h"

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/steps/booster_steps.h"
#include "game/economy/popups/popup_parts.h"
#include "game/events/win_streak/win_streak.h"
#include "game/play/popups/fail_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/level_end.h"
#include "game/seams/level_start.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace game {

namespace {

constexpr const char* kFeature = "win_streak";

// Page callback of the stakes entry below. The cast filters out fail pages of another type, which
// are left untouched. The image is hidden when there is no streak, and the badge sprite is looked
// up only for a running one.
void ShowAtStake(FailInfoBase& page) {
    auto* quest = dynamic_cast<QuestFailInfo*>(&page);
    if (!quest) return;
    const bool streak = WinStreakController::CurrentWinStreak() > 0;
    // The handle may be empty, in which case there is no node to switch.
    if (host::render::UiImage* image = quest->winStreakImage.Get()) image->GetNode().SetActive(streak);
    if (streak) SetSprite(quest->winStreakImage, WinStreakController::GetCurrentBadgeSprite());
}

}  // namespace

void RegisterWinStreak(host::App& app) {
    auto& end = app.Service<LevelEndSeam>();
    // A first clear grows the streak; a loss, or leaving the app mid-level, ends it.
    end.clear.Add({.feature = kFeature, .order = 100, .book = [](bool firstClear) {
                       // Clearing a level again passes false here and leaves the count as it is.
                       if (firstClear) WinStreakController::AddWinStreak();
                   }});
    end.fail.Add({.feature = kFeature, .order = 200, .book = &WinStreakController::FailWinStreak});
    end.quit.Add({.feature = kFeature, .order = 100, .run = &WinStreakController::FailWinStreak});
    // The continue page lists the streak only while there is something to lose: a count of 0 keeps
    // it out, 1 is enough.
    end.stakes.Add({.feature = kFeature,
                    .order = 200,
                    .page = QuestFailInfo::kPage,
                    .atStake = [] { return WinStreakController::CurrentWinStreak() > 0; },
                    .show = &ShowAtStake});

    app.Service<LevelStartSeam>().presents.Add(
        {.feature = kFeature,
         .order = 100,
         .brings = [] { return WinStreakController::CurrentWinStreak() > 0; },
         .putIn =
             [](custom::CustomGameInitializer& initializer) {
                 // The reward is read when the board is being set up, so it matches the streak at
                 // that moment and not the one at registration.
                 initializer.AddWinStreakBooster(WinStreakController::GetCurrentReward());
             }});

    auto& page = app.Service<MainPageSeam>();
    page.entryChecks.Add(
        {.feature = kFeature, .order = 900, .make = [] { return host::MakeRef<WinStreakOpenCheck>(); }});
    // The bag hanging between the side bars shows while a streak runs and plays its entry.
    page.entered.Add({.feature = kFeature, .order = 100, .run = [](host::Node& node) {
                          auto* badge = node.GetComponentInChildren<WinStreakHangingBadge>(true);
                          if (!badge) return;
                          // The node is switched before the check below. A badge that is not due
                          // is therefore inactive by then and starts no entry routine, and neither
                          // does a due badge that is still not active and enabled.
                          badge->GetNode().SetActive(WinStreakHangingBadge::IsDue());
                          if (badge->IsActiveAndEnabled()) badge->StartRoutine(badge->PlayOnEnter());
                      }});
    page.tutorials.Add({.feature = kFeature,
                        .order = 300,
                        .due = &WinStreakController::NeedShowTutorial,
                        .popup = WinStreakController::kTutorialPopup});

    // A restored game past the streak's level has been through its tutorial and its popup.
    app.Service<CloudSaveSeam>().slices.Add({.feature = kFeature,
                                             .order = 1000,
                                             .write = &WinStreakController::SaveData,
                                             .apply = &WinStreakController::LoadData,
                                             .settle = [] {
                                                 if (WinStreakController::IsAvailableLevel()) {
                                                     WinStreakController::OnFinishTutorial();
                                                     WinStreakController::OnShowOpenPopup();
                                                 } else {
                                                     // Below the streak's level the tutorial is reset, so
                                                     // a mark left on this device does not outlive the
                                                     // restore.
                                                     WinStreakController::ResetTutorial();
                                                 }
                                             }});
}

}  // namespace game
