#pragma once
// Lays text out in a box: rich tags, shaping, fallback faces, wrapping, alignment and shrinking
// to fit. The result is a list of quads in the box's space (origin at the box's top left, x right,
// y up) that drawing turns into sprites; it needs no renderer.

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/render/image.h"
#include "host/text/font.h"

namespace host::text {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 36;  // units: the height of one line of the font's em
    render::Rgba colour{255, 255, 255, 255};
    HorizontalAlign horizontal = HorizontalAlign::Center;
    VerticalAlign vertical = VerticalAlign::Middle;
    bool wrap = true;
    bool shrinkToFit = false;  // lower the size, down to minimumSize, until the text fits the box
    float minimumSize = 12;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    bool richText = true;      // read <b>, <color=…>, <size=…> and <sprite=…> tags
    bool bold = false;
};

// An inline picture named by a <sprite=name> tag, sized to the line.
struct InlineSprite {
    std::string name;
    glm::vec2 min, max;
};

struct GlyphQuad {
    int page;
    glm::vec2 min, max;  // box space
    glm::vec2 uvMin, uvMax;
    render::Rgba colour;
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    std::vector<InlineSprite> sprites;
    glm::vec2 size{0, 0};  // the extent of the laid-out text
    float usedSize = 0;    // the font size after shrinking
    int lineCount = 0;
    bool overflows = false;  // still larger than the box after shrinking
};

// Lays `text` out in a box of `box` units (a width of 0 means no wrapping limit).
TextLayout LayoutText(const FontSet& fonts, std::string_view text, const TextStyle& style, glm::vec2 box);

// The size the text wants with no box: its widest line and its total height.
glm::vec2 PreferredSize(const FontSet& fonts, std::string_view text, const TextStyle& style);

// `text` with each '<' written as the tag "<lt>", which lays out as a '<': player-chosen text
// (names, chat) shows as typed inside rich text, its own tags and all.
std::string EscapeRichText(std::string_view text);

// Parses a colour given as "#rgb", "#rrggbb", "#rrggbbaa" or one of a few names.
bool ParseColour(std::string_view text, render::Rgba& colour);

}  // namespace host::text
