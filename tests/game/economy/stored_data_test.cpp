// The player's records over a stored file damaged while the game was down: the game notices,
// keeps what it cannot read, goes on from what it can, and never takes an impossible count.

#include <gtest/gtest.h>

#include <string>

#include "foundation/storage/player_prefs.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "support/damaged_store.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using game::PlayerInfo;
using game::Wallet;

const std::string kCoin(game::item::kCoin);
const std::string kHeart(game::item::kHeart);

// Fetched anew at each use, so that no test keeps a reference to the store across run.Kill.
host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

fs::path Aside(const fs::path& file) {
    fs::path aside = file;
    aside += ".unreadable";
    return aside;
}

class StoredDataTest : public testing::Test {
  protected:
    // A player with coins, lives, progress and a level record, all written out.
    void Play() {
        // Gains add to what is held, so the exact count asserted below holds only when the wallet
        // was empty. This is why the looping tests clear the store between cases.
        Wallet::Gain(kCoin, 1234, "test");
        Wallet::Gain(kHeart, 4, "test");
        PlayerInfo::SetHighestClearedLevelIndex(7);
        // The argument is the level, not an amount: one call leaves the count of level 3 at 1.
        game::FailCount::Add(3);
        ASSERT_EQ(Wallet::GetItemCount(kCoin), 1234);
    }

    test::EconomyRun run;
};

TEST_F(StoredDataTest, AStoreDamagedWhileTheGameWasDownIsSetAsideAndPlayGoesOnFromWhatStillReads) {
    // One way to damage the file, and whether the records can still be read afterwards. The damage
    // is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
        bool recovered;  // whether the coins and progress come back
    };
    // Damage to the key index leaves the rows themselves readable, so coins and progress come
    // back. A file cut to half its bytes, an empty one, or one without the preferences table gives
    // nothing back, and play starts from zero.
    const Case cases[] = {
        {"flipped bits in the key index",
         [](const fs::path& file) { ASSERT_TRUE(test::FlipPageHeader(file, test::kIndexLeafPage)); }, true},
        {"cut short",
         [](const fs::path& file) {
             const auto bytes = test::ReadBytes(file);
             test::WriteBytes(file, bytes.substr(0, bytes.size() / 2));
         },
         false},
        {"emptied", [](const fs::path& file) { test::WriteBytes(file, ""); }, false},
        {"without its table",
         [](const fs::path& file) { ASSERT_EQ(test::ExecuteSql(file, "DROP TABLE preferences"), ""); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy set aside by the previous case, so the comparison below can only meet
        // this case's file. Nothing happens when there is none yet.
        fs::remove_all(run.PrefsFile().parent_path() / "preferences.sqlite.unreadable");
        Play();
        std::string damaged;
        test::LogCapture log;
        // The callback gets the file while the game is down, and the game is running again when
        // Kill returns. The bytes are read after the damage because the copy set aside must match
        // the damaged file exactly.
        run.Kill([&](const fs::path& file) {
            c.damage(file);
            damaged = test::ReadBytes(file);
        });
        // Asserted, not just expected, because the next line reads the first error.
        ASSERT_FALSE(log.Errors().empty());
        EXPECT_TRUE(log.Contains("set aside")) << log.Errors()[0].message;
        EXPECT_EQ(test::ReadBytes(Aside(run.PrefsFile())), damaged);
        EXPECT_TRUE(Prefs().FoundDamage());

        EXPECT_TRUE(Wallet::IsValid());
        // Lost coins read as 0 and the wallet is still valid, so an unreadable store never stops
        // the game.
        EXPECT_EQ(Wallet::GetItemCount(kCoin), c.recovered ? 1234 : 0);
        EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), c.recovered ? 7 : 0);
        EXPECT_EQ(game::FailCount::Get(3), c.recovered ? 1 : 0);

        // The game goes on and its next file is sound: the damage is not carried forward.
        Wallet::Gain(kCoin, 1, "test");
        log.Clear();
        run.Kill();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
        EXPECT_EQ(test::IntegrityCheck(run.PrefsFile()), "ok");
        EXPECT_EQ(Wallet::GetItemCount(kCoin), c.recovered ? 1235 : 1);
        // Start the next case from an empty wallet and progress.
        Prefs().DeleteAll();
        // The emptied store is saved before the kill, so that the next case starts from it and
        // Play finds an empty wallet.
        Prefs().Save();
        run.Kill();
    }
}

TEST_F(StoredDataTest, AValueOfTheWrongKindIsKeptAsideAndItsDefaultServes) {
    Play();
    run.Kill([](const fs::path& file) {
        // The file itself stays sound; only two values have the wrong kind: a number where the
        // wallet's text belongs, and a fraction where level 3 has its record.
        ASSERT_EQ(test::ExecuteSql(file,
                                   "UPDATE preferences SET value = 42 WHERE key = 'wallet_inventory';"
                                   "UPDATE preferences SET value = 3.5 WHERE key = "
                                   "'USER_LEVEL_DATA_CONTEXT_KEY_3'"),
                  "");
    });
    // Capturing starts after the restart, so an error seen here was logged when a value was read,
    // not while the file was opened.
    test::LogCapture log;
    EXPECT_EQ(Wallet::GetItemCount(kCoin), 0);
    EXPECT_EQ(game::FailCount::Get(3), 0);
    EXPECT_GE(log.Errors().size(), 1u);
    // The refused values are kept as text under keys of their own, so the number 42 comes back as
    // the string "42".
    EXPECT_EQ(Prefs().GetString(game::WalletInstance::kUnreadableKey), "42");
    EXPECT_EQ(Prefs().GetString("USER_LEVEL_DATA_CONTEXT_KEY_3_UNREADABLE"), "3.5");
    EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), 7);  // the rest of the store stands

    // Kept across the saves that write the defaults over the keys.
    Wallet::Gain(kCoin, 5, "test");
    game::FailCount::Add(3);
    run.Kill();
    EXPECT_EQ(Prefs().GetString(game::WalletInstance::kUnreadableKey), "42");
    EXPECT_EQ(Prefs().GetString("USER_LEVEL_DATA_CONTEXT_KEY_3_UNREADABLE"), "3.5");
    EXPECT_EQ(Wallet::GetItemCount(kCoin), 5);
    EXPECT_EQ(game::FailCount::Get(3), 1);
}

TEST_F(StoredDataTest, ImpossibleCountsAreReadIntoTheirRangeWithALogLineAndTheSoundValueStoredBack) {
    // The statement that plants the value, what must be read afterwards, and a piece of the log
    // line expected for it.
    struct Case {
        const char* sql;
        int coins, hearts, cleared;
        const char* logged;
    };
    // Negative counts become 0, so -500 coins and -3 hearts both read as 0 while the cleared level
    // stays 7. A cleared level of 999999 is brought down to 10000. The word 'three' is no number
    // to bring into range, so it is kept aside and 0 serves.
    const Case cases[] = {
        {R"(UPDATE preferences SET value = '["coin",-500,"heart",-3]' WHERE key = 'wallet_inventory')", 0, 0,
         7, "holds -500, read as 0"},
        {"UPDATE preferences SET value = -7 WHERE key = 'HIGHEST_CLEARED_LEVEL'", 1234, 4, 0, "holds -7"},
        {"UPDATE preferences SET value = 999999 WHERE key = 'HIGHEST_CLEARED_LEVEL'", 1234, 4, 10000,
         "holds 999999"},
        {"UPDATE preferences SET value = 'three' WHERE key = 'HIGHEST_CLEARED_LEVEL'", 1234, 4, 0,
         "kept under HIGHEST_CLEARED_LEVEL_UNREADABLE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Clear, save and restart before Play, since each row needs its exact starting counts and
        // would otherwise build on the previous row's.
        Prefs().DeleteAll();
        Prefs().Save();
        run.Kill();
        Play();
        test::LogCapture log;
        run.Kill([&](const fs::path& file) { ASSERT_EQ(test::ExecuteSql(file, c.sql), ""); });
        const int cleared = c.cleared;
        EXPECT_EQ(Wallet::GetItemCount(kCoin), c.coins);
        EXPECT_EQ(Wallet::GetItemCount(kHeart), c.hearts);
        EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), cleared);
        // Read a second time on purpose: together with the count of log lines below, this shows
        // that a repeated read does not report the value again.
        EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), cleared);
        int logged = 0;
        for (const auto& line : log.Lines())
            logged += line.message.find(c.logged) != std::string::npos ? 1 : 0;
        EXPECT_EQ(logged, 1) << "each is refused once and logged";
        // The sound value is what is stored now: a kill keeps it, and the next start finds no damage.
        {
            // A new capture covers the second restart alone. If the sound value had not been
            // stored back, the same complaint would appear here.
            test::LogCapture later;
            run.Kill();
            EXPECT_EQ(Wallet::GetItemCount(kCoin), c.coins);
            EXPECT_EQ(PlayerInfo::HighestClearedLevelIndex(), cleared);
            for (const auto& line : later.Lines())
                EXPECT_EQ(line.message.find(c.logged), std::string::npos) << line.message;
        }

        // What the game writes next is within range.
        Wallet::Gain(kCoin, 1, "test");
        PlayerInfo::SetHighestClear(PlayerInfo::HighestClearedLevelIndex());
        // A negative level is refused on writing too and is stored as 0.
        PlayerInfo::SetHighestClearedLevelIndex(-2);
        run.Kill();
        EXPECT_EQ(Wallet::GetItemCount(kCoin), c.coins + 1);
        // The default of -1 tells a stored 0 from a missing key, which a default of 0 would hide.
        EXPECT_EQ(Prefs().GetInt(PlayerInfo::kHighestClearedLevelKey, -1), 0);
    }
}

}  // namespace
