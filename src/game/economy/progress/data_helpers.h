#pragma once
// Small helpers of the game's data: JSON documents that log instead of throwing, where the level
// data sets lie, and the rules of the rate-us popup.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/data/json_record.h"
#include "host/core/task.h"
#include "platform/bundles/asset_bundles.h"

namespace game {

namespace serialize_detail {
void LogSerializeError(const std::string& error);
void LogDeserializeError(const std::string& error, const std::string& text);
void StoreText(const std::string& key, std::string text);
std::string ReadText(const std::string& key);
}  // namespace serialize_detail

// Indented JSON of records. Errors are logged and answered with nothing.
struct SerializeHelper {
    template <class T>
    static std::optional<std::string> Serialize(const T& data) {
        try {
            return foundation::ToJsonPretty(data);
        } catch (const std::exception& error) {
            serialize_detail::LogSerializeError(error.what());
            return std::nullopt;
        }
    }
    template <class T>
    static void SaveJson(const std::string& key, const T& data) {
        serialize_detail::StoreText(key, Serialize(data).value_or(""));
    }
    template <class T>
    static std::optional<T> Deserialize(const std::string& jsonStr) {
        try {
            return foundation::FromJson<T>(jsonStr);
        } catch (const foundation::JsonError& error) {
            serialize_detail::LogDeserializeError(error.what(), jsonStr);
            return std::nullopt;
        }
    }
    // Nothing for an absent key, unlike PlayerPrefsHelper::LoadJson.
    template <class T>
    static std::optional<T> LoadJson(const std::string& key) {
        const auto text = serialize_detail::ReadText(key);
        if (text.empty()) return std::nullopt;
        return Deserialize<T>(text);
    }
};

// Where each level data set lies: its bundle is "dataset/" + the prefix in lower case, its files
// under "Assets/Data/binary/" + the prefix.
struct LevelDownloadHelper {
    static constexpr const char* kMasterPrefix = "MASTER";

    static std::string GetDatasetBundleName(const std::string& prefix);
    static std::string GetLevelDataRootDirectory(const std::string& prefix);
    // The level file of that number (index + 1) within the set's root.
    static std::string GetLevelAssetPath(const std::string& prefix, int oneBasedLevelIndex);
    static std::string GetLevelsDifficultyPath(const std::string& prefix);
    static std::string GetLevelDataAssetPath();
    // The level file out of the set's bundle, or none when the set has no such level.
    static std::optional<platform::TextAsset> LoadLevelTextAsset(const std::string& prefix,
                                                                 int oneBasedLevelIndex);
    // The set's difficulty table; fails when the bundle does not load.
    static host::Task<std::optional<platform::TextAsset>> LoadLevelsDifficultyAsync(
        const std::string& prefix);
    // The level loader's settings, from MASTER's bundle.
    static std::optional<platform::TextAsset> LoadLevelDataAsset();
};

// The rate-us popup shows to players past 100 cleared levels who never rated, at most once a week.
struct RateData {
    static constexpr const char* kDidRateKey = "DID_RATE";
    static constexpr const char* kLastShowDateKey = "DAILY_RATE_LAST_SHOW_DATE";
    static constexpr int kMinimumClearedLevels = 100;

    static bool DidRate();
    static void SetDidRate(bool value);
    static bool CanShowRatePopup();
    static void SetShowRate();
};

}  // namespace game
