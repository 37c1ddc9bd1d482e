/*
 * Builds an alpha mask for a board of tiles. CreateMaskTexture first paints a rectangle for each
 * visible tile, widened by the border, and then, if asked, goes over the tiles again to round
 * their free corners. GetVisible decides which corners are free, and SetTransparent clears the
 * pixels beyond the arc. Rows count from the bottom until ToImage flips them.
 */
#include "kestrova_view/mask/mask_generator.h"

#include <algorithm>

namespace kestrova::view {

// The mask value becomes the alpha of a white pixel. In a mask 4 high, row 0 lands in image row 3.
host::render::Image MaskTexture::ToImage() const {
    host::render::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.Set(x, height - 1 - y, {255, 255, 255, At(x, y)});
    }
    return image;
}

// Places off the board or past the end of the list count as hidden, so tiles at the rim can have
// round outer corners. At width 4, tile (1, 2) is entry 9.
bool MaskGenerator::GetVisible(const std::vector<bool>& visibles, int x, int y, int width, int height) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width;
    return index < visibles.size() && visibles[index];
}

MaskTexture MaskGenerator::CreateMaskTexture(int border, int tileWidth, int tileHeight, int boardWidth,
                                             int boardHeight, const std::vector<bool>& visibles,
                                             bool rounded) {
    // The border counts on both sides: 3 tiles of 10 pixels with border 2 make 34 pixels.
    const int margin = 2 * border;
    MaskTexture texture(std::max(0, tileWidth * boardWidth + margin),
                        std::max(0, tileHeight * boardHeight + margin));
    // Also keeps the division and remainder by boardWidth below from dividing by zero.
    if (boardWidth <= 0) return texture;  // every pixel stays clear

    const auto eachVisible = [&](auto visit) {
        for (std::size_t i = 0; i < visibles.size(); ++i) {
            if (!visibles[i]) continue;
            visit(static_cast<int>(i % boardWidth), static_cast<int>(i / boardWidth));
        }
    };
    eachVisible([&](int x, int y) {
        // Both ends are inclusive. With 10-pixel tiles and border 2, tile 1 covers 10 to 23,
        // overlapping tile 2 by the 4 pixels of margin.
        for (int py = tileHeight * y; py <= tileHeight * (y + 1) + margin - 1; ++py) {
            for (int px = tileWidth * x; px <= tileWidth * (x + 1) + margin - 1; ++px)
                texture.Set(px, py, MASKED);
        }
    });

    if (rounded && !visibles.empty()) {
        eachVisible([&](int x, int y) {
            const auto hidden = [&](int tx, int ty) {
                return !GetVisible(visibles, tx, ty, boardWidth, boardHeight);
            };
            // A corner is rounded when both tiles sharing its sides are hidden; the diagonal
            // neighbour is not consulted.
            if (hidden(x - 1, y) && hidden(x, y - 1))
                SetTransparent(texture, x, y, -1, -1, tileWidth, tileHeight);
            if (hidden(x + 1, y) && hidden(x, y - 1))
                SetTransparent(texture, x, y, +1, -1, tileWidth, tileHeight);
            if (hidden(x + 1, y) && hidden(x, y + 1))
                SetTransparent(texture, x, y, +1, +1, tileWidth, tileHeight);
            if (hidden(x - 1, y) && hidden(x, y + 1))
                SetTransparent(texture, x, y, -1, +1, tileWidth, tileHeight);
        });
    }
    return texture;
}

void MaskGenerator::SetTransparent(MaskTexture& texture, int x, int y, int dx, int dy, int tileWidth,
                                   int tileHeight) {
    // The block of |rx| x |ry| pixels at the corner; the pixel farthest inside is (1, 1) from it.
    const int rx = static_cast<int>(static_cast<float>(dx) * static_cast<float>(tileWidth) * 0.1f);
    // The cast drops the fraction: a height of 50 gives 5 rows, while one below 10 gives 0 and the
    // walk clears nothing.
    const int ry = static_cast<int>(static_cast<float>(dy) * static_cast<float>(tileHeight) * 0.1f);
    // The corner pixel inside the tile: for x = 1 and width 50, column 50 on the low side and 99
    // on the high side, where the 1 steps back from the next tile.
    const int cx =
        static_cast<int>((static_cast<float>(x) + 0.5f + 0.5f * dx) * static_cast<float>(tileWidth)) -
        (dx > 0 ? 1 : 0);
    const int cy =
        static_cast<int>((static_cast<float>(y) + 0.5f + 0.5f * dy) * static_cast<float>(tileHeight)) -
        (dy > 0 ? 1 : 0);
    const double radius = static_cast<float>(tileWidth + tileHeight) * 0.05f;
    const double radiusSquared = radius * radius;
    if (dx == 0 || dy == 0) return;  // no corner: the walks below would not end

    // i and j carry the signs of dx and dy, so they shrink to 0 while the walk moves inward. For
    // 50 by 50 tiles the radius is 5: the corner (5, 5) gives 50 > 25 and is cleared, while (3, 4)
    // gives exactly 25 and stays.
    for (int j = ry, py = cy; j != 0; j -= dy, py -= dy) {
        for (int i = rx, px = cx; i != 0; i -= dx, px -= dx) {
            if (static_cast<double>(i) * i + static_cast<double>(j) * j > radiusSquared)
                texture.Set(px, py, TRANSPARENT);
        }
    }
}

}  // namespace kestrova::view
