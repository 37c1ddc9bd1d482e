#pragma once
// Fonts and their glyphs as signed distance fields, so that text is sharp at any size and outlines
// and shadows come from the same glyphs.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/render/image.h"

namespace host::render {
class Texture;
}

namespace host::text {

// Glyphs are rendered once at this pixel size; layouts scale them.
inline constexpr int kGlyphPixelSize = 48;
inline constexpr int kGlyphSpread = 6;  // pixels of distance field around each glyph
inline constexpr int kAtlasSize = 1024;

struct Glyph {
    int page = -1;            // atlas page, -1 for a glyph with no pixels (space)
    float left = 0, top = 0;  // bitmap offset from the pen at kGlyphPixelSize, y up
    float width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class Font : public Counted {
  public:
    static Ref<Font> Load(const std::string& path, std::string* error);
    ~Font() override;

    const std::string& Path() const noexcept { return path_; }
    bool HasCodepoint(char32_t codepoint) const;
    // Line metrics at kGlyphPixelSize, in pixels.
    float Ascender() const noexcept { return ascender_; }
    float Descender() const noexcept { return descender_; }  // negative
    float LineHeight() const noexcept { return lineHeight_; }

    // The glyph of a glyph index, rendered into the shared atlas on first use.
    const Glyph& GetGlyph(std::uint32_t glyphIndex);

    void* HarfBuzzFont() const noexcept { return hbFont_; }

  private:
    Font() = default;
    struct Library;
    std::string path_;
    void* face_ = nullptr;
    void* hbFont_ = nullptr;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::map<std::uint32_t, Glyph> glyphs_;
};

// The pages of distance-field glyphs shared by every font, dropped when the last font goes. A
// glyph is kept by its face file, so a font of a file loaded again while another font lives finds
// its glyphs placed: the pages do not grow with each font loaded.
class GlyphAtlas {
  public:
    static GlyphAtlas& Shared();
    // Places a bitmap; answers its page and pixel position, or false when it is too large.
    bool Place(const render::Image& bitmap, int& page, int& x, int& y);
    // The glyph placed before for this face file and glyph index, or null.
    const Glyph* Known(const std::string& fontPath, std::uint32_t glyphIndex) const;
    void Remember(const std::string& fontPath, std::uint32_t glyphIndex, const Glyph& glyph);
    int PageCount() const noexcept { return static_cast<int>(pages_.size()); }
    const render::Image& PageImage(int page) const { return pages_[page].image; }
    // The page as a texture of the current context, uploaded when it changed. Needs a GL context.
    Ref<render::Texture> PageTexture(int page);
    void Reset();

  private:
    struct Page {
        render::Image image;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        Ref<render::Texture> texture;
        bool dirty = true;
    };
    std::vector<Page> pages_;
    std::map<std::pair<std::string, std::uint32_t>, Glyph> known_;
};

// A family with a bold face and fallbacks for scripts the main face lacks (Hangul).
struct FontSet {
    Ref<Font> regular;
    Ref<Font> bold;
    std::vector<Ref<Font>> fallbacks;

    // The face that draws `codepoint`: the styled face, else the first fallback that has it.
    Font* FaceFor(char32_t codepoint, bool boldStyle) const;
};

}  // namespace host::text
