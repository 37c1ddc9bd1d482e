/*
 * Draws the panels by switching named children of their nodes: a redraw hides the children, then
 * activates the one that fits the entity's colour or group. Creation and updates run the base view
 * first and redraw afterwards. The colour-changing and switch panels pass hits and matches on to a
 * MatchableView, which they reset on creation, while the colour-eating panel shrinks when hit. The
 * registry function ties the classes and their references to prefab tags, and the prefab table
 * pairs entity names with prefab paths.
 */
#include "custom/view/panels/panel_views.h"

#include <fmt/format.h>

#include "custom/view/parts/view_parts.h"
#include "host/prefab/prefab.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

// In seconds, as tweens take it, while the cover's lead below is in milliseconds and
// WaitMilliseconds converts it: 100 becomes 0.1 s.
constexpr double kShrinkSeconds = 0.3;
constexpr int kCoverLeadMilliseconds = 100;

}  // namespace

// ---- colour changing

void CustomChangeColorPanelView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode,
                                          Layer visibleMaxLayer,
                                          std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Drops any match state left from an earlier use of this view, before the first hit or match
    // arrives.
    matchableView.Reset();
    // The sparkle plays on colour changes only, not when a board is laid out.
    if (auto* sparkle = particle.Get()) sparkle->Stop(true);
    Redraw(&boundEntity);
}

void CustomChangeColorPanelView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(&updated);
}

void CustomChangeColorPanelView::HideAllChildren() {
    // Without a particle reference keep is null, and then no child is spared.
    const host::Node* keep = particle ? &particle->GetNode() : nullptr;
    parts::HideAllChildren(GetNode(), keep);
}

void CustomChangeColorPanelView::Redraw(const Entity* shown) {
    // Hiding comes before the checks, so an entity that is null or has no colour leaves the panel
    // blank instead of showing its last colour.
    HideAllChildren();
    if (!shown) return;
    const auto colour = parts::ColourOf(shown);
    if (!colour) return;
    // ColourChildName has no name for ALL, so the "all" child is chosen here by hand.
    if (*colour == kestrova::ColorIndex::ALL) {
        parts::ShowChild(GetNode(), "all");
        return;
    }
    // A colour still to be drawn has no look of its own here.
    if (*colour == kestrova::ColorIndex::RANDOM) return;
    // Leaves RANDOM out on purpose of the lookup above it: ColourChildName would answer "random"
    // for it.
    const std::string_view name = parts::ColourChildName(*colour);
    if (!name.empty()) parts::ShowChild(GetNode(), name);
}

host::Task<> CustomChangeColorPanelView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    return matchableView.OnHit(*this, hitEntity);
}

void CustomChangeColorPanelView::OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) {
    matchableView.OnMatch(*this, playGameView, start, end);
}

void CustomChangeColorPanelView::OnChangeColor(Tile& tile, Entity& changedEntity) {
    // Picks no new child itself; the colour shown changes when Redraw next runs, through OnUpdate.
    CustomEntityView::OnChangeColor(tile, changedEntity);
    if (auto* sparkle = particle.Get()) sparkle->Play();
}

// ---- colour eating

void CustomEatColorPanelView::HideAllChildren() {
    parts::HideAllChildren(GetNode());
}

// Unlike the colour-changing panel, this one passes RANDOM on to the lookup, so a child named
// "random" is shown if the prefab has one. A colour without a name leaves the panel blank.
void CustomEatColorPanelView::Redraw(const Entity* shown) {
    HideAllChildren();
    if (!shown) return;
    const auto colour = parts::ColourOf(shown);
    if (!colour) return;
    const std::string_view name = parts::ColourChildName(*colour);
    if (!name.empty()) parts::ShowChild(GetNode(), name);
}

host::Task<> CustomEatColorPanelView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    // The task ends with the tween, so whoever awaits the hit waits out the 0.3 s shrink.
    return parts::ScaleTo(GetNode(), glm::vec3(0), kShrinkSeconds);
}

// ---- switch

void CustomSwitchPanelView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                     std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    // The base call must come first: Redraw reads drawMode, which this class does not set itself.
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    matchableView.Reset();
    Redraw(&boundEntity);
}

void CustomSwitchPanelView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(&updated);
}

void CustomSwitchPanelView::HideAllChildren() {
    parts::HideAllChildren(GetNode());
}

void CustomSwitchPanelView::Redraw(const Entity* shown) {
    HideAllChildren();
    // A null entity and one of another type both give null here, and the panel stays blank.
    const auto* panel = dynamic_cast<const kestrova::SwitchPanel*>(shown);
    if (!panel) return;
    const int group = panel->Group();
    // Groups 0 to 5 have a child named by their digit, so group 3 shows "3"; a group outside that
    // range shows none, though the order may still appear in the editor.
    if (group >= 0 && group <= 5) parts::ShowChild(GetNode(), fmt::to_string(group));
    // Outside the editor the order child stays off, because HideAllChildren has just switched it
    // off with the rest.
    if (drawMode != DrawMode::EDITOR) return;
    host::Node* order = parts::Child(GetNode(), "order");
    auto* label = order ? order->GetComponent<host::text::Label>() : nullptr;
    // The label is checked before the child is activated, so a child without a label stays hidden.
    if (!label) return;
    order->SetActive(true);
    label->SetText(fmt::to_string(panel->Order()));
}

host::Task<> CustomSwitchPanelView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    return matchableView.OnHit(*this, hitEntity);
}

void CustomSwitchPanelView::OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) {
    matchableView.OnMatch(*this, playGameView, start, end);
}

// ---- cover maker

host::Task<> CustomMakeDurableCoverPanelView::PlayAnimation() {
    if (auto* animated = animator.Get()) {
        // Activating a node that is already active would change nothing; off and on again is what
        // restarts the animation.
        animated->SetActive(false);
        animated->SetActive(true);
    }
    // Returns 0.1 s after the restart without waiting for the animation's end, and waits as long
    // when there is no animator.
    co_await parts::WaitMilliseconds(kCoverLeadMilliseconds);
}

// ---- set-up

void RegisterPanelViews(host::prefab::Registry& registry) {
    // The strings are the names under which the registry knows the classes and their references,
    // so renaming one here means renaming it in the prefabs too.
    registry.Add<CustomChangeColorPanelView>("CustomChangeColorPanelView")
        .Reference<host::render::ParticleSystem>("particle", &CustomChangeColorPanelView::particle);
    registry.Add<CustomEatColorPanelView>("CustomEatColorPanelView");
    registry.Add<CustomSwitchPanelView>("CustomSwitchPanelView");
    registry.Add<CustomCreateSpecialPiecePanelView>("CustomCreateSpecialPiecePanelView");
    registry.Add<CustomMakeDurableCoverPanelView>("CustomMakeDurableCoverPanelView")
        .Reference<host::Node>("animator", &CustomMakeDurableCoverPanelView::animator);
}

const std::vector<ViewPrefab>& PanelViewPrefabs() {
    // Built on the first call and kept, so the returned reference stays valid for callers that
    // hold on to it.
    static const std::vector<ViewPrefab> rows = {
        {"ChangeColorPanel", "board/custom_change_color_panel_view"},
        {"EatColorPanel", "board/custom_eat_color_panel_view"},
        {"SwitchPanel", "board/custom_switch_panel_view"},
        {"CustomCreateSpecialPiecePanel", "board/custom_create_special_piece_panel_view"},
        {"MakeDurableCoverPanel", "board/custom_make_durable_cover_panel_view"},
    };
    return rows;
}

}  // namespace custom::view
