/*
 * Loads font faces and turns their glyphs into signed distance fields, packed into atlas pages
 * that the fonts share. A glyph is looked up in the font's own map, then in the atlas's record by
 * file path, and only when both miss is it rendered, placed and remembered. Pages are filled in
 * memory and reach the GPU when a texture is asked for. A count of live fonts ties the atlas to
 * them: the end of the last font empties it.
 */
#include "host/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <hb-ft.h>
#include <hb.h>

#include "host/render/renderer.h"

namespace host::text {
namespace {
// Fonts alive in the process. The pages hold only their glyphs, so when the last one goes (an app
// closed before the next starts) the pages go too and the next app starts on empty ones.
int liveFonts = 0;
}  // namespace

// The one FreeType instance, made on the first Get. The spread is set on both distance-field
// modules, "sdf" for outlines and "bsdf" for bitmaps, before a face is opened through it, so that
// a field reaches kGlyphSpread pixels whichever module makes it.
struct Font::Library {
    FT_Library library = nullptr;
    Library() {
        FT_Init_FreeType(&library);
        FT_Int spread = kGlyphSpread;
        FT_Property_Set(library, "sdf", "spread", &spread);
        FT_Property_Set(library, "bsdf", "spread", &spread);
    }
    ~Library() { FT_Done_FreeType(library); }
    static FT_Library Get() {
        static Library instance;
        return instance.library;
    }
};

// An empty Ref means failure, and `error` may be null. The live count rises only once a Font
// exists, so that it pairs with the decrement in the destructor.
Ref<Font> Font::Load(const std::string& path, std::string* error) {
    FT_Face face = nullptr;
    if (FT_New_Face(Library::Get(), path.c_str(), 0, &face) != 0) {
        if (error) *error = path + ": not a readable font";
        return {};
    }
    // Must come before the HarfBuzz font is made, which takes its scale from the face's current
    // size, and before the metrics are read.
    FT_Set_Pixel_Sizes(face, 0, kGlyphPixelSize);
    Ref<Font> font(new Font());
    ++liveFonts;
    font->path_ = path;
    font->face_ = face;
    font->hbFont_ = hb_ft_font_create_referenced(face);
    // FreeType gives these metrics in 1/64 pixel: an ascender of 2880 becomes 45 pixels.
    font->ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    font->descender_ = static_cast<float>(face->size->metrics.descender) / 64.0f;
    font->lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
    return font;
}

// The HarfBuzz font holds its own reference to the face, so both are released here; FreeType frees
// the face with its last reference.
Font::~Font() {
    if (hbFont_) hb_font_destroy(static_cast<hb_font_t*>(hbFont_));
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (--liveFonts == 0) GlyphAtlas::Shared().Reset();
}

bool Font::HasCodepoint(char32_t codepoint) const {
    return FT_Get_Char_Index(static_cast<FT_Face>(face_), codepoint) != 0;
}

// The returned reference stays good while more glyphs are added, because a std::map never moves
// its elements.
const Glyph& Font::GetGlyph(std::uint32_t glyphIndex) {
    auto found = glyphs_.find(glyphIndex);
    if (found != glyphs_.end()) return found->second;
    auto& atlas = GlyphAtlas::Shared();
    if (const Glyph* known = atlas.Known(path_, glyphIndex))
        return glyphs_.emplace(glyphIndex, *known).first->second;
    // Keeps page -1 when the glyph has no outline, fails to render or finds no place. That result
    // is remembered too, so it is not tried again on every call.
    Glyph glyph;
    auto face = static_cast<FT_Face>(face_);
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        render::Image image(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // `pitch` is the distance in bytes between rows, which need not equal the width.
                const std::uint8_t distance = bitmap.buffer[row * bitmap.pitch + column];
                image.Set(static_cast<int>(column), static_cast<int>(row), {255, 255, 255, distance});
            }
        }
        int page = 0, x = 0, y = 0;
        if (!image.IsEmpty() && atlas.Place(image, page, x, y)) {
            glyph.page = page;
            glyph.left = static_cast<float>(face->glyph->bitmap_left);
            glyph.top = static_cast<float>(face->glyph->bitmap_top);
            glyph.width = static_cast<float>(image.width);
            glyph.height = static_cast<float>(image.height);
            // A 30 by 40 image placed at (100, 200) runs from u0 = 100/1024 to u1 = 130/1024, with
            // v0 = 240/1024 at its bottom and v1 = 200/1024 at its top.
            glyph.u0 = static_cast<float>(x) / kAtlasSize;
            glyph.u1 = static_cast<float>(x + image.width) / kAtlasSize;
            // Texture rows run bottom to top on the GPU, so the image's top row has v = y.
            glyph.v0 = static_cast<float>(y + image.height) / kAtlasSize;
            glyph.v1 = static_cast<float>(y) / kAtlasSize;
        }
    }
    atlas.Remember(path_, glyphIndex, glyph);
    return glyphs_.emplace(glyphIndex, glyph).first->second;
}

GlyphAtlas& GlyphAtlas::Shared() {
    // Never destroyed: a font kept in a static goes at exit, after the atlas would have.
    static auto* atlas = new GlyphAtlas();
    return *atlas;
}

// Packs in shelves: images go side by side until the row is full, then a new shelf starts past the
// tallest image of the old one. Only the last page takes new images.
bool GlyphAtlas::Place(const render::Image& bitmap, int& page, int& x, int& y) {
    const int padding = 1;
    const int w = bitmap.width + padding, h = bitmap.height + padding;
    if (w > kAtlasSize || h > kAtlasSize) return false;
    if (pages_.empty()) pages_.push_back({render::Image(kAtlasSize, kAtlasSize, {255, 255, 255, 0})});
    Page* current = &pages_.back();
    // With shelfX at 1000, an image of w = 31 would end at 1031, past 1024, so it starts the next
    // shelf at x = 0.
    if (current->shelfX + w > kAtlasSize) {
        current->shelfX = 0;
        current->shelfY += current->shelfHeight;
        current->shelfHeight = 0;
    }
    if (current->shelfY + h > kAtlasSize) {
        pages_.push_back({render::Image(kAtlasSize, kAtlasSize, {255, 255, 255, 0})});
        // Taken again because push_back may move the pages in memory.
        current = &pages_.back();
    }
    page = static_cast<int>(pages_.size()) - 1;
    x = current->shelfX;
    y = current->shelfY;
    for (int row = 0; row < bitmap.height; ++row) {
        for (int column = 0; column < bitmap.width; ++column)
            current->image.Set(x + column, y + row, bitmap.At(column, row));
    }
    current->shelfX += w;
    current->shelfHeight = std::max(current->shelfHeight, h);
    current->dirty = true;
    return true;
}

// `page` must come from Place; at() throws for a glyph's -1. The page keeps its image in memory so
// that a texture can be rebuilt whole for a new context.
Ref<render::Texture> GlyphAtlas::PageTexture(int page) {
    Page& entry = pages_.at(page);
    // The pages outlive any one context (the fonts keep their glyphs' places): a screen opened
    // after the one that made a page's texture needs its own.
    if (!entry.texture || !entry.texture->IsCurrent()) {
        entry.texture = render::Texture::FromImage(entry.image);
    } else if (entry.dirty) {
        entry.texture->Update(entry.image);
    }
    entry.dirty = false;
    return entry.texture;
}

const Glyph* GlyphAtlas::Known(const std::string& fontPath, std::uint32_t glyphIndex) const {
    auto found = known_.find({fontPath, glyphIndex});
    return found != known_.end() ? &found->second : nullptr;
}

void GlyphAtlas::Remember(const std::string& fontPath, std::uint32_t glyphIndex, const Glyph& glyph) {
    known_.insert_or_assign({fontPath, glyphIndex}, glyph);
}

// Both go together, since a known glyph names a page and a position that mean nothing once the
// pages are gone.
void GlyphAtlas::Reset() {
    pages_.clear();
    known_.clear();
}

// When no face has the character the styled face is still the answer, and draws its missing-glyph
// shape. Null comes back only if there is no styled face either.
Font* FontSet::FaceFor(char32_t codepoint, bool boldStyle) const {
    Font* styled = boldStyle && bold ? bold.Get() : regular.Get();
    if (styled && styled->HasCodepoint(codepoint)) return styled;
    for (const auto& fallback : fallbacks) {
        if (fallback && fallback->HasCodepoint(codepoint)) return fallback.Get();
    }
    return styled;
}

}  // namespace host::text
