// The stand-alone editor view: opened through its entry with the app's settings, in the layout
// that suits the screen, on the remembered level or a new one, and played only when the
// developer agrees to save.

#include "devtools/editor/edit_view.h"

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/level_initializer.h"
#include "devtools/editor/editor_fixture.h"
#include "devtools/editor/editor_pickers.h"
#include "devtools/undo/rellun_helper.h"
#include "kestrova/model/game_controller.h"

namespace editor_test {
namespace {

// An app's settings for its editor, counting what the view tells it.
class HostSettings : public devtools::IEditViewInitializer {
  public:
    explicit HostSettings(std::string folder) : folder_(std::move(folder)) {}
    std::string SavePath() override { return folder_; }
    // These two references and the popup pointer below lead to members of this object, so they
    // hold only as long as it lives; the fixture keeps it in a shared_ptr that it also passes to
    // Initialize.
    kestrova::IGameInitializer& GameInitializer() override { return game_; }
    kestrova::ILevelInitializer& LevelInitializer() override { return levels_; }
    devtools::IPopupCreator* PopupCreator() override { return &pickers_; }
    // Only counts the request and starts no game, so a test can tell whether the view got as far
    // as asking for play.
    void Play(devtools::EditView&) override { ++plays; }
    void OnEnterEditView(devtools::EditView&) override { ++entered; }
    void OnLeaveEditView(devtools::EditView&) override { ++left; }
    void OnInitialize(devtools::EditView&) override { ++initialized; }
    int plays = 0, entered = 0, left = 0, initialized = 0;

  private:
    std::string folder_;
    custom::CustomGameInitializer game_{std::vector<kestrova::BoosterIndex>{}};
    custom::CustomLevelInitializer levels_;
    devtools::LevelEditorPopupCreator pickers_;
};

class EditViewTest : public EditorFixture {
  protected:
    devtools::LevelEditorHelper& Entry() { return devtools::LevelEditorHelper::Instance(); }
    // Asked afresh on each use instead of kept: it is null before the first ShowEditor and again
    // once the view has closed.
    devtools::EditView* View() { return Entry().View(); }
    kestrova::EditGameController* ViewLevel() { return View() ? View()->Controller() : nullptr; }
    // Waits for the board's tile views, not just for the view, since the tests turn tiles into
    // screen points. The order of the && matters: each part guards the pointer that the next one
    // follows.
    bool Opened() {
        return RunUntil(
            [&] { return View() && View()->editGameView && !View()->editGameView->TileViewList().empty(); },
            5);
    }
    // Matches part of a message against every error logged since the last Clear, so a test need
    // not spell out the whole line.
    bool Logged(const std::string& text) const {
        for (const auto& line : log.Errors())
            if (line.message.find(text) != std::string::npos) return true;
        return false;
    }
    // The palette's third tile tool (the hole), scrolled into view.
    kestrova::view::EntityView* HoleSample() {
        auto* tool = View()->editTool.Get();
        int seen = 0;
        for (const auto& handle : tool->Tools()) {
            auto* sample = handle.Get();
            // The count goes up only for samples named TileModifier, because && stops before it
            // for the others. The values tested are 0, 1 and 2, so the third such sample matches.
            if (sample && sample->entity &&
                kestrova::view::ViewFactory::ItemName(*sample->entity) == "TileModifier" && seen++ == 2) {
                // Goes back to the top rows and no further down. A sample that is not active there
                // gives null, which stops the test before it taps something out of sight.
                tool->ScrollRows(-1000);
                driver.Frame();
                return sample->GetNode().IsActiveInHierarchy() ? sample : nullptr;
            }
        }
        return nullptr;
    }
    std::string LastError() const {
        return log.Errors().empty() ? std::string() : log.Errors().back().message;
    }
    std::shared_ptr<HostSettings> settings = std::make_shared<HostSettings>((levels / "host").string());
};

TEST_F(EditViewTest, OpensOnceWithItsSettingsOnANewLevelAndPlaysOnlyWhenSaved) {
    ASSERT_TRUE(driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) << driver.Error();
    driver.Frames(2);
    // Has to come before Initialize: without settings the entry returns null and logs an error
    // instead of opening a view.
    EXPECT_EQ(Entry().ShowEditor(), nullptr);
    EXPECT_TRUE(Logged("초기화되지 않았습니다. LevelEditorHelper.Initialize() 함수를 먼저 불러주세요."));

    Entry().Initialize(settings);
    ASSERT_NE(Entry().ShowEditor(), nullptr);
    EXPECT_EQ(View()->GetNode().name, "EditView");
    // While a view is open, a second call returns null, not the open view, and logs its own
    // message.
    EXPECT_EQ(Entry().ShowEditor(), nullptr);
    EXPECT_TRUE(Logged("이미 열려있습니다."));
    // Drops the two errors provoked on purpose above, so that ExpectNoErrors at the end judges
    // only what happens from here on.
    log.Clear();
    ASSERT_TRUE(Opened());
    driver.Frames(3);
    EXPECT_EQ(settings->initialized, 1);
    EXPECT_EQ(settings->entered, 1);
    // The fixture's constructor had set the save path to the scratch folder itself; opening the
    // view replaced it with the folder from the settings.
    EXPECT_EQ(devtools::EditInspector::SavePath(), (levels / "host").string());
    // An empty folder: a 9 x 10 level at the first free number from 1.
    EXPECT_EQ(View()->Inspector()->LevelIndex(), 1);
    EXPECT_EQ(ViewLevel()->Width(), 9);
    EXPECT_EQ(ViewLevel()->Height(), 10);
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        EXPECT_TRUE(driver.Screenshot((std::filesystem::path(out) / "edit_view_vertical.png").string()));

    // A painted hole; A asks first, and NO plays nothing.
    auto* hole = HoleSample();
    ASSERT_NE(hole, nullptr);
    ASSERT_TRUE(driver.TapAt(driver.ScreenPoint(hole->GetNode())));
    driver.Frames(2);
    // Worked out once and used for both press and release, so the pointer stays on tile (2, 2) and
    // one tile is painted.
    const glm::vec2 at =
        driver.ScreenPoint(View()->editGameView->GetTileView(*ViewLevel()->GetTile(2, 2))->GetNode());
    // Makes sure the tap really chose the hole as the brush; otherwise the press below would paint
    // something else or nothing.
    ASSERT_EQ(View()->editTool->GetCurrentEntityView(), hole);
    driver.MouseButton(1, true, at);
    driver.Frames(2);
    driver.MouseButton(1, false, at);
    driver.Frames(2);
    driver.PressKey(KeyCode::Escape);
    ASSERT_FALSE(ViewLevel()->GetTile(2, 2)->IsVisible());
    ASSERT_TRUE(View()->Inspector()->Modified());
    driver.PressKey(KeyCode::A);
    // Taps Cancel in the message box. Answer fails if no box appears, so this also proves that A
    // asked while the level had unsaved changes.
    ASSERT_TRUE(Answer(false));
    EXPECT_EQ(settings->plays, 0);

    // YES with stars that rise saves the level, then plays it.
    auto* score =
        ViewLevel()->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE);
    ASSERT_TRUE(score && score->parameter);
    // A new level's scores are 0, which the level checks refuse, so YES could not save without
    // this. The value is written directly, not through the inspector's Edit; the painted hole has
    // already marked the level as modified.
    score->parameter->scores = {1000, 2000, 3000};
    driver.PressKey(KeyCode::A);
    ASSERT_TRUE(Answer(true));
    EXPECT_EQ(settings->plays, 1);
    // Three signs of one save: play was requested, the modified mark is gone, and the file carries
    // the level's number, 1, as its name.
    EXPECT_FALSE(View()->Inspector()->Modified());
    EXPECT_TRUE(std::filesystem::exists(levels / "host" / "1.json"));

    // Closed by its button: the app hears it leave, and the entry may open it again.
    ASSERT_TRUE(TapBar("Close"));
    driver.Frames(2);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(settings->left, 1);
    // This opens a new view. Pointers taken from the first one, such as hole and score, must not
    // be used past this point.
    ASSERT_NE(Entry().ShowEditor(), nullptr);
    ASSERT_TRUE(Opened());
    driver.Frames(2);
    EXPECT_FALSE(ViewLevel()->GetTile(2, 2)->IsVisible()) << "the saved level opens again";
    ExpectNoErrors();
}

// The stand-alone view takes the undo history's and the clipboard's keys as the editor page does:
// a tile copied with Control + C lands with Control + V, and Control + Z and Control + Shift + Z
// take the paste back and do it again.
TEST_F(EditViewTest, CopiesPastesUndoesAndRedoesByItsKeys) {
    ASSERT_TRUE(driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) << driver.Error();
    Entry().Initialize(settings);
    ASSERT_NE(Entry().ShowEditor(), nullptr) << LastError();
    ASSERT_TRUE(Opened());
    driver.Frames(3);
    auto* board = View()->editGameView.Get();
    // The result of TapAt is not checked here; a tap that misses shows up in the blocked() checks
    // that follow.
    const auto tapTile = [&](int x, int y) {
        driver.TapAt(driver.ScreenPoint(board->GetTileView(*ViewLevel()->GetTile(x, y))->GetNode()));
        driver.Frames(2);
    };
    auto* tool = View()->editTool.Get();
    kestrova::view::EntityView* blocker = nullptr;
    for (const auto& handle : tool->Tools())
        if (auto* sample = handle.Get();
            sample && sample->entity &&
            kestrova::view::ViewFactory::ItemName(*sample->entity) == "CustomFixedBlockerPiece")
            blocker = sample;
    ASSERT_NE(blocker, nullptr);
    tool->ScrollRows(-1000);
    // Moves down a row at a time until the sample is active. The limit of 40 rows ends the loop
    // even if it never appears.
    for (int row = 0; row < 40 && !blocker->GetNode().IsActiveInHierarchy(); ++row)
        tool->ScrollRows(1);
    driver.Frame();
    ASSERT_TRUE(driver.TapAt(driver.ScreenPoint(blocker->GetNode())));
    driver.Frames(2);
    tapTile(1, 1);
    // Puts the brush away, so later taps select a tile instead of painting it. If the tap on (5,
    // 5) still painted, undoing the paste would leave a blocker there and the check after Control
    // + Z would fail.
    driver.PressKey(KeyCode::Escape);
    const auto blocked = [&](int x, int y) {
        return ViewLevel()->GetTile(x, y)->HasEntity(blocker->entity->Index());
    };
    ASSERT_TRUE(blocked(1, 1));
    // The paste proves something only if (5, 5) starts without the blocker.
    ASSERT_FALSE(blocked(5, 5));

    tapTile(1, 1);
    driver.PressKey(KeyCode::C, {KeyCode::LeftControl});
    tapTile(5, 5);
    driver.PressKey(KeyCode::V, {KeyCode::LeftControl});
    EXPECT_TRUE(blocked(5, 5));
    // One undo takes back the paste alone; the blocker painted earlier at (1, 1) is a separate
    // step and stays.
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl});
    EXPECT_FALSE(blocked(5, 5));
    EXPECT_TRUE(blocked(1, 1));
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl, KeyCode::LeftShift});
    EXPECT_TRUE(blocked(5, 5));
    ExpectNoErrors();
}

TEST_F(EditViewTest, AWideScreenGetsTheSideBySideLayout) {
    ASSERT_TRUE(driver.OpenWindow({.width = 1280, .height = 720, .offscreen = true})) << driver.Error();
    driver.Frames(2);
    Entry().Initialize(settings);
    ASSERT_NE(Entry().ShowEditor(), nullptr) << LastError();
    ASSERT_TRUE(Opened());
    driver.Frames(3);
    // The board stands left of the palette.
    const glm::vec2 board =
        driver.ScreenPoint(View()->editGameView->GetTileView(*ViewLevel()->GetTile(4, 4))->GetNode());
    const glm::vec2 palette = driver.ScreenPoint(*View()->GetNode().Find("UICanvas/PaletteFrame"));
    // 640 is half of the 1280 pixel width. Tile (4, 4) is in the middle column of a board 9 wide,
    // so it stands for the board's centre from left to right.
    EXPECT_LT(board.x, 640);
    EXPECT_GT(palette.x, 640);
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        EXPECT_TRUE(driver.Screenshot((std::filesystem::path(out) / "edit_view_horizontal.png").string()));
    ExpectNoErrors();
}

}  // namespace
}  // namespace editor_test
