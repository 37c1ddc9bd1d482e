// The tile view's lists of entity views: hiding, detaching, forwarding, per-frame steps.

#include "kestrova_view/board/tile_view.h"

#include <gtest/gtest.h>

#include "kestrova/model/tile.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

// Records its steps and hits; fails its step while `failStep` is set.
class StepCounter : public EntityView {
  public:
    void BeforeGameUpdate(IGameController&, PlayGameView&, TileView&) override {
        // Throws before counting, so a failed step leaves `steps` as it was. The late step has no
        // such switch; if it does not run, the tile skipped it.
        if (failStep) throw std::runtime_error("step failed");
        ++steps;
    }
    void BeforeGameUpdateLate(IGameController&, PlayGameView&, TileView&) override { ++lateSteps; }
    // Returns a finished task, so awaiting a hit on a counter costs no frames.
    host::Task<> OnHit(PlayGameView&, Tile&, Entity&, HitType) override {
        ++hits;
        return host::Task<>::Done();
    }
    void OnMatch(PlayGameView&, Tile&, Tile&) override { ++matches; }
    int steps = 0, lateSteps = 0, hits = 0, matches = 0;
    bool failStep = false;
};

class TileViews : public ViewScene {
  protected:
    // Call this before the views are drawn. A view made from the earlier template is no
    // StepCounter, and the reference cast in Counter would throw std::bad_cast for it.
    void UseCounters(const char* item) {
        foundation::Pool::UnregisterPool(item);
        foundation::Pool::RegisterPool(item, {item, [item] {
                                                  host::Ref<host::Node> node = host::Node::Create(item);
                                                  node->AddComponent<StepCounter>();
                                                  return node;
                                              }});
    }
    StepCounter& Counter(const EntityView& view) {
        return dynamic_cast<StepCounter&>(const_cast<EntityView&>(view));
    }
    // A tile view holding three extra views of its own making.
    EntityViewList Three(TileView& tileView) {
        EntityViewList made;
        for (int i = 0; i < 3; ++i) {
            auto piece = host::MakeRef<test::TestPiece>(ColorIndex(i));
            // These pieces stand on no tile, so the fixture holds them for as long as the views
            // refer to them.
            keep.push_back(piece);
            EntityView* view = ViewFactory::CreateEntityView(board->controller.Get(), nullptr, *piece,
                                                             DrawMode::GAME, Layer::END);
            tileView.AddEntityView(*view, false);
            made.emplace_back(view);
        }
        return made;
    }
    // Owns the entities made by hand. Its indices match those of the list Three returns only if
    // nothing was kept before, as in the detaching test; in the hiding test the floor entity comes
    // first.
    EntityList keep;
};

TEST_F(TileViews, HiddenViewsComeBackAfterTheVisibleOnesAndMissOnlyTheListWideEvents) {
    UseCounters("TestPiece");
    // Both tiles start empty, so the lists hold just what the test adds.
    Load({". ."});
    TileView& tile = TileAt(0, 0);
    // A floor entity below the piece layer stays when the pieces above it hide.
    auto floor = host::MakeRef<test::TestSpread>();
    keep.push_back(floor);
    EntityView* floorView =
        ViewFactory::CreateEntityView(board->controller.Get(), nullptr, *floor, DrawMode::GAME, Layer::END);
    tile.AddEntityView(*floorView, false);
    const EntityViewList extra = Three(tile);
    auto hide = tile.HideEntityViews(HideReason::BOSS_MOVE);
    EXPECT_FALSE(hide.IsDone());
    Frames(20);
    EXPECT_TRUE(hide.IsDone());
    // The views are listed as hidden in the order they had while visible, which is what lets them
    // come back in that order.
    EXPECT_EQ(tile.HiddenViews(), extra);
    ASSERT_EQ(tile.VisibleViews().size(), 1u);
    for (const auto& view : extra)
        EXPECT_FALSE(view->GetNode().IsActiveSelf());

    // Still found and hit, but not matched, moved or stepped.
    EXPECT_EQ(tile.GetEntityView(*extra[1]->entity), extra[1].Get());
    Run(tile.OnHitEntity(*view, board->At(0, 0), *extra[1]->entity, HitType::MATCH));
    EXPECT_EQ(Counter(*extra[1]).hits, 1);
    tile.OnMatch(*view, board->At(0, 0), board->At(0, 0));
    // Runs the step of the whole board, this tile included, so a count of zero means the hidden
    // view was passed over.
    view->BeforeGameUpdate();
    EXPECT_EQ(Counter(*extra[1]).matches, 0);
    EXPECT_EQ(Counter(*extra[1]).steps, 0);
    EXPECT_EQ(tile.GetCanMoveEntityView(), (EntityViewList{host::Ref<EntityView>(floorView)}));

    // The lists are put right at once, before the views have finished appearing. The floor view
    // never left, so it stays first and the three others are appended behind it.
    auto restore = tile.RestoreHideEntityViews(HideReason::BOSS_MOVE);
    EXPECT_TRUE(tile.HiddenViews().empty());
    EXPECT_EQ(tile.VisibleViews(),
              (EntityViewList{host::Ref<EntityView>(floorView), extra[0], extra[1], extra[2]}));
    Frames(20);
    EXPECT_TRUE(restore.IsDone());
    // Hiding and restoring animate the views, so the full scale has to be back once the task is
    // done.
    EXPECT_EQ(extra[2]->GetNode().LocalScale(), glm::vec3(1));
    // With nothing hidden under this reason there is nothing to wait for, and the task is finished
    // on return.
    EXPECT_TRUE(tile.RestoreHideEntityViews(HideReason::BOSS_MOVE).IsDone());
}

TEST_F(TileViews, AFailingStepEndsOnlyItsOwnTileForThatFrame) {
    UseCounters("TestPiece");
    Load({"R G", "B Y"});
    StepCounter& failing = Counter(*TileAt(0, 0).VisibleViews().front());
    failing.failStep = true;
    // The exception is caught per tile and does not leave this call. The neighbours at (1, 0) and
    // (1, 1) get both of their passes, and the failure shows up only in the log.
    view->BeforeGameUpdate();
    EXPECT_EQ(failing.lateSteps, 0);  // the tile's second pass was skipped
    EXPECT_EQ(Counter(*TileAt(1, 0).VisibleViews().front()).steps, 1);
    EXPECT_EQ(Counter(*TileAt(1, 1).VisibleViews().front()).lateSteps, 1);
    EXPECT_TRUE(log.Contains("UpdateMove EXCEPTION"));
}

TEST_F(TileViews, AMultiTileEntityStepsOnceFromItsRootButRunsItsLateStepOnEveryTile) {
    UseCounters("TestRectBlocker");
    Load({"Q .", ". ."});
    StepCounter& rect = Counter(*TileAt(0, 0).VisibleViews().front());
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(TileAt(x, y).GetEntityView(*rect.entity), &rect);
    // All four tiles list the same view. The early step is taken for the root tile alone, giving
    // 1, and the late step once for each of the 2 x 2 tiles, giving 4.
    view->BeforeGameUpdate();
    EXPECT_EQ(rect.steps, 1);
    EXPECT_EQ(rect.lateSteps, 4);
}

TEST_F(TileViews, DetachedViewsLeaveTheListAndTheReusedResultIsOverwritten) {
    Load({"R ."});
    TileView& tile = TileAt(0, 0);
    TileView& other = TileAt(1, 0);
    const EntityViewList extra = Three(tile);
    // The result is a reference to a list the tile view reuses. It has to be read or passed on
    // before the next call that fills the same list.
    const EntityViewList& detached = tile.DetachEntityViews({keep[0], keep[2]});
    ASSERT_EQ(detached.size(), 2u);
    EXPECT_EQ(detached[0], extra[0]);
    // The tile listed four views, its own R and the three extras, so two are left.
    EXPECT_EQ(tile.VisibleViews().size(), 2u);
    other.AddEntityViews(detached);
    EXPECT_EQ(other.VisibleViews().size(), 2u);
    // From here on `detached` no longer names the two moved views. The checks below use `extra`,
    // which is a separate copy.
    tile.GetCanMoveEntityView();
    EXPECT_EQ(&tile.GetCanMoveEntityView(), &detached);  // one reused list
    // Destroying what a tile view does not list leaves it alone; the rest go back to the pool.
    tile.DestroyEntityView(*extra[0]);
    // This view is now listed by the other tile, so the first tile's request to destroy it must
    // have had no effect.
    EXPECT_TRUE(extra[0]->IsAlive());
    other.DestroyAllEntityViews();
    EXPECT_FALSE(extra[0]->IsAlive());
    EXPECT_TRUE(other.VisibleViews().empty());
}

}  // namespace
