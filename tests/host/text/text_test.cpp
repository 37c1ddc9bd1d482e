#include <gtest/gtest.h>

#include "host/render/renderer.h"
#include "host/render/window.h"
#include "host/text/font.h"
#include "host/text/text_draw.h"
#include "host/text/text_layout.h"

namespace {

using host::text::FontSet;
using host::text::LayoutText;
using host::text::TextStyle;

const FontSet& Fonts() {
    static const FontSet fonts = [] {
        std::string error;
        FontSet set;
        set.regular =
            host::text::Font::Load("/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf", &error);
        set.bold = host::text::Font::Load("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", &error);
        set.fallbacks.push_back(
            host::text::Font::Load("/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf", &error));
        return set;
    }();
    return fonts;
}

TEST(TextLayout, WrapsAtSpacesAndKeepsLongWordsWhole) {
    TextStyle style;
    const auto one = LayoutText(Fonts(), "Tap two or more", style, {2000, 0});
    EXPECT_EQ(one.lineCount, 1);
    const auto wrapped = LayoutText(Fonts(), "Tap two or more", style, {one.size.x * 0.6f, 0});
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.size.x, one.size.x * 0.6f + 0.01f);
    const auto forced = LayoutText(Fonts(), "line\nbreak", style, {2000, 0});
    EXPECT_EQ(forced.lineCount, 2);
}

TEST(TextLayout, AlignsWithinTheBox) {
    TextStyle style;
    style.horizontal = host::text::HorizontalAlign::Left;
    const auto left = LayoutText(Fonts(), "Level 12", style, {600, 100});
    style.horizontal = host::text::HorizontalAlign::Right;
    const auto right = LayoutText(Fonts(), "Level 12", style, {600, 100});
    style.horizontal = host::text::HorizontalAlign::Center;
    const auto centre = LayoutText(Fonts(), "Level 12", style, {600, 100});
    ASSERT_FALSE(left.glyphs.empty());
    const float width = left.size.x;
    EXPECT_NEAR(right.glyphs.front().min.x - left.glyphs.front().min.x, 600 - width, 0.5f);
    EXPECT_NEAR(centre.glyphs.front().min.x - left.glyphs.front().min.x, (600 - width) / 2, 0.5f);
}

TEST(TextLayout, ShrinksToFitDownToTheMinimum) {
    TextStyle style;
    style.size = 60;
    style.wrap = false;
    style.shrinkToFit = true;
    style.minimumSize = 20;
    const auto natural = LayoutText(Fonts(), "Congratulations", {.size = 60, .wrap = false}, {0, 0});
    const auto fitted = LayoutText(Fonts(), "Congratulations", style, {natural.size.x / 2, 200});
    EXPECT_LT(fitted.usedSize, 60);
    EXPECT_FALSE(fitted.overflows);
    const auto floor = LayoutText(Fonts(), "Congratulations", style, {10, 200});
    EXPECT_EQ(floor.usedSize, 20);
    EXPECT_TRUE(floor.overflows);
}

TEST(TextLayout, RichTagsSetColourSizeBoldAndSprites) {
    TextStyle style;
    style.colour = {255, 255, 255, 255};
    const auto layout = LayoutText(
        Fonts(), "a<color=#ff0000>b</color><size=72>c</size><sprite=coin><b>d</b><unknown>", style, {0, 0});
    // a, b, c, d and the seven visible characters of the unknown tag's text (< and > included).
    ASSERT_GE(layout.glyphs.size(), 4u);
    EXPECT_EQ(layout.glyphs[0].colour, (host::render::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(layout.glyphs[1].colour, (host::render::Rgba{255, 0, 0, 255}));
    const float aHeight = layout.glyphs[0].max.y - layout.glyphs[0].min.y;
    const float cHeight = layout.glyphs[2].max.y - layout.glyphs[2].min.y;
    EXPECT_GT(cHeight, aHeight * 1.5f);
    ASSERT_EQ(layout.sprites.size(), 1u);
    EXPECT_EQ(layout.sprites[0].name, "coin");
    EXPECT_GT(layout.glyphs.size(), 4u);  // the unknown tag stays as text
}

TEST(TextLayout, EscapedTextLaysOutAsTypedInsideRichText) {
    // A player's name holding tags, set between the game's own colour tags.
    const std::string typed = "<color=#00ff00>Bo</color><b>b";
    const std::string text = "<color=#ff0000>" + host::text::EscapeRichText(typed) + "</color>!";
    const auto layout = LayoutText(Fonts(), text, {}, {0, 0});
    const auto plain = LayoutText(Fonts(), typed + "!", {.richText = false}, {0, 0});
    // Every typed character shows, in the game's colour, and the game's own tag still closes.
    ASSERT_EQ(layout.glyphs.size(), plain.glyphs.size());
    for (std::size_t i = 0; i + 1 < layout.glyphs.size(); ++i)
        EXPECT_EQ(layout.glyphs[i].colour, (host::render::Rgba{255, 0, 0, 255})) << i;
    EXPECT_EQ(layout.glyphs.back().colour, (host::render::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(host::text::EscapeRichText("a<lt>b"), "a<lt>lt>b");
}

TEST(TextLayout, APercentSizeScalesTheTextAroundIt) {
    // "<size=70%>" used to read as a size of 70 points, larger than the label's own.
    const auto layout = LayoutText(Fonts(), "H<size=50%>H</size>", {.size = 60}, {0, 0});
    ASSERT_EQ(layout.glyphs.size(), 2u);
    const float big = layout.glyphs[0].max.y - layout.glyphs[0].min.y;
    const float small = layout.glyphs[1].max.y - layout.glyphs[1].min.y;
    EXPECT_NEAR(small, big / 2, big * 0.1f);
}

TEST(TextLayout, CharacterSpacingMovesTheLettersInsideItsTagOnly) {
    auto xs = [](std::string_view text) {
        std::vector<float> out;
        for (const auto& glyph : LayoutText(Fonts(), text, {.size = 60, .wrap = false}, {0, 0}).glyphs)
            out.push_back(glyph.min.x);
        return out;
    };
    const auto plain = xs("HHHH");
    const auto tight = xs("H<cspace=-6>HH</cspace>H");
    const auto wide = xs("H<cspace=0.5em>HH</cspace>H");
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(tight.size(), 4u);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_FLOAT_EQ(tight[1], plain[1]);  // the spacing follows each letter inside the tag
    EXPECT_NEAR(tight[2], plain[2] - 6, 0.01f);
    EXPECT_NEAR(tight[3], plain[3] - 12, 0.01f);
    EXPECT_NEAR(wide[3], plain[3] + 60, 0.01f);
    EXPECT_EQ(xs("H<cspace=x>H").size(), 12u);  // a malformed tag stays as text
}

TEST(TextLayout, HangulFallsBackToTheKoreanFace) {
    const auto layout = LayoutText(Fonts(), "레벨 3", {}, {0, 0});
    EXPECT_EQ(layout.glyphs.size(), 3u);  // two syllables and the digit, none missing
    const auto preferred = host::text::PreferredSize(Fonts(), "레벨 3", {});
    EXPECT_GT(preferred.x, 0);
}

// The lines a left-aligned text was laid out in, as the letters of each (spaces draw no glyph).
std::vector<std::string> LinesOf(std::string_view text, const host::text::TextLayout& layout) {
    std::vector<std::string> letters;  // each letter's UTF-8 bytes, spaces left out
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (text[i] != ' ') letters.emplace_back(text.substr(i, length));
        i += length;
    }
    std::vector<std::string> lines;
    float previousX = 0;
    for (std::size_t g = 0; g < layout.glyphs.size() && g < letters.size(); ++g) {
        if (lines.empty() || layout.glyphs[g].min.x < previousX) lines.emplace_back();
        previousX = layout.glyphs[g].min.x;
        lines.back() += letters[g];
    }
    return lines;
}

// A text laid out, left aligned, in a line as wide as the start of it that must fit.
struct BreakCase {
    const char* text;
    const char* fits;  // the widest start of the text that fits the line
    std::vector<std::string> lines;
};

void ExpectLines(const std::vector<BreakCase>& cases) {
    TextStyle style;
    style.horizontal = host::text::HorizontalAlign::Left;
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.text);
        const float width = host::text::PreferredSize(Fonts(), c.fits, style).x + 0.5f;
        const auto layout = LayoutText(Fonts(), c.text, style, {width, 0});
        EXPECT_EQ(LinesOf(c.text, layout), c.lines);
        EXPECT_EQ(layout.lineCount, static_cast<int>(c.lines.size()));
    }
}

// Korean wraps between words; a word is split only when it alone is wider than the line, and no
// line starts with closing punctuation or ends with an opening bracket.
TEST(TextLayout, HangulBreaksBetweenWordsAndKeepsBracketsWithTheirWord) {
    ExpectLines({
        {"개인정보 수집 및 이용 동의 (필수)",
         "개인정보 수집 및 이용 동의 (필수",
         {"개인정보수집및이용동의", "(필수)"}},
        {"약관에 동의합니다", "약관에 동의합", {"약관에", "동의합니다"}},
        {"가나다라마바사아자차", "가나다라마", {"가나다라마", "바사아자차"}},
        {"(가나다라마)", "(가나다라마", {"(가나다라", "마)"}},
        {"가나다라마바(사", "가나다라마바(", {"가나다라마바", "(사"}},
    });
}

// A run-together name wider than the line breaks where its next capitalised word begins; other
// words too long for the line still break where they must.
TEST(TextLayout, ALongRunTogetherNameBreaksBeforeACapital) {
    ExpectLines({
        {"ShowRenovationTutorial", "ShowRenovationTu", {"ShowRenovation", "Tutorial"}},
        {"SeasonPassFull", "SeasonPassF", {"SeasonPass", "Full"}},
        {"Reset SeasonPass", "Reset Season", {"Reset", "SeasonPass"}},  // a space comes first
        {"unlimitedhearts", "unlimited", {"unlimited", "hearts"}},
    });
}

TEST(GlyphAtlas, AFontLoadedAgainFindsItsGlyphsWhereTheyWere) {
    // As at each start of the app: fonts loaded, used and dropped, then loaded again.
    auto layOut = [] {
        std::string error;
        FontSet set;
        set.regular =
            host::text::Font::Load("/usr/share/fonts/truetype/quicksand/Quicksand-Light.ttf", &error);
        set.fallbacks.push_back(
            host::text::Font::Load("/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf", &error));
        return LayoutText(set, "Level 12 클리어", {}, {0, 0});
    };
    const auto first = layOut();
    ASSERT_EQ(first.glyphs.size(), 10u);
    const int pages = host::text::GlyphAtlas::Shared().PageCount();
    for (int start = 0; start < 3; ++start) {
        const auto again = layOut();
        ASSERT_EQ(again.glyphs.size(), first.glyphs.size());
        for (std::size_t i = 0; i < first.glyphs.size(); ++i) {
            EXPECT_EQ(again.glyphs[i].page, first.glyphs[i].page) << i;
            EXPECT_EQ(again.glyphs[i].uvMin, first.glyphs[i].uvMin) << i;
            EXPECT_EQ(again.glyphs[i].uvMax, first.glyphs[i].uvMax) << i;
        }
    }
    EXPECT_EQ(host::text::GlyphAtlas::Shared().PageCount(), pages);
}

TEST(TextLayout, ParsesColours) {
    host::render::Rgba colour;
    EXPECT_TRUE(host::text::ParseColour("#f00", colour));
    EXPECT_EQ(colour, (host::render::Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(host::text::ParseColour("#11223344", colour));
    EXPECT_EQ(colour, (host::render::Rgba{0x11, 0x22, 0x33, 0x44}));
    EXPECT_FALSE(host::text::ParseColour("#12", colour));
    EXPECT_FALSE(host::text::ParseColour("#gg0000", colour));
}

TEST(TextDraw, GlyphsAreSharpAndOutlined) {
    std::string error;
    auto window = host::render::Window::Open({.width = 128, .height = 128, .offscreen = true}, &error);
    ASSERT_TRUE(window) << error;
    auto renderer = host::render::Renderer::Create(&error);
    ASSERT_TRUE(renderer) << error;
    auto target = host::render::RenderTarget::Create(128, 128);
    renderer->Begin(target.Get(), 128, 128, {0, 0, 0, 1});
    // A big "I" drawn 4x its atlas size: its stem must be solid white with hard sides.
    TextStyle style;
    style.size = 192;
    const auto layout = LayoutText(Fonts(), "I", style, {128, 128});
    host::render::DrawList list;
    host::text::TextEffects effects;
    effects.outline = 0.2f;
    effects.outlineColour = {255, 0, 0, 255};
    // Box space (0,0)-(128,-128) onto the target's -1..1.
    const glm::mat3 toWorld(glm::vec3(2.0f / 128, 0, 0), glm::vec3(0, 2.0f / 128, 0), glm::vec3(-1, 1, 1));
    host::text::AppendText(list, layout, toWorld, {0, 0}, effects);
    host::render::Camera2D camera{{0, 0}, 1.0f};
    renderer->Draw(list, camera.ViewProjection(1.0f));
    const auto image = renderer->ReadPixels();
    int white = 0, red = 0, soft = 0;
    for (int x = 0; x < 128; ++x) {
        const auto p = image.At(x, 64);
        if (p.r > 240 && p.g > 240)
            ++white;
        else if (p.r > 200 && p.g < 40)
            ++red;
        else if (p.r > 40)
            ++soft;
    }
    EXPECT_GT(white, 8);  // the stem
    EXPECT_GT(red, 4);    // the outline on both sides
    EXPECT_LT(soft, 8);   // few blurred pixels: sharp edges
}

}  // namespace
