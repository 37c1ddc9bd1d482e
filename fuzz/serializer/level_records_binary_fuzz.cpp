// Level records from arbitrary bytes: a clean BinaryFormatError or a record, and a record that
// was read writes bytes that read back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "kestrova/serializer/level_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    BinaryLevel level;
    try {
        level = DeserializeRecord<BinaryLevel>(std::span<const std::uint8_t>(data, size));
    } catch (const BinaryFormatError&) {
        return 0;
    }
    // A short mission record lacks its entity record and cannot be written again; that is a
    // clean refusal too.
    Bytes once;
    try {
        once = SerializeRecord(level);
    } catch (const BinaryFormatError&) {
        return 0;
    }
    const auto twice = SerializeRecord(DeserializeRecord<BinaryLevel>(once));
    if (once != twice) std::abort();
    return 0;
}
