/*
 * Plays a level from the content folder in a test, with the real rules and views and a listener
 * that records what the view reports. The constructor builds the view, moves counter and goal
 * panel once; Load then makes a controller for one level and ties it to them. Tests advance the
 * game frame by frame, wait for the board to rest, and tap tiles found by the size of their colour
 * group. Load must come before anything that asks the board, since those helpers use the
 * controller unchecked. Leave ends the level, and the destructor calls it as well.
 */
#pragma once
// A shipped level played with the game's rules and drawn by the game's views, as the play screen
// shows it: the board in the world, and the goal panel and moves counter on the canvas above.

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/board/board_bounds.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/play/play_view_scene.h"
#include "foundation/scene/resource_caches.h"
#include "host/core/scheduler.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/json_serializer.h"
#include "support/board_masks.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"

namespace custom_view_test {

class LevelBoardScene : public test::UiScene {
  protected:
    LevelBoardScene() {
        custom::LoadRulesTables();
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        // Components are registered before the goal panel's prefab is instantiated further down,
        // as a prefab can only be built from component types the registry knows.
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::InstallBoardViews(app);
        test::CacheBoardMasks();

        viewNode = host::Node::Create("CustomPlayGameView");
        host::Ref<host::Node> offset = host::Node::Create("CameraOffset", viewNode.Get());
        host::Node::Create("Tiles", offset.Get());
        host::Node::Create("GameSpriteMask", offset.Get())->AddComponent<host::render::SpriteMask>();
        // Board units (71 a tile) to the world's 100 units a world unit, a little below the middle.
        viewNode->SetLocalScale(glm::vec3(0.01f));
        viewNode->SetLocalPosition({0, -0.6f, 0});
        // A borrowed pointer: the component belongs to viewNode, which the fixture holds.
        playView = &viewNode->AddComponent<custom::view::CustomPlayGameView>();
        playView->boardBounds =
            host::Handle<custom::view::BoardBounds>(&viewNode->AddComponent<custom::view::BoardBounds>());
        scene->AddRoot(*viewNode);

        host::Node& counter = Ui("MoveLeft", *canvas, {120, 90}, {-250, 520});
        auto& moves = counter.AddComponent<host::text::Label>();
        moves.Style().size = 64;
        moves.effects.outline = 0.25f;
        playView->moveLeftText = host::Handle<host::text::Label>(&moves);
        holderNode = prefabs.Instantiate("board/mission_holder", canvas.Get());
        holderNode->rect->anchoredPosition = {90, 520};
        playView->missionHolder = host::Handle<custom::view::MissionHolder>(
            holderNode->GetComponent<custom::view::MissionHolder>());
    }
    // After Leave the controller is null, so these 90 frames run the app alone and let running
    // effects finish.
    ~LevelBoardScene() override {
        Leave();
        Seconds(1.5);  // effects still playing go back to their pools
    }

    // Reads the file's bytes unchanged; a file that cannot be opened yields empty text.
    static std::string ReadLevel(int number) {
        const auto path =
            std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels" / fmt::format("{}.json", number);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The fixed default seed makes a level play out the same way on each run. The order counts:
    // the view is tied to the controller before the level is read into it, and the moves are set
    // after the read because InitialAllowedMove comes from the level.
    void Load(int level, std::int32_t seed = 7) {
        appClock.emplace(app.GetScheduler());
        controller = host::MakeRef<custom::CustomPlayGameController>(initializer, playView, seed);
        playView->Initialize(*controller, listener);
        kestrova::json_level::Load(*controller, ReadLevel(level));
        controller->SetAllowedMove(controller->InitialAllowedMove());
        controller->StartGame();
    }
    // Clearing the controller lets Frame go on running the app without a game. The clock is
    // released last, after both have shut down.
    void Leave() {
        if (controller) controller->DestroySelf();
        controller = nullptr;
        if (playView) playView->DestroySelf();
        appClock.reset();
    }
    // The rules step first, so that what they change can be shown in the same frame.
    void Frame() {
        if (controller) controller->Update();
        app.RunFrame();
    }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 0.3 s gives 18 frames.
    void Seconds(double seconds) {
        for (int frames = static_cast<int>(seconds * 60 + 0.5); frames > 0; --frames)
            Frame();
    }
    // Frames until the board is waiting for a tap with nothing locked; false after `limit`.
    bool Settle(int limit = 1200) {
        // The board is checked before each frame, so one already at rest costs no time; the
        // default limit is 20 seconds of play.
        for (int frame = 0; frame < limit; ++frame) {
            if (AtRest()) return true;
            Frame();
        }
        return AtRest();
    }
    // The READY state alone is not enough, as input or single tiles can still be locked while
    // something is under way.
    bool AtRest() const {
        if (controller->GetCurrentStateIndex() != kestrova::GameStateIndex::READY) return false;
        if (controller->IsLockedInput()) return false;
        for (const auto& tile : controller->Tiles())
            if (tile->IsLocked() || tile->IsLockedDrop()) return false;
        return true;
    }
    // The tile of the largest group of the colour, or null.
    kestrova::Tile* LargestGroupOf(kestrova::ColorIndex colour) const {
        kestrova::Tile* best = nullptr;
        // Starting from 1 leaves out single pieces. The comparison below is strict, so of two
        // groups of three the one met first is kept.
        std::size_t size = 1;
        for (const auto& tile : controller->Tiles()) {
            // The cast gives null both for a tile without a piece and for a piece without a
            // colour, and both are skipped.
            const auto* piece =
                dynamic_cast<const kestrova::IColor*>(tile->GetEntity(kestrova::Layer::PIECE));
            if (!piece || piece->GetColor() != colour) continue;
            tile->FindColorConnectedTiles(false);
            const std::size_t group =
                tile->CachedColorConnectedTiles() ? tile->CachedColorConnectedTiles()->tiles.size() : 0;
            if (group > size) {
                size = group;
                best = tile.Get();
            }
        }
        return best;
    }
    // A tile of a group of the colour of two to four pieces, whose pieces fly to their goal;
    // null when the board has none.
    kestrova::Tile* SmallGroupOf(kestrova::ColorIndex colour) const {
        for (const auto& tile : controller->Tiles()) {
            const auto* piece =
                dynamic_cast<const kestrova::IColor*>(tile->GetEntity(kestrova::Layer::PIECE));
            if (!piece || piece->GetColor() != colour) continue;
            tile->FindColorConnectedTiles(false);
            const std::size_t size =
                tile->CachedColorConnectedTiles() ? tile->CachedColorConnectedTiles()->tiles.size() : 0;
            // Returns the first group that fits in tile order, not the smallest; a group of five
            // is passed over.
            if (size >= 2 && size < 5) return tile.Get();
        }
        return nullptr;
    }
    void Tap(kestrova::Tile& tile) { controller->HandleUserInput({host::RefOf(tile)}); }

    test::LogCapture log;
    // Declared ahead of the controller that is built from it, so it is destroyed after it; the
    // same goes for the listener.
    custom::CustomGameInitializer initializer;
    RecordingListener listener;
    host::Ref<host::Node> viewNode;
    host::Ref<host::Node> holderNode;
    custom::view::CustomPlayGameView* playView = nullptr;
    host::Ref<custom::CustomPlayGameController> controller;
    std::optional<host::Scheduler::Use> appClock;
};

}  // namespace custom_view_test
