/*
 * Verifies how a player is assigned to a data set and when that choice holds. DataSetRun writes
 * the configuration file and installs a profile with a fixed vendor id, so the bucket is the same
 * in every run. DataSetManager then splits by portion, stores the pick and passes it to the
 * profile as a prefix. Relaunching with the same or a newer version shows what survives a restart,
 * and the last test steps through sets by hand.
 */
#include "foundation/data/data_sets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"
#include "host/core/resources.h"
#include "support/log_capture.h"

namespace {

using foundation::DataSetManager;

// An app whose content folder holds `json` as the data-set configuration (none when empty), on a
// device with the vendor id abc (bucket 84 of 100) and the given version.
class DataSetRun {
  public:
    explicit DataSetRun(const std::string& json) : json_(json) { Setup("1.0"); }
    // The app is new after a relaunch, so its content root and profile must be set up again before
    // the manager is first used; the stored preferences carry over.
    void Relaunch(const std::string& version) {
        run.Relaunch();
        Setup(version);
    }
    test::AppRun run;

  private:
    void Setup(const std::string& version) {
        const auto content = run.Folder() / "content";
        std::filesystem::create_directories(content);
        // With empty text no file is written at all, which is the missing-configuration case.
        if (!json_.empty()) std::ofstream(content / "datasetmanager.json") << json_;
        run.App().Service<host::Resources>().SetRoot(content);
        auto profile = std::make_shared<foundation::Profile>(version);
        profile->SetDevice({.vendorIdentifier = [] { return std::string("abc"); }});
        run.App().SetService(profile);
    }
    std::string json_;
};

// Portions fill the buckets in order: 0 to 49 go to MASTER and 50 to 99 to B.
constexpr const char* kTwoSets =
    R"({"dataSets":[{"postfix":"MASTER","portion":50,"isLevelSet":true},)"
    R"({"postfix":"B","portion":50,"isLevelSet":false}],"isNewUserOnly":false,"willUpdateUserGoMaster":false})";

TEST(DataSets, TheVendorIdPicksAStableBucket) {
    DataSetRun data(kTwoSets);
    EXPECT_EQ(foundation::GetUniqueIndex(100), 84);
    // A count of zero gives the whole number instead of dividing by zero; its remainder by 100 is
    // the 84 above.
    EXPECT_EQ(foundation::GetUniqueIndex(0), 1739587184);
    auto& manager = DataSetManager::Instance();
    EXPECT_EQ(manager.GetPostfix(), "B");  // 84 falls in the second half
    EXPECT_EQ(foundation::Profile::Instance().Prefix(), ".B");
    EXPECT_EQ(foundation::StringPlayerPrefs{DataSetManager::kPreviousSetKey}.Get(), "B");
    data.Relaunch("1.0");
    EXPECT_EQ(DataSetManager::Instance().GetPostfix(), "B");
}

TEST(DataSets, BrokenOrMissingConfigurationFallsBackToMaster) {
    // The three cases are no file, a list without MASTER and text that breaks off. Each should log
    // exactly one error, and the capture starts before the setup so that none is missed.
    for (const char* json : {"", R"({"dataSets":[{"postfix":"B","portion":100}]})", "{"}) {
        test::LogCapture capture;
        DataSetRun data(json);
        EXPECT_EQ(DataSetManager::Instance().GetPostfix(), "MASTER") << json;
        EXPECT_EQ(capture.Errors().size(), 1u) << json;
    }
    test::LogCapture capture;
    DataSetRun repaired(R"({"dataSets":[{"postfix":"MASTER","portion":1,"isLevelSet":false}]})");
    // The file says false, but MASTER is turned back into a level set and the correction is
    // logged.
    EXPECT_TRUE(DataSetManager::Instance().CurrentSet().isLevelSet);
    EXPECT_TRUE(capture.Contains("MASTER세트는 반드시 레벨세트여야합니다!"));
}

TEST(DataSets, OldPlayersKeepTheirPreviousSetOnlyWhenAllowed) {
    DataSetRun data(R"({"dataSets":[{"postfix":"MASTER","portion":100,"isLevelSet":true},)"
                    R"({"postfix":"B","portion":0,"isLevelSet":true}],"isNewUserOnly":false})");
    // Written before the manager is first used, so that its start finds B as the earlier pick.
    foundation::StringPlayerPrefs{DataSetManager::kPreviousSetKey}.Set("B");
    EXPECT_EQ(DataSetManager::Instance().GetPostfix(), "MASTER");  // installed this very version
    // The start above stored its own pick, MASTER, over the B, so B has to be planted again for
    // the update.
    foundation::StringPlayerPrefs{DataSetManager::kPreviousSetKey}.Set("B");
    // Now the running version differs from the installed 1.0, which makes this an old player whose
    // previous set is kept.
    data.Relaunch("1.1");
    EXPECT_EQ(DataSetManager::Instance().GetPostfix(), "B");
    // The fresh split of this start rewrote the stored pick.
    EXPECT_EQ(foundation::StringPlayerPrefs{DataSetManager::kPreviousSetKey}.Get(), "MASTER");
}

struct Listener : foundation::SubjectListener<foundation::IDataSetChanged> {
    std::vector<std::string> heard;
    void OnDataSetChanged(const foundation::DataSet& set) override { heard.push_back(set.postfix); }
};

TEST(DataSets, HandPickedSetsStepAndPersist) {
    DataSetRun data(
        R"({"dataSets":[{"postfix":"MASTER","portion":100,"isLevelSet":true},)"
        R"({"postfix":"B","portion":0,"isLevelSet":false},{"postfix":"C","portion":0,"isLevelSet":true}]})");
    auto& manager = DataSetManager::Instance();
    Listener listener;
    // Subscribed ahead of the first pick, so MASTER is heard once before any step by hand.
    manager.subject.SubscribeSubjects(listener);

    test::LogCapture capture;
    manager.SetManualPostfix("Z");
    EXPECT_EQ(manager.ManualPostfix(), "");
    EXPECT_TRUE(capture.Contains("Z 세트는 데이터세트들에 없습니다! 포스트픽스를 초기화합니다."));

    EXPECT_EQ(manager.GetPostfix(), "MASTER");
    // Passing true steps through level sets only, so from MASTER it skips B and lands on C.
    EXPECT_TRUE(manager.ChangeToNextDataSet(true));
    EXPECT_EQ(manager.CurrentSet().postfix, "C");
    EXPECT_TRUE(manager.ChangeToNextDataSet(true));  // wraps
    EXPECT_EQ(manager.ManualPostfix(), "MASTER");
    EXPECT_TRUE(manager.ChangeToDataSetIndex(1));
    EXPECT_FALSE(manager.ChangeToNextDataSet(true));  // B is not a level set
    // Three sets have indices 0 to 2, so 3 is refused. Neither refused change shows up in what the
    // listener heard.
    EXPECT_FALSE(manager.ChangeToDataSetIndex(3));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"MASTER", "C", "MASTER", "B"}));
    // The listener is a local object, so it leaves the manager before the relaunch ends that
    // manager's run.
    manager.subject.UnsubscribeSubjects(listener);

    data.Relaunch("1.0");
    // B has a portion of 0 and the split could never give it, so this result can only come from
    // the stored hand pick.
    EXPECT_EQ(DataSetManager::Instance().GetPostfix(), "B");
}

}  // namespace
