/*
 * Draws the editor's tile modifiers and registers their views. InstallModifierViews adds the
 * component tags and then a pool per modifier class. OnCreate binds a view to its entity: the
 * direction and tile views run the base set-up, switch their background off and turn it on again
 * only for placement drawing, while the comment view does its own binding. The display texts are
 * built from the bound entity whenever they are asked for.
 */
#include "devtools/editor/modifiers/modifier_views.h"

#include <fmt/format.h>

#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "kestrova/entities/floor/modifiers.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/model/tile.h"

namespace devtools {

namespace {

using host::render::Rgba;

// Channels must lie in 0 to 1. Adding a half rounds to the nearest step, as the cast alone cuts
// off: 0.92156863 gives 235. Alpha is full.
Rgba Tint(float r, float g, float b) {
    auto channel = [](float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); };
    return {channel(r), channel(g), channel(b), 255};
}

// Capitalised, where fmt would write a bool as "true" or "false".
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

struct ViewPrefab {
    const char* modifierClass;
    const char* prefab;
};

// The first name is the key the pool is registered under and the second is the prefab it makes. A
// new modifier view needs a row here as well as its tag in InstallModifierViews.
constexpr ViewPrefab kModifierViews[] = {
    {"BlankModifier", "editor/modifiers/blank_modifier_view"},
    {"CommentModifier", "editor/modifiers/comment_modifier_view"},
    {"DropDirectionModifier", "editor/modifiers/drop_direction_modifier_view"},
    {"ErasePieceModifier", "editor/modifiers/erase_piece_modifier_view"},
    {"TileModifier", "editor/modifiers/tile_modifier_view"},
};

}  // namespace

host::Task<> BlankModifierView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, kestrova::Entity&,
                                      kestrova::HitType) {
    // An already finished task, so whoever awaits the hit has nothing to wait for.
    return host::Task<>::Done();
}

void CommentModifierView::OnCreate(kestrova::Tile*, kestrova::Entity& boundEntity, kestrova::DrawMode,
                                   kestrova::Layer, std::unique_ptr<kestrova::IEntityMoveStrategy>) {
    // As EntityView::OnCreate is not called, the restart and the binding of the entity must be
    // done here.
    RestartUse();
    entity = host::Ref<kestrova::Entity>(&boundEntity);
    // A cast to a reference throws std::bad_cast for any other kind of entity, so this view must
    // only be given comment modifiers.
    const auto& comment = dynamic_cast<const kestrova::CommentModifier&>(boundEntity);
    if (auto* label = commentText.Get()) label->SetText(comment.Comment());
}

const std::map<kestrova::Direction, Rgba>& DropDirectionModifierView::directionColors() {
    // Built on the first call and shared by all views afterwards, so the returned reference stays
    // valid.
    static const std::map<kestrova::Direction, Rgba> colours{
        {kestrova::Direction::DOWN, Tint(1, 0, 0)},
        {kestrova::Direction::LEFT, Tint(1, 0.92156863f, 0.015686275f)},
        {kestrova::Direction::UP, Tint(0, 1, 0)},
        {kestrova::Direction::RIGHT, Tint(0, 0, 1)},
    };
    return colours;
}

void DropDirectionModifierView::OnCreate(kestrova::Tile* tile, kestrova::Entity& boundEntity,
                                         kestrova::DrawMode mode, kestrova::Layer visibleMaxLayer,
                                         std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    // The base set-up comes first and takes over the move strategy, which is empty after this
    // line.
    EntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    auto* arrow = background.Get();
    if (!arrow) return;
    // Off before the mode is looked at, so an arrow left on by an earlier use does not show on the
    // board.
    arrow->GetNode().SetActive(false);
    const auto& modifier = dynamic_cast<const kestrova::DropDirectionModifier&>(boundEntity);
    if (mode != kestrova::DrawMode::EDITOR_FOR_PLACEMENT) return;
    arrow->GetNode().SetActive(true);
    const auto direction = modifier.DropDirection();
    // The direction's enum value counts steps of 45 degrees: a value of 2 turns the arrow to -90.
    arrow->GetNode().SetLocalEulerAngles({0, 0, static_cast<float>(static_cast<int>(direction)) * -45.0f});
    // Only the straight directions are placed; a diagonal one keeps the arrow's own colour.
    if (const auto found = directionColors().find(direction); found != directionColors().end())
        arrow->colour = found->second;
}

host::Task<> DropDirectionModifierView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&,
                                              kestrova::Entity&, kestrova::HitType) {
    return host::Task<>::Done();
}

std::string DropDirectionModifierView::GetDisplayText() const {
    // The pointer cast gives null both for an unbound view and for an entity of another kind; the
    // text is then empty, where OnCreate would throw.
    const auto* modifier = dynamic_cast<const kestrova::DropDirectionModifier*>(entity.Get());
    if (!modifier) return {};
    return fmt::format("{}\n피스가 떨어지는 방향을 설정합니다 \nDirection: {}",
                       kestrova::EntityIndexName(modifier->Index()),
                       kestrova::ToString(modifier->DropDirection()));
}

host::Task<> ErasePieceModifierView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, kestrova::Entity&,
                                           kestrova::HitType) {
    return host::Task<>::Done();
}

void TileModifierView::OnCreate(kestrova::Tile* tile, kestrova::Entity& boundEntity, kestrova::DrawMode mode,
                                kestrova::Layer visibleMaxLayer,
                                std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    EntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    auto* square = background.Get();
    if (!square) return;
    // Starts hidden, and each branch below that has something to show switches it on. A visible
    // tile that blocks pieces matches none of them, so its square stays off.
    square->GetNode().SetActive(false);
    const auto& modifier = dynamic_cast<const kestrova::TileModifier&>(boundEntity);
    if (mode != kestrova::DrawMode::EDITOR_FOR_PLACEMENT) return;
    // The label is optional; without one the square's colour alone tells the cases apart.
    auto name = [this](const char* text) {
        if (auto* label = nameLabel.Get()) label->SetText(text);
    };
    // Black stands for visible and passable, red for hidden and blocking, green for hidden but
    // passable.
    if (modifier.Visible() && modifier.CanPassPiece()) {
        square->GetNode().SetActive(true);
        square->colour = Tint(0, 0, 0);
        name("Basic Tile");
    } else if (!modifier.Visible() && !modifier.CanPassPiece()) {
        square->GetNode().SetActive(true);
        square->colour = Tint(1, 0, 0);
        name("Invisible\nObstacle Tile");
    } else if (!modifier.Visible()) {
        square->GetNode().SetActive(true);
        square->colour = Tint(0, 1, 0);
        name("Invisible Tile");
    }
}

host::Task<> TileModifierView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, kestrova::Entity&,
                                     kestrova::HitType) {
    return host::Task<>::Done();
}

std::string TileModifierView::GetDisplayText() const {
    const auto* modifier = dynamic_cast<const kestrova::TileModifier*>(entity.Get());
    // No bound entity, or one of another kind, gives an empty text.
    if (!modifier) return {};
    return fmt::format("TileModifier\n - Visible : {}\n - CanPass : {}\n", TrueFalse(modifier->Visible()),
                       TrueFalse(modifier->CanPassPiece()));
}

void InstallModifierViews(host::App& app) {
    using host::render::SpriteRenderer;
    using host::text::Label;
    // A reference to the library's own registry, so the tags added here are the ones its prefabs
    // are built with.
    auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
    registry.Add<BlankModifierView>("BlankModifierView");
    registry.Add<CommentModifierView>("CommentModifierView")
        .Reference<Label>("commentText", &CommentModifierView::commentText);
    registry.Add<DropDirectionModifierView>("DropDirectionModifierView")
        .Reference<SpriteRenderer>("background", &DropDirectionModifierView::background);
    registry.Add<ErasePieceModifierView>("ErasePieceModifierView");
    registry.Add<TileModifierView>("TileModifierView")
        .Reference<SpriteRenderer>("background", &TileModifierView::background)
        .Reference<Label>("nameLabel", &TileModifierView::nameLabel);
    // The pools come after the tags, so the view types are already known when a pool first needs
    // its prefab.
    for (const auto& row : kModifierViews)
        foundation::Pool::RegisterPrefabPool(row.modifierClass, row.prefab, "devtools");
}

}  // namespace devtools
