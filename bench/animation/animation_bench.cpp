// One frame of a busy screen: a thousand nodes, each moved and scaled by a looping tween and
// updated by a component, on the virtual clock.

#include <benchmark/benchmark.h>

#include <vector>

#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/scene/scene.h"

namespace {

// Does almost no work of its own, so with a thousand of them the cost lies mainly in reaching and
// calling each Update, not in what it computes.
struct Spinner : host::Component {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

void BM_FrameWithThousandTweenedNodes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    host::App app{host::AppOptions{.virtualClock = true}};
    auto& scenes = app.Service<host::SceneManager>();
    scenes.Register("Bench", [count](host::Scene& scene) {
        auto root = scene.CreateRoot("Root");
        for (int i = 0; i < count; ++i) {
            auto node = host::Node::Create("Sprite", root.Get());
            // Forty nodes to a row: i = 85 lands at (5, 2, 0). The division is on integers, before
            // the cast, so a whole row shares one y.
            node->SetLocalPosition({static_cast<float>(i % 40), static_cast<float>(i / 40), 0});
            node->AddComponent<Spinner>();
        }
    });
    scenes.Load("Bench");
    // This frame belongs to the setup, so the load and any first-frame work stay out of the timed
    // loop.
    app.RunFrame();
    host::Node& root = *scenes.ActiveScene()->Find("Root");
    for (const auto& node : root.Children()) {
        // Both tweens loop, so however many iterations the library picks, a late frame has as much
        // to do as an early one.
        host::Tween::LocalMove(*node, {0, 1, 0}, 0.5).Relative().Loops(-1, host::LoopType::Yoyo);
        host::Tween::Scale(*node, 1.2f, 0.3).Loops(-1, host::LoopType::Yoyo).Ease(host::Ease::InOutSine);
    }
    for (auto _ : state)
        app.RunFrame();
    // Makes the items rate count node updates, not frames.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithThousandTweenedNodes)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SequenceOfManyParts(benchmark::State& state) {
    host::App app{host::AppOptions{.virtualClock = true}};
    std::vector<host::Ref<host::Node>> nodes;
    for (int i = 0; i < 100; ++i)
        nodes.push_back(host::Node::Create("n"));
    // Join puts all the moves side by side in one sequence, so each frame advances 100 parts
    // through a single parent.
    host::Sequence sequence;
    for (auto& node : nodes)
        sequence.Join(host::Tween::LocalMove(*node, {1, 1, 0}, 1.0));
    sequence.Loops(-1, host::LoopType::Yoyo);
    for (auto _ : state)
        app.RunFrame();
}
BENCHMARK(BM_SequenceOfManyParts)->Unit(benchmark::kMicrosecond);

}  // namespace
