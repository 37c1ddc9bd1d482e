/*
 * Draws five kinds of piece by picking sprites, child nodes and transforms from the state of the
 * bound entity. The lamp builds its outline once, at creation, from the lamps of its group around
 * it, and afterwards a hit changes just its bulb. The keyboard roll is redrawn from its path, and
 * a hit runs from segment to segment as a chain of coroutines, each ending in a fresh draw of its
 * own view. Since views are reused, the draws first put back whatever an earlier draw or animation
 * may have left. The pancake, the climber and the arrow choose a position or one child to show.
 */
#include "custom/view/shaped/shaped_views.h"

#include <stdexcept>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/pieces/rect_piece_views.h"
#include "host/animation/tween.h"
#include "host/text/label.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/util/view_tasks.h"

namespace custom::view {

namespace {

using kestrova::ColorIndex;
using kestrova::Direction;
using kestrova::PathType;

// The distance a roll segment slides, so that it ends exactly on the neighbouring tile.
constexpr float kTile = CustomGameInitializer::kTileSize;

// A missing tile, as past the board's edge, counts as no lamp, so the outline closes there. The
// group must match too: two lamps side by side with groups 1 and 2 keep separate outlines.
bool SameGroupLamp(const Tile* tile, int group) {
    if (!tile || !tile->HasEntity(kestrova::EntityIndex::TURN_ON_PIECE)) return false;
    const auto* other =
        dynamic_cast<const kestrova::IGroup*>(tile->GetEntity(kestrova::EntityIndex::TURN_ON_PIECE));
    return other && other->Group() == group;
}

// One quarter of the lamp's outline, from the neighbour above or below it, the one beside it and
// the diagonal between them.
void DrawQuarter(host::render::SpriteRenderer* quarter, bool vertical, bool side, bool diagonal, bool upper,
                 float xScale) {
    // The diagonal matters only when both straight neighbours are there: with it the quarter lies
    // inside the group and takes the centre, without it the outline turns an inner corner. For
    // example, above and beside set but the diagonal empty gives "turnon_outline_innerCornerTop"
    // for an upper quarter.
    if (!quarter) return;
    const char* sprite;
    float yScale = 1;
    if (!vertical)
        sprite = side ? (upper ? "turnon_outline_horizontalTop" : "turnon_outline_horizontalBottom")
                      : (upper ? "turnon_outline_outerCornerTop" : "turnon_outline_outerCornerBottom");
    else if (side && diagonal) {
        // The centre and vertical sprites have no separate top version, so the upper quarters flip
        // the one sprite over; the corner and horizontal sprites come as a Top and a Bottom and
        // keep yScale at 1.
        sprite = "turnon_outline_center";
        yScale = upper ? -1 : 1;
    } else if (side)
        sprite = upper ? "turnon_outline_innerCornerTop" : "turnon_outline_innerCornerBottom";
    else {
        sprite = "turnon_outline_vertical";
        yScale = upper ? -1 : 1;
    }
    SetSpriteByName(quarter, sprite);
    host::Node& node = quarter->GetNode();
    node.SetActive(true);
    // The size is taken without its sign, because an earlier draw may have left the node mirrored.
    // A scale of -1 in x drawn again with xScale -1 stays -1; multiplying the signed value would
    // turn it back to 1.
    const glm::vec3 size = glm::abs(node.LocalScale());
    node.SetLocalScale({size.x * xScale, size.y * yScale, 1});
}

// Shrinks the sprite's width to nothing and keeps its height at the 100 that Redraw gives it. The
// redraw at the end restores the full width for whatever path the entity has by then.
host::Task<> FoldAway(host::Lease<kestrova::view::EntityView> lease, host::Handle<host::Node> sprite) {
    if (host::Node* node = sprite.Get())
        co_await kestrova::view::TweenWait::WaitForCompletion(
            host::Tween::Scale(*node, glm::vec3(0, 100, 1), CustomRollUpView::HIT_DELAY));
    // After the wait the view is asked for again through the lease: it may be gone or no longer
    // bound to an entity, and then there is nothing left to redraw.
    auto* view = dynamic_cast<CustomRollUpView*>(lease.Get());
    if (view && view->entity) view->OnUpdate(nullptr, *view->entity, kestrova::Layer::END);
}

// Moves a segment one tile towards its input while the hit travels on to the segment there. The
// task ends after the later of the two, and since each segment waits for the next, the first one
// hit waits for the whole chain.
host::Task<> RollTowardsInput(host::Lease<kestrova::view::EntityView> lease, host::Handle<host::Node> centre,
                              PlayGameView& view, Tile& tile, kestrova::HitType hitType, Direction input,
                              kestrova::Layer layer) {
    // The slide starts before the hit is passed on, so that the segments move together instead of
    // one after another.
    host::Tween move;
    if (host::Node* node = centre.Get())
        move = host::Tween::LocalMove(*node, CustomRollUpView::GetLocalPositionByDirection(input),
                                      CustomRollUpView::HIT_DELAY);
    kestrova::IPlayGameController* controller = view.Controller();
    Tile* next = controller ? controller->GetTile(&tile, input) : nullptr;
    // The chain stops here when there is no tile that way or the tile holds nothing on the roll's
    // layer; the segment's own slide still runs to its end.
    if (next) {
        if (kestrova::Entity* segment = next->GetEntity(layer))
            co_await view.OnHitEntity(*next, *segment, hitType);
    }
    co_await kestrova::view::TweenWait::WaitForCompletion(move);
    auto* self = dynamic_cast<CustomRollUpView*>(lease.Get());
    // The redraw also puts the centre back at the origin, from where the slide left it a tile
    // away.
    if (self && self->entity) self->OnUpdate(nullptr, *self->entity, kestrova::Layer::END);
}

}  // namespace

// ---- lamp

CustomTurnOnPieceView::DrawInfo CustomTurnOnPieceView::Neighbours(const Tile& tile, int group) {
    // The four diagonals are read as well, since DrawQuarter needs them to tell an inner corner
    // from the middle of a block of lamps.
    DrawInfo info;
    info.Up = SameGroupLamp(tile.Neighbour(Direction::UP), group);
    info.Down = SameGroupLamp(tile.Neighbour(Direction::DOWN), group);
    info.Left = SameGroupLamp(tile.Neighbour(Direction::LEFT), group);
    info.Right = SameGroupLamp(tile.Neighbour(Direction::RIGHT), group);
    info.UpLeft = SameGroupLamp(tile.Neighbour(Direction::UP_LEFT), group);
    info.UpRight = SameGroupLamp(tile.Neighbour(Direction::UP_RIGHT), group);
    info.DownLeft = SameGroupLamp(tile.Neighbour(Direction::DOWN_LEFT), group);
    info.DownRight = SameGroupLamp(tile.Neighbour(Direction::DOWN_RIGHT), group);
    return info;
}

// The outline is read from the neighbouring tiles here and not refreshed by OnUpdate or OnHit, so
// the neighbours' lamps must be in the model before this view is created. Draw goes by drawMode
// and the tile, Redraw by drawMode and the durability.
void CustomTurnOnPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                     std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // A failed tap wobbles the bulb, not the outline it shares with its group.
    if (host::Node* bulb = lamp.Get()) pivot = bulb;
    Draw(tile, boundEntity);
    Redraw(boundEntity);
}

// Refreshes the group number in the editor, where it can change under the view. The bulb is not
// touched here; OnHit redraws it.
void CustomTurnOnPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    if (drawMode == DrawMode::EDITOR) DrawText(updated);
}

// Hides the four quarters first, so that a mode without an outline leaves none from an earlier
// use. Without a tile or a group the neighbours count as empty, and the lamp gets four outer
// corners, the outline of a lamp standing alone.
void CustomTurnOnPieceView::Draw(const Tile* tile, Entity& shown) {
    for (auto* quarter : {upLeft.Get(), upRight.Get(), downLeft.Get(), downRight.Get()})
        if (quarter) quarter->GetNode().SetActive(false);
    if (drawMode != DrawMode::GAME && drawMode != DrawMode::EDITOR) return;
    const auto* group = dynamic_cast<const kestrova::IGroup*>(&shown);
    const DrawInfo info = tile && group ? Neighbours(*tile, group->Group()) : DrawInfo{};
    DrawUpLeft(info);
    DrawUpRight(info);
    DrawDownLeft(info);
    DrawDownRight(info);
}

// The left quarters keep the sprites as drawn and the right ones mirror them with xScale -1, so
// one set of sprites serves both sides.
void CustomTurnOnPieceView::DrawUpLeft(const DrawInfo& info) {
    DrawQuarter(upLeft.Get(), info.Up, info.Left, info.UpLeft, true, 1);
}

void CustomTurnOnPieceView::DrawUpRight(const DrawInfo& info) {
    DrawQuarter(upRight.Get(), info.Up, info.Right, info.UpRight, true, -1);
}

void CustomTurnOnPieceView::DrawDownLeft(const DrawInfo& info) {
    DrawQuarter(downLeft.Get(), info.Down, info.Left, info.DownLeft, false, 1);
}

void CustomTurnOnPieceView::DrawDownRight(const DrawInfo& info) {
    DrawQuarter(downRight.Get(), info.Down, info.Right, info.DownRight, false, -1);
}

// Starts from everything hidden, then shows either the mission icon or the normal lamp. An entity
// without a durability counts as 0 and is drawn unlit.
void CustomTurnOnPieceView::Redraw(Entity& shown) {
    if (auto* text = groupText.Get()) text->GetNode().SetActive(false);
    SetActive(missionRoot.Get(), false);
    SetActive(normalRoot.Get(), false);
    if (IsMissionMode(drawMode)) {
        SetActive(missionRoot.Get(), true);
        return;
    }
    SetActive(normalRoot.Get(), true);
    const bool lit = DurabilityOf(&shown).value_or(0) > 0;
    // Arms the crash effect for the next hit as long as the bulb is lit. A lamp drawn at
    // durability 1 is armed; the hit that leaves it at 0 plays the effect, and the redraw after it
    // turns the bulb off and disarms it, so a further hit brings just the sound.
    needPlayHitEffect = lit;
    SetActive(lamp.Get(), lit);
    if (drawMode == DrawMode::EDITOR) DrawText(shown);
}

void CustomTurnOnPieceView::DrawText(Entity& shown) {
    auto* text = groupText.Get();
    const auto* group = dynamic_cast<const kestrova::IGroup*>(&shown);
    if (!text || !group) return;
    text->GetNode().SetActive(true);
    text->SetText(std::to_string(group->Group()));
}

host::Task<> CustomTurnOnPieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    PlayViewSound("lamp1");
    if (needPlayHitEffect) {
        // Cleared before the redraw, which arms it again if durability is left.
        needPlayHitEffect = false;
        MakeEffectAt("crashlamp01", nullptr, "play", GetNode().WorldPosition());
    }
    Redraw(hitEntity);
    return host::Task<>::Done();
}

// The sound plays even when the effect is to be left out.
host::Task<> CustomTurnOnPieceView::OnDestroyEntity(kestrova::view::GameView&, bool ignoreEffect) {
    PlayViewSound("lamp2");
    if (!ignoreEffect) MakeEffectAt("crashlamp02", nullptr, "play", GetNode().WorldPosition());
    return host::Task<>::Done();
}

// ---- keyboard roll

const std::unordered_map<std::string, std::string>& CustomRollUpView::DRAW_INFOS() {
    // Sprite names by the key that SetSprite takes. The "editor" row is for a segment whose path
    // is not yet complete; the other four follow the segment's place in the roll.
    static const std::unordered_map<std::string, std::string> table{
        {"editor", "keyboard_controller"}, {"single", "keyboard_0"}, {"begin", "keyboard_1"},
        {"middle", "keyboard_2"},          {"end", "keyboard_3"},
    };
    return table;
}

std::map<std::pair<Direction, Direction>, kestrova::view::MirrorDirection>
CustomRollUpView::GetMirrorDirections() const {
    // There are rows for straight segments only, whose input and output lie opposite each other; a
    // bend such as UP to RIGHT has none.
    return {
        {{Direction::RIGHT, Direction::LEFT}, {1, -1, 180}},
        {{Direction::LEFT, Direction::RIGHT}, {1, 1, 0}},
        {{Direction::UP, Direction::DOWN}, {1, 1, -90}},
        {{Direction::DOWN, Direction::UP}, {1, 1, 90}},
    };
}

// Up and right are positive. Directions other than these four throw, so a caller has to sort out
// NONE and LENGTH first, as OnHit does.
glm::vec3 CustomRollUpView::GetLocalPositionByDirection(Direction direction) {
    switch (direction) {
        case Direction::DOWN:
            return {0, -kTile, 1};
        case Direction::LEFT:
            return {-kTile, 0, 1};
        case Direction::UP:
            return {0, kTile, 1};
        case Direction::RIGHT:
            return {kTile, 0, 1};
        default:
            throw std::logic_error("GetLocalPositionByDirection: no position for this direction");
    }
}

// Undoes what the hit animations leave behind, FoldAway a sprite of no width and RollTowardsInput
// a centre one tile off, before it chooses what to show. Without this a segment that lives on
// would stay invisible or displaced.
void CustomRollUpView::Redraw(Entity& shown) {
    host::Node* sprite = spriteRenderer.Get() ? &spriteRenderer.Get()->GetNode() : nullptr;
    if (sprite) {
        sprite->SetLocalScale({100, 100, 1});
        sprite->SetLocalPosition(glm::vec3(0));
    }
    host::Node* centre = center.Get();
    if (centre) {
        centre->SetLocalPosition(glm::vec3(0));
        centre->SetActive(false);
    }
    SetActive(mission.Get(), false);
    if (IsMissionMode(drawMode) || drawMode == DrawMode::EDITOR_FOR_PLACEMENT) {
        SetActive(mission.Get(), true);
        return;
    }
    const auto* path = dynamic_cast<const kestrova::RollUp*>(&shown);
    if (!centre || !path) return;
    centre->SetActive(true);
    const Direction input = path->Input(), output = path->Output();
    // A segment with an open end has no direction to turn to, so it gets the placeholder sprite
    // facing right.
    if (input == Direction::NONE || output == Direction::NONE) {
        SetSprite("editor");
        SetRotation(*centre, Direction::RIGHT);
        return;
    }
    static const char* const kKeys[] = {"begin", "middle", "end", "single"};
    // The type's number indexes kKeys, which must therefore keep the order of PathType. Type 1
    // gives "middle" and so the sprite "keyboard_2"; a number outside 0 to 3 falls back to "end".
    const int type = static_cast<int>(path->Type());
    SetSprite(type >= 0 && type <= 3 ? kKeys[type] : "end");
    SetMirror(*centre, input, output, 1, 1);
    const auto vertical = [](Direction d) { return d == Direction::UP || d == Direction::DOWN; };
    // Segments that enter or leave vertically are drawn a little wider, 112 instead of 100, and
    // shifted by 5. The reset at the top takes this back when the path changes.
    if (sprite && (vertical(input) || vertical(output))) {
        sprite->SetLocalScale({112, 100, 1});
        sprite->SetLocalPosition({-5, 0, 0});
    }
}

void CustomRollUpView::SetSprite(const std::string& key) {
    // An unknown key changes nothing, neither the sprite nor the controller. The controller is
    // shown on the segment where the roll starts, which is also the case for a roll of one.
    const auto row = DRAW_INFOS().find(key);
    if (row == DRAW_INFOS().end()) return;
    SetSpriteByName(spriteRenderer.Get(), row->second);
    SetActive(keyboardController.Get(), key == "begin" || key == "single");
}

// Chooses the animation by the segment's place. SINGLE and BEGIN have no segment before them and
// fold up where they are; the others slide towards their input. In a roll of three, a hit on the
// end goes on to the middle and from there to the beginning, whose folding closes the chain.
host::Task<> CustomRollUpView::OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity,
                                     kestrova::HitType hitType) {
    const auto* path = dynamic_cast<const kestrova::RollUp*>(&hitEntity);
    if (!path) return host::Task<>::Done();
    const PathType type = path->Type();
    if (type == PathType::END || type == PathType::SINGLE)
        MakeEffectAt("Crash_egg2", nullptr, "play", GetNode().WorldPosition());
    host::Lease<kestrova::view::EntityView> lease(this);
    if (type == PathType::SINGLE || type == PathType::BEGIN) {
        host::Handle<host::Node> sprite = spriteRenderer.Get() ? &spriteRenderer.Get()->GetNode() : nullptr;
        return FoldAway(lease, sprite);
    }
    // Without a real input there is no way to slide, and GetLocalPositionByDirection would throw,
    // so the segment is just redrawn.
    if (path->Input() == Direction::NONE || path->Input() == Direction::LENGTH) {
        Redraw(hitEntity);
        return host::Task<>::Done();
    }
    return RollTowardsInput(lease, center, view, tile, hitType, path->Input(), hitEntity.GetLayer());
}

// ---- pancake

void PancakeView::Redraw() {
    // The palette shows the pancake at half size around the origin. On the board the centre moves
    // to the middle of its rectangle, and the scale is set back to 1 in case the view last served
    // the palette.
    const auto* pancake = dynamic_cast<const Pancake*>(entity.Get());
    host::Node* centre = GetNode().FindChild("center");
    if (!pancake || !centre) return;
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT) {
        centre->SetLocalPosition(glm::vec3(0));
        centre->SetLocalScale(glm::vec3(0.5f));
        return;
    }
    centre->SetLocalScale(glm::vec3(1));
    centre->SetLocalPosition(RectCentre(pancake->Width(), pancake->Height()));
}

// ---- penguin climber

void CustomClimberPieceView::Redraw(Entity& shown) {
    // The names are those of the prefab's child nodes. A colour without a row leaves "mission" as
    // the child to show.
    static const std::pair<ColorIndex, const char*> kChildren[] = {
        {ColorIndex::RANDOM, "random"},       {CustomColorIndex::RED, "red"},
        {CustomColorIndex::YELLOW, "yellow"}, {CustomColorIndex::GREEN, "green"},
        {CustomColorIndex::BLUE, "blue"},     {CustomColorIndex::PURPLE, "purple"},
        {CustomColorIndex::ORANGE, "orange"},
    };
    const ColorIndex colour = shown.GetColor();
    std::string child = "mission";
    for (const auto& [value, name] : kChildren)
        if (value == colour) child = name;
    ShowOnlyChild(GetNode(), child);
}

// The hit adds just the sound and gives the caller nothing to wait for.
host::Task<> CustomClimberPieceView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    PlayViewSound("penguin_destroy");
    return host::Task<>::Done();
}

// ---- climber arrow

void CustomClimberChangerView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                        std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    const auto* changer = dynamic_cast<const kestrova::ClimberChanger*>(&boundEntity);
    static const std::pair<Direction, const char*> kChildren[] = {{Direction::DOWN, "down"},
                                                                  {Direction::LEFT, "left"},
                                                                  {Direction::UP, "up"},
                                                                  {Direction::RIGHT, "right"}};
    std::string shown;
    // An entity that is no changer, or one with another direction, leaves the name empty.
    for (const auto& [direction, name] : kChildren)
        if (changer && changer->GetDirection() == direction) shown = name;
    // The palette's changer has no direction yet; it shows the arrow of a plain drop.
    if (shown.empty() && mode == DrawMode::EDITOR_FOR_PLACEMENT) shown = "down";
    ShowOnlyChild(GetNode(), shown);
    // The palette shows the arrow in the middle of its cell, whatever offset the prefab gives the
    // arrows.
    if (mode == DrawMode::EDITOR_FOR_PLACEMENT)
        for (const auto& [direction, name] : kChildren)
            if (host::Node* child = GetNode().FindChild(name)) child->SetLocalPosition(glm::vec3(0));
}

}  // namespace custom::view
