#pragma once
// The test board's plain pieces and its tiles drawn by the game's own views: the pieces' pool
// makes the game's plain piece view, and the game's view pools, its tile view among them, take
// the place of the test ones.

#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "kestrova_view/board/tile_view.h"

namespace view_test {

inline void UseGameBoardViews() {
    foundation::Pool::UnregisterPool("TestPiece");
    foundation::Pool::UnregisterPool(kestrova::view::TileView::kPoolName);
    foundation::Pool::RegisterPool(
        "TestPiece", {"TestPiece", [] {
                          return host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(
                              "board/custom_normal_piece_view");
                      }});
    custom::view::RegisterViewPools();
}

}  // namespace view_test
