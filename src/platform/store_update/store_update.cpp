/*
 * Runs the update check and keeps its outcome for the game to query. RunCheck waits for the
 * network, asks three getters under one shared time limit, lets Choose pick a suggestion and then
 * announces it. InitializeAsync wraps that run and turns exceptions into log lines. suggestion_,
 * isProgressing_ and disabled_ are the state the query methods read, so the getters must be set
 * before a check starts. AfterCheck carries one fact to the next run through the stored
 * preferences.
 */
#include "platform/store_update/store_update.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "foundation/config/configuration.h"
#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/native/native_interface.h"

namespace platform {
namespace {

using foundation::Debugger;
using foundation::NorvVersion;

// The app's checker, made after the services its check uses and closed before them.
struct CheckerHolder {
    CheckerHolder() {
        (void)foundation::Configuration::Instance();
        checker = host::MakeRef<StoreUpdateChecker>();
    }
    ~CheckerHolder() { checker->CloseTasks(); }
    host::Ref<StoreUpdateChecker> checker;
};

// The source is passed by value, yet its Cancel must reach the token RunCheck took from its own
// copy. Unscaled time keeps the limit the same when the game slows or pauses its clock.
host::Task<> CancelAfter(host::CancellationSource source, double seconds) {
    co_await host::Delay(seconds, host::TimeKind::Unscaled);
    source.Cancel();
}

std::string JoinSuggestions(const std::vector<VersionSuggestion>& suggestions) {
    std::string text;
    for (const auto& suggestion : suggestions) {
        // ToString is never empty, since it always writes its brackets, so the separator lands
        // exactly between entries.
        if (!text.empty()) text += " | ";
        text += suggestion.ToString();
    }
    return text;
}

}  // namespace

// ---- VersionSuggestion

int VersionSuggestion::GetUpdatePriority() const {
    // Clamped so that odd backend values still rank: -2 counts as 0, and 9 counts as 6. ToString
    // prints the raw number instead.
    return std::clamp(priority, 0, 6);
}

std::string UpdatePriorityName(int priority) {
    static const char* const kNames[] = {"NearlyNoNeed",        "Minor",          "Flexible", "Recommended",
                                         "StronglyRecommended", "MustImmediately"};
    // The names are indexed by the values of UpdatePriority, so the array must follow the enum's
    // order; the range test keeps other numbers, such as 6, out of it.
    if (priority >= 0 && priority <= 5) return kNames[priority];
    return fmt::to_string(priority);
}

std::string VersionSuggestion::ToString() const {
    return fmt::format("({}, {}, {}, {})", version, versionCode, UpdatePriorityName(priority), message);
}

// ---- LocalVersionGetter

host::Task<NorvVersion> LocalVersionGetter::Get(host::CancellationToken token) {
    (void)token;
    return host::Task<NorvVersion>::FromResult(
        NorvVersion(NativeInterface::GetBundleVersion(), NativeInterface::GetBundleVersionCode()));
}

// ---- StoreUpdateChecker

StoreUpdateChecker::StoreUpdateChecker() : localVersionGetter_(host::MakeRef<LocalVersionGetter>()) {}
StoreUpdateChecker::~StoreUpdateChecker() {
    tasks_.Close();
}

StoreUpdateChecker& StoreUpdateChecker::Instance() {
    return *host::App::Get().Service<CheckerHolder>().checker;
}

// With local 1.2.0, store 1.4.0 and suggestions 1.3.0 (priority 3), 1.4.0 (3) and 1.5.0 (5), the
// last is dropped for exceeding the store and 1.4.0 wins as the newer of two equals. With
// ignoreStore, 1.5.0 wins on priority. One entry whose version cannot be read throws and ends the
// whole choice.
std::optional<VersionSuggestion> StoreUpdateChecker::Choose(const NorvVersion& local,
                                                            const NorvVersion& store,
                                                            const std::vector<VersionSuggestion>& suggestions,
                                                            bool ignoreStore) {
    // Pointers into the caller's vector avoid copying while sorting; the chosen entry is copied on
    // return, so the result may outlive the list.
    std::vector<const VersionSuggestion*> kept;
    for (const auto& suggestion : suggestions) {
        const NorvVersion target = suggestion.TargetVersion();
        if (target > local && (ignoreStore || target <= store)) kept.push_back(&suggestion);
    }
    if (kept.empty()) return std::nullopt;
    // Most urgent first, then the newest; stable, so equal ones keep the backend's order.
    std::stable_sort(kept.begin(), kept.end(), [](const VersionSuggestion* a, const VersionSuggestion* b) {
        // Compares clamped priorities, so a 6 and an 8 tie here and the version decides.
        if (a->GetUpdatePriority() != b->GetUpdatePriority())
            return a->GetUpdatePriority() > b->GetUpdatePriority();
        return a->TargetVersion() > b->TargetVersion();
    });
    return *kept.front();
}

host::Task<> StoreUpdateChecker::InitializeAsync() {
    isProgressing_ = true;
    if (!storeVersionGetter_ || !versionSuggestionsGetter_) {
        // Tested one by one, so that both warnings appear when both getters are missing.
        if (!storeVersionGetter_) Debugger::Warning("StoreVersionGetter is null! Please check!");
        if (!versionSuggestionsGetter_) Debugger::Warning("VersionSuggestionsGetter is null! Please check!");
        isProgressing_ = false;
        co_return;
    }
    try {
        // RunCheck clears isProgressing_ itself near its end, so an exception before that point
        // leaves the flag set.
        co_await RunCheck();
    } catch (const host::Cancelled& cancelled) {
        // Cancellation has its own handler so that it is logged as verbose and not as an error.
        Debugger::Verbose(std::string("StoreUpdateChecker Exception: ") + cancelled.what());
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("StoreUpdateChecker Exception: {}", error.what()));
    }
}

void StoreUpdateChecker::Start() {
    tasks_.Start(InitializeAsync());
}

host::Task<> StoreUpdateChecker::RunCheck() {
    const auto& device = foundation::DeviceNetwork::Instance();
    // This wait has no limit and comes before the timer starts, so time spent offline does not use
    // up the getters' time. An empty isAvailable skips it.
    if (device.isAvailable && !device.isAvailable())
        co_await host::WaitUntil([&device] { return device.isAvailable(); });

    float timeout = static_cast<float>(foundation::Configuration::Instance().Get<int>(TimeoutConfigKey, -1));
    // A missing key reads as -1, so absent, zero and negative settings all become 3 seconds.
    if (timeout <= 0) timeout = DefaultTimeoutSeconds;
    host::CancellationSource source;
    host::TaskScope timer{"StoreUpdateChecker timeout"};
    timer.Start(CancelAfter(source, timeout));
    const host::CancellationToken token = source.Token();

    // All three at once: each starts before the first is awaited.
    host::Ref<LocalVersionGetter> localGetter = localVersionGetter_;
    // Local references keep the getters alive across the awaits, during which a setter may replace
    // the members.
    host::Ref<IStoreVersionGetter> storeGetter = storeVersionGetter_;
    host::Ref<IVersionSuggestionsGetter> suggestionsGetter = versionSuggestionsGetter_;
    host::Task<NorvVersion> localTask = localGetter->Get(token);
    host::Task<NorvVersion> storeTask = storeGetter->Get(token);
    host::Task<std::vector<VersionSuggestion>> suggestionsTask = suggestionsGetter->Get(token);
    // Awaiting in turn costs about as much as the slowest task, not the sum: 1 and 2 seconds take
    // about 2.
    const NorvVersion local = co_await std::move(localTask);
    const NorvVersion store = co_await std::move(storeTask);
    const std::vector<VersionSuggestion> suggestions = co_await std::move(suggestionsTask);
    timer.Close();

    Debugger::Verbose("StoreUpdateChecker.Initialize After: localVersion: " + local.ToString());
    Debugger::Verbose("StoreUpdateChecker.Initialize After: storeVersion: " + store.ToString());
    Debugger::Verbose("StoreUpdateChecker.Initialize After: request: " + JoinSuggestions(suggestions));
    const bool cheat = foundation::Profile::Instance().IsEnableCheat();
    if (cheat) Debugger::Verbose("StoreUpdateChecker IsCheat!! Store version ignored.");
    suggestion_ = Choose(local, store, suggestions, cheat);
    Debugger::Verbose("StoreUpdateChecker.Initialize After: VersionSuggestion: " +
                      (suggestion_ ? suggestion_->ToString() : std::string()));
    // The order matters: suggestion_ is set before the flag clears, because waiters read it as
    // soon as they see the flag down. The flag clears before Emit, so a callback that asks
    // IsNeedUpdate gets the finished answer.
    isProgressing_ = false;
    onCheckCompleted.Emit(suggestion_);
    AfterCheck();
}

void StoreUpdateChecker::AfterCheck() {
    // What the check found is kept for the next run: whether the player updated after a forced
    // suggestion. (Reporting it waits for analytics.)
    auto& prefs = foundation::StoredPreferences();
    const std::string current = NativeInterface::GetBundleVersion();
    if (prefs.HasKey(LastVersionKey)) {
        Debugger::Verbose(fmt::format("StoreUpdateChecker: updated since the forced suggestion: {} ({})",
                                      prefs.GetString(LastVersionKey) != current, current));
        // Deleted whether or not the version changed, so each forced suggestion is compared once.
        // With "1.2.0" stored and "1.3.0" running, the line above logs true. This must precede the
        // write below, which records the present check's own result.
        prefs.DeleteKey(LastVersionKey);
    }
    if (suggestion_ && suggestion_->GetUpdatePriority() == static_cast<int>(UpdatePriority::MustImmediately))
        prefs.SetString(LastVersionKey, current);
}

bool StoreUpdateChecker::IsNeedUpdate() const {
    return !isProgressing_ && suggestion_.has_value() && !disabled_;
}

host::Task<bool> StoreUpdateChecker::IsNeedUpdateAsync(float timeOutSeconds) {
    // The deadline is fixed once: called at 100 with 5 seconds, it gives up at 105. If the first
    // check is still running then, suggestion_ is empty and the answer is false.
    const double until = host::App::Get().Time().unscaledTime + timeOutSeconds;
    co_await host::WaitUntil(
        [this, until] { return !isProgressing_ || host::App::Get().Time().unscaledTime >= until; });
    co_return suggestion_.has_value() && !disabled_;
}

bool StoreUpdateChecker::IsNeedUpdateOnce() {
    if (disabled_) return false;
    // Read before disabled_ is set, because IsNeedUpdate tests that flag. A false answer also
    // switches the prompt off, so a call during a check uses up the one chance.
    const bool need = IsNeedUpdate();
    disabled_ = true;
    return need;
}

void StoreUpdateChecker::AddCallback(std::function<void(const std::optional<VersionSuggestion>&)> callback) {
    if (!callback) return;
    if (isProgressing_) {
        // The subscription stays with the checker and is not removed here, so this callback also
        // hears later checks; one added after completion is called just once.
        callbacks_.push_back(onCheckCompleted.Connect(std::move(callback)));
        return;
    }
    callback(suggestion_);
}

bool StoreUpdateChecker::IsAvailableSystemUpdatePopup() {
    return systemUpdatePopupHandler_ && systemUpdatePopupHandler_->IsAvailable();
}

void StoreUpdateChecker::ShowSystemUpdatePopup() {
    // The popup runs among the checker's own routines, so the caller does not wait for it and
    // CloseTasks ends it. Availability is not tested here.
    if (systemUpdatePopupHandler_) tasks_.Start(systemUpdatePopupHandler_->Show());
}

}  // namespace platform
