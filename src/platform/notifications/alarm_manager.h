#pragma once
// Which reminders the game schedules, on which day, at which hour and with which words.
//
// A registration pass cancels every reminder and schedules the whole set again: the first week's
// install-day reminders (11:00), the come-back reminders after 3 to 28 days and, while the daily
// gift has gifts left, a daily-gift reminder for each of the next six days (18:00). One evening
// holds one reminder: a kind that wants a day already taken skips it, so the earlier kinds win.
// The pass runs at start-up, when the player switches notifications on, and
// when the player quits through the exit popup; with notifications switched off it does nothing.
// The lives reminder alone is scheduled each time the game goes to the background (lives not
// full) and cancelled when it comes back; the notification switch does not gate it.
//
// The season pass and star contest reminders come with their events.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/date_time.h"

namespace host {
class App;
}

namespace platform {

// What the reminders ask of the game; an empty hook is that feature switched off.
struct AlarmHooks {
    // When the lives are full again (a local time, or UTC); none when they are full or lives are
    // not counted.
    std::function<std::optional<host::DateTime>()> heartFullTime;
    // The daily gift is open to the player and still has gifts to give.
    std::function<bool()> hasDailyGiftLeft;
    static AlarmHooks& Instance();
};

class AlarmManager {
  public:
    static constexpr const char* Title = "Glimmerfall";
    static constexpr int InstallDayAlarmHour = 11;
    static constexpr int StarRushEndAlarmHour = 12;
    static constexpr int DailyRewardAlarmHour = 18;
    static constexpr int ComeBackAlarmHour = 18;
    static constexpr int SeasonPassAlarmHour = 18;
    static constexpr int StarRushOpenAlarmHour = 18;
    static constexpr const char* kFullHearts = "FullHearts";

    // Day after install -> text.
    static const std::vector<std::pair<int, std::string>>& InstallDayPush();
    // Days from today -> text.
    static const std::vector<std::pair<int, std::string>>& ComeBackPush();
    static const std::vector<std::string>& DailyRewardSentences();
    static const std::vector<std::string>& HeartSentences();

    // One registration pass.
    static void RegisterAlarms();
    // On: a registration pass; off: every reminder cancelled.
    static void ToggleAlarms(bool enable);
    // Going to the background schedules the lives reminder; coming back cancels it.
    static void OnApplicationPause(bool paused);
    static std::string GetRandomSentence(const std::vector<std::string>& sentences);

  private:
    struct Pass {
        host::DateTime today;
        std::set<int> occupiedDays;
        bool Claim(int day) { return occupiedDays.insert(day).second; }
    };
    static void RegisterInstallDays(Pass& pass);
    static void RegisterComeBack(Pass& pass);
    static void RegisterDailyReward(Pass& pass);
};

// Runs the registration pass when the director starts the game's services (after the hook the
// game set there) and the lives reminder on each pause. Start-up calls it once, after filling
// platform::StartupHooks.
void InstallAlarms(host::App& app);

}  // namespace platform
