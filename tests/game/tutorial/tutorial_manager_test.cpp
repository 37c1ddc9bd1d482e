// The level tutorials' table: how its steps become records and when the play page opens one.

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/booster/booster_data.h"
#include "game/play/tutorial/tutorial_data.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using game::BoosterType;
using game::Tutorial;
using game::TutorialManager;

// A content root of the test's own with one master table.
class TutorialTable : public ::testing::Test {
  protected:
    void Write(const std::string& json) {
        std::filesystem::create_directories(content / "data/tutorial");
        std::ofstream(content / "data/tutorial/TutorialDataMaster.json") << json;
        app.Service<host::Resources>().SetRoot(content.Path());
        TutorialManager::ClearTutorialCacheData();
    }
    test::TempFolder content{"tutorial-content"};
    test::TempFolder data{"tutorial-data"};
    host::App app{host::AppOptions{.dataDir = data.String()}};
};

// One tutorial per level: its steps given as the file writes them.
std::string Table(const std::vector<std::pair<int, std::string>>& levels) {
    std::string list;
    for (const auto& [level, steps] : levels) {
        if (!list.empty()) list += ",";
        list += R"({"levelIndex":)" + std::to_string(level) + R"(,"type":1,"infoList":[)" + steps + "]}";
    }
    return R"({"boosterNames":["x"],"tutorialDataList":[)" + list + "]}";
}

std::string BoosterStep(int trigger, const std::vector<int>& boosters) {
    std::string masks;
    for (int booster : boosters) {
        if (!masks.empty()) masks += ",";
        masks += R"({"maskType":1,"boosterType":)" + std::to_string(booster) + "}";
    }
    return R"({"description":"b","continueTrigger":)" + std::to_string(trigger) +
           R"(,"animType":7,"boosterMasks":[)" + masks + "]}";
}

TEST_F(TutorialTable, StepsBecomeMasksInOrderAndLevelsCountFromOne) {
    Write(Table({{1, R"({"description":"Tap","textPos":4,"continueTrigger":1,"animType":4,
                        "animPosition":{"x":3,"y":4},"boardMaskType":1,
                        "boardMaskCoordinates":[{"x":2,"y":4},{"x":3,"y":4}],
                        "boosterMasks":[{"maskType":0,"boosterType":4},{"maskType":2,"boosterType":5}],
                        "isOnMissionMask":true,"unknownMember":12},
                       {"animType":7,"animBoosterType":4})"}}));
    EXPECT_EQ(TutorialManager::GetTutorial(1, Tutorial::Type::PLAY), nullptr);
    EXPECT_EQ(TutorialManager::GetTutorial(0, Tutorial::Type::READY), nullptr);
    const Tutorial* tutorial = TutorialManager::GetTutorial(0, Tutorial::Type::PLAY);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(TutorialManager::IsTutorialLevel(0));
    ASSERT_EQ(tutorial->tutorialInfos.size(), 2u);

    const game::TutorialInfo& tap = tutorial->tutorialInfos[0];
    EXPECT_EQ(tap.textPos, game::TextPos::BOTTOM_FAR);
    EXPECT_EQ(tap.continueTrigger, game::TutorialTrigger::SWAP);
    EXPECT_EQ(tap.maskType, game::MaskType::Interactable);
    // The board's cells, then the booster masks (a mask type 0 is none), then the goal panel.
    ASSERT_EQ(tap.maskInfos.size(), 3u);
    const auto* cells = dynamic_cast<const game::TileMaskInteractableInfo*>(tap.maskInfos[0].get());
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->maskedTileCoords, (std::vector<foundation::Point>{{2, 4}, {3, 4}}));
    const auto* booster = dynamic_cast<const game::BoosterNotActiveMaskInfo*>(tap.maskInfos[1].get());
    ASSERT_NE(booster, nullptr);
    EXPECT_EQ(booster->boosterType, BoosterType::VERTICAL);
    EXPECT_NE(dynamic_cast<const game::MissionMaskInfo*>(tap.maskInfos[2].get()), nullptr);
    ASSERT_TRUE(tap.tutorialAnimInfo);
    EXPECT_EQ(tap.tutorialAnimInfo->cell, foundation::Point(3, 4));
    EXPECT_EQ(tap.tutorialAnimInfo->boosterType, BoosterType::NONE);
    // No hand: type None wins over the booster it names.
    EXPECT_FALSE(tutorial->tutorialInfos[1].tutorialAnimInfo);
}

TEST_F(TutorialTable, TheBoosterCheckFollowsTheLastBoosterMaskAndThePlainCheckSkipsBoosterUses) {
    constexpr int kUseBooster = 2, kClickBooster = 3;
    Write(Table({{1, R"({"continueTrigger":0})"},
                 {2, BoosterStep(kUseBooster, {4})},
                 {3, BoosterStep(kClickBooster, {4, 1})},
                 {4, BoosterStep(kClickBooster, {5}) + "," + BoosterStep(kClickBooster, {6})},
                 {5, BoosterStep(kClickBooster, {})}}));
    struct Case {
        int levelIndex;
        bool plain, booster;
    } cases[] = {
        {0, true, false},   // no booster at all
        {1, false, true},   // a booster use is never shown by the plain check
        {2, true, false},   // the last mask names a ready booster
        {3, true, true},    // the last of two steps names an in-level booster
        {4, true, false},   // no booster mask
        {9, false, false},  // no tutorial
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        EXPECT_EQ(TutorialManager::CanShowTutorial(c.levelIndex, Tutorial::Type::PLAY, false), c.plain);
        EXPECT_EQ(TutorialManager::CanShowTutorial(c.levelIndex, Tutorial::Type::PLAY, true), c.booster);
    }
}

TEST_F(TutorialTable, AClearedTutorialIsStoredUnderItsKeyAndDeletedAgain) {
    Write(Table({{3, R"({"continueTrigger":0})"}}));
    const Tutorial* tutorial = TutorialManager::GetTutorial(2, Tutorial::Type::PLAY);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(TutorialManager::GetTutorialKey(*tutorial), "LAST_CLEARED_TUTORIAL_INDEX@PLAY@3");
    EXPECT_FALSE(TutorialManager::DidTutorialCleared(*tutorial));
    TutorialManager::SetTutorialCleared(*tutorial);
    EXPECT_EQ(foundation::StoredPreferences().GetInt("LAST_CLEARED_TUTORIAL_INDEX@PLAY@3"), 1);
    EXPECT_TRUE(TutorialManager::DidTutorialCleared(*tutorial));
    // A cleared tutorial is still offered when the level starts again.
    EXPECT_TRUE(TutorialManager::CanShowTutorial(2, Tutorial::Type::PLAY, false));
    TutorialManager::DeleteTutorialClearData(2);
    EXPECT_FALSE(foundation::StoredPreferences().HasKey("LAST_CLEARED_TUTORIAL_INDEX@PLAY@3"));
}

TEST_F(TutorialTable, ABrokenTableShowsNoTutorial) {
    Write(R"({"tutorialDataList":[{"levelIndex":1,"type":1,"infoList":[{"textPos":"far"}]}]})");
    EXPECT_FALSE(TutorialManager::IsTutorialLevel(0));
    EXPECT_FALSE(TutorialManager::CanClickTile({0, 0}));
}

// A data set without a file of its own reads the master file, which a developer is told; the
// master set's own name is the master file's but for its case, and nothing is missing there.
TEST_F(TutorialTable, ASetWithoutItsOwnFileReadsTheMasterOneAndOnlyAnotherSetSaysSo) {
    Write(Table({{3, R"({"description":"a","continueTrigger":1})"}}));
    foundation::Profile::Instance().SetDeveloperFlag(true);
    test::LogCapture log;
    EXPECT_EQ(TutorialManager::LoadTutorials("MASTER").size(), 1u);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(TutorialManager::LoadTutorials("B").size(), 1u);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].message, "TutorialDataB 튜토리얼을 찾을 수 없어 마스터로 대체됩니다!");
    foundation::Profile::Instance().SetDeveloperFlag(false);
}

}  // namespace

namespace {

// The shipped table introduces each in-level booster on the level it unlocks at, and only once
// the start boosters are on the board.
TEST(ShippedTutorials, EachInLevelBoosterIsIntroducedOnItsUnlockLevel) {
    test::TempFolder data{"tutorial-data"};
    host::App app{host::AppOptions{.dataDir = data.String()}};
    app.Service<host::Resources>().SetRoot(std::string(GF_SOURCE_DIR) + "/content");
    TutorialManager::ClearTutorialCacheData();
    for (BoosterType booster :
         {BoosterType::FIREBALL, BoosterType::HORIZONTAL, BoosterType::VERTICAL, BoosterType::TORNADO}) {
        const int levelIndex = game::BoosterData::GetBoosterMinLevel(booster) - 1;
        SCOPED_TRACE(levelIndex + 1);
        const Tutorial* tutorial = TutorialManager::GetTutorial(levelIndex, Tutorial::Type::PLAY);
        ASSERT_NE(tutorial, nullptr);
        const game::BoosterMaskInfo* last = nullptr;
        for (const auto& step : tutorial->tutorialInfos)
            for (const auto& mask : step.maskInfos)
                if (const auto* shown = dynamic_cast<const game::BoosterMaskInfo*>(mask.get())) last = shown;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->boosterType, booster);
        EXPECT_FALSE(TutorialManager::CanShowTutorial(levelIndex, Tutorial::Type::PLAY, false));
        EXPECT_TRUE(TutorialManager::CanShowTutorial(levelIndex, Tutorial::Type::PLAY, true));
    }
}

}  // namespace
