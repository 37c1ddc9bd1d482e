// Local notifications: the stored registry, the reminders a registration pass schedules, and the
// desktop showing a due reminder only while the game is not in front.

#include "platform/notifications/alarm.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "platform/notifications/alarm_manager.h"
#include "platform/support/platform_app.h"
#include "ui/sound/sound_catalogue.h"

namespace {

using host::DateTime;
using platform::Alarm;
using platform::AlarmManager;
using platform::DesktopNotifications;

class AlarmTest : public ::testing::Test {
  protected:
    AlarmTest() { Install(); }
    // A desktop device whose notices go to `shown`, on the app that runs now.
    void Install() {
        device =
            host::MakeRef<DesktopNotifications>([this](const std::string& title, const std::string& message) {
                shown.push_back(title + ": " + message);
                return true;
            });
        Alarm::Instance().SetDevice(device);
        if (!ui::SettingManager::Instance().IsNotifOn()) ui::SettingManager::Instance().ToggleNotifSetting();
    }
    // Each scheduled name with its local fire time.
    std::map<std::string, std::string> Scheduled() {
        std::map<std::string, std::string> byName;
        for (const auto& entry : Alarm::Instance().Entries()) {
            for (const auto& s : device->Schedule()) {
                if (s.index == entry.index)
                    byName[entry.key.substr(std::string(Alarm::PREFIX).size())] = s.fireTime;
            }
        }
        return byName;
    }
    static std::string At(int days, int hour) {
        return DateTime::Today().AddDays(days).AddHours(hour).ToString();
    }

    // Early in the morning, so that every hour of today is still ahead.
    const DateTime now = DateTime(2026, 12, 29, 6, 0, 0, host::DateTimeKind::Local).ToUniversalTime();
    host::Clock::Override clock{{.utcTicks = [this] { return now.Ticks(); }}};
    test::PlatformApp game;
    host::Ref<DesktopNotifications> device;
    std::vector<std::string> shown;
};

TEST_F(AlarmTest, ANameIsScheduledOnceAndIndexesFillTheFirstGap) {
    auto& alarm = Alarm::Instance();
    for (const char* name : {"a", "b", "c"})
        alarm.Register(name, "T", name, 2.0);
    alarm.Register("a", "T", "a again", 3.0);  // replaces the first
    ASSERT_EQ(alarm.AlarmCount(), 3);
    alarm.Unregister("c");
    alarm.Register("d", "T", "d", 1.0);
    std::map<std::string, int> indexes;
    for (const auto& entry : alarm.Entries())
        indexes[entry.key] = entry.index;
    EXPECT_EQ(indexes, (std::map<std::string, int>{{"QL_ALARM_a", 0}, {"QL_ALARM_b", 1}, {"QL_ALARM_d", 2}}));
    EXPECT_EQ(foundation::StoredPreferences().GetInt("QL_ALARM_d", -1), 2);
    EXPECT_EQ(device->Schedule().size(), 3u);

    // A time gone by schedules nothing; a name never registered cancels nothing.
    alarm.Register("past", "T", "m", now.ToLocalTime().AddMinutes(-1));
    alarm.Unregister("never");
    EXPECT_EQ(alarm.AlarmCount(), 3);

    // A later run reads the registry back and can cancel what this one scheduled.
    game.Relaunch();
    Install();
    EXPECT_EQ(Alarm::Instance().AlarmCount(), 3);
    EXPECT_EQ(device->Schedule().size(), 3u);
    Alarm::Instance().AllUnregister();
    EXPECT_EQ(Alarm::Instance().AlarmCount(), 0);
    EXPECT_TRUE(device->Schedule().empty());
    EXPECT_FALSE(foundation::StoredPreferences().HasKey("QL_ALARM_a"));
}

TEST_F(AlarmTest, AnUnreadableRegistryStartsEmpty) {
    foundation::StoredPreferences().SetString(Alarm::kRegistryKey, "{not json");
    Alarm::Instance().Init();
    EXPECT_EQ(Alarm::Instance().AlarmCount(), 0);
    Alarm::Instance().Register("a", "T", "m", 1.0);
    EXPECT_EQ(Alarm::Instance().AlarmCount(), 1);
}

TEST_F(AlarmTest, APassSchedulesTheFirstWeekTheComeBackDaysAndTheDailyGiftOnFreeEvenings) {
    platform::AlarmHooks::Instance().hasDailyGiftLeft = [] { return true; };
    AlarmManager::RegisterAlarms();
    const auto scheduled = Scheduled();
    // Installed today: a morning reminder on each of the next seven days.
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(scheduled.at(fmt::format("DaysAfterInstall_{}", day)), At(day, 11)) << day;
    for (int day : {3, 7, 14, 21, 28})
        EXPECT_EQ(scheduled.at(fmt::format("ComeBack_{}", day)), At(day, 18)) << day;
    // Evening 3 is the come-back reminder's: the daily gift takes the other five of the next six.
    for (int day : {1, 2, 4, 5, 6})
        EXPECT_EQ(scheduled.at(fmt::format("DailyReward_{}", day)), At(day, 18)) << day;
    EXPECT_FALSE(scheduled.contains("DailyReward_3"));
    EXPECT_EQ(scheduled.size(), 7u + 5u + 5u);
    const auto& entries = Alarm::Instance().Entries();
    const auto comeBack14 = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.key == "QL_ALARM_ComeBack_14";
    });
    ASSERT_NE(comeBack14, entries.end());
    EXPECT_EQ(comeBack14->title, "Glimmerfall");
    EXPECT_EQ(comeBack14->msg, "Dizurivev needs you back. \"Please help me!\" \u2b50");

    // Three days after install the week's reminders start at its third day, today at 11:00.
    foundation::Profile::Instance().SetInstallTime(now.AddDays(-3));
    platform::AlarmHooks::Instance().hasDailyGiftLeft = [] { return false; };
    AlarmManager::RegisterAlarms();
    const auto later = Scheduled();
    EXPECT_EQ(later.at("DaysAfterInstall_3"), At(0, 11));
    EXPECT_FALSE(later.contains("DaysAfterInstall_2"));
    EXPECT_FALSE(later.contains("DailyReward_1"));  // no gift left: no daily-gift reminder
    EXPECT_EQ(later.size(), 5u + 5u);
}

TEST_F(AlarmTest, TheSwitchOffCancelsEverythingAndAPassWhileOffChangesNothing) {
    AlarmManager::RegisterAlarms();
    const int count = Alarm::Instance().AlarmCount();
    ASSERT_GT(count, 0);
    ui::SettingManager::Instance().ToggleNotifSetting();  // off
    AlarmManager::RegisterAlarms();
    EXPECT_EQ(Alarm::Instance().AlarmCount(), count);
    AlarmManager::ToggleAlarms(false);
    EXPECT_EQ(Alarm::Instance().AlarmCount(), 0);
}

TEST_F(AlarmTest, TheLivesReminderComesWithTheBackgroundAndGoesWithTheReturn) {
    std::optional<DateTime> full = now.AddMinutes(90);
    platform::AlarmHooks::Instance().heartFullTime = [&full] { return full; };
    AlarmManager::OnApplicationPause(true);
    EXPECT_EQ(Scheduled().at("FullHearts"), full->ToLocalTime().ToString());
    AlarmManager::OnApplicationPause(false);
    EXPECT_FALSE(Scheduled().contains("FullHearts"));
    full.reset();  // lives full, or not counted
    AlarmManager::OnApplicationPause(true);
    EXPECT_TRUE(Scheduled().empty());
}

TEST_F(AlarmTest, TheLivesReminderTakesALocalTimeReadBackWithoutItsZoneAsLocal) {
    // Nine hours east of UTC, a full-lives time as the lives' timer reads it back after a
    // relaunch: the local clock's reading, of no stated kind. It stays that local time.
    const char* saved = std::getenv("TZ");
    const std::string old = saved ? saved : "";
    setenv("TZ", "JST-9", 1);
    tzset();
    const DateTime local = now.ToLocalTime().AddMinutes(90);
    for (const DateTime full :
         {local.SpecifyKind(host::DateTimeKind::Unspecified), local, local.ToUniversalTime()}) {
        SCOPED_TRACE(static_cast<int>(full.Kind()));
        platform::AlarmHooks::Instance().heartFullTime = [full] { return std::optional<DateTime>(full); };
        AlarmManager::OnApplicationPause(true);
        EXPECT_EQ(Scheduled()["FullHearts"], local.ToString());
        AlarmManager::OnApplicationPause(false);
    }
    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(AlarmTest, ADueReminderIsShownOnlyWhileTheGameIsNotInFront) {
    Alarm::Instance().Register("soon", "Glimmerfall", "Come and play", 1.0);
    Alarm::Instance().Register("later", "Glimmerfall", "Later", 3.0);
    const DateTime local = now.ToLocalTime();
    device->Deliver(local.AddMinutes(30), false);
    EXPECT_TRUE(shown.empty());  // not due yet
    device->Deliver(local.AddHours(2), true);
    EXPECT_TRUE(shown.empty());  // due while the player plays: dropped
    EXPECT_EQ(device->Schedule().size(), 1u);
    device->Deliver(local.AddHours(4), false);
    EXPECT_EQ(shown, (std::vector<std::string>{"Glimmerfall: Later"}));
    EXPECT_TRUE(device->Schedule().empty());
}

}  // namespace
