// The game quit and started again in one process draws as it did the first time. Each run has a
// window of its own, opened once the game has started and closed before it quits, while the glyph
// pages and the fonts' cached glyphs outlive both: the second window must get every texture anew,
// glyph pages included, or its text samples whatever now has their old names and draws as boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/image.h"
#include "support/game_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using host::render::Image;
using host::render::Rgba;

constexpr int kWidth = 360, kHeight = 640;

// A button of the interface atlas, with its outlined label, above a plain white label: the two
// labels' glyphs go to the shared pages, the button's sprite comes from a content atlas.
constexpr const char* kShown = R"(<prefab><node name="Shown" anchors="stretch">
  <include prefab="widgets/button_green" name="Button" anchoredPosition="0,-200" Label.text="Continue"/>
  <node name="Title" anchoredPosition="0,200" size="600,160"><Label text="Glimmer" size="100"/></node>
</node></prefab>)";

// The title label's box in screen pixels (the canvas fits 720x1280 to the half-size screen).
constexpr int kTitleX0 = 30, kTitleX1 = 330, kTitleY0 = 180, kTitleY1 = 260;

class RelaunchDrawing : public ::testing::Test {
  protected:
    // One run of the game: started on the folder, a window opened, the scene drawn and read back,
    // then the window closed and the game quit in order, as a player leaving it does.
    Image DrawOneRun() {
        auto app = test::StartGameOffline(folder_.Path());
        Image image;
        {
            host::drive::Driver driver(*app);
            if (!driver.OpenWindow({.width = kWidth, .height = kHeight, .offscreen = true})) {
                opened_ = false;
                return image;
            }
            std::vector<host::prefab::PrefabError> errors;
            auto& library = app->Service<host::prefab::PrefabLibrary>();
            EXPECT_TRUE(library.InstantiateText(kShown, "shown.xml", &driver.Stage(), &errors));
            for (const auto& error : errors)
                ADD_FAILURE() << error.message;
            driver.Frames(3);
            EXPECT_TRUE(driver.Capture(image)) << driver.Error();
        }
        app->Quit();
        app->RunFrame();
        return image;
    }

    static int LightPixels(const Image& image, int x0, int y0, int x1, int y1) {
        int light = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (const Rgba p = image.At(x, y); p.r > 200 && p.g > 200 && p.b > 200) ++light;
        return light;
    }

    static int GreenPixels(const Image& image, int x0, int y0, int x1, int y1) {
        int green = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (const Rgba p = image.At(x, y); p.g > p.r + 40 && p.g > p.b + 40) ++green;
        return green;
    }

    // How many pixels of two frames of one size differ by more than `tolerance` in a channel.
    static int Differing(const Image& a, const Image& b, int tolerance) {
        int differing = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Rgba p = a.At(x, y), q = b.At(x, y);
                if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > tolerance)
                    ++differing;
            }
        return differing;
    }

    test::TempFolder folder_{"gf-relaunch-drawing"};
    test::LogCapture log;
    bool opened_ = true;
};

TEST_F(RelaunchDrawing, TheSecondRunDrawsItsTextAndSpritesAsTheFirstDid) {
    const Image first = DrawOneRun();
    if (!opened_) GTEST_SKIP() << "no GL";
    const Image second = DrawOneRun();
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(second.width, kWidth);
    ASSERT_EQ(second.height, kHeight);

    // The title's glyphs: a word of white strokes on the stage, neither missing nor a solid block.
    const int area = (kTitleX1 - kTitleX0) * (kTitleY1 - kTitleY0);
    for (const Image* run : {&first, &second}) {
        const int light = LightPixels(*run, kTitleX0, kTitleY0, kTitleX1, kTitleY1);
        EXPECT_GT(light, area / 20) << (run == &first ? "first" : "second") << " run";
        EXPECT_LT(light, area / 2) << (run == &first ? "first" : "second") << " run";
    }
    // The button: its green sprite behind its outlined label.
    const int green = GreenPixels(first, 100, 400, 260, 440);
    EXPECT_GT(green, 160 * 40 / 4) << "the button's sprite";
    EXPECT_NEAR(GreenPixels(second, 100, 400, 260, 440), green, green / 20);
    // Each run places its glyphs anew on the shared pages, which moves their edges' blending a
    // little; a box where a stroke should be, or a sprite gone, is far more than that.
    EXPECT_EQ(Differing(first, second, 128), 0);
    for (const auto& line : log.Errors())
        ADD_FAILURE() << line.category << ": " << line.message;
}

}  // namespace
