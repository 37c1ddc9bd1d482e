#pragma once
// The mask that limits the board's drawing to the tiles a level uses: opaque over visible tiles,
// clear elsewhere, optionally grown by a margin around each tile and with rounded outer corners.
// Built once when a board is set up (and by tutorials when they show), never per frame.
//
// The texture keeps one alpha byte per pixel. Pixel (0, 0) is the bottom left and y grows
// upward, as the board's rows do; ToImage turns it into the renderer's top-down RGBA image.

#include <cstdint>
#include <vector>

#include "host/render/image.h"

namespace kestrova::view {

struct MaskTexture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;  // width * height, row 0 at the bottom

    MaskTexture() = default;
    MaskTexture(int w, int h) : width(w), height(h), alpha(static_cast<std::size_t>(w) * h, 0) {}

    std::uint8_t At(int x, int y) const noexcept {
        return Contains(x, y) ? alpha[static_cast<std::size_t>(y) * width + x] : 0;
    }
    void Set(int x, int y, const host::render::Rgba& colour) noexcept {
        if (Contains(x, y)) alpha[static_cast<std::size_t>(y) * width + x] = colour.a;
    }
    bool Contains(int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }
    // White with the mask as alpha, rows top to bottom.
    host::render::Image ToImage() const;
};

struct MaskGenerator {
    static constexpr host::render::Rgba MASKED{255, 255, 255, 255};
    static constexpr host::render::Rgba TRANSPARENT{0, 0, 0, 0};

    // `visibles` holds one flag per tile in tile-index order (x + y * boardWidth). Each visible
    // tile covers its cell shifted by `border` into the margin and grown by `border` on every side.
    static MaskTexture CreateMaskTexture(int border, int tileWidth, int tileHeight, int boardWidth,
                                         int boardHeight, const std::vector<bool>& visibles, bool rounded);
    // False outside the board.
    static bool GetVisible(const std::vector<bool>& visibles, int x, int y, int width, int height);
    // Cuts the (dx, dy) corner of tile (x, y)'s cell, without its border, with a quarter circle.
    static void SetTransparent(MaskTexture& texture, int x, int y, int dx, int dy, int tileWidth,
                               int tileHeight);
};

}  // namespace kestrova::view
