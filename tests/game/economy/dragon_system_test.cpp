// Dragons: unlocking by cleared levels, the stored choice and its start booster.

#include "game/economy/dragon/dragon_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>

#include "foundation/storage/player_prefs.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"
#include "kestrova/model/ability.h"
#include "support/log_capture.h"

namespace {

using game::BoosterData;
using game::DragonSystemHelper;
using game::DragonSystemModel;
using game::DragonType;

// Each test runs its own app on a fresh data folder, so that a choice stored by one test is not
// read by the next.
class DragonSystemTest : public ::testing::Test {
  protected:
    DragonSystemTest() {
        // mkdtemp writes the final name over the X's in pattern itself, so folder is taken from
        // pattern afterwards, and only if the call succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "gf-dragon-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder = pattern;
        app = std::make_unique<host::App>(host::AppOptions{.dataDir = folder, .virtualClock = true});
    }
    ~DragonSystemTest() override {
        // The app goes first, so that it is no longer using the folder when that is removed. The
        // error_code form of remove_all reports a failure without throwing, which a destructor
        // must not do.
        app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::vector<DragonType> Opened() {
        std::vector<DragonType> types;
        for (const auto& dragon : DragonSystemHelper::OpendDragons())
            types.push_back(dragon->Type);
        return types;
    }
    static std::string Stored() {
        return foundation::StoredPreferences().GetString(DragonSystemModel::kSelectedDragonKey, "<none>");
    }

    // Declared before app, the log is capturing before the app starts and is destroyed after it.
    test::LogCapture log;
    std::string folder;
    std::unique_ptr<host::App> app;
};

TEST_F(DragonSystemTest, DragonsUnlockWithClearedLevelsInCatalogueOrder) {
    EXPECT_EQ(DragonSystemHelper::LastNestedDragon()->Type, DragonType::NONE);
    // The counts stand at the edges: 6 and 7 lie on either side of Dovurid's level, 19 is one
    // short of Zavuvudi's 20, and 50 is exactly Vodevivo's. The vectors are compared in order, so
    // a repeated or misplaced dragon fails too.
    const std::pair<int, std::vector<DragonType>> cases[] = {
        {6, {}},
        {7, {DragonType::Dovurid}},
        {19, {DragonType::Dovurid}},
        {50, {DragonType::Dovurid, DragonType::Zavuvudi, DragonType::Vodevivo}},
    };
    for (const auto& [cleared, opened] : cases) {
        SCOPED_TRACE(cleared);
        game::PlayerInfo::SetHighestClearedLevelIndex(cleared);
        DragonSystemHelper::Initiate();  // a fresh model starts from an empty list
        DragonSystemHelper::UpdateDragonInfo();
        DragonSystemHelper::UpdateDragonInfo();  // never twice
        EXPECT_EQ(Opened(), opened);
        EXPECT_EQ(DragonSystemHelper::IsOpen(), cleared >= 7);
    }
    EXPECT_EQ(DragonSystemHelper::LastNestedDragon()->Type, DragonType::Vodevivo);
    EXPECT_EQ(DragonSystemHelper::GetUnlockLevelOf(DragonType::NONE), INT_MAX);
    EXPECT_EQ(DragonSystemHelper::GetUnlockLevelOf(DragonType::Zavuvudi), 20);
    EXPECT_EQ(DragonSystemHelper::GetUnlockDescText(*DragonSystemHelper::GetDragonInfo(DragonType::Vodevivo)),
              "<color=#FEC441>Clear level 50</color>\nto Unlock!");
    // Index 9 is past the three open dragons and gives the last of them; wrapping round by three
    // would give Dovurid.
    EXPECT_EQ(DragonSystemHelper::PickDragonFromCollection(9)->Type, DragonType::Vodevivo);

    // After a cloud restore the unlock popups of the open dragons count as seen, the others not.
    auto& prefs = foundation::StoredPreferences();
    // Vodevivo is marked seen by hand, then the progress falls from 50 to 20, which closes it
    // again. The sync has to delete the key, not store 0, because a stored 0 still counts as seen.
    prefs.SetInt("DragonUnlockPopupShown_Vodevivo", 1);
    game::PlayerInfo::SetHighestClearedLevelIndex(20);
    DragonSystemHelper::UpdateDragonInfoAfterDataSync();
    EXPECT_EQ(prefs.GetInt("DragonUnlockPopupShown_Dovurid", 0), 1);
    EXPECT_EQ(prefs.GetInt("DragonUnlockPopupShown_Zavuvudi", 0), 1);
    EXPECT_FALSE(prefs.HasKey("DragonUnlockPopupShown_Vodevivo"));
}

TEST_F(DragonSystemTest, OnlyUnlockedDragonsCanBeChosenAndTheChoiceIsStored) {
    // Ten lies between Dovurid's 7 and Zavuvudi's 20, so the first can be chosen and the second is
    // refused without a signal.
    game::PlayerInfo::SetHighestClearedLevelIndex(10);
    DragonSystemHelper::UpdateDragonInfo();
    std::vector<DragonType> selections;
    // The subscription is held for the whole test to keep the handler connected. The handler
    // writes to selections by reference, so that vector is declared first and outlives it.
    host::Subscription watch = DragonSystemHelper::AddOnSelected(
        [&](game::DragonInfo& dragon) { selections.push_back(dragon.Type); });

    DragonSystemHelper::SelectDragon(*DragonSystemHelper::GetDragonInfo(DragonType::Zavuvudi));
    EXPECT_TRUE(selections.empty());
    EXPECT_TRUE(DragonSystemHelper::IsDragonDeselected());

    DragonSystemHelper::SelectDragon(*DragonSystemHelper::GetDragonInfo(DragonType::Dovurid));
    EXPECT_EQ(selections, std::vector<DragonType>{DragonType::Dovurid});
    EXPECT_EQ(Stored(), "Dovurid");
    EXPECT_FALSE(BoosterData::HasDragonBooster());  // the move dragon places nothing

    game::PlayerInfo::SetHighestClearedLevelIndex(50);
    DragonSystemHelper::UpdateDragonInfo();
    DragonSystemHelper::SelectDragon(*DragonSystemHelper::GetDragonInfo(DragonType::Vodevivo));
    EXPECT_TRUE(BoosterData::HasDragonBooster());
    EXPECT_TRUE(DragonSystemHelper::HasSelectedDragonBoosterAbility());
    // Putting the dragon back writes "NONE" over the key, takes the start booster away and tells
    // the listeners, who receive the NONE dragon.
    DragonSystemHelper::DeselectDragon();
    EXPECT_EQ(Stored(), "NONE");
    EXPECT_FALSE(BoosterData::HasDragonBooster());
    EXPECT_EQ(selections.back(), DragonType::NONE);
}

TEST_F(DragonSystemTest, TheStoredChoiceIsReadAtStartWhateverTheLevels) {
    struct Case {
        const char* stored;
        DragonType selected;
        const char* storedAfter;
        bool reported;
    };
    // A name or a number is accepted: "2" selects Zavuvudi and stays stored as "2". Text that is
    // neither loses its key, while 7 reads as a number with no dragon behind it, so "NONE" is
    // written over it. Vodevivo is taken though only 10 levels are cleared.
    const Case cases[] = {
        {"Vodevivo", DragonType::Vodevivo, "Vodevivo", false},
        {"2", DragonType::Zavuvudi, "2", false},
        {"NONE", DragonType::NONE, "NONE", false},
        {"Emberwing?", DragonType::Dovurid, "<none>", true},  // unreadable: the move dragon
        {"7", DragonType::NONE, "NONE", true},                // no such dragon: none
    };
    game::PlayerInfo::SetHighestClearedLevelIndex(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // All cases share one app, so what the last one left is cleared first. Otherwise the
        // booster from "2" could still be there when "NONE" expects none, and an earlier report
        // would count for a later case.
        BoosterData::RemoveDragonBooster();
        log.Clear();
        foundation::StoredPreferences().SetString(DragonSystemModel::kSelectedDragonKey, c.stored);
        DragonSystemHelper::Initiate();
        EXPECT_EQ(DragonSystemHelper::SelectedDragon().Type, c.selected);
        EXPECT_EQ(Stored(), c.storedAfter);
        EXPECT_EQ(!log.Lines().empty(), c.reported);
        // A booster dragon's start piece goes to the booster data as it is read.
        EXPECT_EQ(BoosterData::HasDragonBooster(),
                  c.selected == DragonType::Vodevivo || c.selected == DragonType::Zavuvudi);
    }
}

}  // namespace
