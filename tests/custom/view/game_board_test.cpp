#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <glm/geometric.hpp>

#include "custom/rules/config/game_parameters.h"
#include "custom/view/board/board_bounds.h"
#include "custom/view/board/custom_tile_view.h"
#include "custom/view/support/game_board_views.h"
#include "custom/view/view_setup.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/image.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/support/view_scene.h"
#include "ui/components.h"

namespace {

// The engine's test board drawn with the game's tile view, plain piece view and frame.
class BoardLook : public view_test::ViewScene {
  protected:
    BoardLook() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterComponents(prefabs.GetRegistry());
        // The test board's pieces and tiles take the game's views.
        view_test::UseGameBoardViews();
        outline = &viewNode->AddComponent<custom::view::BoardBounds>();
    }
    custom::view::BoardBounds* outline = nullptr;
};

TEST_F(BoardLook, AnIrregularBoardShowsItsCellsPiecesAndFrame) {
    host::drive::Driver driver(app);
    if (!driver.OpenWindow({.width = 360, .height = 640, .offscreen = true}))
        GTEST_SKIP() << "no offscreen window: " << driver.Error();
    // Groups of 2 to 9: faces of every kind; a notch and a missing corner for the frame.
    Load({"# R R Y Y Y Y Y #", "R R R B B B B Y G", "P P R B B # G G G", "P P Y Y Y # G G G",
          "P P Y Y Y Y G G G", "P P Y Y B B R R #"});
    for (const auto& tile : board->controller->Tiles())
        tile->FindColorConnectedTiles(false);
    for (const auto& tile : board->controller->Tiles()) {
        if (auto* piece = tile->GetEntity(kestrova::Layer::PIECE)) view->OnUpdateEntity(*tile, *piece);
    }
    outline->Redraw(*board->controller, *view);
    view->SetMaskSprite(view->CreateMaskSprite(2));  // as the game's play view does on loading
    // Board units to the screen: 100 units a world unit (the view centres the board itself).
    viewNode->SetLocalScale(glm::vec3(0.01f));
    driver.Frames(2);
    host::render::Image image;
    ASSERT_TRUE(driver.Capture(image));
    const auto out = std::filesystem::path(testing::TempDir()) / "board_look.png";
    ASSERT_TRUE(image.SavePng(out.string()));
    std::printf("board picture: %s\n", out.string().c_str());

    // A red piece is red; a notch shows the page behind the board.
    // A point on the body of a tile's piece, clear of the emblem in its middle.
    auto pixelAt = [&](int x, int y) {
        const glm::vec2 at = driver.ScreenPoint(TileAt(x, y).GetNode());
        const glm::vec2 edge = driver.ScreenPoint(TileAt(x + 1, y).GetNode());
        const float tile = edge.x - at.x;
        return image.At(static_cast<int>(at.x - tile * 0.3f), static_cast<int>(at.y + tile * 0.3f));
    };
    const auto red = pixelAt(1, 4);
    EXPECT_GT(red.r, red.g + 60) << "r" << int(red.r) << " g" << int(red.g);
    // The frame runs round the notch's edges; its middle shows the page.
    const glm::vec2 notchMiddle = driver.ScreenPoint(TileAt(5, 3).GetNode());
    const auto notch = image.At(static_cast<int>(notchMiddle.x), static_cast<int>(notchMiddle.y));
    EXPECT_LT(notch.r, 60);
}

TEST_F(BoardLook, ACellIsDarkGlassAndTheEditorMarksEmptyAndBlockedTiles) {
    Load({"R #", "R R"});
    auto& cell = dynamic_cast<custom::view::CustomTileView&>(TileAt(0, 0));
    auto* background = cell.background.Get();
    ASSERT_NE(background, nullptr);
    ASSERT_NE(background->sprite, nullptr);
    EXPECT_EQ(background->sprite->name, "boardbg");
    EXPECT_NEAR(background->GetColour().a, 200.0f / 255, 0.01f);
    EXPECT_EQ(background->GetNode().LocalScale().x, custom::view::CustomTileView::kCellScale);

    struct Case {
        bool visible;
        bool passes;
        const char* sprite;
    };
    for (const Case c : {Case{true, true, "boardbg"}, Case{false, true, "editor_empty"},
                         Case{true, false, "editor_immovable"}, Case{false, false, "editor_immovable"}}) {
        kestrova::Tile& tile = board->At(1, 1);
        tile.SetVisible(c.visible);
        tile.SetCanPassThroughPiece(c.passes);
        cell.OnUpdateTile(tile, kestrova::DrawMode::EDITOR);
        EXPECT_EQ(background->sprite->name, c.sprite) << c.visible << c.passes;
        EXPECT_NEAR(background->GetColour().a, 1.0f, 0.01f);
    }
}

TEST_F(BoardLook, AnArrivingViewStartsThreeTilesAboveItsStraightOffsetWhateverTheOrder) {
    Load({"R R", "R R"});
    auto& cell = TileAt(0, 0);
    for (int order : {0, 1, 4}) {
        const glm::vec3 start = cell.GetLocalPosition(*view, board->At(1, 1), board->At(0, 0), order);
        EXPECT_FLOAT_EQ(start.x, 71);
        EXPECT_FLOAT_EQ(start.y, 71 + 3 * 71);
        EXPECT_FLOAT_EQ(start.z, 0);
    }
}

TEST_F(BoardLook, AShockWaveHoldsItsTilesDropUntilItEndsAndSparesLockedTiles) {
    Load({"R R R", "R R R", "R R R"});
    ASSERT_TRUE(Settle());
    kestrova::Tile& origin = board->At(0, 0);
    kestrova::Tile& near = board->At(1, 0);
    kestrova::Tile& far = board->At(2, 2);
    kestrova::Tile& locked = board->At(2, 0);
    // Views that hold a move strategy stay still on a wave: these two hold none.
    for (kestrova::Tile* tile : {&near, &far}) {
        auto* piece = tile->GetEntity(kestrova::Layer::PIECE);
        view->GetTileView(*tile)->GetEntityView(*piece)->OnCreate(tile, *piece, kestrova::DrawMode::GAME,
                                                                  kestrova::Layer::END, nullptr);
    }
    auto* pushed = view->GetTileView(near)->GetEntityView(*near.GetEntity(kestrova::Layer::PIECE));
    locked.Lock();
    custom::view::CustomTileExtension::DoShockWaveMove(near, *view, &origin, 1, 1);
    custom::view::CustomTileExtension::DoShockWaveMove(far, *view, &origin, 1, 1);
    custom::view::CustomTileExtension::DoShockWaveMove(locked, *view, &origin, 1, 1);
    custom::view::CustomTileExtension::DoShockWaveMove(near, *view, nullptr, 1, 1);
    // The neighbour starts at once; the far tile three steps of the transmission later.
    EXPECT_TRUE(near.IsLockedDrop());
    EXPECT_FALSE(far.IsLockedDrop());
    EXPECT_FALSE(locked.IsLockedDrop());
    Frames(3);
    EXPECT_GT(glm::length(pushed->GetNode().LocalPosition()), 1.0f);  // pushed away from the origin
    const auto& tuning = custom::GameParametersManager::Instance();
    const double wait = tuning.shockWaveDuration * tuning.shockWaveTransmissionTiming * 3;
    for (int frame = 3; frame < static_cast<int>(wait * 60) + 2; ++frame)
        Frame();
    EXPECT_TRUE(far.IsLockedDrop());
    Frames(static_cast<int>(tuning.shockWaveDuration * 60) + 5);
    EXPECT_FALSE(near.IsLockedDrop());
    EXPECT_FALSE(far.IsLockedDrop());
    EXPECT_NEAR(glm::length(pushed->GetNode().LocalPosition()), 0.0f, 1e-3f);
    locked.Unlock();
}

}  // namespace
