#pragma once
// A running app with the game's board views in the pool, for tests that create one view at a time
// on tiles of a small board and look at what it shows.

#include <set>
#include <string>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/prefab.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "support/ui_scene.h"
#include "ui/components.h"

namespace view_test {

// Every layer of the editor shown.
inline constexpr auto kAllLayers = static_cast<kestrova::Layer>(21004);

class EntityViewScene : public test::UiScene {
  protected:
    EntityViewScene() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterViewPools();
        boardNode = host::Node::Create("Board");
        scene->AddRoot(*boardNode);
        playView = &boardNode->AddComponent<kestrova::view::PlayGameView>();
    }
    // Effects still playing go back to their pool on their own timers before the app goes.
    ~EntityViewScene() override { Seconds(1.5); }

    // The pooled view of the entity's class, created on `tile` in `mode`.
    template <class V>
    V& Make(kestrova::Tile* tile, kestrova::Entity& entity,
            kestrova::DrawMode mode = kestrova::DrawMode::GAME) {
        const std::string item = kestrova::view::ViewFactory::ItemName(entity);
        auto* view = foundation::Pool::GetItem<V>(item);
        if (!view) throw std::runtime_error("no view of " + item);
        view->OnCreate(tile, entity, mode, kAllLayers, nullptr);
        return *view;
    }

    // Names of the active direct children of the view's node.
    static std::set<std::string> Shown(const host::Node& node) {
        std::set<std::string> names;
        for (const auto& child : node.Children())
            if (child->IsActiveSelf()) names.insert(child->name);
        return names;
    }
    static std::string SpriteOf(const host::render::SpriteRenderer* renderer) {
        return renderer && renderer->sprite ? renderer->sprite->name : std::string();
    }
    static std::size_t EffectsOf(const std::string& name) {
        return foundation::Pool::GetUsingItems(name).size();
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    host::Ref<host::Node> boardNode;
    kestrova::view::PlayGameView* playView = nullptr;
};

}  // namespace view_test
