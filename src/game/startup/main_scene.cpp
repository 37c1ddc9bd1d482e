/*
 * Registers a builder for "MainScene" and runs the sequence that opens the run's first page. The
 * builder makes the canvases, overlays and curtain first and the starter node last. The starter's
 * Start launches StartSequence, which prepares the director, the popup policy and the heart
 * mediator before PlayFirstRun chooses a page. Broken overlays, a missing curtain or a first level
 * that does not load throw, while a later run that finds no level logs an error.
 */
#include "game/startup/main_scene.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/game_end_result.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/status/status_overlay.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/popups/clear_popup.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "platform/bundles/asset_bundles.h"
#include "platform/core/module.h"
#include "platform/startup/director.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr std::string_view kCategory = "MainPageCaller";
constexpr std::string_view kStatusOverlayPrefab = "economy/status_overlay";
constexpr std::string_view kMainPageOverlayPrefab = "main_page/main_page_overlay";

// levelIndex counts from zero: the first run passes 0 for level 1. The bytes are moved into the
// page parameter, so the caller's buffer is spent afterwards.
void OpenLevel(int levelIndex, std::vector<std::uint8_t> bytes) {
    custom::view::PlayPageParam param;
    param.oneBasedLevelIndex = levelIndex;
    param.levelBytes = std::move(bytes);
    param.isSolver = false;
    ui::PageUtility::Change(std::string(MainPageCaller::kPlayPage), param);
}

// A page the game can open: one already in the scene, or a prefab of that name.
bool PageAvailable(std::string_view name) {
    return ui::PageManager::Instance().Find(name) ||
           host::App::Get().Service<host::prefab::PrefabLibrary>().Contains(name);
}

}  // namespace

void MainPageCaller::Start() {
    Tasks().Start(StartSequence());
}

// The setup steps all come before PlayFirstRun, because a page may open popups or show hearts as
// soon as it appears. The director and the offline bundles are set up here just when nothing has
// initialised the director yet.
host::Task<> MainPageCaller::StartSequence() {
    if (TransitionObject && !TransitionObject->IsActiveSelf()) TransitionObject->SetActive(true);
    if (!platform::Director::IsDirectorInitialized()) {
        co_await platform::Director::Initialize();
        platform::AssetBundleHelper::Instance().InitializeOffline();
    }
    ui::PopupManager::Instance().SetMemoryPolicy(host::MakeRef<ui::PopupInstantiatePolicy>(true));
    co_await host::NextFrame();
    StatusOverlay::SetLazyHeartMediator(HeartManager::Instance());
    // A level won on the run before, killed on its clear popup, is cleared before any page reads
    // the player's levels.
    ClearPopup::BookUnfinishedClear();
    // If level 1 fails to load on a first run, this throws and the warm-up below is not started.
    PlayFirstRun();
    // Started on the app's tasks, not on this component's, since the warm-up uses nothing of the
    // starter.
    host::App::Get().Tasks().Start(GetLeveDataAsync());
}

// A missing platform context counts as a later run, so it takes the main page or the resume path
// and not the forced level 1.
void MainPageCaller::PlayFirstRun() {
    const auto* context = platform::PlatformContext::Instance();
    if (!context || !context->isFirstRun) {
        if (PageAvailable(kMainPage)) {
            ui::PageUtility::Change(std::string(kMainPage));
            return;
        }
        // Until the game has its main page, a later run goes on with the next level to play, or
        // the last one once every level is cleared.
        const int last = LevelDataLoader::MaxLevel() - 1;
        // Starts at the smaller of the two indices and steps down past levels that do not load.
        // With 100 levels, last is 99: a stored index of 100 starts at 99, and a stored 12 tries
        // 12, then 11, down to 0. With no levels last is -1, the loop is skipped and the error
        // below is logged.
        for (int index = std::min(PlayerInfo::HighestClearedLevelIndex(), last); index >= 0; --index) {
            if (auto bytes = LevelDataLoader::LoadLevel(index, false)) {
                OpenLevel(index, std::move(*bytes));
                return;
            }
        }
        host::LogError(kCategory, "no level to open");
        return;
    }
    // There is no lower level to fall back on here, so a failed load ends in an exception.
    auto bytes = LevelDataLoader::LoadLevel(0, false);
    if (!bytes) throw std::runtime_error("level 1 does not load");
    OpenLevel(0, std::move(*bytes));
}

host::Task<> MainPageCaller::GetLeveDataAsync() {
    co_await host::Delay(kWarmUpDelaySeconds);
    (void)LevelDataLoader::GetLevelData(0);  // built for its code and tables, then dropped
}

// The builder runs later than this call, so it takes addKeepers over by move instead of referring
// to the caller's function.
void RegisterMainScene(host::SceneManager& scenes, std::function<void(host::Scene&)> addKeepers) {
    scenes.Register("MainScene", [addKeepers = std::move(addKeepers)](host::Scene& scene) {
        scene.CreateRoot("Camera")->AddComponent<host::render::Camera>().background = {0.08f, 0.05f, 0.23f,
                                                                                       1};
        // Pages sort below every popup.
        host::Ref<host::Node> pages = scene.CreateRoot("PageParent");
        pages->AddComponent<host::render::Canvas>().sortingOrder = -6000;
        pages->EnsureRect();
        pages->AddComponent<ui::PageParent>();
        // The counters' overlay sits between the pages and the popups.
        host::Ref<host::Node> overlays = scene.CreateRoot("OverlayParent");
        overlays->AddComponent<host::render::Canvas>().sortingOrder = -5500;
        overlays->EnsureRect();
        // Both overlays are made children of the node before OverlayParent is added to it. One
        // that cannot be instantiated stops the building of the scene, with the first prefab error
        // as the text if there is one.
        for (std::string_view overlay : {kStatusOverlayPrefab, kMainPageOverlayPrefab}) {
            std::vector<host::prefab::PrefabError> errors;
            if (!host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(overlay, overlays.Get(),
                                                                                     &errors))
                throw std::runtime_error(errors.empty()
                                             ? "the overlay " + std::string(overlay) + " does not load"
                                             : errors.front().ToString());
        }
        overlays->AddComponent<ui::OverlayParent>();
        host::Ref<host::Node> popups = scene.CreateRoot("PopupParent");
        popups->AddComponent<host::render::Canvas>();
        popups->EnsureRect();
        popups->AddComponent<ui::PopupParent>();
        auto* curtain = ui::BackgroundTransition::Create(scene);
        if (!curtain) throw std::runtime_error("the curtain does not load");
        // The default argument is an empty function, and calling that would throw.
        if (addKeepers) addKeepers(scene);
        // Created last, so that the page, overlay and popup parents, the curtain and the keepers
        // exist before the starter runs.
        host::Ref<host::Node> starter = scene.CreateRoot("MainPageCaller");
        starter->AddComponent<MainPageCaller>().TransitionObject = &curtain->GetNode();
    });
}

}  // namespace game
