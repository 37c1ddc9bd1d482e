/*
 * Turns ranking documents and leaderboards into the player's own record per event, and keeps those
 * records in a set that is written to the preferences as JSON. A record starts from a ranking
 * document and later takes score, rank and end time from leaderboards. The storage holds two maps
 * that must change together: records by event user key, and a table from season id to that key.
 * Add and Remove are where both are edited, and changes stay in memory until Save is called.
 */
#include "platform/events/varda_my_data.h"

#include <set>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "platform/accounts/orlim_helper.h"

namespace platform::varda {

using foundation::Debugger;

// The name is passed separately and the value supplies the rest, so a caller can show another name
// than the one the server's row carries.
void VardaItemData::Fill(const std::string& name, const LeaderboardValue& leaderboardValue, int rank) {
    name_ = name;
    userId_ = leaderboardValue.userId;
    score_ = leaderboardValue.score;
    rank_ = rank;
    metaData_ = leaderboardValue.metaData;
}

void LeaderboardData::SetEndTime(int remainingTime) {
    // The remaining time is counted in seconds from the device clock at this call: 90 gives a
    // moment one and a half minutes from now, and a negative value gives one already past.
    localEndTime = host::DateTime::Now().AddSeconds(remainingTime);
}

// ---- VardaMyData

host::Ref<VardaMyData> VardaMyData::Create(const RankingDocument& rankingDoc) {
    auto data = host::MakeRef<VardaMyData>();
    data->UpdateWithRankingDocument(rankingDoc);
    return data;
}

// Score, rank and end time stay as they were. The storage's season table is not touched here
// either, since Add writes it.
void VardaMyData::UpdateWithRankingDocument(const RankingDocument& rankingDoc) {
    rankingUniqueId = rankingDoc.RankingUniqueId();
    isAlive = rankingDoc.isAlive;
    isJoinable = rankingDoc.isJoinable;
}

void VardaMyData::UpdateWithLeaderboardData(const LeaderboardData& leaderboardData) {
    // Taken before the sign-in check, so the end time is refreshed even when no user id is known.
    localEndTime = leaderboardData.localEndTime;
    const auto userId = orlim::OrlimHelper::Instance().UserId();
    if (!userId) return;
    for (std::size_t i = 0; i < leaderboardData.itemDatas.size(); ++i) {
        const auto& row = leaderboardData.itemDatas[i];
        if (!row || row->UserId() != *userId) continue;
        // With a local score of 120, a row of 100 keeps 120 and asks for a resubmission, while a
        // row of 150 sets both scores to 150. An equal row takes the second branch and clears the
        // flag.
        if (row->Score() < score) {
            isNeedSubmit = true;
        } else {
            score = lastSubmittedScore = row->Score();
            isNeedSubmit = false;
        }
        // Rank comes from the position in the list, not from the row's own rank: index 0 is rank
        // 1. Null rows still count as positions. If the player has no row, the earlier score, rank
        // and flag remain.
        rank = static_cast<int>(i) + 1;
        metaDatas = row->MetaData();
        myItemData = row;
    }
}

// ---- VardaMyDataStorage

VardaMyDataStorage::VardaMyDataStorage(Environment environment) : environment_(environment) {}

// The environment is part of the key, so the records of one environment never overwrite those of
// another.
std::string VardaMyDataStorage::SaveKey() const {
    return kSaveKeyPrefix + EnvironmentsString::From(environment_);
}

void VardaMyDataStorage::Load() {
    const std::string text = foundation::StoredPreferences().GetString(SaveKey());
    // Nothing stored leaves the set in memory as it is; it is not cleared.
    if (text.empty()) return;
    try {
        auto loaded = JsonConverter::Deserialize<VardaMyDataSet>(text);
        // A record lost in the text (null) is no record.
        std::erase_if(loaded.myDatas, [](const auto& entry) { return !entry.second; });
        // Stored as UTC; kept on the device's local clock.
        for (auto& [key, data] : loaded.myDatas)
            data->localEndTime = data->localEndTime.ToLocalTime();
        // The set is replaced only after parsing and conversion have both succeeded, so an
        // exception cannot leave it half filled.
        dataSet_ = std::move(loaded);
    } catch (const std::exception& error) {
        Debugger::Error(
            std::string(
                "VardaMyDataStorage :: Load : the stored event data cannot be read, starting empty : ") +
            error.what());
        dataSet_ = {};
    }
}

void VardaMyDataStorage::Save() const {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString(SaveKey(), JsonConverter::Serialize(dataSet_));
    prefs.Save();
}

// The pointer is borrowed from the storage's reference. Code that keeps a record across an Add or
// Remove of its key should hold the result of GetMyDataRef instead.
VardaMyData* VardaMyDataStorage::GetMyData(const std::string& key) const {
    return GetMyDataRef(key).Get();
}

host::Ref<VardaMyData> VardaMyDataStorage::GetMyDataRef(const std::string& key) const {
    const auto it = dataSet_.myDatas.find(key);
    return it == dataSet_.myDatas.end() ? host::Ref<VardaMyData>() : it->second;
}

void VardaMyDataStorage::Add(const std::string& key, host::Ref<VardaMyData> myData) {
    if (!myData) {
        Debugger::LogAssert("Varda :: VardaMyDataStorage :: Add : myData is null !");
        return;
    }
    auto& table = dataSet_.rankingUniqueIdTable;
    const auto it = dataSet_.myDatas.find(key);
    if (it != dataSet_.myDatas.end() && it->second) {
        // The replaced season's entry would point a lookup of that season at this new record.
        const auto old = table.find(it->second->rankingUniqueId);
        // The entry is erased only if it still leads to this key, because another key may have
        // claimed the season since. For example, replacing season A by B under one key erases A
        // and then writes B; replacing A by A just rewrites the entry.
        if (old != table.end() && old->second == key &&
            it->second->rankingUniqueId != myData->rankingUniqueId)
            table.erase(old);
    }
    // This must come before the move below, which leaves myData without its record.
    table[myData->rankingUniqueId] = key;
    dataSet_.myDatas[key] = std::move(myData);
}

void VardaMyDataStorage::Remove(const std::string& key) {
    const auto it = dataSet_.myDatas.find(key);
    if (it == dataSet_.myDatas.end()) return;
    // The table entry goes first, since finding it needs the season id from the record that is
    // erased last.
    auto& table = dataSet_.rankingUniqueIdTable;
    if (const auto entry = table.find(it->second->rankingUniqueId);
        entry != table.end() && entry->second == key)
        table.erase(entry);
    dataSet_.myDatas.erase(it);
}

std::optional<std::string> VardaMyDataStorage::GetKeyByRankingUniqueId(
    const std::string& rankingUniqueId) const {
    const auto it = dataSet_.rankingUniqueIdTable.find(rankingUniqueId);
    if (it == dataSet_.rankingUniqueIdTable.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> VardaMyDataStorage::GetAllRankingUniqueIds() const {
    std::vector<std::string> ids;
    ids.reserve(dataSet_.rankingUniqueIdTable.size());
    for (const auto& [id, key] : dataSet_.rankingUniqueIdTable)
        ids.push_back(id);
    return ids;
}

void VardaMyDataStorage::TrimWithGetRankingDocumentsResponse(const GetRankingDocumentsResult& resp) {
    // An answer without groups leaves this set empty, and then every record is removed.
    std::set<std::string> kept;
    for (const auto& group : resp.groups)
        kept.insert(group.RankingUniqueId());
    // Keys are copied out first because Remove erases from the map, which would invalidate the
    // loop's iterator.
    std::vector<std::string> gone;
    for (const auto& [key, data] : dataSet_.myDatas)
        if (!kept.contains(data->rankingUniqueId)) gone.push_back(key);
    for (const auto& key : gone)
        Remove(key);
}

}  // namespace platform::varda
