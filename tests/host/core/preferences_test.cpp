/*
 * Checks a key-value store kept in an SQLite file, above all what happens to the data when
 * something goes wrong. Most checks save through one store object and then read through another on
 * the same path, so they see what reached the disk and not what is in memory. Between the two,
 * tests kill the saving process, damage pages, delete the file or fill the disk. The common
 * expectations are that a failed save leaves the old data whole, and that an unreadable file is
 * kept beside the store under another name and reported once in the log.
 */
#include "host/core/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "host/core/app.h"
#include "support/damaged_store.h"
#include "support/full_disk.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder of its own. The store's path lies in a subfolder that does
// not exist yet, so the first save also depends on the store creating its parent folder.
class PreferencesTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "prefs-XXXXXX").string();
        // Replaces the X characters in the string itself, so the pattern holds the real folder
        // name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = folder / "nested" / "preferences.sqlite";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Reads in binary, so comparisons are byte for byte. A file that cannot be opened reads as
    // empty.
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Replaces earlier content. The stream is a temporary that closes at the end of its statement,
    // so the bytes are in the file when this returns.
    static void WriteFile(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path folder;
    fs::path path;
};

TEST_F(PreferencesTest, ValuesSurviveAReopenAndWrongKindsGiveTheDefault) {
    {
        host::Preferences prefs(path);
        prefs.SetInt("coins", 120);
        prefs.SetFloat("volume", 0.3f);
        prefs.SetString("name", "Mira \xe2\x98\x85");
        // An empty string is a value like others: the key must exist after reopening.
        prefs.SetString("empty", "");
        prefs.SetInt("gone", 1);
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Save());
    }
    host::Preferences prefs(path);
    EXPECT_EQ(prefs.GetInt("coins"), 120);
    // Compared exactly, so the float must come back from the file without rounding.
    EXPECT_EQ(prefs.GetFloat("volume"), 0.3f);
    EXPECT_EQ(prefs.GetString("name"), "Mira \xe2\x98\x85");
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_FALSE(prefs.HasKey("gone"));
    // The key exists but holds text, and no conversion is tried. The same goes for the whole
    // number read as a float or as text below: the caller's default comes back.
    EXPECT_EQ(prefs.GetInt("name", -1), -1);
    EXPECT_EQ(prefs.GetFloat("coins", -1), -1);
    EXPECT_EQ(prefs.GetString("coins", "none"), "none");
    EXPECT_EQ(prefs.GetInt("missing", 7), 7);

    // Deleting everything and then setting one key leaves only that key after a save.
    prefs.DeleteAll();
    prefs.SetInt("level", 3);
    ASSERT_TRUE(prefs.Save());
    // The first object stays open with this unsaved change while a second one reads the file,
    // which shows that changes live in memory until a save.
    prefs.DeleteKey("level");  // not saved, so the file still holds it
    host::Preferences reopened(path);
    EXPECT_FALSE(reopened.HasKey("coins"));
    EXPECT_EQ(reopened.GetInt("level"), 3);
}

// A child process saves generation after generation, writing the same number into all its keys,
// until the parent kills it. The parent then opens the store and looks for a single generation
// throughout.
TEST_F(PreferencesTest, AKillDuringSaveLeavesTheOldOrTheNewPreferences) {
    // Two rows per key make 6000 changed rows per save, which keeps a save running long enough to
    // be hit.
    constexpr int kKeys = 3000;
    int midSaveKills = 0;
    // Stops after three kills that landed inside a save, or after sixteen attempts.
    for (int round = 0; round < 16 && midSaveKills < 3; ++round) {
        fs::remove_all(folder / "nested");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child keeps only the writing end of the pipe.
            close(pipeFds[0]);
            host::Preferences prefs(path);
            for (int generation = 1; generation < 10000; ++generation) {
                for (int i = 0; i < kKeys; ++i) {
                    prefs.SetInt(fmt::format("k{}", i), generation);
                    prefs.SetString(fmt::format("s{}", i), fmt::format("generation {}", generation));
                }
                char mark = 1;
                // The mark goes out before the save, so the third mark tells the parent that saves
                // one and two have returned.
                if (write(pipeFds[1], &mark, 1) != 1) _exit(1);
                prefs.Save();
            }
            // Leaves without running the test framework's teardown, which in the child would
            // delete the folder the parent still uses.
            _exit(0);
        }
        // With the parent's copy of the writing end closed, a child that dies early makes read
        // return 0 instead of blocking for ever.
        close(pipeFds[1]);
        // Let two saves finish, then kill the child somewhere inside the third.
        char mark;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(read(pipeFds[0], &mark, 1), 1);
        // A save takes some milliseconds; stagger the kill across it. This races a real process,
        // so it waits on the wall clock.
        usleep(static_cast<useconds_t>(500 + round * 2500));
        // The wait above grows from 0.5 ms in round 0 to 38 ms in round 15. SIGKILL cannot be
        // caught, so the child gets no chance to tidy up or finish.
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone, and its file locks with it, before the store is opened here.
        waitpid(child, &status, 0);
        close(pipeFds[0]);
        // Rules out a child that ended by itself, which would prove nothing about kills.
        ASSERT_TRUE(WIFSIGNALED(status));

        fs::path journal = path;
        journal += "-journal";
        // SQLite's rollback journal exists with content only while a transaction is under way, so
        // finding one left over means the kill hit the middle of a save. This has to be looked at
        // before the store is opened, because opening rolls the journal back.
        if (fs::exists(journal) && fs::file_size(journal) > 0) ++midSaveKills;

        test::LogCapture log;
        host::Preferences prefs(path);
        // An interrupted save is routine for the store: it recovers without reporting damage.
        EXPECT_TRUE(log.Errors().empty());
        std::set<int> generations;
        for (int i = 0; i < kKeys; ++i) {
            int generation = prefs.GetInt(fmt::format("k{}", i), -1);
            // A missing key adds -1, so lost rows show up as a second generation just as mixed
            // saves do.
            generations.insert(generation);
            EXPECT_EQ(prefs.GetString(fmt::format("s{}", i)), fmt::format("generation {}", generation));
        }
        ASSERT_EQ(generations.size(), 1u) << "a mix of saves in round " << round;
        // Generation 2 if the third save was rolled back, 3 if it had committed before the kill.
        EXPECT_TRUE(*generations.begin() == 2 || *generations.begin() == 3) << *generations.begin();
    }
    // The point of the test is a kill inside a transaction; make sure some round landed there.
    EXPECT_GT(midSaveKills, 0);
}

TEST_F(PreferencesTest, AnUnreadableStoreIsSetAsideAndNeverOverwritten) {
    // A valid store whose pages are then scribbled over, and a file that is no database at all.
    {
        host::Preferences prefs(path);
        // 200 values of 100 bytes spread over several pages, enough for the size check below.
        for (int i = 0; i < 200; ++i)
            prefs.SetString(fmt::format("key{}", i), std::string(100, 'x'));
        ASSERT_TRUE(prefs.Save());
    }
    std::string corrupt = ReadFile(path);
    ASSERT_GT(corrupt.size(), 8192u);
    // Starts behind SQLite's 100-byte file header, so the file still passes for a database and
    // only its pages are ruined, one byte in seven.
    for (std::size_t i = 100; i < corrupt.size(); i += 7)
        corrupt[i] = static_cast<char>(i * 31);
    const std::string garbage = "this is not a preferences file\n";

    int round = 0;
    // The plain garbage comes first, the scribbled database second; the names expected below
    // depend on that order.
    for (const std::string& bytes : {garbage, corrupt}) {
        SCOPED_TRACE(++round);
        WriteFile(path, bytes);
        test::LogCapture log;
        host::Preferences prefs(path);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].message.find("set aside"), std::string::npos) << log.Errors()[0].message;
        EXPECT_FALSE(prefs.HasKey("key1"));
        // The file was moved away and not copied, so nothing stands at the path until the next
        // save.
        EXPECT_FALSE(fs::exists(path));

        // Each unreadable file keeps its own name beside the store.
        fs::path aside = path;
        // The first round's file still holds the plain name, so the second gets a number instead
        // of replacing it.
        aside += round == 1 ? ".unreadable" : ".unreadable-2";
        EXPECT_EQ(ReadFile(aside), bytes);
        EXPECT_NE(log.Errors()[0].message.find(aside.string()), std::string::npos);

        prefs.SetInt("fresh", round);
        ASSERT_TRUE(prefs.Save());
        // Saving new preferences must leave the file that was set aside untouched.
        EXPECT_EQ(ReadFile(aside), bytes);
        EXPECT_EQ(host::Preferences(path).GetInt("fresh"), round);
    }
}

TEST_F(PreferencesTest, TheDataFolderFollowsTheAppThenXdgThenHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer hold the old value after the
    // setenv calls below.
    std::string xdg = savedXdg ? savedXdg : "";
    host::AppOptions options;
    options.name = "glimmerfall";

    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(host::DataFolder(options), fs::path("/xdg/data/glimmerfall"));
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute, so ignored
    EXPECT_EQ(host::DataFolder(options), fs::path(std::getenv("HOME")) / ".local/share/glimmerfall");
    // An explicit folder wins over the environment and is used as it is, without the app's name
    // added.
    options.dataDir = folder.string();
    EXPECT_EQ(host::DataFolder(options), folder);

    // The app's store lives in the app's folder and is saved when the app quits.
    {
        host::App app(options);
        auto& prefs = app.Service<host::Preferences>();
        EXPECT_EQ(prefs.Path(), folder / "preferences.sqlite");
        prefs.SetInt("quitSaved", 1);
        app.Quit();
        // Read while the app is still alive, so the value can only have come from the save at
        // Quit.
        EXPECT_EQ(host::Preferences(folder / "preferences.sqlite").GetInt("quitSaved"), 1);
        prefs.SetInt("savedWithTheApp", 2);  // the store goes with the app and saves then
    }
    EXPECT_EQ(host::Preferences(folder / "preferences.sqlite").GetInt("savedWithTheApp"), 2);

    // The environment belongs to the whole process, so later tests must find it as it was,
    // including the case where the variable was not set.
    if (savedXdg) {
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace

TEST_F(PreferencesTest, AClearedStoreClearsOnceAndLaterSavesOnlyAddToIt) {
    {
        host::Preferences prefs(path);
        prefs.SetInt("old", 1);
        ASSERT_TRUE(prefs.Save());
        // The clearing belongs to the next save only. If it were repeated with the save of b, the
        // key a would vanish from the file.
        prefs.DeleteAll();
        prefs.SetInt("a", 1);
        ASSERT_TRUE(prefs.Save());
        prefs.SetInt("b", 2);
        ASSERT_TRUE(prefs.Save());
        // A save with nothing changed succeeds and loses nothing.
        ASSERT_TRUE(prefs.Save());
    }
    host::Preferences reopened(path);
    EXPECT_FALSE(reopened.HasKey("old"));
    EXPECT_EQ(reopened.GetInt("a"), 1);
    EXPECT_EQ(reopened.GetInt("b"), 2);
}

TEST_F(PreferencesTest, APageWithFlippedBitsIsFoundSetAsideAndTheRowsThatReadAreKept) {
    constexpr int kKeys = 300;
    // The value begins with the key's own number, so key007 holds 007 followed by a hundred
    // letters. A row recovered under the wrong key would be noticed.
    auto value = [](int i) { return fmt::format("{:03}", i) + std::string(100, 'v'); };
    struct Case {
        const char* name;
        char pageType;  // of the page whose cell count is flipped
        bool rowsLost;  // whether the rows of that page are gone
    };
    // A key index page: every row still reads, so only the file's check sees it. A page of
    // rows in the middle: those before and after it still read.
    for (const Case c :
         {Case{"index page", test::kIndexLeafPage, false}, Case{"table page", test::kTableLeafPage, true}}) {
        SCOPED_TRACE(c.name);
        // Also clears the file set aside by the previous case, so the name expected below is free
        // again.
        fs::remove_all(folder);
        {
            host::Preferences prefs(path);
            for (int i = 0; i < kKeys; ++i)
                prefs.SetString(fmt::format("key{:03}", i), value(i));
            ASSERT_TRUE(prefs.Save());
        }
        ASSERT_TRUE(test::FlipPageHeader(path, c.pageType, c.rowsLost ? 3 : 1));
        // Taken after the damage, since the file set aside must match the damaged bytes and not
        // the original ones.
        const std::string bytes = ReadFile(path);
        // Confirms that SQLite itself sees the damage; otherwise the case would test a healthy
        // file.
        ASSERT_NE(test::IntegrityCheck(path), "ok");

        fs::path aside = path;
        aside += ".unreadable";
        int recovered = 0;
        {
            test::LogCapture log;
            host::Preferences prefs(path);
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_TRUE(log.Contains("set aside")) << log.Errors()[0].message;
            EXPECT_TRUE(log.Contains("recovered")) << log.Errors()[0].message;
            EXPECT_TRUE(prefs.FoundDamage());
            EXPECT_EQ(ReadFile(aside), bytes);
            for (int i = 0; i < kKeys; ++i) {
                const auto key = fmt::format("key{:03}", i);
                // Lost keys are allowed here and counted afterwards, but a key that is present
                // must carry its right value.
                if (!prefs.HasKey(key)) continue;
                ++recovered;
                EXPECT_EQ(prefs.GetString(key), value(i));
            }
            if (c.rowsLost) {
                // Of 300 keys, between 226 and 299 must come back: one damaged page may cost some
                // rows, but not a quarter of the store.
                EXPECT_GT(recovered, kKeys * 3 / 4);
                EXPECT_LT(recovered, kKeys);
            } else {
                EXPECT_EQ(recovered, kKeys);
            }
            // Having both the first and the last key shows that recovery went on past the bad page
            // instead of stopping at it.
            EXPECT_TRUE(prefs.HasKey("key000"));
            EXPECT_TRUE(prefs.HasKey(fmt::format("key{:03}", kKeys - 1)));
            prefs.SetInt("later", 1);
            ASSERT_TRUE(prefs.Save());
        }
        // The damage is not carried forward: the new file is sound and holds what was recovered.
        EXPECT_EQ(test::IntegrityCheck(path), "ok");
        test::LogCapture log;
        host::Preferences reopened(path);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_FALSE(reopened.FoundDamage());
        EXPECT_EQ(reopened.GetInt("later"), 1);
        int kept = 0;
        for (int i = 0; i < kKeys; ++i)
            kept += reopened.HasKey(fmt::format("key{:03}", i)) ? 1 : 0;
        // Reopening must find as many of the original keys as were recovered; the key saved later
        // is not among those counted.
        EXPECT_EQ(kept, recovered);
    }
}

TEST_F(PreferencesTest, AKeyIndexThatNoLongerMatchesItsTableIsFoundAtOpen) {
    // Keys ten apart, so that one changed in the index stays in order: every page is well formed
    // and only a check that holds the index to its table sees it.
    {
        host::Preferences prefs(path);
        // Thirty keys, from key000 to key290.
        for (int i = 0; i < 300; i += 10)
            prefs.SetString(fmt::format("key{:03}", i), std::string(100, 'v'));
        ASSERT_TRUE(prefs.Save());
    }
    // key151 still sorts between key140 and key160 and has the same length, so neither the order
    // nor the layout of the page gives the change away.
    ASSERT_TRUE(test::RewriteInPage(path, test::kIndexLeafPage, "key150", "key151"));
    ASSERT_NE(test::IntegrityCheck(path), "ok");

    test::LogCapture log;
    host::Preferences prefs(path);
    EXPECT_TRUE(prefs.FoundDamage());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("set aside")) << log.Errors()[0].message;
    EXPECT_EQ(prefs.GetString("key290"), std::string(100, 'v'));
    // Writes the very key whose index entry was changed, where a leftover of the old index could
    // lead to a duplicate row.
    prefs.SetString("key150", "again");
    ASSERT_TRUE(prefs.Save());
    // The new file holds each key once.
    EXPECT_EQ(test::IntegrityCheck(path), "ok");
    EXPECT_EQ(host::Preferences(path).GetString("key150"), "again");
}

TEST_F(PreferencesTest, AStoreGoneFromAFolderThatHeldItIsDamageNotAFirstStart) {
    {
        test::LogCapture log;
        host::Preferences fresh(path);
        // A path with no file is normal on a first start and must not raise an alarm.
        EXPECT_FALSE(fresh.FoundDamage()) << "nothing was ever saved here";
        EXPECT_TRUE(log.Errors().empty());
        fresh.SetInt("coins", 5);
        ASSERT_TRUE(fresh.Save());
    }
    // Only the store file goes; the folder it was saved in stays.
    fs::remove(path);
    test::LogCapture log;
    host::Preferences gone(path);
    // The same missing file now counts as damage, because a save had succeeded here before. There
    // is nothing to recover, so the store starts empty.
    EXPECT_TRUE(gone.FoundDamage());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("gone")) << log.Errors()[0].message;
    EXPECT_FALSE(gone.HasKey("coins"));
}

TEST_F(PreferencesTest, ChangesMadeUnderAHoldReachTheDiskInOneCommit) {
    host::Preferences prefs(path);
    {
        // The hold lasts as long as the returned object, so the braces decide when the writing
        // happens.
        const auto outer = prefs.HoldSaves();
        prefs.SetInt("coins", 300);
        EXPECT_TRUE(prefs.Save());  // taken, not written
        {
            // Holds nest: the end of this one must not write while the outer one is still alive.
            const auto inner = prefs.HoldSaves();
            prefs.SetString("bought", "pack");
            EXPECT_TRUE(prefs.Save());
        }
        EXPECT_TRUE(prefs.SavesHeld());
        // A second store on the same path sees nothing yet, although two saves have reported
        // success.
        EXPECT_FALSE(host::Preferences(path).HasKey("coins"));
        EXPECT_EQ(prefs.Commits(), 0);
    }
    // The end of the outer hold wrote both keys in one go: two Save calls, one commit.
    EXPECT_EQ(prefs.Commits(), 1);
    host::Preferences reopened(path);
    EXPECT_EQ(reopened.GetInt("coins"), 300);
    EXPECT_EQ(reopened.GetString("bought"), "pack");
}

TEST_F(PreferencesTest, ACommitGateAbandonsTheCommitAsAKillWouldAndNothingIsWrittenAfter) {
    {
        host::Preferences prefs(path);
        prefs.SetInt("coins", 10);
        ASSERT_TRUE(prefs.Save());
    }
    std::vector<int> asked;
    {
        host::Preferences prefs(path);
        // The gate is asked with the number of the commit about to happen, counted from 1, and
        // abandons it by returning false. Here the first commit passes and the second does not.
        prefs.SetCommitGate([&](int commit) {
            asked.push_back(commit);
            return commit < 2;
        });
        prefs.SetInt("coins", 20);
        EXPECT_TRUE(prefs.Save());
        prefs.SetInt("coins", 30);
        EXPECT_FALSE(prefs.Save());
        // After a refused commit the store stays shut: this save fails without asking the gate
        // again.
        prefs.SetInt("coins", 40);
        EXPECT_FALSE(prefs.Save());
        EXPECT_EQ(prefs.Commits(), 1);
    }
    // Checked after the store is destroyed, so its last save on the way out did not ask the gate
    // either.
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    // 20 came from the only commit let through; 30 and 40 never reached the file.
    EXPECT_EQ(host::Preferences(path).GetInt("coins"), 20);
}

TEST_F(PreferencesTest, AStoreWithoutItsTableOrWithValuesOfNoKindIsKeptAsideAndLogged) {
    struct Case {
        const char* name;
        const char* sql;   // run on a saved store
        bool fileStays;    // only a copy goes aside; the file still serves
        const char* kept;  // a key that still reads
    };
    // The first two cases leave no table to read from, so the whole file goes aside. In the third
    // only two rows hold values that are neither number nor text, so the file stays in use and a
    // copy is kept.
    const Case cases[] = {
        {"empty file", nullptr, false, nullptr},
        {"no table", "DROP TABLE preferences; CREATE TABLE other(x)", false, nullptr},
        {"blob and null values",
         "UPDATE preferences SET value = x'00ff' WHERE key = 'coins';"
         "UPDATE preferences SET value = NULL WHERE key = 'lives'",
         true, "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        {
            host::Preferences prefs(path);
            prefs.SetInt("coins", 120);
            prefs.SetInt("lives", 5);
            prefs.SetString("name", "Mira");
            ASSERT_TRUE(prefs.Save());
        }
        // A case without SQL empties the file instead.
        if (c.sql) {
            ASSERT_EQ(test::ExecuteSql(path, c.sql), "");
        } else {
            WriteFile(path, "");
        }
        // The bytes as damaged, which the file set aside has to match both now and after the next
        // save.
        const std::string before = ReadFile(path);
        fs::path aside = path;
        aside += ".unreadable";

        test::LogCapture log;
        host::Preferences prefs(path);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].message.find(aside.string()), std::string::npos) << log.Errors()[0].message;
        EXPECT_TRUE(prefs.FoundDamage());
        // The rows with unusable values read as absent, not as zero or empty text.
        EXPECT_FALSE(prefs.HasKey("coins"));
        EXPECT_FALSE(prefs.HasKey("lives"));
        if (c.kept) EXPECT_EQ(prefs.GetString(c.kept), "Mira");
        EXPECT_EQ(fs::exists(path), c.fileStays);
        EXPECT_EQ(ReadFile(aside), before);

        prefs.SetInt("coins", 7);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(ReadFile(aside), before);
        EXPECT_EQ(host::Preferences(path).GetInt("coins"), 7);
        if (c.fileStays) {
            // Set aside once: the rows left the live file, so a later start copies nothing again.
            test::LogCapture later;
            host::Preferences again(path);
            EXPECT_TRUE(later.Errors().empty());
            EXPECT_FALSE(again.FoundDamage());
            fs::path second = path;
            second += ".unreadable-2";
            EXPECT_FALSE(fs::exists(second));
        }
    }
}

TEST_F(PreferencesTest, ASaveOnAFullDiskFailsAloudAndItsChangesWaitForTheNext) {
    host::Preferences prefs(path);
    prefs.SetInt("coins", 1);
    ASSERT_TRUE(prefs.Save());
    std::vector<std::string> failures;
    // The subscription must be kept in a variable: it ends when the object is destroyed, and the
    // failures would then go unheard.
    auto watch = prefs.onSaveFailed.Connect([&](const std::string& reason) { failures.push_back(reason); });
    prefs.SetInt("coins", 2);
    // Large enough that the save needs more pages than the file has, so it cannot succeed by
    // reusing space already there.
    prefs.SetString("padding", std::string(20000, 'p'));
    {
        // Lasts until the end of the block, so the reads and the second save below have a working
        // disk again.
        test::FullDisk full;
        test::LogCapture log;
        EXPECT_FALSE(prefs.Save());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(host::Preferences(path).GetInt("coins"), 1);  // the old save stands whole
    EXPECT_EQ(test::IntegrityCheck(path), "ok");
    // Nothing is set again before this save, so the changes must have stayed pending after the
    // failure.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(host::Preferences(path).GetInt("coins"), 2);
    // The successful save raised no further signal.
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(PreferencesTest, AStoreThatCannotBeOpenedFailsEverySaveAloud) {
    // Something that is no file stands where the store belongs; it is left as it is.
    fs::create_directories(path);
    test::LogCapture log;
    host::Preferences prefs(path);
    EXPECT_EQ(log.Errors().size(), 1u);
    // Lets a caller learn before saving that nothing can be kept.
    EXPECT_FALSE(prefs.CanSave());
    int failures = 0;
    auto watch = prefs.onSaveFailed.Connect([&](const std::string&) { ++failures; });
    prefs.SetInt("coins", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(prefs.Save());
    // The signal comes with both failed saves, not just the first.
    EXPECT_EQ(failures, 2);
    // The folder is neither moved aside nor replaced, unlike an unreadable file.
    EXPECT_TRUE(fs::is_directory(path));
}
