/*
 * Builds the game's local reminders and hands them to Alarm. A registration pass wipes the
 * schedule, then fills it in a fixed order: install days, come-back days, daily gift. The last two
 * share the pass's set of taken days, so their order decides which text an evening gets. The lives
 * reminder runs apart from the pass, driven by the app's pause signal under one fixed id. What the
 * game knows, such as when lives refill, comes in through AlarmHooks.
 */
#include "platform/notifications/alarm_manager.h"

#include <fmt/format.h>

#include "foundation/config/profile.h"
#include "foundation/utility/random.h"
#include "host/core/app.h"
#include "platform/notifications/alarm.h"
#include "platform/startup/director.h"
#include "ui/sound/sound_catalogue.h"

namespace platform {
namespace {

constexpr const char* kStar = " \u2b50";  // after a blank: a star

// The app's pause listener, for the run.
struct AlarmListeners {
    host::Subscription pause;
};

// Counts from a date at midnight, so the hour is the clock hour of the target day: days 3 and hour
// 18 give 18:00 three days from today.
host::DateTime At(const host::DateTime& today, int days, int hour) {
    return today.AddDays(days).AddHours(hour);
}

}  // namespace

// One shared set of hooks, kept by the app. They are read at the moment a reminder is scheduled,
// so the game may fill them after InstallAlarms has run.
AlarmHooks& AlarmHooks::Instance() {
    return host::App::Get().Service<AlarmHooks>();
}

const std::vector<std::pair<int, std::string>>& AlarmManager::InstallDayPush() {
    static const std::vector<std::pair<int, std::string>> rows = {
        {1, "Time to play Glimmerfall!"},
        {2, "Are you ready to play with Dizurivev?"},
        {3, "Come on! It's time to play Glimmerfall!"},
        {4, "Glimmerfall is the best way to pass time!"},
        {5, "Dizurivev is ready to play! Are you?"},
        {6, "Wake up your brain with Glimmerfall!"},
        {7, "Need more fun? PLAY NOW!"},
    };
    return rows;
}

const std::vector<std::pair<int, std::string>>& AlarmManager::ComeBackPush() {
    static const std::vector<std::pair<int, std::string>> rows = {
        {3, "This game is FUN! Come back and see!"},
        {7, "Dizurivev want to see you. Come back and Play!"},
        {14, "Dizurivev needs you back. \"Please help me!\""},
        {21, "Dizurivev is waiting for you. Come and play!"},
        {28, "\"I miss you so much. Please come back.\""},
    };
    return rows;
}

const std::vector<std::string>& AlarmManager::DailyRewardSentences() {
    static const std::vector<std::string> sentences = {
        "Don't forget to claim your daily gift!",
        "Your daily gift is ready! Come and get it!",
        "Play Glimmerfall, and get daily gift!",
        "Don't miss on your daily gift!",
    };
    return sentences;
}

// OnApplicationPause joins the first two entries by index, so this list must keep at least two, in
// reading order.
const std::vector<std::string>& AlarmManager::HeartSentences() {
    static const std::vector<std::string> sentences = {"Your lives are full!", "Come and play now!"};
    return sentences;
}

std::string AlarmManager::GetRandomSentence(const std::vector<std::string>& sentences) {
    // With nothing to choose from there is no valid index, so the answer is an empty text and no
    // random number is drawn.
    if (sentences.empty()) return {};
    return sentences[static_cast<std::size_t>(
        foundation::SharedRandom().Next(static_cast<std::int32_t>(sentences.size())))];
}

void AlarmManager::RegisterAlarms() {
    if (!ui::SettingManager::Instance().IsNotifOn()) return;  // what was scheduled stays
    // Clearing first keeps reminders of an earlier pass from lingering, for example a come-back
    // reminder counted from an older day.
    Alarm::Instance().AllUnregister();
    // Today is read once and shared, so a pass that runs across midnight still counts all its days
    // from the same date.
    Pass pass{host::DateTime::Today(), {}};
    RegisterInstallDays(pass);
    RegisterComeBack(pass);
    RegisterDailyReward(pass);
}

void AlarmManager::ToggleAlarms(bool enable) {
    // Switching on goes through the same settings check as any pass, so the setting must already
    // read as on when this is called; otherwise nothing is scheduled.
    if (enable)
        RegisterAlarms();
    else
        Alarm::Instance().AllUnregister();
}

void AlarmManager::RegisterInstallDays(Pass& pass) {
    // These neither take nor skip an evening: they come in the morning.
    const int since = foundation::Profile::Instance().DaysAfterInstall();
    for (const auto& [day, text] : InstallDayPush()) {
        // Days already behind the player are dropped and the rest are counted from today. With
        // since = 2, day 1 is skipped and day 5 lands three days ahead.
        if (day < since) continue;
        // The day in the id keeps the rows apart, as in DaysAfterInstall_5, where a shared id
        // would make them one reminder.
        Alarm::Instance().Register(fmt::format("DaysAfterInstall_{}", day), Title, text + kStar,
                                   At(pass.today, day - since, InstallDayAlarmHour));
    }
}

void AlarmManager::RegisterComeBack(Pass& pass) {
    for (const auto& [day, text] : ComeBackPush()) {
        // Claim records the day as well as testing it, so a day taken here is closed to the daily
        // gift that follows.
        if (!pass.Claim(day)) continue;
        Alarm::Instance().Register(fmt::format("ComeBack_{}", day), Title, text + kStar,
                                   At(pass.today, day, ComeBackAlarmHour));
    }
}

void AlarmManager::RegisterDailyReward(Pass& pass) {
    const auto& hasLeft = AlarmHooks::Instance().hasDailyGiftLeft;
    // Asked before any day is claimed; a missing hook counts as no gifts left.
    if (!hasLeft || !hasLeft()) return;
    for (int day = 1; day <= 6; ++day) {
        // The come-back rows have already taken day 3, so the gift reminders fall on days 1, 2, 4,
        // 5 and 6.
        if (!pass.Claim(day)) continue;
        Alarm::Instance().Register(fmt::format("DailyReward_{}", day), Title,
                                   GetRandomSentence(DailyRewardSentences()) + kStar,
                                   At(pass.today, day, DailyRewardAlarmHour));
    }
}

void AlarmManager::OnApplicationPause(bool paused) {
    if (!paused) {
        Alarm::Instance().Unregister(kFullHearts);
        return;
    }
    const auto& fullTime = AlarmHooks::Instance().heartFullTime;
    // A missing hook and a hook without a time end alike: nothing is scheduled for this pause.
    const std::optional<host::DateTime> when = fullTime ? fullTime() : std::nullopt;
    if (!when) return;
    // The lives' timers keep local times, and one read back from storage carries no kind: only a
    // UTC time is moved into the device's zone.
    const host::DateTime local = when->Kind() == host::DateTimeKind::Utc ? when->ToLocalTime() : *when;
    const auto& sentences = HeartSentences();
    Alarm::Instance().Register(kFullHearts, Title,
                               sentences[0] + " \u2764\u2764\u2764\u2764\u2764 " + sentences[1], local);
}

void InstallAlarms(host::App& app) {
    auto& listeners = app.Service<AlarmListeners>();
    listeners.pause = app.onPause.Connect([](bool paused) { AlarmManager::OnApplicationPause(paused); });
    // Once the director has read the settings and the game's services are up (the lives among
    // them), after whatever the game itself does at that step.
    auto& hooks = StartupHooks::Instance();
    // The earlier hook is moved into the new one before the assignment replaces it, so the chain
    // keeps both steps. A second call would wrap this one again and run the pass twice at
    // start-up.
    hooks.initializeGameServices = [previous = std::move(hooks.initializeGameServices)] {
        if (previous) previous();
        AlarmManager::RegisterAlarms();
    };
}

}  // namespace platform
