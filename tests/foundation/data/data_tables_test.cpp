/*
 * Tests three ways of reading JSON content: shared design tables, single assets with a default,
 * and settings objects that exist once. The fixture makes a content folder inside the run's own
 * folder and points the app's resources at it, and each test writes files there before or between
 * reads. What matters throughout is which results are remembered: parsed rows, a null table and a
 * found settings object are, while failures and missing files are tried again.
 */
#include "foundation/data/data_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/support/app_run.h"
#include "host/core/resources.h"

namespace {

using foundation::EpisodeStoryInfo;
using foundation::VidurudozIrideru;

class DataTablesTest : public testing::Test {
  protected:
    void SetUp() override {
        root = run.Folder() / "content";
        // Assets and design tables live under two different roots. Both folders are made here
        // because a file stream doesn't create missing folders, and a write would fail without a
        // word.
        std::filesystem::create_directories(root / "Deririvid");
        std::filesystem::create_directories(root / "data" / "Deririvid");
        run.App().Service<host::Resources>().SetRoot(root);
    }
    // Where the content build puts the design tables.
    void Write(const std::string& table, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next read. Writing a table again replaces its old text.
        std::ofstream(root / "data" / "Deririvid" / (table + ".json")) << text;
    }
    test::AppRun run;
    std::filesystem::path root;
};

TEST_F(DataTablesTest, RowsAreParsedOnceAndSharedUntilReset) {
    Write("EpisodeStoryInfo", R"([{"EpisodeIndex":1,"Index":2,"message":"hi","Unknown":[1]}])");
    auto& tables = VidurudozIrideru::Instance();
    const auto first = tables.GetData<EpisodeStoryInfo>();
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ((*first)[0].Message, "hi");  // names match ignoring case; extras are ignored
    // Compares the returned handles, not the rows: the second call must give the very same table.
    EXPECT_EQ(tables.GetData<EpisodeStoryInfo>(), first);
    tables.Reset();
    EXPECT_NE(tables.GetData<EpisodeStoryInfo>(), first);
}

TEST_F(DataTablesTest, NullIsCachedAndFailuresAreNot) {
    auto& tables = VidurudozIrideru::Instance();
    Write("Difficulties", "null");
    EXPECT_EQ(tables.GetData<foundation::Difficulties>(), nullptr);
    // No file has been written yet, so this throws. The next try finds an object where a list is
    // expected and throws a JsonError, and the third succeeds because neither failure was
    // remembered.
    EXPECT_THROW(tables.GetData<foundation::ChampionsLeagueLevelIndicesByTier>(), std::runtime_error);
    Write("ChampionsLeagueLevelIndicesByTier", R"({"tier":1})");
    EXPECT_THROW(tables.GetData<foundation::ChampionsLeagueLevelIndicesByTier>(), foundation::JsonError);
    Write("ChampionsLeagueLevelIndicesByTier", R"([{"tier":3,"levelIndices":[4,5]}])");
    EXPECT_EQ(tables.GetData<foundation::ChampionsLeagueLevelIndicesByTier>()->at(0).levelIndices.size(), 2u);
    // Valid rows now sit on disk, but the null read earlier was a successful result and is still
    // what the table answers.
    Write("Difficulties", R"([{"difficulty":[1]}])");
    EXPECT_EQ(tables.GetData<foundation::Difficulties>(), nullptr);  // cached
}

}  // namespace

#include "foundation/data/json_asset.h"
#include "support/log_capture.h"

namespace {

struct Weights {
    // The default of 1 differs from the loader's 4, so a 4 in the tests must have come from the
    // loader.
    float hit = 1;
    template <class V>
    void Fields(V& v) {
        v("hit", hit);
    }
};

TEST_F(DataTablesTest, JsonAssetsFallBackToTheirDefault) {
    const foundation::JsonTextAssetLoader<Weights> missing("Solver/None", Weights{4});
    Weights weights;
    // False doesn't mean the target is untouched: the loader's default is written into it.
    EXPECT_FALSE(missing.TryLoad(weights));
    EXPECT_EQ(weights.hit, 4);

    std::ofstream(root / "Deririvid" / "Weights.json") << R"({"hit":2.5})";
    EXPECT_TRUE(foundation::JsonTextAssetLoader<Weights>("Deririvid/Weights", Weights{4}).TryLoad(weights));
    EXPECT_EQ(weights.hit, 2.5f);

    test::LogCapture capture;
    // Text where a number belongs makes the load fail, and the 2.5 from the earlier load gives way
    // to the default 4.
    std::ofstream(root / "Deririvid" / "Weights.json") << R"({"hit":"x"})";
    EXPECT_FALSE(foundation::JsonTextAssetLoader<Weights>("Deririvid/Weights", Weights{4}).TryLoad(weights));
    EXPECT_EQ(weights.hit, 4);
    EXPECT_TRUE(capture.Contains("Json 전환에 실패했습니다. "));
}

}  // namespace

namespace {

struct BoardSettings : foundation::SingletonAssetBase<BoardSettings> {
    // The path carries no extension; the file it finds is BoardSettings.json.
    static constexpr std::string_view kResourcePath = "Deririvid/BoardSettings";
    int columns = 9;
    // Left out of Fields, so the file can't set it and it counts only calls to OnInitialize.
    int initialised = 0;
    template <class V>
    void Fields(V& v) {
        v("columns", columns);
    }
    void OnInitialize() override { ++initialised; }
};

TEST_F(DataTablesTest, SettingsAssetsLoadOnceAndRetryUntilFound) {
    // A missing file gives null, and that isn't remembered, so the same call succeeds once the
    // file is there.
    EXPECT_EQ(BoardSettings::Instance(), nullptr);
    std::ofstream(root / "Deririvid" / "BoardSettings.json") << R"({"columns":7})";
    auto* settings = BoardSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->columns, 7);
    EXPECT_EQ(settings->initialised, 1);
    EXPECT_EQ(BoardSettings::Instance(), settings);
}

}  // namespace
