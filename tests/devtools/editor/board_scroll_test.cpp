// A board too large to draw at a legible size scrolls: Shift shows the mini-map over the palette,
// and a left drag with Shift held moves the board instead of painting it.

#include "devtools/editor/editor_fixture.h"
#include "devtools/undo/rellun_helper.h"
#include "host/render/graphics.h"
#include "kestrova/serializer/json_serializer.h"

namespace editor_test {
namespace {

// The tile under a screen pixel, as "x,y", or "none".
std::string TileUnder(const devtools::EditGameView& board, glm::vec2 pixel) {
    const kestrova::Tile* tile = board.TileAt(pixel, true);
    return tile ? fmt::format("{},{}", tile->X(), tile->Y()) : std::string("none");
}

TEST_F(EditorFixture, ShiftShowsTheMiniMapAndDragsALargeBoardWithoutPaintingIt) {
    ASSERT_TRUE(OpenEditor());
    auto* miniMap = Board()->MiniMap();
    ASSERT_NE(miniMap, nullptr);
    EXPECT_FALSE(miniMap->IsShown());

    // A 9 x 10 level fits: the mini-map's frame holds the whole board.
    HoldKey(KeyCode::LeftShift, true);
    ASSERT_TRUE(miniMap->IsShown());
    const glm::vec2 whole = miniMap->AreaSize();
    EXPECT_GT(whole.x, 0);
    EXPECT_NEAR(whole.x / whole.y, 9.0f / 10.0f, 0.01f);
    HoldKey(KeyCode::LeftShift, false);
    EXPECT_FALSE(miniMap->IsShown());

    Inspector()->Resize(12, 24);
    driver.Frames(3);
    ASSERT_EQ(Level()->Height(), 24);
    const glm::vec4 shown = Board()->VisibleTiles();
    EXPECT_LT(shown.w - shown.y, 23.0f) << "the tall board does not fit";
    EXPECT_NEAR(shown.z - shown.x, 12.0f, 0.01f) << "its width does";

    ASSERT_TRUE(ChooseBrush("CustomNormalPiece", 1));
    const std::string before = kestrova::json_level::Save(*Level());
    const std::size_t done = devtools::RellunHelper::Instance().DoneCount();
    HoldKey(KeyCode::LeftShift, true);
    ASSERT_TRUE(miniMap->IsShown());
    // The miniature is the board's own sprites, and its frame the part in view.
    EXPECT_GT(miniMap->cells->ChildCount(), static_cast<std::size_t>(12 * 24));
    const glm::vec2 frame = miniMap->AreaSize();
    const float tile = frame.x / 12.0f;
    EXPECT_NEAR(frame.y / tile, shown.w - shown.y, 0.05f);
    const glm::vec3 framedAt = miniMap->AreaPosition();
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        EXPECT_TRUE(driver.Screenshot((std::filesystem::path(out) / "editor_mini_map.png").string()));

    // A drag down by three tiles' height brings the rows above into view.
    glm::vec2 corners[4];
    host::render::WorldCorners(*Board()->viewport, corners);
    const glm::vec2 middle = driver.ScreenPoint(*Board()->viewport);
    const std::string under = TileUnder(*Board(), middle);
    const float pixelsPerTile = std::abs(PixelOfTile(0, 1).y - PixelOfTile(0, 0).y);
    driver.MouseButton(1, true, middle);
    driver.Frames(2);
    for (int step = 1; step <= 6; ++step)
        MoveMouse(middle + glm::vec2(0, pixelsPerTile * 0.5f * static_cast<float>(step)));
    driver.MouseButton(1, false, middle + glm::vec2(0, pixelsPerTile * 3));
    driver.Frames(2);
    EXPECT_NE(TileUnder(*Board(), middle), under);
    const kestrova::Tile* now = Board()->TileAt(middle, true);
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(Board()->VisibleTiles().w - shown.w, 3.0f, 0.2f);
    EXPECT_GT(miniMap->AreaPosition().y, framedAt.y) << "the frame follows the view up the board";
    EXPECT_EQ(kestrova::json_level::Save(*Level()), before) << "a drag with Shift paints nothing";
    EXPECT_EQ(devtools::RellunHelper::Instance().DoneCount(), done);

    // The board stops at its edge however far it is dragged.
    driver.MouseButton(1, true, middle);
    driver.Frames(2);
    for (int step = 1; step <= 8; ++step)
        MoveMouse(middle + glm::vec2(0, pixelsPerTile * 4 * static_cast<float>(step)));
    driver.MouseButton(1, false, middle + glm::vec2(0, pixelsPerTile * 32));
    driver.Frames(2);
    EXPECT_NEAR(Board()->VisibleTiles().w, 23.5f, 0.01f);
    HoldKey(KeyCode::LeftShift, false);
    EXPECT_FALSE(miniMap->IsShown());

    // Without Shift the same drag paints the tiles it crosses, in the scrolled view.
    DragTiles({5, 23}, {5, 22});
    EXPECT_EQ(devtools::RellunHelper::Instance().DoneCount(), done + 2);
    EXPECT_NE(kestrova::json_level::Save(*Level()), before);
    EXPECT_TRUE(Inspector()->Modified());
    ExpectNoErrors();
}

}  // namespace
}  // namespace editor_test
