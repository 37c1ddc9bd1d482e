#pragma once
// Pixels in memory: RGBA, 8 bits a channel, rows top to bottom.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host::render {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    Image() = default;
    Image(int w, int h, Rgba fill = {});

    bool IsEmpty() const noexcept { return width == 0 || height == 0; }
    Rgba At(int x, int y) const noexcept;
    void Set(int x, int y, Rgba colour) noexcept;
    void FlipRows();

    static std::optional<Image> LoadPng(const std::string& path, std::string* error = nullptr);
    static std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // The size of a PNG file, read from its header alone: no pixels are decoded.
    static bool ReadPngSize(const std::string& path, int& width, int& height, std::string* error = nullptr);
    bool SavePng(const std::string& path) const;
};

}  // namespace host::render
