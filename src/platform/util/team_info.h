#pragma once
// The team a leaderboard row's player belongs to, as the services keep it in the row's meta data:
// an object with "teamId", "teamName" and "metaData" (whose "badgeIndex" is the team's badge).
// Missing members read as empty texts; a badge that cannot be read is -1.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/core/json.h"

namespace platform {

// Meta data kept with a row: text keys to any JSON value, nested objects as objects.
using MetaMap = std::map<std::string, host::json::Value>;

// A meta value as a 32-bit integer: a whole number, or a text of decimal digits; none otherwise.
std::optional<std::int32_t> MetaValueToInt(const host::json::Value& value);
// The member `key` of `meta` as such an integer, or `fallback` when it is absent or unreadable.
std::int32_t GetMetaDataToIntSafely(const MetaMap* meta, const std::string& key, std::int32_t fallback);

class TeamInfo {
  public:
    explicit TeamInfo(MetaMap coreData);

    // The "teamInfo" object of a row's meta data, or none when the row has none.
    static std::optional<TeamInfo> FromRowMetaData(const MetaMap* rowMetaData);

    std::string teamId;
    std::string teamName;
    std::optional<MetaMap> metaData;

    // The badge of "metaData"'s "badgeIndex"; -1 without one.
    int TeamBadge() const;
    // The team object's member under `key`, or null.
    const host::json::Value* GetObjectFromCoreData(const std::string& key) const;

  private:
    MetaMap coreData_;
};

}  // namespace platform
