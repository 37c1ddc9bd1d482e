/*
 * Draws entity and mission views from the pool, finds materials by name, and lets board views
 * redraw the entities around a tile. An entity's class name picks its pool item, and the view is
 * set up with a move strategy from the controller's initializer. A mission view is built around an
 * entity view made the same way, and is given up when that icon cannot be made.
 */
#include "kestrova_view/board/game_view.h"

#include <typeinfo>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/resource_caches.h"
#include "host/core/log.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/entity/entity_view.h"
#include "kestrova_view/mission/mission_view.h"

namespace kestrova::view {

void GameView::SendUpdateToAdjacentEntityView(Tile* tile, Layer layer) {
    if (!tile) return;
    // A null neighbour is skipped by SendUpdateEntityByLayer, as is a tile with nothing on the
    // layer, so tiles at the board's edge need no special case.
    for (Tile* neighbour : {tile->Neighbour(Direction::UP), tile->Neighbour(Direction::DOWN),
                            tile->Neighbour(Direction::LEFT), tile->Neighbour(Direction::RIGHT),
                            tile->Neighbour(Direction::UP_LEFT), tile->Neighbour(Direction::UP_RIGHT),
                            tile->Neighbour(Direction::DOWN_LEFT), tile->Neighbour(Direction::DOWN_RIGHT)})
        SendUpdateEntityByLayer(neighbour, layer);
}

void GameView::SendUpdateEntityByLayer(Tile* tile, Layer layer) {
    if (!tile) return;
    if (Entity* entity = tile->GetEntity(layer)) OnUpdateEntity(*tile, *entity);
}

std::string ViewFactory::ItemName(const Entity& entity) {
    std::string name = foundation::TypeName(typeid(entity));
    // Cuts through the last colons: in a::b::Piece they start at index 4, so six characters go and
    // Piece stays. A name without colons is kept whole.
    if (const auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

EntityView* ViewFactory::CreateEntityView(IGameController* controller, Tile* tile, Entity& entity,
                                          DrawMode mode, Layer visibleMaxLayer) {
    if (!controller) return nullptr;
    // The pool item has to bear the entity's class name; renaming the class without the item ends
    // in the logged error and a null view.
    auto* view = foundation::Pool::GetItem<EntityView>(ItemName(entity));
    if (!view) {
        host::LogError("kestrova_view", "No entity view for {}", ItemName(entity));
        return nullptr;
    }
    view->OnCreate(tile, entity, mode, visibleMaxLayer, controller->Initializer().CreateEntityMoveStrategy());
    return view;
}

MissionView* ViewFactory::CreateMissionView(IGameController* controller, Mission& mission,
                                            host::Node* parent) {
    if (!controller) return nullptr;
    auto* view = foundation::Pool::GetItem<MissionView>(MissionView::kPoolName);
    if (!view) return nullptr;
    host::Ref<Entity> missionEntity = mission.CreateMissionEntity(*controller);
    // The icon is made with a null tile, since it stands on no board tile.
    EntityView* icon = missionEntity ? CreateEntityView(controller, nullptr, *missionEntity,
                                                        DrawMode::MISSION_FOR_PLACEMENT, Layer::END)
                                     : nullptr;
    if (!icon) {
        // Without its icon the view cannot stand for the mission.
        foundation::Pool::AbandonImmediate(view->GetNode());
        return nullptr;
    }
    view->OnCreate(mission, *icon);
    host::Node& node = view->GetNode();
    node.SetParent(parent, false);
    node.SetLocalScale(glm::vec3(1));
    return view;
}

void MaterialCacheManager::Init() {
    for (const auto* material : materials) {
        if (!material) continue;
        // emplace keeps the first entry, so with materials A, A, B the name A stays with the first
        // one and B is not cached.
        if (!cache_.emplace(material->name, material).second) {
            // A second material of one name ends the set-up, as the ones after it are not cached.
            host::LogError("kestrova_view", "Duplicated material: {}", material->name);
            return;
        }
    }
}

const host::render::Material* MaterialCacheManager::GetMaterial(const std::string& materialName) const {
    if (auto found = cache_.find(materialName); found != cache_.end()) return found->second;
    host::LogError("kestrova_view", "<color=red>CANNOT FIND MATERIAL: {}</color>", materialName);
    return nullptr;
}

const host::render::Material* FindViewMaterial(const std::string& materialName) {
    if (const auto* material = foundation::MaterialCacheHelper::Get(materialName)) return material;
    // Without a MaterialCacheManager instance the answer is null and the error GetMaterial would
    // log is not logged.
    if (auto* fallback = MaterialCacheManager::Instance()) return fallback->GetMaterial(materialName);
    return nullptr;
}

}  // namespace kestrova::view
