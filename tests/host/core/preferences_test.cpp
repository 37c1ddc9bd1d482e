#include "host/core/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "host/core/app.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;

class PreferencesTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = folder / "nested" / "preferences.sqlite";
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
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
        prefs.SetString("empty", "");
        prefs.SetInt("gone", 1);
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Save());
    }
    host::Preferences prefs(path);
    EXPECT_EQ(prefs.GetInt("coins"), 120);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.3f);
    EXPECT_EQ(prefs.GetString("name"), "Mira \xe2\x98\x85");
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_EQ(prefs.GetInt("name", -1), -1);
    EXPECT_EQ(prefs.GetFloat("coins", -1), -1);
    EXPECT_EQ(prefs.GetString("coins", "none"), "none");
    EXPECT_EQ(prefs.GetInt("missing", 7), 7);

    // Deleting everything and then setting one key leaves only that key after a save.
    prefs.DeleteAll();
    prefs.SetInt("level", 3);
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("level");  // not saved, so the file still holds it
    host::Preferences reopened(path);
    EXPECT_FALSE(reopened.HasKey("coins"));
    EXPECT_EQ(reopened.GetInt("level"), 3);
}

TEST_F(PreferencesTest, AKillDuringSaveLeavesTheOldOrTheNewPreferences) {
    constexpr int kKeys = 3000;
    int midSaveKills = 0;
    for (int round = 0; round < 16 && midSaveKills < 3; ++round) {
        fs::remove_all(folder / "nested");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            host::Preferences prefs(path);
            for (int generation = 1; generation < 10000; ++generation) {
                for (int i = 0; i < kKeys; ++i) {
                    prefs.SetInt(fmt::format("k{}", i), generation);
                    prefs.SetString(fmt::format("s{}", i), fmt::format("generation {}", generation));
                }
                char mark = 1;
                if (write(pipeFds[1], &mark, 1) != 1) _exit(1);
                prefs.Save();
            }
            _exit(0);
        }
        close(pipeFds[1]);
        // Let two saves finish, then kill the child somewhere inside the third.
        char mark;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(read(pipeFds[0], &mark, 1), 1);
        // A save takes some milliseconds; stagger the kill across it. This races a real process,
        // so it waits on the wall clock.
        usleep(static_cast<useconds_t>(500 + round * 2500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        fs::path journal = path;
        journal += "-journal";
        if (fs::exists(journal) && fs::file_size(journal) > 0) ++midSaveKills;

        test::LogCapture log;
        host::Preferences prefs(path);
        EXPECT_TRUE(log.Errors().empty());
        std::set<int> generations;
        for (int i = 0; i < kKeys; ++i) {
            int generation = prefs.GetInt(fmt::format("k{}", i), -1);
            generations.insert(generation);
            EXPECT_EQ(prefs.GetString(fmt::format("s{}", i)), fmt::format("generation {}", generation));
        }
        ASSERT_EQ(generations.size(), 1u) << "a mix of saves in round " << round;
        EXPECT_TRUE(*generations.begin() == 2 || *generations.begin() == 3) << *generations.begin();
    }
    // The point of the test is a kill inside a transaction; make sure some round landed there.
    EXPECT_GT(midSaveKills, 0);
}

TEST_F(PreferencesTest, AnUnreadableStoreIsSetAsideAndNeverOverwritten) {
    // A valid store whose pages are then scribbled over, and a file that is no database at all.
    {
        host::Preferences prefs(path);
        for (int i = 0; i < 200; ++i)
            prefs.SetString(fmt::format("key{}", i), std::string(100, 'x'));
        ASSERT_TRUE(prefs.Save());
    }
    std::string corrupt = ReadFile(path);
    ASSERT_GT(corrupt.size(), 8192u);
    for (std::size_t i = 100; i < corrupt.size(); i += 7)
        corrupt[i] = static_cast<char>(i * 31);
    const std::string garbage = "this is not a preferences file\n";

    int round = 0;
    for (const std::string& bytes : {garbage, corrupt}) {
        SCOPED_TRACE(++round);
        WriteFile(path, bytes);
        test::LogCapture log;
        host::Preferences prefs(path);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].message.find("set aside"), std::string::npos) << log.Errors()[0].message;
        EXPECT_FALSE(prefs.HasKey("key1"));
        EXPECT_FALSE(fs::exists(path));

        // Each unreadable file keeps its own name beside the store.
        fs::path aside = path;
        aside += round == 1 ? ".unreadable" : ".unreadable-2";
        EXPECT_EQ(ReadFile(aside), bytes);
        EXPECT_NE(log.Errors()[0].message.find(aside.string()), std::string::npos);

        prefs.SetInt("fresh", round);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(ReadFile(aside), bytes);
        EXPECT_EQ(host::Preferences(path).GetInt("fresh"), round);
    }
}

TEST_F(PreferencesTest, TheDataFolderFollowsTheAppThenXdgThenHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    std::string xdg = savedXdg ? savedXdg : "";
    host::AppOptions options;
    options.name = "glimmerfall";

    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(host::DataFolder(options), fs::path("/xdg/data/glimmerfall"));
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute, so ignored
    EXPECT_EQ(host::DataFolder(options), fs::path(std::getenv("HOME")) / ".local/share/glimmerfall");
    options.dataDir = folder.string();
    EXPECT_EQ(host::DataFolder(options), folder);

    // The app's store lives in the app's folder and is saved when the app quits.
    {
        host::App app(options);
        auto& prefs = app.Service<host::Preferences>();
        EXPECT_EQ(prefs.Path(), folder / "preferences.sqlite");
        prefs.SetInt("quitSaved", 1);
        app.Quit();
        EXPECT_EQ(host::Preferences(folder / "preferences.sqlite").GetInt("quitSaved"), 1);
        prefs.SetInt("savedWithTheApp", 2);  // the store goes with the app and saves then
    }
    EXPECT_EQ(host::Preferences(folder / "preferences.sqlite").GetInt("savedWithTheApp"), 2);

    if (savedXdg) {
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
