// The developer tools' season documents: the game's defaults, the parameters' checks, the date
// form, and agreement with the documents the ranking services start with and load.

#include "devtools/competitive/season_documents.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "foundation/data/json_record.h"
#include "local_services/local_services.h"
#include "local_services/ranking/seasons.h"
#include "support/temp_folder.h"

namespace devtools::competitive {
namespace {

using nlohmann::json;

// Takes milliseconds since the epoch and keeps whole seconds: the integer division drops any
// remainder, so 1999 becomes second 1.
VardaDataDateTime At(std::int64_t milliseconds) {
    return VardaDataDateTime(std::chrono::sys_seconds{std::chrono::seconds{milliseconds / 1000}});
}

// A template because the race and rush parameters are separate types with the same four time
// fields. The parameter is taken by value, so a temporary default can be passed in and the filled
// copy handed back.
template <class Param>
Param WithTimes(Param param, const local_services::ranking::SeasonTimes& times) {
    param.startTime = At(times.start);
    param.endTime = At(times.end);
    param.lastJoinTime = At(times.lastJoin);
    param.lastTableCreateTime = At(times.lastCreate);
    return param;
}

// Compared as JSON values, whatever the order of their members.
json Parsed(const std::string& text) {
    // Malformed text makes parse throw, which fails the test instead of comparing as an empty
    // value.
    return json::parse(text);
}

TEST(SeasonDocuments, TheDefaultsBuildTheGamesRaceAndRush) {
    auto race = WithTimes(VardaRaceDataCreateParam::CreateGlimmerfallDefault(false),
                          local_services::ranking::DefaultSeasonTimes(12));
    // The document's id gains this number as a suffix: the race id is left at its default here,
    // yet ends in "-12" below.
    race.seasonNumber = 12;
    const json raceDocument = Parsed(foundation::ToJson(VardaRaceServerData::CreateData(race, false)));
    EXPECT_EQ(raceDocument["rankingId"], "glimmerfall-race-v2-12");
    // A braced list of pairs that each start with a string becomes a JSON object, here keyed by
    // tier as text; the plain {4, 4, 4} below becomes an array, where order counts.
    EXPECT_EQ(raceDocument["groupSizeInfo"], json({{"1", 5}, {"2", 5}, {"3", 5}}));
    EXPECT_EQ(raceDocument["dummyCounts"], json({4, 4, 4}));
    EXPECT_EQ(raceDocument["metaData"]["minimumLevelToClaimReward"], json({{"1", 15}, {"2", 15}, {"3", 15}}));
    EXPECT_EQ(raceDocument["scheduler"][1], json({{"name", "updateRaceDummies"}, {"tick", 3600000}}));

    auto rush = WithTimes(VardaRushDataCreateParam::CreateGlimmerfallDefault(false),
                          local_services::ranking::DefaultSeasonTimes(12));
    // Unlike the race, the rush default made with false has no id, so the full one, season number
    // included, is set by hand before CreateData.
    rush.rankingId = "glimmerfall-rush-12";
    rush.seasonNumber = 12;
    const json rushDocument = Parsed(foundation::ToJson(VardaRushServerData::CreateData(rush, false)));
    EXPECT_EQ(rushDocument["groupSizeInfo"], json({{"1", 40}, {"2", 25}, {"3", 20}}));
    EXPECT_EQ(rushDocument["dummyCounts"], json({0, 0, 0}));
    // With no dummies each tier still has its key, holding an empty list; a missing key or a null
    // would not compare equal.
    EXPECT_EQ(rushDocument["dummyStartScores"],
              json({{"1", json::array()}, {"2", json::array()}, {"3", json::array()}}));

    // The services start with these very documents, and take them as well formed.
    EXPECT_EQ(raceDocument, Parsed(local_services::ranking::DefaultRaceDocument(12).dump()));
    EXPECT_EQ(rushDocument, Parsed(local_services::ranking::DefaultRushDocument(12).dump()));
    // ReadSeason is given the services' own Json type, so the document goes to text and is parsed
    // again as that type.
    EXPECT_NO_THROW(
        local_services::ranking::ReadSeason(local_services::core::Json::parse(raceDocument.dump())));
    EXPECT_NO_THROW(
        local_services::ranking::ReadSeason(local_services::core::Json::parse(rushDocument.dump())));
}

TEST(SeasonDocuments, ParametersThatAreNotValidBuildNothing) {
    const auto times = local_services::ranking::DefaultSeasonTimes(3);
    const auto race = WithTimes(VardaRaceDataCreateParam::CreateGlimmerfallDefault(true), times);
    // Built in a lambda called on the spot, so that rush can be const although its id is set after
    // the default is made.
    const auto rush = [&] {
        auto param = WithTimes(VardaRushDataCreateParam::CreateGlimmerfallDefault(true), times);
        param.rankingId = "glimmerfall-rush-3";
        return param;
    }();
    // Both starting points must pass first; otherwise a refusal below could come from them and not
    // from the one value a case changes.
    ASSERT_TRUE(race.IsValid());
    ASSERT_TRUE(rush.IsValid());
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"race without times",
         [] { return VardaRaceDataCreateParam::CreateGlimmerfallDefault(false).IsValid(); }},
        {"rush without an id or times",
         [] { return VardaRushDataCreateParam::CreateGlimmerfallDefault(false).IsValid(); }},
        {"three end scores for a group of five",
         [&] {
             auto param = race;
             param.dummyEndScores = {15, 15, 15};
             return param.IsValid();
         }},
        {"an update every 100 ms",
         [&] {
             auto param = race;
             // The lower limit is exclusive: 100 is refused here, while 101 passes after the loop.
             param.intervalUpgradeDummyMillisecond = 100;
             return param.IsValid();
         }},
        {"two thresholds and two group sizes",
         [&] {
             auto param = rush;
             // Two thresholds divide players into three tiers, so they go with three group sizes,
             // as in 40, 25 and 20.
             param.groupSize = {40, 25};
             return param.IsValid();
         }},
        {"a negative dummy time",
         [&] {
             auto param = rush;
             param.dummyTime = -1;
             return param.IsValid();
         }},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_FALSE(valid()) << name;
    auto quick = race;
    quick.intervalUpgradeDummyMillisecond = 101;
    EXPECT_TRUE(quick.IsValid());
    // A try block rather than EXPECT_THROW, because the message is checked as well as the type.
    // Another exception type passes this catch and still fails the test.
    try {
        VardaRaceServerData::CreateData(VardaRaceDataCreateParam::CreateGlimmerfallDefault(false), false);
        ADD_FAILURE() << "made a document of parameters that are not valid";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "파라미터가 유효하지 않습니다.");
    }
}

TEST(SeasonDocuments, ADateIsItsMillisecondsAsText) {
    // Midnight on 2 January 1970 is one day after the epoch: 86400 seconds, or 86400000
    // milliseconds, which holds when the parts are read as UTC.
    const VardaDate date = VardaDate::From(VardaDataDateTime(1970, 1, 2, 0, 0, 0));
    EXPECT_EQ(Parsed(foundation::ToJson(date)), json({{"$date", {{"$numberLong", "86400000"}}}}));
    EXPECT_EQ(date.date.Value(), 86400000);
    VardaNumberLong text{"not a number"};
    // Text that is not a number reads as 0 without throwing, the same value as the epoch itself.
    EXPECT_EQ(text.Value(), 0);
    EXPECT_EQ(VardaDataDateTime(2027, 3, 9, 17, 4, 5).GetDateTime(),
              VardaDataDateTime(VardaDataDateTime(2027, 3, 9, 17, 4, 5).GetDateTime()).GetDateTime());
}

// A season the tools build, loaded by the services' developer route, takes players.
TEST(SeasonDocuments, TheServicesLoadADocumentTheToolsBuilt) {
    // Declared before the services, so it is destroyed after them and the folder outlives the
    // process object that uses it.
    test::TempFolder data{"gf-seasons"};
    local_services::ChildProcess services;
    std::string error;
    ASSERT_TRUE(
        services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
        << error;
    httplib::Client client("127.0.0.1", services.Port());
    // Sends the key as a header when there is one. A request without an answer gives a null JSON
    // value, so the checks made on it fail.
    const auto post = [&](const std::string& path, const json& body, const std::string& key = "") {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("apiKey", key);
        auto answer = client.Post(path, headers, body.dump(), "application/json");
        return answer ? json::parse(answer->body) : json();
    };
    // Advancing by zero seconds reads the services' clock without moving it. The season is placed
    // around that clock, in seconds, hence the factor of 1000 for At.
    const std::int64_t now = post("/developer/AdvanceClock", {{"seconds", 0}})["now"];
    auto param = VardaRaceDataCreateParam::CreateGlimmerfallDefault(true);
    param.rankingId = "tools-race";
    param.seasonNumber = 2;
    // Open since a minute ago, with an hour left to join, so the ten-second advance below stays
    // inside the season.
    param.startTime = At((now - 60) * 1000);
    param.endTime = At((now + 86400) * 1000);
    param.lastJoinTime = param.lastTableCreateTime = At((now + 3600) * 1000);
    const json document = Parsed(foundation::ToJson(VardaRaceServerData::CreateData(param, true)));
    EXPECT_EQ(post("/developer/LoadRankingDocument", {{"document", document}})["rankingId"], "tools-race-2");

    // The session returned here is the key that the player's later requests carry.
    const std::string key = post("/orlim/login/CreateId", json::object())["session"];
    const json joined = post(
        "/varda/Register",
        {{"deviceId", "t_DEVICEID"}, {"rankingId", "tools-race-2"}, {"tier", "2"}, {"name", "Tess"}}, key);
    EXPECT_EQ(joined["result"], "success");
    EXPECT_EQ(joined["group"]["groupSize"], 5);
    post("/developer/AdvanceClock", {{"seconds", 10}});  // the test settings place rivals after a second
    // The one player who joined and four rivals fill the group of five.
    EXPECT_EQ(
        post("/varda/GetMyGroup", {{"deviceId", "t_DEVICEID"}, {"rankingId", "tools-race-2"}}, key)["ranking"]
            .size(),
        5u);
}

}  // namespace
}  // namespace devtools::competitive
