/*
 * Checks the player profile: its user-level word, versions, install time, daily session figures,
 * ids and frame-rate history. Launch builds a Profile for a version and makes it the app's
 * service, while run.Relaunch starts a new app over the same stored preferences, so pairing the
 * two plays out a restart or an update. FixedClock moves the date by hand and run.Frames moves the
 * session time, two clocks that advance separately. A short last test covers the level rules and
 * log names.
 */
#include "foundation/config/profile.h"

#include <gtest/gtest.h>

#include "foundation/config/game_constants.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"
#include "support/log_capture.h"

namespace {

using foundation::Profile;

// The wall clock at a given UTC time while it lives.
struct FixedClock {
    // The override reads ticks through this, so the object must stay where it was built while it
    // lives. Members are built in declaration order and destroyed in reverse, so ticks is set
    // before the override can read it and is still there when the override ends.
    explicit FixedClock(host::DateTime utc) : ticks(utc.Ticks()), override_({[this] { return ticks; }, {}}) {}
    void Set(host::DateTime utc) { ticks = utc.Ticks(); }
    std::int64_t ticks;

  private:
    host::Clock::Override override_;
};

// The app's service holds the profile after the local pointer goes, so the returned reference is
// good only for the current run. Launch again after each Relaunch instead of reusing the old
// reference.
Profile& Launch(test::AppRun& run, const std::string& version) {
    auto profile = std::make_shared<Profile>(version);
    run.App().SetService(profile);
    return *profile;
}

TEST(Profile, UserLevelWordDrivesFlagsAndLogging) {
    test::AppRun run;
    test::LogCapture capture;
    auto& profile = Launch(run, "1.0");
    // Zero is refused: the default 1024 is what gets stored, and it yields an advertising
    // frequency of 1.0.
    profile.SetUserLv(0);
    EXPECT_TRUE(capture.Contains("Profile.SetUserLv out of range set to default : 0"));
    EXPECT_EQ(foundation::IntPlayerPrefs{"Profile.userLv"}.Get(), 1024);
    EXPECT_EQ(profile.AdFrequency(), 1.0f);

    // The flag sits on top of 1024 without disturbing the frequency, and it opens level 6 when the
    // other argument is 4.
    profile.SetUserLv(Profile::kEnableCheat + 1024);
    EXPECT_TRUE(profile.IsEnableCheat());
    EXPECT_EQ(profile.AdFrequency(), 1.0f);
    EXPECT_TRUE(foundation::Define::CanOpenLevel(6, 4));
    // 1024 is 4 << 8 and gives 1.0, so 6 << 8 gives 6 / 4 = 1.5. This word also lacks the cheat
    // bit, so against 4 the next level, 5, opens but 6 doesn't.
    profile.SetUserLv(6 << 8);
    EXPECT_EQ(profile.AdFrequency(), 1.5f);
    EXPECT_TRUE(foundation::Define::CanOpenLevel(5, 4));
    EXPECT_FALSE(foundation::Define::CanOpenLevel(6, 4));
    EXPECT_EQ(profile.ToString(),
              "SU(False) LL(False) LR(False) EC(False) AT(False) DA(False) EI(False) IW(False) FQ(1.5)");

    profile.SetUserLv(Profile::kLogLocal | 1024);
    EXPECT_EQ(foundation::Debugger::CurrentLogLevel(), foundation::LogLevel::Verbose);
    // The word was stored, so the next launch has the flag back without another SetUserLv.
    run.Relaunch();
    auto& again = Launch(run, "1.0");
    again.Init();
    EXPECT_TRUE(again.IsLogLocal());
    // Undoes the log level raised above, so that it doesn't carry over into the next test.
    foundation::Debugger::Reset();
}

TEST(Profile, VersionsAcrossAnUpdate) {
    test::AppRun run;
    {
        auto& first = Launch(run, "1.0");
        EXPECT_FALSE(first.IsVersionChanged());
        // The prefix must be set before Init, since the first Init records it as the install
        // prefix. The update below sets .B the same way and the recorded .MASTER stays.
        first.SetPrefix(".MASTER");
        first.Init();
        EXPECT_EQ(first.InstallPrefix(), ".MASTER");
    }
    run.Relaunch();
    auto& updated = Launch(run, "1.1");
    std::pair<std::string, std::string> broadcast;
    // Connected before Init because Init is what broadcasts the change.
    auto heard = updated.onAppVersionChanged.Connect(
        [&](const std::string& old, const std::string& current) { broadcast = {old, current}; });
    updated.SetPrefix(".B");
    updated.Init();
    EXPECT_TRUE(updated.IsVersionChanged());
    EXPECT_EQ(broadcast.first, "1.0");
    EXPECT_EQ(broadcast.second, "1.1");
    EXPECT_EQ(updated.InstallVersion(), "1.0");
    EXPECT_EQ(updated.InstallPrefix(), ".MASTER");
    EXPECT_EQ(foundation::StringPlayerPrefs{"CurrentVersion"}.Get(), "1.1");
    // The stored version is already 1.1 here, so the answer can't come from comparing it with the
    // running version again.
    EXPECT_TRUE(updated.IsVersionChanged());  // for the whole run
}

TEST(Profile, InstallTimeRoundTripsAndACorruptOneIsReplaced) {
    test::AppRun run;
    FixedClock clock(host::DateTime(2024, 1, 1, 23, 30, 0, host::DateTimeKind::Utc));
    {
        auto& profile = Launch(run, "1.0");
        // The first read takes the current time and stores it as the install time.
        const auto installed = profile.InstallTime();
        EXPECT_EQ(installed, host::DateTime(2024, 1, 1, 23, 30, 0));
        EXPECT_EQ(profile.InstallTimeStr(), "2024-01-01+23%3A30%3A00+GMT");
        clock.Set(host::DateTime(2024, 1, 2, 0, 10, 0, host::DateTimeKind::Utc));
        // Only forty minutes have passed, but midnight lies between 23:30 and 00:10, so this
        // counts calendar dates, not spans of 24 hours.
        EXPECT_EQ(profile.DaysAfterInstall(), 1);
    }
    run.Relaunch();
    {
        auto& profile = Launch(run, "1.0");
        EXPECT_EQ(profile.InstallTime(), host::DateTime(2024, 1, 1, 23, 30, 0));
        foundation::StringPlayerPrefs{"InstallTime"}.Set(
            "2024-01-01+23%3a30%3a00+GMT");  // lower-case escapes
    }
    run.Relaunch();
    {
        auto& profile = Launch(run, "1.0");
        EXPECT_EQ(profile.InstallTime(), host::DateTime(2024, 1, 1, 23, 30, 0));
        foundation::StringPlayerPrefs{"InstallTime"}.Set("garbage");
    }
    run.Relaunch();
    test::LogCapture capture;
    auto& profile = Launch(run, "1.0");
    // Text that doesn't parse is replaced by the current time, which the clock still holds at
    // 00:10 on 2 January from the first block.
    EXPECT_EQ(profile.InstallTime(), host::DateTime(2024, 1, 2, 0, 10, 0));
    EXPECT_TRUE(capture.Contains("Profile.InstallTime parse Error : garbage"));
}

TEST(Profile, DailySessionTimeCountsEachSecondOnce) {
    test::AppRun run;
    FixedClock clock(host::DateTime(2024, 3, 5, 10, 0, 0, host::DateTimeKind::Utc));
    auto& profile = Launch(run, "1.0");
    profile.Init();
    run.Frames(60);                                      // one second
    EXPECT_NEAR(profile.DailySessionTime(), 1.0, 1e-3);  // first read of the day
    run.Frames(120);
    EXPECT_NEAR(profile.DailySessionTime(), 3.0, 1e-3);
    // A second read with no frame in between adds nothing: each read adds only the session time
    // gone by since the last one.
    EXPECT_NEAR(profile.DailySessionTime(), 3.0, 1e-3);

    // By the next read 60 + 120 + 60 = 240 frames have run, so the new day begins at 4 seconds,
    // not at 1, and the following 60 frames make it 5.
    clock.Set(host::DateTime(2024, 3, 6, 0, 0, 1, host::DateTimeKind::Utc));
    run.Frames(60);
    EXPECT_NEAR(profile.DailySessionTime(), 4.0, 1e-3);  // a new day starts from the session time
    run.Frames(60);
    EXPECT_NEAR(profile.DailySessionTime(), 5.0, 1e-3);
    EXPECT_EQ(profile.DailySessionCount(), 0);
    profile.SetDailySessionCount(2);
    EXPECT_EQ(profile.DailySessionCount(), 2);
    // The stored count of 2 belongs to the day before, so it reads as 0 once the date moves on.
    clock.Set(host::DateTime(2024, 3, 7, 0, 0, 1, host::DateTimeKind::Utc));
    EXPECT_EQ(profile.DailySessionCount(), 0);
}

TEST(Profile, IdsHistoryAndEduUsers) {
    test::AppRun run;
    test::LogCapture capture;
    auto& profile = Launch(run, "1.0");
    EXPECT_EQ(profile.VID(), "");
    EXPECT_EQ(profile.VID(), "");
    // VID was read twice while missing, yet the warning may appear only once.
    int warnings = 0;
    for (const auto& line : capture.Lines())
        warnings += line.message == "Profile.VID not found";
    EXPECT_EQ(warnings, 1);

    const std::string uuid = profile.UUID();
    // 36 characters of the UUID text plus the five of "_GUID".
    EXPECT_EQ(uuid.size(), 36u + 5u);
    EXPECT_TRUE(uuid.ends_with("_GUID"));
    run.Relaunch();
    EXPECT_EQ(Launch(run, "1.0").UUID(), uuid);

    auto& fresh = Profile::Instance();
    EXPECT_EQ(fresh.FPS(), 0);
    // 121 samples go in, so a history of at most 120 loses the 1000. Had it stayed, the mean would
    // be 8200 / 121, about 67.8.
    for (int i = 0; i < 121; ++i)
        fresh.UpdateFPSHistory(i == 0 ? 1000.0f : 60.0f);
    EXPECT_EQ(fresh.FPS(), 60.0f);  // the first sample fell out

    fresh.AuthorizeEduUser("");
    EXPECT_FALSE(fresh.IsEduUser());
    fresh.AuthorizeEduUser("A1");
    EXPECT_EQ(fresh.EduUserCode(), "A1");
    EXPECT_TRUE(fresh.IsServerReportDate());
    // A report time that can't be read counts as due, with an error in the log, so a damaged entry
    // doesn't block reports for good.
    foundation::StringPlayerPrefs{"UserStaticsReportTime"}.Set("not a date");
    EXPECT_TRUE(fresh.IsServerReportDate());
    EXPECT_TRUE(capture.Contains("Profile.IsServerReportDate DateTime Parse error"));
}

TEST(GameConstants, LogNamesAndUnlockLevels) {
    EXPECT_EQ(foundation::Define::EnterLevelLog(12), "level12_enter");
    EXPECT_EQ(foundation::BoosterUnlockLevel::kAllUnlockLevel, 16);
    // The two calls differ only in the fourth argument, which when set takes away the access that
    // the third one gave.
    EXPECT_TRUE(foundation::Define::CanOpenLevelInternal(9, 1, true, false, false));
    EXPECT_FALSE(foundation::Define::CanOpenLevelInternal(9, 1, true, true, false));
}

}  // namespace
