/*
 * Keeps the ordered registry of module contexts and runs the platform's own context from start-up
 * to quit. Module::InitAsync walks the registry through the action runner, one Initialize per
 * action. PlatformContext::Initialize puts itself in a slot held by the app, migrates and reads
 * the stored dates, logs the banner, starts the frame-rate loop and then listens for application
 * events. From then on pause and quit store the last-played date, and a resume uses up the recover
 * point. PlatformContext::Instance reads the slot, so it yields null until Initialize has run.
 */
#include "platform/core/module.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "platform/config/configuration_table.h"
#include "platform/core/platform.h"
#include "platform/core/player_prefs_util.h"
#include "platform/native/native_interface.h"

namespace platform {

using foundation::Debugger;

namespace {

// Uses the object's dynamic type, and falls back to the raw type name when demangling fails. The
// buffer from __cxa_demangle belongs to the caller, so its text is copied before the free; freeing
// null does nothing.
std::string TypeName(const IModuleContext& context) {
    const char* mangled = typeid(context).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}

// What the platform context keeps for the app beyond the contexts themselves.
struct PlatformContextSlot {
    // Not owned: Initialize sets it and the context's destructor takes it out again.
    PlatformContext* instance = nullptr;
};

}  // namespace

Module& Module::Instance() {
    return host::App::Get().Service<Module>();
}

// An empty pointer is listed too and keeps its place; InitAsync logs it as an error and goes on to
// the next.
void Module::AddModuleContext(std::shared_ptr<IModuleContext> context, std::string name) {
    if (name.empty() && context) name = TypeName(*context);
    contexts_.push_back({std::move(context), std::move(name)});
}

host::Task<> Module::InitAsync(ProgressSink progress) {
    // Fixed for the whole walk: a context registered from another's Initialize lands past this
    // count and is not initialised by it.
    const int count = static_cast<int>(Instance().contexts_.size());
    if (count == 0) {
        // An empty registry gives the walk below no action to report from, so a single action
        // reports completion instead.
        co_await AsyncUtility::RunActions(
            "Module.InitAsync Empty", 1,
            [progress](int) {
                Report(progress, 1);
                return host::Task<>::Done();
            },
            Platform::kBudgetSeconds);
        co_return;
    }
    co_await AsyncUtility::RunActions(
        "Module.InitAsync", count,
        [count, progress](int i) {
            // Copied: a context may register others while it initialises.
            const Entry entry = Instance().contexts_[static_cast<std::size_t>(i)];
            Debugger::Verbose(fmt::format("RunActions: Module.InitAsync: Called {}: {}", i, entry.name));
            if (entry.context) {
                entry.context->Initialize();
            } else {
                Debugger::Error(fmt::format("Module.InitAsync: context {} is empty", i));
            }
            // With four contexts the first reports 0.25 and the last 1. An empty entry reports as
            // well, so progress still reaches 1.
            Report(progress, static_cast<float>(i + 1) / static_cast<float>(count));
            return host::Task<>::Done();
        },
        Platform::kBudgetSeconds);
}

// Detaches from the event helper and the slot, both of which hold this object by address. Without
// an app there is nothing left to detach from.
PlatformContext::~PlatformContext() {
    if (!host::App::Exists()) return;
    auto& app = host::App::Get();
    if (listening_) {
        if (auto* events = app.FindService<foundation::ApplicationEventHelper>())
            events->RemoveListener(*this);
    }
    // Another context may have initialised later and taken the slot, so only its present holder
    // clears it.
    if (auto* slot = app.FindService<PlatformContextSlot>(); slot && slot->instance == this)
        slot->instance = nullptr;
}

PlatformContext* PlatformContext::Instance() {
    if (!host::App::Exists()) return nullptr;
    auto* slot = host::App::Get().FindService<PlatformContextSlot>();
    return slot ? slot->instance : nullptr;
}

const platform::ConfigurationTable& PlatformContext::ConfigurationTable() {
    return LoadedConfigurationTable::Get();
}

std::string PlatformContext::AppID() {
    const auto& bundle = ConfigurationTable().bundle;
    // The platform cannot do without a bundle id; an empty one stands in for a missing one.
    if (!bundle) return {};
    // "com.studio.game" gives "game"; a bundle id that ends in a dot gives an empty text.
    const auto dot = bundle->rfind('.');
    return dot == std::string::npos ? *bundle : bundle->substr(dot + 1);
}

StoreType PlatformContext::storeType() {
    return ConfigurationTable().storeType;
}

std::string PlatformContext::appDisplayName() {
    return host::App::Get().Options().name;
}

void PlatformContext::Initialize() {
    Debugger::Verbose("norvplatform.core :: PlatformContext Awake Start");
    host::App::Get().Service<PlatformContextSlot>().instance = this;
    auto& prefs = foundation::StoredPreferences();
    const std::string lastPlayedKey(kLastPlayedKey);
    const std::string installedKey(kInstalledKey);
    const std::string migrationKey(kMigrationKey);

    // A store that was found damaged and set aside is not a first run, even when nothing of it
    // could be recovered: the first run's grant is not given twice.
    isFirstRun = !prefs.HasKey(kLastPlayedKey) && !prefs.FoundDamage();
    // Must come before the dates are read below, because the migration rewrites them under the
    // same keys. isFirstRun is settled earlier still, so a key that the migration deletes cannot
    // turn this into a first run.
    if (!isFirstRun && !PlayerPrefsUtil::GetBool(migrationKey, false)) {
        MigrationDateTime(kLastPlayedKey);
        MigrationDateTime(kInstalledKey);
        PlayerPrefsUtil::SetBool(migrationKey, true);
        prefs.Save();
    }
    // One reading of the clock serves both dates, so when neither is stored lastPlayed and
    // installed start out equal.
    const auto now = host::DateTime::UtcNow();
    lastPlayed = PlayerPrefsUtil::GetDateTime(lastPlayedKey, now).SpecifyKind(host::DateTimeKind::Utc);
    std::optional<host::DateTime> install;
    if (prefs.HasKey(kInstalledKey))
        install = SafeConvertUtil::TryStringToDateTime(prefs.GetString(kInstalledKey));
    // A missing install date and an unreadable one are treated alike: the current time takes its
    // place and is saved at once, so later starts read the same date.
    if (install) {
        installed = install->SpecifyKind(host::DateTimeKind::Utc);
    } else {
        installed = now;
        PlayerPrefsUtil::SetDateTime(installedKey, installed);
        prefs.Save();
    }

    Debugger::Info("Initialize Debugger");
    Debugger::Info(fmt::format("Debugger.EnableLocalLog:{}", Debugger::EnableLocalLog() ? "True" : "False"));
    const std::string rule(60, '=');
    std::string banner = fmt::format("{}\n    {} ({}) Version: {}[r{}/{}]", rule, AppID(),
                                     NativeInterface::GetBundleIdentifier(),
                                     NativeInterface::GetBundleVersion(), revision, sharedRevision);
    if (Debugger::EnableLocalLog())
        banner += fmt::format("\n\tVID: {}", foundation::Profile::Instance().VID());
    // Stays 0 by 0 in the banner when the app has no render system.
    int width = 0, height = 0;
    if (auto* drawing = host::App::Get().FindService<host::render::RenderSystem>()) {
        width = drawing->ScreenWidth();
        height = drawing->ScreenHeight();
    }
    banner += fmt::format("\n\tScreen - Width: {}, Height: {}\n{}", width, height, rule);
    Debugger::Info(banner);

    if (foundation::Profile::Instance().IsEchoInput()) {
        Debugger::Verbose("IsEchoInput");
        echo_ = host::App::Get().Service<host::input::InputSystem>().onPointerDownAnywhere.Connect(
            [](glm::vec2 at) { Debugger::Verbose(fmt::format("EI] Began ({},{})", at.x, at.y)); });
    }
    host::App::Get().Tasks().Start(RecordFrameRate());
    // Comes after the dates are read, since a pause or quit overwrites the stored last-played
    // date. The flag set next tells the destructor that there is a listener to remove.
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    listening_ = true;
    Debugger::Verbose("norvplatform.core :: PlatformContext Awake End");
}

// Rewrites one stored date in the form PlayerPrefsUtil writes, under the same key. A text that
// does not parse is deleted, and Initialize then falls back to the current time for it; the
// deletion is saved by the Save that follows in Initialize.
void PlatformContext::MigrationDateTime(std::string_view key) {
    auto& prefs = foundation::StoredPreferences();
    Debugger::Verbose(fmt::format("MigrationDateTime::{}", key));
    if (!prefs.HasKey(key)) {
        Debugger::Verbose(fmt::format("MigrationDateTime::{} not found", key));
        return;
    }
    if (const auto date = host::DateTime::Parse(prefs.GetString(key))) {
        PlayerPrefsUtil::SetDateTime(std::string(key), *date);
        prefs.Save();
    } else {
        Debugger::Verbose(fmt::format("MigrationDateTime::{} migration parse fail", key));
        prefs.DeleteKey(key);
    }
}

// Changes only the store: the lastPlayed field keeps the date read at initialisation, so the time
// since the previous session can still be worked out during this one.
void PlatformContext::StoreLastPlayedNow() {
    PlayerPrefsUtil::SetDateTime(std::string(kLastPlayedKey), host::DateTime::UtcNow());
    foundation::StoredPreferences().Save();
}

void PlatformContext::SaveFirstRunEnd() {
    StoreLastPlayedNow();
}

// Pausing only stores the date and leaves the recover point alone, as it has to last until the
// matching resume.
void PlatformContext::OnApplicationPause(bool pause) {
    Debugger::Verbose(fmt::format("OnApplicationPause: {} recoverPoint: {}", pause ? "True" : "False",
                                  recoverPoint.value_or("")));
    if (pause) {
        StoreLastPlayedNow();
        return;
    }
    // A recover point silences one resume only: it is dropped right after the test, so the next
    // return without a new one raises the event again.
    if (!recoverPoint) Platform::Instance().InvokeOnEnterFromApplicationPause();
    recoverPoint.reset();
    foundation::Profile::Instance().UpdateSessionStartTime();
}

void PlatformContext::OnApplicationQuit() {
    Debugger::Verbose(fmt::format("OnApplicationQuit : recoverPoint:{}", recoverPoint.value_or("")));
    StoreLastPlayedNow();
}

// Samples for as long as the task lives. The wait runs on scaled time, so its real length can
// differ from two seconds; the rate is therefore divided by monotonic time. For example, 90 frames
// in 3 real seconds are recorded as 30.
host::Task<> PlatformContext::RecordFrameRate() {
    auto& app = host::App::Get();
    auto frames = app.Time().frameCount;
    auto since = host::MonotonicSeconds();
    for (;;) {
        co_await host::Delay(2.0, host::TimeKind::Scaled);
        const auto nowFrames = app.Time().frameCount;
        const auto now = host::MonotonicSeconds();
        // Skips the sample when the clock has not advanced, which would otherwise divide by zero.
        if (now > since) {
            const double fps = static_cast<double>(nowFrames - frames) / (now - since);
            foundation::Profile::Instance().UpdateFPSHistory(static_cast<float>(std::nearbyint(fps)));
        }
        frames = nowFrames;
        since = now;
    }
}

}  // namespace platform
