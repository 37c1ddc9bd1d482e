/*
 * Turns a string with optional rich-text tags into positioned glyph quads and sprite boxes.
 * ParseRich cuts the text into spans of one look, Shape turns the spans into measured items
 * through HarfBuzz, BreakLines groups the items into lines, and LayoutAt aligns the lines in the
 * box. Span scales are relative to the style's size, so LayoutText parses once and repeats the
 * other steps at smaller sizes when the text must shrink. Box space starts at the top left with y
 * up, so lines run towards negative y.
 */
#include "host/text/text_layout.h"

#include <hb.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace host::text {
namespace {

// A stretch of text with one look, or a single sprite.
struct Span {
    std::u32string text;
    render::Rgba colour;
    float scale;  // of the style's size
    bool bold;
    std::string sprite;  // a sprite span has no text
    float spacing = 0;   // added after each glyph, in ems of the style's size
};

// A byte that starts no sequence, or one cut off by the end of the text, becomes U+FFFD and moves
// on by one byte, so the loop always advances. The bytes E2 82 AC give 0x2000 | 0x80 | 0x2C =
// U+20AC.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t code = 0xFFFD;
        int length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
            code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            length = 2;
        } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
            code = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            length = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
            code = ((c & 0x07) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 12) |
                   ((static_cast<unsigned char>(text[i + 2]) & 0x3F) << 6) |
                   (static_cast<unsigned char>(text[i + 3]) & 0x3F);
            length = 4;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Splits rich text into spans. Unknown or malformed tags stay as text.
std::vector<Span> ParseRich(std::string_view text, const TextStyle& style) {
    std::vector<Span> spans;
    // Each stack's bottom entry is the style's own value and is never popped, so a stray closing
    // tag does no harm. Bold is a depth instead: nested <b> tags need as many closings.
    std::vector<render::Rgba> colours{style.colour};
    std::vector<float> scales{1.0f};
    std::vector<float> spacings{0.0f};
    int bold = style.bold ? 1 : 0;
    std::string plain;
    // Ends the current span with the attributes on top of the stacks. It must run before a tag
    // changes them, or the text already gathered would take the new look.
    auto flush = [&] {
        if (plain.empty()) return;
        spans.push_back({DecodeUtf8(plain), colours.back(), scales.back(), bold > 0, {}, spacings.back()});
        plain.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!style.richText || text[i] != '<') {
            plain.push_back(text[i]);
            continue;
        }
        const auto close = text.find('>', i);
        // A '<' with no '>' after it is ordinary text, as in "a < b".
        if (close == std::string_view::npos) {
            plain.push_back(text[i]);
            continue;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        std::string_view value;
        // "color=#f00" splits into the tag "color" and the value "#f00"; a value that opens with a
        // quote loses its first and last character.
        if (auto eq = tag.find('='); eq != std::string_view::npos) {
            value = tag.substr(eq + 1);
            tag = tag.substr(0, eq);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
        }
        bool known = true;
        render::Rgba colour;
        float number = 0;
        // The counterpart of EscapeRichText. The '<' goes straight into the text and is not
        // scanned again, so "<lt>b>" shows as "<b>". The look does not change, so no flush is
        // needed.
        if (tag == "lt" && value.empty()) {
            plain.push_back('<');
        } else if (tag == "b") {
            flush();
            ++bold;
        } else if (tag == "/b") {
            flush();
            bold = std::max(0, bold - 1);
        } else if (tag == "color" && ParseColour(value, colour)) {
            flush();
            colours.push_back(colour);
        } else if (tag == "/color") {
            flush();
            if (colours.size() > 1) colours.pop_back();
        } else if (tag == "size" &&
                   std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc() &&
                   number > 0) {
            // Both forms end as a factor of the style's size. In a style of size 40, "<size=20>"
            // pushes 20 / 40 = 0.5, and a "<size=70%>" nested in it pushes 0.5 * 70 / 100 = 0.35.
            flush();
            // "<size=70%>" scales the text around it; a bare number is a size in points.
            scales.push_back(value.back() == '%' ? scales.back() * number / 100 : number / style.size);
        } else if (tag == "/size") {
            flush();
            if (scales.size() > 1) scales.pop_back();
        } else if (tag == "cspace" && !value.empty() &&
                   std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc()) {
            // Unlike a size, the number may be zero or negative. In a style of size 40, "-2" is
            // stored as -0.05 ems, so the spacing shrinks along with the text when the layout
            // does.
            flush();
            // "<cspace=-2>" tightens the letters by 2 points of the label's size; "0.1em" is in ems.
            spacings.push_back(value.ends_with("em") ? number : number / style.size);
        } else if (tag == "/cspace") {
            flush();
            if (spacings.size() > 1) spacings.pop_back();
        } else if (tag == "sprite" && !value.empty()) {
            // The text before the sprite must become a span first to keep the order. The sprite
            // takes the scale in force, and so its size.
            flush();
            spans.push_back({{}, colours.back(), scales.back(), bold > 0, std::string(value)});
        } else {
            known = false;
        }
        if (known) {
            // Lands on the '>', which the loop's own step then passes.
            i = close;
        } else {
            // Only the '<' becomes text and scanning goes on right behind it, so a real tag
            // further along still counts: in "<3 <b>x</b>" the first try reads the unknown tag "3
            // <b", and the <b> is then found by itself.
            plain.push_back(text[i]);
        }
    }
    flush();
    return spans;
}

// One shaped piece that cannot be split: a glyph, a sprite, a space or a line break.
struct Item {
    // Null for sprites and line breaks. Borrowed from the FontSet, which must outlive the item.
    Font* font = nullptr;
    std::uint32_t glyph = 0;
    float advance = 0;  // in units
    float offsetX = 0, offsetY = 0;
    float scale = 1;  // units per atlas pixel
    render::Rgba colour;
    std::string sprite;
    float ascent = 0, descent = 0, lineHeight = 0;  // units
    bool space = false;
    bool newline = false;
    bool breakAfter = false;  // a line may break after this item
    bool opening = false;     // an opening bracket or quote: no break after it
    bool closing = false;     // closing punctuation: no break before it
    bool capital = false;     // a capital after a small letter: where a run-together name's next word begins
};

// Of these ranges only 0x3130 to 0x318F lies inside the span IsBreakingCodepoint tests, and the
// check there keeps those letters from breaking like kana.
bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}

// Kana and ideographs may break between any two; Korean breaks between words, like Latin text.
bool IsBreakingCodepoint(char32_t c) {
    return c >= 0x3040 && c <= 0x9FFF && !IsHangul(c);
}

bool IsOpeningPunctuation(char32_t c) {
    static constexpr std::u32string_view kOpening =
        U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\uFF08\uFF3B\uFF5B";
    return kOpening.find(c) != std::u32string_view::npos;
}

bool IsClosingPunctuation(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U")]}.,!?:;%\u2019\u201D\u2026\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\uFF01\uFF09\uFF0C"
        U"\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Turns spans into items measured at `size`. The faces are shaped at kGlyphPixelSize and the
// results scaled, and the items keep the order in which HarfBuzz returns the glyphs.
std::vector<Item> Shape(const FontSet& fonts, const std::vector<Span>& spans, float size) {
    std::vector<Item> items;
    hb_buffer_t* buffer = hb_buffer_create();
    for (const auto& span : spans) {
        // At size 24 a span of scale 0.5 has 12 units, and 12 / 48 gives 0.25 units per atlas
        // pixel.
        const float units = size * span.scale;
        const float scale = units / static_cast<float>(kGlyphPixelSize);
        // Line metrics come from the styled face even for characters a fallback draws, so mixing
        // scripts leaves the line height alone. The descender is negative and is turned into a
        // positive depth.
        Font* lineFont = span.bold && fonts.bold ? fonts.bold.Get() : fonts.regular.Get();
        const float ascent = lineFont ? lineFont->Ascender() * scale : units;
        const float descent = lineFont ? -lineFont->Descender() * scale : 0;
        const float lineHeight = lineFont ? lineFont->LineHeight() * scale : units;
        if (!span.sprite.empty()) {
            Item item;
            item.sprite = span.sprite;
            // As wide as the line's ink is high, which makes the sprite a square in LayoutAt.
            item.advance = ascent + descent;
            item.colour = span.colour;
            item.ascent = ascent;
            item.descent = descent;
            item.lineHeight = lineHeight;
            items.push_back(item);
            continue;
        }
        // Runs of one face: the styled face where it has the glyph, else a fallback.
        std::size_t start = 0;
        while (start < span.text.size()) {
            Font* face = fonts.FaceFor(span.text[start], span.bold);
            // A run grows while the same face serves the next character. A line break is always a
            // run of its own and never reaches HarfBuzz.
            std::size_t end = start + 1;
            while (end < span.text.size() && span.text[end] != U'\n' && span.text[start] != U'\n' &&
                   fonts.FaceFor(span.text[end], span.bold) == face)
                ++end;
            if (span.text[start] == U'\n') {
                Item item;
                item.newline = true;
                item.ascent = ascent;
                item.descent = descent;
                item.lineHeight = lineHeight;
                items.push_back(item);
                start = end;
                continue;
            }
            // No face at all, so the rest of this span cannot be shaped.
            if (!face) break;
            hb_buffer_reset(buffer);
            hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(span.text.data() + start),
                                static_cast<int>(end - start), 0, static_cast<int>(end - start));
            // Sets direction, script and language from the characters just added. hb_shape needs a
            // direction, and the reset above cleared the last run's.
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(static_cast<hb_font_t*>(face->HarfBuzzFont()), buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned g = 0; g < count; ++g) {
                // Clusters count from the start of the run, so `start` is added to find the
                // character in the span. That character decides how the glyph counts for line
                // breaking.
                const char32_t codepoint = span.text[start + info[g].cluster];
                Item item;
                item.font = face;
                // After shaping, this HarfBuzz field holds a glyph index, no longer a character.
                item.glyph = info[g].codepoint;
                // Positions are in 1/64 pixel at the atlas size: an advance of 1536 is 24 pixels,
                // or 12 units at scale 0.5. Letter spacing follows the base size, not the span's
                // scale.
                item.advance =
                    static_cast<float>(position[g].x_advance) / 64.0f * scale + span.spacing * size;
                item.offsetX = static_cast<float>(position[g].x_offset) / 64.0f * scale;
                item.offsetY = static_cast<float>(position[g].y_offset) / 64.0f * scale;
                item.scale = scale;
                item.colour = span.colour;
                item.ascent = ascent;
                item.descent = descent;
                item.lineHeight = lineHeight;
                item.space = codepoint == U' ' || codepoint == U'\t';
                item.opening = IsOpeningPunctuation(codepoint);
                item.closing = IsClosingPunctuation(codepoint);
                item.breakAfter =
                    !item.opening && (item.space || IsBreakingCodepoint(codepoint) || codepoint == U'-');
                const std::size_t at = start + info[g].cluster;
                // Looks back within the span only: in "ShowRenovation" the R counts because a
                // small w precedes it, while the S has nothing before it.
                item.capital = at > 0 && codepoint >= U'A' && codepoint <= U'Z' &&
                               span.text[at - 1] >= U'a' && span.text[at - 1] <= U'z';
                items.push_back(item);
            }
            start = end;
        }
    }
    hb_buffer_destroy(buffer);
    // Closing punctuation stays on the line of what it closes.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i + 1].closing) items[i].breakAfter = false;
    return items;
}

struct Line {
    std::size_t first = 0, last = 0;  // items [first, last)
    float width = 0;                  // without trailing spaces
    float ascent = 0, descent = 0, height = 0;
};

// Fills each line greedily and breaks at the last opportunity once an item no longer fits. `penX`
// is the width used so far, trailing spaces included. A `maxWidth` of 0 or less means no limit.
std::vector<Line> BreakLines(const std::vector<Item>& items, float maxWidth, bool wrap, float spacing) {
    std::vector<Line> lines;
    Line line;
    float penX = 0;
    std::size_t lastBreak = SIZE_MAX;  // index after which the line may break
    // Closes the line before `end` and opens one at `next`. The two differ only for a line break
    // item, which belongs to neither line.
    auto finish = [&](std::size_t end, std::size_t next) {
        line.last = end;
        line.width = 0;
        float x = 0;
        for (std::size_t i = line.first; i < end; ++i) {
            x += items[i].advance;
            // Spaces widen the line only once something visible follows them, so trailing ones do
            // not shift centred or right-aligned text.
            if (!items[i].space) line.width = x;
        }
        line.ascent = line.descent = line.height = 0;
        // An empty line still looks at one item, the line break itself, so a blank line keeps its
        // height. After a final line break there is no item left, and the last line has zero
        // height.
        for (std::size_t i = line.first; i < std::max(end, line.first + 1) && i < items.size(); ++i) {
            line.ascent = std::max(line.ascent, items[i].ascent);
            line.descent = std::max(line.descent, items[i].descent);
            line.height = std::max(line.height, items[i].lineHeight * spacing);
        }
        lines.push_back(line);
        line = Line();
        line.first = next;
        penX = 0;
        lastBreak = SIZE_MAX;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.newline) {
            finish(i, i + 1);
            continue;
        }
        // Spaces may hang past the edge and never start a new line. The test on line.first leaves
        // at least one item on each line, so an item wider than the box cannot produce an empty
        // one.
        if (wrap && maxWidth > 0 && !item.space && penX + item.advance > maxWidth && i > line.first) {
            if (lastBreak != SIZE_MAX) {
                // The items after the break move down and their widths are counted again. With
                // items 10 wide and a limit of 50, "ab cdef" overflows at the e: "ab " is closed,
                // and c and d start the next line with penX at 20.
                const std::size_t next = lastBreak + 1;
                finish(next, next);
                for (std::size_t j = line.first; j < i; ++j)
                    penX += items[j].advance;
            } else {
                // A word longer than the line breaks before the last of its capitals that begins a
                // run-together word ("ShowRenovation" "Tutorial"); without one, where it must, yet
                // not before closing punctuation or after an opening bracket while the line has
                // room to give.
                std::size_t at = i;
                // Stops one past the line's first item, so that the line keeps something. In
                // "ShowRenovationTutorial" an overflow at the second t of "Tutorial" steps back to
                // its T.
                while (at > line.first + 1 && !items[at].capital)
                    --at;
                if (!items[at].capital) {
                    at = i;
                    // Steps back while the new line would begin with closing punctuation or the
                    // old one end with an opening bracket, but it too leaves one item on the line.
                    while (at > line.first + 1 && (items[at].closing || items[at - 1].opening))
                        --at;
                }
                finish(at, at);
                for (std::size_t j = at; j < i; ++j)
                    penX += items[j].advance;
            }
        }
        penX += item.advance;
        // Recorded after the fit test, so an item counts as a break only once it sits on the line.
        if (item.breakAfter) lastBreak = i;
    }
    // Runs even without items, so empty text gives one line of zero height.
    finish(items.size(), items.size());
    return lines;
}

// One complete layout at a fixed size. A box side of 0 means no limit on that axis, so text is not
// wrapped, moved or reported as overflowing along it.
TextLayout LayoutAt(const FontSet& fonts, const std::vector<Span>& spans, const TextStyle& style,
                    glm::vec2 box, float size) {
    TextLayout layout;
    layout.usedSize = size;
    const std::vector<Item> items = Shape(fonts, spans, size);
    const std::vector<Line> lines = BreakLines(items, box.x, style.wrap, style.lineSpacing);
    float height = 0;
    for (const auto& line : lines) {
        height += line.height;
        layout.size.x = std::max(layout.size.x, line.width);
    }
    layout.size.y = height;
    layout.lineCount = static_cast<int>(lines.size());

    float top = 0;
    if (box.y > 0) {
        // A text 40 high in a box of 100 starts at -30. One of 60 in a box of 40 starts at +10 and
        // sticks out equally above and below.
        if (style.vertical == VerticalAlign::Middle) top = -(box.y - height) / 2;
        if (style.vertical == VerticalAlign::Bottom) top = -(box.y - height);
    }
    // `y` is the top of the current line. For a height of 30, an ascent of 20 and a descent of 6,
    // the spare 4 is halved and the baseline falls at y - 2 - 20, leaving 2 units free on either
    // side of the ink.
    float y = top;
    for (const auto& line : lines) {
        // Centre the line's ink within its height.
        const float baseline = y - (line.height - (line.ascent + line.descent)) / 2 - line.ascent;
        float x = 0;
        // Without a box width, lines align against the widest line.
        const float width = box.x > 0 ? box.x : layout.size.x;
        if (style.horizontal == HorizontalAlign::Center) x = (width - line.width) / 2;
        if (style.horizontal == HorizontalAlign::Right) x = width - line.width;
        for (std::size_t i = line.first; i < line.last; ++i) {
            const Item& item = items[i];
            if (!item.sprite.empty()) {
                layout.sprites.push_back(
                    {item.sprite, {x, baseline - item.descent}, {x + item.advance, baseline + item.ascent}});
            } else if (item.font && !item.space) {
                // Renders the glyph into the atlas on first use, even when only the text's size is
                // wanted.
                const Glyph& glyph = item.font->GetGlyph(item.glyph);
                // Page -1 has nothing to draw, but the advance below still moves the pen.
                if (glyph.page >= 0) {
                    const float left = x + item.offsetX + glyph.left * item.scale;
                    const float glyphTop = baseline + item.offsetY + glyph.top * item.scale;
                    layout.glyphs.push_back({glyph.page,
                                             {left, glyphTop - glyph.height * item.scale},
                                             {left + glyph.width * item.scale, glyphTop},
                                             {glyph.u0, glyph.v0},
                                             {glyph.u1, glyph.v1},
                                             item.colour});
                }
            }
            x += item.advance;
        }
        y -= line.height;
    }
    // The 0.01 keeps rounding in the sums from counting as overflow and shrinking text that fits.
    layout.overflows = (box.x > 0 && layout.size.x > box.x + 0.01f) || (box.y > 0 && height > box.y + 0.01f);
    return layout;
}

}  // namespace

// Only '<' needs escaping, as a '>' alone is plain text to ParseRich. The result is meant for rich
// text; with richText off the "<lt>" would show as it stands.
std::string EscapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            out += "<lt>";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Accepts the names below, in lower case only, or '#' with 3, 6 or 8 hex digits. `colour` is
// written only on success.
bool ParseColour(std::string_view text, render::Rgba& colour) {
    struct Named {
        std::string_view name;
        render::Rgba colour;
    };
    static constexpr Named kNames[] = {{"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},
                                       {"red", {255, 0, 0, 255}},       {"green", {0, 200, 0, 255}},
                                       {"blue", {0, 0, 255, 255}},      {"yellow", {255, 235, 0, 255}},
                                       {"orange", {255, 150, 0, 255}},  {"purple", {160, 32, 240, 255}}};
    for (const auto& named : kNames) {
        if (text == named.name) {
            colour = named.colour;
            return true;
        }
    }
    if (text.empty() || text[0] != '#') return false;
    text.remove_prefix(1);
    auto hex = [&](std::size_t at, std::size_t digits, std::uint8_t& out) {
        unsigned value = 0;
        auto result = std::from_chars(text.data() + at, text.data() + at + digits, value, 16);
        // Every digit must be used: "1g" would parse as 1 but stop early, and is refused.
        if (result.ec != std::errc() || result.ptr != text.data() + at + digits) return false;
        // A single digit stands for itself doubled: 8 * 17 = 136 = 0x88, so "#f80" equals
        // "#ff8800".
        out = static_cast<std::uint8_t>(digits == 1 ? value * 17 : value);
        return true;
    };
    render::Rgba parsed{0, 0, 0, 255};
    if (text.size() == 3) {
        if (!hex(0, 1, parsed.r) || !hex(1, 1, parsed.g) || !hex(2, 1, parsed.b)) return false;
    } else if (text.size() == 6 || text.size() == 8) {
        if (!hex(0, 2, parsed.r) || !hex(2, 2, parsed.g) || !hex(4, 2, parsed.b)) return false;
        if (text.size() == 8 && !hex(6, 2, parsed.a)) return false;
    } else {
        return false;
    }
    colour = parsed;
    return true;
}

TextLayout LayoutText(const FontSet& fonts, std::string_view text, const TextStyle& style, glm::vec2 box) {
    const std::vector<Span> spans = ParseRich(text, style);
    float size = style.size;
    TextLayout layout = LayoutAt(fonts, spans, style, box, size);
    // Shrink in steps of a twentieth of the size; the last step lands on the minimum.
    const float step = std::max(0.5f, style.size / 20.0f);
    // A size of 40 steps by 2 and one of 8 by the floor of 0.5, so the loop always ends. Text that
    // overflows even at the minimum size is returned that way, with `overflows` set.
    while (style.shrinkToFit && layout.overflows && size > style.minimumSize) {
        size = std::max(style.minimumSize, size - step);
        layout = LayoutAt(fonts, spans, style, box, size);
    }
    return layout;
}

// Line breaks in the text still count, so the answer is the widest line by the height of all
// lines.
glm::vec2 PreferredSize(const FontSet& fonts, std::string_view text, const TextStyle& style) {
    TextStyle unwrapped = style;
    unwrapped.wrap = false;
    unwrapped.shrinkToFit = false;
    return LayoutText(fonts, text, unwrapped, {0, 0}).size;
}

}  // namespace host::text
