#pragma once
// The ranking services' developer routes and season documents, as the services' own tests and
// the game's tests drive them.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/accounts/orlim_helper.h"
#include "platform/events/varda_helper.h"

namespace test {

// A time of a season document, in the form the documents keep it.
template <class Json = nlohmann::json>
Json RankingDate(std::int64_t seconds) {
    return {{"$date", {{"$numberLong", std::to_string(seconds * 1000)}}}};
}

// Posts a developer route of the services listening on `port`: its answer, with a test failure
// when it is not a 200.
inline nlohmann::json DeveloperRoute(int port, const std::string& route, const nlohmann::json& body) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10);
    auto answer = client.Post("/developer/" + route, body.dump(), "application/json");
    EXPECT_TRUE(answer && answer->status == 200) << route << ": " << (answer ? answer->body : "no answer");
    return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
}

// The game is signed in to the services and their events' refresh has ended well.
inline bool EventServicesReady() {
    return platform::orlim::OrlimHelper::Instance().IsReady() &&
           platform::varda::VardaHelper::Instance().CurrentState() == platform::varda::VardaState::Ready;
}

// Moves the services' clock on by `seconds`; answers its time now.
inline std::int64_t AdvanceServicesClock(int port, std::int64_t seconds) {
    return DeveloperRoute(port, "AdvanceClock", {{"seconds", seconds}})["now"];
}

// A race of one tier from a minute ago to a day on: groups of five, goal 15 unless told, a claim
// from the goal, joining until an hour before the end; each of its four rivals is placed
// `dummyTime` seconds after its group opens and steps between its smallest and largest step
// every minute.
template <class Json = nlohmann::json>
struct RaceSeason {
    std::string rankingId;
    int season = 0;
    Json rewards;  // by rank: {"1": {"rocket": 3}, ...}, kept in the order given
    std::vector<int> minSteps, maxSteps;
    int dummyTime = 10;
    int goal = 15;
};

template <class Json = nlohmann::json>
Json RaceDocument(const RaceSeason<Json>& race, std::int64_t now) {
    constexpr std::int64_t kDay = 24 * 3600;
    return {{"rankingId", race.rankingId},
            {"seasonNumber", race.season},
            {"rankingType", "race"},
            {"rewardInfo", race.rewards},
            {"groupSizeInfo", {{"1", 5}}},
            {"tierGroupMap", Json::object()},
            {"tierGroupCapacityMap", Json::object()},
            {"tierClassificationInfo", Json::array()},
            {"startTime", RankingDate<Json>(now - 60)},
            {"endTime", RankingDate<Json>(now + kDay)},
            {"dummyTime", race.dummyTime},
            {"lastTimeToJoin", RankingDate<Json>(now + kDay - 3600)},
            {"lastTimeToCreateTable", RankingDate<Json>(now + kDay - 3600)},
            {"metaData",
             {{"goal", race.goal},
              {"dummyMinimumStepSizes", {{"1", race.minSteps}}},
              {"dummyMaximumStepSizes", {{"1", race.maxSteps}}},
              {"minimumLevelToClaimReward", {{"1", race.goal}}}}},
            {"isAlive", false},
            {"isJoinable", false},
            {"scheduler",
             {{{"name", "setRaceDummies"}, {"tick", 5000}},
              {{"name", "updateRaceDummies"}, {"tick", 60000}},
              {{"name", "updateRaceGroupStatus"}, {"tick", 3000}}}},
            {"dummyStartScores", {{"1", {0, 0, 0, 0}}}},
            {"dummyEndScores", {{"1", {race.goal, race.goal, race.goal, race.goal}}}},
            {"dummyCounts", {4}},
            {"dummyUpdateSteps", Json::array()}};
}

// A star rush of one tier from an hour ago (the game offers a rush from its second minute) to a
// day on, joinable until an hour before its end: groups of 40 without rivals, so a player who
// joins is alone in a group. The services' own weekly season takes no players on its last day;
// a test that joins loads one of these.
template <class Json = nlohmann::json>
Json RushDocument(const std::string& rankingId, int season, std::int64_t now) {
    constexpr std::int64_t kDay = 24 * 3600;
    return {
        {"rankingId", rankingId},
        {"seasonNumber", season},
        {"rankingType", "rush"},
        {"rewardInfo", Json::object()},
        {"groupSizeInfo", {{"1", 40}}},
        {"tierGroupMap", Json::object()},
        {"tierGroupCapacityMap", Json::object()},
        {"tierClassificationInfo", Json::array()},
        {"startTime", RankingDate<Json>(now - 3600)},
        {"endTime", RankingDate<Json>(now + kDay)},
        {"dummyTime", 60},
        {"lastTimeToJoin", RankingDate<Json>(now + kDay - 3600)},
        {"lastTimeToCreateTable", RankingDate<Json>(now + kDay - 3600)},
        {"metaData", Json::object()},
        {"isAlive", false},
        {"isJoinable", false},
        {"scheduler",
         {{{"name", "setRushDummies"}, {"tick", 5000}}, {{"name", "updateRushDummies"}, {"tick", 900000}}}},
        {"dummyStartScores", {{"1", Json::array()}}},
        {"dummyEndScores", {{"1", Json::array()}}},
        {"dummyCounts", {0}},
        {"dummyUpdateSteps", Json::array()}};
}

}  // namespace test
