// A level file from arbitrary bytes, loaded into a play controller.
#include <cstdint>
#include <span>

#include "kestrova/serializer/binary_serializer.h"
#include "level_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::LoadTwice(
        std::span<const std::uint8_t>(data, size),
        [](kestrova::IGameController& controller, std::span<const std::uint8_t> bytes) {
            kestrova::binary_level::Load(controller, bytes);
        },
        [](kestrova::IGameController& controller) { return kestrova::binary_level::Save(controller); });
    return 0;
}
