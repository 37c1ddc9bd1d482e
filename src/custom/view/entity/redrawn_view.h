#pragma once
// The most common shape of a game view: it draws itself when it is created and again on every
// update, and does nothing else on those two calls. A view of that shape derives from
// RedrawnView<itself> (or RedrawnView<itself, Base> over another base view) and has only its
// Redraw to write: Redraw(entity) (or Redraw(&entity)) for a view drawn from its entity,
// Redraw(tile) for one drawn from the tile it stands on, or Redraw() for one drawn from its own
// state.

#include "custom/view/entity/custom_entity_view.h"

namespace custom::view {

template <class Derived, class Base = CustomEntityView>
class RedrawnView : public Base {
  public:
    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override {
        Base::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
        DrawFrom(tile, boundEntity);
    }
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override {
        Base::OnUpdate(tile, updated, visibleMaxLayer);
        DrawFrom(tile, updated);
    }

  private:
    void DrawFrom([[maybe_unused]] Tile* tile, [[maybe_unused]] Entity& shown) {
        auto& view = static_cast<Derived&>(*this);
        if constexpr (requires { view.Redraw(shown); })
            view.Redraw(shown);
        else if constexpr (requires { view.Redraw(tile); })
            view.Redraw(tile);
        else if constexpr (requires { view.Redraw(&shown); })
            view.Redraw(&shown);
        else
            view.Redraw();
    }
};

}  // namespace custom::view
