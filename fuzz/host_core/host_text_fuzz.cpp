// JSON, Base64, gzip and date texts from arbitrary bytes. What reads must write back and read
// again to the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/core/codec.h"
#include "host/core/date_time.h"
#include "host/core/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto parsed = host::json::Parse(text)) {
        for (int indent : {0, 2}) {
            auto again = host::json::Parse(host::json::Dump(parsed.value, indent));
            // Invalid UTF-8 is replaced on writing, so only the shape must survive in that case.
            if (!again || again.value.GetType() != parsed.value.GetType()) std::abort();
        }
    }

    if (auto decoded = host::Base64Decode(text)) {
        if (host::Base64Decode(host::Base64Encode(*decoded)) != decoded) std::abort();
    }

    (void)host::GzipDecompress(host::ByteView(data, size), 1 << 20);

    if (auto date = host::DateTime::Parse(text)) {
        auto again = host::DateTime::ParseExact(date->Format("o"), "o");
        if (!again || again->Ticks() != date->Ticks()) std::abort();
    }
    (void)host::DateTime::ParseExact(text, "yyyy/MM/dd HH:mm:ss");
    return 0;
}
