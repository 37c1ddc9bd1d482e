/*
 * Checks how lock and blocker views turn a durability into sprites, level children and effects,
 * and how long their hits take. A test makes a view from one entity, then passes OnHit a second
 * entity that already has the lower durability, so the view has to draw from the argument and not
 * from what it was made with. Some hits finish at once and others hold their task for a while,
 * which the tests tell apart by stepping time between two checks. Two tiles are shared, one empty
 * and one holding a piece, because the slime's look depends on what lies under it.
 */
#include "custom/view/locks/lock_views.h"

#include <gtest/gtest.h>

#include "custom/rules/entities/obstacles.h"
#include "custom/view/support/entity_view_scene.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace custom::view;
using kestrova::DrawMode;
using kestrova::HitType;
using Names = std::set<std::string>;

class LockViewsTest : public view_test::EntityViewScene {
  protected:
    test::Board board = test::Board::Build({". ."});
    kestrova::Tile& tile = board.At(0, 0);
    kestrova::Tile& heldTile = board.At(1, 0);
    // The constructor body runs after the members are initialised, so heldTile already refers to a
    // cell of the built board.
    LockViewsTest() { heldTile.AddEntity(host::MakeRef<kestrova::CapturePiece>()); }
};

TEST_F(LockViewsTest, SlimeDrawsItsBackAndFrontByLevelAndClingsToAHeldPiece) {
    struct Case {
        int durability;
        bool overPiece;
        const char* back;
        const char* front;
    };
    // Level 1 is where the tile matters: the front ends in "_duck" over a held piece and in
    // "_block" without one. At 2 and 5 the front is named by its level even over a held piece. The
    // back sprite is the same for levels 1 and 2.
    const Case cases[] = {{1, false, "slime_step1", "slime_step1_block"},
                          {1, true, "slime_step1", "slime_step1_duck"},
                          {2, true, "slime_step1", "slime_step2"},
                          {3, false, "", "slime_step3"},
                          {5, true, "", "slime_step5"},
                          {6, false, "", ""},
                          {0, false, "", ""}};
    for (const auto& c : cases) {
        auto lock = host::MakeRef<custom::CustomCaptureLock>(c.durability);
        auto& view = Make<CustomCaptureLockView>(c.overPiece ? &heldTile : &tile, *lock);
        EXPECT_EQ(SpriteOf(view.backSprite.Get()), c.back) << c.durability << " " << c.overPiece;
        EXPECT_EQ(SpriteOf(view.frontSprite.Get()), c.front) << c.durability << " " << c.overPiece;
        view.DestroySelf();
    }
}

TEST_F(LockViewsTest, EachHitOfTheSlimePlaysItsLayersSplashAndHoldsTheTile) {
    struct Case {
        int durabilityAfter;
        bool overPiece;
        const char* effect;
    };
    // The durability is the one left after the hit, and the effect is numbered by the layer just
    // broken, one higher: 4 left plays "CrashSlime05", 1 left plays "CrashSlime02". With 0 left
    // the name depends on whether the tile holds a piece.
    const Case cases[] = {{4, false, "CrashSlime05"},
                          {1, false, "CrashSlime02"},
                          {0, true, "CrashSlimeDuck"},
                          {0, false, "CrashSlimeBlock"}};
    for (const auto& c : cases) {
        kestrova::Tile& on = c.overPiece ? heldTile : tile;
        auto lock = host::MakeRef<custom::CustomCaptureLock>(c.durabilityAfter);
        auto& view = Make<CustomCaptureLockView>(&on, *lock);
        // Effects of earlier rows may still be in play, so the test compares with a count taken
        // just before the hit.
        const std::size_t before = EffectsOf(c.effect);
        auto hit = view.OnHit(*playView, on, *lock, HitType::MATCH);
        EXPECT_EQ(EffectsOf(c.effect), before + 1) << c.effect;
        // The task stays open at first and is done 0.15 s later; this wait is the hold on the
        // tile.
        EXPECT_FALSE(hit.IsDone());
        Seconds(0.15);
        EXPECT_TRUE(hit.IsDone());
        view.DestroySelf();
    }
}

TEST_F(LockViewsTest, LevelChildrenShowTheDurabilityAfterEachHit) {
    struct Case {
        int durability;
        Names movableCapture, movableMatch, unmovableMatch, passThrough;
    };
    // The movable capture lock stacks its children: 3 shows "1", "1_over", "2" and "3" together.
    // The other views show just the child of the current level, and none once the durability
    // passes their highest: 2 for the movable match lock, 1 for the unmovable one, 3 for the
    // pass-through pair.
    const Case cases[] = {
        {0, {}, {}, {}, {}},
        {1, {"1", "1_over"}, {"1"}, {"1"}, {"1"}},
        {2, {"1", "1_over", "2"}, {"2"}, {}, {"2"}},
        {3, {"1", "1_over", "2", "3"}, {}, {}, {"3"}},
        {4, {"1", "1_over", "2", "3", "4"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        auto ice = host::MakeRef<custom::CustomMovableCaptureLock>(c.durability);
        auto chains = host::MakeRef<kestrova::MovableMatchLock>(c.durability);
        auto pin = host::MakeRef<kestrova::UnmovableMatchLock>(c.durability);
        auto vines = host::MakeRef<kestrova::PassThroughMatchLock>(c.durability);
        auto jelly = host::MakeRef<kestrova::PassThroughBlocker>(c.durability);
        auto& iceView = Make<CustomMovableCaptureLockView>(&tile, *ice);
        auto& chainView = Make<CustomMovableMatchLockView>(&tile, *chains);
        auto& pinView = Make<CustomUnmovableMatchLockView>(&tile, *pin);
        auto& vineView = Make<CustomPassThroughMatchLockView>(&tile, *vines);
        auto& jellyView = Make<CustomPassThroughBlockerView>(&tile, *jelly);
        EXPECT_EQ(Shown(iceView.GetNode()), c.movableCapture) << c.durability;
        EXPECT_EQ(Shown(chainView.GetNode()), c.movableMatch) << c.durability;
        EXPECT_EQ(Shown(pinView.GetNode()), c.unmovableMatch) << c.durability;
        EXPECT_EQ(Shown(vineView.GetNode()), c.passThrough) << c.durability;
        EXPECT_EQ(Shown(jellyView.GetNode()), c.passThrough) << c.durability;
        // The casts give the braced list a single element type, without which the loop would not
        // compile. All five views stand on the same tile, so they go back before the next row
        // makes its own.
        for (CustomEntityView* view :
             {static_cast<CustomEntityView*>(&iceView), static_cast<CustomEntityView*>(&chainView),
              static_cast<CustomEntityView*>(&pinView), static_cast<CustomEntityView*>(&vineView),
              static_cast<CustomEntityView*>(&jellyView)})
            view->DestroySelf();
    }
}

TEST_F(LockViewsTest, AMatchLockHoldsALostLevelAndShrinksAwayOnItsLast) {
    auto chains = host::MakeRef<kestrova::MovableMatchLock>(2);
    auto& view = Make<CustomMovableMatchLockView>(&tile, *chains);
    EXPECT_EQ(Shown(view.GetNode()), Names{"2"});

    // A separate lock plays the state after the hit, which leaves the first one at 2 for use again
    // at the end.
    auto one = host::MakeRef<kestrova::MovableMatchLock>(1);
    auto hit = view.OnHit(*playView, tile, *one, HitType::MATCH);
    EXPECT_EQ(Shown(view.GetNode()), Names{"1"});
    // The two steps bracket the hold: still running at 0.2 s, over by 0.35 s.
    Seconds(0.2);
    EXPECT_FALSE(hit.IsDone());
    Seconds(0.15);
    EXPECT_TRUE(hit.IsDone());

    // The last level stays drawn while the lock shrinks to nothing.
    auto none = host::MakeRef<kestrova::MovableMatchLock>(0);
    auto last = view.OnHit(*playView, tile, *none, HitType::MATCH);
    // Durability 0 has no child of its own, so redrawing by level would blank the lock before it
    // could be seen shrinking.
    EXPECT_EQ(Shown(view.GetNode()), Names{"1"});
    Seconds(0.35);
    EXPECT_TRUE(last.IsDone());
    EXPECT_NEAR(view.GetNode().LocalScale().x, 0, 1e-5);

    // A reused view starts whole again.
    auto& again = Make<CustomMovableMatchLockView>(&tile, *chains);
    EXPECT_FLOAT_EQ(again.GetNode().LocalScale().x, 1);
}

TEST_F(LockViewsTest, VinesTornAwayAndIceMeltingKeepTheirLastLook) {
    auto vines = host::MakeRef<kestrova::PassThroughMatchLock>(1);
    auto& vineView = Make<CustomPassThroughMatchLockView>(&tile, *vines);
    auto gone = host::MakeRef<kestrova::PassThroughMatchLock>(0);
    auto torn = vineView.OnHit(*playView, tile, *gone, HitType::MATCH);
    // Unlike the movable match lock, torn vines do not hold the board: the task is done on return,
    // with the effect already started and child "1" still shown.
    EXPECT_TRUE(torn.IsDone());
    EXPECT_EQ(EffectsOf("Crash_wire"), 1u);
    EXPECT_EQ(Shown(vineView.GetNode()), Names{"1"});

    auto ice = host::MakeRef<custom::CustomMovableCaptureLock>(3);
    auto& iceView = Make<CustomMovableCaptureLockView>(&tile, *ice);
    auto two = host::MakeRef<custom::CustomMovableCaptureLock>(2);
    EXPECT_TRUE(iceView.OnHit(*playView, tile, *two, HitType::MATCH).IsDone());
    // Going from 3 to 2 takes away child "3" and leaves the stack below it. The extra parentheses
    // keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Shown(iceView.GetNode()), (Names{"1", "1_over", "2"}));
}

TEST_F(LockViewsTest, ACageBreaksWithSoundAndShardsUnlessTheBoardSaysNot) {
    auto cage = host::MakeRef<custom::CustomBlockerLock>(1);
    auto& view = Make<CustomBlockerLockView>(&tile, *cage);
    EXPECT_FLOAT_EQ(view.GetNode().LocalPosition().z, -0.9f);
    EXPECT_FALSE(view.HasGainAnimation(&tile, cage.Get()));
    // The silent call comes first, so that a count of 0 proves the flag held the effect back; the
    // second call then brings it to 1.
    EXPECT_TRUE(view.OnDestroyEntity(*playView, true).IsDone());
    EXPECT_EQ(EffectsOf("CrashIce1st"), 0u);
    EXPECT_TRUE(view.OnDestroyEntity(*playView, false).IsDone());
    EXPECT_EQ(EffectsOf("CrashIce1st"), 1u);
}

TEST_F(LockViewsTest, AWireCageShowsItsLevelAndKeepsTheLastOneOutsideItsRange) {
    auto cage = host::MakeRef<custom::CustomFixedChangeableLock>(3);
    auto& view = Make<CustomFixedChangeableLockView>(&tile, *cage);
    EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), "wire_cage3");
    auto two = host::MakeRef<custom::CustomFixedChangeableLock>(2);
    EXPECT_TRUE(view.OnHit(*playView, tile, *two, HitType::MATCH).IsDone());
    EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), "wire_cage2");
    EXPECT_EQ(EffectsOf("Crash_cage"), 1u);
    // No sprite belongs to durability 0, so the view keeps "wire_cage2" from the hit before.
    auto zero = host::MakeRef<custom::CustomFixedChangeableLock>(0);
    EXPECT_TRUE(view.OnHit(*playView, tile, *zero, HitType::MATCH).IsDone());
    EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), "wire_cage2");
    EXPECT_TRUE(view.OnAchieveMission(*playView, {}, &tile, cage.Get()).IsDone());

    // The engine's fixed match lock is drawn by the same view.
    auto matchLock = host::MakeRef<kestrova::FixedMatchLock>(1);
    // The view accepts a lock of another class and still picks its sprite by durability, here 1.
    auto& shared = Make<CustomFixedChangeableLockView>(&tile, *matchLock);
    EXPECT_EQ(SpriteOf(shared.spriteRenderer.Get()), "wire_cage1");
}

}  // namespace
