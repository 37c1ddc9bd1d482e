#include <gtest/gtest.h>

#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/serializer/level_fixture.h"
#include "support/log_capture.h"

namespace test {
namespace {

// Loads, and tells a clean refusal from success; anything else fails the test binary itself.
template <class Load>
bool LoadsOrRefuses(LevelWorld& world, Load&& load) {
    auto controller = host::MakeRef<TestPlayController>(*world.initializer);
    try {
        load(*controller);
        return true;
    } catch (const kestrova::BinaryFormatError&) {
        // The level record itself did not decode: nothing of it reached the board.
        EXPECT_TRUE(controller->Tiles().empty());
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

TEST(HostileLevelFiles, EveryCutAndEveryDamagedByteOfABinaryLevelLoadsOrFailsCleanly) {
    LogCapture quiet;
    LevelWorld world;
    const auto bytes = binary_level::Save(*world.SampleLevel(3, 2));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::span<const std::uint8_t> prefix(bytes.data(), cut);
        // A cut file is never a level: the cut reaches some item of the level record.
        EXPECT_FALSE(LoadsOrRefuses(world, [&](IGameController& c) { binary_level::Load(c, prefix); }))
            << cut;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            auto damaged = bytes;
            damaged[at] = value;
            LoadsOrRefuses(world, [&](IGameController& c) { binary_level::Load(c, damaged); });
        }
    }
}

TEST(HostileLevelFiles, ANewerLevelFileWithMoreItemsLoads) {
    LevelWorld world;
    auto bytes = binary_level::Save(*world.SampleLevel(3, 2));
    // A later writer appended an item to the level record.
    for (const std::uint8_t extra : {7, 0, 0, 0})
        bytes.push_back(extra);
    const auto length = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    auto controller = host::MakeRef<TestPlayController>(*world.initializer);
    binary_level::Load(*controller, bytes);
    EXPECT_EQ(controller->Tiles().size(), 6u);
    EXPECT_EQ(controller->Author(), "glimmer");
}

TEST(HostileLevelFiles, EveryCutOfALevelTextFailsCleanly) {
    LogCapture quiet;
    LevelWorld world;
    const auto text = json_level::Save(*world.SampleLevel(2, 2));
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        const std::string_view prefix(text.data(), cut);
        EXPECT_FALSE(LoadsOrRefuses(world, [&](IGameController& c) { json_level::Load(c, prefix); })) << cut;
    }
}

}  // namespace
}  // namespace test
