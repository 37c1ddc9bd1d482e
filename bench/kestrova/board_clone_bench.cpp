// Cloning a full 9x9 board, as board preparation and the solver do before every trial.

#include <benchmark/benchmark.h>

#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"

namespace {

void BM_CloneFullBoard(benchmark::State& state) {
    // Built once, before the timed loop, so only cloning and tearing down are measured; every
    // iteration clones this same board.
    auto board = test::Board::Build(
        [](test::TestInitializer& init) {
            init.globalSettings.push_back(host::MakeRef<kestrova::NormalPieceGlobalSetting>(init));
        },
        {
            "R G B Y R G B Y R",
            "G B Y R G B Y R G",
            "B Y R G B Y R G B",
            "Y R G B Y R G B Y",
            "R G B Y Q . B Y R",
            "G B Y R . . Y R G",
            "B Y R G B Y R G B",
            "Y R G B Y R G B Y",
            "R G B Y R G B Y R",
        });
    for (auto _ : state) {
        host::Ref<kestrova::IPlayGameController> clone = board.controller->Clone();
        benchmark::DoNotOptimize(clone.Get());
        // Tearing the clone down is inside the loop, so its cost is part of the reported time, and
        // each clone is told to go before the next is made.
        clone->DestroySelf();
    }
}
BENCHMARK(BM_CloneFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
