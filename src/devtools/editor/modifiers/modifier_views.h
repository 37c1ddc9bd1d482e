#pragma once
// How the editor's tile modifiers look: in the palette (placement drawing) each shows what it
// does to a tile, on the board they draw nothing of their own, and a hit in play does nothing.
// The views are pooled under their modifiers' class names, as every entity view is.

#include <map>
#include <string>

#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/entity/entity_view.h"

namespace host {
class App;
}

namespace devtools {

using kestrova::view::EntityView;

class BlankModifierView : public EntityView {
  public:
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& hitEntity,
                       kestrova::HitType hitType) override;
};

class CommentModifierView : public EntityView {
  public:
    host::Handle<host::text::Label> commentText;
    // Shows the note; the plain set-up of a view is left out.
    void OnCreate(kestrova::Tile* tile, kestrova::Entity& boundEntity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
};

class DropDirectionModifierView : public EntityView {
  public:
    host::Handle<host::render::SpriteRenderer> background;
    // The four straight directions' tints; the arrow turns by the direction times -45 degrees.
    static const std::map<kestrova::Direction, host::render::Rgba>& directionColors();

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& boundEntity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& hitEntity,
                       kestrova::HitType hitType) override;
    std::string GetDisplayText() const override;
};

class ErasePieceModifierView : public EntityView {
  public:
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& hitEntity,
                       kestrova::HitType hitType) override;
    std::string GetDisplayText() const override { return "Erase Pieces"; }
};

class TileModifierView : public EntityView {
  public:
    host::Handle<host::render::SpriteRenderer> background;
    host::Handle<host::text::Label> nameLabel;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& boundEntity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& hitEntity,
                       kestrova::HitType hitType) override;
    std::string GetDisplayText() const override;
};

// The views' tags and their pool items.
void InstallModifierViews(host::App& app);

}  // namespace devtools
