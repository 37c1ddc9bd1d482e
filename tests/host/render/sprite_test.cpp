// Image geometry on real pixels, and the atlases that the content build writes.
#include "host/render/sprite.h"

#include <gtest/gtest.h>

#include "host/render/window.h"

namespace {

using host::render::AppendImage;
using host::render::DrawList;
using host::render::FillMethod;
using host::render::ImageGeometry;
using host::render::ImageType;
using host::render::Rgba;

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window = host::render::Window::Open({.width = 64, .height = 64, .offscreen = true}, &error);
        ASSERT_TRUE(window) << error;
        renderer = host::render::Renderer::Create(&error);
        target = host::render::RenderTarget::Create(64, 64);
        renderer->Begin(target.Get(), 64, 64, {0, 0, 0, 1});
    }
    // Local units are pixels: (0,0)-(64,64).
    host::render::Image Draw(DrawList& list) {
        host::render::Camera2D camera{{32, 32}, 32};
        renderer->Draw(list, camera.ViewProjection(1.0f));
        return renderer->ReadPixels();  // top row first
    }
    host::Ref<host::render::Window> window;
    host::Ref<host::render::Renderer> renderer;
    host::Ref<host::render::RenderTarget> target;
};

const glm::mat3 kIdentity(1.0f);
const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

TEST_F(ImageTest, LinearFillsCoverTheirShare) {
    DrawList list;
    ImageGeometry half{ImageType::Filled, FillMethod::Horizontal, 0.5f};
    AppendImage(list, nullptr, half, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    auto image = Draw(list);
    EXPECT_EQ(image.At(10, 32), kWhite);
    EXPECT_EQ(image.At(54, 32), kBlack);

    renderer->Begin(target.Get(), 64, 64, {0, 0, 0, 1});
    DrawList fromTop;
    ImageGeometry top{ImageType::Filled, FillMethod::Vertical, 0.25f, true, true};
    AppendImage(fromTop, nullptr, top, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    image = Draw(fromTop);
    EXPECT_EQ(image.At(32, 4), kWhite);  // the top quarter
    EXPECT_EQ(image.At(32, 40), kBlack);
}

TEST_F(ImageTest, RadialFillRunsClockwiseFromTheTopAndKeepsCorners) {
    DrawList list;
    ImageGeometry quarter{ImageType::Filled, FillMethod::Radial360, 0.25f};
    AppendImage(list, nullptr, quarter, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    auto image = Draw(list);
    EXPECT_EQ(image.At(60, 3), kWhite);   // top right corner
    EXPECT_EQ(image.At(3, 3), kBlack);    // top left
    EXPECT_EQ(image.At(60, 60), kBlack);  // bottom right

    renderer->Begin(target.Get(), 64, 64, {0, 0, 0, 1});
    DrawList full;
    ImageGeometry whole{ImageType::Filled, FillMethod::Radial360, 1.0f};
    AppendImage(full, nullptr, whole, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    image = Draw(full);
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(image.At(x, y), kWhite) << x << "," << y;
}

TEST_F(ImageTest, SlicedImageKeepsItsBorders) {
    // An 8x8 sprite: a 2-pixel red frame around a white middle.
    host::render::Image pixels(8, 8, kWhite);
    for (int i = 0; i < 8; ++i) {
        for (int j : {0, 1, 6, 7}) {
            pixels.Set(i, j, {255, 0, 0, 255});
            pixels.Set(j, i, {255, 0, 0, 255});
        }
    }
    host::render::Sprite frame;
    frame.name = "frame";
    frame.width = frame.height = 8;
    frame.border = {2, 2, 2, 2};
    auto atlas = host::render::SpriteAtlas::FromImage(pixels, {frame}, 1.0f);
    DrawList list;
    host::render::DrawState state;
    AppendImage(list, atlas->Find("frame"), {ImageType::Sliced}, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0},
                state);
    const auto image = Draw(list);
    EXPECT_EQ(image.At(0, 32).g, 0);  // the border stays 2 pixels wide
    EXPECT_EQ(image.At(1, 32).g, 0);
    EXPECT_GT(image.At(8, 32).g, 200);  // and the middle stretches
    EXPECT_GT(image.At(32, 32).g, 200);
}

TEST(SpriteLibrary, FindsEverySpriteThatTheContentBuildPacked) {
    host::render::SpriteLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFolder(std::string(GF_CONTENT_DIR) + "/atlases", &error)) << error;
    ASSERT_GE(library.AtlasCount(), 2u);
    // Plain files, colour variants, sprites named one by one and ones that join two style sheets.
    for (const char* name :
         {"block_red", "block_blue", "rocket", "bomb", "coin", "button_green", "linebreaker_row",
          "OakBarrel_Rainbow", "block_purple_bomb", "block_two_line_g"}) {
        const auto* sprite = library.Find(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_GT(sprite->size.x, 10);
        EXPECT_LT(sprite->uvMin.x, sprite->uvMax.x);
    }
    // A piece is drawn in a box of 100, shown at 71 units, at two pixels a unit.
    EXPECT_NEAR(library.Find("block_red")->size.x, 100, 1);
    EXPECT_EQ(library.Find("no_such_sprite"), nullptr);
}

}  // namespace
