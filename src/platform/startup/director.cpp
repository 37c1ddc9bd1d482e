/*
 * Brings the platform and the game's services up in one coroutine and answers short questions for
 * the rest of the start: whether it has finished, whether there is a network, and which ads may
 * run. The steps run strictly one after another, with the platform first and the finished flag
 * last, since the splash waits for that flag before it loads the main scene. Game steps are
 * reached through StartupHooks and tested before each call, because calling an empty std::function
 * throws. StallTimer objects in inner blocks measure the longer steps and report as their block
 * closes.
 */
#include "platform/startup/director.h"

#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/resource_caches.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "platform/bundles/dotted_version.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "platform/promotion/ad_manager.h"
#include "platform/promotion/promotion_hooks.h"
#include "platform/startup/content_preload.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace platform {

namespace {

constexpr std::string_view kCategory = "Director";

struct DirectorState {
    bool initialized = false;
};

}  // namespace

StartupHooks& StartupHooks::Instance() {
    return host::App::Get().Service<StartupHooks>();
}

StallTimer::StallTimer(std::string name) : name_(std::move(name)), started_(host::MonotonicSeconds()) {}

StallTimer::~StallTimer() {
    // The hooks are reached through the app, so a timer that ends after it reports nothing.
    if (!host::App::Exists()) return;
    const double ms = (host::MonotonicSeconds() - started_) * 1000.0;
    // Both bounds are exclusive and only one message is logged: 1250 ms logs nothing, 2000 ms a
    // warning, 2600 ms the assertion alone.
    if (ms > 2500) {
        host::Log(host::LogLevel::Assert, kCategory, fmt::format("{} took {:.0f} ms", name_, ms));
    } else if (ms > 1250) {
        host::LogWarning(kCategory, "{} took {:.0f} ms", name_, ms);
    }
    // The cast drops the fraction, so 1250.9 ms is reported here as 1250.
    if (const auto& timed = StartupHooks::Instance().onStepTimed) timed(name_, static_cast<std::int64_t>(ms));
}

bool Director::IsDirectorInitialized() {
    return host::App::Get().Service<DirectorState>().initialized;
}

bool Director::IsNetworkOK() {
    const auto& reachable = StartupHooks::Instance().isNetworkReachable;
    return !reachable || reachable();
}

bool Director::IsInterstitialTarget() {
    if (foundation::Define::kIsEditor) return false;
    if (const auto* context = PlatformContext::Instance(); context && context->isFirstRun) return false;
    // The starting value only gives TryParse something to fill. A version that cannot be read ends
    // in false, which means videos without interstitials.
    DottedVersion installed("0.0");
    if (!DottedVersion::TryParse(foundation::Profile::Instance().InstallVersion(), installed)) return false;
    return installed >= DottedVersion("23.1116.00");
}

void Director::StartAdManager() {
    auto* ads = promotion::AdManager::Instance();
    if (!ads) return;
    // A standard exception from the ads or the paying hook is logged and goes no further, so
    // Initialize carries on without ads.
    try {
        const auto& hooks = promotion::PromotionHooks::Instance();
        // Without the hook the player counts as not paying.
        const bool paying = hooks.isPayingPlayer && hooks.isPayingPlayer();
        if (paying || foundation::Define::kIsEditor) {
            ads->Stop();
        } else {
            ads->Run(IsInterstitialTarget()
                         ? promotion::AdManagerMode::Video | promotion::AdManagerMode::Interstitial
                         : promotion::AdManagerMode::Video);
        }
    } catch (const std::exception& error) {
        host::Log(host::LogLevel::Assert, kCategory,
                  fmt::format("Fail to Initialize AdManager: {} / {}", typeid(error).name(), error.what()));
    }
}

host::Task<> Director::Initialize(ProgressSink directorProgressHandler) {
    if (IsDirectorInitialized()) co_return;
    if (!ContentPreload::IsReady()) co_await host::WaitUntil([] { return ContentPreload::IsReady(); });
    auto& app = host::App::Get();
    app.SetTargetFrameRate(60);  // a desktop screen does not sleep by itself
    // The console shows everything in developer mode, else errors and assertions only.
    if (auto* console = foundation::Debugger::Console()) console->ShowAll(foundation::Define::IsTesting());

    {
        StallTimer timer("Quenlith.Platform.InitAsync");
        // The handler may be empty, which is its default, so the platform gets a wrapper that can
        // be called in either case.
        co_await Platform::InitAsync([directorProgressHandler](float value) {
            if (directorProgressHandler) directorProgressHandler(value);
        });
    }
    // The frame waits between steps let the main loop run, so several heavy steps do not add up to
    // one long freeze. They stand outside the timers' blocks and are not counted.
    co_await host::NextFrame();
    {
        StallTimer timer("InitializeAdManager");
        StartAdManager();
    }
    co_await host::NextFrame();

    ui::SettingManager::Instance().InitializeInGameSettings();
    auto& hooks = StartupHooks::Instance();
    if (hooks.registerLevelFormats) hooks.registerLevelFormats();
    {
        StallTimer timer("ResourcesCacheHelper.InitializeAsync");
        co_await foundation::ResourcesCacheHelper::InitializeAsync();
    }
    co_await host::NextFrame();

    if (StartupHooks::Instance().loadScoreTables) StartupHooks::Instance().loadScoreTables();
    co_await host::NextFrame();

    // The local copy keeps the condition alive while the coroutine is suspended. There is no time
    // limit here: the start goes on once the hook answers true, or at once when it is empty.
    if (auto isWalletValid = StartupHooks::Instance().isWalletValid) co_await host::WaitUntil(isWalletValid);

    if (StartupHooks::Instance().initializeGameServices) StartupHooks::Instance().initializeGameServices();
    ui::HapticHelper::Initialize();
    // Without an address for the time service the clock stays the device's.
    if (!foundation::ServiceEndpoints::Instance().apiBaseUrl.empty())
        foundation::ServerTimeManager::Instance().Start();

    // The grants come after the wallet wait and the game services, which must be in place to
    // receive them.
    if (const auto* context = PlatformContext::Instance(); context && context->isFirstRun) {
        if (StartupHooks::Instance().grantFirstRun) StartupHooks::Instance().grantFirstRun();
    }
    co_await host::NextFrame();

    co_await host::Delay(kFinalWaitSeconds);
    // Set after the final delay, so whoever waits for the flag waits that second too.
    host::App::Get().Service<DirectorState>().initialized = true;
    host::Log(host::LogLevel::Verbose, kCategory, "Director initialized");
}

}  // namespace platform
