#pragma once
// The base of the board views, the factory that makes entity and mission views from the pool,
// and the view layer's own material cache.

#include <map>
#include <string>
#include <vector>

#include "foundation/scene/singleton_component.h"
#include "host/core/handle.h"
#include "host/render/renderer.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/views.h"

namespace kestrova::view {

class EntityView;
class MissionView;

// The board views' base: the play view and the editor's. Its operations are those of IGameView,
// declared again here so that a derived view that also implements IPlayGameView overrides both
// with one function (the engine's interfaces do not share their base virtually).
class GameView : public host::Component {
  public:
    virtual void OnLoadStarted() = 0;
    virtual void OnLoadCompleted() = 0;
    virtual void OnCreateTile(Tile& tile) = 0;
    virtual void OnUpdateTile(Tile& tile) = 0;
    virtual void OnCreateEntity(Tile& tile, Entity& entity) = 0;
    virtual void OnUpdateEntity(Tile& tile, Entity& entity) = 0;
    virtual host::Task<> OnDestroyEntity(Tile& tile, Entity& entity, bool ignoreEffect = false) = 0;
    virtual void OnAddEntity(Tile& originTile, Tile& extraTile, Entity& entity) = 0;
    virtual void OnUpdateCamera(GlobalSetting& cameraSetting) = 0;

    // The eight neighbours of `tile` redraw their entity on `layer`.
    void SendUpdateToAdjacentEntityView(Tile* tile, Layer layer);
    void SendUpdateEntityByLayer(Tile* tile, Layer layer);
};

struct ViewFactory {
    // A pooled view for the entity, named by the entity's class, with a new move strategy of the
    // controller's initializer; null for no controller.
    static EntityView* CreateEntityView(IGameController* controller, Tile* tile, Entity& entity,
                                        DrawMode mode, Layer visibleMaxLayer);
    // A pooled "Mission" view showing the mission's entity, under `parent`; null for no controller.
    static MissionView* CreateMissionView(IGameController* controller, Mission& mission, host::Node* parent);
    // The pool item of an entity's views: its class name without namespace.
    static std::string ItemName(const Entity& entity);
};

// The view layer's own material cache, asked when the module's cache does not know a name.
class MaterialCacheManager : public foundation::SingletonComponent<MaterialCacheManager> {
  public:
    std::vector<const host::render::Material*> materials;
    // Null, with a logged error, for a name that is not cached.
    const host::render::Material* GetMaterial(const std::string& materialName) const;

  protected:
    void Init() override;

  private:
    std::map<std::string, const host::render::Material*, std::less<>> cache_;
};

// A material by name: the module's cache first, then the view layer's; null in neither.
const host::render::Material* FindViewMaterial(const std::string& materialName);

}  // namespace kestrova::view
