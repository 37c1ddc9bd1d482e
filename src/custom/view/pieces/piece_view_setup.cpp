/*
 * Ties the special, goal, growth, lamp and creator views to the data they are built from.
 * RegisterPieceViews gives the prefab registry a tag for each view class together with the members
 * a prefab may fill in. PieceViewPrefabs pairs entity view names with prefab paths, and
 * PieceViewEffects names the effects that go with them. The three are linked only by strings, so
 * the compiler checks the classes and members but not the tags, paths or names. A new view usually
 * needs an entry in more than one of them.
 */
#include "custom/view/pieces/piece_view_setup.h"

#include "custom/view/creators/creator_views.h"
#include "custom/view/goals/goal_views.h"
#include "custom/view/growth/grow_views.h"
#include "custom/view/pieces/fly_away_piece_view.h"
#include "custom/view/pieces/rect_piece_views.h"
#include "custom/view/shaped/shaped_views.h"
#include "host/animation/animator_component.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"

namespace custom::view {

// Each Add binds a tag to a class, and each Reference binds an attribute name to a handle member
// of that class through a member pointer. Renaming a member breaks the build here, while changing
// a string compiles and only shows once a prefab that uses the old name is loaded.
void RegisterPieceViews(host::prefab::Registry& registry) {
    using host::Node;
    using host::render::SpriteRenderer;
    registry.Add<CustomFlyAwayPieceView>("CustomFlyAwayPieceView")
        .Reference<SpriteRenderer>("spriteRenderer", &CustomFlyAwayPieceView::spriteRenderer)
        .Reference<Node>("idleEffect", &CustomFlyAwayPieceView::idleEffect)
        .Reference<Node>("trailEffect", &CustomFlyAwayPieceView::trailEffect)
        .Reference<host::animation::AnimatorComponent>("animator", &CustomFlyAwayPieceView::animator);
    // Nothing is bound for this view because its Redraw looks up the "RectOffset" child and the
    // numbered books by name.
    registry.Add<CustomHitAllPieceView>("CustomHitAllPieceView");
    // Only the two roots come from the prefab. The view's other two handles, rectOffset and
    // animator, are filled in by its own OnCreate, which searches below normalRoot and on the
    // view's node.
    registry.Add<CustomSpinHitPieceView>("CustomSpinHitPieceView")
        .Reference<Node>("normalRoot", &CustomSpinHitPieceView::normalRoot)
        .Reference<Node>("missionRoot", &CustomSpinHitPieceView::missionRoot);
    registry.Add<CustomTreasurePieceView>("CustomTreasurePieceView");
    registry.Add<CustomTreasureGoalView>("CustomTreasureGoalView")
        .Reference<Node>("center", &CustomTreasureGoalView::center);
    registry.Add<CustomPuzzleView>("CustomPuzzleView")
        .Reference<SpriteRenderer>("spriteRenderer", &CustomPuzzleView::spriteRenderer);
    registry.Add<CustomGrowPieceView>("CustomGrowPieceView")
        .Reference<SpriteRenderer>("spriteRenderer", &CustomGrowPieceView::spriteRenderer)
        .Reference<Node>("glow", &CustomGrowPieceView::glow);
    registry.Add<CustomGenerateGrowPieceView>("CustomGenerateGrowPieceView");
    registry.Add<CustomMakeGrowPieceView>("CustomMakeGrowPieceView");
    registry.Add<CustomPropagatePieceView>("CustomPropagatePieceView");
    // This class has a tag but no row in PieceViewPrefabs, so that table gives it no prefab path
    // of its own. bubbleProba is a plain number and not a handle, so it goes through Field, whose
    // lambda converts the attribute to a float and stores it.
    registry.Add<GrowPieceBackground>("GrowPieceBackground")
        .Reference<Node>("foreground", &GrowPieceBackground::foreground)
        .Field("bubbleProba", [](GrowPieceBackground& jelly, const host::prefab::Attribute& attribute) {
            jelly.bubbleProba = attribute.Float();
        });
    registry.Add<CustomTurnOnPieceView>("CustomTurnOnPieceView")
        .Reference<Node>("normalRoot", &CustomTurnOnPieceView::normalRoot)
        .Reference<Node>("missionRoot", &CustomTurnOnPieceView::missionRoot)
        .Reference<Node>("lamp", &CustomTurnOnPieceView::lamp)
        .Reference<SpriteRenderer>("upLeft", &CustomTurnOnPieceView::upLeft)
        .Reference<SpriteRenderer>("upRight", &CustomTurnOnPieceView::upRight)
        .Reference<SpriteRenderer>("downLeft", &CustomTurnOnPieceView::downLeft)
        .Reference<SpriteRenderer>("downRight", &CustomTurnOnPieceView::downRight)
        .Reference<host::text::Label>("groupText", &CustomTurnOnPieceView::groupText);
    registry.Add<CustomRollUpView>("CustomRollUpView")
        .Reference<SpriteRenderer>("spriteRenderer", &CustomRollUpView::spriteRenderer)
        .Reference<Node>("keyboardController", &CustomRollUpView::keyboardController)
        .Reference<Node>("center", &CustomRollUpView::center)
        .Reference<Node>("mission", &CustomRollUpView::mission);
    registry.Add<PancakeView>("PancakeView");
    registry.Add<CustomClimberPieceView>("CustomClimberPieceView");
    registry.Add<CustomClimberChangerView>("CustomClimberChangerView");
    registry.Add<CustomDefaultCreatorView>("CustomDefaultCreatorView")
        .Reference<Node>("background", &CustomDefaultCreatorView::background);
    registry.Add<CustomCreatorPieceView>("CustomCreatorPieceView");
    registry.Add<CustomMissionEntitySpreaderView>("CustomMissionEntitySpreaderView")
        .Reference<Node>("bubbleSpawner", &CustomMissionEntitySpreaderView::bubbleSpawner)
        .Reference<Node>("magicPocket", &CustomMissionEntitySpreaderView::magicPocket)
        .Reference<Node>("bubbleSpawnerCenter", &CustomMissionEntitySpreaderView::bubbleSpawnerCenter);
    registry.Add<CustomMovableDestroyWithMissionEntitySpreaderView>(
        "CustomMovableDestroyWithMissionEntitySpreaderView");
    registry.Add<CustomPermanentPieceSpreaderView>("CustomPermanentPieceSpreaderView")
        .Reference<Node>("particlePos", &CustomPermanentPieceSpreaderView::particlePos);
}

// The first string of a row is a view name and not the tag used above: "TreasureGoal" goes with
// the tag "CustomTreasureGoalView", and some rows keep the "Custom" prefix while others drop it.
// Copy the exact spelling when adding a row. The table is built on the first call and the same
// vector is returned afterwards, so references to it stay valid while the program runs.
const std::vector<ViewPrefab>& PieceViewPrefabs() {
    static const std::vector<ViewPrefab> rows = {
        {"CustomFlyAwayPiece", "board/custom_fly_away_piece_view"},
        {"CustomHitAllPiece", "board/custom_hit_all_piece_view"},
        {"CustomSpinHitPiece", "board/custom_spin_hit_piece_view"},
        {"CustomTreasurePiece", "board/custom_treasure_piece_view"},
        {"TreasureGoal", "board/custom_treasure_goal_view"},
        {"CustomPuzzle", "board/custom_puzzle_view"},
        {"CustomGrowPiece", "board/custom_grow_piece_view"},
        {"GenerateGrowPiece", "board/custom_generate_grow_piece_view"},
        {"MakeGrowPiece", "board/custom_make_grow_piece_view"},
        {"PropagatePiece", "board/custom_propagate_piece_view"},
        {"CustomTurnOnPiece", "board/custom_turn_on_piece_view"},
        {"CustomRollUp", "board/custom_roll_up_view"},
        {"Pancake", "board/pancake_view"},
        {"CustomClimberPiece", "board/custom_climber_piece_view"},
        {"ClimberChanger", "board/custom_climber_changer_view"},
        {"DefaultCreator", "board/custom_default_creator_view"},
        {"CreatorPiece", "board/custom_creator_piece_view"},
        {"CustomMissionEntitySpreader", "board/custom_mission_entity_spreader_view"},
        {"CustomMovableDestroyWithMissionEntitySpreader",
         "board/custom_movable_destroy_with_mission_entity_spreader_view"},
        {"PermanentPieceSpreader", "board/custom_permanent_piece_spreader_view"},
    };
    return rows;
}

// The names must match, letter for letter, those the views pass when they ask for an effect. For
// example, the spin-hit rack plays "Crash_potion" for a broken bottle and "Crash_potionGroup" when
// its durability reaches zero. The entries are string literals, so the pointers stay valid after
// the caller has copied them.
const std::vector<const char*>& PieceViewEffects() {
    static const std::vector<const char*> names = {
        "Crash_potion",
        "Crash_potionGroup",
        "Crash_snowman",
        "Crash_makeGrow",
        "crashlamp01",
        "crashlamp02",
        "CandyTreeHit",
        "GetPuzzle1x1",
        "GetPuzzle1x2",
        "GetPuzzle2x2",
        "GetPuzzle2x4",
        "GetPuzzle3x3",
        "CrashMovableDestroyWithMissionEntitySpreader",
    };
    return names;
}

}  // namespace custom::view
