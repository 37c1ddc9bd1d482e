/*
 * Checks the player's saved progress: highest levels attempted and cleared, losing streaks,
 * per-level records, the rating prompt and the lookup of level data. Most tests change a value
 * through its static accessor, then read it again after run.Kill() or look at the raw preference
 * text, so both the value and its stored form are fixed here. Records of single levels are also
 * pooled in memory. A test that writes their text by hand must clear the pool first, or the old
 * record answers.
 */
#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/data_helpers.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "support/log_capture.h"

namespace {

using game::PlayerInfo;

// A small record for the JSON helpers. Its default of 7 differs from the 3 stored later, so a test
// can tell a default from a loaded value.
struct Note {
    int value = 7;
    // Names each member once for a visitor that gets it by reference, so one list serves both
    // saving and loading.
    template <class V>
    void Fields(V& v) {
        v("value", value);
    }
};

class ProgressTest : public testing::Test {
  protected:
    host::Preferences& Prefs() { return foundation::StoredPreferences(); }
    test::EconomyRun run;
};

TEST_F(ProgressTest, AnEndOfLevelRecordsTheAttemptTheClearAndAFirstTryClear) {
    struct Case {
        int attempted, cleared;
        int level;
        bool isClear, updateKey;
        int attemptedAfter, clearedAfter;
        bool firstTry;
    };
    // A first-try clear needs a win, updateKey set and an earlier highest attempt below the level:
    // attempt 2 and level 3 qualify, attempt 6 and level 5 do not. The cleared count comes out of
    // each row as it went in.
    const Case cases[] = {
        {4, 5, 5, true, true, 5, 5, true},
        {4, 5, 5, true, false, 4, 5, false},  // the ready popup's title changes nothing
        {0, 0, 0, true, true, 0, 0, false},   // level 0 never counts as a first attempt
        {6, 5, 5, true, true, 6, 5, false},   // tried before: no first-try clear
        {4, 4, 5, false, true, 5, 4, false},  // a loss records only the attempt
        {2, 7, 3, true, true, 3, 7, true},    // the cleared count never goes down
    };
    for (const auto& c : cases) {
        // These setters overwrite even with a lower number, which the rows need as they go from 4
        // down to 0 and from 6 down to 4.
        PlayerInfo::SetHighestAttemptedLevelIndex(c.attempted);
        PlayerInfo::SetHighestClearedLevelIndex(c.cleared);
        // Several rows share level 5. Without this, the mark set by the first row would make the
        // second read as a first-try clear.
        Prefs().DeleteKey(PlayerInfo::kFirstTryClearedLevelKey + std::to_string(c.level));
        PlayerInfo::UpdateFirstTryLevel(c.level, c.isClear, c.updateKey);
        EXPECT_EQ(PlayerInfo::HighestAttemptedLevelIndex(), c.attemptedAfter) << c.level;
        EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), c.clearedAfter) << c.level;
        EXPECT_EQ(PlayerInfo::IsLevelFirstTryCleared(c.level), c.firstTry) << c.level;
    }
}

TEST_F(ProgressTest, ProgressSurvivesAKillRightAfterTheChange) {
    PlayerInfo::ClearThisLevel();
    PlayerInfo::ClearThisLevel();
    PlayerInfo::SetHighestAttempt(2);
    PlayerInfo::SetLevelFirstTryClear(1);
    PlayerInfo::SetFailStreak(PlayerInfo::FailStreak() + 2);
    run.Kill();
    EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), 2);
    EXPECT_EQ(PlayerInfo::HighestAttemptedLevelIndex(), 2);
    EXPECT_TRUE(PlayerInfo::IsLevelFirstTryCleared(1));
    EXPECT_EQ(PlayerInfo::FailStreak(), 2);
    // Unlike SetHighestClearedLevelIndex, this one only raises: 1 against a stored 2 changes
    // nothing.
    PlayerInfo::SetHighestClear(1);
    EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), 2);
}

TEST_F(ProgressTest, TheFailStreakStartsAgainADayAfterItsWindowOpenedOrWhenTheClockWentBack) {
    EXPECT_EQ(PlayerInfo::FailStreak(), 0);  // opens the window now
    PlayerInfo::SetFailStreak(3);
    PlayerInfo::SetNoThanksStreak(1);
    // One second short of a day keeps the streak, and the next second ends it. Both streaks share
    // the window and reset together.
    run.clock.Pass(24 * 3600 - 1);
    EXPECT_EQ(PlayerInfo::FailStreak(), 3);
    run.clock.Pass(1);
    EXPECT_EQ(PlayerInfo::FailStreak(), 0);
    EXPECT_EQ(PlayerInfo::NoThanksStreak(), 0);

    PlayerInfo::SetFailStreak(2);
    run.clock.Pass(-3600);  // the window's start now lies in the future
    EXPECT_EQ(PlayerInfo::FailStreak(), 0);
}

TEST_F(ProgressTest, TheLevelCatalogueBoundsWhatCanBePlayed) {
    // With 59 cleared, level 60 is still to play. With 60 cleared nothing is left, in line with
    // the failed load of level 61 in the last test.
    PlayerInfo::SetHighestClearedLevelIndex(59);
    EXPECT_TRUE(PlayerInfo::CanPlayLevel());
    PlayerInfo::SetHighestClearedLevelIndex(60);
    EXPECT_FALSE(PlayerInfo::CanPlayLevel());
}

TEST_F(ProgressTest, StoredBoolsDatesAndRecords) {
    Prefs().SetInt("flag", 2);
    // The default serves only an absent key. A stored 2 is present but does not count as true, so
    // the answer is false in spite of the default.
    EXPECT_FALSE(game::PlayerPrefsHelper::GetBool("flag", true));
    EXPECT_TRUE(game::PlayerPrefsHelper::GetBool("absent", true));
    EXPECT_EQ(game::PlayerPrefsHelper::GetDate("when"), host::DateTime::MinValue());
    EXPECT_TRUE(Prefs().HasKey("when"));  // the minimum date is written first
    // The two helpers treat a missing record differently: PlayerPrefsHelper returns a default
    // Note, SerializeHelper an empty optional.
    EXPECT_EQ(game::PlayerPrefsHelper::LoadJson<Note>("note").value, 7);
    EXPECT_FALSE(game::SerializeHelper::LoadJson<Note>("note").has_value());
    game::PlayerPrefsHelper::SaveJson("note", Note{3});
    EXPECT_EQ(game::SerializeHelper::LoadJson<Note>("note")->value, 3);

    Prefs().SetString("note", "{broken");
    test::LogCapture log;
    EXPECT_FALSE(game::SerializeHelper::LoadJson<Note>("note").has_value());
    EXPECT_TRUE(log.Contains("Json Deserialize Error!!"));
    // On broken text SerializeHelper logs and returns empty, while PlayerPrefsHelper lets the
    // error through, so its callers must be ready to catch it.
    EXPECT_THROW(game::PlayerPrefsHelper::LoadJson<Note>("note"), foundation::JsonError);
}

TEST_F(ProgressTest, LevelRecordsAreSharedStoredAtOnceAndSurviveAKill) {
    EXPECT_EQ(game::FailCount::Get(7), 0);
    EXPECT_FALSE(Prefs().HasKey(game::UserLevelData::GetKey(7)));  // reading stores nothing

    game::FailCount::Add(7);
    game::StraightFailCount::Add(7);
    game::StraightFailCount::Add(7);
    game::StraightFailCount::Reset(7);
    game::MoveCount::Set(7, 4);
    // Every accessor sees the one record of the level.
    EXPECT_EQ(&game::UserLevelDataContainer::Get(7), &game::UserLevelDataContainer::Get(7));
    // The two straight fails are back at 0 after the reset while the total stays at 1. The text is
    // fixed to the letter, so renaming or reordering members breaks this line.
    EXPECT_EQ(Prefs().GetString("USER_LEVEL_DATA_CONTEXT_KEY_7"),
              R"({"levelOneBasedIndex":7,"MoveCount":4,"FailCount":1,"StraightFailCount":0,"dirty":true})");

    run.Kill();
    EXPECT_EQ(game::FailCount::Get(7), 1);
    EXPECT_EQ(game::MoveCount::Get(7), 4);
    EXPECT_EQ(game::StraightFailCount::Get(7), 0);
}

TEST_F(ProgressTest, AnUnreadableLevelRecordIsKeptAsideAndTheLevelStartsAgain) {
    const std::string broken = R"({"levelOneBasedIndex":3,"FailCount":)";
    // One text is cut off in the middle, the other is valid JSON but an array where an object is
    // expected.
    for (const std::string& text : {broken, std::string("[1,2]")}) {
        // Drops the pooled record so that the next read parses the text just stored.
        game::UserLevelDataContainer::ClearPool();
        Prefs().SetString(game::UserLevelData::GetKey(3), text);
        EXPECT_EQ(game::FailCount::Get(3), 0) << text;
        game::FailCount::Add(3);
        // The old text is copied aside before the new record takes its key. The second round
        // replaces the copy made by the first.
        EXPECT_EQ(Prefs().GetString("USER_LEVEL_DATA_CONTEXT_KEY_3_UNREADABLE"), text);
        game::UserLevelDataContainer::ClearPool();
        // Read from storage again: the fresh record started at 0 and had one fail added.
        EXPECT_EQ(game::FailCount::Get(3), 1) << text;
    }
    // A record that lacks members keeps its number and the counts it has.
    Prefs().SetString(game::UserLevelData::GetKey(4), R"({"FailCount":2})");
    EXPECT_EQ(game::FailCount::Get(4), 2);
    // The text names no level, so the number has to come from the key asked for. If it stayed 0,
    // this write would land under level 0, which the last check rules out.
    game::MoveCount::Set(4, 9);
    EXPECT_TRUE(Prefs().HasKey(game::UserLevelData::GetKey(4)));
    EXPECT_FALSE(Prefs().HasKey(game::UserLevelData::GetKey(0)));
}

TEST_F(ProgressTest, TheRatePopupWaitsForAHundredClearsAndShowsOnceAWeek) {
    PlayerInfo::SetHighestClearedLevelIndex(99);
    EXPECT_FALSE(game::RateData::CanShowRatePopup());
    PlayerInfo::SetHighestClearedLevelIndex(100);
    EXPECT_TRUE(game::RateData::CanShowRatePopup());
    game::RateData::SetShowRate();
    EXPECT_FALSE(game::RateData::CanShowRatePopup());
    // Seven days on is another week, whatever day the lead-in showed.
    run.clock.Pass(7 * 24 * 3600);
    EXPECT_TRUE(game::RateData::CanShowRatePopup());
    // The popup was allowed a moment ago, so the rating alone is what now holds it back.
    game::RateData::SetDidRate(true);
    EXPECT_FALSE(game::RateData::CanShowRatePopup());
}

TEST_F(ProgressTest, LevelDataSetsLieUnderTheirPrefix) {
    using game::LevelDownloadHelper;
    // The bundle name is in lower case, while the directory keeps the prefix as given.
    EXPECT_EQ(LevelDownloadHelper::GetDatasetBundleName("MASTER"), "dataset/master");
    EXPECT_EQ(LevelDownloadHelper::GetLevelDataRootDirectory("MASTER"), "Assets/Data/binary/MASTER");
    const auto first = LevelDownloadHelper::LoadLevelTextAsset("MASTER", 1);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->bytes.empty());
    test::LogCapture log;
    EXPECT_FALSE(LevelDownloadHelper::LoadLevelTextAsset("MASTER", 61).has_value());
}

}  // namespace
