/*
 * Two kinds of difficulty are worked out here: a fixed one for each level, read from JSON tables,
 * and a dynamic one, read from thresholds by level tier. LoadAllLevelsDifficultyAsync fills one
 * table per data set, and until then lookups answer NORMAL. InstallLevelDifficulty passes the
 * results on to the theme and to the game rules.
 */
#include "game/play/difficulty/level_difficulty.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "foundation/data/data_sets.h"
#include "game/play/page/current_game_data.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "platform/bundles/asset_bundles.h"

namespace game {
namespace {

std::string Lower(std::string text) {
    // The unsigned char matters: tolower is undefined for negative values, which a plain char can
    // hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

LevelDifficultyHelper& LevelDifficultyHelper::Instance() {
    return host::App::Get().Service<LevelDifficultyHelper>();
}

host::Task<> LevelDifficultyHelper::LoadAllLevelsDifficultyAsync() {
    for (const auto& postfix : foundation::DataSetManager::Instance().Postfixes()) {
        // Only the bundle name is lowered; the asset path keeps the postfix's own case. A set
        // without the asset is skipped, and its levels fall back to the master set.
        auto asset = co_await platform::AssetBundleHelper::Instance().LoadAssetAsync<platform::TextAsset>(
            "dataset/" + Lower(postfix), "Assets/Data/binary/" + postfix + "/" + kFileName);
        if (asset) Instance().LoadTable(postfix, asset->Text());
    }
}

// Fills a local table and swaps it in at the end, so a text that fails to parse leaves the former
// table in place.
void LevelDifficultyHelper::LoadTable(const std::string& postfix, const std::string& text) {
    const auto document = host::json::ParseOrThrow(text);
    std::map<int, Difficulty> table;
    for (const auto& member : document.Members()) {
        int level = 0;
        const auto* end = member.key.data() + member.key.size();
        // Skips keys that are not whole numbers: "12" is read to its end, while "12a" stops at the
        // letter.
        if (std::from_chars(member.key.data(), end, level).ptr != end) continue;
        // Cast without a range check, so the data must hold valid Difficulty numbers.
        table[level] = static_cast<Difficulty>(member.value.AsInt());
    }
    allLevelsDifficulty[postfix] = std::move(table);
}

std::optional<Difficulty> LevelDifficultyHelper::Find(
    const std::map<std::string, std::map<int, Difficulty>>& tables, const std::string& postfix, int level) {
    const auto set = tables.find(postfix);
    if (set == tables.end()) return std::nullopt;
    const auto entry = set->second.find(level);
    if (entry == set->second.end()) return std::nullopt;
    return entry->second;
}

// The fallback works level by level: a set that lacks only level 40 takes that one from the master
// set.
Difficulty LevelDifficultyHelper::GetLevelDifficulty(int realLevelIndex) const {
    if (auto found =
            Find(allLevelsDifficulty, foundation::DataSetManager::Instance().GetPostfix(), realLevelIndex))
        return *found;
    if (auto found = Find(allLevelsDifficulty, std::string(foundation::DataSetManager::kMasterSetName),
                          realLevelIndex))
        return *found;
    return Difficulty::NORMAL;
}

// ---- dynamic difficulty

int DynamicDifficultyHelper::GetLevelTier(int level) {
    // The bounds are inclusive: 20 is tier 0, 21 is tier 1 and 301 is tier 4.
    if (level <= 20) return 0;
    if (level <= 100) return 1;
    if (level <= 200) return 2;
    if (level <= 300) return 3;
    return 4;
}

std::optional<DynamicDifficulty> DynamicDifficultyHelper::DifficultyByFailCount(int tier, int s) {
    struct Row {
        int easyFrom, normalFrom;
    };
    // EASY from the first number of fails on, NORMAL from the second; no decision below it.
    static constexpr Row rows[] = {{0, 0}, {3, 2}, {5, 2}, {6, 4}, {8, 6}};
    // Tier 0 has no rule, so its row only keeps the index equal to the tier.
    if (tier <= 0 || tier > 4) return std::nullopt;
    const Row row = rows[tier];
    // Tier 2 has {5, 2}: 5 fails give EASY, 2 to 4 give NORMAL, and 1 leaves the choice to the
    // remaining moves.
    if (s >= row.easyFrom) return DynamicDifficulty::EASY;
    if (s >= row.normalFrom) return DynamicDifficulty::NORMAL;
    return std::nullopt;
}

DynamicDifficulty DynamicDifficultyHelper::DifficultyByRemainMove(int tier, int m, int f) {
    struct Row {
        int easyUpTo, hardFrom, easyStaysFrom;
    };
    static constexpr Row rows[] = {{0, 0, 0}, {4, 9, 1}, {2, 5, 2}, {0, 3, 5}, {0, 2, 7}};
    if (tier <= 0 || tier > 4) return DynamicDifficulty::NORMAL;
    const Row row = rows[tier];
    // Tier 1 has {4, 9, 1}: 9 moves left give HARD and 5 to 8 NORMAL, while 4 or fewer give EASY
    // only after at least one fail.
    if (m >= row.hardFrom) return DynamicDifficulty::HARD;
    if (m <= row.easyUpTo)
        return f >= row.easyStaysFrom ? DynamicDifficulty::EASY : DynamicDifficulty::NORMAL;
    return DynamicDifficulty::NORMAL;
}

// ---- the rules' record

int LevelDifficultyRecord::LevelIndex() const {
    return CurrentGameData::Get().levelIndex;
}

custom::Difficulty LevelDifficultyRecord::GetLevelDifficulty(int levelKey) const {
    // The two enums must keep the same numbers, since the value is cast across.
    return static_cast<custom::Difficulty>(LevelDifficultyHelper::Instance().GetLevelDifficulty(levelKey));
}

DynamicDifficulty LevelDifficultyRecord::GetDynamicDifficulty(kestrova::IPlayGameController& controller) {
    return DynamicDifficultyHelper::GetDynamicDifficulty(controller);
}

void InstallLevelDifficulty(host::App& app) {
    ui::ThemeHooks::Get().levelDifficulty = [](int levelNumber) {
        return static_cast<int>(LevelDifficultyHelper::Instance().GetLevelDifficulty(levelNumber));
    };
    auto& services = app.Service<custom::PlayServices>();
    // A record set earlier stays in place.
    if (!services.levelRecord) services.levelRecord = &app.Service<LevelDifficultyRecord>();
}

}  // namespace game
