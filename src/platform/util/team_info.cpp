/*
 * Reads a team out of loosely typed JSON meta data without failing on absent or mistyped members.
 * `FromRowMetaData` copies the nested object out of the row, and the constructor takes the named
 * fields from that copy before keeping the whole of it for lookups by key. Integers go through
 * `MetaValueToInt`, whose empty result each caller here replaces with a fallback.
 */
#include "platform/util/team_info.h"

#include <charconv>
#include <limits>
#include <utility>

#include "foundation/diagnostics/debugger.h"

namespace platform {
namespace {

std::string TextMember(const MetaMap& map, const std::string& key) {
    const auto it = map.find(key);
    if (it == map.end() || it->second.IsNull()) return {};
    if (const auto* text = it->second.GetString()) return *text;
    // A member that is not a text is kept as its JSON form, so a numeric id of 42 reads as "42".
    return host::json::Dump(it->second);
}

std::optional<MetaMap> ObjectMember(const MetaMap& map, const std::string& key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->second.IsObject()) return std::nullopt;
    MetaMap object;
    for (const auto& member : it->second.Members())
        object.emplace(member.key, member.value);
    return object;
}

}  // namespace

std::optional<std::int32_t> MetaValueToInt(const host::json::Value& value) {
    if (value.IsInteger()) {
        const auto number = value.AsInt();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (value.IsDouble()) {
        const double number = value.AsDouble();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // before the cast.
        if (!(number >= std::numeric_limits<std::int32_t>::min() &&
              number <= std::numeric_limits<std::int32_t>::max()))
            return std::nullopt;
        // The cast drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
        return static_cast<std::int32_t>(number);
    }
    if (const auto* text = value.GetString()) {
        std::int32_t number = 0;
        const char* end = text->data() + text->size();
        const auto [stop, error] = std::from_chars(text->data(), end, number);
        // The whole text must be consumed: "12" and "-5" pass, while "12a", " 12" and "+12" are
        // refused, as is a number beyond 32 bits.
        if (error != std::errc{} || stop != end || text->empty()) return std::nullopt;
        return number;
    }
    return std::nullopt;
}

std::int32_t GetMetaDataToIntSafely(const MetaMap* meta, const std::string& key, std::int32_t fallback) {
    if (!meta) return fallback;
    const auto it = meta->find(key);
    if (it == meta->end()) return fallback;
    return MetaValueToInt(it->second).value_or(fallback);
}

// `coreData_` is declared last and so initialised last; moving the map any earlier would leave the
// other members reading a moved-from map.
TeamInfo::TeamInfo(MetaMap coreData)
    : teamId(TextMember(coreData, "teamId")),
      teamName(TextMember(coreData, "teamName")),
      metaData(ObjectMember(coreData, "metaData")),
      coreData_(std::move(coreData)) {}

std::optional<TeamInfo> TeamInfo::FromRowMetaData(const MetaMap* rowMetaData) {
    if (!rowMetaData) return std::nullopt;
    auto team = ObjectMember(*rowMetaData, "teamInfo");
    if (!team) return std::nullopt;
    return TeamInfo(std::move(*team));
}

int TeamInfo::TeamBadge() const {
    if (!metaData) return -1;
    const auto it = metaData->find("badgeIndex");
    if (it == metaData->end()) {
        foundation::Debugger::Verbose("TeamInfo :: badgeIndex not found");
        return -1;
    }
    return MetaValueToInt(it->second).value_or(-1);
}

const host::json::Value* TeamInfo::GetObjectFromCoreData(const std::string& key) const {
    const auto it = coreData_.find(key);
    // The pointer refers into `coreData_`, so it must not outlive this object.
    return it == coreData_.end() ? nullptr : &it->second;
}

}  // namespace platform
