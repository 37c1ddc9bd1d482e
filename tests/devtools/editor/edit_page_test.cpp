// The level editor driven as a designer drives it: the pointer on the palette and the board,
// shortcuts with modifiers, the tool bar's buttons.

#include "devtools/editor/copy_paste_handler.h"
#include "devtools/editor/editor_fixture.h"
#include "devtools/editor/editor_pickers.h"
#include "devtools/undo/rellun_helper.h"
#include "host/controls/selectable.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/json_serializer.h"

namespace editor_test {
namespace {

// The level's tiles as its file holds them, without its settings.
std::string TilesOf(kestrova::IEditGameController& level) {
    const std::string text = kestrova::json_level::Save(level);
    const auto from = text.find("\"tiles\"");
    return text.substr(from, text.find("\"missions\"") - from);
}

TEST_F(EditorFixture, OpensOnANewLevelAndLooksThePart) {
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(Level()->Width(), 9);
    EXPECT_EQ(Level()->Height(), 10);
    EXPECT_EQ(Board()->TileViewList().size(), 90u);
    EXPECT_GT(Palette()->Tools().size(), 40u);
    driver.Seconds(0.5);
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        EXPECT_TRUE(driver.Screenshot((std::filesystem::path(out) / "editor.png").string()))
            << driver.Error();

    // The arrows peel the layers: creators (100) and pieces (10000) stand on a new level.
    EXPECT_EQ(Board()->VisibleMaxLayer(), kestrova::Layer::PIECE);
    auto* pieceView = Board()->GetTileView(*Level()->GetTile(0, 0))->GetEntityView(kestrova::Layer::PIECE);
    driver.PressKey(KeyCode::Up);
    EXPECT_EQ(Board()->VisibleMaxLayer(), kestrova::Layer::CREATOR);
    EXPECT_FALSE(pieceView->GetNode().IsActiveSelf());
    driver.PressKey(KeyCode::Up);
    EXPECT_EQ(Board()->VisibleMaxLayer(), kestrova::Layer::CREATOR);
    driver.PressKey(KeyCode::Down);
    EXPECT_EQ(Board()->VisibleMaxLayer(), kestrova::Layer::PIECE);
    EXPECT_TRUE(pieceView->GetNode().IsActiveSelf());
    // The editor's tools have their samples too.
    EXPECT_NE(Sample("TileModifier"), nullptr);
    EXPECT_NE(Sample("DropDirectionModifier"), nullptr);
    ExpectNoErrors();
}

// Each tile a drag enters is one undoable step, whose undo gives the tile back exactly: its
// entities, its flags (a hole, a hidden tile) and its drop directions; redo paints it again.
TEST_F(EditorFixture, PaintsPiecesHolesBlockersAndDropDirectionsAndUndoesEach) {
    ASSERT_TRUE(OpenEditor());
    auto& history = devtools::RellunHelper::Instance();
    const auto boardText = [&] { return kestrova::json_level::Save(*Level()); };
    const std::string blank = boardText();

    struct Stroke {
        const char* brush;
        int nth;
        glm::ivec2 from, to;
        int tiles;
        std::function<bool(const kestrova::Tile&)> painted;
    };
    const std::vector<Stroke> strokes{
        {"CustomNormalPiece",
         1,
         {0, 1},
         {4, 1},
         5,
         [](const kestrova::Tile& tile) {
             return tile.Piece() && tile.Piece()->GetColor() != kestrova::ColorIndex::RANDOM;
         }},
        {"TileModifier", 2, {0, 3}, {2, 3}, 3, [](const kestrova::Tile& tile) { return !tile.IsVisible(); }},
        {"CustomFixedBlockerPiece",
         0,
         {5, 5},
         {5, 7},
         3,
         [](const kestrova::Tile& tile) {
             return tile.HasEntity(kestrova::EntityIndex::FIXED_BLOCKER_PIECE);
         }},
        {"DropDirectionModifier",
         1,
         {6, 2},
         {8, 2},
         3,
         [](const kestrova::Tile& tile) { return tile.DropDirections().size() == 2; }},
    };
    for (const auto& stroke : strokes) {
        SCOPED_TRACE(stroke.brush);
        const std::string before = boardText();
        // A colour (not the random piece), the hole, the left arrow.
        ASSERT_TRUE(ChooseBrush(stroke.brush, stroke.nth));
        const std::size_t done = history.DoneCount();
        DragTiles(stroke.from, stroke.to);
        EXPECT_EQ(history.DoneCount() - done, static_cast<std::size_t>(stroke.tiles));
        for (int x = stroke.from.x; x <= stroke.to.x; ++x)
            for (int y = stroke.from.y; y <= stroke.to.y; ++y)
                EXPECT_TRUE(stroke.painted(*Level()->GetTile(x, y)))
                    << x << "," << y << ": " << EntitiesAt(x, y);
        EXPECT_TRUE(Inspector()->Modified());
        if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
            driver.Screenshot(
                (std::filesystem::path(out) / (std::string("editor_") + stroke.brush + ".png")).string());
        const std::string after = boardText();
        for (int i = 0; i < stroke.tiles; ++i)
            driver.PressKey(KeyCode::Z, {KeyCode::LeftControl});
        EXPECT_TRUE(boardText() == before) << "undo gives every tile back as it was";
        for (int i = 0; i < stroke.tiles; ++i)
            driver.PressKey(KeyCode::Z, {KeyCode::LeftControl, KeyCode::LeftShift});
        EXPECT_TRUE(boardText() == after) << "redo paints them again";
        driver.PressKey(KeyCode::Escape);  // puts the brush down
        EXPECT_FALSE(Palette()->IsSelectedEntity());
    }
    EXPECT_NE(boardText(), blank);
    ExpectNoErrors();
}

// A press and its release within one frame (a touchpad's tap) paint the tile as a held press does,
// one undoable step; the right button's tap erases.
TEST_F(EditorFixture, ATapWithinOneFramePaintsAndErases) {
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(ChooseBrush("CustomFixedBlockerPiece"));
    auto* tile = Level()->GetTile(3, 3);
    const auto blocked = [&] {
        return EntitiesAt(3, 3).find("CustomFixedBlockerPiece") != std::string::npos;
    };
    ASSERT_FALSE(blocked());
    const std::size_t done = devtools::RellunHelper::Instance().DoneCount();
    driver.MouseButton(1, true, PixelOf(*tile));
    driver.MouseButton(1, false, PixelOf(*tile));
    driver.Frames(2);
    EXPECT_TRUE(blocked());
    EXPECT_EQ(devtools::RellunHelper::Instance().DoneCount(), done + 1);
    driver.MouseButton(3, true, PixelOf(*tile));
    driver.MouseButton(3, false, PixelOf(*tile));
    driver.Frames(2);
    EXPECT_FALSE(blocked());
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl});
    EXPECT_TRUE(blocked());
    ExpectNoErrors();
}

// With no brush, a click, a Shift-click and Control + C copy a range; a click elsewhere and
// Control + V paste it there as one undoable step, every layer of every tile.
TEST_F(EditorFixture, CopiesAndPastesARangeAsOneStep) {
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(ChooseBrush("CustomNormalPiece", 2));
    DragTiles({0, 1}, {2, 1});
    ASSERT_TRUE(ChooseBrush("CustomFixedBlockerPiece"));
    DragTiles({0, 2}, {1, 2});
    driver.PressKey(KeyCode::Escape);
    ASSERT_FALSE(Palette()->IsSelectedEntity());
    auto* handler = Board()->GetNode().GetComponent<devtools::EditGameViewCopyAndPasteHandler>();
    ClickTile(0, 1);
    ClickTile(2, 2, {KeyCode::LeftShift});
    ASSERT_EQ(handler->Selected().size(), 6u);
    EXPECT_EQ(handler->Cursor(), Level()->GetTile(0, 1));
    driver.PressKey(KeyCode::C, {KeyCode::LeftControl});
    ClickTile(4, 6);
    EXPECT_EQ(handler->TempCursor(), Level()->GetTile(4, 6));
    const std::string before = kestrova::json_level::Save(*Level());
    const std::size_t done = devtools::RellunHelper::Instance().DoneCount();
    driver.PressKey(KeyCode::V, {KeyCode::LeftControl});
    EXPECT_EQ(devtools::RellunHelper::Instance().DoneCount(), done + 1);
    for (int dx = 0; dx <= 2; ++dx)
        for (int dy = 0; dy <= 1; ++dy)
            EXPECT_EQ(EntitiesAt(4 + dx, 6 + dy), EntitiesAt(dx, 1 + dy)) << dx << "," << dy;
    EXPECT_EQ(Level()->GetTile(6, 6)->Piece()->GetColor(), Level()->GetTile(2, 1)->Piece()->GetColor());
    // Pasting near the edge pastes what fits.
    ClickTile(8, 0);
    driver.PressKey(KeyCode::V, {KeyCode::LeftControl});
    EXPECT_EQ(EntitiesAt(8, 1), EntitiesAt(0, 2));
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl});
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl});
    EXPECT_TRUE(kestrova::json_level::Save(*Level()) == before) << "one undo a paste";
    // Escape drops the copy and keeps the selection, a second Escape the selection; the editor stays.
    driver.PressKey(KeyCode::Escape);
    EXPECT_EQ(handler->Selected().size(), 6u);
    EXPECT_EQ(handler->TempCursor(), nullptr);
    driver.PressKey(KeyCode::Escape);
    EXPECT_FALSE(handler->AnySelected());
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName));
}

// The level checks refuse an unsound level with their message and nothing is written; leaving
// with unsaved changes asks first, by the home button or by Escape, and a refused save stays.
TEST_F(EditorFixture, RefusesAnUnsoundSaveAndAsksBeforeLeaving) {
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(ChooseBrush("CustomNormalPiece", 3));
    DragTiles({0, 1}, {3, 1});
    driver.PressKey(KeyCode::Escape);
    driver.PressKey(KeyCode::S, {KeyCode::LeftControl});
    EXPECT_EQ(MessageText(), "스코어가 모두 0임 (미션: NORMAL_PIECE)");
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        driver.Screenshot((std::filesystem::path(out) / "editor_refused.png").string());
    ASSERT_TRUE(Answer(true));
    const auto file = levels / (std::to_string(Inspector()->LevelIndex()) + ".json");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(Inspector()->Modified());

    ASSERT_TRUE(TapBar("Home"));
    EXPECT_EQ(MessageText(), devtools::EditInspector::kSaveQuestion);
    ASSERT_TRUE(Answer(true));  // YES: the save is tried and refused
    ASSERT_TRUE(Answer(true));  // the checks' message
    driver.Frames(5);
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName)) << "a refused save keeps the editor open";
    EXPECT_FALSE(std::filesystem::exists(file));

    // A second Escape puts the question away unanswered: the editor stays with its changes.
    driver.PressKey(KeyCode::Escape);
    EXPECT_EQ(MessageText(), devtools::EditInspector::kSaveQuestion);
    driver.PressKey(KeyCode::Escape);
    driver.Frames(5);
    EXPECT_EQ(MessageBox(), nullptr);
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName)) << "a dismissed question keeps the editor open";
    EXPECT_TRUE(Inspector()->Modified());

    driver.PressKey(KeyCode::Escape);
    EXPECT_EQ(MessageText(), devtools::EditInspector::kSaveQuestion);
    ASSERT_TRUE(Answer(false));  // NO: the changes go with the editor
    EXPECT_TRUE(RunUntil([&] { return PageShown("MainPage"); }, 3));
}

// Drawn, saved, opened again and played: the play page's board is the board drawn.
TEST_F(EditorFixture, ALevelSavedAndReopenedPlaysAsDrawn) {
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(ChooseBrush("CustomNormalPiece", 1));
    DragTiles({0, 1}, {8, 1});
    ASSERT_TRUE(ChooseBrush("TileModifier", 2));
    DragTiles({0, 5}, {1, 5});
    ASSERT_TRUE(ChooseBrush("CustomFixedBlockerPiece"));
    DragTiles({4, 3}, {4, 4});
    driver.PressKey(KeyCode::Escape);
    SetScores({1000, 2000, 3000});
    driver.PressKey(KeyCode::S, {KeyCode::LeftControl});
    ASSERT_FALSE(MessageBox()) << MessageText();
    ASSERT_FALSE(Inspector()->Modified());
    const int number = Inspector()->LevelIndex();
    const kestrova::ColorIndex colour = Level()->GetTile(0, 1)->Piece()->GetColor();
    ASSERT_NE(colour, kestrova::ColorIndex::RANDOM);
    const std::string drawn = TilesOf(*Level());

    // Away and back: the editor opens the level it had open, from its file.
    ASSERT_TRUE(TapBar("Home"));
    ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }, 3));
    ui::PageUtility::Change(devtools::EditPage::kPageName);
    ASSERT_TRUE(RunUntil([&] { return Board() && !Board()->TileViewList().empty(); }, 5));
    driver.Frames(3);
    EXPECT_EQ(Inspector()->LevelIndex(), number);
    EXPECT_TRUE(TilesOf(*Level()) == drawn) << "the tiles as drawn";

    driver.PressKey(KeyCode::A);
    ASSERT_TRUE(WaitForTaps(15));
    EXPECT_TRUE(Page()->IsFromEdit());
    auto* played = Controller();
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(played->GetTile(x, 1)->Piece()->GetColor(), colour) << x;
    EXPECT_FALSE(played->GetTile(0, 5)->IsVisible());
    EXPECT_FALSE(played->GetTile(1, 5)->IsVisible());
    EXPECT_TRUE(played->GetTile(4, 3)->HasEntity(kestrova::EntityIndex::FIXED_BLOCKER_PIECE));
    EXPECT_TRUE(played->GetTile(4, 4)->HasEntity(kestrova::EntityIndex::FIXED_BLOCKER_PIECE));
    EXPECT_EQ(played->GetAllowedMove(), 30);
}

// A data set's own folder with no file at a number opens the game's level of that number, not
// saved there yet: Play saves it on YES and plays it as shipped. A folder of the designer's own
// stays empty.
TEST_F(EditorFixture, ADataSetsFolderOpensTheShippedLevelAndPlaysItOnceSaved) {
    const std::string folder = devtools::EditPage::DataSetFolder("MASTER");
    devtools::EditInspector::SetSavePath(folder);
    ASSERT_TRUE(OpenEditor());
    ASSERT_EQ(Inspector()->LevelIndex(), 1);
    EXPECT_EQ(Level()->Width(), 7);
    EXPECT_EQ(Level()->Height(), 9);
    EXPECT_EQ(Level()->GetAllowedMove(), 17);
    EXPECT_FALSE(Inspector()->HasFile());
    EXPECT_FALSE(Inspector()->Modified());
    ASSERT_FALSE(Level()->Missions().empty());
    EXPECT_FALSE(Editor()->ShippedLevelText(levels.String(), 1)) << "not a data set's folder";
    EXPECT_FALSE(Editor()->ShippedLevelText(folder, 100000)) << "past the shipped levels";

    ASSERT_TRUE(TapBar("PlayButton"));
    EXPECT_EQ(MessageText(), "Level 1 is not saved yet.\nSave it and play?");
    ASSERT_TRUE(Answer(true));
    const auto file = std::filesystem::path(folder) / "1.json";
    EXPECT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(WaitForTaps(15));
    EXPECT_TRUE(Page()->IsFromEdit());
    EXPECT_EQ(Controller()->Width(), 7);
    EXPECT_EQ(Controller()->Height(), 9);
    EXPECT_EQ(Controller()->GetAllowedMove(), 17);
}

// A level never saved has no file to play: Play offers to save it first, and the editor stays on
// NO, by the button and by the key; declining to save changes made since says why on screen.
TEST_F(EditorFixture, PlayingALevelNeverSavedOffersToSaveItAndStaysOnNo) {
    ASSERT_TRUE(OpenEditor());
    const auto file = levels / (std::to_string(Inspector()->LevelIndex()) + ".json");
    ASSERT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(Inspector()->HasFile());
    ASSERT_TRUE(TapBar("PlayButton"));
    EXPECT_EQ(MessageText(), "Level 1 is not saved yet.\nSave it and play?");
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        driver.Screenshot((std::filesystem::path(out) / "editor_nothing_to_play.png").string());
    ASSERT_TRUE(Answer(false));
    EXPECT_EQ(MessageBox(), nullptr);
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName));
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(ChooseBrush("CustomNormalPiece", 1));
    DragTiles({0, 1}, {2, 1});
    driver.PressKey(KeyCode::Escape);
    driver.PressKey(KeyCode::A);
    EXPECT_EQ(MessageText(), devtools::EditInspector::kSaveQuestion);
    ASSERT_TRUE(Answer(false));
    EXPECT_EQ(MessageText(), "Level 1 has no saved file to play yet.\nSave it first, then play.");
    ASSERT_TRUE(Answer(true));
    driver.Frames(5);
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName));
    EXPECT_TRUE(Inspector()->Modified()) << "the changes stay for saving";
    EXPECT_FALSE(std::filesystem::exists(file));

    // Saved once and changed again: a refused save, or the question put away with the back key,
    // keeps the editor and the changes instead of playing the older file.
    SetScores({1000, 2000, 3000});
    driver.PressKey(KeyCode::S, {KeyCode::LeftControl});
    ASSERT_FALSE(MessageBox()) << MessageText();
    ASSERT_TRUE(std::filesystem::exists(file));
    SetScores({0, 0, 0});
    ASSERT_TRUE(TapBar("PlayButton"));
    ASSERT_TRUE(Answer(true));  // YES: the save is tried and refused
    EXPECT_EQ(MessageText(), "스코어가 모두 0임 (미션: NORMAL_PIECE)");
    ASSERT_TRUE(Answer(true));
    driver.Frames(5);
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName)) << "a refused save does not play";
    driver.PressKey(KeyCode::A);
    EXPECT_EQ(MessageText(), devtools::EditInspector::kSaveQuestion);
    driver.PressKey(KeyCode::Escape);
    driver.Frames(5);
    EXPECT_EQ(MessageBox(), nullptr);
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName)) << "a dismissed question does not play";
    EXPECT_TRUE(Inspector()->Modified());
}

// C over a creator opens its spawn list at the pointer; a toggle there changes the creator, and
// closing the list (here by the back key) marks the level modified and makes the change one
// undoable step.
TEST_F(EditorFixture, CreatorPickerEditsTheSpawnList) {
    ASSERT_TRUE(OpenEditor());
    auto* creatorTile = Level()->GetTile(4, 9);
    auto* creator = dynamic_cast<kestrova::Creator*>(creatorTile->GetEntity(kestrova::Layer::CREATOR));
    ASSERT_NE(creator, nullptr);
    ASSERT_FALSE(Inspector()->Modified());
    MoveMouse(PixelOf(*creatorTile));
    driver.PressKey(KeyCode::C);
    auto* picker =
        dynamic_cast<devtools::CreatorSelectionPopup*>(devtools::PopupUtility::Instance().CurrentPopup());
    ASSERT_NE(picker, nullptr);
    driver.Frames(2);
    EXPECT_EQ(picker->RowCount(), creator->GetParameter()->creatorSelections.size());
    auto* first = picker->toggleRoot->Child(0)->GetComponent<devtools::CreatorSelectToggle>();
    ASSERT_NE(first, nullptr);
    const bool before = creator->GetParameter()->creatorSelections[0].selected;
    ASSERT_TRUE(driver.TapAt(driver.ScreenPoint(first->toggle->GetNode())));
    driver.Frames(2);
    EXPECT_NE(creator->GetParameter()->creatorSelections[0].selected, before);
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        driver.Screenshot((std::filesystem::path(out) / "editor_creator_picker.png").string());
    driver.PressKey(KeyCode::Escape);
    EXPECT_EQ(devtools::PopupUtility::Instance().CurrentPopup(), nullptr);
    EXPECT_TRUE(Inspector()->Modified());
    EXPECT_TRUE(PageShown(devtools::EditPage::kPageName));

    // The picker's edit is one step of the history: undone and redone by the keys.
    const auto selected = [&] {
        auto* now = dynamic_cast<kestrova::Creator*>(creatorTile->GetEntity(kestrova::Layer::CREATOR));
        return now ? now->GetParameter()->creatorSelections.at(0).selected : before;
    };
    const std::size_t done = devtools::RellunHelper::Instance().DoneCount();
    Inspector()->SetModified(false);
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl});
    EXPECT_EQ(selected(), before);
    EXPECT_TRUE(Inspector()->Modified());
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl, KeyCode::LeftShift});
    EXPECT_NE(selected(), before);
    // Opened and closed with nothing changed, it adds no step.
    MoveMouse(PixelOf(*creatorTile));
    driver.PressKey(KeyCode::C);
    ASSERT_NE(devtools::PopupUtility::Instance().CurrentPopup(), nullptr);
    driver.Frames(2);
    driver.PressKey(KeyCode::Escape);
    EXPECT_EQ(devtools::PopupUtility::Instance().CurrentPopup(), nullptr);
    EXPECT_EQ(devtools::RellunHelper::Instance().DoneCount(), done);
    ExpectNoErrors();
}

}  // namespace
}  // namespace editor_test

namespace editor_test {
namespace {

// Without developer mode the editor's key does nothing: the main page stays.
class EditorWithoutFlag : public play_page_test::PlayPageFixture {};

TEST_F(EditorWithoutFlag, TheEntryKeyDoesNothing) {
    devtools::InstallDevTools(app, false);
    AddStandInPage("MainPage");
    ui::PageUtility::Change("MainPage");
    ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }, 3));
    driver.PressKey(KeyCode::E);
    driver.Frames(10);
    EXPECT_TRUE(PageShown("MainPage"));
    EXPECT_FALSE(devtools::OpenEditor());
    driver.Frames(5);
    EXPECT_TRUE(PageShown("MainPage"));
}

// E opens the editor from the main page, but not while a popup or a tutorial of the page is open,
// which would stay over the editor.
TEST_F(EditorFixture, TheEntryKeyOpensTheEditorFromTheMainPage) {
    ui::PageUtility::Change("MainPage");
    ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }, 3));
    AddStandInPopup("StandInPopup");
    ui::PopupManager::Instance().Show("StandInPopup");
    ASSERT_TRUE(RunUntil([&] { return PopupShown("StandInPopup"); }, 3));
    driver.PressKey(KeyCode::E);
    driver.Seconds(1);
    EXPECT_TRUE(PageShown("MainPage"));
    EXPECT_TRUE(PopupShown("StandInPopup"));
    ui::PopupManager::Instance().CloseByName("StandInPopup", {}, true);
    ASSERT_TRUE(RunUntil([&] { return !ui::PopupManager::Instance().CurrentPopup(); }, 3));
    driver.PressKey(KeyCode::E);
    EXPECT_TRUE(RunUntil([&] { return PageShown(devtools::EditPage::kPageName); }, 3));
}

// The right button erases on the board: held there it opens no cheat panel, and the panel's
// gesture comes back once the editor is left.
TEST_F(EditorFixture, AHeldRightButtonErasesWithoutOpeningTheCheatPanel) {
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(ui::CheatPadManager::Instance().HasCheatPad());
    const auto holdRight = [&](glm::vec2 at) {
        driver.MouseButton(3, true, at);
        driver.Seconds(1);
        driver.MouseButton(3, false, at);
        driver.Frames(2);
        return ui::CheatPadManager::Instance().IsActive();
    };
    EXPECT_FALSE(holdRight(PixelOfTile(4, 4)));
    Inspector()->SetModified(false);
    driver.PressKey(KeyCode::Escape);
    ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }, 3));
    EXPECT_TRUE(holdRight({10, 10}));
}

}  // namespace
}  // namespace editor_test

namespace editor_test {
namespace {

// A held letter with the wheel steps the entity of its layer on the tile under the pointer (T:
// a group blocker's group), or the palette's sample when the pointer is on the palette.
TEST_F(EditorFixture, HeldKeysWithTheWheelStepTheEntityUnderThePointer) {
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(ChooseBrush("CustomGroupBlockerPiece"));
    DragTiles({3, 3}, {3, 3});
    driver.PressKey(KeyCode::Escape);
    auto* placed = dynamic_cast<kestrova::GroupBlockerPiece*>(Level()->GetTile(3, 3)->Piece());
    ASSERT_NE(placed, nullptr);
    const auto group = placed->Group();
    const auto wheel = [&](glm::vec2 at) {
        MoveMouse(at);
        HoldKey(KeyCode::T, true);
        host::render::PlatformEvent scroll;
        scroll.type = host::render::PlatformEvent::Type::Wheel;
        scroll.y = 1;
        driver.Send(scroll);
        driver.Frames(2);
        HoldKey(KeyCode::T, false);
    };
    wheel(PixelOfTile(3, 3));
    const auto groupAt = [&] {
        auto* piece = dynamic_cast<kestrova::GroupBlockerPiece*>(Level()->GetTile(3, 3)->Piece());
        return piece ? piece->Group() : -1;
    };
    const auto stepped = groupAt();
    EXPECT_NE(stepped, group);
    // Each step on the board is an edit: undone and redone by the keys.
    Inspector()->SetModified(false);
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl});
    EXPECT_EQ(groupAt(), group);
    EXPECT_TRUE(Inspector()->Modified());
    driver.PressKey(KeyCode::Z, {KeyCode::LeftControl, KeyCode::LeftShift});
    EXPECT_EQ(groupAt(), stepped);
    auto* sample = Sample("CustomGroupBlockerPiece");
    auto* brush = dynamic_cast<kestrova::GroupBlockerPiece*>(sample->entity.Get());
    const auto sampleGroup = brush->Group();
    wheel(driver.ScreenPoint(sample->GetNode()));
    EXPECT_NE(brush->Group(), sampleGroup);
}

}  // namespace
}  // namespace editor_test
