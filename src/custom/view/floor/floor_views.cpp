/*
 * Draws the floor views by switching child nodes or swapping sprites according to a path's type
 * and directions, or a portal's direction, pair number and display type. Creation and update both
 * run the base view's step first and then a Redraw, which reads the entity afresh and branches on
 * drawMode, since the editor shows markers and numbers that the game hides. Belts, loops and
 * permanent roads hide every child before showing the right one, while portals and removable roads
 * change the same nodes in place. The last part registers the view classes with their node
 * references and pairs pool item names with prefabs.
 */
#include "custom/view/floor/floor_views.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

// The rules' obstacle header expects the play controller to be known.
#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/view/parts/view_parts.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

using kestrova::Direction;
using kestrova::PathType;

// The cast goes sideways from the entity to its path interface and gives null for an entity that
// is no path, so callers check the result before reading directions.
const kestrova::IPath* PathOf(const Entity& entity) {
    return dynamic_cast<const kestrova::IPath*>(&entity);
}

// Shows a label child with `text`, when the child carries one.
void ShowText(host::Node* child, const std::string& text) {
    // Null is accepted so that a child lookup can be passed in directly. The child is switched on
    // only after its label is found, so one without a label stays as it was.
    if (!child) return;
    auto* label = child->GetComponent<host::text::Label>();
    if (!label) return;
    child->SetActive(true);
    label->SetText(text);
}

float TileWidth() {
    return CustomGameInitializer::kTileSize;
}
float TileHeight() {
    return CustomGameInitializer::kTileSize;
}

}  // namespace

// ---- belts

void CustomNormalConveyorView::HideAllChildren() {
    parts::HideAllChildren(GetNode());
}

// RedrawnView calls this after the base creation and after each base update, so it must cope with
// children left over from an earlier draw.
void CustomNormalConveyorView::Redraw(const Entity& shown) {
    // Without this, a belt that changes from straight to curved would show both shapes.
    HideAllChildren();
    host::Node& node = GetNode();
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT) {
        parts::ShowChild(node, "line");
        return;
    }
    const auto* path = PathOf(shown);
    if (!path) return;
    const PathType type = path->Type();
    const Direction input = path->Input(), output = path->Output();
    // Both sides are needed to tell a straight belt from a curve, so one missing side is enough to
    // fall back to the plain line.
    if (input == Direction::NONE || output == Direction::NONE) {
        parts::ShowChild(node, "line");
    } else {
        // Only the two ends of a belt carry markers, and only outside the game: the first tile
        // shows where pieces come in, the last where they leave. A middle tile gets neither.
        if (drawMode != DrawMode::GAME) {
            if (type == PathType::BEGIN)
                if (auto* in = parts::ShowChild(node, "in")) SetRotation(*in, input);
            if (type == PathType::END)
                if (auto* out = parts::ShowChild(node, "out")) SetRotation(*out, output);
        }
        if (IsStraight(input, output)) {
            if (auto* line = parts::ShowChild(node, "line")) {
                SetRotation(*line, output);
                // The scale carries the drawn size, 135 by 135; the curve is given the same two
                // numbers through SetMirror.
                line->SetLocalScale({CONVEYOR_SPRITE_WIDTH, CONVEYOR_SPRITE_HEIGHT, 1});
            }
        } else if (auto* curve = parts::ShowChild(node, "curve")) {
            SetMirror(*curve, input, output, CONVEYOR_SPRITE_WIDTH, CONVEYOR_SPRITE_HEIGHT);
        }
    }
    // This stands outside the direction test, so an end tile shows its target number even while
    // its directions are unset. The next redraw hides the label again with the other children.
    if (drawMode == DrawMode::EDITOR && (type == PathType::BEGIN || type == PathType::END)) {
        const auto* conveyor = dynamic_cast<const kestrova::NormalConveyor*>(&shown);
        if (conveyor) ShowText(parts::Child(node, "target"), fmt::to_string(conveyor->TargetIndex()));
    }
}

// ---- loops

void LoopConveyorView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // The tile size is a constant, so the rectangle is sized once here and not on updates. A view
    // without the rectangle skips this and draws on its own node.
    if (auto* rect = rt.Get()) rect->EnsureRect().sizeDelta = {TileWidth(), TileHeight()};
    Redraw(boundEntity);
}

void LoopConveyorView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
}

void LoopConveyorView::HideAllChildren() {
    // The sized rectangle holds the pieces; it stays, its children switch.
    host::Node* holder = rt.Get() ? rt.Get() : &GetNode();
    parts::HideAllChildren(*holder);
}

void LoopConveyorView::Redraw(const Entity& shown) {
    HideAllChildren();
    // This must pick the same node as HideAllChildren; otherwise the old quarter would stay
    // visible beside the new one.
    host::Node* holder = rt.Get() ? rt.Get() : &GetNode();
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT) {
        parts::ShowChild(*holder, ToolChild());
        return;
    }
    const auto* path = PathOf(shown);
    if (!path) return;
    // The entry side alone selects the quarter, as each subclass stands for one turning sense. An
    // unset input gives null and leaves the loop tile empty.
    if (const char* quarter = QuarterFor(path->Input())) parts::ShowChild(*holder, quarter);
}

// The names must match the children under the holder. The numbers rise in the order left, down,
// right, up, so a piece entered from the right shows cw_02.
const char* CustomClockwiseConveyorView::QuarterFor(Direction input) const {
    switch (input) {
        case Direction::LEFT:
            return "cw_00";
        case Direction::DOWN:
            return "cw_01";
        case Direction::RIGHT:
            return "cw_02";
        case Direction::UP:
            return "cw_03";
        default:
            return nullptr;
    }
}

// The order of sides is the same as for the clockwise loop but starts one step later: down is 00
// and left comes last as 03. Swapping only the prefix of the clockwise names would therefore show
// the wrong quarter.
const char* CustomCounterClockwiseConveyorView::QuarterFor(Direction input) const {
    switch (input) {
        case Direction::LEFT:
            return "ccw_03";
        case Direction::DOWN:
            return "ccw_00";
        case Direction::RIGHT:
            return "ccw_01";
        case Direction::UP:
            return "ccw_02";
        default:
            return nullptr;
    }
}

// ---- portals

const std::vector<glm::vec4>& PortalDrawer::LightColors() {
    // Built on the first call and kept, so the returned reference stays valid for later draws.
    static const std::vector<glm::vec4> colours = [] {
        // Each row is red, green, blue and alpha from 0 to 255, and its position is the colour
        // index that DrawColor computes. The number of rows must stay equal to the 10 used in the
        // modulo there.
        const int table[10][4] = {{243, 83, 104, 150}, {254, 135, 230, 150}, {252, 147, 62, 150},
                                  {255, 236, 68, 150}, {70, 247, 155, 150},  {64, 119, 245, 150},
                                  {39, 249, 254, 150}, {180, 116, 255, 150}, {142, 64, 134, 150},
                                  {170, 170, 170, 150}};
        std::vector<glm::vec4> out;
        // The float divisor matters: whole-number division would turn every value below 255 into
        // 0. Here 243 becomes about 0.953 and the alpha of 150 about 0.588.
        for (const auto& c : table)
            out.emplace_back(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
        return out;
    }();
    return colours;
}

// The result depends on the order of renderers in the prefab, so one placed ahead of the ring
// would be tinted and swapped in its stead. Null comes back when there is no node or no renderer,
// and callers test for it.
host::render::SpriteRenderer* PortalDrawer::Ring(host::Node* portalSprite) {
    if (!portalSprite) return nullptr;
    const auto drawers = portalSprite->GetComponentsInChildren<host::render::SpriteRenderer>(true);
    return drawers.empty() ? nullptr : drawers.front();
}

void PortalDrawer::Redraw(const Entity& shown, host::Node* portalSprite,
                          host::render::SpriteRenderer* lightSprite, host::text::Label* targetText,
                          DrawMode drawMode, const std::map<Direction, PortalInfo>& info) {
    const auto* portal = dynamic_cast<const kestrova::Portal*>(&shown);
    if (!portal) return;
    const auto row = info.find(portal->GetDirection());
    // A direction without a row ends the draw here, so position, text and colour all keep their
    // last state.
    if (row == info.end()) return;
    if (portalSprite) {
        portalSprite->SetLocalPosition(row->second.localPosition);
        // The table holds degrees, which are turned into radians for the quaternion. Being a world
        // rotation, it does not add up with a turned parent.
        portalSprite->SetWorldRotation(glm::quat(glm::radians(row->second.localRotation)));
        const std::int32_t display = shown.displayType;
        // The game hides an invisible portal's ring node entirely, while the other modes only dim
        // the ring to half grey so that it can still be found and edited. Any other display value
        // changes nothing.
        if (drawMode == DrawMode::GAME) {
            if (display == CustomEntrancePortal::DISPLAY_VISIBLE) portalSprite->SetActive(true);
            if (display == CustomEntrancePortal::DISPLAY_INVISIBLE) portalSprite->SetActive(false);
        } else if (auto* ring = Ring(portalSprite)) {
            if (display == CustomEntrancePortal::DISPLAY_VISIBLE) ring->SetColour({1, 1, 1, 1});
            if (display == CustomEntrancePortal::DISPLAY_INVISIBLE) ring->SetColour({0.5f, 0.5f, 0.5f, 1});
        }
    }
    // Both calls run even without a ring node, as the label and the light are separate references.
    // DrawColor swaps the ring's sprite but not its tint, so the grey set above survives.
    DrawTargetText(shown, targetText, drawMode);
    DrawColor(shown, portalSprite, lightSprite);
}

void PortalDrawer::DrawTargetText(const Entity& shown, host::text::Label* targetText, DrawMode drawMode) {
    if (!targetText) return;
    const auto* portal = dynamic_cast<const kestrova::Portal*>(&shown);
    // The label shows the raw pair number, so pair 12 reads 12 although its colour is that of
    // index 2. The other branch switches the label off explicitly, because a reused view may still
    // have it on.
    if (drawMode == DrawMode::EDITOR && portal) {
        targetText->GetNode().SetActive(true);
        targetText->SetText(fmt::to_string(portal->TargetIndex()));
    } else {
        targetText->GetNode().SetActive(false);
    }
}

void PortalDrawer::DrawColor(const Entity& shown, host::Node* portalSprite,
                             host::render::SpriteRenderer* lightSprite) {
    const auto* portal = dynamic_cast<const kestrova::Portal*>(&shown);
    if (!portal) return;
    // A pair number below zero (unset) would index before the table: it wraps like the others.
    const int index = ((portal->TargetIndex() % 10) + 10) % 10;
    // Pair 12 gives index 2, and pair -1 gives 9, since -1 % 10 is -1 in C++ and adding 10 makes
    // it 9. Ring art and light share the index, so pairs ten apart look alike.
    if (portalSprite)
        if (auto* ring = Ring(portalSprite)) ring->sprite = CachedSprite(fmt::format("teleporter_{}", index));
    if (lightSprite) lightSprite->SetColour(LightColors()[static_cast<std::size_t>(index)]);
}

// Each row moves the ring 53 units from the centre towards the side the portal faces and turns it
// to match; the right-hand side is the unturned pose.
const std::map<Direction, PortalInfo>& PortalView::PortalInfos() {
    static const std::map<Direction, PortalInfo> table = {
        {Direction::DOWN, {{0, -OFFSET, 0}, {0, 0, 90}}},
        {Direction::LEFT, {{-OFFSET, 0, 0}, {0, 0, -180}}},
        {Direction::UP, {{0, OFFSET, 0}, {0, 0, -90}}},
        {Direction::RIGHT, {{OFFSET, 0, 0}, {0, 0, 0}}},
    };
    return table;
}

void PortalView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                          std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Set after the base creation so that this layer is the one that lasts; the other modes keep
    // what the base chose.
    if (mode == DrawMode::GAME) ResetSortingGroupLayer("Game");
    Redraw(boundEntity);
}

void PortalView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
}

void PortalView::Redraw(const Entity& shown) {
    PortalDrawer::Redraw(shown, portalSprite.Get(), lightSprite.Get(), targetText.Get(), drawMode,
                         PortalInfos());
}

// ---- roads

void CustomPermanentRoadView::HideAllChildren() {
    parts::HideAllChildren(GetNode());
}

void CustomPermanentRoadView::Redraw(const Entity& shown) {
    HideAllChildren();
    host::Node& node = GetNode();
    const auto* path = PathOf(shown);
    // An entity that is no path counts as having no directions, so it shows the plain line, where
    // a belt would show nothing.
    const Direction input = path ? path->Input() : Direction::NONE;
    const Direction output = path ? path->Output() : Direction::NONE;
    // Unlike a belt, a road falls back to the line only when both sides are unset.
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT ||
        (input == Direction::NONE && output == Direction::NONE)) {
        parts::ShowChild(node, "line");
        return;
    }
    if (IsStraight(input, output)) {
        if (auto* line = parts::ShowChild(node, "line")) SetRotation(*line, output);
    } else if (auto* curve = parts::ShowChild(node, "curve")) {
        SetMirror(*curve, input, output, TileWidth(), TileHeight());
    }
}

void CustomRemovableRoadView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                       std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(boundEntity);
}

void CustomRemovableRoadView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    // Several updates within the delay each start their own task. Each one draws the state found
    // when it wakes, so repeated redraws end in the same picture.
    if (drawMode == DrawMode::GAME) {
        UseTasks().Start(RedrawLater());
    } else {
        Redraw(updated);
    }
}

host::Task<> CustomRemovableRoadView::RedrawLater() {
    co_await host::Delay(0.2);
    // The view's own entity is read after the wait instead of keeping the reference given to
    // OnUpdate, so the newest state is drawn, and nothing happens if the view has lost its entity
    // by then.
    if (entity) Redraw(*entity);
}

void CustomRemovableRoadView::Redraw(const Entity& shown) {
    if (!dynamic_cast<const kestrova::Road*>(&shown)) return;
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT) {
        SetLineSprite();
        HideEditorDirection();
        return;
    }
    DrawRoad(shown);
    if (drawMode == DrawMode::EDITOR)
        DrawEditorDirection(shown);
    else
        HideEditorDirection();
}

// One renderer serves all the shapes here: its sprite is swapped and its own node turned, instead
// of switching children. Without a path or a renderer the last picture stays.
void CustomRemovableRoadView::DrawRoad(const Entity& road) {
    const auto* path = PathOf(road);
    auto* renderer = spriteRenderer.Get();
    if (!path || !renderer) return;
    host::Node& drawer = renderer->GetNode();
    const Direction input = path->Input(), output = path->Output();
    if (input == Direction::NONE && output == Direction::NONE) {
        SetLineSprite();
        return;
    }
    // The ends are tested before the straight case, so that they get the cap even when both
    // directions are set. A single cap sprite serves both: the first tile turns it to its output,
    // the last to its input.
    if (path->Type() == PathType::BEGIN) {
        SetTerminalSprite();
        SetRotation(drawer, output);
    } else if (path->Type() == PathType::END) {
        SetTerminalSprite();
        SetRotation(drawer, input);
    } else if (IsStraight(input, output)) {
        SetLineSprite();
        SetRotation(drawer, output);
    } else {
        SetCurveSprite();
        SetMirror(drawer, input, output, 100, 100);
    }
}

void CustomRemovableRoadView::DrawEditorDirection(const Entity& road) {
    const auto* path = PathOf(road);
    if (!path) return;
    // The arrows are shown conditionally below, so a tile that turns from a middle into a
    // beginning would otherwise keep its old entry arrow.
    HideEditorDirection();
    // The rule is the reverse of the belts': a beginning lacks the entry arrow and an end lacks
    // the exit arrow, while middle tiles show both.
    if (path->Type() != PathType::BEGIN)
        if (auto* in = editorIn.Get()) {
            in->SetActive(true);
            SetRotation(*in, path->Input());
        }
    if (path->Type() != PathType::END)
        if (auto* out = editorOut.Get()) {
            out->SetActive(true);
            SetRotation(*out, path->Output());
        }
}

void CustomRemovableRoadView::HideEditorDirection() {
    if (auto* in = editorIn.Get()) in->SetActive(false);
    if (auto* out = editorOut.Get()) out->SetActive(false);
}

// The sprite numbers follow no shape order to rely on: 1 is the end cap, 2 the line and 3 the
// curve.
void CustomRemovableRoadView::SetLineSprite() {
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = CachedSprite("spinning_top_line_2");
}
void CustomRemovableRoadView::SetCurveSprite() {
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = CachedSprite("spinning_top_line_3");
}
void CustomRemovableRoadView::SetTerminalSprite() {
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = CachedSprite("spinning_top_line_1");
}

// ---- set-up

namespace {

// Both portal views inherit the three references from PortalView, so one template binds them for
// either class. The template keyword in the chain is required because the type of Add depends on
// V.
template <class V>
void RegisterPortal(host::prefab::Registry& registry, const char* tag) {
    registry.Add<V>(tag)
        .template Reference<host::Node>("portalSprite", &PortalView::portalSprite)
        .template Reference<host::render::SpriteRenderer>("lightSprite", &PortalView::lightSprite)
        .template Reference<host::text::Label>("targetText", &PortalView::targetText);
}

}  // namespace

// Only the concrete views are registered; the loop and portal bases supply the members that their
// subclasses bind.
void RegisterFloorViews(host::prefab::Registry& registry) {
    registry.Add<CustomNormalConveyorView>("CustomNormalConveyorView");
    registry.Add<CustomClockwiseConveyorView>("CustomClockwiseConveyorView")
        .Reference<host::Node>("rt", &LoopConveyorView::rt);
    registry.Add<CustomCounterClockwiseConveyorView>("CustomCounterClockwiseConveyorView")
        .Reference<host::Node>("rt", &LoopConveyorView::rt);
    RegisterPortal<CustomEntrancePortalView>(registry, "CustomEntrancePortalView");
    RegisterPortal<CustomExitPortalView>(registry, "CustomExitPortalView");
    registry.Add<CustomPermanentRoadView>("CustomPermanentRoadView");
    registry.Add<CustomRemovableRoadView>("CustomRemovableRoadView")
        .Reference<host::render::SpriteRenderer>("spriteRenderer", &CustomRemovableRoadView::spriteRenderer)
        .Reference<host::Node>("editorIn", &CustomRemovableRoadView::editorIn)
        .Reference<host::Node>("editorOut", &CustomRemovableRoadView::editorOut);
    registry.Add<CustomTopWallView>("CustomTopWallView");
    registry.Add<CustomRightWallView>("CustomRightWallView");
}

const std::vector<ViewPrefab>& FloorViewPrefabs() {
    // Loops and walls are class templates of the engine: their pool items are the names the view
    // factory makes of them, taken from one of each.
    static const std::vector<std::string> names = {
        kestrova::view::ViewFactory::ItemName(
            *host::MakeRef<kestrova::ClockwiseConveyor>(PathType::MIDDLE, Direction::LEFT, Direction::RIGHT)),
        kestrova::view::ViewFactory::ItemName(*host::MakeRef<kestrova::CounterClockwiseConveyor>(
            PathType::MIDDLE, Direction::LEFT, Direction::RIGHT)),
        kestrova::view::ViewFactory::ItemName(*host::MakeRef<kestrova::TopWall>()),
        kestrova::view::ViewFactory::ItemName(*host::MakeRef<kestrova::RightWall>()),
    };
    // The rows take pointers into the strings above, which is why names is static, built first and
    // never changed. The indexes follow its order: clockwise, counter-clockwise, top wall, right
    // wall, so reordering it would pair items with the wrong prefabs.
    static const std::vector<ViewPrefab> rows = {
        {"NormalConveyor", "board/custom_normal_conveyor_view"},
        {names[0].c_str(), "board/custom_clockwise_conveyor_view"},
        {names[1].c_str(), "board/custom_counter_clockwise_conveyor_view"},
        {"CustomEntrancePortal", "board/custom_entrance_portal_view"},
        {"CustomExitPortal", "board/custom_exit_portal_view"},
        {"PermanentRoad", "board/custom_permanent_road_view"},
        {"RemovableRoad", "board/custom_removable_road_view"},
        {names[2].c_str(), "board/custom_top_wall_view"},
        {names[3].c_str(), "board/custom_right_wall_view"},
    };
    return rows;
}

}  // namespace custom::view
