/*
 * Draws the treasure chest, its exit marker and the toy picture, and sends the chest and the
 * picture off to the goal. The chest gathers its child objects into four parallel lists, and
 * Redraw shows the same index in whichever list suits the draw mode. The display type stored there
 * then decides between the big and small clips and sounds. Marker and picture take their looks
 * from static tables, keyed by direction and by size. Both goal flights are tasks that end with
 * the movement, and both give up early when something they need is gone.
 */
#include "custom/view/goals/goal_views.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/mission/ease_conversion.h"
#include "custom/view/mission/mission_move_animator.h"
#include "custom/view/pieces/rect_piece_views.h"
#include "foundation/utility/random.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/text/label.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"

namespace custom::view {

namespace {

using kestrova::Direction;

// The children of `root`'s child `name`, in order.
void CollectChildren(host::Node& root, const char* name, std::vector<host::Handle<host::Node>>& into) {
    // Cleared first, so a missing group gives an empty list and not the handles of an earlier
    // search.
    into.clear();
    if (host::Node* group = root.Find(name))
        for (const auto& child : group->Children())
            into.emplace_back(child.Get());
}

// A free coroutine that takes everything by value: the lease and the handle live in its frame, and
// nothing is read through the view's own pointer after the delay.
host::Task<> SinkToGoal(host::Lease<kestrova::view::EntityView> lease, host::Handle<host::Node> root,
                        glm::vec3 goal) {
    co_await host::Delay(0.3);
    // View or node may have gone during the delay; then there is nothing left to fly.
    if (!lease.Get() || !root.Get()) co_return;
    co_await MissionMoveAnimator::MoveSinker(goal, *root.Get());
}

host::Task<> WaitSeconds(double seconds) {
    co_await host::Delay(seconds);
}

}  // namespace

// ---- treasure

void CustomTreasurePieceView::FindParts() {
    // Filled sinkers mean an earlier use of this view has already found the parts, which stay the
    // same. If no sinkers were found, the next OnCreate searches again.
    if (!sinkers.empty()) return;
    host::Node& root = GetNode();
    rootTransform = root.FindChild("Root");
    CollectChildren(root, "Root/Sinkers", sinkers);
    CollectChildren(root, "Root/Entity", entityRoot);
    CollectChildren(root, "Root/Mission", missionRoot);
    CollectChildren(root, "Root/Crash", crashRoot);
    animator = root.GetComponentInChildren<host::animation::AnimatorComponent>(true);
}

void CustomTreasurePieceView::AfterGameUpdate(kestrova::IGameController& controller,
                                              PlayGameView& playGameView,
                                              kestrova::view::TileView& tileView) {
    // Read before the base call, which can move the state on. Comparing the two catches the single
    // update in which FINISHED turns into READY, so the landing clip is not restarted on every
    // later update.
    const MovingState before = GetMovingState();
    CustomEntityView::AfterGameUpdate(controller, playGameView, tileView);
    if (before == MovingState::FINISHED && GetMovingState() == MovingState::READY)
        PlayState(animator.Get(), displayType != 0 ? "bigDown" : "smallDown");
}

void CustomTreasurePieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                       std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // The parts must be known before the pivot is set and before Redraw, and Redraw must run
    // before the scale and sound below, since it stores the display type they read.
    FindParts();
    if (host::Node* root = rootTransform.Get()) pivot = root;
    Redraw(boundEntity);
    if (mode == DrawMode::MISSION_FOR_PLACEMENT)
        GetNode().SetLocalScale(glm::vec3(displayType == 0 ? 1.2f : 1.3f));
    if (mode == DrawMode::MISSION) PlayViewSound(displayType != 0 ? "sinker_big" : "sinker_small", 0.5f);
}

void CustomTreasurePieceView::Redraw(Entity& shown) {
    displayType = shown.displayType;
    // One look per display type; the kinds past the last (cakes, candy, the palette's "any") take
    // the big one, as every type but 0 does.
    const int look = displayType == 0 ? 0 : std::min<int>(displayType, static_cast<int>(sinkers.size()) - 1);
    // With two sinkers, types 1, 2 and 7 all give look 1. With no sinkers the look can be -1, but
    // then none of these loops runs.
    for (std::size_t i = 0; i < sinkers.size(); ++i)
        SetActive(sinkers[i].Get(), static_cast<int>(i) == look);
    // An entity that is not a rectangle counts as 1 by 1.
    const auto* rect = shown.AsRect();
    const int width = rect ? rect->Width() : 1, height = rect ? rect->Height() : 1;
    host::Node* root = rootTransform.Get();
    if (IsPlacementMode(drawMode)) {
        // Switched off so that no clip overrides the placement set by hand below; IdleAnimation
        // and OpenAnimation switch it on again.
        if (auto* live = animator.Get()) live->SetEnabled(false);
        if (root) {
            const glm::vec3 at = root->LocalPosition();
            root->SetLocalPosition({0, displayType == 0 ? -12 : -15, at.z});
            // Divides the rectangle's size out again: a 2 by 2 chest is drawn at half size, a 1 by
            // 1 chest at full size.
            root->SetLocalScale({1.0f / width, 1.0f / height, 0});
        }
        // The other lists may be shorter than sinkers, hence a bounds check for each. Placement
        // shows the mission object in place of the entity one.
        for (std::size_t i = 0; i < sinkers.size(); ++i) {
            if (i < entityRoot.size()) SetActive(entityRoot[i].Get(), false);
            if (i < crashRoot.size()) SetActive(crashRoot[i].Get(), false);
            if (i < missionRoot.size()) SetActive(missionRoot[i].Get(), static_cast<int>(i) == look);
        }
        return;
    }
    // Outside placement the entity object is shown even in MISSION mode; there only the clip
    // differs, open instead of idle.
    for (std::size_t i = 0; i < sinkers.size(); ++i) {
        if (i < entityRoot.size()) SetActive(entityRoot[i].Get(), static_cast<int>(i) == look);
        if (i < missionRoot.size()) SetActive(missionRoot[i].Get(), false);
        if (i < crashRoot.size()) SetActive(crashRoot[i].Get(), false);
    }
    if (drawMode == DrawMode::MISSION)
        OpenAnimation();
    else
        IdleAnimation();
    UpdatePositionToCenter(width, height);
}

// Centres the root on the rectangle but keeps its depth. Position and scale are both written in
// full, which also undoes the placement branch if this view was used for that before.
void CustomTreasurePieceView::UpdatePositionToCenter(int width, int height) {
    host::Node* root = rootTransform.Get();
    if (!root) return;
    const glm::vec3 centre = RectCentre(width, height);
    root->SetLocalPosition({centre.x, centre.y, root->LocalPosition().z});
    root->SetLocalScale(glm::vec3(1));
}

void CustomTreasurePieceView::IdleAnimation() {
    // Needed before playing, because an earlier placement use may have left the animator off.
    if (auto* live = animator.Get()) live->SetEnabled(true);
    PlayState(animator.Get(), displayType != 0 ? "bigIdle" : "smallIdle");
}

void CustomTreasurePieceView::OpenAnimation() {
    if (auto* live = animator.Get()) live->SetEnabled(true);
    PlayState(animator.Get(), displayType != 0 ? "bigOpen" : "smallOpen");
}

host::Task<> CustomTreasurePieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    GetNode().SetLocalScale(glm::vec3(0));
    return WaitSeconds(0.3);
}

host::Task<> CustomTreasurePieceView::OnAchieveMission(PlayGameView&, glm::vec3 goalPosition, Tile*,
                                                       Entity*) {
    // Aims a little below the given goal. The position is this call's own copy, so the caller's
    // stays as it was.
    goalPosition.y -= 0.25f;
    // Without a Root child the view's own node makes the flight.
    host::Handle<host::Node> root = rootTransform.Get() ? rootTransform.Get() : &GetNode();
    return SinkToGoal(host::Lease<kestrova::view::EntityView>(this), root, goalPosition);
}

// ---- exit marker

const std::unordered_map<Direction, CustomTreasureGoalView::DrawInfo>& CustomTreasureGoalView::DRAW_INFOS() {
    // Down is the unturned row: the marker sits 42.8 below the centre at 0 degrees. The others
    // move it to their side and turn it about z, so right gives x 42.8 and 90 degrees.
    static const std::unordered_map<Direction, DrawInfo> table{
        {Direction::UP, DrawInfo({0, CENTER_OFFSET, 0}, {0, 0, -180})},
        {Direction::DOWN, DrawInfo({0, -CENTER_OFFSET, 0}, {0, 0, 0})},
        {Direction::LEFT, DrawInfo({-CENTER_OFFSET, 0, 0}, {0, 0, -90})},
        {Direction::RIGHT, DrawInfo({CENTER_OFFSET, 0, 0}, {0, 0, 90})},
    };
    return table;
}

void CustomTreasureGoalView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    if (mode == DrawMode::GAME) ResetRenderers("Game", "");
    host::Node* marker = center.Get();
    const auto* goal = dynamic_cast<const kestrova::TreasureGoal*>(&boundEntity);
    // With no marker, or an entity of another type, the marker is left as it stands.
    if (!marker || !goal) return;
    const auto row = DRAW_INFOS().find(goal->GetDirection());
    if (row != DRAW_INFOS().end()) {
        marker->SetLocalPosition(row->second.localPosition);
        marker->SetLocalEulerAngles(row->second.localRotation);
    }
    // Must come after the table row: it puts the marker back in the middle but keeps the turn that
    // shows the direction.
    if (mode == DrawMode::EDITOR_FOR_PLACEMENT) marker->SetLocalPosition(glm::vec3(0));
}

// ---- toy picture

std::string CustomPuzzleView::SizeKey(int width, int height) {
    // Width comes first, so 2 by 4 gives "24" and 4 by 2 gives "42". There is no separator, so
    // keys are distinct only while both sides have one digit: 1 by 12 and 11 by 2 would both give
    // "112".
    return std::to_string(width) + std::to_string(height);
}

const std::unordered_map<std::string, std::string>& CustomPuzzleView::DRAW_INFOS() {
    // The "mission" key shares the table with the sizes and cannot clash with them, as a size key
    // holds digits only.
    static const std::unordered_map<std::string, std::string> table{
        {"12", "img_rabbittoy1x2"}, {"21", "img_rabbittoy2x1"},      {"24", "img_rabbittoy2x4"},
        {"42", "img_rabbittoy4x2"}, {"11", "img_teddy1x1"},          {"22", "img_teddy2x2"},
        {"33", "img_teddy3x3"},     {"mission", "icon_layerpuzzle"},
    };
    return table;
}

const std::unordered_map<std::string, CustomPuzzleView::MissionAchievementInfo>&
CustomPuzzleView::MISSION_ACHIEVEMENT_INFOS() {
    // One sprite serves each family, and the scale makes up the difference in size: the teddy is
    // drawn at full size for 3 by 3, two thirds for 2 by 2 and one third for 1 by 1. Lying and
    // standing rabbits share sprite, scale and effect.
    static const std::unordered_map<std::string, MissionAchievementInfo> table{
        {"12", {"img_rabbittoy", 0.5f, 0, "GetPuzzle1x2"}},
        {"21", {"img_rabbittoy", 0.5f, 0, "GetPuzzle1x2"}},
        {"24", {"img_rabbittoy", 1, 0, "GetPuzzle2x4"}},
        {"42", {"img_rabbittoy", 1, 0, "GetPuzzle2x4"}},
        {"11", {"img_teddy", 0.333333f, 0, "GetPuzzle1x1"}},
        {"22", {"img_teddy", 0.666666f, 0, "GetPuzzle2x2"}},
        {"33", {"img_teddy", 1, 0, "GetPuzzle3x3"}},
    };
    return table;
}

void CustomPuzzleView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Searched for only while the handle is empty, so a reference that is already set is kept.
    if (!animator) animator = GetNode().GetComponentInChildren<host::animation::AnimatorComponent>(true);
    Redraw(boundEntity, mode);
    SetTrigger(animator.Get(), Idle);
}

void CustomPuzzleView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    // Draws with the mode the view was created in, and leaves the animation alone.
    Redraw(updated, drawMode);
}

void CustomPuzzleView::Redraw(Entity& shown, DrawMode mode) {
    const auto* puzzle = dynamic_cast<const kestrova::Puzzle*>(&shown);
    auto* renderer = spriteRenderer.Get();
    if (!puzzle || !renderer) return;
    const std::string size = SizeKey(puzzle->Width(), puzzle->Height());
    // OnAchieveMission changes the scale and turn of this node, so a reused view has to start from
    // the defaults again.
    renderer->GetNode().SetLocalScale(glm::vec3(SPRITE_DEFAULT_SCALE));
    renderer->GetNode().SetLocalRotation(glm::quat(1, 0, 0, 0));
    const bool asIcon = mode == DrawMode::EDITOR_FOR_PLACEMENT || mode == DrawMode::MISSION;
    const auto row = DRAW_INFOS().find(asIcon ? std::string("mission") : size);
    // A size without a row keeps the present sprite, and its label is not touched either.
    if (row == DRAW_INFOS().end()) return;
    SetSpriteByName(renderer, row->second);
    // In the editor's palette every size shows the same icon, so the text is what tells them
    // apart.
    if (host::Node* text = GetNode().FindChild("size")) {
        text->SetActive(mode == DrawMode::EDITOR_FOR_PLACEMENT);
        if (auto* label = text->GetComponent<host::text::Label>()) label->SetText(size);
    }
}

host::Task<> CustomPuzzleView::OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                                Entity* removedEntity) {
    const auto* puzzle = dynamic_cast<const kestrova::Puzzle*>(removedEntity);
    auto* renderer = spriteRenderer.Get();
    if (!puzzle || !tile || !renderer || !view.Controller()) co_return;
    // Index of the corner diagonally opposite, with tiles numbered row by row and the given tile
    // as the corner with the lowest index. On a board 9 wide, a picture 2 wide and 3 high at tile
    // 20 ends at 20 + 9 * 2 + 1 = 39.
    const int opposite =
        tile->Index() + view.Controller()->Width() * (puzzle->Height() - 1) + (puzzle->Width() - 1);
    kestrova::view::TileView* first = view.GetTileView(*tile);
    kestrova::view::TileView* last = view.GetTileView(opposite);
    if (!first || !last) co_return;
    const glm::vec3 a = first->GetNode().WorldPosition(), b = last->GetNode().WorldPosition();
    // Halfway between the two corner tiles is the centre of the rectangle, for odd and even sizes
    // alike.
    glm::vec3 middle = (a + b) * 0.5f;
    // Shifts the depth at random, a draw of 0.25 giving -0.5, so that pictures uncovered together
    // seldom share one.
    middle.z += static_cast<float>(foundation::SharedRandom().NextDouble() * 2 - 1);
    GetNode().SetWorldPosition(middle);
    const auto row = MISSION_ACHIEVEMENT_INFOS().find(SizeKey(puzzle->Width(), puzzle->Height()));
    if (row == MISSION_ACHIEVEMENT_INFOS().end()) co_return;
    const MissionAchievementInfo& info = row->second;
    SetSpriteByName(renderer, info.spriteName);
    renderer->GetNode().SetLocalEulerAngles({0, 0, info.rotation});
    // Clears an idle trigger that may still be pending, so it does not compete with the one set
    // next.
    if (auto* live = animator.Get(); live && live->GetAnimator()) live->GetAnimator()->ResetTrigger(Idle);
    SetTrigger(animator.Get(), Get);
    MakeEffectAt(info.effectName, nullptr, "play", middle);
    // The sprite's normal scale is 80, not 1, so a 1 by 2 picture starts at 40 and a 2 by 4 at 80.
    renderer->GetNode().SetLocalScale(glm::vec3(SPRITE_DEFAULT_SCALE * info.scale));
    const auto& tuning = GameParametersManager::Instance();
    host::Sequence flight;
    flight.AppendInterval(tuning.puzzleModeDelay);
    flight.Append(host::Tween::Move(GetNode(), goalPosition, tuning.puzzleMoveSecond)
                      .Ease(ToHostEase(tuning.puzzleMoveEasing)));
    // The view's node moves while the renderer's node shrinks, over the same time. The end value
    // is fixed at 20, so pictures of every size arrive at the same scale: 1 by 2 halves from 40, 2
    // by 4 drops from 80.
    flight.Join(host::Tween::Scale(renderer->GetNode(), 20.0f, tuning.puzzleMoveSecond)
                    .Ease(ToHostEase(tuning.puzzleScaleEasing)));
    flight.Target(GetNode());
    co_await flight.Wait();
}

}  // namespace custom::view
