// A board with its view: moves play to a settled board whose views match it, and leaving the
// level at any frame gives every view back to its pool.

#include <gtest/gtest.h>

#include "kestrova/rules/missions/missions.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/mission/mission_view.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

// Rows are listed from the top, so y 0 is the last string. Tapping (0, 1) therefore meets the two
// R of the third string and the R above them at (0, 2).
const std::vector<std::string> kRows{"C C C C", "R B G Y", "R R B Y", "G B G Y"};

// The sample piece stands on no tile; it only tells the mission what to count.
host::Ref<Mission> DestroyRed(int goal) {
    auto mission = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestPiece>(ColorIndex(0)));
    mission->SetGoal(goal);
    return mission;
}

class PlayViewBoard : public ViewScene {};

TEST_F(PlayViewBoard, LoadingGivesEveryTileAndEntityItsView) {
    Load({"R G", "# B"});
    // Fatal, so the loop below does not ask for views that were not made.
    ASSERT_EQ(view->TileViewCount(), 4u);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(view->GetTileView(index)->GetNode().name, std::to_string(index));
    // The first index outside the range on either side gives null.
    EXPECT_EQ(view->GetTileView(-1), nullptr);
    EXPECT_EQ(view->GetTileView(4), nullptr);
    // The hidden tile shows no background; every collider is on the board's input layer.
    EXPECT_FALSE(TileAt(0, 0).background->GetNode().IsActiveSelf());
    EXPECT_TRUE(TileAt(1, 0).background->GetNode().IsActiveSelf());
    EXPECT_EQ(TileAt(1, 0).Collider()->layer, ObjectLayerByName(kTileViewLayer));
    ExpectViewsMatchBoard();
}

TEST_F(PlayViewBoard, MovesPlayToASettledBoardWhoseViewsMatchIt) {
    // The goal of 20 is far above what two taps are expected to clear, so the mission stays open
    // while the moves are played.
    Load(kRows, {.moves = 5, .creatorCycle = {3, 1}}, {DestroyRed(20)});
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(board->Tap(0, 1));  // three reds
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(board->Tap(3, 0));  // three yellows
    ASSERT_TRUE(Settle());
    Frames(90);  // the mission flights land
    ExpectViewsMatchBoard();
    // Two taps out of five moves.
    EXPECT_EQ(board->controller->AllowedMove(), 3);
    Mission& mission = *board->controller->Missions().front();
    MissionView* missionView = view->GetMissionView(mission);
    ASSERT_NE(missionView, nullptr);
    // Checked first, so that the text below is compared with a count that has really changed.
    ASSERT_LT(mission.GetRemainCount(*board->controller), 20);
    EXPECT_EQ(missionView->goalCount->GetText(), std::to_string(mission.GetRemainCount(*board->controller)));
    EXPECT_EQ(missionView->GetMissionCounterCount(), 0);
    // The message is built only when the expectation fails, so [0] is not read from an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
}

TEST_F(PlayViewBoard, TheMaskCoversTheShownTilesAndSitsOverTheBoard) {
    Load({"R #", "G B"});
    const host::render::Sprite* sprite = view->CreateMaskSprite(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->pivot, glm::vec2(0.5f, 0.5f));
    const auto pixels = sprite->atlas->ReadImage();
    ASSERT_NE(pixels, nullptr);
    const host::render::Image& image = *pixels;
    EXPECT_EQ(glm::ivec2(sprite->width, sprite->height), glm::ivec2(image.width, image.height));
    // Half a tile's units in pixels, drawn over exactly the board's tiles.
    const float tile = board->controller->Initializer().TileWidth();
    EXPECT_NEAR(sprite->size.x, 2 * tile, 0.01f);
    EXPECT_NEAR(sprite->size.y, 2 * tile, 0.01f);
    // The cast drops the fraction: a tile width of 71 gives 35 pixels a tile and an image 70 wide,
    // while the sprite's size stays 142 units.
    EXPECT_EQ(image.width, 2 * static_cast<int>(tile / 2));
    // The hidden top-right tile is clear, the others opaque.
    const auto alphaAt = [&](int x, int yUp) {
        // Image rows run from the top, while yUp counts from the bottom: at a height of 70, yUp 4
        // is row 65. Pixels take four bytes with alpha last, hence the + 3.
        const int row = image.height - 1 - yUp;
        return image.pixels[static_cast<std::size_t>((row * image.width + x) * 4 + 3)];
    };
    EXPECT_EQ(alphaAt(image.width - 5, image.height - 5), 0);
    EXPECT_EQ(alphaAt(4, image.height - 5), 255);
    EXPECT_EQ(alphaAt(image.width - 5, 4), 255);

    view->SetMaskSprite(sprite);
    host::Node& mask = *view->GetCameraOffset().FindChild("GameSpriteMask");
    EXPECT_EQ(mask.GetComponent<host::render::SpriteMask>()->sprite, sprite);
    EXPECT_EQ(mask.LocalScale(), glm::vec3(100));
    // The middle of a board of two by two tiles: half of 2 * 71 on both axes.
    EXPECT_EQ(mask.LocalPosition(), glm::vec3(71, 71, 0));
}

// The parameter is the number of frames between the tap and leaving the level.
class LeaveAtFrame : public ViewScene, public ::testing::WithParamInterface<int> {};

TEST_P(LeaveAtFrame, EveryViewGoesBackToItsPool) {
    Load(kRows, {.creatorCycle = {3, 1}}, {DestroyRed(20)});
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(board->Tap(0, 1));
    Frames(GetParam());
    Leave();
    // A few frames after leaving, so that anything the move still had scheduled would show up in
    // the checks below.
    Frames(3);
    EXPECT_EQ(ViewsInUse(), 0u);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
}

// From leaving right after the tap, before any frame, to more than a second into the move.
INSTANTIATE_TEST_SUITE_P(AnyFrameOfAMove, LeaveAtFrame, ::testing::Values(0, 1, 2, 5, 9, 14, 20, 30, 45, 70));

}  // namespace
