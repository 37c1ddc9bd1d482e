// The picture of the episode behind the player, drawn offscreen by taps on the whole game: the
// first level of a fresh install stands under the night sky, the picture of a finished episode
// stands behind the board, and the episode finished by its last task becomes the picture of its
// completion.
#include "game/episodes/episode_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_popups.h"
#include "game/road/road_run.h"
#include "host/render/graphics.h"
#include "renovation_run.h"

namespace {

using game::episode::EpisodeCompletePicturePopup;
using game::episode::EpisodeRenderTextureGenerator;

EpisodeRenderTextureGenerator& Generator() {
    return *EpisodeRenderTextureGenerator::Create();
}

// The image of a node that shows the picture, or null.
host::render::UiImage* ImageAt(host::drive::Driver& driver, const std::string& path) {
    host::Node* node = driver.Find(path);
    return node ? node->GetComponent<host::render::UiImage>() : nullptr;
}

// The picture's pixel at a point of the 720x1280 scene, given from its centre with y up.
host::render::Rgba PictureAt(glm::vec2 scenePoint) {
    const auto image = Generator().CurrentTexture2D()->ReadImage();
    const float scale = static_cast<float>(image->width) / 720.0f;
    return image->At(static_cast<int>(static_cast<float>(image->width) / 2 + scenePoint.x * scale),
                     static_cast<int>(static_cast<float>(image->height) / 2 - scenePoint.y * scale));
}

int Distance(host::render::Rgba a, host::render::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class EpisodePictureRoadTest : public road_test::RoadRun {};

TEST_F(EpisodePictureRoadTest, TheFirstLevelStandsUnderTheSkyUntilAnEpisodeIsFinished) {
    Launch();
    if (!Driver().OpenWindow({.width = 360, .height = 640, .offscreen = true}))
        GTEST_SKIP() << "no offscreen window: " << Driver().Error();
    // A fresh install goes straight to level 1; the start drew episode 0, the one behind the
    // player, but none is finished yet: the play page shows its night sky.
    ASSERT_TRUE(WaitForTaps(40));
    const host::render::Sprite* first = Generator().CurrentSprite();
    ASSERT_NE(first, nullptr) << "no picture drawn at the start";
    EXPECT_EQ(first->width, 180);
    EXPECT_EQ(first->height, 320);
    const std::string background = "PageParent/PlayPage/GameCanvas/Background/Episode";
    host::render::UiImage* image = ImageAt(Driver(), background);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite, nullptr);
    EXPECT_FALSE(image->IsEnabled());

    // The first episode finished: its new picture stands behind the board.
    game::episode::EpisodeManager::Instance().SetCurrentEpisodeIndex(1);
    const auto generation = Generator().Generation();
    App().Tasks().Start(Generator().Generate(0));
    ASSERT_TRUE(FramesUntil([&] { return Generator().Generation() != generation; }, 2));
    Driver().Frames(2);
    EXPECT_NE(Generator().CurrentSprite(), first);
    EXPECT_EQ(image->sprite, Generator().CurrentSprite());
    EXPECT_TRUE(image->IsEnabled());

    // Let go, the picture leaves the background, which then draws nothing.
    Generator().Release();
    Driver().Frames(2);
    EXPECT_EQ(image->sprite, nullptr);
    EXPECT_FALSE(image->IsEnabled());
    ExpectNoErrors();
}

class EpisodePictureTest : public episodes_test::RenovationRun {};

TEST_F(EpisodePictureTest, TheLastTaskTurnsTheFinishedSceneIntoThePictureOfTheCompletion) {
    StartAt(1, 2, 3);
    if (!Driver().OpenWindow({.width = 360, .height = 640, .offscreen = true}))
        GTEST_SKIP() << "no offscreen window: " << Driver().Error();
    Driver().Frames(2);
    // The admission hall before its last task: the banner (task 3) is not up yet.
    const glm::vec2 banner{0, 220};
    App().Tasks().Start(Generator().Generate(1));
    ASSERT_TRUE(FramesUntil([] { return Generator().CurrentSprite() != nullptr; }, 2));
    const host::render::Rgba before = PictureAt(banner);

    ASSERT_TRUE(Tap(episodes_test::kEpisodeButton));
    PayTask(2);
    ASSERT_TRUE(WaitForPopupPassingStories(EpisodeCompletePicturePopup::kName)) << Why();
    if (const char* folder = std::getenv("GF_SHOTS"))
        Generator().CurrentTexture2D()->ReadImage()->SavePng(std::string(folder) + "/episode_picture.png");
    EXPECT_GT(Distance(PictureAt(banner), before), 60) << "the banner is in the picture";
    host::render::UiImage* framed = ImageAt(
        Driver(), std::string("PopupParent/") + EpisodeCompletePicturePopup::kName + "/Root/Picture/Image");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->sprite, Generator().CurrentSprite());
    // The frame's window is covered at the picture's shape.
    EXPECT_NEAR(framed->GetNode().LocalRect().size.x / framed->GetNode().LocalRect().size.y, 180.0f / 320.0f,
                0.01f);
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

}  // namespace
