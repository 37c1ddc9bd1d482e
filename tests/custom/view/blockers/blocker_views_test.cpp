/*
 * Checks the views of blockers and special pieces: which sprites and animator states they show,
 * how long a hit holds up the board, and that a pooled view starts its next use without leftovers.
 * The fixture registers components and view pools in a test scene and adds a board view to it;
 * Make takes a view from its pool and binds it to an entity. Most tests then change the entity
 * first, call OnHit or OnUpdate second, and advance frames to see the delayed part. BlockerSample
 * sits in a named namespace because the blocker sheet test uses it as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/rules/play/missions.h"
#include "custom/view/blockers/blocker_view_setup.h"
#include "custom/view/blockers/colour_jar_views.h"
#include "custom/view/blockers/colour_piece_views.h"
#include "custom/view/blockers/counting_piece_views.h"
#include "custom/view/blockers/direction_clear_view.h"
#include "custom/view/blockers/fixed_blocker_views.h"
#include "custom/view/blockers/movable_blocker_views.h"
#include "custom/view/blockers/obstacle_views.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/animation/animator_component.h"
#include "host/prefab/prefab.h"
#include "host/render/sprite.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/rect/colour_collectors.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/components.h"
#include "ui/effects/effect_handler.h"

namespace {

using namespace custom::view;
using custom::CustomColorIndex;
using kestrova::ColorIndex;
using kestrova::DrawMode;
using kestrova::Layer;

constexpr auto kAllLayers = static_cast<Layer>(21004);
// The prefab test draws each kind once per mode listed here, so a mode left out of this list is
// not covered by it.
constexpr DrawMode kAllModes[] = {DrawMode::GAME, DrawMode::EDITOR, DrawMode::EDITOR_FOR_PLACEMENT,
                                  DrawMode::MISSION, DrawMode::MISSION_FOR_PLACEMENT};

// Gives a readable word for a missing renderer or sprite, so that a comparison fails with a
// message instead of reading through a null pointer.
std::string SpriteName(const host::render::SpriteRenderer* renderer) {
    return renderer && renderer->sprite ? renderer->sprite->name : std::string("(none)");
}

// Member initialisers run before the constructor body, so the log capture is already listening
// while the components and pools are registered. Errors from that setup count in the tests that
// expect an empty log.
class BlockerViewTest : public test::UiScene {
  protected:
    BlockerViewTest() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        RegisterComponents(prefabs.GetRegistry());
        RegisterViewPools();
        host::Ref<host::Node> boardNode = host::Node::Create("PlayGameView");
        scene->AddRoot(*boardNode);
        // The local reference to the node ends with this constructor. From then on the scene root
        // keeps the node and its component alive, and board is only a plain pointer to it.
        board = &boardNode->AddComponent<kestrova::view::PlayGameView>();
    }

    // Takes a view from the pool named after the entity class and binds it to the entity. The view
    // stays out of the pool until DestroySelf is called, so two calls without it give two views.
    // The caller keeps its own reference to the entity, which it changes later to drive the view.
    template <class View>
    View& Make(const char* entityClass, kestrova::Entity& entity, DrawMode mode = DrawMode::GAME) {
        auto* view = foundation::Pool::GetItem<View>(entityClass);
        EXPECT_NE(view, nullptr) << entityClass;
        view->OnCreate(nullptr, entity, mode, kAllLayers, nullptr);
        return *view;
    }
    // Converts seconds to frames at 60 a second. The added 0.5 rounds to the nearest frame,
    // because a product a hair below a whole number would otherwise lose one: 0.35 s is 21 frames,
    // not 20.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    // Names the animator state now playing. A trigger shows up here only after the animator's next
    // step, so some tests run a frame before they ask.
    static std::string StateOf(const host::Node& node) {
        auto* animator = node.GetComponent<host::animation::AnimatorComponent>();
        return animator && animator->GetAnimator() ? animator->GetAnimator()->CurrentState() : "(none)";
    }

    test::LogCapture log;
    kestrova::view::PlayGameView* board = nullptr;
    kestrova::Tile tile;
};

}  // namespace

namespace custom_view_test {
// One entity of every kind this folder draws, made as the level loader makes them.
host::Ref<kestrova::Entity> BlockerSample(const std::string& entityClass) {
    using namespace custom;
    // The names must match the entityClass of the rows in BlockerViewPrefabs. The chosen values
    // matter to tests that draw the samples: they have to give a state in which the kind has
    // something to show.
    if (entityClass == "CustomFixedBlockerPiece") return host::MakeRef<CustomFixedBlockerPiece>(3);
    if (entityClass == "CustomFixedColorBlockerPiece")
        return host::MakeRef<CustomFixedColorBlockerPiece>(CustomColorIndex::BLUE);
    if (entityClass == "CustomFixedSpecialRectBlockerPiece")
        return host::MakeRef<CustomFixedSpecialRectBlockerPiece>(3, 3, 2, 2);
    if (entityClass == "FixedSpecialBlockerPiece")
        return host::MakeRef<kestrova::FixedSpecialBlockerPiece>(1);
    if (entityClass == "CustomMixedBlockerPiece") return host::MakeRef<CustomMixedBlockerPiece>(2);
    if (entityClass == "FlyAwayBlockerPiece") return host::MakeRef<kestrova::FlyAwayBlockerPiece>(4, 1);
    if (entityClass == "CustomMovableBlockerPiece")
        return host::MakeRef<CustomMovableBlockerPiece>(2, CustomMovableBlockerPiece::TYPE::WOODEN_STATUE);
    if (entityClass == "MovableColorBlockerPiece")
        return host::MakeRef<kestrova::MovableColorBlockerPiece>(CustomColorIndex::RED);
    if (entityClass == "MovableSpecialBlockerPiece")
        return host::MakeRef<kestrova::MovableSpecialBlockerPiece>(1);
    if (entityClass == "CustomMovableTurnInvincibleBlockerPiece")
        return host::MakeRef<CustomMovableTurnInvincibleBlockerPiece>(true, 1);
    if (entityClass == "CustomMovableDestroyWithShadeBlockerPiece")
        return host::MakeRef<CustomMovableDestroyWithShadeBlockerPiece>(1);
    if (entityClass == "CustomGroupBlockerPiece") return host::MakeRef<CustomGroupBlockerPiece>(3, 1);
    if (entityClass == "CustomRegenerateBlockerPiece")
        return host::MakeRef<CustomRegenerateBlockerPiece>(kestrova::RegenerateType::RegenerateByOne, 2);
    if (entityClass == "PermanentBlockerPiece") return host::MakeRef<kestrova::PermanentBlockerPiece>();
    if (entityClass == "CustomChainObstaclePiece") return host::MakeRef<CustomChainObstaclePiece>(2);
    if (entityClass == "CustomHitReactionMobilityChangeableBlockerPiece")
        return host::MakeRef<CustomHitReactionMobilityChangeableBlockerPiece>(0, false, 2);
    if (entityClass == "HitMissionBlockerPiece") return host::MakeRef<kestrova::HitMissionBlockerPiece>();
    if (entityClass == "DirectionClearBlockerPiece")
        return host::MakeRef<kestrova::DirectionClearBlockerPiece>(4, CustomColorIndex::GREEN,
                                                                   kestrova::Direction::LEFT, 1, 1);
    if (entityClass == "CustomAbsorbPiece") return host::MakeRef<CustomAbsorbPiece>(2, ColorIndex::NO_COLOR);
    if (entityClass == "CustomAbsorbedColorPiece")
        return host::MakeRef<CustomAbsorbedColorPiece>(CustomColorIndex::GREEN);
    if (entityClass == "CustomChameleonPiece")
        return host::MakeRef<CustomChameleonPiece>(CustomColorIndex::BLUE);
    if (entityClass == "CustomCapturePiece") return host::MakeRef<CustomCapturePiece>(1);
    if (entityClass == "CustomCollectColorPiece")
        return host::MakeRef<CustomCollectColorPiece>(
            0, std::vector<std::string>{"Red", "", "Green", "Blue", "", "Orange"});
    if (entityClass == "CustomFillColorPiece")
        return host::MakeRef<CustomFillColorPiece>(CustomColorIndex::PURPLE);
    if (entityClass == "CustomTimeBombPiece")
        return host::MakeRef<CustomTimeBombPiece>(CustomColorIndex::YELLOW, 5);
    if (entityClass == "AddMovePiece") return host::MakeRef<kestrova::AddMovePiece>(1, 3, 0);
    if (entityClass == "CustomLineResistancePiece") return host::MakeRef<CustomLineResistancePiece>(1);
    // An unknown name gives an empty reference. Callers assert on it, so a prefab row added
    // without a sample here fails the tests instead of being passed over.
    return {};
}
}  // namespace custom_view_test

namespace {

using custom_view_test::BlockerSample;

// Goes through all prefab rows and modes with the common base view, since the concrete view type
// differs from row to row. It does by hand what Make does, but stops at a missing view.
TEST_F(BlockerViewTest, EveryKindBuildsFromItsPrefabAndDrawsInEveryMode) {
    for (const auto& row : BlockerViewPrefabs()) {
        host::Ref<kestrova::Entity> entity = BlockerSample(row.entityClass);
        ASSERT_TRUE(entity) << row.entityClass;
        for (DrawMode mode : kAllModes) {
            auto* view = foundation::Pool::GetItem<CustomEntityView>(row.entityClass);
            ASSERT_NE(view, nullptr) << row.entityClass;
            view->OnCreate(nullptr, *entity, mode, kAllLayers, nullptr);
            // Gives the animators time to act on the triggers set in OnCreate before the sprites
            // are counted.
            Frames(2);
            // Something of the kind shows: at least one live sprite with a sprite.
            int drawn = 0;
            for (auto* renderer :
                 view->GetNode().GetComponentsInChildren<host::render::SpriteRenderer>(false))
                drawn += renderer->sprite ? 1 : 0;
            EXPECT_GT(drawn, 0) << row.entityClass << " in mode " << static_cast<int>(mode);
            // Returns the view, so the next mode can get the same object again. State left over
            // from one mode would then show up in the following one.
            view->DestroySelf();
        }
    }
    // The message is built only when the expectation fails, so front() is not reached on an empty
    // list. The other log checks of this form rely on the same.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// Creates each effect by the name the views use and hands it straight back. A name without a pool
// entry fails here, not at the moment some blocker breaks in play.
TEST_F(BlockerViewTest, EveryEffectTheViewsMakeIsInThePool) {
    for (const char* name : BlockerEffects()) {
        auto* effect = ui::EffectHandler::CreateEffect(name, nullptr, "play");
        ASSERT_NE(effect, nullptr) << name;
        effect->DestroyEffect();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(BlockerViewTest, OakBarrelLosesItsBandsOneHitAtATime) {
    auto barrel = host::MakeRef<custom::CustomFixedBlockerPiece>(3);
    auto& view = Make<CustomFixedBlockerPieceView>("CustomFixedBlockerPiece", *barrel);
    EXPECT_EQ(StateOf(view.GetNode()), "03idle");
    // The entity loses its durability before the view hears of the hit, as in the other hit tests.
    // The view then plays the crash of the stage just lost, 03crash for a fall from 3 to 2, and
    // settles on 02idle.
    barrel->SetDurability(2);
    auto hit = view.OnHit(*board, tile, *barrel, kestrova::HitType::MATCH);
    EXPECT_TRUE(hit.IsDone());  // the board does not wait for the barrel
    EXPECT_EQ(StateOf(view.GetNode()), "03crash");
    Seconds(0.6);
    EXPECT_EQ(StateOf(view.GetNode()), "02idle");
    barrel->SetDurability(0);
    EXPECT_TRUE(view.OnHit(*board, tile, *barrel, kestrova::HitType::MATCH).IsDone());
    Seconds(0.6);
    EXPECT_EQ(StateOf(view.GetNode()), "02idle");  // no redraw once destroyed
    Seconds(1);                                    // the burst goes back to its pool
}

// A goal of barrels shows the stage of the barrels it counts: goals of the plain, banded and
// heavy barrel are told apart at a glance.
TEST_F(BlockerViewTest, OakBarrelGoalsShowTheStrengthTheyCount) {
    for (const int strength : {1, 2, 3}) {
        SCOPED_TRACE(strength);
        auto barrel = host::MakeRef<custom::CustomFixedBlockerPiece>(strength);
        auto& view = Make<CustomFixedBlockerPieceView>("CustomFixedBlockerPiece", *barrel,
                                                       DrawMode::MISSION_FOR_PLACEMENT);
        // The state is named after the barrel's own durability, as in play: strength 2 gives
        // 02idle.
        EXPECT_EQ(StateOf(view.GetNode()), "0" + std::to_string(strength) + "idle");
        view.DestroySelf();
    }
}

// A hit on a sandglass leaves a redraw waiting. If that redraw outlived the view's return to the
// pool, it would draw over whatever entity the view shows next.
TEST_F(BlockerViewTest, SandglassRedrawDoesNotReachTheNextUseOfItsView) {
    using Type = custom::CustomMovableBlockerPiece::TYPE;
    auto sandglass = host::MakeRef<custom::CustomMovableBlockerPiece>(2, Type::SANDGLASS);
    auto& view = Make<CustomMovableBlockerPieceView>("CustomMovableBlockerPiece", *sandglass);
    EXPECT_TRUE(view.OnHit(*board, tile, *sandglass, kestrova::HitType::MATCH).IsDone());
    EXPECT_EQ(StateOf(view.GetNode()), "02crash");
    view.DestroySelf();

    // The pool hands the same object to a magic ball before the sandglass's 500 ms are up.
    auto ball = host::MakeRef<custom::CustomMovableBlockerPiece>(1, Type::MAGICBALL);
    auto& reused = Make<CustomMovableBlockerPieceView>("CustomMovableBlockerPiece", *ball);
    // The test proves nothing unless the pool really gave back the same object, so this stops it
    // otherwise.
    ASSERT_EQ(&reused, &view);
    // 0.7 s goes past the 500 ms at which the old redraw was due, so a redraw that was not dropped
    // would have run by now.
    Seconds(0.7);
    EXPECT_EQ(reused.displayType, static_cast<int>(Type::MAGICBALL));
    EXPECT_TRUE(reused.displays[0]->IsActiveSelf());
    EXPECT_FALSE(reused.displays[1]->IsActiveSelf());
}

// The idle state carries the full durability, 05StatueIdle, while the sprite has a numbering of
// its own: durability 5 shows Statue_3 and durability 1 shows Statue_1.
TEST_F(BlockerViewTest, StatueShowsTheStepItLostThenItsNewStep) {
    using Type = custom::CustomMovableBlockerPiece::TYPE;
    auto statue = host::MakeRef<custom::CustomMovableBlockerPiece>(5, Type::WOODEN_STATUE);
    auto& view = Make<CustomMovableBlockerPieceView>("CustomMovableBlockerPiece", *statue);
    EXPECT_EQ(SpriteName(view.sprites[2].Get()), "Statue_3");
    EXPECT_EQ(StateOf(view.GetNode()), "05StatueIdle");
    // Falls from 5 straight to 1. The crash that follows is 02StatueCrash and not 05StatueCrash,
    // so its number is the new durability plus one, not the durability the view showed before.
    statue->SetDurability(1);
    EXPECT_TRUE(view.OnHit(*board, tile, *statue, kestrova::HitType::MATCH).IsDone());
    EXPECT_EQ(StateOf(view.GetNode()), "02StatueCrash");
    Seconds(0.6);
    EXPECT_EQ(SpriteName(view.sprites[2].Get()), "Statue_1");
    EXPECT_EQ(StateOf(view.GetNode()), "01StatueIdle");
    EXPECT_TRUE(view.HasGainAnimation(nullptr, statue.Get()));  // a statue flies to its goal
    Seconds(1);                                                 // its chips go back to their pool
}

// The colour word picks the sprite and the crash effect alike, so a wrong word would ask for an
// effect that does not exist. NO_COLOR and RANDOM have words of their own, White and Rainbow.
TEST_F(BlockerViewTest, MagicBallColourWordsNameTheirCrashEffects) {
    const std::pair<ColorIndex, const char*> cases[] = {{ColorIndex::NO_COLOR, "White"},
                                                        {ColorIndex::RANDOM, "Rainbow"},
                                                        {CustomColorIndex::RED, "Red"},
                                                        {CustomColorIndex::ORANGE, "Orange"}};
    for (const auto& [colour, word] : cases) {
        auto ball = host::MakeRef<kestrova::MovableColorBlockerPiece>(colour);
        auto& view = Make<MovableColorBlockerPieceView>("MovableColorBlockerPiece", *ball);
        EXPECT_EQ(view.colorString, word);
        EXPECT_TRUE(view.OnHit(*board, tile, *ball, kestrova::HitType::MATCH).IsDone());
        // The burst is looked for under the board's node and not under the view. The random
        // colour, for example, must leave a CrashMovableRainbow(Clone) there.
        EXPECT_NE(board->GetNode().FindChild(std::string("CrashMovable") + word + "(Clone)"), nullptr)
            << word;
        view.DestroySelf();
    }
    // A colour with no row keeps the earlier ball's word.
    auto red = host::MakeRef<kestrova::MovableColorBlockerPiece>(CustomColorIndex::RED);
    auto& view = Make<MovableColorBlockerPieceView>("MovableColorBlockerPiece", *red);
    // ALL has no row in the colour table. The update must leave both the word and the sprite at
    // red, not clear them.
    red->SetColor(ColorIndex::ALL);
    view.OnUpdate(nullptr, *red, kAllLayers);
    EXPECT_EQ(view.colorString, "Red");
    EXPECT_EQ(SpriteName(view.sprite.Get()), "MagicBall_Red");
    Seconds(1);  // the bursts go back to their pool
}

// The children of this view are named after the durability they stand for, and only the current
// one is shown. Unlike the barrel's, this hit returns a task that the board has to wait for.
TEST_F(BlockerViewTest, MixedBlockerHoldsTheBoardAndShrinksOnItsLastStep) {
    auto mixed = host::MakeRef<custom::CustomMixedBlockerPiece>(2);
    auto& view = Make<CustomMixedBlockerPieceView>("CustomMixedBlockerPiece", *mixed);
    EXPECT_TRUE(view.GetNode().FindChild("2")->IsActiveSelf());
    mixed->SetDurability(1);
    auto hit = view.OnHit(*board, tile, *mixed, kestrova::HitType::MATCH);
    EXPECT_TRUE(view.GetNode().FindChild("1")->IsActiveSelf());
    EXPECT_FALSE(view.GetNode().FindChild("2")->IsActiveSelf());
    // The switch of children is immediate, but the task is still open after 0.2 s and done by 0.35
    // s. Both checks together hold the wait between those two times.
    Seconds(0.2);
    EXPECT_FALSE(hit.IsDone());
    Seconds(0.15);
    EXPECT_TRUE(hit.IsDone());
    mixed->SetDurability(0);
    auto last = view.OnHit(*board, tile, *mixed, kestrova::HitType::MATCH);
    Seconds(0.35);
    EXPECT_TRUE(last.IsDone());
    // At durability 0 there is no child left to switch to, so the whole view shrinks to nothing
    // within the same wait.
    EXPECT_NEAR(view.GetNode().LocalScale().x, 0.0f, 1e-3f);
}

// The gauge shows the used part of the durability, not the part left, spread over five segments of
// 0.2 each. A fresh car at 4 of 4 therefore shows no segment at all.
TEST_F(BlockerViewTest, TankCarGaugeFillsWithTheUsedShareAndUnknownColoursAreGrey) {
    auto car = host::MakeRef<kestrova::DirectionClearBlockerPiece>(4, CustomColorIndex::GREEN,
                                                                   kestrova::Direction::DOWN, 1, 1);
    car->maxDurability = 4;
    auto& view = Make<CustomDirectionClearBlockerPieceView>("DirectionClearBlockerPiece", *car);
    ASSERT_EQ(view.gaugeRenderers.size(), 5u);
    for (auto* segment : view.gaugeRenderers)
        EXPECT_FALSE(segment->GetNode().IsActiveSelf());  // fresh: nothing used
    // The sprite numbers run against the segment order: segment 0 carries number 4 and segment 4
    // carries number 0.
    EXPECT_EQ(SpriteName(view.gaugeRenderers[0]), "tankcar_gauge_g_4");
    EXPECT_EQ(SpriteName(view.gaugeRenderers[4]), "tankcar_gauge_g_0");
    // A car facing down is turned by half a circle. The angle may come back as 180 or -180 for the
    // same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::degrees(glm::eulerAngles(view.bodyRenderer->GetNode().WorldRotation()).z)), 180,
                0.5f);

    car->SetDurability(2);  // half used: the first segments full, the third at half its share
    view.OnUpdate(nullptr, *car, kAllLayers);
    // Used share (4 - 2) / 4 = 0.5, and 0.5 of five segments is 2.5. Two segments get their full
    // 0.2, the third gets half of it, 0.1, and the last two stay hidden.
    const float expected[] = {0.2f, 0.2f, 0.1f, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(view.gaugeRenderers[i]->GetNode().IsActiveSelf(), expected[i] > 0) << i;
        if (expected[i] > 0)
            EXPECT_NEAR(view.gaugeRenderers[i]->GetNode().LocalScale().y, expected[i], 1e-4f) << i;
    }
    EXPECT_TRUE(view.fillEffectRenderer->GetNode().IsActiveSelf());

    // Neither value has a tank car sprite of its own. The view falls back to the red body and
    // tints it to half brightness, so these cars look grey and not red.
    for (ColorIndex colour : {ColorIndex::NO_COLOR, ColorIndex::ALL}) {
        car->SetColor(colour);
        view.OnUpdate(nullptr, *car, kAllLayers);
        EXPECT_EQ(SpriteName(view.bodyRenderer), "tankcar_body_r");
        EXPECT_NEAR(view.bodyRenderer->GetColour().r, 0.5f, 0.01f);
    }
}

// The task of a jump ends when the animation says so, not when the call returns. After two frames
// it must still be open, and one second is enough for the clip to reach its event.
TEST_F(BlockerViewTest, TankCarJumpEndsOnItsAnimatorsEvent) {
    auto car = host::MakeRef<kestrova::DirectionClearBlockerPiece>(0, CustomColorIndex::RED,
                                                                   kestrova::Direction::UP, 1, 1);
    auto& view = Make<CustomDirectionClearBlockerPieceView>("DirectionClearBlockerPiece", *car);
    auto jump = view.PlayJumpAnimation();
    Frames(2);
    EXPECT_FALSE(jump.IsDone());
    Seconds(1);
    EXPECT_TRUE(jump.IsDone());

    // A jump pending when the view goes back to the pool is released, not left hanging.
    auto pending = view.PlayJumpAnimation();
    // Once the view is back in its pool the animation can no longer end the jump. Without the
    // release here, whoever awaits the task would wait for good.
    view.DestroySelf();
    EXPECT_TRUE(pending.IsDone());
}

// RankAmong counts the colours present before the given one, which is the index of its sprite. For
// colour 5 the slots 0, 2 and 3 come first, so its rank is 3. A colour that the jar lacks has no
// rank.
TEST_F(BlockerViewTest, CollectColourSpritesStandForTheStartingColoursInOrder) {
    using Slots = std::array<bool, CustomCollectColorPieceView::kColorSlots>;
    const Slots jar{true, false, true, true, false, true};  // red, green, blue, orange
    EXPECT_EQ(CustomCollectColorPieceView::RankAmong(jar, 0), 0);
    EXPECT_EQ(CustomCollectColorPieceView::RankAmong(jar, 3), 2);
    EXPECT_EQ(CustomCollectColorPieceView::RankAmong(jar, 5), 3);
    EXPECT_EQ(CustomCollectColorPieceView::RankAmong(jar, 1), std::nullopt);
    EXPECT_EQ(CustomCollectColorPieceView::RankAmong(jar, 7), std::nullopt);
    for (int c = 0; c < 6; ++c)
        EXPECT_NE(CustomCollectColorPieceView::FlyingSpriteFor(c), nullptr) << c;

    auto piece = host::MakeRef<custom::CustomCollectColorPiece>(
        0, std::vector<std::string>{"Red", "", "Green", "Blue", "", "Orange"});
    auto& view = Make<CustomCollectColorPieceView>("CustomCollectColorPiece", *piece);
    auto sprites = view.CurrentSprites();
    ASSERT_EQ(sprites.size(), 4u);
    // Taking blue hides the third sprite and plays the hit.
    auto& colours = *const_cast<kestrova::ColorListAndRectParameter*>(piece->GetParameter())->colorIndices;
    // Removes by value: colour 3 leaves the list, not the entry at position 3. The piece's list is
    // edited directly, so the view has to find out from the list itself which colour went.
    std::erase(colours, 3);
    EXPECT_TRUE(view.OnHit(*board, tile, *piece, kestrova::HitType::MATCH).IsDone());
    // Blue has rank 2 among the starting colours, so sprite 2 goes. Orange keeps sprite 3, since
    // ranks follow the colours the jar began with and do not move up as it empties.
    EXPECT_FALSE(sprites[2]->GetNode().IsActiveSelf());
    EXPECT_TRUE(sprites[3]->GetNode().IsActiveSelf());
    EXPECT_EQ(StateOf(view.GetNode()), "hit");
}

// TriggerFor compares the new count with the one before and takes the state of the goals into
// account. It is static, so the table needs no view and no animator.
TEST_F(BlockerViewTest, TimeBombTriggersFollowTheCountAndTheGoals) {
    struct Case {
        int now, before;
        bool complete;
        const char* trigger;
    };
    // A falling count alerts, a rising one is safe, reaching 0 is dead, and leaving 0 is alive.
    // Finished goals turn both the alert and the death into safe but leave alive as it is. Only
    // exactly 0 means dead: a count of -1 gives alertCrash.
    const Case cases[] = {{3, 4, false, "alertCrash"}, {4, 3, false, "safe"},       {0, 1, false, "dead"},
                          {2, 0, false, "alive"},      {2, 0, true, "alive"},       {0, 1, true, "safe"},
                          {2, 3, true, "safe"},        {-1, 1, false, "alertCrash"}};
    for (const auto& c : cases)
        EXPECT_STREQ(CustomTimeBombPieceView::TriggerFor(c.now, c.before, c.complete), c.trigger)
            << c.before << " -> " << c.now << (c.complete ? " (goals done)" : "");
}

// The random colour has no bomb sprite of its own, so the bomb shows the red one. Its destruction
// must still run to the end, and without logging an error.
TEST_F(BlockerViewTest, TimeBombOfTheRandomColourBreaksWithoutAnEffect) {
    auto bomb = host::MakeRef<custom::CustomTimeBombPiece>(ColorIndex::RANDOM, 3);
    auto& view = Make<CustomTimeBombPieceView>("CustomTimeBombPiece", *bomb);
    EXPECT_EQ(SpriteName(view.spriteRenderer.Get()), "timebomb_red");
    auto destroyed = view.OnDestroyEntity(*board, false);
    Seconds(1);
    EXPECT_TRUE(destroyed.IsDone());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// A hit switches the oven on, and only a durability that rises again switches it off. The view
// must therefore remember the durability it last showed and compare each update with it.
TEST_F(BlockerViewTest, OvenSwitchesOffOnlyWhenItRegenerates) {
    auto oven =
        host::MakeRef<custom::CustomRegenerateBlockerPiece>(kestrova::RegenerateType::RegenerateByOne, 2);
    auto& view = Make<CustomRegenerateBlockerPieceView>("CustomRegenerateBlockerPiece", *oven);
    EXPECT_EQ(StateOf(view.GetNode()), "offIdle");
    oven->SetDurability(1);
    EXPECT_TRUE(view.OnHit(*board, tile, *oven, kestrova::HitType::MATCH).IsDone());
    EXPECT_EQ(StateOf(view.GetNode()), "on");
    view.OnUpdate(nullptr, *oven, kAllLayers);  // the hit's own change shows nothing more
    EXPECT_EQ(StateOf(view.GetNode()), "on");
    // Back from 1 to 2, which is what regeneration looks like to the view. This update differs
    // from the one above only in the durability, and it alone leads to off.
    oven->SetDurability(2);
    view.OnUpdate(nullptr, *oven, kAllLayers);
    EXPECT_EQ(StateOf(view.GetNode()), "off");
}

// The view hears of every completed goal and has to pick out its own. The goal that closes it is
// built from another PermanentBlockerPiece object, so the match goes by kind and not by identity.
TEST_F(BlockerViewTest, PotClosesOnItsOwnGoalOnlyAndThenStaysQuiet) {
    auto pot = host::MakeRef<kestrova::PermanentBlockerPiece>();
    auto& view = Make<CustomPermanentBlockerPieceView>("PermanentBlockerPiece", *pot);
    auto other =
        host::MakeRef<custom::CustomDestroyEntityMission>(host::MakeRef<custom::CustomFixedBlockerPiece>(1));
    view.OnCompleteMission(*other);
    EXPECT_FALSE(view.isClose);
    auto own =
        host::MakeRef<custom::CustomHitEntityMission>(host::MakeRef<kestrova::PermanentBlockerPiece>());
    view.OnCompleteMission(*own);
    EXPECT_TRUE(view.isClose);
    EXPECT_TRUE(view.OnHit(*board, tile, *pot, kestrova::HitType::MATCH).IsDone());
    EXPECT_EQ(view.sortingGroup->sortingOrder, -100);  // no hit animation once closed
    view.DestroySelf();
    // A view fetched after the closed one went back must start open. A flag carried over would
    // leave a new pot closed and without its hit animation.
    auto& reused = Make<CustomPermanentBlockerPieceView>("PermanentBlockerPiece", *pot);
    EXPECT_FALSE(reused.isClose);
}

// The first argument picks the colour word, 0 for yellow and 1 for green. DrawTrigger names the
// step it is given, while HitTrigger gets the steps left and names the one just lost: 3 left gives
// 4thGreenCrash.
TEST_F(BlockerViewTest, GroupButtonTriggersNameTheStepShownAndTheStepLost) {
    EXPECT_EQ(*CustomGroupBlockerPieceView::DrawTrigger(0, 4), "4thYellow");
    EXPECT_EQ(*CustomGroupBlockerPieceView::DrawTrigger(1, 1), "1stGreen");
    EXPECT_EQ(*CustomGroupBlockerPieceView::HitTrigger(0, 1), "2ndYellowCrash");
    EXPECT_EQ(*CustomGroupBlockerPieceView::HitTrigger(1, 3), "4thGreenCrash");
    // With nothing left there is no trigger, so callers have to check the pointer before they read
    // it.
    EXPECT_EQ(CustomGroupBlockerPieceView::HitTrigger(0, 0), nullptr);  // the destroy takes over
    // Without a tile (palette, goal icons) no link shows.
    auto button = host::MakeRef<custom::CustomGroupBlockerPiece>(2, 1);
    auto& view = Make<CustomGroupBlockerPieceView>("CustomGroupBlockerPiece", *button);
    EXPECT_FALSE(view.downLink->GetNode().IsActiveSelf());
    EXPECT_FALSE(view.leftLink->GetNode().IsActiveSelf());
    Frames(1);  // a trigger takes effect on the animator's next step
    EXPECT_EQ(StateOf(view.GetNode()), "2ndGreen");
}

// One crystal and one view go through all the colours, so each hit must replace the word left by
// the hit before it.
TEST_F(BlockerViewTest, CrystalTakesItsColourAndBreaksInIt) {
    auto crystal = host::MakeRef<custom::CustomAbsorbPiece>(2, ColorIndex::NO_COLOR);
    auto& view = Make<CustomAbsorbPieceView>("CustomAbsorbPiece", *crystal);
    EXPECT_EQ(StateOf(view.GetNode()), "ready");
    EXPECT_EQ(view.colorString, "White");
    const std::pair<ColorIndex, const char*> cases[] = {
        {ColorIndex::ALL, "Rainbow"}, {CustomColorIndex::RED, "Red"}, {CustomColorIndex::ORANGE, "Orange"}};
    for (const auto& [colour, word] : cases) {
        crystal->SetColor(colour);
        EXPECT_TRUE(view.OnHit(*board, tile, *crystal, kestrova::HitType::MATCH).IsDone());
        EXPECT_EQ(StateOf(view.GetNode()), "change");
        EXPECT_EQ(view.colorString, word);
    }
    // A colour without a row keeps the crystal as it was.
    crystal->SetColor(ColorIndex::RANDOM);
    EXPECT_TRUE(view.OnHit(*board, tile, *crystal, kestrova::HitType::MATCH).IsDone());
    EXPECT_EQ(SpriteName(view.spriteRenderer.Get()), "Crystal_orange");
    // The palette shows a coloured crystal as ready.
    view.DestroySelf();
    auto& palette =
        Make<CustomAbsorbPieceView>("CustomAbsorbPiece", *crystal, DrawMode::EDITOR_FOR_PLACEMENT);
    EXPECT_EQ(StateOf(palette.GetNode()), "ready");
}

TEST_F(BlockerViewTest, ColourChildrenShowOneColourOrTheChameleonsIcon) {
    auto chameleon = host::MakeRef<custom::CustomChameleonPiece>(CustomColorIndex::PURPLE);
    auto& view = Make<CustomChameleonPieceView>("CustomChameleonPiece", *chameleon);
    // Joins the names of all active children into one string. Comparing it with a single name
    // checks two things at once: that the right child shows and that no other child shows with it.
    const auto shown = [&view] {
        std::string names;
        for (const auto& child : view.GetNode().Children())
            if (child->IsActiveSelf()) names += child->name;
        return names;
    };
    EXPECT_EQ(shown(), "[Effect]purple");
    // A chameleon of all colours stands for the goal and shows the icon child instead of a colour.
    chameleon->SetColor(ColorIndex::ALL);
    view.OnUpdate(nullptr, *chameleon, kAllLayers);
    EXPECT_EQ(shown(), "mission");

    // The absorbed piece has no such icon, so for the same colour value all its children stay
    // hidden.
    auto absorbed = host::MakeRef<custom::CustomAbsorbedColorPiece>(ColorIndex::ALL);
    auto& plain = Make<CustomAbsorbedColorPieceView>("CustomAbsorbedColorPiece", *absorbed);
    for (const auto& child : plain.GetNode().Children())
        EXPECT_FALSE(child->IsActiveSelf()) << child->name;
}

}  // namespace
