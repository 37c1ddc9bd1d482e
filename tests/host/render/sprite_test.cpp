// Image geometry on real pixels, and the atlases that the content build writes.
#include "host/render/sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/render/window.h"
#include "support/log_capture.h"

namespace {

using host::render::AppendImage;
using host::render::DrawList;
using host::render::FillMethod;
using host::render::ImageGeometry;
using host::render::ImageType;
using host::render::Rgba;

// Draws into a 64x64 offscreen target that starts black, so a pixel still black was never covered.
// SetUp can be called again once the three Refs are dropped, which is how a test gets a fresh
// graphics context.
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
        // A half height of 32 around (32, 32) spans 0 to 64, one unit a pixel. Local y grows
        // upwards while rows count from the top, so row 4 lies near y = 60.
        host::render::Camera2D camera{{32, 32}, 32};
        renderer->Draw(list, camera.ViewProjection(1.0f));
        return renderer->ReadPixels();  // top row first
    }
    // Members are destroyed in reverse order: target, then renderer, then the window whose context
    // they use.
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
    // A quarter of 64 is 16 units taken from the top, y 48 to 64, which are rows 0 to 15.
    ImageGeometry top{ImageType::Filled, FillMethod::Vertical, 0.25f, true, true};
    AppendImage(fromTop, nullptr, top, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    image = Draw(fromTop);
    EXPECT_EQ(image.At(32, 4), kWhite);  // the top quarter
    EXPECT_EQ(image.At(32, 40), kBlack);
}

TEST_F(ImageTest, RadialFillRunsClockwiseFromTheTopAndKeepsCorners) {
    DrawList list;
    // A quarter turn from twelve o'clock covers columns 32 to 63 of rows 0 to 31. Bottom right
    // would come next and top left last, so the two black samples catch a wrong direction or
    // start.
    ImageGeometry quarter{ImageType::Filled, FillMethod::Radial360, 0.25f};
    AppendImage(list, nullptr, quarter, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    auto image = Draw(list);
    EXPECT_EQ(image.At(60, 3), kWhite);   // top right corner
    EXPECT_EQ(image.At(3, 3), kBlack);    // top left
    EXPECT_EQ(image.At(60, 60), kBlack);  // bottom right

    // The quarter already whitened the top right corner; clearing it keeps that from hiding a gap
    // in the full fill.
    renderer->Begin(target.Get(), 64, 64, {0, 0, 0, 1});
    DrawList full;
    ImageGeometry whole{ImageType::Filled, FillMethod::Radial360, 1.0f};
    AppendImage(full, nullptr, whole, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    image = Draw(full);
    // A corner pixel is about 44 units from the centre, so a fan cut off at a radius of 32 would
    // leave it black.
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
    // At one pixel a unit, the 2-pixel border is 2 units wide and so 2 pixels on the target.
    auto atlas = host::render::SpriteAtlas::FromImage(pixels, {frame}, 1.0f);
    DrawList list;
    host::render::DrawState state;
    AppendImage(list, atlas->Find("frame"), {ImageType::Sliced}, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0},
                state);
    const auto image = Draw(list);
    EXPECT_EQ(image.At(0, 32).g, 0);  // the border stays 2 pixels wide
    EXPECT_EQ(image.At(1, 32).g, 0);
    // Plain stretching would scale by 8 and make the frame 16 pixels wide, so column 8 would still
    // be red. The limit of 200 leaves room for filtering to mix in a little red.
    EXPECT_GT(image.At(8, 32).g, 200);  // and the middle stretches
    EXPECT_GT(image.At(32, 32).g, 200);
}

// An atlas on disk as the content build writes one: a PNG and its index.
class AtlasFile : public ImageTest {
  protected:
    void SetUp() override {
        ImageTest::SetUp();
        // Named after the running test, so that tests run side by side do not overwrite or delete
        // each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("gf-atlas-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // A 4x2 page: red left half, green right half.
    std::string Write(const std::string& sprites) {
        host::render::Image page(4, 2, {255, 0, 0, 255});
        for (int y = 0; y < 2; ++y)
            for (int x = 2; x < 4; ++x)
                page.Set(x, y, {0, 255, 0, 255});
        const std::string path = (folder / "page").string();
        EXPECT_TRUE(page.SavePng(path + ".png"));
        // The temporary stream closes at the end of this statement, so the index is complete on
        // disk before the caller loads it. The returned path has no extension, as Load takes one
        // stem for both files.
        std::ofstream(path + ".json") << R"({"pixelsPerUnit": 1, "sprites": {)" << sprites << "}}";
        return path;
    }
    std::filesystem::path folder;
};

TEST_F(AtlasFile, DecodesAtItsFirstDrawAndKeepsNoPixelsAfterTheUpload) {
    std::string error;
    auto atlas = host::render::SpriteAtlas::Load(
        Write(R"("red": {"x": 0, "y": 0, "w": 2, "h": 2}, "green": {"x": 2, "y": 0, "w": 2, "h": 2})"),
        &error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(atlas->Width(), 4);
    EXPECT_FALSE(atlas->HoldsPixels());
    // Asking for the texture, as collecting a scene does, uploads nothing yet.
    host::render::Texture* texture = atlas->GetTexture();
    EXPECT_TRUE(texture->IsPending());
    EXPECT_EQ(texture->GlName(), 0u);

    DrawList list;
    // The sprites are placed the other way round from the page, green left and red right, so the
    // check fails if one took the other's texture coordinates.
    AppendImage(list, atlas->Find("green"), {}, {0, 0}, {32, 64}, kIdentity, kWhite, {0, 0});
    AppendImage(list, atlas->Find("red"), {}, {32, 0}, {32, 64}, kIdentity, kWhite, {0, 0});
    const auto image = Draw(list);
    EXPECT_EQ(image.At(16, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(image.At(48, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_FALSE(texture->IsPending());
    EXPECT_EQ(atlas->GetTexture(), texture);
    EXPECT_FALSE(atlas->HoldsPixels());
    // Pixels are still there for whoever reads them, from the file.
    const auto pixels = atlas->ReadImage(&error);
    ASSERT_NE(pixels, nullptr) << error;
    EXPECT_EQ(pixels->At(3, 1), (Rgba{0, 255, 0, 255}));
}

TEST_F(AtlasFile, ANewContextGetsThePixelsAgainAtItsFirstDraw) {
    std::string error;
    auto atlas =
        host::render::SpriteAtlas::Load(Write(R"("green": {"x": 2, "y": 0, "w": 2, "h": 2})"), &error);
    ASSERT_TRUE(atlas) << error;
    // Reads the fixture's renderer at each call, so it draws in the old context first and in the
    // new one later.
    auto draw = [&] {
        DrawList list;
        AppendImage(list, atlas->Find("green"), {}, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
        return Draw(list).At(32, 32);
    };
    EXPECT_EQ(draw(), (Rgba{0, 255, 0, 255}));
    // What was made in the old context goes before its window. The atlas lives on, and its texture
    // has to become pending again.
    target = nullptr;
    renderer = nullptr;
    window = nullptr;
    ImageTest::SetUp();
    EXPECT_TRUE(atlas->GetTexture()->IsPending());
    test::LogCapture log;
    EXPECT_EQ(draw(), (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
}

TEST_F(AtlasFile, AnAtlasLeftUndrawnGivesBackItsTextureAndUploadsAgainWhenDrawn) {
    std::string error;
    auto atlas =
        host::render::SpriteAtlas::Load(Write(R"("green": {"x": 2, "y": 0, "w": 2, "h": 2})"), &error);
    ASSERT_TRUE(atlas) << error;
    renderer->SetIdleRelease(2);
    // A null sprite still covers the whole target, in white, and leaves the atlas out of that
    // draw.
    auto draw = [&](bool withAtlas) {
        DrawList list;
        AppendImage(list, withAtlas ? atlas->Find("green") : nullptr, {}, {0, 0}, {64, 64}, kIdentity, kWhite,
                    {0, 0});
        return Draw(list).At(32, 32);
    };
    EXPECT_EQ(draw(true), (Rgba{0, 255, 0, 255}));
    host::render::Texture* texture = atlas->GetTexture();
    draw(false);
    EXPECT_FALSE(texture->IsPending()) << "idle for one draw of the two allowed";
    draw(false);
    EXPECT_TRUE(texture->IsPending());
    // The target is white by now, so green can only come from a new upload.
    EXPECT_EQ(draw(true), (Rgba{0, 255, 0, 255}));
    EXPECT_FALSE(texture->IsPending());
    EXPECT_FALSE(atlas->HoldsPixels());
}

TEST_F(AtlasFile, ChecksEverySpriteAgainstThePageSizeAtLoad) {
    // On the 4x2 page, wide ends at 2 + 3 = 5, tall ends at 1 + 2 = 3, empty has no width and left
    // starts before column 0.
    for (const char* sprite :
         {R"("wide": {"x": 2, "y": 0, "w": 3, "h": 2})", R"("tall": {"x": 0, "y": 1, "w": 1, "h": 2})",
          R"("empty": {"x": 0, "y": 0, "w": 0, "h": 2})", R"("left": {"x": -1, "y": 0, "w": 1, "h": 1})"}) {
        std::string error;
        EXPECT_FALSE(host::render::SpriteAtlas::Load(Write(sprite), &error)) << sprite;
        EXPECT_NE(error.find("lies outside the atlas"), std::string::npos) << error;
    }
}

TEST_F(AtlasFile, AFileThatNoLongerDecodesDrawsNothingAndSaysSo) {
    std::string error;
    const std::string path = Write(R"("red": {"x": 0, "y": 0, "w": 4, "h": 2})");
    auto atlas = host::render::SpriteAtlas::Load(path, &error);
    ASSERT_TRUE(atlas) << error;
    // Replaced by a page of another size after loading.
    ASSERT_TRUE(host::render::Image(8, 8, kWhite).SavePng(path + ".png"));
    // The capture must start before the draw, since the file is decoded there and not at load.
    test::LogCapture log;
    DrawList list;
    AppendImage(list, atlas->Find("red"), {}, {0, 0}, {64, 64}, kIdentity, kWhite, {0, 0});
    // The replacement page is all white, so black shows that none of it was drawn.
    EXPECT_EQ(Draw(list).At(32, 32), kBlack);
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_NE(log.Errors()[0].message.find("changed size"), std::string::npos) << log.Errors()[0].message;
}

// Runs without a window or renderer, as loading an atlas uploads nothing. It reads the real
// content folder, so the content build has to run first.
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
    // An unknown name gives null, so callers must check before reading a sprite.
    EXPECT_EQ(library.Find("no_such_sprite"), nullptr);
}

}  // namespace
