// Drawing checked on real pixels, offscreen.
#include "host/render/renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "host/render/window.h"

namespace {

using host::render::DrawList;
using host::render::DrawState;
using host::render::MaskMode;
using host::render::Rgba;
using host::render::SortKey;
using host::render::Vertex;

class RendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        window = host::render::Window::Open({.width = 64, .height = 64, .offscreen = true}, &error).Detach();
        ASSERT_NE(window, nullptr) << error;
        renderer = host::render::Renderer::Create(&error).Detach();
        ASSERT_NE(renderer, nullptr) << error;
    }
    static void TearDownTestSuite() {
        if (renderer) renderer->Release();
        if (window) window->Release();
        renderer = nullptr;
        window = nullptr;
    }

    void SetUp() override {
        target = host::render::RenderTarget::Create(64, 64);
        ASSERT_TRUE(target);
        renderer->Begin(target.Get(), 64, 64, {0, 0, 0, 1});
    }

    // A square from (x0, y0) to (x1, y1) in a camera that maps -1..1 onto the 64-pixel target.
    static void Square(DrawList& list, float x0, float y0, float x1, float y1, Rgba colour, SortKey key,
                       DrawState state = {}) {
        const Vertex corners[4] = {{{x0, y0}, {0, 0}, colour},
                                   {{x1, y0}, {1, 0}, colour},
                                   {{x1, y1}, {1, 1}, colour},
                                   {{x0, y1}, {0, 1}, colour}};
        list.AddQuad(state, key, corners);
    }
    host::render::Image Draw(DrawList& list) {
        host::render::Camera2D camera{{0, 0}, 1.0f};
        renderer->Draw(list, camera.ViewProjection(1.0f));
        return renderer->ReadPixels();
    }

    static inline host::render::Window* window = nullptr;
    static inline host::render::Renderer* renderer = nullptr;
    host::Ref<host::render::RenderTarget> target;
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

TEST_F(RendererTest, SortsByLayerThenOrderThenSubmission) {
    DrawList list;
    // Submitted front to back; the sort must still draw red over blue in each case.
    Square(list, -1, -1, 0, 1, kRed, {1, 0});
    Square(list, -1, -1, 0, 1, kBlue, {0, 9});  // lower layer, higher order
    Square(list, 0, -1, 1, 1, kRed, {0, 5});
    Square(list, 0, -1, 1, 1, kBlue, {0, -5});  // same layer, lower order
    const auto image = Draw(list);
    EXPECT_EQ(image.At(16, 32), kRed);
    EXPECT_EQ(image.At(48, 32), kRed);
}

TEST_F(RendererTest, EqualKeysKeepSubmissionOrder) {
    DrawList list;
    Square(list, -1, -1, 1, 1, kBlue, {0, 0});
    Square(list, -1, -1, 1, 1, kRed, {0, 0});
    EXPECT_EQ(Draw(list).At(32, 32), kRed);
}

TEST_F(RendererTest, MasksClipInsideAndOutside) {
    DrawList list;
    DrawState mask;
    mask.mask = MaskMode::WriteMask;
    Square(list, -1, -1, 0, 1, {255, 255, 255, 255}, {0, 0}, mask);  // left half is the mask
    DrawState inside;
    inside.mask = MaskMode::VisibleInside;
    Square(list, -1, 0, 1, 1, kRed, {0, 1}, inside);  // top row, only its left half shows
    DrawState outside;
    outside.mask = MaskMode::VisibleOutside;
    Square(list, -1, -1, 1, 0, kBlue, {0, 1}, outside);  // bottom row, only its right half shows
    const auto image = Draw(list);
    EXPECT_EQ(image.At(16, 16), kRed);    // top left
    EXPECT_EQ(image.At(48, 16), kBlack);  // top right: outside the mask
    EXPECT_EQ(image.At(16, 48), kBlack);  // bottom left: inside the mask
    EXPECT_EQ(image.At(48, 48), kBlue);   // bottom right
}

TEST_F(RendererTest, BatchesConsecutiveDrawsWithTheSameState) {
    DrawList list;
    for (int i = 0; i < 100; ++i)
        Square(list, -1, -1, -0.9f, -0.9f, kRed, {0, i % 3});
    DrawState grey;
    grey.shading = host::render::Shading::Greyscale;
    Square(list, 0, 0, 1, 1, kRed, {5, 0}, grey);
    const auto image = Draw(list);
    EXPECT_EQ(renderer->DrawCallsLastDraw(), 2);
    const auto pixel = image.At(48, 16);
    EXPECT_EQ(pixel.r, pixel.g);
    EXPECT_EQ(pixel.g, pixel.b);
    EXPECT_GT(pixel.r, 50);
}

TEST_F(RendererTest, TexturedQuadSamplesItsImage) {
    host::render::Image checker(2, 1);
    checker.Set(0, 0, kRed);
    checker.Set(1, 0, kBlue);
    auto texture = host::render::Texture::FromImage(checker, false);
    DrawList list;
    DrawState state;
    state.texture = texture.Get();
    Square(list, -1, -1, 1, 1, {255, 255, 255, 255}, {0, 0}, state);
    const auto image = Draw(list);
    EXPECT_EQ(image.At(8, 32), kRed);
    EXPECT_EQ(image.At(56, 32), kBlue);
}

// Textures a draw brings up for the first time decode side by side: each source here waits
// (a bounded while) until all three have started, which only a concurrent decode lets happen;
// each is asked once, and each texture then samples its own pixels.
TEST_F(RendererTest, TexturesFirstDrawnTogetherDecodeSideBySide) {
    constexpr int kTextures = 3;
    std::mutex mutex;
    std::condition_variable started;
    int running = 0;
    std::atomic<int> asked = 0, sawAll = 0;
    const Rgba colours[kTextures] = {kRed, kBlue, {0, 255, 0, 255}};
    std::vector<host::Ref<host::render::Texture>> textures;
    for (const Rgba colour : colours)
        textures.push_back(host::render::Texture::Deferred(
            1, 1,
            [&, colour] {
                ++asked;
                std::unique_lock lock(mutex);
                ++running;
                started.notify_all();
                if (started.wait_for(lock, std::chrono::seconds(2), [&] { return running == kTextures; }))
                    ++sawAll;
                auto image = std::make_shared<host::render::Image>(1, 1);
                image->Set(0, 0, colour);
                return std::shared_ptr<const host::render::Image>(std::move(image));
            },
            false));
    DrawList list;
    for (int i = 0; i < kTextures; ++i) {
        DrawState state;
        state.texture = textures[static_cast<std::size_t>(i)].Get();
        const float x0 = -1 + 2.0f * static_cast<float>(i) / kTextures;
        Square(list, x0, -1, x0 + 2.0f / kTextures, 1, {255, 255, 255, 255}, {0, i}, state);
    }
    const auto image = Draw(list);
    EXPECT_EQ(asked, kTextures);
    EXPECT_EQ(sawAll, kTextures) << "the sources ran one after another";
    for (int i = 0; i < kTextures; ++i) {
        EXPECT_FALSE(textures[static_cast<std::size_t>(i)]->IsPending());
        EXPECT_EQ(image.At(static_cast<int>((2 * i + 1) * 64 / (2 * kTextures)), 32), colours[i]) << i;
    }
    // Drawn again, nothing is asked for twice.
    Draw(list);
    EXPECT_EQ(asked, kTextures);
}

}  // namespace
