/*
 * Checks how asset bundles are found, loaded, updated and removed, using a small content folder
 * written for each fixture test and, at the end, the content that really ships. A bundle can exist
 * as a shipped copy and as a downloaded one in the cache, and the stored user version decides
 * between them. The helper is a singleton that remembers loaded and failed bundles, so tests
 * unload a bundle when they want a fresh choice. Remote updates run against fake storage and a
 * fake database, which share one state object and answer after a set number of frames.
 */
#include "platform/bundles/asset_bundles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"
#include "host/core/resources.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using platform::AssetBundleHelper;
using platform::TextAsset;

// Creates missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of its statement, so the text is on disk when the function returns, and binary
// mode keeps the bytes as given.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

struct Settings {
    int maxLevel = 0;
    template <class V>
    void Fields(V& v) {
        v("maxLevel", maxLevel);
    }
};

// Content with a shipped catalogue and two shipped bundles, over the app's own data folder.
class AssetBundlesTest : public ::testing::Test {
  protected:
    AssetBundlesTest() {
        content = run.Folder() / "content";
        // The content root must be set before InitializeOffline() below, which reads the shipped
        // catalogue from under it.
        run.App().Service<host::Resources>().SetRoot(content);
        // The catalogue lies under StandaloneLinux64 while the bundles lie under LinuxPlayer, so
        // the two folder names are not interchangeable. It lists "music", which has no shipped
        // files, and leaves out "unlisted", which has some.
        Write(content / "AssetBundle/StandaloneLinux64/version.json", R"({"versionDict": {
            "dataset/master": [{"version": 3, "minAppVersion": "1.0", "isTestVersion": false}],
            "music": [{"version": 1, "minAppVersion": "1.0", "isTestVersion": true}]}})");
        Write(Shipped("dataset/master") / "Assets/1.bytes", "shipped level");
        Write(Shipped("dataset/master") / "Assets/settings.json", R"({"maxLevel": 60})");
        Write(Shipped("dataset/master") / "Assets/broken.json", "{");
        Write(Shipped("unlisted") / "a.txt", "unlisted");
        helper().InitializeOffline();
    }
    AssetBundleHelper& helper() { return AssetBundleHelper::Instance(); }
    fs::path Shipped(const std::string& name) { return content / "AssetBundle/LinuxPlayer" / name; }
    // Turns a failed load into nullopt, so a missing asset can be told from an empty one. With
    // autoUnload the bundle is released once the asset has been read.
    std::optional<std::string> Text(const std::string& bundle, const std::string& path,
                                    bool autoUnload = false) {
        auto asset = helper().LoadAsset<TextAsset>(bundle, path, autoUnload);
        if (!asset) return std::nullopt;
        return asset->Text();
    }
    // Counts real loads by their log line, adding 0 or 1 for each line. A read served from a
    // bundle that is already loaded adds nothing.
    int Loads(const test::LogCapture& log) {
        int count = 0;
        for (const auto& line : log.Lines())
            count += line.message.starts_with("Load asset bundle from file");
        return count;
    }

    test::AppRun run;
    fs::path content;
};

TEST_F(AssetBundlesTest, ChoosesTheCopyWithTheHigherVersion) {
    struct Case {
        const char* bundle;
        int userVersion;
        const char* expectedText;
        int expectedVersion;
    };
    const Case cases[] = {
        {"dataset/master", 5, "downloaded level", 5},  // a downloaded copy above the shipped one
        {"dataset/master", 3, "shipped level", 3},     // equal: the shipped copy
        {"unlisted", 0, "unlisted", 0},                // not in the catalogue: shipped, version 0
    };
    // The downloaded file stays in place for the whole table, so only the stored user version
    // changes the choice: 5 beats the shipped 3, while 3 against 3 keeps the shipped text.
    Write(helper().GetCachePath("dataset/master") / "Assets/1.bytes", "downloaded level");
    for (const auto& c : cases) {
        platform::AssetBundleVersionHelper::SetUserVersion(c.bundle, c.userVersion);
        // A loaded bundle keeps its copy, so without this the second case would still read the
        // downloaded text of the first.
        helper().UnloadAssetBundleIfLoaded(c.bundle, true);
        EXPECT_EQ(helper().GetAssetBundleVersion("never loaded"), 0);
        const std::string path = std::string(c.bundle) == "unlisted" ? "a.txt" : "Assets/1.bytes";
        EXPECT_EQ(Text(c.bundle, path).value_or("none"), c.expectedText) << c.bundle << " " << c.userVersion;
        // Asked after the read on purpose: the version belongs to the loaded bundle, and a bundle
        // that was not loaded reports 0.
        EXPECT_EQ(helper().GetAssetBundleVersion(c.bundle), c.expectedVersion);
    }
}

TEST_F(AssetBundlesTest, KeepsBundlesLoadedUntilUnloadedAndReadsRecords) {
    test::LogCapture log;
    EXPECT_EQ(Text("dataset/master", "Assets/1.bytes"), "shipped level");
    // This read uses the bundle loaded by the line before and then releases it, so the count stays
    // at 1. The next read has to load again, which makes it 2.
    EXPECT_EQ(Text("dataset/master", "Assets/1.bytes", true), "shipped level");
    EXPECT_EQ(Loads(log), 1);
    EXPECT_FALSE(helper().IsLoaded("dataset/master"));  // unloaded after the read
    EXPECT_EQ(Text("dataset/master", "Assets/1.bytes"), "shipped level");
    EXPECT_EQ(Loads(log), 2);

    auto settings = helper().LoadAsset<Settings>("dataset/master", "Assets/settings.json");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->maxLevel, 60);
    EXPECT_TRUE(log.Errors().empty());

    // The file holds a lone brace, so it exists but cannot be parsed. The caller gets null, just
    // as for a missing file, and the log tells of it.
    EXPECT_FALSE(helper().LoadAsset<Settings>("dataset/master", "Assets/broken.json"));
    EXPECT_TRUE(log.Contains("loaded asset is null!!"));
    EXPECT_FALSE(Text("dataset/master", "Assets/missing.bytes"));
    // Paths come from data: none may leave the bundle or the content folder.
    EXPECT_FALSE(Text("dataset/master", "../../AssetBundle/StandaloneLinux64/version.json"));
    // Once resolved, this names the shipped bundle "unlisted", whose a.txt exists, so the empty
    // result comes from refusing the ".." and not from a missing file.
    EXPECT_FALSE(Text("dataset/../unlisted", "a.txt"));
    // Joining an absolute path with std::filesystem drops the folder on the left, so an unchecked
    // join would open this existing file from another bundle.
    EXPECT_FALSE(Text("dataset/master", (Shipped("unlisted") / "a.txt").string()));
}

// A failure is remembered like a loaded bundle: two reads cause one load attempt. Even after the
// file appears, reads keep failing until the bundle is unloaded, which clears the memory.
TEST_F(AssetBundlesTest, AFailedBundleIsNotTriedAgainUntilUnloaded) {
    test::LogCapture log;
    EXPECT_FALSE(Text("dataset/missing", "Assets/1.bytes"));
    EXPECT_FALSE(Text("dataset/missing", "Assets/1.bytes"));
    EXPECT_EQ(Loads(log), 1);
    EXPECT_TRUE(log.Contains("Asset bundle load error"));

    // No frame is run before the check, so the faulted task must come back already finished. The
    // synchronous load reports the same failure as null, the asynchronous one as a stored
    // exception.
    auto awaited = helper().LoadAssetAsync<TextAsset>("dataset/missing", "Assets/1.bytes");
    ASSERT_TRUE(awaited.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(awaited.Error()), std::runtime_error);

    Write(Shipped("dataset/missing") / "Assets/1.bytes", "late");
    EXPECT_FALSE(Text("dataset/missing", "Assets/1.bytes"));  // still remembered as failed
    helper().UnloadAssetBundleIfLoaded("dataset/missing", false);
    auto retried = helper().LoadAssetAsync<TextAsset>("dataset/missing", "Assets/1.bytes");
    ASSERT_TRUE(retried.IsDone() && !retried.IsFaulted());
    EXPECT_EQ(retried.Result()->Text(), "late");
}

// In a remote path the slash of a bundle name becomes "|", so "dataset/master" stays a single
// folder above "ver_2". Local and cache paths keep the slash. Note the argument order:
// GetRemotePath takes the bundle first, GetLocalPath the platform. An unknown platform throws in
// both, but with different exception types.
TEST_F(AssetBundlesTest, PathsOfACopy) {
    EXPECT_EQ(AssetBundleHelper::GetRemotePath("dataset/master", "Android", 2),
              "Assets/AssetBundle/Android/dataset|master/ver_2");
    EXPECT_EQ(AssetBundleHelper::GetRemotePath("a", "LinuxPlayer", 7),
              "Assets/AssetBundle/LinuxPlayer/a/ver_7");
    EXPECT_THROW((void)AssetBundleHelper::GetRemotePath("a", "Amiga", 1), std::invalid_argument);
    EXPECT_THROW((void)helper().GetLocalPath("Amiga", "a"), std::out_of_range);
    EXPECT_EQ(helper().GetLocalPath("Android", "dataset/master"),
              content / "AssetBundle/Android/dataset/master");
    EXPECT_EQ(helper().GetCachePath("dataset/master"), run.Folder() / "AssetBundleCaches/dataset/master");
}

TEST_F(AssetBundlesTest, TheShippedCatalogueIsReadOnce) {
    test::LogCapture log;
    // The file on disk now lists nothing, yet the catalogue must keep the two names read by the
    // fixture's constructor. Each later call still writes its log line, so the repeat is visible
    // there only.
    Write(content / "AssetBundle/StandaloneLinux64/version.json", R"({"versionDict": {}})");
    helper().InitializeOffline();
    helper().InitializeOffline();
    int lines = 0;
    for (const auto& line : log.Lines())
        lines += line.message == "Initialize Offline";
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(helper().LocalVersionCatalog()->GetBundleNames().size(), 2u);  // the first read stays
}

TEST_F(AssetBundlesTest, RemoveCacheDeletesTheDownloadedCopiesAndTheirVersions) {
    Write(helper().GetCachePath("dataset/master") / "Assets/1.bytes", "downloaded level");
    Write(helper().GetCachePath("music") / "song", "downloaded song");
    platform::AssetBundleVersionHelper::SetUserVersion("dataset/master", 5);
    helper().RemoveCache();
    EXPECT_FALSE(fs::exists(run.Folder() / "AssetBundleCaches"));
    EXPECT_EQ(platform::AssetBundleVersionHelper::GetUserVersion("dataset/master"), 0);
    // The test stores no version for "music" itself, so the key's presence shows that the helper
    // wrote one for this catalogue entry too.
    EXPECT_TRUE(foundation::StoredPreferences().HasKey("user_asset_bundle_version_key_music"));
}

// A missing catalogue is a normal case and logs no error, while one that cannot be parsed does.
// Both give an empty list, so callers need no special handling. The second call sees the new file,
// so this function reads the disk anew, unlike repeated calls of InitializeOffline().
TEST(AssetBundleCatalogue, AMissingOrUnreadableShippedCatalogueIsEmpty) {
    test::AppRun run;
    run.App().Service<host::Resources>().SetRoot(run.Folder());
    test::LogCapture log;
    EXPECT_TRUE(platform::AssetBundleVersionHelper::LoadLocalVersionData("LinuxPlayer").versionDict.empty());
    EXPECT_TRUE(log.Errors().empty());
    Write(run.Folder() / "AssetBundle/StandaloneLinux64/version.json", "[1, 2");
    EXPECT_TRUE(platform::AssetBundleVersionHelper::LoadLocalVersionData("LinuxPlayer").versionDict.empty());
    EXPECT_FALSE(log.Errors().empty());
}

// A cloud that holds a catalogue and copies, answering after a few frames.
struct CloudState {
    // No value means that the database answers but holds no catalogue, which differs from an
    // answer that comes too late.
    std::optional<std::string> catalogue;
    bool starts = true;
    // The wait applies to each answer separately, so a start, a catalogue read and a download made
    // in turn take three times as long.
    int frames = 2;
    std::vector<std::string> downloads;
};

host::Task<> Frames(int count) {
    for (int i = 0; i < count; ++i)
        co_await host::NextFrame();
}

class FakeStorage : public platform::IStorage {
  public:
    // Not owned. It must be set before the first call, since the methods use it without a check.
    CloudState* cloud = nullptr;
    host::Task<bool> InitializeAsync(host::CancellationToken) override { return Answer(); }
    // Records the request and writes the file at once, in the call itself; only the answer waits
    // for frames. Whatever bundle is asked for, the copy holds the same one file.
    host::Task<bool> DownloadFileAsync(std::string remote, fs::path target, double,
                                       platform::DownloadProgress) override {
        cloud->downloads.push_back(remote);
        Write(target / "Assets/1.bytes", "from the cloud");
        return Downloaded();
    }

  private:
    // The state is read after the wait, so a test could still change the outcome while the call is
    // pending.
    host::Task<bool> Answer() {
        co_await Frames(cloud->frames);
        co_return cloud->starts;
    }
    host::Task<bool> Downloaded() {
        co_await Frames(cloud->frames);
        co_return true;
    }
};

class FakeDatabase : public platform::IDatabase {
  public:
    CloudState* cloud = nullptr;
    // Ignores the key and the token, so a test sees the same catalogue for any platform and a
    // cancelled read is not cut short here.
    host::Task<std::optional<std::string>> GetValueAsync(std::string, host::CancellationToken) override {
        return Read();
    }

  private:
    host::Task<std::optional<std::string>> Read() {
        co_await Frames(cloud->frames);
        co_return cloud->catalogue;
    }
};

struct FakeCloud {
    // Both fakes keep the address of state, so this object must stay where it is while calls are
    // running.
    FakeCloud() {
        storage->cloud = &state;
        database->cloud = &state;
    }
    CloudState state;
    host::Ref<FakeStorage> storage = host::MakeRef<FakeStorage>();
    host::Ref<FakeDatabase> database = host::MakeRef<FakeDatabase>();
};

TEST_F(AssetBundlesTest, TheRemoteUpdateDownloadsOnlyWhatIsNewerThanBothCopies) {
    FakeCloud cloud;
    helper().database = cloud.database;
    // Shipped versions are 3 for "dataset/master" and 1 for "music". Version 4 beats both 3 and
    // the unset user version, so it is fetched. Music's 2 equals the stored user version and is
    // skipped, and "cloud/only", which the shipped catalogue lacks, is not fetched either. The
    // name written with "|" comes back with a slash in the result.
    cloud.state.catalogue = R"({"versionDict": {
        "dataset|master": [{"version": 4, "minAppVersion": "1.0", "isTestVersion": false}],
        "music": [{"version": 2, "minAppVersion": "1.0", "isTestVersion": true}],
        "cloud/only": [{"version": 9, "minAppVersion": "1.0", "isTestVersion": false}]}})";
    platform::AssetBundleVersionHelper::SetUserVersion("music", 2);  // already has it

    auto update = AssetBundleHelper::InitializeAsync(cloud.storage, true);
    // With two frames for each answer, 30 frames are ample for the start, the catalogue and one
    // download.
    for (int i = 0; i < 30 && !update.IsDone(); ++i)
        run.App().RunFrame();
    ASSERT_TRUE(update.IsDone() && !update.IsFaulted());
    EXPECT_EQ(update.Result(), std::vector<std::string>{"dataset/master"});
    EXPECT_EQ(cloud.state.downloads,
              std::vector<std::string>{"Assets/AssetBundle/LinuxPlayer/dataset|master/ver_4"});
    // Storing version 4 is what makes the new copy count: the read below picks the cache because 4
    // is above the shipped 3.
    EXPECT_EQ(platform::AssetBundleVersionHelper::GetUserVersion("dataset/master"), 4);
    EXPECT_EQ(Text("dataset/master", "Assets/1.bytes"), "from the cloud");
}

// Whatever keeps the cloud away, the update ends normally with an empty list, so a caller need not
// handle an error in order to go on with the shipped bundles.
TEST_F(AssetBundlesTest, TheRemoteUpdateStaysOfflineWhenTheCloudDoesNotAnswer) {
    struct Case {
        const char* what;
        bool reachable;
        bool starts;
        int frames;
    };
    const Case cases[] = {
        {"no network", false, true, 1},
        {"the storage does not start", true, false, 1},
        {"the storage takes too long", true, true, 60 * 4},
    };
    for (const auto& c : cases) {
        FakeCloud cloud;
        cloud.state.catalogue =
            R"({"versionDict": {"dataset/master": [{"version": 9, "isTestVersion": false}]}})";
        cloud.state.starts = c.starts;
        cloud.state.frames = c.frames;
        helper().database = cloud.database;
        helper().isInternetReachable = [&c] { return c.reachable; };
        auto update = AssetBundleHelper::InitializeAsync(cloud.storage, false);
        // Allows 300 frames. The slow storage needs 240 just to start, and a catalogue read after
        // that would need 240 more, so the update has to give up early to finish here.
        for (int i = 0; i < 60 * 5 && !update.IsDone(); ++i)
            run.App().RunFrame();
        ASSERT_TRUE(update.IsDone() && !update.IsFaulted()) << c.what;
        EXPECT_TRUE(update.Result().empty()) << c.what;
        EXPECT_TRUE(cloud.state.downloads.empty()) << c.what;
    }
    // The stand-in back ends are what a desktop build has: the storage never starts.
    helper().isInternetReachable = [] { return true; };
    // No frame is run before the check, so this update must be finished when the call returns.
    auto update = AssetBundleHelper::InitializeAsync(helper().storage, false);
    ASSERT_TRUE(update.IsDone());
    EXPECT_TRUE(update.Result().empty());
}

TEST_F(AssetBundlesTest, ACloudCatalogueReadThatTimesOutGivesNone) {
    FakeCloud cloud;
    // The answer needs 180 frames. At 60 frames a second, the limit of 2.5 seconds passed below
    // runs out after 150.
    cloud.state.frames = 60 * 3;
    test::LogCapture log;
    auto read = platform::AssetBundleVersionHelper::DownloadVersionAsync(cloud.database, "LinuxPlayer", 2.5);
    for (int i = 0; i < 60 * 4 && !read.IsDone(); ++i)
        run.App().RunFrame();
    ASSERT_TRUE(read.IsDone());
    EXPECT_FALSE(read.Result());
    EXPECT_TRUE(log.Contains("Get version data timeout!!"));

    // The two outcomes differ: a timeout gives no catalogue at all, while a database without an
    // entry gives a catalogue with nothing in it.
    cloud.state.frames = 1;  // answers in time, but holds nothing
    auto empty = platform::AssetBundleVersionHelper::DownloadVersionAsync(cloud.database, "LinuxPlayer", 2.5);
    for (int i = 0; i < 10 && !empty.IsDone(); ++i)
        run.App().RunFrame();
    ASSERT_TRUE(empty.IsDone() && empty.Result());
    EXPECT_TRUE(empty.Result()->versionDict.empty());
}

}  // namespace

namespace {

// Uses the real content folder, not one written by the test, so it fails when the shipped level
// files, their paths or the catalogue's version stop matching.
TEST(ShippedBundles, TheMasterLevelSetShipsAsABundleWithItsVersion) {
    test::AppRun run;
    run.App().Service<host::Resources>().SetRoot(GF_CONTENT_DIR);
    auto& helper = AssetBundleHelper::Instance();
    helper.InitializeOffline();
    // Capturing starts after the catalogue was read, so the final check for errors covers the
    // asset loads alone.
    test::LogCapture log;
    const std::string root = "Assets/Data/binary/MASTER/";
    for (int level : {1, 60}) {
        auto bytes = helper.LoadAsset<TextAsset>("dataset/master",
                                                 root + fmt::format("000_NORMAL/000_NORMAL/{}.bytes", level));
        ASSERT_TRUE(bytes) << level;
        EXPECT_FALSE(bytes->bytes.empty());
    }
    EXPECT_TRUE(helper.LoadAsset<TextAsset>("dataset/master", root + "LevelsDifficulty.txt"));
    // Has to follow the loads, since a bundle that was not loaded reports version 0.
    EXPECT_EQ(helper.GetAssetBundleVersion("dataset/master"), 1);
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
