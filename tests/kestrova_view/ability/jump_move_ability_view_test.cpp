/*
 * Plays boss jumps on a small loaded board and checks how long they take, where the boss passes
 * the screen edges and where its view ends up. A recording subclass notes world positions and then
 * hands over to the real tweens, so the slides still run. The fixture builds the ability, steps
 * frames until the prepare phase is done and only then starts the run phase. Frame counts,
 * released tiles and recorded positions gather in one bundle that the tests read afterwards.
 */
#include "kestrova_view/ability/jump_move_ability_view.h"

#include <gtest/gtest.h>

#include "kestrova/model/tile.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

// Writes down where the boss is sent out to and where it comes in from, in world space.
class RecordingJump : public JumpMoveAbilityView {
  public:
    // destPos is local to the node's parent, so the parent's transform turns it into world space;
    // without a parent the two are the same.
    host::Task<> CreateMoveOutTween(host::Node& transform, glm::vec3 destPos) override {
        outTo = transform.Parent() ? transform.Parent()->TransformPoint(destPos) : destPos;
        return JumpMoveAbilityView::CreateMoveOutTween(transform, destPos);
    }
    host::Task<> CreateMoveInTween(host::Node& transform, glm::vec3 destPos) override {
        // Read before the base call, while the node still stands at the start of the slide.
        inFrom = transform.WorldPosition();
        return JumpMoveAbilityView::CreateMoveInTween(transform, destPos);
    }
    // Both stay zero until the matching tween is made, and a later jump with the same view
    // overwrites them.
    glm::vec3 outTo{0}, inFrom{0};
};

class JumpViews : public ViewScene {
  protected:
    // What one jump needs and what it leaves behind. Play adds to the counters and to released
    // without clearing them, so a Jump that is played again carries on from the old values, and
    // its plays share the limit of 300 frames.
    struct Jump {
        host::Ref<Entity> boss;
        host::Ref<RecordingJump> jumpView = host::MakeRef<RecordingJump>();
        host::Ref<JumpMoveAbility> ability;
        std::vector<Tile*> released;
        int prepareFrames = 0;
        int runFrames = 0;
    };

    // Fills in the boss only when the test has not set one: the start tile's piece, or a new piece
    // when there is no start tile. A boss set beforehand is kept, whatever stands on the tile.
    void Attach(Jump& jump, Tile* from, Tile& to, Direction initial, Direction newMove) {
        if (!jump.boss)
            jump.boss =
                from ? host::Ref<Entity>(from->Piece()) : host::MakeRef<test::TestPiece>(ColorIndex(2));
        JumpMoveData data(jump.boss, host::Ref<Tile>(from), host::Ref<Tile>(&to), initial, newMove);
        jump.ability = host::MakeRef<JumpMoveAbility>(data, host::Ref<Ability>(), host::Ref<Ability>(),
                                                      jump.jumpView.Get());
    }
    // Runs the view's two phases as the jump ability does, counting the frames of each.
    void Play(Jump& jump, Tile* from, Tile& to, Direction initial, Direction newMove) {
        Attach(jump, from, to, initial, newMove);
        const TileList fromTiles = from ? TileList{host::Ref<Tile>(from)} : TileList{};
        host::Task<> prepare = jump.jumpView->OnPrepareAbility(
            *view, *jump.ability, {}, fromTiles, [&jump](Tile& tile) { jump.released.push_back(&tile); });
        // The limit keeps a task that never ends from hanging the test. A phase that is done on
        // return adds no frames.
        for (; !prepare.IsDone() && jump.prepareFrames < 300; ++jump.prepareFrames)
            Frame();
        host::Task<> run = jump.jumpView->OnRun(*view, *jump.ability, fromTiles, {host::Ref<Tile>(&to)});
        for (; !run.IsDone() && jump.runFrames < 300; ++jump.runFrames)
            Frame();
        EXPECT_FALSE(run.IsFaulted());
    }

    // The screen's edges in world space, from the camera.
    struct Edges {
        float left, right, bottom, top;
    };
    // halfHeight is half the visible height in world units, and the screen's aspect ratio gives
    // the half width: 5 on a 1080 by 1920 screen makes 5 * 1080 / 1920 = 2.8125. A main camera has
    // to exist by then.
    Edges ScreenEdges() {
        auto& renderer = app.Service<host::render::RenderSystem>();
        const auto* camera = renderer.MainCamera();
        const float half = camera->halfHeight;
        const float halfWidth = half * static_cast<float>(renderer.ScreenWidth()) / renderer.ScreenHeight();
        const glm::vec3 centre = camera->GetNode().WorldPosition();
        return {centre.x - halfWidth, centre.x + halfWidth, centre.y - half, centre.y + half};
    }
};

TEST_F(JumpViews, EachKindOfJumpTakesItsTimeAndEndsListedInTheLandingTile) {
    struct Case {
        const char* name;
        bool spawn;
        Direction initial, newMove;
        int frames;  // half a second for each slide
    };
    const Case cases[] = {
        {"normal", false, Direction::RIGHT, Direction::NONE, 30},
        {"change of direction", false, Direction::LEFT, Direction::RIGHT, 60},
        {"new spawn", true, Direction::DOWN, Direction::DOWN, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"R G B", "G B R"});
        Jump jump;
        // A null start tile makes this a spawn, and Attach then creates the boss itself.
        Tile* from = c.spawn ? nullptr : &board->At(0, 0);
        Play(jump, from, board->At(2, 1), c.initial, c.newMove);
        EXPECT_EQ(jump.prepareFrames, 0);
        EXPECT_EQ(jump.released.size(), c.spawn ? 0u : 1u);  // the start tile is free again
        EXPECT_NEAR(jump.runFrames, c.frames, 2);
        EntityView* landed = TileAt(2, 1).GetEntityView(*jump.boss);
        // Fatal, because the lines below use the view.
        ASSERT_NE(landed, nullptr);
        EXPECT_TRUE(landed->GetNode().IsChildOf(TileAt(2, 1).GetNode()));
        EXPECT_NEAR(glm::distance(landed->GetNode().WorldPosition(), TileAt(2, 1).GetNode().WorldPosition()),
                    0, 1e-3);
        if (from) EXPECT_EQ(TileAt(0, 0).GetEntityView(*jump.boss), nullptr);
        // Leaving inside the loop lets the next case load its own board and shows that this case
        // kept no pooled view.
        Leave();
        EXPECT_EQ(ViewsInUse(), 0u);
    }
}

TEST_F(JumpViews, TheBossLeavesAndComesBackBeyondTheScreenEdges) {
    Load({"R G B", "G B R"});
    // Measured once, so the camera has to stay in place for all the jumps below.
    const Edges edges = ScreenEdges();
    struct Case {
        Direction direction;
        // A pointer to member lets a table row name its edge. With the bottom edge at -8, the down
        // row expects -8 - 5 = -13.
        float Edges::* edge;
        float beyond;  // signed: how far past the edge
        bool alongX;
    };
    // Out in the old direction; down goes twice as far.
    const Case out[] = {
        {Direction::DOWN, &Edges::bottom, -5.0f, false},
        {Direction::LEFT, &Edges::left, -2.5f, true},
        {Direction::UP, &Edges::top, 2.5f, false},
        {Direction::RIGHT, &Edges::right, 2.5f, true},
    };
    // One Jump serves all four exits, so the same boss keeps jumping from where it last landed:
    // row 0, 1, 0, 1 and back to 0.
    Jump boss;
    boss.boss = host::Ref<Entity>(board->At(1, 0).Piece());
    Tile* at = &board->At(1, 0);
    for (const Case& c : out) {
        // The boss comes back on the other row each time.
        Tile* to = &board->At(1, at->Y() == 0 ? 1 : 0);
        Play(boss, at, *to, c.direction, Direction::LEFT);
        const float reached = c.alongX ? boss.jumpView->outTo.x : boss.jumpView->outTo.y;
        EXPECT_NEAR(reached, edges.*c.edge + c.beyond, 1e-3) << static_cast<int>(c.direction);
        at = to;
    }
    // In from the side the new direction comes from; up comes from twice as far below.
    const Case in[] = {
        {Direction::UP, &Edges::bottom, -5.0f, false},
        {Direction::DOWN, &Edges::top, 2.5f, false},
        {Direction::LEFT, &Edges::right, 2.5f, true},
        {Direction::RIGHT, &Edges::left, -2.5f, true},
    };
    for (const Case& c : in) {
        // A new Jump with no start tile for each direction, so inFrom belongs to this case alone.
        Jump jump;
        Play(jump, nullptr, board->At(0, 1), c.direction, c.direction);
        const float from = c.alongX ? jump.jumpView->inFrom.x : jump.jumpView->inFrom.y;
        EXPECT_NEAR(from, edges.*c.edge + c.beyond, 1e-3) << static_cast<int>(c.direction);
    }
}

TEST_F(JumpViews, AJumpWhoseBossHasNoViewIsLoggedAndEndsNormally) {
    Load({"R G B", "G B R"});
    Jump jump;
    jump.boss = host::MakeRef<test::TestPiece>(ColorIndex(1));  // on no tile view
    // Attach without Play, because the phases are called by hand here with empty lists and no
    // callback.
    Attach(jump, &board->At(0, 0), board->At(1, 0), Direction::RIGHT, Direction::NONE);
    EXPECT_TRUE(jump.jumpView->OnPrepareAbility(*view, *jump.ability, {}, {}, {}).IsDone());
    host::Task<> run = jump.jumpView->OnRun(*view, *jump.ability, {}, {});
    // Done without a single frame: there is nothing to slide.
    EXPECT_TRUE(run.IsDone());
    EXPECT_FALSE(run.IsFaulted());
    // One error for both phases together, not one for each.
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
