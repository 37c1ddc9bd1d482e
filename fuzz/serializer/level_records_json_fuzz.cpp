// Level records from arbitrary text: a clean JsonFormatError or a record, and a record that was
// read writes a text that reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kestrova/serializer/json_record.h"
#include "kestrova/serializer/level_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonLevel level;
    try {
        level = RecordFromJsonText<JsonLevel>(text);
    } catch (const JsonFormatError&) {
        return 0;
    }
    const auto once = RecordToJsonText(level);
    const auto twice = RecordToJsonText(RecordFromJsonText<JsonLevel>(once));
    if (once != twice) std::abort();
    return 0;
}
