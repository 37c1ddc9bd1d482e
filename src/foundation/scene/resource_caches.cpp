/*
 * Keeps sprites and materials in name-indexed maps and answers lookups through static helpers that
 * share one CacheHome service. A lookup goes from helper to manager to map; for sprites a miss in
 * the map goes on to the atlases, and a hit there is copied into the map. Packaged lists are
 * loaded at start-up by InitializeAsync, while code holding its own assets can add or remove them
 * at any time. Maps hold plain pointers, so what they point to must outlive its entry.
 */
#include "foundation/scene/resource_caches.h"

#include <algorithm>
#include <memory>

#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/resources.h"
#include "host/core/scheduler.h"

namespace foundation {
namespace {

// A manager left null means that nothing was given yet, which lets Get tell an uninitialised cache
// from an unknown name.
struct CacheHome {
    std::unique_ptr<SpriteCacheManager> sprites;
    std::unique_ptr<MaterialCacheManager> materials;
    // What InitializeAsync loaded, kept for the run since the managers point into it.
    std::vector<std::unique_ptr<SpriteCacheAsset>> spriteAssets;
    std::vector<std::unique_ptr<MaterialCacheAsset>> materialAssets;
};

CacheHome& Caches() {
    return host::App::Get().Service<CacheHome>();
}

// False for an empty list and for one holding only nulls, so such a list neither creates nor
// replaces a manager.
template <class Asset>
bool AnyPresent(std::span<const Asset* const> assets) {
    return std::any_of(assets.begin(), assets.end(), [](const Asset* a) { return a != nullptr; });
}

}  // namespace

// ---- sprites

void SpriteCacheManager::AddSpriteCacheScriptables(std::span<const SpriteCacheAsset* const> assets) {
    // Sprites of every asset first, then the atlases.
    for (const SpriteCacheAsset* asset : assets) {
        if (!asset) continue;
        for (const auto* sprite : asset->sprites) {
            if (!sprite) continue;
            // emplace keeps the entry already there and reports false. The map also holds names
            // that GetSprite found in an atlas, so listing such a name afterwards counts as a
            // duplicate too. A throw here leaves before the atlas pass, so no atlas of this call
            // is added.
            if (!spriteCache_.emplace(sprite->name, sprite).second)
                throw DuplicateNameError("the sprite cache already holds " + sprite->name);
        }
    }
    for (const SpriteCacheAsset* asset : assets) {
        if (!asset) continue;
        for (const auto& atlas : asset->atlases) {
            if (!atlas) continue;
            const bool present = std::any_of(atlasCache_.begin(), atlasCache_.end(),
                                             [&](const auto& entry) { return entry.first == atlas; });
            if (present) throw DuplicateNameError("the sprite cache already holds this atlas");
            // The list of names starts empty and is filled by GetSprite as sprites are found
            // through this atlas.
            atlasCache_.emplace_back(atlas, std::vector<std::string>{});
        }
    }
}

// Wraps the asset in a list of one, so that it passes the same duplicate checks as a batch.
void SpriteCacheManager::AddSpriteCacheScriptable(const SpriteCacheAsset& asset) {
    const SpriteCacheAsset* one[] = {&asset};
    AddSpriteCacheScriptables(one);
}

// Undoes an add by name and by atlas. Names and atlases that are not cached are passed over, so
// removing an asset twice does no harm.
void SpriteCacheManager::RemoveSpriteCacheScriptable(const SpriteCacheAsset& asset) {
    for (const auto* sprite : asset.sprites) {
        if (sprite) spriteCache_.erase(sprite->name);
    }
    for (const auto& atlas : asset.atlases) {
        auto it = std::find_if(atlasCache_.begin(), atlasCache_.end(),
                               [&](const auto& entry) { return entry.first == atlas; });
        if (it == atlasCache_.end()) continue;
        // Names found through the atlas go before the atlas reference is dropped, because their
        // cached pointers lead to sprites the atlas owns.
        for (const auto& name : it->second)
            spriteCache_.erase(name);
        atlasCache_.erase(it);
    }
}

// The first lookup of an atlas sprite walks the atlases, later ones end at the map. A miss is not
// remembered, so the next call searches every atlas again and can succeed once a new atlas has
// been added.
const host::render::Sprite* SpriteCacheManager::GetSprite(const std::string& name) {
    if (auto it = spriteCache_.find(name); it != spriteCache_.end()) return it->second;
    for (auto& [atlas, names] : atlasCache_) {
        if (const auto* sprite = atlas->Find(name)) {
            // Noted beside the atlas so that removing the atlas can also take this name out of the
            // map.
            names.push_back(name);
            spriteCache_.emplace(name, sprite);
            return sprite;
        }
    }
    host::LogInfo("Cache", "<color=red> CANNOT FIND SPRITE: {}</color>", name);
    return nullptr;
}

void SpriteCacheHelper::InitializeManually(std::span<const SpriteCacheAsset* const> assets) {
    if (!AnyPresent(assets)) return;
    auto& home = Caches();
    // A duplicate name met while adding to an existing manager leaves the earlier entries in
    // place. Met while constructing a new one, it leaves no manager at all.
    if (home.sprites)
        home.sprites->AddSpriteCacheScriptables(assets);
    else
        home.sprites = std::make_unique<SpriteCacheManager>(assets);
}

void SpriteCacheHelper::AddSpriteCacheScriptable(const SpriteCacheAsset& asset) {
    auto& home = Caches();
    // The empty manager is stored before the add, so it stays even when the add throws.
    if (!home.sprites) home.sprites = std::make_unique<SpriteCacheManager>();
    home.sprites->AddSpriteCacheScriptable(asset);
}

void SpriteCacheHelper::RemoveSpriteCacheScriptable(const SpriteCacheAsset& asset) {
    if (auto* manager = Manager()) manager->RemoveSpriteCacheScriptable(asset);
}

const host::render::Sprite* SpriteCacheHelper::Get(const std::string& name) {
    if (auto* manager = Manager()) return manager->GetSprite(name);
    host::LogError("Cache", "The sprite cache is not initialised: no SpriteCacheScriptable asset was given");
    return nullptr;
}

// Borrowed pointer, null before the first initialisation or add; the removal and lookup helpers go
// through it so that they do not create a manager.
SpriteCacheManager* SpriteCacheHelper::Manager() {
    return Caches().sprites.get();
}

// ---- materials

MaterialCacheManager::MaterialCacheManager(std::span<const MaterialCacheAsset* const> assets) {
    for (const auto* asset : assets) {
        if (asset) AddMaterialCacheScriptable(*asset);
    }
}

void MaterialCacheManager::AddMaterialCacheScriptable(const MaterialCacheAsset& asset) {
    for (const auto* material : asset.materials) {
        if (!material) continue;
        // The first material under a name stays; the second one ends the call with an exception.
        if (!materialCache_.emplace(material->name, material).second)
            throw DuplicateNameError("the material cache already holds " + material->name);
    }
}

void MaterialCacheManager::RemoveMaterialCacheScriptable(const MaterialCacheAsset& asset) {
    for (const auto* material : asset.materials) {
        if (material) materialCache_.erase(material->name);
    }
}

const host::render::Material* MaterialCacheManager::GetMaterial(const std::string& name) const {
    if (auto it = materialCache_.find(name); it != materialCache_.end()) return it->second;
    host::LogError("Cache", "<color=red>CANNOT FIND MATERIAL: {}</color>", name);
    return nullptr;
}

// The new manager is built completely before it replaces the old one, so a duplicate name leaves
// the old one in use. After a successful call, pointers obtained earlier from Manager() are no
// longer valid.
void MaterialCacheHelper::InitializeManually(std::span<const MaterialCacheAsset* const> assets) {
    if (!AnyPresent(assets)) return;
    Caches().materials = std::make_unique<MaterialCacheManager>(assets);
}

void MaterialCacheHelper::AddMaterialCacheScriptable(const MaterialCacheAsset& asset) {
    auto& home = Caches();
    if (!home.materials) home.materials = std::make_unique<MaterialCacheManager>();
    home.materials->AddMaterialCacheScriptable(asset);
}

void MaterialCacheHelper::RemoveMaterialCacheScriptable(const MaterialCacheAsset& asset) {
    if (auto* manager = Manager()) manager->RemoveMaterialCacheScriptable(asset);
}

const host::render::Material* MaterialCacheHelper::Get(const std::string& name) {
    if (auto* manager = Manager()) return manager->GetMaterial(name);
    host::LogError("Cache",
                   "The material cache is not initialised: no MaterialCacheScriptable asset was given");
    return nullptr;
}

MaterialCacheManager* MaterialCacheHelper::Manager() {
    return Caches().materials.get();
}

// ---- start-up

namespace {
// Null when the list is absent or does not parse. An atlas that fails to load is logged and left
// out while the rest go on. Only atlases are filled in, so packaged sprites enter the name map at
// their first lookup.
std::unique_ptr<SpriteCacheAsset> LoadSpriteAsset() {
    host::Resources resources;
    const auto text = resources.LoadText(SpriteCacheAsset::kResourceName);
    if (!text) return nullptr;
    const auto parsed = host::json::Parse(*text);
    if (!parsed) return nullptr;
    auto asset = std::make_unique<SpriteCacheAsset>();
    for (const auto& path : parsed.value["atlases"].Items()) {
        std::string error;
        auto atlas = host::render::SpriteAtlas::Load((resources.Root() / path.AsString()).string(), &error);
        if (atlas)
            asset->atlases.push_back(std::move(atlas));
        else
            host::LogError("Cache", "atlas {} of the sprite cache: {}", path.AsString(), error);
    }
    return asset;
}

std::unique_ptr<MaterialCacheAsset> LoadMaterialAsset() {
    const auto text = host::Resources().LoadText(MaterialCacheAsset::kResourceName);
    if (!text) return nullptr;
    const auto parsed = host::json::Parse(*text);
    if (!parsed) return nullptr;
    auto asset = std::make_unique<MaterialCacheAsset>();
    // Stores the address of the material that FindMaterial refers to; the asset does not own it.
    for (const auto& name : parsed.value["materials"].Items())
        asset->materials.push_back(&host::render::FindMaterial(name.AsString()));
    return asset;
}
}  // namespace

host::Task<> ResourcesCacheHelper::InitializeAsync(std::function<void(float)> progress) {
    auto& home = Caches();
    if (auto sprites = LoadSpriteAsset()) {
        const SpriteCacheAsset* one[] = {sprites.get()};
        SpriteCacheHelper::InitializeManually(one);
        // Moving the pointer into the list leaves the asset at the same address.
        home.spriteAssets.push_back(std::move(sprites));
    }
    if (progress) {
        progress(0.33f);
        co_await host::NextFrame();
    }
    // A packaged material list replaces a manager filled earlier, whereas the sprite step above
    // adds to the one there is.
    if (auto materials = LoadMaterialAsset()) {
        const MaterialCacheAsset* one[] = {materials.get()};
        MaterialCacheHelper::InitializeManually(one);
        home.materialAssets.push_back(std::move(materials));
    }
    if (progress) {
        progress(0.66f);
        co_await host::NextFrame();
        progress(1.0f);
    }
}

}  // namespace foundation
