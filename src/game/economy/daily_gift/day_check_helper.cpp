/*
 * Turns the app's frames into a tick that runs at most once a second, adds play time, compares
 * reachability with the last known value, and compares two stored dates with the current local and
 * server days. The throttle, the signals and the frame subscription live in an app service, while
 * the dates live in stored preferences.
 */
#include "game/economy/daily_gift/day_check_helper.h"

#include <optional>

#include "foundation/network/network_checker.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/progress/player_info.h"
#include "game/logs/log_helper.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "platform/startup/director.h"

namespace game {
namespace {

constexpr const char* kLog = "DayCheck";

struct DayCheckState {
    host::Signal<> onDayChanged;
    host::Signal<bool> onNetworkChanged;
    std::optional<double> lastUpdate;
    std::optional<bool> networkOk;
    host::Subscription frames;
};

DayCheckState& State() {
    return host::App::Get().Service<DayCheckState>();
}

host::DateTime SavedDate(const char* key) {
    return foundation::DatePlayerPrefsHelper::GetSavedDateTime(key);
}

}  // namespace

host::Signal<>& DayCheckHelper::OnDayChanged() {
    return State().onDayChanged;
}

host::Signal<bool>& DayCheckHelper::OnNetworkChanged() {
    return State().onNetworkChanged;
}

void DayCheckHelper::Check() {
    if (!platform::Director::IsDirectorInitialized()) return;
    auto& state = State();
    const double now = host::App::Get().Time().unscaledTime;
    if (state.lastUpdate && now - *state.lastUpdate < kInterval) return;
    // The first tick has no earlier one to measure from and counts as one full interval; later
    // ones pass the real gap, so 1.3 seconds between ticks adds 1.3 seconds of play time.
    const double elapsed = state.lastUpdate ? now - *state.lastUpdate : kInterval;
    state.lastUpdate = now;
    LogHelper::TickPlayTime(static_cast<float>(elapsed));

    const bool reachable = foundation::DeviceNetwork::Instance().isAvailable();
    // The first reading is only a baseline: no signal is raised for the state the game starts in.
    if (!state.networkOk) {
        state.networkOk = reachable;
    } else if (*state.networkOk != reachable) {
        state.networkOk = reachable;
        state.onNetworkChanged.Emit(reachable);
    }

    const host::DateTime today = host::DateTime::Now().Date();
    // Only a later date counts, so a clock set back raises nothing until it passes the stored day
    // again. The date is stored before the signal, so handlers that read it find the new day.
    if (SavedDate(LastDateCheckKey) < today) {
        host::LogInfo(kLog, "Day Changed");
        foundation::DatePlayerPrefsHelper::SetDateTime(LastDateCheckKey, today);
        SaveStoredPreferences();
        state.onDayChanged.Emit();
    }
    const host::DateTime serverDay = foundation::ClientTime::Instance().GetClientTime().Date();
    if (SavedDate(LastServerDateCheckKey) < serverDay) {
        host::LogInfo(kLog, "Server Day Changed");
        foundation::DatePlayerPrefsHelper::SetDateTime(LastServerDateCheckKey, serverDay);
        SaveStoredPreferences();
        state.onDayChanged.Emit();
    }
}

void DayCheckHelper::Install(host::App& app) {
    State().frames = app.OnFrame(host::FrameSlot::Update, [] { Check(); });
}

}  // namespace game
