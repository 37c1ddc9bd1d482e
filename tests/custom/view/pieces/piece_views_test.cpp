/*
 * Draws views of pieces, creators, jelly, lamps, rolls and climbers, and compares their sprites,
 * active nodes, transforms and effects with the state of the rule entity. A test sets up the
 * entity, has Make bind a view to a tile or to none in some draw mode, then changes the entity and
 * calls the view's hooks by hand. The tasks those hooks return show whether a caller would have to
 * wait. DestroySelf gives a view's object back for reuse, so some tests make a second view to see
 * what carries over. The first two tests walk whole tables and also demand an empty error log.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/view/creators/creator_views.h"
#include "custom/view/goals/goal_views.h"
#include "custom/view/growth/grow_views.h"
#include "custom/view/pieces/fly_away_piece_view.h"
#include "custom/view/pieces/piece_view_setup.h"
#include "custom/view/pieces/rect_piece_views.h"
#include "custom/view/shaped/shaped_views.h"
#include "custom/view/support/entity_view_scene.h"
#include "host/animation/animator_component.h"
#include "host/text/label.h"
#include "kestrova/abilities/spread_abilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/support/board_fixture.h"
#include "support/log_capture.h"
#include "ui/effects/effect_handler.h"

namespace {

using namespace custom::view;
using custom::CustomColorIndex;
using kestrova::ColorIndex;
using kestrova::Direction;
using kestrova::DrawMode;

// The catalogue walk takes its modes from this list, so a mode added to the enum joins the walk
// only once it is added here.
constexpr DrawMode kAllModes[] = {DrawMode::GAME, DrawMode::EDITOR, DrawMode::EDITOR_FOR_PLACEMENT,
                                  DrawMode::MISSION, DrawMode::MISSION_FOR_PLACEMENT};

class PieceViewTest : public view_test::EntityViewScene {
  protected:
    // A renderer counts only while it holds a sprite, so a node whose renderers are all empty
    // still comes out as zero.
    static int DrawnSprites(const host::Node& node) {
        int drawn = 0;
        for (auto* renderer : node.GetComponentsInChildren<host::render::SpriteRenderer>(false))
            drawn += renderer->sprite ? 1 : 0;
        return drawn;
    }
    // Reads the node's own turn without its parents'. The angle comes back between -180 and 180,
    // so a turn of 270 reads as -90 and callers have to compare with that in mind.
    static float ZDegrees(const host::Node& node) {
        return glm::degrees(glm::eulerAngles(node.LocalRotation()).z);
    }

    // It lives as long as the fixture, so errors logged while a view is being made count as well
    // as those logged by later calls.
    test::LogCapture log;
};

// Every kind of the game's catalogue that these views draw shows something in each draw mode, from
// sprites the atlases hold. The creator over a column is the one kind that shows nothing in play.
TEST_F(PieceViewTest, EveryCatalogueKindDrawsInEveryMode) {
    custom::CustomGameInitializer initializer;
    // The view table decides which kinds are walked; catalogue kinds without a row in it are
    // skipped below.
    std::set<std::string> mine;
    for (const auto& row : PieceViewPrefabs())
        mine.insert(row.entityClass);
    int walked = 0;
    for (const auto& [index, prototype] : initializer.EntityTemplates()) {
        const std::string item = kestrova::view::ViewFactory::ItemName(*prototype);
        if (!mine.contains(item)) continue;
        ++walked;
        // The views draw a clone, which leaves the catalogue's own prototype out of the test.
        host::Ref<kestrova::Entity> entity = prototype->Clone();
        // The palette's changer has no direction; a placed one has.
        if (item == "ClimberChanger") entity = host::MakeRef<kestrova::ClimberChanger>(Direction::LEFT);
        for (DrawMode mode : kAllModes) {
            auto& view = Make<CustomEntityView>(nullptr, *entity, mode);
            // Two frames pass before the count, so that sprites set during a view's first frames
            // are included.
            Frames(2);
            if (!(item == "DefaultCreator" && mode == DrawMode::GAME))
                EXPECT_GT(DrawnSprites(view.GetNode()), 0) << item << " in mode " << static_cast<int>(mode);
            view.DestroySelf();
        }
    }
    // Without this floor, item names that no longer match the table would skip every kind, and the
    // loop would pass having checked nothing.
    EXPECT_GE(walked, 15);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(PieceViewTest, EveryEffectTheViewsMakeIsInThePool) {
    for (const char* name : PieceViewEffects()) {
        auto* effect = ui::EffectHandler::CreateEffect(name, nullptr, "play");
        // The assertion ends the test at a missing effect, because the next line dereferences the
        // pointer.
        ASSERT_NE(effect, nullptr) << name;
        effect->DestroyEffect();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// ---- paper plane

TEST_F(PieceViewTest, PlaneFaceShowsWhatItBringsOnArrival) {
    struct Case {
        host::Ref<kestrova::Ability> arrival;
        const char* sprite;
    };
    // The colour stays GREEN throughout, so only the arrival ability can change the face: none
    // gives the plain plane, a line ability the line face and a rhombus bomb the bomb face.
    const Case cases[] = {
        {nullptr, "block_two_g"},
        {host::MakeRef<kestrova::RemoveLineWithSpreadAbility>(kestrova::LineDirection::HORIZONTAL,
                                                              CustomColorIndex::GREEN, true),
         "block_two_line_g"},
        {host::MakeRef<kestrova::RemoveRhombusBombWithSpreadAbility>(CustomColorIndex::GREEN, 1, true, true),
         "block_two_bomb_g"},
    };
    for (const Case& c : cases) {
        auto plane = host::MakeRef<custom::CustomFlyAwayPiece>(CustomColorIndex::GREEN, c.arrival);
        auto& view = Make<CustomFlyAwayPieceView>(nullptr, *plane);
        EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), c.sprite);
        EXPECT_NEAR(ZDegrees(view.GetNode()), 45, 0.01);
        view.DestroySelf();
    }
    auto plane = host::MakeRef<custom::CustomFlyAwayPiece>(CustomColorIndex::RED);
    // As a goal the plane trades its coloured face for an icon and stands at 90 degrees instead of
    // the 45 it has in play.
    auto& icon = Make<CustomFlyAwayPieceView>(nullptr, *plane, DrawMode::MISSION_FOR_PLACEMENT);
    EXPECT_EQ(SpriteOf(icon.spriteRenderer.Get()), "icon_goal_rocket");
    EXPECT_NEAR(ZDegrees(icon.GetNode()), 90, 0.01);
}

TEST_F(PieceViewTest, PlaneIdleGlowOnlyOnAFreeTileInPlay) {
    test::Board board = test::Board::Build({". ."});
    // Only the second tile is locked. Both play views draw the same plane, so the tile alone
    // accounts for the difference in glow.
    board.At(1, 0).AddEntity(host::MakeRef<kestrova::BlockerLock>(1));
    auto plane = host::MakeRef<custom::CustomFlyAwayPiece>(CustomColorIndex::RED);
    auto& free = Make<CustomFlyAwayPieceView>(&board.At(0, 0), *plane);
    EXPECT_TRUE(free.idleEffect->IsActiveSelf());
    EXPECT_FALSE(free.trailEffect->IsActiveSelf());
    auto& locked = Make<CustomFlyAwayPieceView>(&board.At(1, 0), *plane);
    EXPECT_FALSE(locked.idleEffect->IsActiveSelf());
    board.At(1, 0).RemoveEntity(kestrova::Layer::LOCK);
    // The lock is already off the tile when the view is told. No redraw comes in between, so this
    // call alone has to bring the glow on.
    locked.OnDestroyOtherEntity(board.At(1, 0), *plane);
    EXPECT_TRUE(locked.idleEffect->IsActiveSelf());
    // This is the same free tile that glows in play, so here the editor mode is what keeps the
    // glow off.
    auto& editor = Make<CustomFlyAwayPieceView>(&board.At(0, 0), *plane, DrawMode::EDITOR);
    EXPECT_FALSE(editor.idleEffect->IsActiveSelf());
}

TEST_F(PieceViewTest, PlaneHidesAndWaitsOnlyWhenItWasHit) {
    auto plane = host::MakeRef<custom::CustomFlyAwayPiece>(CustomColorIndex::RED);
    kestrova::Tile tile;
    auto& cleared = Make<CustomFlyAwayPieceView>(nullptr, *plane);
    // No hit came before, so the destroy call has nothing to wait for and leaves the picture
    // showing.
    EXPECT_TRUE(cleared.OnDestroyEntity(*playView, false).IsDone());
    EXPECT_TRUE(cleared.spriteRenderer->GetNode().IsActiveSelf());
    auto& hit = Make<CustomFlyAwayPieceView>(nullptr, *plane);
    // The hit itself is over at once, yet it changes what the destroy call does next: the picture
    // goes immediately and the task stays open, to be done within 0.35 s.
    EXPECT_TRUE(hit.OnHit(*playView, tile, *plane, kestrova::HitType::MATCH).IsDone());
    auto destroyed = hit.OnDestroyEntity(*playView, true);
    EXPECT_FALSE(destroyed.IsDone());
    EXPECT_FALSE(hit.spriteRenderer->GetNode().IsActiveSelf());
    Seconds(0.35);
    EXPECT_TRUE(destroyed.IsDone());
    // A new use starts shown, without its trail and unhit.
    hit.DestroySelf();
    // The view just given back had its picture hidden after a hit, and neither may carry over to
    // the next plane.
    auto& again = Make<CustomFlyAwayPieceView>(nullptr, *plane);
    EXPECT_TRUE(again.spriteRenderer->GetNode().IsActiveSelf());
    EXPECT_FALSE(again.hitted);
}

// ---- rectangles

TEST_F(PieceViewTest, RectanglesCentreTheirArtOverTheirTiles) {
    auto shelf = host::MakeRef<custom::CustomHitAllPiece>(5, 8, 2, 3);
    auto& game = Make<CustomHitAllPieceView>(nullptr, *shelf);
    host::Node* offset = game.GetNode().FindChild("RectOffset");
    // The art moves from the first tile's centre to the middle of the rectangle, by half of (size
    // - 1) tiles of 71 units: width 2 gives 0.5 * 71 = 35.5 and height 3 gives 1 * 71.
    EXPECT_EQ(offset->LocalPosition(), glm::vec3(0.5f * 71, 71, 0));
    EXPECT_EQ(offset->LocalScale(), glm::vec3(2, 3, 0));
    EXPECT_EQ(Shown(*offset).size(), 5u + 1);  // five gems and the case
    auto& palette = Make<CustomHitAllPieceView>(nullptr, *shelf, DrawMode::EDITOR_FOR_PLACEMENT);
    // The palette keeps the art at its plain scale instead of stretching it to 2 by 3.
    EXPECT_EQ(palette.GetNode().FindChild("RectOffset")->LocalScale(), glm::vec3(1));

    auto tree = host::MakeRef<kestrova::PermanentPieceSpreader>(2, 2);
    // Pieces are switched off from the front of the list as durability falls: with 2 of 4 left,
    // indices 0 and 1 are hidden while 2 and 3 still show.
    tree->SetDurability(2);
    auto& box = Make<CustomPermanentPieceSpreaderView>(nullptr, *tree);
    // The loop below indexes up to 3, so a wrong count has to stop the test here.
    ASSERT_EQ(box.pieces.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box.pieces[i]->IsActiveSelf(), i >= 2) << i;
}

TEST_F(PieceViewTest, PotionShelfBreaksOneBottlePerPointAndFallsApartAtZero) {
    auto rack = host::MakeRef<custom::CustomSpinHitPiece>(3, 8, 2, 2);
    kestrova::Tile tile;
    // This view shows eight bottles and is given back at once, so that the next one may receive an
    // object last used for a fuller shelf.
    auto& full =
        Make<CustomSpinHitPieceView>(nullptr, *host::MakeRef<custom::CustomSpinHitPiece>(8, 8, 2, 2));
    full.DestroySelf();
    // Reused for a shelf with fewer bottles: it appears as it stands, breaking nothing.
    auto& view = Make<CustomSpinHitPieceView>(nullptr, *rack);
    // A bottle count carried over from the earlier use would show up here as 8 - 3 = 5 crashes.
    EXPECT_EQ(EffectsOf("Crash_potion"), 0u);
    // The view breaks as many bottles as the durability has dropped since it last looked: from 3
    // to 2 is one crash, and the shelf itself stays whole.
    rack->SetDurability(2);
    EXPECT_TRUE(view.OnHit(*playView, tile, *rack, kestrova::HitType::ABILITY).IsDone());
    EXPECT_EQ(EffectsOf("Crash_potion"), 1u);
    EXPECT_EQ(EffectsOf("Crash_potionGroup"), 0u);
    // One hit takes the last two points, so two more bottles break and the count goes from 1 to 3.
    // Reaching zero adds the single group effect for the shelf.
    rack->SetDurability(0);
    EXPECT_TRUE(view.OnHit(*playView, tile, *rack, kestrova::HitType::ABILITY).IsDone());
    EXPECT_EQ(EffectsOf("Crash_potion"), 3u);
    EXPECT_EQ(EffectsOf("Crash_potionGroup"), 1u);
}

TEST_F(PieceViewTest, TreasureCentresOnTheBoardAndFitsItsIcon) {
    using Type = custom::CustomTreasurePiece::TYPE;
    auto chest = host::MakeRef<custom::CustomTreasurePiece>(Type::Small, 2, 3);
    auto& board = Make<CustomTreasurePieceView>(nullptr, *chest);
    EXPECT_EQ(board.rootTransform->LocalPosition(), glm::vec3(0.5f * 71, 71, 0));
    auto& icon = Make<CustomTreasurePieceView>(nullptr, *chest, DrawMode::MISSION_FOR_PLACEMENT);
    // The icon's root is scaled by one over the width and one over the height, here 1/2 and 1/3,
    // to bring a 2 by 3 chest down to one cell. The outer node then takes a factor that depends on
    // the type, 1.2 for Small and 1.3 for Big.
    EXPECT_EQ(icon.rootTransform->LocalScale(), glm::vec3(0.5f, 1.0f / 3, 0));
    EXPECT_EQ(icon.GetNode().LocalScale(), glm::vec3(1.2f));
    auto big = host::MakeRef<custom::CustomTreasurePiece>(Type::Big, 2, 2);
    EXPECT_EQ(
        Make<CustomTreasurePieceView>(nullptr, *big, DrawMode::MISSION_FOR_PLACEMENT).GetNode().LocalScale(),
        glm::vec3(1.3f));
}

TEST_F(PieceViewTest, PuzzlePictureByModeAndSize) {
    auto puzzle = host::MakeRef<custom::CustomPuzzle>(2, 1);
    struct Case {
        DrawMode mode;
        const char* sprite;
        bool text;
    };
    // In play and as a goal the size is part of the picture's name. The palette shows one general
    // icon instead, so it alone needs the text, which is width and height run together: 2 and 1
    // give "21".
    for (const Case& c : {Case{DrawMode::GAME, "img_rabbittoy2x1", false},
                          Case{DrawMode::EDITOR_FOR_PLACEMENT, "icon_layerpuzzle", true},
                          Case{DrawMode::MISSION_FOR_PLACEMENT, "img_rabbittoy2x1", false}}) {
        auto& view = Make<CustomPuzzleView>(nullptr, *puzzle, c.mode);
        EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), c.sprite);
        host::Node* size = view.GetNode().FindChild("size");
        EXPECT_EQ(size->IsActiveSelf(), c.text);
        if (c.text) EXPECT_EQ(size->GetComponent<host::text::Label>()->GetText(), "21");
        view.DestroySelf();
    }
}

TEST_F(PieceViewTest, TreasureGoalTurnsToItsExit) {
    auto goal = host::MakeRef<kestrova::TreasureGoal>(Direction::LEFT);
    auto& view = Make<CustomTreasureGoalView>(nullptr, *goal);
    EXPECT_EQ(view.center->LocalPosition(), glm::vec3(-42.8f, 0, 0));
    EXPECT_NEAR(ZDegrees(*view.center), -90, 0.01);
    auto diagonal = host::MakeRef<kestrova::TreasureGoal>(Direction::UP_LEFT);
    // The LEFT view is given back first, so that the diagonal one reuses its object. A diagonal
    // exit sets no place of its own, and the centre therefore stays where LEFT put it.
    view.DestroySelf();
    auto& kept = Make<CustomTreasureGoalView>(nullptr, *diagonal);
    EXPECT_EQ(kept.center->LocalPosition(), glm::vec3(-42.8f, 0, 0));  // the pooled object's last place
}

// ---- creators and spreaders

TEST_F(PieceViewTest, CreatorIconsTakeTheSelectedRowsInOrderWhileSlotsLast) {
    custom::CustomGameInitializer initializer;
    const auto& details = initializer.CreatorEntities();
    // Rows 0 to 5 are used below, so a shorter catalogue has to end the test here.
    ASSERT_GE(details.size(), 6u);
    auto creator = host::MakeRef<kestrova::CreatorPiece>(details);
    // This refers to the creator's own list, reached through a const parameter. Editing it in
    // place changes what the creator offers, and it must be filled before the view is made.
    auto& selections = const_cast<kestrova::CreatorParameter*>(
                           dynamic_cast<const kestrova::CreatorParameter*>(creator->GetParameter()))
                           ->creatorSelections;
    selections.clear();
    selections.emplace_back(details[0].entity, true);
    // Row 1 is left unselected on purpose. The icons close the gap, so the slots take rows 0, 2
    // and 3, slot 1 shows row 2, and the fourth slot stays off.
    selections.emplace_back(details[1].entity, false);
    selections.emplace_back(details[2].entity, true);
    selections.emplace_back(details[3].entity, true);
    auto& view = Make<CustomCreatorPieceView>(nullptr, *creator);
    ASSERT_EQ(view.selectionSprites.size(), 4u);
    // Three icons stand 0.15 apart and centred on zero; the positions follow from how many are
    // selected, not from the row numbers.
    const float xs[] = {-0.15f, 0, 0.15f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(view.selectionSprites[i]->GetNode().IsActiveSelf());
        EXPECT_NEAR(view.selectionSprites[i]->GetNode().LocalPosition().x, xs[i], 1e-5);
    }
    EXPECT_EQ(SpriteOf(view.selectionSprites[1].Get()), details[2].spriteName);
    EXPECT_FALSE(view.selectionSprites[3]->GetNode().IsActiveSelf());
    selections.emplace_back(details[4].entity, true);
    selections.emplace_back(details[5].entity, true);
    // Rows 0, 2, 3, 4 and 5 are now selected, five for four slots, so drawing stops at 4 and the
    // last row is left out.
    EXPECT_EQ(view.DrawSelections(details, selections), 4);
}

TEST_F(PieceViewTest, CreatorFacesItsTilesDropDirection) {
    custom::CustomGameInitializer initializer;
    auto creator = host::MakeRef<kestrova::CreatorPiece>(initializer.CreatorEntities());
    test::Board board = test::Board::Build({". ."});
    // Down is the direction the art faces unturned. Its 360 becomes 0 in the comparison, where
    // both sides are reduced to less than a full turn.
    for (auto [drop, degrees] : {std::pair{Direction::DOWN, 360.0f}, std::pair{Direction::RIGHT, 90.0f},
                                 std::pair{Direction::UP, 180.0f}, std::pair{Direction::LEFT, 270.0f}}) {
        board.At(0, 0).SetDropDirections({drop});
        auto& view = Make<CustomCreatorPieceView>(&board.At(0, 0), *creator);
        // Adding 720 makes the angle positive before the remainder is taken, since fmod keeps the
        // sign of its first argument: LEFT may read as -90, which gives 630 and then 270.
        const float z = std::fmod(ZDegrees(view.GetNode()) + 720, 360.0f);
        EXPECT_NEAR(z, std::fmod(degrees, 360.0f), 0.01) << static_cast<int>(drop);
        view.DestroySelf();
    }
}

TEST_F(PieceViewTest, BubbleSpawnerFacesTheMiddleAndClosesOnce) {
    test::Board board = test::Board::Build({". . . . . . . . ."});
    auto spreader = host::MakeRef<custom::CustomMissionEntitySpreader>(
        custom::CustomMissionEntitySpreader::DISPLAY_BUBBLE_SPAWNER,
        host::MakeRef<custom::CustomClimberPiece>(ColorIndex::RANDOM));
    // The spreader is never added to the board, so its controller has to be set by hand before a
    // view is made from it.
    spreader->controller = board.controller.Get();
    // The middle of the nine columns is x = 4. Column 3 lies left of it and is mirrored with a
    // negative x scale, column 5 is not, and the editor leaves even column 3 unmirrored.
    for (auto [x, mode, scale] :
         {std::tuple{3, DrawMode::GAME, -100.0f}, std::tuple{5, DrawMode::GAME, 100.0f},
          std::tuple{3, DrawMode::EDITOR, 100.0f}}) {
        auto& view = Make<CustomMissionEntitySpreaderView>(&board.At(x, 0), *spreader, mode);
        EXPECT_EQ(view.bubbleSpawnerCenter->LocalScale().x, scale) << x;
        view.DestroySelf();
    }
    auto& view = Make<CustomMissionEntitySpreaderView>(&board.At(3, 0), *spreader);
    // Closing is a flag on the rule entity, and the view takes it over at its next update.
    spreader->isClose = true;
    view.OnUpdate(&board.At(3, 0), *spreader, view_test::kAllLayers);
    EXPECT_TRUE(view.isClose);
    Frames(1);
    // Closed: more updates and hits leave the closed bottle as it is.
    view.OnUpdate(&board.At(3, 0), *spreader, view_test::kAllLayers);
    EXPECT_TRUE(view.OnHit(*playView, board.At(3, 0), *spreader, kestrova::HitType::MATCH).IsDone());
    auto* animator = view.bubbleSpawner->GetComponent<host::animation::AnimatorComponent>();
    EXPECT_EQ(animator->GetAnimator()->CurrentState(), "off");
}

// ---- jelly

TEST_F(PieceViewTest, JellySwellsInFromAFreeJellyNeighbour) {
    // (0, 0) holds jelly; (2, 0) holds jelly under a lock.
    test::Board board = test::Board::Build({". . ."});
    board.At(0, 0).AddEntity(host::MakeRef<custom::CustomGrowPiece>(1, 1));
    board.At(2, 0).AddEntity(host::MakeRef<custom::CustomGrowPiece>(1, 1));
    board.At(2, 0).AddEntity(host::MakeRef<kestrova::BlockerLock>(1));
    // This jelly is only handed to the view and never added to a tile, so (1, 0) stays empty on
    // the board throughout.
    auto made = host::MakeRef<custom::CustomGrowPiece>(1, 1);
    auto& view = Make<CustomGrowPieceView>(&board.At(1, 0), *made);
    host::CancellationSource cancel;
    auto grow = view.OnMakeEntity(board.At(1, 0), *made, kestrova::MakeEntityReason::GROW, cancel.Token());
    // The free jelly is on the left, so the new one swells towards the right. The locked jelly on
    // the other side must not count as a source.
    EXPECT_EQ(view.animator->GetAnimator()->CurrentState(), "right");
    EXPECT_FALSE(grow.IsDone());
    // The swell would go on by itself; cancelling its token ends the wait by the next frame.
    cancel.Cancel();
    Frames(1);
    EXPECT_TRUE(grow.IsDone());
    // No free neighbour: no swell and nothing to wait for.
    EXPECT_TRUE(view.OnMakeEntity(board.At(2, 0), *made, kestrova::MakeEntityReason::GROW, {}).IsDone());
}

TEST_F(PieceViewTest, JellyBlobJoinsItsJellyNeighbours) {
    // Row 0 is the bottom: the tile under test is (1, 0).
    test::Board board = test::Board::Build({". . .", ". . ."});
    auto put = [&](int x, int y) { board.At(x, y).AddEntity(host::MakeRef<custom::CustomGrowPiece>(1, 1)); };
    put(1, 0);
    put(1, 1);
    put(2, 0);
    put(2, 1);
    auto& view = Make<CustomGrowPieceView>(&board.At(1, 0), *board.At(1, 0).Piece());
    auto* jelly = view.GetNode().GetComponentInChildren<GrowPieceBackground>(true);
    ASSERT_NE(jelly, nullptr);
    // The bubbles are left to chance, so the chance is set to zero and the blob redrawn to give
    // the same result on each run.
    jelly->bubbleProba = 0;
    jelly->Redraw();
    std::vector<bool> shown;
    for (const auto& node : jelly->backgrounds)
        shown.push_back(node->IsActiveSelf());
    // Jelly lies above, to the right and on the diagonal between them, while the left side is
    // empty. The checks further down tie index 1 to the tile above and index 2 to the one on the
    // right.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false, false, true}));
    EXPECT_TRUE(jelly->foreground->IsActiveSelf());
    // A used-up jelly no longer joins; a honey well does.
    board.At(1, 1).RemoveEntity(kestrova::Layer::PIECE);
    // The first argument is 0 where put() gives 1, which is what makes this jelly used up although
    // it still occupies the tile.
    board.At(1, 1).AddEntity(host::MakeRef<custom::CustomGrowPiece>(0, 1));
    board.At(2, 0).RemoveEntity(kestrova::Layer::PIECE);
    board.At(2, 0).AddEntity(host::MakeRef<kestrova::GenerateGrowPiece>());
    jelly->Redraw();
    EXPECT_FALSE(jelly->backgrounds[1]->IsActiveSelf());
    EXPECT_TRUE(jelly->backgrounds[2]->IsActiveSelf());
}

// ---- lamps, rolls and climbers

TEST_F(PieceViewTest, LampOutlineFollowsTheLampsOfItsGroup) {
    // The lamp at (0, 0) with lamps of its group to its right, above and on the diagonal; the lamp
    // at (0, 2) belongs to another group.
    test::Board board = test::Board::Build({". .", ". .", ". ."});
    // The group is set before the lamp reaches a tile, because the outline is worked out from the
    // groups of the neighbouring lamps when a view is made.
    auto lamp = [](int group) {
        auto made = host::MakeRef<custom::CustomTurnOnPiece>(1);
        made->SetGroup(group);
        return made;
    };
    board.At(1, 0).AddEntity(lamp(1));
    board.At(0, 1).AddEntity(lamp(1));
    board.At(1, 1).AddEntity(lamp(1));
    board.At(0, 2).AddEntity(lamp(2));
    auto self = lamp(1);
    board.At(0, 0).AddEntity(self);
    auto& view = Make<CustomTurnOnPieceView>(&board.At(0, 0), *self);
    // Each quarter of the outline looks at the two sides it touches and the diagonal between them.
    // Up right finds its own group on all three and gets the centre piece, mirrored on both axes
    // by its negative scale.
    EXPECT_EQ(SpriteOf(view.upRight.Get()), "turnon_outline_center");
    EXPECT_LT(view.upRight->GetNode().LocalScale().y, 0);
    EXPECT_LT(view.upRight->GetNode().LocalScale().x, 0);
    // Up left has a lamp above but the board's edge beside it, so its line runs vertically. Down
    // right has a lamp beside it and the edge below, which gives the bottom line, and down left
    // has neither and becomes an outer corner.
    EXPECT_EQ(SpriteOf(view.upLeft.Get()), "turnon_outline_vertical");
    EXPECT_EQ(SpriteOf(view.downRight.Get()), "turnon_outline_horizontalBottom");
    EXPECT_EQ(SpriteOf(view.downLeft.Get()), "turnon_outline_outerCornerBottom");
    auto& above = Make<CustomTurnOnPieceView>(&board.At(0, 1), *board.At(0, 1).Piece());
    EXPECT_EQ(SpriteOf(above.upLeft.Get()), "turnon_outline_outerCornerTop");  // (0, 2) is another group
}

TEST_F(PieceViewTest, LampFlashesOnlyWhileLit) {
    auto lamp = host::MakeRef<custom::CustomTurnOnPiece>(1);
    kestrova::Tile tile;
    auto& view = Make<CustomTurnOnPieceView>(nullptr, *lamp);
    // The durability drops before the hit is reported, so the view is still lit when it learns of
    // the zero. It flashes once and goes dark.
    lamp->SetDurability(0);
    EXPECT_TRUE(view.OnHit(*playView, tile, *lamp, kestrova::HitType::MATCH).IsDone());
    EXPECT_FALSE(view.lamp->IsActiveSelf());
    // The second hit finds the lamp dark already, so the flash count must stay at 1.
    EXPECT_TRUE(view.OnHit(*playView, tile, *lamp, kestrova::HitType::MATCH).IsDone());
    EXPECT_EQ(EffectsOf("crashlamp01"), 1u);
    // Destroying a lamp that is already dark adds no effect and leaves nothing to wait for.
    EXPECT_TRUE(view.OnDestroyEntity(*playView, true).IsDone());
    EXPECT_EQ(EffectsOf("crashlamp02"), 0u);
}

TEST_F(PieceViewTest, RollSegmentTurnsAlongItsPath) {
    using kestrova::PathType;
    auto flipped = host::MakeRef<custom::CustomRollUp>(PathType::MIDDLE, Direction::RIGHT, Direction::LEFT);
    auto& view = Make<CustomRollUpView>(nullptr, *flipped);
    // Turning the segment by 180 degrees would put its art upside down. The negative y scale turns
    // it upright again, so in effect it is only mirrored from left to right.
    EXPECT_EQ(view.center->LocalScale(), glm::vec3(1, -1, 1));
    // 180 and -180 are the same turn and rounding can produce either, so the sign is dropped.
    EXPECT_NEAR(std::abs(ZDegrees(*view.center)), 180, 0.01);
    EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), "keyboard_2");
    view.DestroySelf();
    // A vertical path gives the sprite a scale and a sideways shift of its own, and as the BEGIN
    // of the path this segment must also show its keyboardController.
    auto upright = host::MakeRef<custom::CustomRollUp>(PathType::BEGIN, Direction::DOWN, Direction::UP);
    auto& vertical = Make<CustomRollUpView>(nullptr, *upright);
    EXPECT_EQ(vertical.spriteRenderer->GetNode().LocalScale(), glm::vec3(112, 100, 1));
    EXPECT_EQ(vertical.spriteRenderer->GetNode().LocalPosition(), glm::vec3(-5, 0, 0));
    EXPECT_TRUE(vertical.keyboardController->IsActiveSelf());
}

TEST_F(PieceViewTest, ClimberShowsItsColourAndAnOddOneItsIcon) {
    for (auto [colour, child] :
         {std::pair{CustomColorIndex::BLUE, "blue"}, std::pair{ColorIndex::RANDOM, "random"},
          std::pair{ColorIndex::NONE, "mission"}}) {
        auto climber = host::MakeRef<custom::CustomClimberPiece>(colour);
        auto& view = Make<CustomClimberPieceView>(nullptr, *climber);
        // Comparing the whole set also proves that the other children are off, including one that
        // an earlier colour may have left on in a reused object.
        EXPECT_EQ(Shown(view.GetNode()), std::set<std::string>{child});
        view.DestroySelf();
    }
}

}  // namespace
