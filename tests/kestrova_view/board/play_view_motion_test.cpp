// How the play view re-lists and moves entity views: conveyors, swaps, chosen entities, shuffles,
// multi-tile drops and destruction outside the camera.

#include <gtest/gtest.h>

#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/shuffle_history.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

// Counts the hooks the motion handlers call.
class MotionWatcher : public EntityView {
  public:
    // The base still runs here, so a watched view draws as usual and the count comes on top.
    // OnEndMoveEntity only counts and does not call the base.
    void OnUpdate(Tile* tile, Entity& updated, Layer limit) override {
        ++updates;
        EntityView::OnUpdate(tile, updated, limit);
    }
    void OnEndMoveEntity(Tile&, Tile&) override { ++endMoves; }
    int updates = 0, endMoves = 0;
};

class PlayViewMotion : public ViewScene {
  protected:
    // Swaps the pooled template under the same name, so the old pool has to go first. Call it
    // before Load: the views Load draws then come out as watchers, which the tests' dynamic_casts
    // rely on.
    void Watch(const char* item) {
        foundation::Pool::UnregisterPool(item);
        foundation::Pool::RegisterPool(item, {item, [item] {
                                                  host::Ref<host::Node> node = host::Node::Create(item);
                                                  node->AddComponent<MotionWatcher>();
                                                  return node;
                                              }});
    }
    EntityView* ViewOf(int x, int y) const {
        const auto& views = TileAt(x, y).VisibleViews();
        return views.empty() ? nullptr : views.front().Get();
    }
    // The order of the cells matters: a conveyor line hands riders from each tile to the one
    // before it.
    TileList Line(std::initializer_list<std::pair<int, int>> cells) const {
        TileList line;
        for (auto [x, y] : cells)
            line.push_back(host::RefOf(board->At(x, y)));
        return line;
    }
};

TEST_F(PlayViewMotion, AConveyorLineHandsEachTilesRidersOnTowardsItsStart) {
    Load({"R G B Y"});
    EntityView* r = ViewOf(0, 0);
    EntityView* g = ViewOf(1, 0);
    EntityView* b = ViewOf(2, 0);
    EntityView* y = ViewOf(3, 0);
    // The lists change inside the call itself, while the glide takes the frames that follow. That
    // is why the lists are checked before any frame has run and the positions only at the end.
    auto task = view->OnConveyor({Line({{0, 0}, {1, 0}, {2, 0}}), Line({{3, 0}})});
    // At once: t[1]'s riders on t[0], t[2]'s on t[1], t[0]'s on t[2]; a line of one keeps its own.
    EXPECT_EQ(ViewOf(0, 0), g);
    EXPECT_EQ(ViewOf(1, 0), b);
    EXPECT_EQ(ViewOf(2, 0), r);
    EXPECT_EQ(ViewOf(3, 0), y);
    EXPECT_FALSE(task.IsDone());
    Frames(12);
    EXPECT_TRUE(task.IsDone());
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(ViewOf(x, 0)->GetNode().LocalPosition(), glm::vec3(0));
}

TEST_F(PlayViewMotion, ASwapWithATileWithoutViewChangesNothing) {
    Load({"R G"});
    // Position (5, 5) lies off the two-tile board, so the play view has no tile view for it.
    host::Ref<Tile> stranger = Tile::Get(board->controller.Get(), 5, 5);
    EntityView* r = ViewOf(0, 0);
    EXPECT_TRUE(view->OnSwap(board->At(0, 0), *stranger, SwapReason::USER_INPUT).IsDone());
    EXPECT_EQ(ViewOf(0, 0), r);
    // The same call between two tiles that do have views, to show that the early finish above came
    // from the missing view.
    auto swap = view->OnSwap(board->At(0, 0), board->At(1, 0), SwapReason::USER_INPUT);
    EXPECT_EQ(ViewOf(1, 0), r);
    Frames(12);
    EXPECT_TRUE(swap.IsDone());
}

TEST_F(PlayViewMotion, ChosenEntitiesMoveAndAreToldWhenAllHaveArrived) {
    Watch("TestPiece");
    Load({"R . G"});
    Entity& red = *board->At(0, 0).Piece();
    auto* moving = dynamic_cast<MotionWatcher*>(ViewOf(0, 0));
    // The view is called directly, without moving the piece in the model first, so what is checked
    // is the view's own handling of the listed entities.
    auto task = view->OnMoveEntities(board->At(0, 0), board->At(2, 0), {host::RefOf(red)});
    EXPECT_EQ(ViewOf(0, 0), nullptr);
    // G's view already stands on the target tile and the arriving one is listed after it, so it is
    // found at the back and not through ViewOf.
    EXPECT_EQ(TileAt(2, 0).VisibleViews().back().Get(), moving);
    EXPECT_EQ(moving->endMoves, 0);
    // From two tiles away it pops in at the centre rather than gliding.
    EXPECT_EQ(moving->GetNode().LocalPosition(), glm::vec3(0));
    Frames(20);
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(moving->endMoves, 1);
}

TEST_F(PlayViewMotion, AShuffleRedrawsOnlyWhenColoursChangedAndFliesAllTogether) {
    Watch("TestPiece");
    Load({"R G B"});
    auto* r = dynamic_cast<MotionWatcher*>(ViewOf(0, 0));
    auto* g = dynamic_cast<MotionWatcher*>(ViewOf(1, 0));
    // Loading may already have updated the views, so only the difference from these counts is
    // compared.
    const int rBefore = r->updates, gBefore = g->updates;
    std::vector<ShuffleHistory> shuffle;
    // R goes from (0, 0) to (2, 0) with the last flag true, and below G goes from (1, 0) to (0, 0)
    // with it false. Only the flagged entry leads to a redraw: one more update for R, none for G.
    shuffle.emplace_back(host::RefOf(board->At(0, 0)), host::RefOf(board->At(2, 0)),
                         EntityList{host::RefOf(*board->At(0, 0).Piece())}, true);
    shuffle.emplace_back(host::RefOf(board->At(1, 0)), host::RefOf(board->At(0, 0)),
                         EntityList{host::RefOf(*board->At(1, 0).Piece())}, false);
    auto task = view->OnShuffle(shuffle, ShuffleReason::NONE);
    EXPECT_EQ(r->updates, rBefore + 1);
    EXPECT_EQ(g->updates, gBefore);
    EXPECT_EQ(ViewOf(0, 0), g);
    Frames(17);  // 0.3 s
    EXPECT_FALSE(task.IsDone());
    Frames(3);
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(r->GetNode().LocalPosition(), glm::vec3(0));
}

TEST_F(PlayViewMotion, AMultiTileEntityThatDropsIsListedWhereItNowStandsAndParentedToItsRoot) {
    Load({"Q .", ". .", ". ."});
    // The first text row is the top one, y = 2. The 2x2 block therefore covers (0, 1) to (1, 2),
    // and its root, the lower left tile, is (0, 1).
    Entity& entity = *board->At(0, 2).GetEntity(Layer::PIECE);
    auto& rect = dynamic_cast<IRect&>(entity);
    EntityView* shown = TileAt(0, 1).GetEntityView(entity);
    ASSERT_NE(shown, nullptr);
    // Dropping the root from y = 1 to y = 0 moves the covered rows from 1 and 2 to 0 and 1. Row 1
    // belongs to both, so it must keep its listing while row 0 gains one and row 2 loses it.
    view->RelocateRectEntityView(rect, *shown, board->At(0, 1), board->At(0, 0));
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        EXPECT_EQ(TileAt(x, y).GetEntityView(entity), shown) << x << "," << y;
    EXPECT_EQ(TileAt(0, 2).GetEntityView(entity), nullptr);
    EXPECT_EQ(TileAt(1, 2).GetEntityView(entity), nullptr);
    EXPECT_TRUE(shown->GetNode().IsChildOf(TileAt(0, 0).GetNode()));
}

TEST_F(PlayViewMotion, OutsideTheCameraADestructionShowsNoEffect) {
    Load(std::vector<std::string>(4, "R G B Y"), {.configure = [](test::TestInitializer& init) {
             auto camera = host::MakeRef<CameraGlobalSetting>(init);
             CameraParameter parameter;
             CameraDetailParameter lower;
             lower.x = {0, 3};
             lower.y = {0, 1};
             parameter.cameraDetails = {lower};
             camera->SetParameter(parameter);
             init.globalSettings.push_back(camera);
         }});
    // Only the view is told of the destruction; the piece is still read from its tile in the
    // model.
    const auto destroy = [&](int x, int y) {
        Tile& tile = board->At(x, y);
        return view->OnDestroyEntity(tile, *tile.Piece(), false);
    };
    auto inside = destroy(0, 0);
    // The camera's y range is 0 to 1, so (0, 3) is off it while (0, 0) is on it. Off camera the
    // task is finished on return and the view is already unlisted, without a frame in between.
    auto outside = destroy(0, 3);
    EXPECT_FALSE(inside.IsDone());  // it shrinks first
    EXPECT_TRUE(outside.IsDone());
    EXPECT_EQ(ViewOf(0, 3), nullptr);
    Frames(20);
    EXPECT_TRUE(inside.IsDone());
    EXPECT_EQ(ViewOf(0, 0), nullptr);
}

}  // namespace
