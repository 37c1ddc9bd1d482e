#pragma once
// The player's standing in each event's current season, kept on the device so that screens show
// a score and rank at once and a score the server has not yet accepted is sent again. One record
// per event (under the event user's key), all of one environment in one stored set.
//
// - A record's score never goes down through a leaderboard: a server score below the local one
//   marks the record for a resubmission, a higher one (another device) is taken over.
// - `Add` over a key that holds a record of another season forgets that season's table entry, so a
//   lookup by season id always finds a record of that season.
// - A stored set that cannot be read is dropped (logged) and the storage starts empty.
// - `localEndTime` is on the device's local clock, also as read back from storage.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/json.h"
#include "platform/config/backend_config.h"
#include "platform/events/varda_backend.h"
#include "platform/util/team_info.h"

namespace platform::varda {

// One leaderboard row; each event has a row type of its own.
class VardaItemData : public host::Counted {
  public:
    const std::string& UserId() const noexcept { return userId_; }
    const std::string& Name() const noexcept { return name_; }
    int Score() const noexcept { return score_; }
    int Rank() const noexcept { return rank_; }
    const MetaMap& MetaData() const noexcept { return metaData_; }

    // Fills the row from its shown name, the server's row and its 1-based rank.
    virtual void SetData(const std::string& name, const LeaderboardValue& leaderboardValue, int rank) = 0;
    // The row player's team, or none.
    virtual std::optional<TeamInfo> GetTeamInfo() const = 0;

  protected:
    // The common filling: name, user id, score, rank and meta data as given.
    void Fill(const std::string& name, const LeaderboardValue& leaderboardValue, int rank);
    // The team of the meta data's "teamInfo" object, or none.
    std::optional<TeamInfo> TeamInfoOfMetaData() const { return TeamInfo::FromRowMetaData(&metaData_); }

    std::string userId_;
    std::string name_;
    int score_ = 0;
    int rank_ = 0;
    MetaMap metaData_;
};

// One group's leaderboard as the service gives it to the screens.
struct LeaderboardData {
    host::DateTime localEndTime;  // device-local now when it was built, plus the remaining time
    bool isOver = false;
    std::vector<host::Ref<VardaItemData>> itemDatas;  // row i has rank i + 1
    std::string groupId;                              // empty without a group document
    int tier = 0;
    host::DateTime groupCreatedAt;

    void SetEndTime(int remainingTime);
};

class VardaMyData : public host::Counted {
  public:
    std::string rankingUniqueId;
    host::DateTime localEndTime;
    int score = 0;
    int lastSubmittedScore = 0;  // what the server last accepted
    int rank = 0;
    bool isAlive = true;
    bool isJoinable = true;
    MetaMap metaDatas;  // the meta data of the player's own row
    // Not stored: the last leaderboard showed a server score below the local one.
    bool isNeedSubmit = false;
    // Not stored: the player's own row of the last leaderboard.
    host::Ref<VardaItemData> myItemData;

    static host::Ref<VardaMyData> Create(const RankingDocument& rankingDoc);
    void UpdateWithRankingDocument(const RankingDocument& rankingDoc);
    // Takes the player's own row (by the signed-in account's user id) from the leaderboard.
    void UpdateWithLeaderboardData(const LeaderboardData& leaderboardData);
    void AppendScore(int scoreDelta) { score += scoreDelta; }

    template <class V>
    void Fields(V& v) {
        // The change notifications of the stored form are never set; they stay null.
        host::json::Value none;
        v("rankingUniqueId", rankingUniqueId);
        v("localEndTime", localEndTime);
        v("score", score);
        v("lastSubmittedScore", lastSubmittedScore);
        v("rank", rank);
        v("isAlive", isAlive);
        v("isJoinable", isJoinable);
        v("metaDatas", metaDatas);
        v("OnChangeScore", none);
        v("OnChangeRank", none);
        v("OnChangeMetaDatas", none);
    }
};

struct VardaMyDataSet {
    std::map<std::string, std::string> rankingUniqueIdTable;  // season id to event user key
    std::map<std::string, host::Ref<VardaMyData>> myDatas;    // event user key to record
    template <class V>
    void Fields(V& v) {
        v("rankingUniqueIdTable", rankingUniqueIdTable);
        v("myDatas", myDatas);
    }
};

class VardaMyDataStorage {
  public:
    static constexpr const char* kSaveKeyPrefix = "VardaMyDataStorage_";

    explicit VardaMyDataStorage(Environment environment);

    std::string SaveKey() const;
    Environment GetEnvironment() const noexcept { return environment_; }
    const VardaMyDataSet& DataSet() const noexcept { return dataSet_; }

    // Replaces the set with the stored one when there is one; an unreadable one is dropped.
    void Load();
    // Writes the whole set and commits the stored preferences.
    void Save() const;
    VardaMyData* GetMyData(const std::string& key) const;
    host::Ref<VardaMyData> GetMyDataRef(const std::string& key) const;
    void Add(const std::string& key, host::Ref<VardaMyData> myData);
    void Remove(const std::string& key);
    std::optional<std::string> GetKeyByRankingUniqueId(const std::string& rankingUniqueId) const;
    std::vector<std::string> GetAllRankingUniqueIds() const;
    bool IsEmpty() const noexcept { return dataSet_.myDatas.empty(); }
    // Drops every record whose season has no group among the answer's groups (not saved).
    void TrimWithGetRankingDocumentsResponse(const GetRankingDocumentsResult& resp);

  private:
    Environment environment_;
    VardaMyDataSet dataSet_;
};

}  // namespace platform::varda
