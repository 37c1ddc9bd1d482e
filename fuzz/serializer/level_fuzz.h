#pragma once
// What the level fuzz targets share: one level world, and a log that stays quiet, since damaged
// inputs log on every run.

#include <exception>
#include <string_view>

#include "host/core/log.h"
#include "kestrova/serializer/level_fixture.h"

namespace fuzz {

inline test::LevelWorld& World() {
    static test::LevelWorld world;
    static const auto quiet = host::SetLogSink([](host::LogLevel, std::string_view, std::string_view) {});
    (void)quiet;
    return world;
}

// Loads the input, then saves what loaded and loads that again. A std::exception is a clean
// refusal; a crash, a hang or a huge allocation is what the fuzzer looks for.
template <class Input, class Load, class Save>
void LoadTwice(const Input& input, Load&& load, Save&& save) {
    auto& world = World();
    auto controller = host::MakeRef<test::TestPlayController>(*world.initializer);
    try {
        load(*controller, input);
    } catch (const std::exception&) {
        return;
    }
    try {
        const auto again = save(*controller);
        auto reloaded = host::MakeRef<test::TestPlayController>(*world.initializer);
        load(*reloaded, again);
    } catch (const std::exception&) {
    }
}

}  // namespace fuzz
