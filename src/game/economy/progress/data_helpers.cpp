/*
 * Backs the JSON templates of the header with logging and preference storage, builds the bundle
 * names and asset paths of the level data and loads from them, and decides when the rate-us popup
 * may show. The functions that write preferences set the value first and then call
 * SaveStoredPreferences.
 */
#include "game/economy/progress/data_helpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"
#include "platform/bundles/asset_bundles.h"

namespace game {

namespace serialize_detail {

void LogSerializeError(const std::string& error) {
    foundation::Debugger::Error(fmt::format("Json Serialize Error!!: {}, {}", error, "record"));
}

void LogDeserializeError(const std::string& error, const std::string& text) {
    foundation::Debugger::Error(fmt::format("Json Deserialize Error!!: {}, {}", error, text));
}

// SaveJson passes an empty text when serializing failed; it is stored like any other, and LoadJson
// then answers with nothing.
void StoreText(const std::string& key, std::string text) {
    foundation::StoredPreferences().SetString(key, std::move(text));
    SaveStoredPreferences();
}

std::string ReadText(const std::string& key) {
    return foundation::StoredPreferences().GetString(key);
}

}  // namespace serialize_detail

std::string LevelDownloadHelper::GetDatasetBundleName(const std::string& prefix) {
    std::string lower = prefix;
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values. "MASTER" gives "dataset/master".
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "dataset/" + lower;
}

// The prefix keeps its case here, unlike in the bundle name.
std::string LevelDownloadHelper::GetLevelDataRootDirectory(const std::string& prefix) {
    return "Assets/Data/binary/" + prefix;
}

std::string LevelDownloadHelper::GetLevelAssetPath(const std::string& prefix, int oneBasedLevelIndex) {
    // MASTER and 12 give "Assets/Data/binary/MASTER/000_NORMAL/000_NORMAL/12.bytes". The number is
    // not range-checked; it goes into the path as given.
    return fmt::format("{}/000_NORMAL/000_NORMAL/{}.bytes", GetLevelDataRootDirectory(prefix),
                       oneBasedLevelIndex);
}

std::string LevelDownloadHelper::GetLevelsDifficultyPath(const std::string& prefix) {
    return GetLevelDataRootDirectory(prefix) + "/LevelsDifficulty.txt";
}

std::string LevelDownloadHelper::GetLevelDataAssetPath() {
    return GetLevelDataRootDirectory(kMasterPrefix) + "/LevelDataLoader.asset";
}

std::optional<platform::TextAsset> LevelDownloadHelper::LoadLevelTextAsset(const std::string& prefix,
                                                                           int oneBasedLevelIndex) {
    return platform::AssetBundleHelper::Instance().LoadAsset<platform::TextAsset>(
        GetDatasetBundleName(prefix), GetLevelAssetPath(prefix, oneBasedLevelIndex));
}

// Not a coroutine itself: it logs at the call and hands on the bundle helper's task, so a failed
// load surfaces where that task is awaited.
host::Task<std::optional<platform::TextAsset>> LevelDownloadHelper::LoadLevelsDifficultyAsync(
    const std::string& prefix) {
    foundation::Debugger::Verbose(fmt::format("LoadLevelsDifficulty: {}, {}, {}",
                                              platform::AssetBundleHelper::GetCurrentRuntimePlatformString(),
                                              GetLevelsDifficultyPath(prefix), GetDatasetBundleName(prefix)));
    return platform::AssetBundleHelper::Instance().LoadAssetAsync<platform::TextAsset>(
        GetDatasetBundleName(prefix), GetLevelsDifficultyPath(prefix));
}

std::optional<platform::TextAsset> LevelDownloadHelper::LoadLevelDataAsset() {
    return platform::AssetBundleHelper::Instance().LoadAsset<platform::TextAsset>(
        GetDatasetBundleName(kMasterPrefix), GetLevelDataAssetPath());
}

bool RateData::DidRate() {
    return foundation::StoredPreferences().GetInt(kDidRateKey, 0) == 1;
}

void RateData::SetDidRate(bool value) {
    foundation::StoredPreferences().SetInt(kDidRateKey, value ? 1 : 0);
    SaveStoredPreferences();
}

// Only reads. Whoever shows the popup has to call SetShowRate, or the date checks have nothing new
// to go by and the popup may show again.
bool RateData::CanShowRatePopup() {
    if (DidRate()) return false;
    if (foundation::DatePlayerPrefsHelper::GetDidToday(kLastShowDateKey, true)) return false;
    // Reads the same date key as the check for today, so one SetShowRate call serves both.
    if (foundation::DatePlayerPrefsHelper::GetDidThisWeek(kLastShowDateKey)) return false;
    // A highest cleared index of 99 is refused and 100 passes.
    return PlayerInfo::HighestClearedLevelIndex() >= kMinimumClearedLevels;
}

void RateData::SetShowRate() {
    // Passes the same key and flag that CanShowRatePopup gives to GetDidToday; the two calls have
    // to stay in step.
    foundation::DatePlayerPrefsHelper::SetDidToday(kLastShowDateKey, true);
    SaveStoredPreferences();
}

}  // namespace game
