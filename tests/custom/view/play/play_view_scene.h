/*
 * Swaps the engine's board view for the game's, so that tests written on the engine's scene
 * exercise the game's view instead. The constructor replaces the goal pool and the view node and
 * attaches the counter and banner; loading a board then reaches the view through InitializeView,
 * which also hands it the listener. Tests read the outcome from that listener or from the view
 * itself.
 */
#pragma once
// The engine's view scene with the game's play view in place of the engine's and the game's goal
// views in the goal pool, initialised with a listener that records what the view tells the play
// page.

#include <utility>
#include <vector>

#include "custom/view/play/custom_play_game_view.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova_view/mission/mission_view.h"
#include "kestrova_view/support/view_scene.h"
#include "ui/components.h"

namespace custom_view_test {

// Counts and lists only grow, over as many boards as the fixture loads, so a test clears them or
// compares with an earlier value.
struct RecordingListener : custom::view::IGameListener {
    int moves = 0;
    int shuffles = 0;
    int cameraEnds = 0;
    std::vector<int> continues;
    int initializations = 0;
    std::vector<host::Ref<custom::view::GameEndResult>> ends;
    void OnGameEnd(host::Ref<custom::view::GameEndResult> result) override {
        ends.push_back(std::move(result));
    }
    bool IsFromEdit() const override { return false; }
    void OnEndMoveCamera() override { ++cameraEnds; }
    void OnContinueGame(int addMoveCount) override { continues.push_back(addMoveCount); }
    void OnMove() override { ++moves; }
    void OnShuffle() override { ++shuffles; }
    void OnInitialize(kestrova::IPlayGameController&) override { ++initializations; }
};

class PlayViewScene : public view_test::ViewScene {
  protected:
    PlayViewScene() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterComponents(prefabs.GetRegistry());
        // The engine's goal view is registered under this same name, so it has to go before the
        // game's prefab can take its place.
        foundation::Pool::UnregisterPool(kestrova::view::MissionView::kPoolName);
        for (const auto& [item, prefab] :
             {std::pair{kestrova::view::MissionView::kPoolName, "board/custom_mission_view"},
              std::pair{"MissionGet", "board/effects/MissionGet"}})
            foundation::Pool::RegisterPool(
                item, {item, [prefab] {
                           // The library is looked up when the pool makes an item, not when it is
                           // registered.
                           return host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab);
                       }});
        viewNode->DestroyImmediate();
        viewNode = host::Node::Create("CustomPlayGameView");
        host::Ref<host::Node> offset = host::Node::Create("CameraOffset", viewNode.Get());
        host::Node::Create("Tiles", offset.Get());
        host::Node::Create("GameSpriteMask", offset.Get())->AddComponent<host::render::SpriteMask>();
        host::Node::Create("Missions", viewNode.Get());
        playView = &viewNode->AddComponent<custom::view::CustomPlayGameView>();
        // The inherited pointer still refers to the view destroyed above, so it must be moved to
        // the new one before a board is loaded.
        view = playView;
        scene->AddRoot(*viewNode);

        host::Node& counter = Ui("MoveLeft", *canvas, {100, 60});
        playView->moveLeftText = host::Handle<host::text::Label>(&counter.AddComponent<host::text::Label>());
        host::Node& banner = Ui("LastMoves", *canvas, {400, 80}, {0, 120});
        // Hidden from the start, so that a test seeing it active knows the view has shown it.
        banner.SetActive(false);
        playView->lastMoveText = host::Handle<host::Node>(&banner);
    }
    // The game's view refuses the one-argument Initialize with a logic_error, so the inherited
    // loading has to be routed to the form that takes a listener.
    void InitializeView(kestrova::PlayGameController& controller) override {
        playView->Initialize(controller, listener);
    }

    RecordingListener listener;
    custom::view::CustomPlayGameView* playView = nullptr;
};

}  // namespace custom_view_test
