/*
 * Hooks the season pass into the game's shared seams: the level's end, the store, the main page's
 * entry, the cloud save and the developer's cheats. Each entry is a small record with a feature
 * name, an order and functions that go through the one SeasonPassController, so no pass state is
 * kept here. Purchases begun in the store or on the continue popup run as coroutines that open
 * BuyPremiumPassPopup and wait for its answer. RegisterSeasonPass is the one way in.
 */
#include "game/events/season_pass/season_pass_registration.h"

#include <any>

#include "game/economy/popups/popup_names.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/store_system.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/season_pass/season_pass_screens.h"
#include "game/play/popups/continue_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "game/seams/store.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr const char* kFeature = "season_pass";
constexpr const char* kTutorialPopup = "SeasonPassTutorialPopup";

SeasonPassController& Pass() {
    return SeasonPassController::Instance();
}

// A won level's Glimmer Keys, banked by the pass's button; kept with the win until then.
host::Task<> CountKeys(LevelWin) {
    Pass().CheckAddProgress();
    Pass().KeepProgressInGame();
    // Nothing here has to be waited for, so a finished task is enough to meet the coroutine
    // signature.
    return host::Task<>::Done();
}

// The pass bought from the continue popup's strip has a popup of its own; bought there, the level
// plays on without paying coins.
host::Task<> BuyOnContinue(host::Ref<ContinuePopup> popup) {
    // The popup manager may be midway through opening or closing another popup, so the purchase
    // popup waits its turn.
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    const ui::HandlerParam answer = co_await ui::PopupManager::Instance().ShowAsync(
        BuyPremiumPassPopup::kName, BuyPremiumPassPopup::OpenWhere::ContinuePopup);
    // The pointer form of any_cast gives null when the answer holds no bool, so a popup closed
    // without a purchase leaves the continue popup as it was.
    const bool* bought = std::any_cast<bool>(&answer);
    // Two waits have passed since the tap, so the continue popup is asked again whether it is
    // still live before its name is closed with Continue.
    if (bought && *bought && !popup->IsExpired())
        ui::PopupManager::Instance().CloseByName(ContinuePopup::kName, ContinueResult::Continue, true);
}

// The pass bought from the store's lists opens its own popup where the pass exists.
host::Task<> BuyFromStore() {
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    if (!PopupAvailable(BuyPremiumPassPopup::kName)) co_return;
    // Read after the wait, so it is the page under the popup as it opens. No page at all counts as
    // StorePopup.
    const ui::PageHandler* page = ui::PageManager::Instance().CurrentPage();
    const bool onMainPage = page && page->GetName() == kMainPage;
    // The answer is dropped: after a payment the popup's own Buy flow leads on to the premium
    // unlock.
    co_await ui::PopupManager::Instance().ShowAsync(
        BuyPremiumPassPopup::kName,
        ui::HandlerParam(onMainPage ? BuyPremiumPassPopup::OpenWhere::StorePage
                                    : BuyPremiumPassPopup::OpenWhere::StorePopup));
}

void ResetSeason(ICheatPage& page) {
    Pass().ResetEvent();
    // Open popups may still show the old season, so they go before the side bars are redrawn.
    ui::PopupManager::Instance().CloseAllImmediate({}, true);
    page.RedrawSideBars();
}

// Keys for the pass, only in a season whose popup the player has seen and that still collects.
void AddKeys(int keys) {
    // A count of zero or less is refused too, which covers the Full cheat on a finished track: a
    // total of 300 with 300 collected asks for 0 keys.
    if (!SeasonPassController::ShowPopupThisSeason() || !Pass().CanCollect() || keys <= 0) return;
    Pass().SetCurrentProgress(Pass().CurrentProgress() + keys);
}

void RegisterCheats(DeveloperSeam& developer) {
    developer.cheats.Add(
        {.feature = kFeature, .order = 500, .button = "Reset SeasonPass", .run = &ResetSeason});
    developer.cheats.Add({.feature = kFeature,
                          .order = 600,
                          .button = "Reset SeasonPass with Tutorial",
                          .run = [](ICheatPage& page) {
                              // Cleared before the reset, so that whatever the reset sets off
                              // already finds the tutorial unseen.
                              SeasonPassController::SetHaveEverSeenTutorial(false);
                              ResetSeason(page);
                          }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 700, .button = "Add SeasonPass 3", .run = [](ICheatPage&) {
             AddKeys(3);
         }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 800, .button = "Add SeasonPass Full", .run = [](ICheatPage&) {
             // Asks for just the missing keys: with a total of 400 and 150 collected, 250 are
             // added.
             AddKeys(Pass().RewardTable().TotalAccumulatedGoal() - Pass().CurrentProgress());
         }});
    // The pass's button shows from its level on, and the play button names the level after it.
    developer.cheats.Add(
        {.feature = kFeature, .order = 2400, .button = "Start Glimmer Pass Now", .run = [](ICheatPage& page) {
             Pass().ForcedActivate();
             page.RedrawSideBars();
             page.RedrawPlayButton();
         }});
}

}  // namespace

void RegisterSeasonPass(host::App& app) {
    auto& end = app.Service<LevelEndSeam>();
    end.won.Add({.feature = kFeature, .order = 500, .run = &CountKeys});
    end.continueOffers.Add(
        {.feature = kFeature, .order = 100, .buys = [](ContinuePopup& popup, ShopItem& item) {
             // False answers for every item but the pass. True means only that the flow has
             // started, not that anything was paid.
             if (item.id != SeasonPassController::kPassItem) return false;
             // Started on the store's tasks and not on the popup's, because the flow itself may
             // close that popup.
             StoreSystem::Tasks().Start(BuyOnContinue(host::Ref<ContinuePopup>(&popup)));
             return true;
         }});

    app.Service<StoreSeam>().items.Add({.feature = kFeature,
                                        .order = 100,
                                        .itemId = SeasonPassController::kPassItem,
                                        .available = [] { return Pass().CanBuyPremiumPass(); },
                                        .buy = &BuyFromStore,
                                        .timer = []() -> std::optional<foundation::CountdownTimer> {
                                            // Returned by value, so the store holds a copy of the
                                            // timer and no pointer into the controller.
                                            if (const auto* timer = Pass().GetUserEventTimer()) return *timer;
                                            return std::nullopt;
                                        }});

    auto& page = app.Service<MainPageSeam>();
    // The season's end comes first of all the entry's popups.
    page.entryChecks.Add(
        {.feature = kFeature, .order = 100, .make = [] { return host::MakeRef<SeasonPassEndCheck>(); }});
    // Comes after the end check at 100, so an ended season is dealt with before the pass is
    // announced or its unlock shown.
    page.entryChecks.Add(
        {.feature = kFeature, .order = 1000, .make = [] { return host::MakeRef<SeasonPassPopupCheck>(); }});
    page.tutorials.Add({.feature = kFeature,
                        .order = 400,
                        .due = [] { return Pass().IsAvailable() && Pass().NeedShowTutorial(); },
                        .popup = kTutorialPopup});

    // A restored game past the pass's level has been through its tutorial and joined.
    app.Service<CloudSaveSeam>().slices.Add(
        {.feature = kFeature,
         .order = 1100,
         .write = [](UserGlobalData& data) { Pass().SaveData(data); },
         .apply = [](const UserGlobalData& data) { Pass().LoadData(data); },
         .settle =
             [] {
                 // Both flags are written either way, not just raised: a restored game below the
                 // pass's level gets false for both, so the tutorial and the announcement are
                 // still due when it reaches that level.
                 const bool open = Pass().IsAvailableLevel();
                 SeasonPassController::SetHaveEverSeenTutorial(open);
                 SeasonPassController::SetShowPopupThisSeason(open);
             }});

    RegisterCheats(app.Service<DeveloperSeam>());
}

}  // namespace game
