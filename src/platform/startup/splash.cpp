/*
 * Leads from the first frame to the main scene through a chain of coroutines: Start launches
 * LateInitialize, that launches StartGameAsync, and that launches StartProcessAsync, which awaits
 * the director and then LoadMainScene. The store-update check runs beside the loading and joins it
 * again through a flag in an app service. The main scene is activated only when the progress wait
 * is over and that flag is set. The registration functions at the end build the splash scene and
 * tie prefab names to the fields of the handler and the popups.
 */
#include "platform/startup/splash.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/config/profile.h"
#include "foundation/data/data_sets.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/time/server_time.h"
#include "host/animation/animator_component.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "platform/analytics/loading_time.h"
#include "platform/bundles/asset_bundles.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/consent/consent_flow.h"
#include "platform/promotion/house_ads.h"
#include "platform/startup/device_quality.h"
#include "platform/startup/director.h"
#include "platform/startup/startup_popups.h"
#include "platform/store_update/store_update.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/theme/title_holder.h"

namespace platform {

namespace {

// An app service rather than a member, so the static StoreUpdateChecked can read it without a
// handler.
struct SplashState {
    bool storeUpdateChecked = false;
};

}  // namespace

bool SplashHandler::StoreUpdateChecked() {
    return host::App::Get().Service<SplashState>().storeUpdateChecked;
}

void SplashHandler::Awake() {
    foundation::Debugger::SetCurrentLogLevel(host::LogLevel::Verbose);
}

void SplashHandler::Start() {
    // The bar's fill is drawn as laid out until a value places it: empty before it first shows.
    if (progressBar) progressBar->SetValue(progressBar->minimum, false);
    // The bar stays hidden through the consent steps and the opening; StartProcessAsync shows it.
    ShowProgressBar(false);
    Tasks().Start(LateInitialize());
}

void SplashHandler::ShowProgressBar(bool shown) {
    if (progressBar) progressBar->GetNode().SetActive(shown);
}

host::Task<> SplashHandler::LateInitialize() {
    co_await host::Delay(0.1);
    // The probe's host is the cloud-function host the start-up was given; without one there is
    // nothing to probe.
    const auto& endpoints = foundation::ServiceEndpoints::Instance();
    if (!endpoints.cloudFunctionBaseUrl.empty())
        foundation::GlobalNetworkChecker::Instance().SetCheckerWithHttpHead(endpoints.ProbeUrl(), 5, 2.0f,
                                                                            600.0f);
    // Must come before StartGameAsync, as later steps read the profile under this prefix. A
    // postfix of "x" gives ".x".
    foundation::Profile::Instance().SetPrefix("." + foundation::DataSetManager::Instance().GetPostfix());
    ShowProgressBar(false);
    Tasks().Start(StartGameAsync());
}

host::Task<> SplashHandler::StartGameAsync() {
    // The terms, the consent form and the tracking prompt, one after another; each has a time
    // limit, so none holds the start for long. An unattended run has nobody to ask.
    const auto& hooks = StartupHooks::Instance();
    // This path skips onConsentDone as well as onSessionStart, so neither step is counted for an
    // unattended run.
    if (hooks.isUnattended && hooks.isUnattended()) {
        Tasks().Start(StartProcessAsync());
        co_return;
    }
    if (hooks.onSessionStart) hooks.onSessionStart();
    co_await consent::QLConsentHelper::BeginAsync();
    co_await consent::QLConsentHelper::BeginCmpAsync();
    co_await consent::QLConsentHelper::BeginATTAsync();
    if (const auto& done = StartupHooks::Instance().onConsentDone) done();
    Tasks().Start(StartProcessAsync());
}

host::Task<> SplashHandler::StartProcessAsync() {
    if (opening) opening->Play("on");
    // A fixed wait, not tied to the animation's end: without an opening the start still takes
    // these four seconds.
    co_await host::Delay(kOpeningSeconds);
    ShowProgressBar(true);
    // No progress handler is passed, so the bar is visible but does not move here; it starts to
    // fill with the main scene's load.
    co_await Director::Initialize();
    co_await LoadMainScene();
}

host::Task<> SplashHandler::LoadMainScene() {
    co_await host::WaitUntil([] { return Director::IsDirectorInitialized(); });
    // Started without being awaited, so the check's waiting time overlaps the loading below
    // instead of adding to it.
    Tasks().Start(CheckStoreUpdateAsync());
    analytics::LoadingTimeRecorder::StartRecord("All_load");
    analytics::LoadingTimeRecorder::StartRecord("Firebase_init");
    {
        // The cloud SDK's check ends either way; a start without the SDK has nothing to wait for.
        const StallTimer timer("Wait_FirebaseInitializer.FinishedCheckFirebase");
        co_await host::WaitUntil([] {
            return !FirebaseInitializer::IsInstalled() || FirebaseInitializer::FinishedCheckFirebase();
        });
    }
    analytics::LoadingTimeRecorder::EndRecord("Firebase_init");
    AssetBundleHelper::Instance().InitializeOffline();
    co_await host::NextFrame();
    // The copy lives in this coroutine's frame until the task has ended. If the hook is a
    // coroutine lambda, its captures are read from that object after each suspension.
    if (auto load = StartupHooks::Instance().loadAllLevelsDifficulty) co_await load();
    co_await host::NextFrame();

    auto& scenes = host::App::Get().Service<host::SceneManager>();
    // This record covers the cloud SDK wait, the bundle catalogue and the difficulties. The
    // scene's own load is measured apart, as "Scene_load".
    analytics::LoadingTimeRecorder::EndRecord("All_load");
    if (const auto& draw = StartupHooks::Instance().drawEpisodePicture) draw();
    mainSceneLoad_ = scenes.Load(kMainSceneName);
    if (mainSceneLoad_->IsFailed()) throw std::runtime_error("the main scene does not load");
    // Set before the next co_await, so the load gets no frame in which it could activate the scene
    // by itself.
    mainSceneLoad_->allowActivation = false;
    analytics::LoadingTimeRecorder::StartRecord("Scene_load");
    co_await WaitAndUpdateProgressBarAsync(mainSceneLoad_);
    analytics::LoadingTimeRecorder::EndRecord("Scene_load");
    if (const auto& done = StartupHooks::Instance().onLoadingDone) done();
    // The loading and the check meet here. If the check is slower, the filled bar stays on screen
    // until it ends.
    co_await host::WaitUntil([] { return StoreUpdateChecked(); });
    co_await host::NextFrame();
    // Quality and memory handling are set up before the activation, so the main scene starts with
    // them in place.
    QualitySettingHandler::Initialize();
    LowMemoryHandler::Initialize();
    mainSceneLoad_->allowActivation = true;
}

host::Task<> SplashHandler::CheckStoreUpdateAsync() {
    // Nothing else starts the check, and a check never started would hold every start for the
    // whole wait below.
    auto& checker = StoreUpdateChecker::Instance();
    checker.Start();
    const bool need = co_await checker.IsNeedUpdateAsync(kStoreUpdateWaitSeconds);
    // The store's own way to update (on a desktop: its download page); a build without one
    // offers none.
    if (need && checker.IsAvailableSystemUpdatePopup()) checker.ShowSystemUpdatePopup();
    // Set whether or not an update is needed; LoadMainScene would otherwise never get past its
    // wait for this flag.
    host::App::Get().Service<SplashState>().storeUpdateChecked = true;
}

// Fills the bar in two phases: up to 0.9 it follows the load's real progress, after that it runs
// to the end on time alone. The load is taken as a Ref by value, so it stays alive across the
// frames.
host::Task<> SplashHandler::WaitAndUpdateProgressBarAsync(host::Ref<host::SceneLoad> op) {
    auto value = [this] { return progressBar ? progressBar->Value() : 0.0f; };
    // The bar only ever moves forward.
    auto set = [this](float v) {
        if (progressBar) progressBar->SetValue(std::max(v, progressBar->Value()), false);
    };
    float t = 0;
    while (op->Progress() < 0.9f) {
        co_await host::NextFrame();
        // Unscaled time keeps the bar moving even when the game's time scale is zero.
        t += static_cast<float>(host::App::Get().Time().unscaledDeltaTime);
        // Each frame closes the share t of the gap that is left. With the bar at 0.2, progress 0.6
        // and t 0.5 the bar goes to 0.4; at t 0.6 on the next frame it goes to 0.52. From t 1 on
        // it lands on the progress itself.
        const float progress = op->Progress();
        set(value() + (progress - value()) * std::clamp(t, 0.0f, 1.0f));
        // Caught up, so the next jump in progress is eased from the start again.
        if (value() >= progress) t = 0;
    }
    // t carries over from the first loop, so the bar does not slow down between the phases. With
    // the bar at 0.8 and t 0.5 the next value is 0.9, and at t 1 the bar is full. A load that is
    // done ends the loop earlier.
    while (!op->IsDone() && value() < 1.0f) {
        co_await host::NextFrame();
        t += static_cast<float>(host::App::Get().Time().unscaledDeltaTime);
        set(value() + (1.0f - value()) * std::clamp(t, 0.0f, 1.0f));
    }
}

void RegisterSplashScene(host::SceneManager& scenes) {
    scenes.Register(std::string(SplashHandler::kSceneName), [](host::Scene& scene) {
        scene.CreateRoot("Camera")->AddComponent<host::render::Camera>().background = {0.08f, 0.05f, 0.23f,
                                                                                       1};
        host::Ref<host::Node> canvas = scene.CreateRoot("Canvas");
        canvas->AddComponent<host::render::Canvas>();
        // Collects what goes wrong in the prefab; only the first entry reaches the exception, and
        // a fixed text stands in when there is none.
        std::vector<host::prefab::PrefabError> errors;
        if (!host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(SplashHandler::kPrefab,
                                                                                 canvas.Get(), &errors))
            throw std::runtime_error(errors.empty() ? "the splash does not load" : errors.front().ToString());
    });
}

void RegisterStartupComponents(host::prefab::Registry& registry) {
    // The strings are the names prefab data uses for the type and its fields, so they must change
    // together with the prefabs.
    registry.Add<SplashHandler>("SplashHandler")
        .Reference<host::controls::Slider>("progressBar", &SplashHandler::progressBar)
        .Reference<host::animation::AnimatorComponent>("opening", &SplashHandler::opening);
    ui::AddPopupType<NoConnectionPopup>(registry, NoConnectionPopup::kName)
        .Reference<ui::TitleHolder>("txtTitle", &NoConnectionPopup::txtTitle)
        .Action("OnClickQuit", [](NoConnectionPopup& popup) { popup.OnClickQuit(); });
    ui::AddPopupType<UpdatePopup>(registry, UpdatePopup::kName)
        .Reference<host::Node>("button", &UpdatePopup::button);
    // Both popups can be opened by name from other places, so their folder is registered here, the
    // same one that holds the splash prefab.
    ui::SetPopupPrefabFolder(NoConnectionPopup::kName, "startup");
    ui::SetPopupPrefabFolder(UpdatePopup::kName, "startup");
    promotion::RegisterPromotionComponents(registry);
    consent::RegisterConsentComponents(registry);
}

}  // namespace platform
