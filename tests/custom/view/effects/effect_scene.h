#pragma once
// A board drawn by the engine's play view with the game's real effect prefabs in the pool, and
// a recorder of when an effect handler reports each tile.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/support/view_scene.h"
#include "ui/components.h"

namespace effects_test {

using namespace kestrova;

const std::vector<std::string> kNineByNine(9, "R G B Y R G B Y R");

class EffectScene : public view_test::ViewScene {
  protected:
    struct Hit {
        int x;
        int y;
        int ms;  // after the handler was called
    };

    EffectScene() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterComponents(prefabs.GetRegistry());
        // The engine's fixture pools a stand-in beam; the game's own is what is shown.
        foundation::Pool::UnregisterPool("LinePieceEffect");
        custom::view::RegisterViewPools();
    }

    int NowMs() { return static_cast<int>(std::lround((app.GetScheduler().Time().time - start) * 1000)); }
    TileCallback Recorder() {
        return [this](Tile& tile) { hits.push_back({tile.X(), tile.Y(), NowMs()}); };
    }
    // Calls the handler now; times are counted from this call.
    void Start(const std::function<host::Task<>()>& call) {
        start = app.GetScheduler().Time().time;
        effect = call();
    }
    // Frames until the handler's task has ended; its length in ms, or -1 after `limitMs`.
    int RunToEnd(int limitMs = 3000) {
        while (!effect.IsDone() && NowMs() < limitMs)
            Frame();
        return effect.IsDone() ? NowMs() : -1;
    }
    const Hit* HitOf(int x, int y) const {
        for (const auto& hit : hits)
            if (hit.x == x && hit.y == y) return &hit;
        return nullptr;
    }
    TileList Tiles(std::initializer_list<std::pair<int, int>> cells) const {
        TileList tiles;
        for (auto [x, y] : cells)
            tiles.push_back(host::RefOf(&board->At(x, y)));
        return tiles;
    }
    static std::vector<host::Node*> EffectsInUse(const std::string& name) {
        return foundation::Pool::GetUsingItems(name);
    }
    static float TurnOf(const host::Node& node) { return node.LocalEulerAngles().z; }

    static constexpr int kFrameMs = 17;  // one frame at 60 Hz, rounded up
    std::vector<Hit> hits;
    double start = 0;
    host::Task<> effect = host::Task<>::Done();
};

}  // namespace effects_test
