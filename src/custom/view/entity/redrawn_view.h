#pragma once
// The most common shape of a game view: it draws from its entity when it is created and again on
// every update, and does nothing else on those two calls. A view of that shape derives from
// RedrawnView<itself> (or RedrawnView<itself, Base> over another base view) and has only its
// Redraw(entity) to write.

#include "custom/view/entity/custom_entity_view.h"

namespace custom::view {

template <class Derived, class Base = CustomEntityView>
class RedrawnView : public Base {
  public:
    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override {
        Base::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
        static_cast<Derived&>(*this).Redraw(boundEntity);
    }
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override {
        Base::OnUpdate(tile, updated, visibleMaxLayer);
        static_cast<Derived&>(*this).Redraw(updated);
    }
};

}  // namespace custom::view
