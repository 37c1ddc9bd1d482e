// Where a level's file is found: the data set's own file, else the master set's, and only from the
// pages that play or choose levels; and a level loaded for popups without a view.

#include "game/play/page/level_data_loader.h"

#include "game/play/page/play_page_fixture.h"
#include "kestrova/contracts/game_controller.h"

namespace {

using game::LevelDataLoader;

class LevelDataLoaderTest : public play_page_test::PlayPageFixture {};

TEST_F(LevelDataLoaderTest, ALevelTheDataSetLacksComesFromTheMasterSetAndOneNeitherHasIsNone) {
    const auto master = LevelDataLoader::LoadBinaryAsset(11, LevelDataLoader::kMasterSet);
    ASSERT_TRUE(master);
    EXPECT_EQ(LevelDataLoader::LoadBinaryAsset(11, "NOSUCHSET"), master);
    EXPECT_NE(LevelDataLoader::LoadBinaryAsset(10, "NOSUCHSET"), master) << "index 11 is level file 12";

    constexpr int kNoLevel = 100000;
    EXPECT_FALSE(LevelDataLoader::LoadBinaryAsset(kNoLevel, "NOSUCHSET"));
    EXPECT_FALSE(LevelDataLoader::GetLevelData(kNoLevel));
    const auto level = LevelDataLoader::GetLevelData(0);
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->Missions().empty());
    EXPECT_FALSE(level->Tiles().empty());
}

// Level files load with no page, on the main page (a ready popup over it too) and on the play
// page; from any other page the load is refused with an assertion naming the page.
TEST_F(LevelDataLoaderTest, LevelFilesLoadOnlyFromTheMainPageThePlayPageOrNoPage) {
    EXPECT_TRUE(LevelDataLoader::LoadLevel(0, false));
    AddStandInPage("MainPage");
    AddStandInPage("EditPage");
    struct Case {
        const char* page;
        bool loads;
    };
    for (const Case c : {Case{"MainPage", true}, Case{"EditPage", false}, Case{"PlayPage", true}}) {
        SCOPED_TRACE(c.page);
        if (std::string(c.page) == game::PlayPage::kPageName)
            ASSERT_TRUE(Enter(LevelParam(0)));
        else
            ui::PageUtility::Change(c.page);
        ASSERT_TRUE(RunUntil([&] { return PageShown(c.page); }));
        log.Clear();
        EXPECT_EQ(LevelDataLoader::LoadLevel(1, false).has_value(), c.loads);
        bool asserted = false;
        for (const auto& line : log.Lines())
            asserted |=
                line.level == host::LogLevel::Assert && line.message.find(c.page) != std::string::npos;
        EXPECT_EQ(asserted, !c.loads);
    }
}

}  // namespace
