// Two rainbows merged on a full shipped board, drawn by the game's views: the CPU time of each
// frame up to the GL calls (the board's update, the frame's tasks and tweens, collecting and
// batching the draw list) and the draw calls it makes, from the tap until the board has settled.
// Reported as the 99th percentile and the largest frame; nothing is asserted.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/board/board_bounds.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/play/custom_play_game_view.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/scene/resource_caches.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/renderer.h"
#include "host/scene/scene.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova_view/board/tile_view.h"
#include "ui/components.h"

namespace {

// Reads the level's text byte for byte. A file that cannot be opened gives an empty string rather
// than an error, so a wrong number only shows when the text is parsed.
std::string ReadLevel(int number) {
    const auto path =
        std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels" / fmt::format("{}.json", number);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The play screen as the game builds it: the board in the world, the goal panel on the canvas.
struct PlayScreen {
    // Sets the content root first, then loads the tables, registers the components and installs
    // the views, and only then creates nodes and instantiates prefabs that use them.
    explicit PlayScreen(host::App& app) {
        app.Service<host::Resources>().SetRoot(GF_CONTENT_DIR);
        custom::LoadRulesTables();
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::InstallBoardViews(app);
        // Static, so the pointer handed to InitializeManually stays valid however long the cache
        // keeps it, even past the life of this screen.
        static const foundation::MaterialCacheAsset materials{
            {&host::render::FindMaterial("MaskSprite0"), &host::render::FindMaterial("MaskSprite1"),
             &host::render::FindMaterial("MaskSprite2"), &host::render::FindMaterial("MaskSprite3")}};
        const foundation::MaterialCacheAsset* assets[] = {&materials};
        foundation::MaterialCacheHelper::InitializeManually(assets);

        auto& scenes = app.Service<host::SceneManager>();
        scenes.Register("Main", [](host::Scene&) {});
        scene = scenes.Load("Main")->GetScene();
        app.RunFrame();
        camera = host::Node::Create("Camera");
        camera->AddComponent<host::render::Camera>();
        scene->AddRoot(*camera);
        canvas = host::Node::Create("Canvas");
        canvas->AddComponent<host::render::Canvas>();
        scene->AddRoot(*canvas);

        viewNode = host::Node::Create("CustomPlayGameView");
        // The offset node and its children are in place before the view component is added, so
        // whatever the component looks up under its node already exists.
        host::Ref<host::Node> offset = host::Node::Create("CameraOffset", viewNode.Get());
        host::Node::Create("Tiles", offset.Get());
        host::Node::Create("GameSpriteMask", offset.Get())->AddComponent<host::render::SpriteMask>();
        // At this scale 100 board units make one world unit.
        viewNode->SetLocalScale(glm::vec3(0.01f));
        viewNode->SetLocalPosition({0, -0.6f, 0});
        view = &viewNode->AddComponent<custom::view::CustomPlayGameView>();
        view->boardBounds =
            host::Handle<custom::view::BoardBounds>(&viewNode->AddComponent<custom::view::BoardBounds>());
        scene->AddRoot(*viewNode);
        holder = prefabs.Instantiate("board/mission_holder", canvas.Get());
        // A prefab that fails to instantiate leaves the view without a goal panel, and the
        // benchmark carries on.
        if (holder)
            view->missionHolder = host::Handle<custom::view::MissionHolder>(
                holder->GetComponent<custom::view::MissionHolder>());
    }

    host::Scene* scene = nullptr;
    host::Ref<host::Node> camera, canvas, viewNode, holder;
    // A plain pointer to the component on viewNode, so it must not be used once that node or
    // component is gone.
    custom::view::CustomPlayGameView* view = nullptr;
};

// The view needs a listener; this one ignores each event, so nothing outside the board reacts to
// moves or to the end of a game.
struct NoListener : custom::view::IGameListener {
    void OnGameEnd(host::Ref<custom::view::GameEndResult>) override {}
    bool IsFromEdit() const override { return false; }
    void OnEndMoveCamera() override {}
    void OnContinueGame(int) override {}
    void OnMove() override {}
    void OnShuffle() override {}
    void OnInitialize(kestrova::IPlayGameController&) override {}
};

// True only when the game is ready, input is open and no tile is locked in either way. The
// benchmark uses it twice: to wait for the opening to finish before the tap, and to find the end
// of the merge.
bool AtRest(custom::CustomPlayGameController& controller) {
    if (controller.GetCurrentStateIndex() != kestrova::GameStateIndex::READY) return false;
    if (controller.IsLockedInput()) return false;
    for (const auto& tile : controller.Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop()) return false;
    return true;
}

// Two neighbouring tiles with plain pieces near the middle of the board.
std::optional<std::pair<kestrova::Tile*, kestrova::Tile*>> MiddlePair(
    custom::CustomPlayGameController& controller) {
    const int cx = controller.Width() / 2, cy = controller.Height() / 2;
    // Tries squares growing outwards from the centre, so a pair close to the middle wins. On a 9
    // by 9 board radius 0 tests (4,4) with (5,4), and radius 1 starts at (3,3) with (4,3). Inner
    // cells are tested again at each radius, which costs little since this runs untimed.
    for (int radius = 0; radius < 6; ++radius)
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                kestrova::Tile* a = controller.GetTile(x, y);
                kestrova::Tile* b = controller.GetTile(x + 1, y);
                // The squares can reach past the board's edge: a width of 8 with radius 5 starts
                // at x = -1. The null tests drop tiles that do not exist before anything is asked
                // of them.
                if (a && b && a->IsVisible() && b->IsVisible() &&
                    a->HasEntity(kestrova::EntityIndex::NORMAL_PIECE) &&
                    b->HasEntity(kestrova::EntityIndex::NORMAL_PIECE))
                    return std::pair{a, b};
            }
    return std::nullopt;
}

void TwoMergedRainbows(benchmark::State& state) {
    host::App app({.name = "board_view_bench", .virtualClock = true});
    PlayScreen screen(app);
    custom::CustomGameInitializer initializer;
    NoListener listener;
    host::render::RenderSystem& render = app.Service<host::render::RenderSystem>();
    host::render::DrawList list;
    host::render::PreparedFrame prepared;
    std::vector<double> frameMs;
    std::vector<std::size_t> drawCalls;
    int merges = 0;  // runs in which the two rainbows' big effect showed
    const int level = static_cast<int>(state.range(0));
    // Each iteration takes the next seed, so the runs differ from each other but the same five
    // seeds come back for each level.
    std::int32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Held in an optional so it can be released by hand after the last clean-up frame, while
        // timing is still paused.
        std::optional<host::Scheduler::Use> clock(app.GetScheduler());
        auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer, screen.view, seed++);
        screen.view->Initialize(*controller, listener);
        kestrova::json_level::Load(*controller, ReadLevel(level));
        controller->SetAllowedMove(controller->InitialAllowedMove());
        controller->StartGame();
        auto frame = [&] {
            controller->Update();
            app.RunFrame();
        };
        // Lets the opening play out, untimed. The cap of 600 frames keeps a board that never comes
        // to rest from hanging the benchmark.
        for (int i = 0; i < 600 && !AtRest(*controller); ++i)
            frame();
        const auto pair = MiddlePair(*controller);
        if (!pair) {
            state.SkipWithError("no two neighbouring pieces to turn into rainbows");
            return;
        }
        // Swaps each plain piece for a rainbow in the model, then asks the tile's view to create
        // what the new piece lacks on screen.
        for (kestrova::Tile* tile : {pair->first, pair->second}) {
            tile->RemoveEntity(kestrova::Layer::PIECE);
            tile->AddEntity(host::MakeRef<custom::CustomRainbowPiece>(kestrova::ColorIndex::RANDOM));
            kestrova::view::TileView* tileView = screen.view->GetTileView(*tile);
            tileView->CreateEntityViewsForNotExisting(kestrova::DrawMode::GAME, *tileView, *screen.view);
        }
        // One untimed frame with the new pieces, so their first update is not charged to the
        // merge.
        frame();
        state.ResumeTiming();

        controller->HandleUserInput({host::RefOf(*pair->first)});
        bool merged = false;
        // Measures up to 900 frames. The test on i keeps the loop going for at least 32 of them,
        // because the board may still look at rest just after the tap, before the merge has locked
        // anything.
        for (int i = 0; i < 900; ++i) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            // Collecting and batching stand in for drawing: nothing is sent to GL, and the number
            // of batches is taken as the number of draw calls. The list and the prepared frame are
            // reused from frame to frame.
            render.Collect(list, 720, 1280);
            host::render::PrepareBatches(list, prepared);
            const auto end = std::chrono::steady_clock::now();
            frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            drawCalls.push_back(prepared.batches.size());
            // Looked up after the end time is taken, so it adds nothing to the frame's figure.
            // Once seen, the effect counts for the whole run, even if it is gone by the last
            // frame.
            merged = merged || !foundation::Pool::GetUsingItems("RainbowRainbow").empty();
            if (i > 30 && AtRest(*controller)) break;
        }

        merges += merged ? 1 : 0;
        state.PauseTiming();
        // The controller goes before the view, and the 90 frames give delayed destruction and
        // running effects time to finish, so the next iteration does not start with this one's
        // leftovers.
        controller->DestroySelf();
        screen.view->DestroySelf();
        for (int i = 0; i < 90; ++i)
            app.RunFrame();
        clock.reset();
        state.ResumeTiming();
    }
    // Without any frame the size() - 1 below would wrap around and back() would read an empty
    // vector.
    if (frameMs.empty()) return;
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    // For 1000 frames this is index 990, leaving nine larger ones. The frames of all the
    // iterations are pooled before sorting, so the figure is not an average of runs.
    const std::size_t p99 = std::min(sorted.size() - 1, static_cast<std::size_t>(sorted.size() * 0.99));
    state.counters["frames"] = static_cast<double>(frameMs.size());
    // Compare this with the iteration count: a lower number means some runs measured a tap that
    // never showed the big effect.
    state.counters["merged_runs"] = merges;
    state.counters["cpu_ms_p99"] = sorted[p99];
    state.counters["cpu_ms_max"] = sorted.back();
    std::vector<std::size_t> calls = drawCalls;
    std::sort(calls.begin(), calls.end());
    state.counters["draw_calls_p99"] =
        static_cast<double>(calls[std::min(calls.size() - 1, static_cast<std::size_t>(calls.size() * 0.99))]);
    state.counters["draw_calls_max"] = static_cast<double>(calls.back());
}
// The arguments are level file numbers. The iteration count is fixed because each one plays a
// whole merge, and the figures that matter are the counters.
BENCHMARK(TwoMergedRainbows)->Arg(1)->Arg(12)->Arg(45)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
