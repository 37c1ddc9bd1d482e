/*
 * Runs bundle updates against a launched services process: a test publishes a catalogue and an
 * object there, and AssetBundleHelper fetches them through ServicesDatabase and ServicesStorage.
 * The fixture points the endpoints and configuration at that process, lays out shipped content,
 * and waits for the Firebase check, before which the database gives no catalogue. Waiting means
 * running app frames until a task ends. The last test uses a small HTTP server of its own instead,
 * so that it can set the pace at which bytes arrive.
 */
#include "platform/bundles/services_backends.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "host/core/codec.h"
#include "host/core/resources.h"
#include "local_services/local_services.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/backend_config.h"
#include "platform/config/configuration_table.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::AssetBundleHelper;

// The temporary stream closes at the end of its statement, so the file is complete on return.
// Binary mode keeps the bytes as given.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Builds the stored form of a bundle: JSON whose "files" maps each path to Base64 text. For
// a.bytes holding "slow" that is {"files":{"a.bytes":"c2xvdw=="}}. Starting from an explicit
// object keeps "files" an object even for an empty map.
std::string Object(const std::map<std::string, std::string>& files) {
    nlohmann::json object = {{"files", nlohmann::json::object()}};
    for (const auto& [path, text] : files)
        object["files"][path] = host::Base64Encode(host::AsBytes(text));
    return object.dump();
}

// The version number is appended, so version 4 lies at ".../dataset|master/ver_4".
constexpr const char* kRemote = "Assets/AssetBundle/LinuxPlayer/dataset|master/ver_";

// Shipped content of one bundle at version 3, and the cloud's copies on the services' real process.
class ServicesBackendsTest : public ::testing::Test {
  protected:
    ServicesBackendsTest() {
        std::string error;
        // A constructor cannot use ASSERT_TRUE, which returns from its function, so a failed
        // launch is only recorded here and the set-up goes on.
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        platform::ConfigManager::Instance().SetText(R"({"TargetEnv": "production", "configs": {"production": {
            "storage": {"url": "/storage", "timeOutSec": 5}, "cloudsdk": {"url": "/cloudsdk", "pushUrl": "/push"}}}})");
        platform::ConfigurationTable table;
        table.storeType = platform::StoreType::GoogleStore;
        app.App().Service<platform::LoadedConfigurationTable>().table = table;
        const fs::path content = content_.Path();
        app.App().Service<host::Resources>().SetRoot(content);
        // The catalogue lies under StandaloneLinux64, where GetResourcePath sends LinuxPlayer,
        // while the bundle's content below lies under LinuxPlayer itself. Both folder names are
        // needed for one platform.
        Write(
            content / "AssetBundle/StandaloneLinux64/version.json",
            R"({"versionDict": {"dataset/master": [{"version": 3, "minAppVersion": "0.1", "isTestVersion": false}]}})");
        Write(content / "AssetBundle/LinuxPlayer/dataset/master/Assets/1.bytes", "shipped level");
        auto& bundles = helper();
        bundles.storage = storage;
        bundles.database = host::MakeRef<platform::ServicesDatabase>();
        platform::FirebaseInitializer::BeforeSceneLoad();
        platform::Platform::Instance().InitBAAS.Emit();
        // Without this wait an update could ask for the catalogue too early and be told there is
        // none.
        RunUntil([] { return platform::FirebaseInitializer::FinishedCheckFirebase(); });
    }
    AssetBundleHelper& helper() { return AssetBundleHelper::Instance(); }
    template <class Done>
    void RunUntil(Done done) {
        // Gives up quietly after 3000 frames, so a caller has to look at the condition again, as
        // Update does.
        for (int frame = 0; frame < 3000 && !done(); ++frame) {
            app.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Lists one version in the catalogue, then stores its object. An empty object text leaves the
    // version listed with nothing behind it. A failed ASSERT ends only this helper, not the
    // calling test.
    void Publish(int version, const std::string& object) {
        httplib::Client client(services.BaseUrl());
        // nlohmann reads a list of pairs led by strings as an object and other lists as arrays.
        // The extra braces round the version entry therefore make a list of one; without them the
        // bundle would map to a bare object.
        const nlohmann::json catalogue = {
            {"versionDict",
             {{"dataset|master",
               {{{"version", version}, {"minAppVersion", "0.1"}, {"isTestVersion", false}}}}}}};
        ASSERT_EQ(client
                      .Post("/developer/SetMetadata",
                            nlohmann::json{{"key", "storage_metadata/version_data/LinuxPlayer"},
                                           {"value", catalogue}}
                                .dump(),
                            "application/json")
                      ->status,
                  200);
        if (object.empty()) return;
        ASSERT_EQ(client
                      .Post("/developer/PutObject",
                            nlohmann::json{{"path", kRemote + std::to_string(version)},
                                           {"content", host::Base64Encode(host::AsBytes(object))}}
                                .dump(),
                            "application/json")
                      ->status,
                  200);
    }
    // Returns the names of the bundles that were updated. A faulted or unfinished task also gives
    // an empty list, but has then already failed the expectation, so empty without a failure means
    // nothing was updated. Result is read only after those checks because it throws on a faulted
    // task.
    std::vector<std::string> Update() {
        auto update = AssetBundleHelper::InitializeAsync(storage, false);
        RunUntil([&] { return update.IsDone(); });
        EXPECT_TRUE(update.IsDone() && !update.IsFaulted());
        helper().UnloadAssetBundleIfLoaded("dataset/master", false);
        return update.IsDone() && !update.IsFaulted() ? update.Result() : std::vector<std::string>{};
    }
    std::string Level() {
        // Unloading first makes the load below read the copy now in use, not one still held from
        // an earlier call.
        helper().UnloadAssetBundleIfLoaded("dataset/master", false);
        auto asset = helper().LoadAsset<platform::TextAsset>("dataset/master", "Assets/1.bytes");
        return asset ? asset->Text() : "<none>";
    }

    // Members are destroyed in reverse order, so the storage and the app go before the process
    // they talk to, and the process before the data folder it was given.
    test::TempFolder data{"gf-services"};
    test::TempFolder content_{"gf-content"};
    local_services::ChildProcess services;
    test::PlatformApp app;
    host::Ref<platform::ServicesStorage> storage = host::MakeRef<platform::ServicesStorage>();
};

TEST_F(ServicesBackendsTest, ANewerCopyIsDownloadedAndAFailedOneLeavesTheCopyInUse) {
    Publish(4, Object({{"Assets/1.bytes", "cloud level 4"}}));
    EXPECT_EQ(Update(), std::vector<std::string>{"dataset/master"});
    EXPECT_EQ(platform::AssetBundleVersionHelper::GetUserVersion("dataset/master"), 4);
    EXPECT_EQ(Level(), "cloud level 4");

    // Version 5 is listed but its object is missing, then broken, then climbs out of its folder:
    // each download fails and version 4 stays whole and in use.
    struct Case {
        const char* what;
        std::string object;
    };
    // "missing" has to come first: publishing with an empty text does not remove an object, so
    // after either of the others version 5 would have one. The second case is not JSON at all; the
    // third is well formed but names a path outside the bundle's folder.
    const Case cases[] = {
        {"missing", ""},
        {"not the object form", "PK\x03\x04"},
        {"a path out of the folder", Object({{"../escaped.bytes", "x"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Publish(5, c.object);
        EXPECT_TRUE(Update().empty());
        EXPECT_EQ(platform::AssetBundleVersionHelper::GetUserVersion("dataset/master"), 4);
        EXPECT_EQ(Level(), "cloud level 4");
    }
    // Taken from the bundle's cache folder, "../escaped.bytes" would land in the parent, so that
    // is where it is looked for.
    EXPECT_FALSE(fs::exists(helper().GetCachePath("dataset/master").parent_path() / "escaped.bytes"));

    // A downloaded copy that went missing gives way to the shipped one.
    fs::remove_all(helper().GetCachePath("dataset/master"));
    EXPECT_EQ(Level(), "shipped level");
    // The stored version no longer names the copy that is gone: it is back at 0, not 4.
    EXPECT_EQ(platform::AssetBundleVersionHelper::GetUserVersion("dataset/master"), 0);
}

TEST_F(ServicesBackendsTest, TheCatalogueIsReadOnlyAfterTheCheckAndAnAbsentOneIsNone) {
    test::LogCapture log;
    auto database = host::MakeRef<platform::ServicesDatabase>();
    auto absent = database->GetValueAsync("version_data/Android", {});
    RunUntil([&] { return absent.IsDone(); });
    // Nothing was published for Android. The task ends normally with an empty result, not as a
    // fault.
    EXPECT_FALSE(absent.Result());
    EXPECT_TRUE(log.Contains("snapshot.Exists == false"));

    app.Relaunch();  // a new run whose check has not ended yet
    auto early = host::MakeRef<platform::ServicesDatabase>()->GetValueAsync("version_data/LinuxPlayer", {});
    // No frame has run since the call: before the check the database answers at once with nothing
    // instead of waiting. The result looks like that of an absent catalogue; the log tells them
    // apart.
    ASSERT_TRUE(early.IsDone());
    EXPECT_FALSE(early.Result());
    EXPECT_TRUE(log.Contains("Firebase is not initialized"));
}

// A copy whose bytes stop coming is cut after the time-out; one that keeps coming, however
// slowly, is not.
TEST(ServicesStorageStall, OnlyADownloadThatStopsGrowingIsCancelled) {
    httplib::Server http;
    http.Get("/storage/object", [](const httplib::Request& request, httplib::Response& response) {
        const bool stops = request.get_param_value("path") == "stops";
        const std::string object = Object({{"a.bytes", "slow"}});
        // httplib calls the provider again with a growing offset until the whole size is sent or
        // it returns false.
        response.set_content_provider(
            object.size(), "application/octet-stream",
            [object, stops](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first 8 bytes are sent even for "stops", so the download starts before it
                // goes silent. The pause of 2.5 s outlasts the 1 s time-out, and returning false
                // then ends the response.
                if (stops && offset > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                    return false;
                }
                // The object is 32 bytes, sent 8 at a time after 300 ms each: about 1.2 s in all,
                // longer than the 1 s time-out, yet no single gap reaches it. A limit on the total
                // time would cut this one.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                sink.write(object.data() + offset, std::min<std::size_t>(8, object.size() - offset));
                return true;
            });
    });
    // Binding before the thread starts makes the port known for the address below. The loop then
    // waits until the server is accepting requests.
    const int port = http.bind_to_any_port("127.0.0.1");
    std::thread server([&] { http.listen_after_bind(); });
    while (!http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    test::PlatformApp app;
    foundation::ServiceEndpoints::Instance().apiBaseUrl = "http://127.0.0.1:" + std::to_string(port);
    platform::ConfigManager::Instance().SetText(
        R"({"TargetEnv": "production", "configs": {"production": {"storage": {"url": "/storage"}}}})");
    test::TempFolder folder("gf-download");
    auto storage = host::MakeRef<platform::ServicesStorage>();
    // Before InitializeAsync a download is refused through a faulted task; the call itself does
    // not throw, but reading Result does.
    auto early = storage->DownloadFileAsync("stops", folder / "a", 1.0, {});
    ASSERT_TRUE(early.IsFaulted());
    EXPECT_THROW((void)early.Result(), std::logic_error);
    // Ready as after a successful check.
    struct ReadySdk : platform::ServicesCloudSdk {
        host::Task<platform::DependencyStatus> CheckAndFixDependenciesAsync() override {
            return host::Task<platform::DependencyStatus>::FromResult(platform::DependencyStatus::Available);
        }
    };
    // The replacement must be in place before InitializeAsync. Its check is complete at once, so
    // the start ends without a single frame.
    platform::FirebaseInitializer::SetSdk(host::MakeRef<ReadySdk>());
    auto started = storage->InitializeAsync({});
    ASSERT_TRUE(started.IsDone() && started.Result());

    test::LogCapture log;
    // The stalled download goes first and the full one second into the same folder, so the file
    // read at the end comes from the one that finished.
    for (const bool stops : {true, false}) {
        SCOPED_TRACE(stops);
        std::vector<std::uint64_t> seen;
        auto download = storage->DownloadFileAsync(
            stops ? "stops" : "trickles", folder / "bundle", 1.0,
            [&](const platform::DownloadInfo& info) { seen.push_back(info.downloadedBytes); });
        // The server's pauses pass in real time, so the wait is bounded by a clock, not by a
        // number of frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!download.IsDone() && std::chrono::steady_clock::now() < deadline) {
            app.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        ASSERT_TRUE(download.IsDone());
        // A cancelled download ends with false, not as a fault, so Result can be read in both
        // passes.
        EXPECT_EQ(download.Result(), !stops);
        EXPECT_EQ(log.Contains("GetFileAsync() Operation Canceled!!"), stops);
        // Otherwise the cancel message of the first pass would still be found in the second.
        log.Clear();
        EXPECT_FALSE(seen.empty());
    }
    std::ifstream in(folder / "bundle/a.bytes");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "slow");
    // Stopping ends listen_after_bind, which lets the join return. A thread destroyed while still
    // joinable would terminate the program.
    http.stop();
    server.join();
}

}  // namespace
