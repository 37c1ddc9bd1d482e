/*
 * Checks the visibility mask built for a board, pixel by pixel, across size, border growth, corner
 * rounding, image export and the visibility lookup. Most cases call CreateMaskTexture with a small
 * board and compare the texture with expected pixels, either one by one or as a set of clear
 * coordinates. The set form makes the rounding cases readable, because the few pixels a corner
 * loses can be listed and compared whole. Texture row 0 is the bottom of the board, and the image
 * test covers the flip to top-down rows.
 */
#include "kestrova_view/mask/mask_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using kestrova::view::MaskGenerator;
using kestrova::view::MaskTexture;

// The clear pixels of the texture.
std::set<std::pair<int, int>> ClearPixels(const MaskTexture& texture) {
    std::set<std::pair<int, int>> clear;
    for (int y = 0; y < texture.height; ++y) {
        for (int x = 0; x < texture.width; ++x) {
            if (texture.At(x, y) == 0) clear.emplace(x, y);
        }
    }
    return clear;
}

// The clear pixels of one corner of a 20-pixel cell at (ox, oy) that the rounding cuts, as
// offsets toward the inside: (2, 2), (2, 1) and (1, 2) from the corner block's inner pixel.
std::set<std::pair<int, int>> CornerCut(int ox, int oy, int dx, int dy) {
    // A positive offset picks the far edge of the 20-pixel cell, the last pixel being 19.
    // CornerCut(20, 0, 1, 1) gives (39, 19), (39, 18) and (38, 19).
    const int cx = dx > 0 ? ox + 19 : ox;
    const int cy = dy > 0 ? oy + 19 : oy;
    return {{cx, cy}, {cx, cy - dy}, {cx - dx, cy}};
}

TEST(MaskGenerator, NothingVisibleLeavesTheTextureClear) {
    // An empty list must act like six hidden tiles. The border adds its width on both sides, so 3
    // tiles of 10 plus 2 * 3 is 36 wide, and 2 * 10 + 6 is 26 high.
    for (const auto& visibles : {std::vector<bool>{}, std::vector<bool>(6, false)}) {
        const MaskTexture texture = MaskGenerator::CreateMaskTexture(3, 10, 10, 3, 2, visibles, true);
        EXPECT_EQ(texture.width, 36);
        EXPECT_EQ(texture.height, 26);
        EXPECT_EQ(ClearPixels(texture).size(), 36u * 26u);
    }
}

TEST(MaskGenerator, BorderGrowsEachVisibleTileIntoTheMargin) {
    const MaskTexture texture =
        MaskGenerator::CreateMaskTexture(2, 10, 10, 3, 1, {false, true, false}, false);
    ASSERT_EQ(texture.width, 34);
    ASSERT_EQ(texture.height, 14);
    for (int y = 0; y < texture.height; ++y) {
        // The middle tile covers columns 12 to 21 after the 2-pixel margin, and growing it by 2
        // gives 10 to 23. Its rows 2 to 11 grow to 0 to 13, the full height, so the check depends
        // on x alone.
        for (int x = 0; x < texture.width; ++x)
            EXPECT_EQ(texture.At(x, y), (x >= 10 && x <= 23) ? 255 : 0) << x << "," << y;
    }
}

TEST(MaskGenerator, RoundingCutsOnlyCornersWithBothSidesOpen) {
    struct Case {
        const char* name;
        int boardWidth, boardHeight;
        std::vector<bool> visibles;
        std::set<std::pair<int, int>> cut;  // clear pixels inside the visible cells
    };
    std::set<std::pair<int, int>> single;
    for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        single.merge(CornerCut(0, 0, dx, dy));
    std::set<std::pair<int, int>> pair;
    // The loop takes each corner by value because merge moves nodes out of its source, which
    // therefore cannot be const.
    for (auto corner :
         {CornerCut(0, 0, -1, -1), CornerCut(0, 0, -1, 1), CornerCut(20, 0, 1, -1), CornerCut(20, 0, 1, 1)})
        pair.merge(corner);
    // An L of (0, 0), (1, 0) and (0, 1): the concave corner at (1, 1) is not cut, and neither is
    // a corner with one open side.
    std::set<std::pair<int, int>> ell;
    for (auto corner : {CornerCut(0, 0, -1, -1), CornerCut(20, 0, 1, -1), CornerCut(20, 0, 1, 1),
                        CornerCut(0, 20, -1, 1), CornerCut(0, 20, 1, 1)})
        ell.merge(corner);
    const Case cases[] = {
        {"single tile", 1, 1, {true}, single},
        {"two side by side", 2, 1, {true, true}, pair},
        {"L shape", 2, 2, {true, true, true, false}, ell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MaskTexture texture =
            MaskGenerator::CreateMaskTexture(0, 20, 20, c.boardWidth, c.boardHeight, c.visibles, true);
        std::set<std::pair<int, int>> clearInside;
        for (auto [x, y] : ClearPixels(texture)) {
            // With no border, integer division turns a pixel into its tile: (5, 30) on the 2-wide
            // board is 0 + 1 * 2 = tile 2. Hidden cells are clear throughout and would swamp the
            // comparison, so their pixels are left out.
            if (c.visibles[x / 20 + (y / 20) * c.boardWidth]) clearInside.emplace(x, y);
        }
        EXPECT_EQ(clearInside, c.cut);
    }
}

TEST(MaskGenerator, ImageIsTopDownWhiteWithTheMaskAsAlpha) {
    const MaskTexture texture = MaskGenerator::CreateMaskTexture(0, 2, 2, 1, 2, {true, false}, false);
    const host::render::Image image = texture.ToImage();
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 4);
    // Tile 0 fills texture rows 0 and 1, which become image rows 2 and 3, while the hidden tile 1
    // ends up on top.
    EXPECT_EQ(image.At(0, 3), (host::render::Rgba{255, 255, 255, 255}));  // bottom row: tile 0
    EXPECT_EQ(image.At(0, 0).a, 0);
}

TEST(MaskGenerator, GetVisibleIsFalseOffTheBoardAndPastTheList) {
    const std::vector<bool> visibles{true, true, true};
    EXPECT_TRUE(MaskGenerator::GetVisible(visibles, 1, 0, 3, 1));
    EXPECT_FALSE(MaskGenerator::GetVisible(visibles, -1, 0, 3, 1));
    EXPECT_FALSE(MaskGenerator::GetVisible(visibles, 3, 0, 3, 1));
    // The position is on the 3 by 2 board, but its index 0 + 1 * 3 = 3 lies past the three
    // entries.
    EXPECT_FALSE(MaskGenerator::GetVisible(visibles, 0, 1, 3, 2));  // a short list
}

}  // namespace
