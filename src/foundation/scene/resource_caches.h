#pragma once
// Art that code asks for by name (sprites, materials) is gathered in cache assets and looked up
// through static helpers, so that no caller needs the asset itself. A sprite cache searches its
// listed sprites, then its atlases in the order they were added, and keeps what an atlas found.
// Names are compared exactly. A name listed twice is an error at that entry (entries added before
// it stay). Misses are logged on every lookup.

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "host/render/renderer.h"
#include "host/render/sprite.h"

namespace foundation {

class DuplicateNameError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

struct SpriteCacheAsset {
    static constexpr std::string_view kResourceName = "SpriteCacheScriptable";
    std::vector<host::Ref<host::render::SpriteAtlas>> atlases;
    std::vector<const host::render::Sprite*> sprites;  // owned by their atlases
};

struct MaterialCacheAsset {
    static constexpr std::string_view kResourceName = "MaterialCacheScriptable";
    std::vector<const host::render::Material*> materials;
};

class SpriteCacheManager {
  public:
    SpriteCacheManager() = default;
    explicit SpriteCacheManager(std::span<const SpriteCacheAsset* const> assets) {
        AddSpriteCacheScriptables(assets);
    }

    void AddSpriteCacheScriptables(std::span<const SpriteCacheAsset* const> assets);
    void AddSpriteCacheScriptable(const SpriteCacheAsset& asset);
    void RemoveSpriteCacheScriptable(const SpriteCacheAsset& asset);
    const host::render::Sprite* GetSprite(const std::string& name);

  private:
    // Atlases in the order added, each with the names found through it.
    std::vector<std::pair<host::Ref<host::render::SpriteAtlas>, std::vector<std::string>>> atlasCache_;
    std::map<std::string, const host::render::Sprite*, std::less<>> spriteCache_;
};

class MaterialCacheManager {
  public:
    MaterialCacheManager() = default;
    explicit MaterialCacheManager(std::span<const MaterialCacheAsset* const> assets);

    void AddMaterialCacheScriptable(const MaterialCacheAsset& asset);
    void RemoveMaterialCacheScriptable(const MaterialCacheAsset& asset);
    const host::render::Material* GetMaterial(const std::string& name) const;

  private:
    std::map<std::string, const host::render::Material*, std::less<>> materialCache_;
};

// The helpers hold one manager each for the app run; none until the first initialisation or add.
class SpriteCacheHelper {
  public:
    // Nothing for no present asset; otherwise adds to the manager there is, or makes one.
    static void InitializeManually(std::span<const SpriteCacheAsset* const> assets);
    static void AddSpriteCacheScriptable(const SpriteCacheAsset& asset);
    static void RemoveSpriteCacheScriptable(const SpriteCacheAsset& asset);
    static const host::render::Sprite* Get(const std::string& name);
    static SpriteCacheManager* Manager();
};

class MaterialCacheHelper {
  public:
    // Nothing for no present asset; otherwise a new manager replaces the one there is.
    static void InitializeManually(std::span<const MaterialCacheAsset* const> assets);
    static void AddMaterialCacheScriptable(const MaterialCacheAsset& asset);
    static void RemoveMaterialCacheScriptable(const MaterialCacheAsset& asset);
    static const host::render::Material* Get(const std::string& name);
    static MaterialCacheManager* Manager();
};

class ResourcesCacheHelper {
  public:
    // Fills the sprite cache, then the material cache, from the packaged lists
    // "SpriteCacheScriptable" ({"atlases": [path, ...]}) and "MaterialCacheScriptable"
    // ({"materials": [name, ...]}). With `progress`, reports 0.33 and 0.66 each followed by a frame
    // wait, then 1; without it, completes within the call.
    static host::Task<> InitializeAsync(std::function<void(float)> progress = {});
};

}  // namespace foundation
