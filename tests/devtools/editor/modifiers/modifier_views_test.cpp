// The tile modifiers as the editor's palette and board draw them, from their real prefabs.

#include "devtools/editor/modifiers/modifier_views.h"

#include <gtest/gtest.h>

#include <cmath>

#include "custom/view/support/view_sheet.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "kestrova/entities/floor/modifiers.h"
#include "support/board_masks.h"
#include "support/temp_folder.h"
#include "ui/components.h"

namespace {

using host::render::Rgba;
using kestrova::DrawMode;
using kestrova::Layer;

class ModifierViews : public testing::Test {
  protected:
    // Runs before every test: the component types and modifier views have to be registered before
    // a test takes a view from the pool. Stage() is called for its effect alone, as its result is
    // not used.
    ModifierViews() {
        ui::RegisterComponents(driver.GetApp().Service<host::prefab::PrefabLibrary>().GetRegistry());
        devtools::InstallModifierViews(driver.GetApp());
        test::CacheBoardMasks();
        driver.Stage();
    }

    // Takes a pooled view by its item name and sets it up for the modifier. The result is null if
    // the pool gives no view of that type, so callers check it before use.
    template <class View>
    View* Draw(const char* item, kestrova::Entity& modifier, DrawMode mode) {
        auto* view = foundation::Pool::GetItem<View>(item);
        if (view) view->OnCreate(nullptr, modifier, mode, Layer::NONE, nullptr);
        return view;
    }

    // Declared before the driver because the driver's options use its path. Members are destroyed
    // in reverse order, so the folder also outlives the app.
    test::TempFolder data{"modifier-views"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
};

TEST_F(ModifierViews, TheTileBrushesShowWhatTheTileBecomesInThePaletteOnly) {
    struct Case {
        bool visible, canPass, shown;
        Rgba colour;
        const char* name;
    };
    // A visible tile that cannot be passed has no brush picture, so its colour and name are left
    // blank and not compared. The other three pairs of flags each have a colour and a label of
    // their own.
    const Case cases[] = {
        {true, true, true, {0, 0, 0, 255}, "Basic Tile"},
        {true, false, false, {}, ""},
        {false, false, true, {255, 0, 0, 255}, "Invisible\nObstacle Tile"},
        {false, true, true, {0, 255, 0, 255}, "Invisible Tile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << c.canPass);
        auto modifier = host::MakeRef<kestrova::TileModifier>(c.visible, c.canPass);
        auto* view =
            Draw<devtools::TileModifierView>("TileModifier", *modifier, DrawMode::EDITOR_FOR_PLACEMENT);
        ASSERT_TRUE(view && view->background && view->nameLabel);
        EXPECT_EQ(view->background->GetNode().IsActiveSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(view->background->colour, c.colour);
            EXPECT_EQ(view->nameLabel->GetText(), c.name);
        }
        // Sets up the same view a second time, now for the board. The background switched on for
        // the palette has to be switched off again, so OnCreate cannot rely on starting from a
        // fresh view.
        view->OnCreate(nullptr, *modifier, DrawMode::EDITOR, Layer::NONE, nullptr);
        EXPECT_FALSE(view->background->GetNode().IsActiveSelf()) << "the board shows the tile itself";
        view->DestroySelf();
    }
    auto wall = host::MakeRef<kestrova::TileModifier>(true, false);
    auto* view = Draw<devtools::TileModifierView>("TileModifier", *wall, DrawMode::EDITOR);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDisplayText(), "TileModifier\n - Visible : True\n - CanPass : False\n");
}

TEST_F(ModifierViews, ADropDirectionArrowTakesItsDirectionsColourAndTurn) {
    struct Case {
        kestrova::Direction direction;
        Rgba colour;
        float angle;
    };
    // Each direction is a quarter turn on from the one before, starting at DOWN with 0, so the
    // arrow picture points down when it is not turned.
    const Case cases[] = {
        {kestrova::Direction::DOWN, {255, 0, 0, 255}, 0},
        {kestrova::Direction::LEFT, {255, 235, 4, 255}, -90},
        {kestrova::Direction::UP, {0, 255, 0, 255}, -180},
        {kestrova::Direction::RIGHT, {0, 0, 255, 255}, -270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kestrova::ToString(c.direction));
        auto modifier = host::MakeRef<kestrova::DropDirectionModifier>(c.direction);
        auto* view = Draw<devtools::DropDirectionModifierView>("DropDirectionModifier", *modifier,
                                                               DrawMode::EDITOR_FOR_PLACEMENT);
        ASSERT_TRUE(view && view->background);
        EXPECT_TRUE(view->background->GetNode().IsActiveSelf());
        EXPECT_EQ(view->background->colour, c.colour);
        const float turned = view->background->GetNode().LocalEulerAngles().z;
        // The node may report the same turn as another angle. For LEFT, 270 and -90 differ by 360,
        // whose remainder is 0, so either passes; an arrow left unturned would give 90 and fail.
        EXPECT_NEAR(std::remainder(turned - c.angle, 360.0f), 0, 0.01);
        view->OnCreate(nullptr, *modifier, DrawMode::EDITOR, Layer::NONE, nullptr);
        EXPECT_FALSE(view->background->GetNode().IsActiveSelf());
        view->DestroySelf();
    }
    auto left = host::MakeRef<kestrova::DropDirectionModifier>(kestrova::Direction::LEFT);
    auto* view = Draw<devtools::DropDirectionModifierView>("DropDirectionModifier", *left, DrawMode::EDITOR);
    // The text ends with the direction's name, so it changes with the modifier as the arrow does.
    EXPECT_EQ(view->GetDisplayText(),
              "DROP_DIRECTION_MODIFIER\n피스가 떨어지는 방향을 설정합니다 \nDirection: LEFT");
}

TEST_F(ModifierViews, TheEraserNamesItselfAndANoteShowsItsText) {
    auto eraser = host::MakeRef<kestrova::ErasePieceModifier>();
    auto* view =
        Draw<devtools::ErasePieceModifierView>("ErasePieceModifier", *eraser, DrawMode::EDITOR_FOR_PLACEMENT);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDisplayText(), "Erase Pieces");
    auto note = host::MakeRef<kestrova::CommentModifier>("spawn here");
    // Drawn in the board's mode, where the tile and direction brushes hide their background; a
    // note still has to show its text there.
    auto* comment = Draw<devtools::CommentModifierView>("CommentModifier", *note, DrawMode::EDITOR);
    ASSERT_TRUE(comment && comment->commentText);
    EXPECT_EQ(comment->commentText->GetText(), "spawn here");
}

// The palette's modifiers drawn in a row, each showing something; with GF_SCREENSHOT_DIR set the
// sheet is kept as modifier_palette.png.
TEST(ModifierSheet, EveryBrushOfThePaletteShowsItself) {
    view_test::ViewSheet sheet;
    // If the sheet cannot be opened, the test is skipped with the reason instead of failing.
    if (!sheet.Open()) GTEST_SKIP() << sheet.Error();
    // This test does not use the ModifierViews fixture, so it repeats the setup it needs on the
    // app that is running once the sheet is open.
    devtools::InstallModifierViews(host::App::Get());
    test::CacheBoardMasks();
    using kestrova::Direction;
    const auto placing = DrawMode::EDITOR_FOR_PLACEMENT;
    // Eight brushes in four columns make two rows: three tile brushes and the eraser, then the
    // four arrows. The visible tile that cannot be passed is left out, because its brush shows no
    // background and every cell here has to show something.
    sheet.DrawAndCheck(
        {
            {host::MakeRef<kestrova::TileModifier>(true, true), "TileModifier", placing},
            {host::MakeRef<kestrova::TileModifier>(false, true), "TileModifier", placing},
            {host::MakeRef<kestrova::TileModifier>(false, false), "TileModifier", placing},
            {host::MakeRef<kestrova::ErasePieceModifier>(), "ErasePieceModifier", placing},
            {host::MakeRef<kestrova::DropDirectionModifier>(Direction::DOWN), "DropDirectionModifier",
             placing},
            {host::MakeRef<kestrova::DropDirectionModifier>(Direction::LEFT), "DropDirectionModifier",
             placing},
            {host::MakeRef<kestrova::DropDirectionModifier>(Direction::UP), "DropDirectionModifier", placing},
            {host::MakeRef<kestrova::DropDirectionModifier>(Direction::RIGHT), "DropDirectionModifier",
             placing},
        },
        {.columns = 4, .cell = 110, .top = 120}, "modifier_palette.png");
}

}  // namespace
