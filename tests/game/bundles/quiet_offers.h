#pragma once
// Offer bundles pop up by themselves on the main page (the beginner bundle after four levels, the
// weekend bundle on Saturdays and Sundays, the Black Friday bundle in its November week), and so
// does the week's collect-block announcement from Tuesday to Friday, the Glimmer Pass's season from
// level 26, the piggy bank's and the win streak's first showing and their tutorials. Tests of
// other screens keep them away, so that what they test does not depend on the day they run or the
// level they start at.

#include "foundation/time/game_time.h"
#include "game/bundles/bundle_items.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/win_streak/win_streak.h"
#include "ui/popup/base_popup.h"

namespace test {

inline void QuietOffers() {
    game::BundleItemManager::SetAsEverShown(game::bundle_id::kBeginner, true);
    game::BundleItemManager::data_Weekend.OnShowPopup();
    // This week's collect-block event started, its announcement seen.
    auto& blocks = game::CollectBlockManager::Instance();
    if (blocks.IsAvailableDay() && blocks.IsEventOver()) blocks.ResetEvent();
    blocks.SetDidShowOpenPopup(true);
    // The season running, joined and its tutorial seen.
    auto& pass = game::SeasonPassController::Instance();
    if (pass.IsEventOver()) pass.ResetEvent();
    game::SeasonPassController::SetShowPopupThisSeason(true);
    game::SeasonPassController::SetHaveEverSeenTutorial(true);
    foundation::DatePlayerPrefsHelper::SetDidToday(ui::BasePopupHandler::GetShowCheckKey("BlackFridayPopup"),
                                                   true);
    game::CollectBlockTutorialPopup::SetIsClear(true);
    ui::BasePopupHandler::SetHaveEverSeen(game::PiggyBankPopup::kName, true);
    game::WinStreakController::OnShowOpenPopup();
    game::WinStreakController::OnFinishTutorial();
}

}  // namespace test
