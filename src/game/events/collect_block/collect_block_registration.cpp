#include "game/events/collect_block/collect_block_registration.h"

#include <fmt/format.h>

#include "foundation/storage/player_prefs.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/event_setup.h"
#include "game/play/popups/clear_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/level_start.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr const char* kFeature = "collect_block";

CollectBlockManager& Event() {
    return CollectBlockManager::Instance();
}

// The blocks the level gathered, on the clear popup's row.
void ShowOnClear(ClearPopup& popup) {
    const int collected = Event().CurrentProgressInGame;
    SetShown(popup.collectBlockRoot, collected > 0);
    if (collected <= 0) return;
    SetSprite(popup.collectBlockImage, FindSprite(Event().GetCurrentTargetSprite(false)));
    SetText(popup.collectBlockCount, fmt::to_string(collected));
}

// ... and on the continue popup's page of what giving up costs.
void ShowAtStake(FailInfoBase& page) {
    auto* quest = dynamic_cast<QuestFailInfo*>(&page);
    if (!quest) return;
    const int collected = Event().CurrentProgressInGame;
    if (host::render::UiImage* image = quest->collectBlockImage.Get())
        image->GetNode().SetActive(collected > 0);
    if (collected <= 0) return;
    SetSprite(quest->collectBlockImage, FindSprite(Event().GetCurrentTargetSprite(false)));
    SetText(quest->collectBlockCount, fmt::to_string(collected));
}

// The method names of the first cheats kept their old amounts; the buttons say what they add.
// The blocks count as a level's; the page's entry, run again, takes them in with the banner's
// gain flight.
void RegisterCheats(DeveloperSeam& developer) {
    using ui::KeyCode;
    developer.cheats.Add({.feature = kFeature,
                          .order = 900,
                          .button = "Add Collect Block 100",
                          .hotKey = {KeyCode::B, {}, "Add Collect Block 100"},
                          .run = [](ICheatPage& page) {
                              Event().AddProgressInLevel(100);
                              page.Reenter();
                          }});
    developer.cheats.Add({.feature = kFeature,
                          .order = 1000,
                          .button = "Add Collect Block 100000",
                          .hotKey = {KeyCode::N, {}, "Add Collect Block 100000"},
                          .run = [](ICheatPage& page) {
                              Event().AddProgressInLevel(100000);
                              page.Reenter();
                          }});
    developer.cheats.Add({.feature = kFeature,
                          .order = 1100,
                          .button = "Collect Block Complete",
                          .hotKey = {KeyCode::V, {}, "Collect Block Complete"},
                          .run = [](ICheatPage&) {
                              if (PopupAvailable("CollectBlockOpenPopup"))
                                  ui::PopupManager::Instance().Show("CollectBlockOpenPopup", true);
                          }});
    developer.cheats.Add({.feature = kFeature,
                          .order = 1200,
                          .button = "Reset Collect Block Level",
                          .run = [](ICheatPage& page) {
                              Event().SetCurrentProgress(0);
                              page.Reenter();
                          }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 1400, .button = "Reset Collect Block", .run = [](ICheatPage&) {
             Event().ResetEvent();
             // The week's tutorial shows again, as for a player who meets the
             // event for the first time.
             foundation::StoredPreferences().SetInt(CollectBlockTutorialPopup::kClearKey, 0);
         }});
}

}  // namespace

void RegisterCollectBlock(host::App& app) {
    app.Service<LevelStartSeam>().started.Add(
        {.feature = kFeature, .order = 100, .started = [](int) { Event().ResetProgressInLevel(); }});

    auto& end = app.Service<LevelEndSeam>();
    // The blocks a won level gathered are kept with the win until the main page takes them in.
    end.won.Add({.feature = kFeature, .order = 600, .run = [](LevelWin) {
                     Event().KeepProgressInGame();
                     return host::Task<>::Done();
                 }});
    end.clear.Add({.feature = kFeature, .order = 200, .show = &ShowOnClear});
    end.fail.Add(
        {.feature = kFeature, .order = 100, .book = &CollectEventController::ResetAllProgressInLevel});
    end.stakes.Add({.feature = kFeature,
                    .order = 100,
                    .page = QuestFailInfo::kPage,
                    .atStake = [] { return Event().CurrentProgressInGame >= 1; },
                    .show = &ShowAtStake});

    auto& page = app.Service<MainPageSeam>();
    // The week's banner over the play button.
    page.sideBar.Add({.feature = kFeature,
                      .order = 100,
                      .column = "Event",
                      .name = "CollectBlock",
                      .prefab = "events/collect_block_banner"});
    page.entryChecks.Add(
        {.feature = kFeature, .order = 700, .make = [] { return host::MakeRef<CollectBlockEndCheck>(); }});
    page.entryChecks.Add(
        {.feature = kFeature, .order = 800, .make = [] { return host::MakeRef<CollectBlockOpenCheck>(); }});
    page.tutorials.Add({.feature = kFeature,
                        .order = 200,
                        .due = [] { return Event().CanCollect() && !CollectBlockTutorialPopup::IsClear(); },
                        .popup = CollectBlockTutorialPopup::kName});

    // The week's progress, colour, claim and end follow the player, after the daily gift's and
    // before the win streak's.
    app.Service<CloudSaveSeam>().slices.Add(
        {.feature = kFeature,
         .order = 950,
         .write = [](UserGlobalData& data) { Event().SaveData(data); },
         .apply = [](const UserGlobalData& data) { Event().LoadData(data); }});
    // A restored game past the week's level has been through its tutorial, its opening popup and
    // the event's popup.
    app.Service<CloudSaveSeam>().slices.Add({.feature = kFeature, .order = 1300, .settle = [] {
                                                 const bool open = Event().IsAvailableLevel();
                                                 CollectBlockTutorialPopup::SetIsClear(open);
                                                 Event().SetDidShowOpenPopup(open);
                                                 ui::BasePopupHandler::SetHaveEverSeen("CollectBlockPopup",
                                                                                       open);
                                             }});

    RegisterCheats(app.Service<DeveloperSeam>());
}

}  // namespace game
