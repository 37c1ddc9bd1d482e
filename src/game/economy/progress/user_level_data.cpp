/*
 * Gives each level one record in memory, loaded from the stored preferences at its first use and
 * shared by the three accessors. A getter reads the pooled record; a setter changes it and saves
 * it at once, so memory and store move together. Text that does not parse is set aside and the
 * level starts from zeros, so a caller gets a usable record either way. After ClearPool the next
 * access loads from the store again.
 */
#include "game/economy/progress/user_level_data.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"

namespace game {

std::string UserLevelData::GetKey(int levelIndex) {
    return fmt::format(kKeyFormat, levelIndex);
}

UserLevelData UserLevelData::Load(int levelOneBasedIndex) {
    const auto key = GetKey(levelOneBasedIndex);
    auto& prefs = foundation::StoredPreferences();
    // A value of another kind than text reads as its text, which is no record and is kept aside.
    const auto text = prefs.AsText(key);
    // An absent level gets a new record in memory; nothing is stored until its first Save.
    if (text.empty()) return UserLevelData(levelOneBasedIndex);
    try {
        const auto json = foundation::ParseJson(text);
        // Valid JSON of another shape, such as 5 or [], is thrown into the handler below, so it is
        // set aside like text that does not parse.
        if (!json.IsObject()) throw foundation::JsonError("a level record is a JSON object");
        // Members the text lacks keep the new record's values, its number among them.
        UserLevelData record(levelOneBasedIndex);
        foundation::FromJsonValue(json, record);
        // The correction stays in memory: a stored FailCount of -4 reads as 0 here, while the
        // store keeps -4 until the record is next saved.
        for (int* count : {&record.MoveCount, &record.FailCount, &record.StraightFailCount}) {
            if (*count >= 0) continue;
            foundation::Debugger::Warning(fmt::format("{} holds a count of {}, read as 0", key, *count));
            *count = 0;
        }
        return record;
    } catch (const foundation::JsonError& error) {
        // Kept aside, so that the record's next save does not lose it; the level starts from 0.
        foundation::Debugger::Error(
            fmt::format("{} does not read ({}); kept under {}{}", key, error.what(), key, kUnreadableSuffix));
        // The level's own key is left as it is, so loading again before a Save reports the same
        // text again. `text` is declared outside the try so that it can be used here.
        prefs.SetString(key + kUnreadableSuffix, text);
        SaveStoredPreferences();
        return UserLevelData(levelOneBasedIndex);
    }
}

void UserLevelData::Save() const {
    // The key comes from the record's own number, so a default-constructed record would be stored
    // under number 0.
    foundation::StoredPreferences().SetString(GetKey(levelOneBasedIndex), foundation::ToJson(*this));
    SaveStoredPreferences();
}

UserLevelDataContainer& UserLevelDataContainer::Instance() {
    return host::App::Get().Service<UserLevelDataContainer>();
}

UserLevelData& UserLevelDataContainer::Get(int levelOneBasedIndex) {
    auto& pool = Instance().ContextPool;
    const auto key = UserLevelData::GetKey(levelOneBasedIndex);
    auto it = pool.find(key);
    // New, empty records enter the pool too, so an absent level is looked up in the store once.
    // Inserting into a std::map keeps references valid, so the result stays good until ClearPool,
    // after which it must not be used.
    if (it == pool.end()) it = pool.emplace(key, UserLevelData::Load(levelOneBasedIndex)).first;
    return it->second;
}

void UserLevelDataContainer::ClearPool() {
    Instance().ContextPool.clear();
}

int FailCount::Get(int levelIndex) {
    return UserLevelDataContainer::Get(levelIndex).FailCount;
}

void FailCount::Set(int levelIndex, int failCount) {
    auto& record = UserLevelDataContainer::Get(levelIndex);
    record.FailCount = failCount;
    record.Save();
}

void FailCount::Add(int levelIndex) {
    // A level without a record goes from 0 to 1. The streak in StraightFailCount is separate and
    // has to be added to on its own.
    Set(levelIndex, Get(levelIndex) + 1);
}

int StraightFailCount::Get(int levelIndex) {
    return UserLevelDataContainer::Get(levelIndex).StraightFailCount;
}

void StraightFailCount::Set(int levelIndex, int failCount) {
    auto& record = UserLevelDataContainer::Get(levelIndex);
    record.StraightFailCount = failCount;
    record.Save();
}

void StraightFailCount::Add(int levelIndex) {
    Set(levelIndex, Get(levelIndex) + 1);
}

void StraightFailCount::Reset(int levelIndex) {
    // Clears the streak alone and leaves the total in FailCount; it saves even when the streak is
    // already 0.
    Set(levelIndex, 0);
}

int MoveCount::Get(int levelIndex) {
    return UserLevelDataContainer::Get(levelIndex).MoveCount;
}

void MoveCount::Set(int levelIndex, int moveCount) {
    auto& record = UserLevelDataContainer::Get(levelIndex);
    record.MoveCount = moveCount;
    record.Save();
}

}  // namespace game
