// Text drawn among sprites of two atlases, offscreen. The glyph pages are shared by every font and
// outlive any one screen, so a screen opened after an earlier one had drawn text and closed is
// where sprites and glyphs could end up with each other's textures.

#include <gtest/gtest.h>

#include "host/render/renderer.h"
#include "host/render/sprite.h"
#include "host/render/window.h"
#include "host/text/text_draw.h"
#include "host/text/text_layout.h"
#include "support/log_capture.h"

namespace {

using host::render::DrawList;
using host::render::Rgba;

constexpr int kSize = 128;
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

const host::text::FontSet& Fonts() {
    static const host::text::FontSet fonts = [] {
        std::string error;
        host::text::FontSet set;
        set.regular =
            host::text::Font::Load("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", &error);
        set.bold = set.regular;
        return set;
    }();
    return fonts;
}

// A one-sprite atlas of a single colour.
host::Ref<host::render::SpriteAtlas> SolidAtlas(const std::string& name, Rgba colour) {
    host::render::Sprite sprite;
    sprite.name = name;
    sprite.width = sprite.height = 4;
    return host::render::SpriteAtlas::FromImage(host::render::Image(4, 4, colour), {sprite}, 4);
}

// A window with its renderer, drawing into an offscreen target. Local units are pixels, y up.
struct Screen {
    host::Ref<host::render::Window> window;
    host::Ref<host::render::Renderer> renderer;
    host::Ref<host::render::RenderTarget> target;

    bool Open(std::string* error) {
        window = host::render::Window::Open({.width = kSize, .height = kSize, .offscreen = true}, error);
        if (!window) return false;
        renderer = host::render::Renderer::Create(error);
        if (!renderer) return false;
        target = host::render::RenderTarget::Create(kSize, kSize);
        return static_cast<bool>(target);
    }
    // The pixels, top row first.
    host::render::Image Draw(DrawList& list) {
        renderer->Begin(target.Get(), kSize, kSize, {0, 0, 0, 1});
        host::render::Camera2D camera{{kSize / 2.0f, kSize / 2.0f}, kSize / 2.0f};
        renderer->Draw(list, camera.ViewProjection(1.0f));
        list.Clear();
        return renderer->ReadPixels();
    }
    // The GL objects first, then their context.
    void Close() {
        target = nullptr;
        renderer = nullptr;
        window = nullptr;
    }
};

// Text whose box has its top left at (x, y).
void AddText(DrawList& list, const std::string& text, float x, float y, int order) {
    host::text::TextStyle style;
    style.size = 20;
    const auto layout = host::text::LayoutText(Fonts(), text, style, {64, 24});
    const glm::mat3 toWorld(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(x, y, 1));
    host::text::AppendText(list, layout, toWorld, {0, order});
}

// A 24-pixel square sprite with its bottom left at `at`.
void AddSprite(DrawList& list, const host::render::Sprite* sprite, glm::vec2 at, int order) {
    host::render::AppendImage(list, sprite, {}, at, {24, 24}, glm::mat3(1.0f), {255, 255, 255, 255},
                              {0, order});
}

int LightPixels(const host::render::Image& image, int x0, int y0, int x1, int y1) {
    int light = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (const Rgba p = image.At(x, y); p.r > 200 && p.g > 200 && p.b > 200) ++light;
    return light;
}

class TextAmongSprites : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Fonts().regular) GTEST_SKIP() << "no Quicksand font";
    }

    // Sprites of two atlases with labels between them, the labels placing glyphs of their own.
    host::render::Image DrawScene(Screen& screen, const std::string& first, const std::string& second) {
        DrawList list;
        AddSprite(list, red->Find("red"), {8, 88}, 0);
        AddText(list, first, 40, 116, 1);
        AddSprite(list, blue->Find("blue"), {96, 88}, 2);
        AddText(list, second, 8, 66, 3);
        AddSprite(list, red->Find("red"), {8, 8}, 4);
        AddSprite(list, blue->Find("blue"), {96, 8}, 5);
        return screen.Draw(list);
    }
    // Rows counted from the top.
    static void ExpectScene(const host::render::Image& image) {
        EXPECT_EQ(image.At(20, kSize - 100), kRed);
        EXPECT_EQ(image.At(108, kSize - 100), kBlue);
        EXPECT_EQ(image.At(20, kSize - 20), kRed);
        EXPECT_EQ(image.At(108, kSize - 20), kBlue);
        EXPECT_GT(LightPixels(image, 40, kSize - 116, 96, kSize - 92), 20) << "the first label";
        EXPECT_GT(LightPixels(image, 8, kSize - 66, 72, kSize - 40), 20) << "the second label";
    }

    host::Ref<host::render::SpriteAtlas> red = SolidAtlas("red", kRed);
    host::Ref<host::render::SpriteAtlas> blue = SolidAtlas("blue", kBlue);
    test::LogCapture log;
};

TEST_F(TextAmongSprites, SpritesAndGlyphsKeepTheirTexturesOnOneScreenAndTheNext) {
    std::string error;
    {
        // An earlier screen that showed only text, as a title screen does.
        Screen earlier;
        ASSERT_TRUE(earlier.Open(&error)) << error;
        DrawList list;
        AddText(list, "Ab", 8, 66, 0);
        EXPECT_GT(LightPixels(earlier.Draw(list), 8, kSize - 66, 72, kSize - 40), 20);
        earlier.Close();
    }
    // The glyph page's texture was made in the closed context, where its name was the first after
    // the renderer's own; here that name goes to the first atlas drawn.
    Screen screen;
    ASSERT_TRUE(screen.Open(&error)) << error;
    ExpectScene(DrawScene(screen, "Wx", "Ab"));
    ExpectScene(DrawScene(screen, "yz", "Wx"));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
    screen.Close();
}

TEST_F(TextAmongSprites, ATextureKeptFromAClosedScreenDrawsNothingOnTheNextButAnAtlasDrawsAgain) {
    std::string error;
    const Rgba green{0, 255, 0, 255};
    host::Ref<host::render::SpriteAtlas> kept;
    host::Ref<host::render::Texture> plain;
    {
        Screen earlier;
        ASSERT_TRUE(earlier.Open(&error)) << error;
        kept = SolidAtlas("kept", green);
        plain = host::render::Texture::FromImage(host::render::Image(4, 4, green));
        DrawList list;
        AddSprite(list, kept->Find("kept"), {0, 0}, 0);
        earlier.Draw(list);
        earlier.Close();
    }
    Screen screen;
    ASSERT_TRUE(screen.Open(&error)) << error;
    red = SolidAtlas("red", kRed);
    DrawList list;
    AddSprite(list, red->Find("red"), {8, 8}, 0);
    AddSprite(list, kept->Find("kept"), {96, 8}, 1);
    host::render::DrawState stale;
    stale.texture = plain.Get();
    host::render::AppendImage(list, nullptr, {}, {96, 88}, {24, 24}, glm::mat3(1.0f), {255, 255, 255, 255},
                              {0, 2}, stale);
    const auto image = screen.Draw(list);
    EXPECT_EQ(image.At(20, kSize - 20), kRed);
    // The atlas has its pixels and puts them up again; the plain texture has only a stale name.
    EXPECT_EQ(image.At(108, kSize - 20), green);
    EXPECT_EQ(image.At(108, kSize - 100), (Rgba{0, 0, 0, 255}));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors().front().message.find("closed GL context"), std::string::npos);
    // Their old names may be the red atlas's now: letting them go must not delete that.
    plain = nullptr;
    kept = nullptr;
    AddSprite(list, red->Find("red"), {8, 8}, 0);
    EXPECT_EQ(screen.Draw(list).At(20, kSize - 20), kRed);
    screen.Close();
}

}  // namespace
