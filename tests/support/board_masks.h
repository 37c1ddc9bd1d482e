#pragma once
// The board's mask materials in the material cache, as the game's start-up caches them from its
// content: for runs that build boards without going through the start-up.

#include "foundation/scene/resource_caches.h"
#include "host/render/renderer.h"

namespace test {

inline void CacheBoardMasks() {
    static const foundation::MaterialCacheAsset materials{
        {&host::render::FindMaterial("MaskSprite0"), &host::render::FindMaterial("MaskSprite1"),
         &host::render::FindMaterial("MaskSprite2"), &host::render::FindMaterial("MaskSprite3")}};
    const foundation::MaterialCacheAsset* assets[] = {&materials};
    foundation::MaterialCacheHelper::InitializeManually(assets);
}

}  // namespace test
