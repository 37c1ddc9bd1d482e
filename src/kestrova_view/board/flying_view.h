#pragma once
// Guards of the play view's flights, for the frames that await them: whichever way the wait ends
// (its end, a failure, or the level left mid-flight), the flying view goes back to its pool and a
// sequence nobody waits for any more is killed before its callbacks reach a board that is gone.

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace kestrova::view {

struct FlyingView {
    host::Lease<EntityView> view;
    host::Lease<TileView> owner;  // the tile view that lists it, if any

    FlyingView() = default;
    FlyingView(EntityView* flying, TileView* listedBy) : view(flying), owner(listedBy) {}
    FlyingView(const FlyingView&) = delete;
    FlyingView& operator=(const FlyingView&) = delete;
    ~FlyingView() { Return(); }

    void Return() {
        EntityView* live = view.Get();
        if (!live) return;
        if (TileView* tile = owner.Get()) tile->DestroyEntityView(*live);
        if (view.Get()) live->DestroySelf();
        view.Reset();
    }
};

struct KillOnExit {
    host::Tween tween;
    ~KillOnExit() {
        if (tween.IsActive()) tween.Kill(false);
    }
};

}  // namespace kestrova::view
