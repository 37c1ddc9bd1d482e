/*
 * Draws the lid and the cloth by switching child nodes on and off, so a redraw first hides what an
 * earlier one left and then shows the new choice. The lid follows the colour of the piece on its
 * tile; the cloth follows the tile's coordinates and which neighbours carry cloth too. A cloth
 * view therefore keeps its tile from OnCreate until OnDisable, and draws no cloth without one. The
 * registration at the end binds prefab nodes to the handles used here, which may be empty and so
 * are tested before use.
 */
#include "custom/view/covers/cover_views.h"

#include <fmt/format.h>

#include "custom/view/parts/view_parts.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

// Remainder that is never negative for a positive `by`, unlike the % of C++: Mod(-1, 9) goes
// through -1 + 9 and gives 8, so a pattern runs on unbroken across zero.
int Mod(int value, int by) {
    return ((value % by) + by) % by;
}

}  // namespace

// ---- durable cover

void CustomDurableCoverView::HideAllChildren() {
    parts::HideAllChildren(GetNode());
}

void CustomDurableCoverView::Redraw(const Tile* tile) {
    // A null tile leaves the lid as it was last drawn, because the return comes before the hiding.
    if (!tile) return;
    HideAllChildren();
    const auto colour = parts::ColourOf(tile->Piece());
    if (!colour) {
        if (GetNode().ChildCount() > 0) GetNode().Children().front()->SetActive(true);
        return;
    }
    const std::string_view name = parts::ColourChildName(*colour);
    // A colour without a child name of its own falls back to the red child.
    parts::ShowChild(GetNode(), name.empty() ? std::string_view("red") : name);
}

host::Task<> CustomDurableCoverView::AnimateMakeEntity() {
    host::Node& node = GetNode();
    // The scale goes to zero before the wait, or the lid would stand at full size for 0.2 s and
    // then vanish to grow.
    node.SetLocalScale(glm::vec3(0));
    // The board awaits this; a view given back meanwhile belongs to its next use.
    const auto use = CurrentUse();
    co_await host::Delay(0.2);
    if (CurrentUse() != use) co_return;
    host::Tween::Scale(node, glm::vec3(1), 0.3);
    // The tween runs for 0.3 s but only 0.1 s of it is waited for, so the task ends while the lid
    // is still growing.
    co_await host::Delay(0.1);
}

// ---- bubble shade

void CustomNormalShadeView::Awake() {
    CustomEntityView::Awake();
    auto found = GetNode().GetComponentsInChildren<host::render::SpriteRenderer>(true);
    // A prefab without a sprite renderer leaves the handle null, and Redraw then does nothing.
    spriteRenderer = found.empty() ? nullptr : found.front();
}

void CustomNormalShadeView::Redraw() {
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = CachedSprite("bubble");
}

host::Task<> CustomNormalShadeView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    parts::PlaySound("bubble_destroy");
    parts::EffectAt("Crash_cracker_0", GetNode());
    // The task is already done, so the caller does not wait for the burst.
    return host::Task<>::Done();
}

// ---- tablecloth

void CustomSpreadView::OnCreate(Tile* onTile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(onTile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Must be set before Redraw, which takes both the sheet sprite and the neighbours from it.
    tile = host::Ref<Tile>(onTile);
    if (mode == DrawMode::GAME) ResetSortingGroupLayer("Game");
    Redraw();
}

void CustomSpreadView::OnUpdate(Tile* onTile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(onTile, updated, visibleMaxLayer);
    // Redraws from the tile kept in OnCreate, not from onTile. The update matters even when this
    // cloth is unchanged, since its edges depend on its neighbours.
    Redraw();
}

host::Task<> CustomSpreadView::OnMakeEntity(Tile&, Entity&, kestrova::MakeEntityReason,
                                            host::CancellationToken) {
    return AnimateMakeEntity();
}

bool CustomSpreadView::HasSpread(const Tile* at) {
    // A null neighbour counts as bare, so cloth at the rim of the board gets its hem there.
    return at && at->HasSpread();
}

int CustomSpreadView::SheetIndex(int x, int y) {
    // Tile (10, 2) gives 72 + 1 - 18 = 55, which is row 6, column 1. The index stays within 0 to
    // 80 for any coordinates, as Mod keeps both terms within 0 to 8.
    return (kSheetSide - 1) * kSheetSide + Mod(x, kSheetSide) - kSheetSide * Mod(y, kSheetSide);
}

void CustomSpreadView::HideAll() {
    if (auto* sprite = mainSprite.Get()) sprite->GetNode().SetActive(false);
    for (auto& edge : edges)
        if (auto* node = edge.Get()) node->SetActive(false);
}

void CustomSpreadView::Redraw() {
    // Hiding comes before the mode check, so the icon modes show the mission node with no cloth
    // around it. HideAll leaves that node alone, which is why it is switched separately below.
    HideAll();
    auto* missionNode = mission.Get();
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT || drawMode == DrawMode::MISSION ||
        drawMode == DrawMode::MISSION_FOR_PLACEMENT) {
        if (missionNode) missionNode->SetActive(true);
        return;
    }
    if (missionNode) missionNode->SetActive(false);
    if (!tile) return;
    // Looked up by name on each redraw rather than kept across runs: a relaunched app has sprites
    // of its own.
    if (auto* sprite = mainSprite.Get()) {
        sprite->sprite = CachedSprite(fmt::format("tablecloth_01_{}", SheetIndex(tile->X(), tile->Y())));
        sprite->GetNode().SetActive(true);
    }
    DrawEdges();
}

std::array<bool, CustomSpreadView::EDGE_COUNT> CustomSpreadView::EdgesFor(bool l, bool r, bool u, bool d,
                                                                          bool ul, bool ur, bool dl,
                                                                          bool dr) {
    // A lone tile shows just the four corner pieces UL_IN, UR_IN, DL_IN and DR_IN. With cloth only
    // to the right it shows UL_IN, DL_IN, U_IN and D_IN.
    std::array<bool, EDGE_COUNT> shown{};
    shown[UL_OUT] = l && u && !ul;
    shown[UR_OUT] = r && u && !ur;
    shown[DL_OUT] = l && d && !dl;
    shown[DR_OUT] = r && d && !dr;
    shown[UL_IN] = !l && !u && !ul;
    shown[UR_IN] = !r && !u && !ur;
    shown[DL_IN] = !l && !d && !dl;
    shown[DR_IN] = !r && !d && !dr;
    // Straight hems hang on the right or lower neighbour, so of two joined tiles just the left or
    // upper one draws the piece they share.
    shown[U_IN] = r && !u && !ur;
    shown[D_IN] = r && !d && !dr;
    shown[L_IN] = d && !l && !dl;
    shown[R_IN] = d && !r && !dr;
    // Two tiles that touch only at a corner are joined by the upper one; there is no matching pair
    // for the upper diagonals.
    shown[DL_DOWN] = shown[DL_LEFT] = dl && !l && !d;
    shown[DR_DOWN] = shown[DR_RIGHT] = dr && !r && !d;
    return shown;
}

void CustomSpreadView::DrawEdges() {
    using D = kestrova::Direction;
    // Needs a tile; Redraw has already returned when there is none.
    const auto has = [this](D direction) { return HasSpread(tile->Neighbour(direction)); };
    const auto shown = EdgesFor(has(D::LEFT), has(D::RIGHT), has(D::UP), has(D::DOWN), has(D::UP_LEFT),
                                has(D::UP_RIGHT), has(D::DOWN_LEFT), has(D::DOWN_RIGHT));
    for (int i = 0; i < EDGE_COUNT; ++i)
        if (auto* node = edges[static_cast<std::size_t>(i)].Get())
            node->SetActive(shown[static_cast<std::size_t>(i)]);
}

// ---- set-up

void RegisterCoverViews(host::prefab::Registry& registry) {
    registry.Add<CustomDurableCoverView>("CustomDurableCoverView");
    registry.Add<CustomNormalShadeView>("CustomNormalShadeView");
    auto spread = registry.Add<CustomSpreadView>("CustomSpreadView");
    spread.Reference<host::render::SpriteRenderer>("mainSprite", &CustomSpreadView::mainSprite)
        .Reference<host::Node>("mission", &CustomSpreadView::mission);
    for (int i = 0; i < CustomSpreadView::EDGE_COUNT; ++i) {
        // Slot i of kEdgeNames names the node for edges[i], so the names must keep the order of
        // the Edge enum.
        spread.Field(CustomSpreadView::kEdgeNames[i],
                     [i](CustomSpreadView& view, const host::prefab::Attribute& a) {
                         host::Handle<CustomSpreadView> self(&view);
                         // The node arrives through a callback, so it holds a handle to the view
                         // and tests it, rather than a bare reference.
                         a.BindNode([self, i](host::Node& node) {
                             if (self) (*self).edges[static_cast<std::size_t>(i)] = &node;
                         });
                     });
    }
}

const std::vector<ViewPrefab>& CoverViewPrefabs() {
    static const std::vector<ViewPrefab> rows = {
        {"DurableCover", "board/custom_durable_cover_view"},
        {"CustomNormalShade", "board/custom_normal_shade_view"},
        {"CustomSpread", "board/custom_spread_view"},
    };
    return rows;
}

const std::vector<const char*>& CoverViewEffects() {
    // The name must match the one CustomNormalShadeView::OnHit plays.
    static const std::vector<const char*> names = {"Crash_cracker_0"};
    return names;
}

}  // namespace custom::view
