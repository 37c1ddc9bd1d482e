// The editor's developer strip: each data set's levels live in a folder of their own, the strip's
// button moves on to the next set and its folder, and a play test makes the open folder's set
// the hand-picked one; the tutorials switch is stored for the play tests.

#include "devtools/editor/editor_fixture.h"
#include "foundation/data/data_sets.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "host/controls/selectable.h"

namespace editor_test {
namespace {

class EditorDataSets : public EditorFixture {
  protected:
    EditorDataSets() {
        foundation::DataSetHandler sets;
        sets.dataSets = {{"MASTER", 100, true}, {"B", 0, true}};
        foundation::DataSetManager::Instance().UseHandler(sets);
    }
    std::string Shown() const {
        auto* label = Editor()->GetNode().Find("UICanvas/PaletteFrame/DevStrip/DataSet");
        auto* text = label ? label->GetComponent<host::text::Label>() : nullptr;
        return text ? text->GetText() : std::string("(none)");
    }
    static std::string SavePath() { return devtools::EditInspector::SavePath(); }
};

TEST_F(EditorDataSets, TheStripMovesToTheNextSetsFolderAndAsksBeforeLeavingUnsavedChanges) {
    // Set B's folder holds a level 1 of seven columns.
    std::filesystem::create_directories(devtools::EditPage::DataSetFolder("B"));
    std::filesystem::copy_file(std::filesystem::path(GF_SOURCE_DIR) / "content/levels/7.json",
                               devtools::EditPage::DataSetFolder("B") + "/1.json");
    ASSERT_TRUE(OpenEditor());
    ASSERT_EQ(Level()->Width(), 9);
    // A folder the designer chose stays open when the editor is entered.
    EXPECT_EQ(Shown(), "DataSet:MASTER");
    EXPECT_EQ(SavePath(), levels.String());

    ASSERT_TRUE(TapBar("NextSet"));
    driver.Frames(3);
    EXPECT_EQ(Shown(), "DataSet:B");
    EXPECT_EQ(foundation::DataSetManager::Instance().GetPostfix(), "B");
    EXPECT_EQ(SavePath(), devtools::EditPage::DataSetFolder("B"));
    EXPECT_EQ(Level()->Width(), 7) << "the set's own level 1 is open";

    // Unsaved changes are offered for saving before the folder changes.
    ASSERT_TRUE(ChooseBrush("TileModifier", 2));
    DragTiles({0, 0}, {1, 0});
    driver.PressKey(KeyCode::Escape);
    ASSERT_TRUE(Inspector()->Modified());
    ASSERT_TRUE(TapBar("NextSet"));
    ASSERT_TRUE(Answer(false));
    driver.Frames(3);
    EXPECT_EQ(Shown(), "DataSet:MASTER");
    EXPECT_EQ(SavePath(), devtools::EditPage::DataSetFolder("MASTER"));
    // MASTER's folder has no level 1: the game's own level 1 opens, of seven columns, not saved
    // there yet, and without the changes made in B's folder.
    EXPECT_EQ(Level()->Width(), 7);
    EXPECT_FALSE(Inspector()->HasFile());
    EXPECT_TRUE(Level()->GetTile(0, 0)->IsVisible());

    // Entering again keeps to the set in use.
    ASSERT_TRUE(TapBar("Home"));
    ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }, 3));
    foundation::DataSetManager::Instance().SetManualPostfix("B");
    ui::PageUtility::Change(devtools::EditPage::kPageName);
    ASSERT_TRUE(RunUntil([&] { return Board() && !Board()->TileViewList().empty(); }, 5));
    driver.Frames(3);
    EXPECT_EQ(Shown(), "DataSet:B");
    EXPECT_EQ(SavePath(), devtools::EditPage::DataSetFolder("B"));
    ExpectNoErrors();
}

TEST_F(EditorDataSets, APlayTestPicksTheFoldersSetAndComesBackToTheFolderItLeft) {
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(TapBar("NextSet"));
    driver.Frames(3);
    ASSERT_EQ(SavePath(), devtools::EditPage::DataSetFolder("B"));
    SetScores({1000, 2000, 3000});
    driver.PressKey(KeyCode::S, {KeyCode::LeftControl});
    ASSERT_FALSE(MessageBox()) << MessageText();

    foundation::DataSetManager::Instance().SetManualPostfix("MASTER");
    driver.PressKey(KeyCode::A);
    ASSERT_TRUE(WaitForTaps(15));
    EXPECT_EQ(foundation::DataSetManager::Instance().ManualPostfix(), "B");

    // The set changes while the level plays; the editor still comes back to the folder it left.
    foundation::DataSetManager::Instance().SetManualPostfix("MASTER");
    driver.PressKey(KeyCode::E);
    ASSERT_TRUE(RunUntil([&] { return Board() && !Board()->TileViewList().empty(); }, 5));
    driver.Frames(3);
    EXPECT_EQ(SavePath(), devtools::EditPage::DataSetFolder("B"));
    EXPECT_TRUE(devtools::EditorSession::Instance().cachedSavePath.empty());
}

TEST_F(EditorDataSets, TheTutorialsSwitchIsStored) {
    game::PlayerInfo::SetAlwaysDisableTutorial(false);
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(TapBar("NoTutorialsToggle"));
    EXPECT_TRUE(game::PlayerInfo::AlwaysDisableTutorial());
    ASSERT_TRUE(TapBar("NoTutorialsToggle"));
    EXPECT_FALSE(game::PlayerInfo::AlwaysDisableTutorial());
}

}  // namespace
}  // namespace editor_test
