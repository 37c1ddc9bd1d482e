/*
 * Holds RGBA pixels in one packed array and moves them to and from encoded images through
 * stb_image and stb_image_write. Both loaders ask stb for four channels, copy its buffer into the
 * vector and free it, so the Image owns its pixels. Failures come back as an empty optional or
 * false, with a message where the caller passed a string for one.
 */
#include "host/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace host::render {

// Takes sizes of zero or more; the default fill gives transparent black.
Image::Image(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
}

// Outside the image this reads as transparent black, so callers may sample past the edges. With
// width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Rgba Image::At(int x, int y) const noexcept {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Writes outside the image are dropped.
void Image::Set(int x, int y, Rgba colour) noexcept {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

// Swaps rows from both ends towards the middle. With height 5 only rows 0 and 1 are swapped with 4
// and 3, and row 2 stays.
void Image::FlipRows() {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> row(stride);
    for (int y = 0; y < height / 2; ++y) {
        auto* top = &pixels[y * stride];
        auto* bottom = &pixels[(height - 1 - y) * stride];
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
}

std::optional<Image> Image::DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand grey or RGB sources to RGBA; channels only receives the
    // source's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode image";
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

std::optional<Image> Image::LoadPng(const std::string& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error)
            *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read image");
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

bool Image::ReadPngSize(const std::string& path, int& width, int& height, std::string* error) {
    int channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels)) {
        if (error)
            *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read image");
        return false;
    }
    return true;
}

bool Image::SavePng(const std::string& path) const {
    if (IsEmpty()) return false;
    // The last argument is the byte distance between rows, which are packed with no padding.
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

}  // namespace host::render
