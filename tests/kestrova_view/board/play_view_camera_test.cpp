// Where the play view's camera offset stands, and when it moves.

#include <gtest/gtest.h>

#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

// Counts the camera notifications that reach the board's entity views.
class CameraWatcher : public EntityView {
  public:
    // Static because the pool creates the watchers and the test holds none of them. The counts add
    // up over all watchers and outlive a test, so they are reset before use.
    static inline int starts = 0;
    static inline int ends = 0;
    void OnStartMoveCamera() override { ++starts; }
    void OnEndMoveCamera() override { ++ends; }
};

class PlayViewCamera : public ViewScene {
  protected:
    glm::vec3 Offset() const { return view->GetCameraOffset().LocalPosition(); }
};

TEST_F(PlayViewCamera, ABoardWithoutCameraSettingOpensCentredOnItsShowableTiles) {
    Load(std::vector<std::string>(9, "R G B Y R G B Y R"));
    // Nine tiles of 71 are 639 wide, and half of that is 319.5.
    EXPECT_EQ(view->GetCenterVector(), glm::vec3(319.5f, 319.5f, 0));
    // Null stands for the whole board. The result is negative because the board is shifted to
    // bring its middle to the origin.
    EXPECT_EQ(view->BoardCenter(nullptr), glm::vec3(-319.5f, -319.5f, 0));
    EXPECT_EQ(Offset(), glm::vec3(-319.5f, -319.5f, 0));
    Leave();

    // Hidden edges do not count; a board with nothing showable keeps the starting bounds.
    Load({"# # #", "# R G", "# B Y"});
    // The order is lowest and highest x, then lowest and highest y, with y counted from the bottom
    // row.
    EXPECT_EQ(view->GetBoardArea(), (BoardArea{1, 2, 0, 1}));
    Leave();
    Load({"# #", "# #"});
    // The lowest values start at the board's size and the highest at 0, and no tile narrows them.
    EXPECT_EQ(view->GetBoardArea(), (BoardArea{2, 0, 2, 0}));
    // (-1 + 2 + 0.5) * 71 = 106.5.
    EXPECT_FLOAT_EQ(view->GetCenterVector().x, ((0 - 2) * 0.5f + 2 + 0.5f) * 71);
}

TEST_F(PlayViewCamera, CameraChangesRecordFirstSkipEqualAreasAndMoveOverASecond) {
    Load(std::vector<std::string>(6, "R G B Y R G"));
    const glm::vec3 opening = Offset();
    const BoardArea lower{0, 5, 0, 2}, upper{0, 5, 3, 5};

    auto first = view->ChangeCameraAsync(lower, true);
    EXPECT_TRUE(first.IsDone());
    EXPECT_EQ(Offset(), opening);  // only recorded
    // The recorded area is the same, so there is nothing to move.
    EXPECT_TRUE(view->ChangeCameraAsync(lower, true).IsDone());

    auto unanimated = view->ChangeCameraAsync(upper, false);
    EXPECT_TRUE(unanimated.IsDone());
    EXPECT_EQ(Offset(), view->BoardCenter(&upper));

    auto animated = view->ChangeCameraAsync(lower, true);
    // Half of the second has passed, so the offset is still on its way; the 32 frames below take
    // it just past the end.
    Frames(30);
    EXPECT_FALSE(animated.IsDone());
    EXPECT_NE(Offset(), view->BoardCenter(&lower));
    Frames(32);
    EXPECT_TRUE(animated.IsDone());
    EXPECT_EQ(Offset(), view->BoardCenter(&lower));
    ASSERT_TRUE(view->PreviousBoardArea());
    EXPECT_EQ(*view->PreviousBoardArea(), lower);
}

TEST_F(PlayViewCamera, OnlyAnAnimatedMoveTellsTheBoardItsStartAndEnd) {
    // The pool is replaced before loading, so the views of the two X tiles come from it and carry
    // a watcher.
    foundation::Pool::UnregisterPool("TestBlocker");
    foundation::Pool::RegisterPool("TestBlocker", {"TestBlocker", [] {
                                                       host::Ref<host::Node> node =
                                                           host::Node::Create("TestBlocker");
                                                       node->AddComponent<CameraWatcher>();
                                                       return node;
                                                   }});
    CameraWatcher::starts = CameraWatcher::ends = 0;
    Load({"X R", "X G"});
    auto quiet = view->MoveCamera({0, 1, 0, 0}, false);
    EXPECT_TRUE(quiet.IsDone());
    EXPECT_EQ(CameraWatcher::starts, 0);
    auto moving = view->MoveCamera({0, 1, 1, 1}, true);
    // Both watchers are told during the call itself, before any frame runs.
    EXPECT_EQ(CameraWatcher::starts, 2);
    EXPECT_EQ(CameraWatcher::ends, 0);
    Frames(62);
    EXPECT_TRUE(moving.IsDone());
    EXPECT_EQ(CameraWatcher::ends, 2);
}

TEST_F(PlayViewCamera, ALevelWithCameraDetailsOpensOnTheLastAtOnce) {
    Load(std::vector<std::string>(6, "R G B Y R G"), {.configure = [](test::TestInitializer& init) {
             auto camera = host::MakeRef<CameraGlobalSetting>(init);
             CameraParameter parameter;
             CameraDetailParameter first, last;
             first.x = {0, 5};
             first.y = {0, 2};
             last.x = {0, 5};
             last.y = {3, 5};
             // The order matters: the board opens on the second entry.
             parameter.cameraDetails = {first, last};
             camera->SetParameter(parameter);
             init.globalSettings.push_back(camera);
         }});
    const BoardArea last{0, 5, 3, 5};
    EXPECT_EQ(view->GetCameraOffset().LocalPosition(), view->BoardCenter(&last));
    // The board already stands on this area, so the request ends at once and the offset stays.
    EXPECT_TRUE(view->ChangeCameraAsync(last, true).IsDone());
    EXPECT_EQ(view->GetCameraOffset().LocalPosition(), view->BoardCenter(&last));
}

}  // namespace
