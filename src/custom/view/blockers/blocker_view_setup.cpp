/*
 * Supplies what the board needs to show blocker pieces: a table pairing piece names with prefab
 * paths, a list of effect names, and the registration of the view components with the prefab
 * registry. The tables are constant data handed out as spans, while registration ties each
 * component name and attribute name to a C++ class and its members. These strings join code and
 * prefab content, so the compiler can't notice when the two sides disagree. Each piece in the
 * table has a view component registered below, so adding a piece view means touching both places,
 * and the effect list too if it brings a new effect.
 */
#include "custom/view/blockers/blocker_view_setup.h"

#include <string>

#include "custom/view/blockers/colour_jar_views.h"
#include "custom/view/blockers/colour_piece_views.h"
#include "custom/view/blockers/counting_piece_views.h"
#include "custom/view/blockers/direction_clear_view.h"
#include "custom/view/blockers/fixed_blocker_views.h"
#include "custom/view/blockers/movable_blocker_views.h"
#include "custom/view/blockers/obstacle_views.h"
#include "host/animation/animator_component.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"

namespace custom::view {

namespace {

using host::Node;
using host::render::SpriteRenderer;

// Each row pairs a piece's name with its prefab path. Write the path out in full, because it does
// not follow from the name by one rule: CustomFixedBlockerPiece leads to
// custom_fixed_blocker_piece_view, but FlyAwayBlockerPiece leads to
// custom_fly_away_blocker_piece_view, with a prefix that its name lacks.
constexpr ViewPrefab kBlockerViewPrefabs[] = {
    {"CustomFixedBlockerPiece", "board/custom_fixed_blocker_piece_view"},
    {"CustomFixedColorBlockerPiece", "board/custom_fixed_color_blocker_piece_view"},
    {"CustomFixedSpecialRectBlockerPiece", "board/custom_fixed_special_rect_blocker_piece_view"},
    {"FixedSpecialBlockerPiece", "board/fixed_special_blocker_piece_view"},
    {"CustomMixedBlockerPiece", "board/custom_mixed_blocker_piece_view"},
    {"FlyAwayBlockerPiece", "board/custom_fly_away_blocker_piece_view"},
    {"CustomMovableBlockerPiece", "board/custom_movable_blocker_piece_view"},
    {"MovableColorBlockerPiece", "board/movable_color_blocker_piece_view"},
    {"MovableSpecialBlockerPiece", "board/movable_special_blocker_piece_view"},
    {"CustomMovableTurnInvincibleBlockerPiece", "board/custom_movable_turn_invincible_blocker_piece_view"},
    {"CustomMovableDestroyWithShadeBlockerPiece",
     "board/custom_movable_destroy_with_shade_blocker_piece_view"},
    {"CustomGroupBlockerPiece", "board/custom_group_blocker_piece_view"},
    {"CustomRegenerateBlockerPiece", "board/custom_regenerate_blocker_piece_view"},
    {"PermanentBlockerPiece", "board/custom_permanent_blocker_piece_view"},
    {"CustomChainObstaclePiece", "board/custom_chain_obstacle_piece_view"},
    {"DirectionClearBlockerPiece", "board/custom_direction_clear_blocker_piece_view"},
    {"CustomHitReactionMobilityChangeableBlockerPiece",
     "board/custom_hit_reaction_mobility_changeable_blocker_piece_view"},
    {"HitMissionBlockerPiece", "board/hit_mission_blocker_piece_view"},
    {"CustomAbsorbPiece", "board/custom_absorb_piece_view"},
    {"CustomAbsorbedColorPiece", "board/custom_absorbed_color_piece_view"},
    {"CustomChameleonPiece", "board/custom_chameleon_piece_view"},
    {"CustomCapturePiece", "board/custom_capture_piece_view"},
    {"CustomCollectColorPiece", "board/custom_collect_color_piece_view"},
    {"CustomFillColorPiece", "board/custom_fill_color_piece_view"},
    {"CustomTimeBombPiece", "board/custom_time_bomb_piece_view"},
    {"AddMovePiece", "board/custom_add_move_piece_view"},
    {"CustomLineResistancePiece", "board/custom_line_resistance_piece_view"},
};

// The pooled effects these views make, each from content/prefabs/board/effects/<name>.xml.
constexpr const char* kBlockerEffects[] = {
    "Crash_hotcake",
    "CrashFixedRainbow",
    "CrashFixedRed",
    "CrashFixedYellow",
    "CrashFixedGreen",
    "CrashFixedBlue",
    "CrashFixedPurple",
    "CrashFixedOrange",
    "CrashFixedSpecialRectBlocker",
    "BirdFly",
    "BirdFlySmall",
    "CrashMagicCube",
    "CrashMovableWhite",
    "CrashMovableRainbow",
    "CrashMovableRed",
    "CrashMovableYellow",
    "CrashMovableGreen",
    "CrashMovableBlue",
    "CrashMovablePurple",
    "CrashMovableOrange",
    "Crash_egg1",
    "Crash_egg2",
    "Crash_egg3",
    "Crash_egg4",
    "CrashMovableSpecialBlocker",
    "Crash_blocker",
    "CrashFrog",
    "MoveBubble",
    "ButtonHitYellow",
    "ButtonCrashYellow",
    "ButtonHitGreen",
    "ButtonCrashGreen",
    "CrashOven",
    "CrashChainObstacle",
    "CrashCrystalSnow",
    "CrashAccordion",
    "Crash_CollectColor",
    "CrashAbsorbWhite",
    "CrashAbsorbRainbow",
    "CrashAbsorbRed",
    "CrashAbsorbYellow",
    "CrashAbsorbGreen",
    "CrashAbsorbBlue",
    "CrashAbsorbPurple",
    "CrashAbsorbOrange",
    "CrashTimeBombRed",
    "CrashTimeBombYellow",
    "CrashTimeBombGreen",
    "CrashTimeBombBlue",
    "CrashTimeBombPurple",
    "CrashTimeBombOrange",
    "CrashSwirlBalloon",
};

}  // namespace

// Returns a view over the constant array without copying it. The array has static storage, so a
// caller may keep the span or its strings for the whole run, and the span's length follows the
// array when an effect is added or removed.
std::span<const char* const> BlockerEffects() {
    return kBlockerEffects;
}

// The span covers static data in the order of the table, so it costs nothing to call again and
// never needs freeing.
std::span<const ViewPrefab> BlockerViewPrefabs() {
    return kBlockerViewPrefabs;
}

// Add names a component class, and the calls chained to it tie attribute names to members of that
// class. The type argument of Reference follows what the member points at: Node for the node
// itself, or a component type such as SpriteRenderer, AnimatorComponent or Label. Renaming a C++
// member leaves its attribute string as it was, so the two can be changed separately, but a
// changed string must also change wherever prefabs use it.
void RegisterBlockerComponents(host::prefab::Registry& registry) {
    // Registered by name alone, with no attributes tied to members here. The mixed, fly-away,
    // chain-free direction, absorbed-colour, chameleon and add-move views below are registered the
    // same way.
    registry.Add<CustomFixedBlockerPieceView>("CustomFixedBlockerPieceView");
    registry.Add<CustomFixedColorBlockerPieceView>("CustomFixedColorBlockerPieceView")
        .Reference<SpriteRenderer>("sprite", &CustomFixedColorBlockerPieceView::sprite);
    // The two bird anchors are separate members rather than an array, so plain member pointers can
    // bind them without the setters that the numbered fields further down need.
    registry.Add<CustomFixedSpecialRectBlockerPieceView>("CustomFixedSpecialRectBlockerPieceView")
        .Reference<Node>("mission", &CustomFixedSpecialRectBlockerPieceView::mission)
        .Reference<Node>("rootTransform", &CustomFixedSpecialRectBlockerPieceView::rootTransform)
        .Reference<Node>("birdAnchor0", &CustomFixedSpecialRectBlockerPieceView::birdAnchor0)
        .Reference<Node>("birdAnchor1", &CustomFixedSpecialRectBlockerPieceView::birdAnchor1);
    registry.Add<FixedSpecialBlockerPieceView>("FixedSpecialBlockerPieceView")
        .Reference<Node>("root", &FixedSpecialBlockerPieceView::root)
        .Reference<Node>("mission", &FixedSpecialBlockerPieceView::mission);
    registry.Add<CustomMixedBlockerPieceView>("CustomMixedBlockerPieceView");
    registry.Add<CustomFlyAwayBlockerPieceView>("CustomFlyAwayBlockerPieceView");

    {
        // The registration is kept in a variable because its numbered fields are added in a loop,
        // which a single chain can't do. The braces end its scope, so the colour-collecting view
        // can reuse the same variable name.
        auto type = registry.Add<CustomMovableBlockerPieceView>("CustomMovableBlockerPieceView");
        // C++ has no pointer to a single array element, so Reference can't bind these slots and
        // each one gets its own setter through Field. Every pass adds two attributes: with i = 0
        // they are display0 and sprite0. The last index is kTypeCount - 1, and both arrays must
        // have room for it, since nothing here checks the index.
        for (int i = 0; i < CustomMovableBlockerPieceView::kTypeCount; ++i) {
            // The index is captured by value. The setter is called after the loop has moved on,
            // when a reference to i would dangle.
            type.Field("display" + std::to_string(i),
                       [i](CustomMovableBlockerPieceView& view, const auto& attribute) {
                           // The node callback holds the view through a handle, not by reference,
                           // and tests it before writing. If the view is gone by the time the node
                           // is bound, the callback does nothing instead of writing to freed
                           // memory.
                           host::Handle<CustomMovableBlockerPieceView> self(&view);
                           attribute.BindNode([self, i](Node& node) {
                               if (self) self->displays[i] = host::Handle<Node>(&node);
                           });
                       });
            // Unlike the display slot, which keeps the node itself, this one keeps the
            // SpriteRenderer found on the bound node. The attribute must therefore name the node
            // that carries the renderer, not a parent of it.
            type.Field("sprite" + std::to_string(i), [i](CustomMovableBlockerPieceView& view,
                                                         const auto& attribute) {
                host::Handle<CustomMovableBlockerPieceView> self(&view);
                attribute.BindNode([self, i](Node& node) {
                    if (self)
                        self->sprites[i] = host::Handle<SpriteRenderer>(node.GetComponent<SpriteRenderer>());
                });
            });
        }
        // These members hold one object each, so they return to ordinary references on the same
        // registration.
        type.Reference<Node>("cloudCenter", &CustomMovableBlockerPieceView::cloudCenter)
            .Reference<Node>("cloudMission", &CustomMovableBlockerPieceView::cloudMission)
            .Reference<host::animation::AnimatorComponent>("animator",
                                                           &CustomMovableBlockerPieceView::animator)
            .Reference<host::animation::AnimatorComponent>("cloudAnimator",
                                                           &CustomMovableBlockerPieceView::cloudAnimator);
    }
    registry.Add<MovableColorBlockerPieceView>("MovableColorBlockerPieceView")
        .Reference<SpriteRenderer>("sprite", &MovableColorBlockerPieceView::sprite);
    registry.Add<MovableSpecialBlockerPieceView>("MovableSpecialBlockerPieceView")
        .Reference<Node>("rectOffset", &MovableSpecialBlockerPieceView::rectOffset)
        .Reference<Node>("mission", &MovableSpecialBlockerPieceView::mission);
    registry.Add<CustomMovableTurnInvincibleBlockerPieceView>("CustomMovableTurnInvincibleBlockerPieceView")
        .Reference<SpriteRenderer>("sprite", &CustomMovableTurnInvincibleBlockerPieceView::sprite);
    registry
        .Add<CustomMovableDestroyWithShadeBlockerPieceView>("CustomMovableDestroyWithShadeBlockerPieceView")
        .Reference<Node>("root", &CustomMovableDestroyWithShadeBlockerPieceView::root)
        .Reference<Node>("mission", &CustomMovableDestroyWithShadeBlockerPieceView::mission);

    registry.Add<CustomGroupBlockerPieceView>("CustomGroupBlockerPieceView")
        .Reference<SpriteRenderer>("downLink", &CustomGroupBlockerPieceView::downLink)
        .Reference<SpriteRenderer>("leftLink", &CustomGroupBlockerPieceView::leftLink);
    registry.Add<CustomRegenerateBlockerPieceView>("CustomRegenerateBlockerPieceView")
        .Reference<Node>("entityObject", &CustomRegenerateBlockerPieceView::entityObject)
        .Reference<Node>("missionObject", &CustomRegenerateBlockerPieceView::missionObject);
    registry.Add<CustomPermanentBlockerPieceView>("CustomPermanentBlockerPieceView")
        .Reference<Node>("entityRoot", &CustomPermanentBlockerPieceView::entityRoot)
        .Reference<Node>("missionRoot", &CustomPermanentBlockerPieceView::missionRoot);
    registry.Add<CustomChainObstaclePieceView>("CustomChainObstaclePieceView")
        .Reference<Node>("center", &CustomChainObstaclePieceView::center)
        .Reference<Node>("mission", &CustomChainObstaclePieceView::mission);

    registry.Add<CustomDirectionClearBlockerPieceView>("CustomDirectionClearBlockerPieceView");

    // Here the mission attribute binds a SpriteRenderer, while other views in this function bind a
    // Node under the same name. Attribute names belong to their own component, so the shared name
    // causes no clash, but the member types are not interchangeable.
    registry
        .Add<CustomHitReactionMobilityChangeableBlockerPieceView>(
            "CustomHitReactionMobilityChangeableBlockerPieceView")
        .Reference<Node>("rootTransform", &CustomHitReactionMobilityChangeableBlockerPieceView::rootTransform)
        .Reference<SpriteRenderer>("mission", &CustomHitReactionMobilityChangeableBlockerPieceView::mission)
        .Reference<host::animation::AnimatorComponent>(
            "snowAnimator", &CustomHitReactionMobilityChangeableBlockerPieceView::snowAnimator);
    registry.Add<HitMissionBlockerPieceView>("HitMissionBlockerPieceView")
        .Reference<Node>("body", &HitMissionBlockerPieceView::body)
        .Reference<Node>("mission", &HitMissionBlockerPieceView::mission)
        .Reference<Node>("trailEffect", &HitMissionBlockerPieceView::trailEffect);

    {
        auto type = registry.Add<CustomCollectColorPieceView>("CustomCollectColorPieceView");
        type.Reference<Node>("missionRoot", &CustomCollectColorPieceView::missionRoot)
            .Reference<Node>("gameRoot", &CustomCollectColorPieceView::gameRoot)
            .Reference<Node>("fourColor", &CustomCollectColorPieceView::fourColor)
            .Reference<Node>("fiveColor", &CustomCollectColorPieceView::fiveColor)
            .Reference<Node>("rectOffset", &CustomCollectColorPieceView::rectOffset)
            .Reference<SpriteRenderer>("missionSprite", &CustomCollectColorPieceView::missionSprite);
        // Builds the setter for one slot of a sprite array. The member parameter is generic, so
        // one helper serves both arrays even if their types differ in length. The returned setter
        // copies the member pointer and the index, so it stays valid after the helper returns. For
        // example, four2 receives &sprites_four and 2, and its callback fills sprites_four[2].
        const auto bindSprite = [](auto member, int i) {
            return [member, i](CustomCollectColorPieceView& view, const auto& attribute) {
                host::Handle<CustomCollectColorPieceView> self(&view);
                attribute.BindNode([self, member, i](Node& node) {
                    // The built-in ->* needs a raw pointer, so the handle is dereferenced first
                    // and .* then selects the array. The outer parentheses are required because []
                    // binds more tightly than .* and would otherwise index the member pointer.
                    if (self)
                        ((*self).*member)[i] =
                            host::Handle<SpriteRenderer>(node.GetComponent<SpriteRenderer>());
                });
            };
        };
        // Binds four0 to four3. The bound is written out here, so it must stay in step with the
        // size of sprites_four and with the attribute names.
        for (int i = 0; i < 4; ++i)
            type.Field("four" + std::to_string(i), bindSprite(&CustomCollectColorPieceView::sprites_four, i));
        // Binds five0 to five4 on the same component, so one view carries both sets and their
        // slots never overlap.
        for (int i = 0; i < 5; ++i)
            type.Field("five" + std::to_string(i), bindSprite(&CustomCollectColorPieceView::sprites_five, i));
    }
    registry.Add<CustomFillColorPieceView>("CustomFillColorPieceView")
        .Reference<SpriteRenderer>("syrub", &CustomFillColorPieceView::syrub)
        .Reference<SpriteRenderer>("surface", &CustomFillColorPieceView::surface)
        .Reference<SpriteRenderer>("cover", &CustomFillColorPieceView::cover);

    registry.Add<CustomAbsorbPieceView>("CustomAbsorbPieceView")
        .Reference<SpriteRenderer>("spriteRenderer", &CustomAbsorbPieceView::spriteRenderer);
    registry.Add<CustomAbsorbedColorPieceView>("CustomAbsorbedColorPieceView");
    registry.Add<CustomChameleonPieceView>("CustomChameleonPieceView");
    registry.Add<CustomCapturePieceView>("CustomCapturePieceView")
        .Reference<SpriteRenderer>("sprite", &CustomCapturePieceView::sprite);

    registry.Add<CustomTimeBombPieceView>("CustomTimeBombPieceView")
        .Reference<SpriteRenderer>("spriteRenderer", &CustomTimeBombPieceView::spriteRenderer)
        .Reference<SpriteRenderer>("centerRenderer", &CustomTimeBombPieceView::centerRenderer)
        .Reference<host::text::Label>("countText", &CustomTimeBombPieceView::countText);
    // The component's name has a prefix that the piece's name in the prefab table lacks:
    // AddMovePiece there, CustomAddMovePieceView here. Look names up instead of building one from
    // the other.
    registry.Add<CustomAddMovePieceView>("CustomAddMovePieceView");
    registry.Add<CustomLineResistancePieceView>("CustomLineResistancePieceView")
        .Reference<SpriteRenderer>("spriteRenderer", &CustomLineResistancePieceView::spriteRenderer);
}

}  // namespace custom::view
