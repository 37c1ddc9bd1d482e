// Draws the game's obstacle, cover and floor views in their stages on a real screen, one cell
// each, and checks that every cell shows something: a sprite the atlases lack, an unbound child
// or a stage that hides everything leaves its cell empty. With GF_SCREENSHOT_DIR set the sheet is
// kept there as obstacle_sheet.png, to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/view/covers/cover_views.h"
#include "custom/view/locks/lock_views.h"
#include "custom/view/support/view_sheet.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/image.h"
#include "host/scene/scene.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/eaters.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/board/game_view.h"
#include "ui/components.h"

namespace {

using kestrova::ColorIndex;
using kestrova::DrawMode;

constexpr int kColumns = 8;
constexpr float kCell = 84;  // view units between cells; a tile is 71
// At this scale 100 view units make one world unit, which is 100 pixels at the reference size. One
// view unit is then one pixel, so the sampling below can use cell positions as pixel offsets.
constexpr float kBoardScale = 0.01f;

// One drawing on the sheet. Cells are filled in by position, so the order of these fields matters,
// and a cell that names a tile must also spell out the mode before it.
struct Cell {
    const char* what;
    // Called only after the whole list is built, so a lambda that needs a loop's value must
    // capture a copy of it.
    std::function<host::Ref<kestrova::Entity>()> make;
    DrawMode mode = DrawMode::GAME;
    int tileX = 0;  // the tile of the sheet's board the view is created on
    int tileY = 0;
    // Where to look for it from the cell's centre, in view units (a portal's ring sits on its side).
    glm::vec2 look{0, 0};
};

// Holds the open sheet and a small board whose tiles the views are created on. When no sheet can
// be opened the test is skipped with the driver's error, not failed.
class BoardSheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sheet = view_test::OpenSheet(driver);
        if (!sheet) GTEST_SKIP() << driver.Error();
        sheet->SetLocalScale(glm::vec3(kBoardScale));
        // (1, 0) holds a captured piece, (2, 1) a red piece; cloth lies on (2, 0) and above it.
        board.At(1, 0).AddEntity(host::MakeRef<kestrova::CapturePiece>());
        for (int x : {2, 3})
            board.At(x, 1).AddEntity(host::MakeRef<custom::CustomSpread>());
        board.At(2, 0).AddEntity(host::MakeRef<custom::CustomSpread>());
    }

    host::drive::Driver driver{host::AppOptions{}};
    // The first string is the upper row, so the R lands on (2, 1), and (0, 0), the default tile of
    // a cell, stays empty.
    test::Board board = test::Board::Build({". . R .", ". . . ."});
    host::Ref<host::Node> sheet;
};

// Lists the cells, creates a view for each at its grid place, captures a single image and samples
// it at each place. The list has 66 cells, so the grid takes nine rows, the last holding two.
TEST_F(BoardSheetTest, EveryKindAndStageDrawsSomething) {
    using namespace custom;
    std::vector<Cell> cells;
    // The slime made with 1 is created on (1, 0), where the captured piece is; the others use the
    // empty (0, 0). The "slime, free" cell repeats the 1 on the empty tile, so both cases are
    // drawn.
    for (int d = 1; d <= 5; ++d)
        cells.push_back(
            {"slime", [d] { return host::MakeRef<CustomCaptureLock>(d); }, DrawMode::GAME, d == 1 ? 1 : 0});
    cells.push_back({"slime, free", [] { return host::MakeRef<CustomCaptureLock>(1); }});
    for (int d = 1; d <= 4; ++d)
        cells.push_back({"ice", [d] { return host::MakeRef<CustomMovableCaptureLock>(d); }});
    for (int d = 1; d <= 3; ++d)
        cells.push_back({"wire cage", [d] { return host::MakeRef<CustomFixedChangeableLock>(d); }});
    cells.push_back({"cage", [] { return host::MakeRef<CustomBlockerLock>(1); }});
    for (int d = 1; d <= 2; ++d)
        cells.push_back({"chains", [d] { return host::MakeRef<kestrova::MovableMatchLock>(d); }});
    cells.push_back({"pin", [] { return host::MakeRef<kestrova::UnmovableMatchLock>(1); }});
    for (int d = 1; d <= 3; ++d)
        cells.push_back({"vines", [d] { return host::MakeRef<kestrova::PassThroughMatchLock>(d); }});
    for (int d = 1; d <= 3; ++d)
        cells.push_back({"jelly", [d] { return host::MakeRef<kestrova::PassThroughBlocker>(d); }});
    cells.push_back({"cover", [] { return host::MakeRef<kestrova::DurableCover>(1); }, DrawMode::GAME, 2, 1});
    cells.push_back({"cover, empty tile", [] { return host::MakeRef<kestrova::DurableCover>(1); }});
    cells.push_back({"bubble", [] { return host::MakeRef<CustomNormalShade>(1, 0); }});
    // Tile (2, 0) and the one above it hold cloth, so this view is created next to other cloth;
    // the icon after it uses the empty default tile.
    cells.push_back({"cloth", [] { return host::MakeRef<CustomSpread>(); }, DrawMode::GAME, 2});
    cells.push_back(
        {"cloth icon", [] { return host::MakeRef<CustomSpread>(); }, DrawMode::MISSION_FOR_PLACEMENT});
    using kestrova::Direction;
    using kestrova::PathType;
    cells.push_back({"belt", [] {
                         return host::MakeRef<kestrova::NormalConveyor>(PathType::MIDDLE, Direction::LEFT,
                                                                        Direction::RIGHT, 0);
                     }});
    cells.push_back({"belt bend", [] {
                         return host::MakeRef<kestrova::NormalConveyor>(PathType::MIDDLE, Direction::LEFT,
                                                                        Direction::DOWN, 0);
                     }});
    cells.push_back({"belt start",
                     [] {
                         return host::MakeRef<kestrova::NormalConveyor>(PathType::BEGIN, Direction::UP,
                                                                        Direction::DOWN, 3);
                     },
                     DrawMode::EDITOR});
    // The second direction stays NONE while the first runs through all four, so each turn of the
    // loop gets its own cell.
    for (Direction in : {Direction::LEFT, Direction::DOWN, Direction::RIGHT, Direction::UP})
        cells.push_back({"loop", [in] {
                             return host::MakeRef<kestrova::ClockwiseConveyor>(PathType::MIDDLE, in,
                                                                               Direction::NONE);
                         }});
    cells.push_back({"loop back", [] {
                         return host::MakeRef<kestrova::CounterClockwiseConveyor>(
                             PathType::MIDDLE, Direction::LEFT, Direction::NONE);
                     }});
    // These are sampled 53 units below the cell's centre, the exit 53 above. The first portal is
    // cell 36, column 4 of row 4: its centre is pixel (402, 576) and it is sampled at (402, 629).
    for (int pair : {0, 3, 6})
        cells.push_back({"portal",
                         [pair] { return host::MakeRef<CustomEntrancePortal>(0, Direction::DOWN, pair); },
                         DrawMode::GAME,
                         0,
                         0,
                         {0, -53}});
    cells.push_back({"portal exit",
                     [] { return host::MakeRef<CustomExitPortal>(0, Direction::UP, 3); },
                     DrawMode::GAME,
                     0,
                     0,
                     {0, 53}});
    cells.push_back(
        {"road", [] { return host::MakeRef<kestrova::PermanentRoad>(Direction::LEFT, Direction::RIGHT); }});
    cells.push_back({"road bend", [] {
                         return host::MakeRef<kestrova::PermanentRoad>(Direction::LEFT, Direction::DOWN);
                     }});
    // The constructor call passes directions only, so the path type is set before the road is
    // returned and its view created.
    cells.push_back({"short road", [] {
                         auto road = host::MakeRef<kestrova::RemovableRoad>(Direction::NONE, Direction::UP);
                         road->SetType(PathType::BEGIN);
                         return road;
                     }});
    cells.push_back({"short road bend", [] {
                         auto road =
                             host::MakeRef<kestrova::RemovableRoad>(Direction::DOWN, Direction::RIGHT);
                         road->SetType(PathType::MIDDLE);
                         return road;
                     }});
    for (ColorIndex colour : {ColorIndex::ALL, ColorIndex(0), ColorIndex(3)})
        cells.push_back(
            {"colour panel", [colour] { return host::MakeRef<kestrova::ChangeColorPanel>(colour); }});
    for (ColorIndex colour : {ColorIndex::RANDOM, ColorIndex(1), ColorIndex(5)})
        cells.push_back(
            {"eating panel", [colour] { return host::MakeRef<kestrova::EatColorPanel>(colour); }});
    for (int group : {0, 5})
        cells.push_back({"switch panel", [group] { return host::MakeRef<kestrova::SwitchPanel>(group); }});
    // Needs the fixture's board for its initializer, hence the captured this; the board is a
    // member and outlives the list.
    cells.push_back({"special panel",
                     [this] { return host::MakeRef<CustomCreateSpecialPiecePanel>(*board.initializer); }});
    cells.push_back({"cover maker", [] { return host::MakeRef<kestrova::MakeDurableCoverPanel>(); }});
    cells.push_back({"spinning top", [] { return host::MakeRef<CustomFollowerBlockerPiece>(); }});
    cells.push_back({"top icon", [] { return host::MakeRef<CustomFollowerBlockerPiece>(); },
                     DrawMode::MISSION_FOR_PLACEMENT});
    for (int display : {0, 1})
        cells.push_back({"top goal", [display] { return host::MakeRef<kestrova::FollowerGoal>(display); }});
    for (ColorIndex colour : {ColorIndex(2), ColorIndex::RANDOM})
        cells.push_back({"bead", [colour] { return host::MakeRef<kestrova::FollowerSenderPiece>(colour); }});
    cells.push_back({"receiver bead", [] { return host::MakeRef<kestrova::FollowerReceiverPiece>(); }});
    cells.push_back({"top wall", [] { return host::MakeRef<kestrova::TopWall>(); }});
    cells.push_back({"right wall", [] { return host::MakeRef<kestrova::RightWall>(); }});
    // The 3 slime is also drawn in GAME mode above, so a cell that is empty only here points to
    // the mode.
    for (DrawMode mode : {DrawMode::EDITOR, DrawMode::EDITOR_FOR_PLACEMENT, DrawMode::MISSION})
        cells.push_back({"slime in another mode", [] { return host::MakeRef<CustomCaptureLock>(3); }, mode});

    // Views are created with references to these entities, so the list keeps them alive until the
    // image is captured and sampled. Growing the vector moves its Refs, not the entities.
    std::vector<host::Ref<kestrova::Entity>> entities;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        entities.push_back(cells[i].make());
        kestrova::Entity& entity = *entities.back();
        kestrova::Tile* tile = &board.At(cells[i].tileX, cells[i].tileY);
        // The pool finds the view by the entity's item name. A null result ends the test, since
        // the view is used right after.
        auto* view = foundation::Pool::GetItem<kestrova::view::EntityView>(
            kestrova::view::ViewFactory::ItemName(entity), sheet.Get());
        ASSERT_NE(view, nullptr) << cells[i].what;
        view->OnCreate(tile, entity, cells[i].mode, static_cast<kestrova::Layer>(21004), nullptr);
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        // Set after OnCreate, so the grid place is the one that stands even though many cells
        // share a tile. Cell 9 is column 1 of row 1 and goes to (-210, 316).
        view->GetNode().SetLocalPosition({(column - (kColumns - 1) * 0.5f) * kCell, 400 - row * kCell, 0});
    }
    host::render::Image image;
    ASSERT_TRUE(view_test::CaptureSheet(driver, "obstacle_sheet.png", image));
    // 1 world unit is 100 pixels at the reference size; the screen's centre is the origin.
    const auto background = image.At(4, 4);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        // Turns the cell's place into pixels; y is subtracted because image rows run downwards.
        // Cell 9 gives 360 - 210 = 150 and 640 - 316 = 324.
        const int cx = 360 + static_cast<int>((column - (kColumns - 1) * 0.5f) * kCell + cells[i].look.x);
        const int cy = 640 - static_cast<int>(400 - row * kCell + cells[i].look.y);
        // EXPECT lets the loop go on, so one run names every empty cell.
        EXPECT_GT(view_test::SampleAround(image, cx, cy, 30, 3, background).differing, 20)
            << cells[i].what << " (cell " << i << ") draws nothing";
    }
}

}  // namespace
