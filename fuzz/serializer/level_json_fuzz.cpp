// A level text from arbitrary bytes, loaded into a play controller.
#include <cstdint>
#include <string_view>

#include "kestrova/serializer/json_serializer.h"
#include "level_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::LoadTwice(
        std::string_view(reinterpret_cast<const char*>(data), size),
        [](kestrova::IGameController& controller, std::string_view text) {
            kestrova::json_level::Load(controller, text);
        },
        [](kestrova::IGameController& controller) { return kestrova::json_level::Save(controller); });
    return 0;
}
