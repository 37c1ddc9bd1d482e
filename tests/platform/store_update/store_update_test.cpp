// The store-update check: which suggestion it chooses, how a check ends, and the desktop's
// sources against the local services.

#include "platform/store_update/store_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/config/configuration.h"
#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "host/core/completion.h"
#include "local_services/local_services.h"
#include "platform/native/native_interface.h"
#include "platform/store_update/desktop_store.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using foundation::NorvVersion;
using platform::StoreUpdateChecker;
using platform::VersionSuggestion;

TEST(StoreUpdateChoice, KeepsWhatLiesBetweenInstalledAndStoreMostUrgentFirst) {
    const NorvVersion local("1.2.0", 120);
    const NorvVersion store("1.2.3", 123);
    struct Case {
        const char* what;
        std::vector<VersionSuggestion> suggestions;
        bool ignoreStore;
        std::optional<std::string> chosen;  // its version
    };
    const Case cases[] = {
        {"priority before version", {{"1.2.3", 123, 3, ""}, {"1.2.2", 122, 5, ""}}, false, "1.2.2"},
        {"the newer of equal urgency", {{"1.2.1", 121, 3, ""}, {"1.2.3", 123, 3, ""}}, false, "1.2.3"},
        {"nothing newer than installed", {{"1.2.0", 120, 5, ""}, {"1.1.0", 110, 5, ""}}, false, std::nullopt},
        {"beyond the store", {{"1.3.0", 130, 5, ""}}, false, std::nullopt},
        {"beyond the store in cheat mode", {{"1.3.0", 130, 5, ""}}, true, "1.3.0"},
        {"a priority past the scale ranks above the highest",
         {{"1.2.2", 122, 5, ""}, {"1.2.1", 121, 9, ""}},
         false,
         "1.2.1"},
        {"none", {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = StoreUpdateChecker::Choose(local, store, c.suggestions, c.ignoreStore);
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->version) : std::nullopt, c.chosen);
    }
    EXPECT_EQ((VersionSuggestion{"1.2.1", 121, 9, "m"}).GetUpdatePriority(), 6);
    EXPECT_EQ((VersionSuggestion{"1.2.1", 121, 9, "m"}).ToString(), "(1.2.1, 121, 9, m)");
    EXPECT_EQ((VersionSuggestion{"1.2.1", 121, 3, "m"}).ToString(), "(1.2.1, 121, Recommended, m)");
}

// Getters that answer what the test says, or never.
struct FixedStore : platform::IStoreVersionGetter {
    std::optional<NorvVersion> version;
    host::Task<NorvVersion> Get(host::CancellationToken token) override { return Answer(token); }
    host::Task<NorvVersion> Answer(host::CancellationToken token) {
        if (!version) {
            host::CompletionSource<NorvVersion> never;
            const host::Subscription cancel = token.OnCancel([never]() mutable { never.TrySetCancelled(); });
            co_return co_await never.GetTask();
        }
        co_return *version;
    }
};
struct FixedSuggestions : platform::IVersionSuggestionsGetter {
    std::vector<VersionSuggestion> suggestions;
    host::Task<std::vector<VersionSuggestion>> Get(host::CancellationToken) override {
        return host::Task<std::vector<VersionSuggestion>>::FromResult(suggestions);
    }
};

class StoreUpdateCheckTest : public ::testing::Test {
  protected:
    StoreUpdateCheckTest() {
        store->version = NorvVersion(platform::NativeInterface::GetBundleVersion(), 500);
        Checker().SetStoreVersionGetter(store);
        Checker().SetVersionSuggestionsGetter(suggestions);
    }
    StoreUpdateChecker& Checker() { return StoreUpdateChecker::Instance(); }
    // A suggestion newer than what is installed, which the store has.
    static VersionSuggestion Newer(int priority) {
        return {platform::NativeInterface::GetBundleVersion(), 400, priority, "Update"};
    }
    bool Check() {
        host::Task<> check = Checker().InitializeAsync();
        game.RunUntilDone(check);
        return check.IsDone();
    }

    test::PlatformApp game;
    test::LogCapture log;
    host::Ref<FixedStore> store = host::MakeRef<FixedStore>();
    host::Ref<FixedSuggestions> suggestions = host::MakeRef<FixedSuggestions>();
};

TEST_F(StoreUpdateCheckTest, ACompletedCheckAnswersEveryCallerAndAForcedOneIsRememberedForTheNextRun) {
    EXPECT_TRUE(Checker().IsProgressing());
    std::vector<std::optional<VersionSuggestion>> heard;
    Checker().AddCallback([&heard](const auto& suggestion) { heard.push_back(suggestion); });
    suggestions->suggestions = {Newer(5)};
    ASSERT_TRUE(Check());
    EXPECT_FALSE(Checker().IsProgressing());
    EXPECT_TRUE(Checker().IsNeedUpdate());
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0]);
    EXPECT_EQ(heard[0]->versionCode, 400);
    Checker().AddCallback([&heard](const auto& suggestion) { heard.push_back(suggestion); });
    EXPECT_EQ(heard.size(), 2u);  // at once, once the check has completed
    const std::string current = platform::NativeInterface::GetBundleVersion();
    EXPECT_EQ(foundation::StoredPreferences().GetString(StoreUpdateChecker::LastVersionKey), current);

    // The next run's check reads the mark and drops it; a priority past the scale is not "forced".
    game.Relaunch();
    Checker().SetStoreVersionGetter(store);
    Checker().SetVersionSuggestionsGetter(suggestions);
    suggestions->suggestions = {Newer(9)};
    ASSERT_TRUE(Check());
    EXPECT_TRUE(Checker().IsNeedUpdate());
    EXPECT_FALSE(foundation::StoredPreferences().HasKey(StoreUpdateChecker::LastVersionKey));

    EXPECT_TRUE(Checker().IsNeedUpdateOnce());
    EXPECT_FALSE(Checker().IsNeedUpdateOnce());
    EXPECT_FALSE(Checker().IsNeedUpdate());
}

TEST_F(StoreUpdateCheckTest, WithoutAnAnswerTheWaitEndsByItsTimeOutAndNothingIsNeeded) {
    // Never started: the wait runs out.
    host::Task<bool> need = Checker().IsNeedUpdateAsync(5);
    const int frames = game.RunUntilDone(need, 600);
    ASSERT_TRUE(need.IsDone());
    EXPECT_FALSE(need.Result());
    EXPECT_GE(frames, 5 * 60 - 1);

    // A store that never answers is cut off by the check's own time-out, and the check completes
    // with nothing, since the getter's failure is the check's.
    store->version.reset();
    suggestions->suggestions = {Newer(5)};
    host::Task<> check = Checker().InitializeAsync();
    const int checkFrames = game.RunUntilDone(check, 600);
    EXPECT_TRUE(check.IsDone());
    EXPECT_LE(checkFrames, static_cast<int>(StoreUpdateChecker::DefaultTimeoutSeconds * 60) + 2);
    EXPECT_TRUE(Checker().IsProgressing());
    EXPECT_FALSE(Checker().IsNeedUpdate());
    EXPECT_TRUE(log.Contains("StoreUpdateChecker Exception: "));
}

TEST_F(StoreUpdateCheckTest, AVersionThatDoesNotReadLeavesTheCheckInProgress) {
    suggestions->suggestions = {{"latest", 600, 5, ""}};
    ASSERT_TRUE(Check());
    EXPECT_TRUE(Checker().IsProgressing());
    EXPECT_FALSE(Checker().IsNeedUpdate());
    EXPECT_TRUE(log.Contains("StoreUpdateChecker Exception: "));

    // Without getters there is nothing to check: it ends at once.
    Checker().SetStoreVersionGetter(nullptr);
    ASSERT_TRUE(Check());
    EXPECT_FALSE(Checker().IsProgressing());
    EXPECT_TRUE(log.Contains("StoreVersionGetter is null! Please check!"));
}

TEST_F(StoreUpdateCheckTest, ASwitchedOffPromptNeedsNothing) {
    suggestions->suggestions = {Newer(3)};
    Checker().DisableStoreUpdate();
    ASSERT_TRUE(Check());
    EXPECT_TRUE(Checker().GetVersionSuggestion());
    EXPECT_FALSE(Checker().IsNeedUpdate());
    host::Task<bool> need = Checker().IsNeedUpdateAsync(5);
    game.RunUntilDone(need);
    EXPECT_FALSE(need.Result());
    EXPECT_FALSE(Checker().IsNeedUpdateOnce());
}

// The desktop against the local services, with a release published there; its launcher notes
// the addresses it is asked to open.
class DesktopStoreUpdateTest : public ::testing::Test {
  protected:
    DesktopStoreUpdateTest() {
        server.SetStoreRelease(
            {.app = "game",
             .version = "99.0.0",
             .versionCode = 9900,
             .suggestions = {{"98.0.0", 9800, 3, "New levels"}, {"99.0.0", 9900, 2, "More"}}});
        EXPECT_TRUE(server.Start());
        foundation::ServiceEndpoints::Instance().apiBaseUrl = server.BaseUrl();
        platform::NativeInterface::Use(std::make_unique<platform::DesktopExt>(
            data.Path(), [this](const std::vector<std::string>& command) {
                opened.push_back(command.back());
                return true;
            }));
        platform::InstallDesktopStoreUpdate();
        // The services answer in real time while the app's clock runs on by frames: a long
        // time-out keeps a slow build from cutting the answer off.
        foundation::Configuration::Instance().Set<int>(StoreUpdateChecker::TimeoutConfigKey, 60);
    }
    StoreUpdateChecker& Checker() { return StoreUpdateChecker::Instance(); }
    bool Check() {
        // A frame a millisecond, so that the app's clock does not run far ahead of the answers.
        host::Task<> check = Checker().InitializeAsync();
        for (int frame = 0; frame < 60 * 60 && !check.IsDone(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return check.IsDone();
    }

    // The services go last, once the game's connections to them have closed.
    local_services::Server server;
    std::vector<std::string> opened;
    test::TempFolder data{"desktop-store"};
    test::PlatformApp game;
};

TEST_F(DesktopStoreUpdateTest, WithoutADownloadAddressNoUpdateIsOffered) {
    ASSERT_TRUE(Check());
    EXPECT_FALSE(Checker().IsProgressing());
    EXPECT_FALSE(Checker().IsNeedUpdate());
    EXPECT_FALSE(Checker().IsAvailableSystemUpdatePopup());
}

TEST_F(DesktopStoreUpdateTest, WithADownloadAddressTheServicesSuggestionOpensIt) {
    foundation::Configuration::Instance().Set<std::string>("DesktopDownloadUrl",
                                                           "https://example.org/download");
    ASSERT_TRUE(Check());
    ASSERT_TRUE(Checker().IsNeedUpdate());
    EXPECT_EQ(Checker().GetVersionSuggestion()->message, "New levels");  // the more urgent one
    ASSERT_TRUE(Checker().IsAvailableSystemUpdatePopup());
    Checker().ShowSystemUpdatePopup();
    game.Frames(2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/download");
}

}  // namespace
