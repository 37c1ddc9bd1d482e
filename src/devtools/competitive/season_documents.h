#pragma once
// The server documents of one season of the race or the star rush, built from a small parameter
// record for the ranking services (their developer route `/developer/LoadRankingDocument` loads
// one). The game never builds these: they are the developers' way to open a season with settings
// of their own. `CreateGlimmerfallDefault` gives the game's own settings, which the services also
// start with; only the season and its times (and the rush's id) are left to the caller.
//
//   auto param = VardaRaceDataCreateParam::CreateGlimmerfallDefault(false);
//   param.seasonNumber = 12;
//   param.startTime = VardaRaceDataDateTime(2027, 1, 4, 0, 0, 0);  // ... and the other three
//   std::string json = foundation::ToJson(VardaRaceServerData::CreateData(param, false));

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/json.h"

namespace devtools::competitive {

// A date and time as six numbers, with no time zone attached.
struct VardaDataDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    VardaDataDateTime() = default;
    VardaDataDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit VardaDataDateTime(std::chrono::sys_seconds dateTime);
    std::chrono::sys_seconds GetDateTime() const;

    template <class V>
    void Fields(V& v) {
        v("year", year);
        v("month", month);
        v("day", day);
        v("hour", hour);
        v("minute", minute);
        v("second", second);
    }
};
using VardaRaceDataDateTime = VardaDataDateTime;
using VardaRushDataDateTime = VardaDataDateTime;

struct VardaRaceDataCreateParam {
    std::string rankingId;  // the race key, without the season
    int seasonNumber = 0;
    std::optional<std::vector<int>> tierSeparateLevels;  // tiers = its length + 1
    int groupSize = 0;                                   // players per group, in every tier
    std::optional<VardaRaceDataDateTime> startTime, endTime, lastJoinTime, lastTableCreateTime;
    int goalLevelCount = 0;
    int dummyTime = 0;
    std::optional<std::vector<int>> dummyMinSteps, dummyMaxSteps;      // per rival
    std::optional<std::vector<int>> dummyStartScores, dummyEndScores;  // per rival
    int intervalSetDummyMillisecond = 5000;
    int intervalUpgradeDummyMillisecond = 0;
    int intervalStateCheckMillisecond = 3000;

    int DummyCount() const { return groupSize - 1; }
    int TierCount() const;
    // The season's ranking id: "<rankingId>-<seasonNumber>".
    std::string RankingId() const;
    bool IsValid() const;
    static VardaRaceDataCreateParam CreateGlimmerfallDefault(bool isTest);
};

struct VardaRushDataCreateParam {
    std::string rankingId;
    int seasonNumber = 0;
    std::optional<std::vector<int>> tierSeparateLevels;
    std::optional<std::vector<int>> groupSize;  // one group size per tier
    std::optional<VardaRushDataDateTime> startTime, endTime, lastJoinTime, lastTableCreateTime;
    int dummyTime = 0;
    std::optional<std::vector<int>> dummyStartScores, dummyEndScores;
    int intervalSetDummyMillisecond = 5000;
    int intervalUpgradeDummyMillisecond = 0;

    int DummyCount() const { return 0; }
    int TierCount() const;
    bool IsValid() const;
    static VardaRushDataCreateParam CreateGlimmerfallDefault(bool isTest);
};

// A date as the services read it: {"$date": {"$numberLong": "<milliseconds since 1970>"}}.
struct VardaNumberLong {
    std::string numberLong;

    // The text as a whole number; 0 when it is not one.
    std::int64_t Value() const;
    void SetValue(std::int64_t milliseconds) { numberLong = std::to_string(milliseconds); }

    template <class V>
    void Fields(V& v) {
        v("$numberLong", numberLong);
    }
};
struct VardaDate {
    VardaNumberLong date;

    // The six numbers taken as they are, truncated to whole milliseconds.
    static VardaDate From(const VardaDataDateTime& dateTime);

    template <class V>
    void Fields(V& v) {
        v("$date", date);
    }
};

struct VardaSchedulerJob {
    std::string name;
    int tick = 0;  // milliseconds between runs

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("tick", tick);
    }
};

// One season's document; the race's and the rush's have the same members.
struct VardaServerData {
    std::string rankingId;
    int seasonNumber = 0;
    std::string rankingType;
    std::map<std::string, std::map<std::string, int>> rewardInfo;  // rank to item to count
    std::map<std::string, int> groupSizeInfo;                      // tier to group size
    std::map<std::string, std::string> tierGroupMap;
    std::map<std::string, int> tierGroupCapacityMap;
    std::vector<int> tierClassificationInfo;
    VardaDate startTime, endTime;
    int dummyTime = 0;
    VardaDate lastTimeToJoin, lastTimeToCreateTable;
    host::json::Value metaData = host::json::Value::MakeObject();
    bool isAlive = false;
    bool isJoinable = false;
    std::vector<VardaSchedulerJob> scheduler;
    std::map<std::string, std::vector<int>> dummyStartScores, dummyEndScores;  // tier to one per rival
    std::vector<int> dummyCounts;                                              // rivals per tier
    std::vector<int> dummyUpdateSteps;

    template <class V>
    void Fields(V& v) {
        v("rankingId", rankingId);
        v("seasonNumber", seasonNumber);
        v("rankingType", rankingType);
        v("rewardInfo", rewardInfo);
        v("groupSizeInfo", groupSizeInfo);
        v("tierGroupMap", tierGroupMap);
        v("tierGroupCapacityMap", tierGroupCapacityMap);
        v("tierClassificationInfo", tierClassificationInfo);
        v("startTime", startTime);
        v("endTime", endTime);
        v("dummyTime", dummyTime);
        v("lastTimeToJoin", lastTimeToJoin);
        v("lastTimeToCreateTable", lastTimeToCreateTable);
        v("metaData", metaData);
        v("isAlive", isAlive);
        v("isJoinable", isJoinable);
        v("scheduler", scheduler);
        v("dummyStartScores", dummyStartScores);
        v("dummyEndScores", dummyEndScores);
        v("dummyCounts", dummyCounts);
        v("dummyUpdateSteps", dummyUpdateSteps);
    }
};

// The builders throw std::invalid_argument ("the parameters are not valid") for parameters that
// are not valid; `isTest` does not change the document.
struct VardaRaceServerData : VardaServerData {
    static VardaRaceServerData CreateData(const VardaRaceDataCreateParam& param, bool isTest);
};
struct VardaRushServerData : VardaServerData {
    static VardaRushServerData CreateData(const VardaRushDataCreateParam& param, bool isTest);
};

}  // namespace devtools::competitive
