#include "game/episodes/episodes_registration.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_picture.h"
#include "game/episodes/episode_popups.h"
#include "game/episodes/episode_unlock.h"
#include "game/episodes/renovation_scene.h"
#include "game/episodes/renovation_tutorials.h"
#include "game/play/popups/clear_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr const char* kFeature = "episodes";

episode::EpisodeManager& Episodes() {
    return episode::EpisodeManager::Instance();
}

// A won level gathers one magic power, carried into the wallet by the main page's episode button.
host::Task<> GatherMagicPower(LevelWin) {
    Episodes().AddMagicPowerInGame(1);
    return host::Task<>::Done();
}

void ShowIfAvailable(const std::string& popup) {
    if (PopupAvailable(popup)) ui::PopupManager::Instance().Show(popup);
}

// The home tab's scene: the kept episode scene, lent by its keeper (the main scene's), for the
// episode before the current one.
bool LoadHomeScene(host::Node& slot) {
    auto* keeper = episode::RenovationManager::Existing();
    if (!keeper) return false;
    keeper->Release();
    // Until the episodes open, the castle alone stands behind the play button.
    auto& episodes = Episodes();
    if (!episodes.IsAvailableLevel()) return false;
    const int previous = std::max(episodes.CurrentEpisodeIndex() - 1, 0);
    return keeper->Instantiate(previous, &slot) != nullptr;
}

HomeScene EpisodeHomeScene() {
    using episode::RenovationManager;
    return {.feature = kFeature,
            .order = 100,
            .load = &LoadHomeScene,
            .unload =
                [] {
                    if (auto* keeper = RenovationManager::Existing()) keeper->Abandon();
                },
            .borrow =
                [](host::Node& slot) {
                    if (auto* keeper = RenovationManager::Existing()) keeper->GetRenovationHandler(&slot);
                },
            .giveBack =
                [](const host::Node& tab) {
                    if (auto* keeper = RenovationManager::Existing()) keeper->AbandonFrom(tab);
                },
            // A jigsaw finished over the page: the finished episode now stands behind the play
            // button, and its picture flies into the episode button.
            .completed =
                [](std::function<void()> reload) {
                    return Episodes().OnCompleteEpisode().Connect(std::move(reload));
                },
            .completedPopup = episode::EpisodeCompletePicturePopup::kName,
            .completedAway = &episode::EpisodeCompletePicturePopup::NeedShowMainPage};
}

}  // namespace

void RegisterEpisodes(host::App& app) {
    // The last finished episode stands behind the play page's board.
    episode::RegisterEpisodePicture(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    auto& end = app.Service<LevelEndSeam>();
    end.won.Add({.feature = kFeature, .order = 400, .run = &GatherMagicPower});
    // Magic power shows while the episodes can still use it.
    end.clear.Add({.feature = kFeature, .order = 300, .show = [](ClearPopup& popup) {
                       SetShown(popup.magicPower, Episodes().GainableMagicPower());
                   }});

    auto& page = app.Service<MainPageSeam>();
    page.homeScenes.Add(EpisodeHomeScene());
    page.entryChecks.Add({.feature = kFeature, .order = 1300, .make = [] {
                              return host::MakeRef<episode::EpisodeUnlockPopupCheck>();
                          }});
    page.tutorials.Add({.feature = kFeature,
                        .order = 100,
                        .due = &episode::RenovationButtonTutorialPopup::NeedShow,
                        .popup = episode::RenovationButtonTutorialPopup::kName});

    // The restored episode keeps its paid tasks; its unlock and the chests already reached are
    // taken as shown.
    app.Service<CloudSaveSeam>().slices.Add(
        {.feature = kFeature,
         .order = 1200,
         .write = [](UserGlobalData& data) { Episodes().SaveData(&data); },
         .accepts =
             [](const UserGlobalData& data) {
                 return data.currEpisodeIdx >= 0 &&
                        data.currEpisodeIdx <= episode::EpisodeManager::EpisodeCount() &&
                        data.currTaskIdx >= 0;
             },
         .apply =
             [](const UserGlobalData& data) {
                 auto& episodes = Episodes();
                 episodes.LoadData(&data);
                 episodes.SetLastUnlockedEpisodeIndex(episodes.CurrentEpisodeIndex());
                 episodes.SetLastShownRewardProgress(episodes.GetCurrentRewardProgress());
             }});

    auto& developer = app.Service<DeveloperSeam>();
    developer.panelTabs.Add(
        {.feature = kFeature, .order = 100, .view = ui::kRenovationPageCheatPadViewCreator});
    developer.cheats.Add({.feature = kFeature,
                          .order = 300,
                          .button = "ShowRenovationTutorial",
                          .hotKey = {ui::KeyCode::J, {}, "레노베이션 튜토리얼"},
                          .run = [](ICheatPage&) { ShowIfAvailable("RenovationPageTutorialPopup"); }});
    developer.cheats.Add({.feature = kFeature,
                          .order = 400,
                          .button = "Show Episode Unlock",
                          .hotKey = {ui::KeyCode::U, {}, "에피소드 언락"},
                          .run = [](ICheatPage&) { ShowIfAvailable("EpisodeUnlockPopup"); }});
}

}  // namespace game
