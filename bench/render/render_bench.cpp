// One frame of a busy screen: a thousand tweened sprites and fifty labels. Measured is the CPU
// work of a frame up to the GL calls: the frame loop with its tweens, collecting the scene and
// sorting and batching the draw list. The batch count is what the GL side would issue.
#include <benchmark/benchmark.h>

#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/scene/scene.h"
#include "host/text/label.h"

namespace {

void TweenedSpritesAndLabels(benchmark::State& state) {
    host::App app{host::AppOptions{.virtualClock = true}};
    auto& scenes = app.Service<host::SceneManager>();
    scenes.Register("Main", [](host::Scene&) {});
    host::Scene* scene = scenes.Load("Main")->GetScene();
    app.RunFrame();
    host::render::SpriteLibrary sprites;
    std::string error;
    if (!sprites.LoadFolder(std::string(GF_CONTENT_DIR) + "/atlases", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    app.Service<host::text::Fonts>().Load(std::string(GF_CONTENT_DIR) + "/fonts", &error);
    const char* names[] = {"block_red",    "block_blue",   "block_green",
                           "block_yellow", "block_purple", "block_orange"};
    std::vector<host::Ref<host::Node>> keep;
    for (int i = 0; i < 1000; ++i) {
        host::Ref<host::Node> node = host::Node::Create("Piece");
        scene->AddRoot(*node);
        node->SetLocalPosition({(i % 40) * 0.18f - 3.5f, (i / 40) * 0.45f - 6.0f, 0});
        auto& sprite = node->AddComponent<host::render::SpriteRenderer>();
        sprite.sprite = sprites.Find(names[i % 6]);
        sprite.sortingLayer = host::render::SortingLayer::Game;
        sprite.size = {0.71f, 0.71f};
        host::Tween::Move(*node, node->WorldPosition() + glm::vec3(0, 0.5f, 0), 1.0)
            .Loops(-1, host::LoopType::Yoyo);
        keep.push_back(node);
    }
    host::Ref<host::Node> canvas = host::Node::Create("Canvas");
    canvas->AddComponent<host::render::Canvas>();
    scene->AddRoot(*canvas);
    std::vector<host::text::Label*> labels;
    for (int i = 0; i < 50; ++i) {
        host::Ref<host::Node> node = host::Node::Create("Label", canvas.Get());
        node->EnsureRect().sizeDelta = {300, 60};
        node->rect->anchoredPosition = {(i % 2) * 300.0f - 150, i * 24.0f - 600};
        auto& label = node->AddComponent<host::text::Label>();
        label.SetText("Score " + std::to_string(i * 1250));
        labels.push_back(&label);
    }
    auto& system = app.Service<host::render::RenderSystem>();
    host::render::DrawList list;
    host::render::PreparedFrame frame;
    int tick = 0;
    for (auto _ : state) {
        labels[static_cast<std::size_t>(tick++ % 50)]->SetText(
            "Score " + std::to_string(tick));  // one label changes a frame
        app.RunFrame();
        system.Collect(list, 720, 1280);
        host::render::PrepareBatches(list, frame);
        benchmark::DoNotOptimize(frame.batches.size());
    }
    state.counters["draw_calls"] = static_cast<double>(frame.batches.size());
    state.counters["quads"] = static_cast<double>(list.ItemCount());
}
BENCHMARK(TweenedSpritesAndLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
