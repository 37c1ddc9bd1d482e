// Opening a level: a shipped 9x9 level file read into a fresh play controller and started, the
// way the play page does it before the first frame.
#include <benchmark/benchmark.h>

#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/serializer/level_fixture.h"

namespace {

void BinaryLevelReadyToPlay(benchmark::State& state) {
    test::LevelWorld world;
    const auto bytes = kestrova::binary_level::Save(*world.SampleLevel(9, 9));
    for (auto _ : state) {
        auto controller = host::MakeRef<test::TestPlayController>(*world.initializer);
        kestrova::binary_level::Load(*controller, bytes);
        controller->StartGame();
        benchmark::DoNotOptimize(controller->Tiles().data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BinaryLevelReadyToPlay)->Unit(benchmark::kMicrosecond);

void JsonLevelReadyToPlay(benchmark::State& state) {
    test::LevelWorld world;
    const auto text = kestrova::json_level::Save(*world.SampleLevel(9, 9));
    for (auto _ : state) {
        auto controller = host::MakeRef<test::TestPlayController>(*world.initializer);
        kestrova::json_level::Load(*controller, text);
        controller->StartGame();
        benchmark::DoNotOptimize(controller->Tiles().data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(JsonLevelReadyToPlay)->Unit(benchmark::kMicrosecond);

}  // namespace
