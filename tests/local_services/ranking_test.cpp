// The competitive events' rankings against the real services process: seasons on the services'
// clock, groups filled with simulated rivals, scores, rewards and the devices behind them.

#include <string>
#include <vector>

#include "local_services/services_process.h"
#include "support/ranking_services.h"

namespace {

// Leaderboards stand in rank order: answers are read keeping their members' order.
using json = nlohmann::ordered_json;
using test::ServicesProcess;

// Starts as status 0 with a null record, which is what Post returns when no HTTP answer came.
struct Answer {
    int status = 0;
    json record;
};

// Takes the process as an argument because the replay test talks to two of them. Without a key no
// apiKey header is sent, which is how the developer routes are called here.
Answer Post(ServicesProcess& services, const std::string& path, const json& body,
            const std::string& key = "") {
    httplib::Client client("127.0.0.1", services.Process().Port());
    client.set_read_timeout(10);
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("apiKey", key);
    auto answer = client.Post(path, headers, body.dump(), "application/json");
    if (!answer) return {};
    // Exceptions are turned off in the parser: a body that is not JSON becomes a discarded value,
    // and the test fails on its expectations instead of on a throw.
    return {answer->status, json::parse(answer->body, nullptr, false)};
}

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kWeek = 7 * kDay;
// Season 1 of the weekly seasons starts here, so season n starts n - 1 weeks later.
constexpr std::int64_t kFirstSeasonStart = 1704067200;  // Monday 2024-01-01 00:00 UTC

// One player as the ranking routes see them: the session sent as apiKey, the account id used to
// find the player's row on a board, and the device id that the routes take in the body.
struct Racer {
    std::string key;
    std::string userId;
    std::string device;
};

// gtest builds a new fixture object for each test, so each starts its own services process. Clock
// moves, loaded seasons and accounts of one test never reach another.
class Ranking : public ::testing::Test {
  protected:
    // The device has to be named with UpdateDeviceId before the other ranking routes are used: a
    // device nobody has named is answered with "user not found".
    Racer NewRacer(const std::string& device) {
        const nlohmann::json account = services.NewAccount();
        Racer racer{account["session"], account["userId"], device};
        EXPECT_EQ(Call(racer, "UpdateDeviceId", {}).record["result"], "success");
        return racer;
    }
    // A ranking route for the racer's device; `body` adds to {"deviceId"}.
    Answer Call(const Racer& racer, const std::string& route, json body) {
        // A body of {} arrives here as JSON null, which contains nothing and becomes an object on
        // the first assignment by key. A deviceId already in the body is kept, so a test can send
        // another racer's device with this racer's key.
        if (!body.contains("deviceId")) body["deviceId"] = racer.device;
        return Post(services, "/varda/" + route, body, racer.key);
    }
    // Answers the services' time after the move, so Advance(0) reads the clock without changing
    // it.
    std::int64_t Advance(std::int64_t seconds) {
        return Post(services, "/developer/AdvanceClock", {{"seconds", seconds}}).record["now"];
    }
    // Moves the clock to an hour into the next week's seasons, so a test never meets a season's
    // end by chance. Answers that week's season number.
    int ToNewWeek() {
        const std::int64_t now = Advance(0);
        // The number of the next week, counted from 0 at the first season's start. Ten and a half
        // weeks in, the division gives 10 and weeks is 11; the clock moves to 11 weeks and one
        // hour, which lies in season 12. Exactly on a boundary, it moves a whole week and an hour.
        const std::int64_t weeks = (now - kFirstSeasonStart) / kWeek + 1;
        Advance(kFirstSeasonStart + weeks * kWeek + kHour - now);
        return static_cast<int>(weeks) + 1;
    }
    // The seasons offered to this racer. The answer depends on who asks: an ended season is still
    // listed for a player who joined it and has not confirmed.
    json Rankings(const Racer& racer) { return Call(racer, "GetRankings", {}).record["rankings"]; }
    // The leaderboard's rows in rank order: {name, score} pairs.
    static std::vector<std::pair<std::string, int>> Rows(const json& board) {
        std::vector<std::pair<std::string, int>> rows;
        for (const auto& [key, value] : board.items())
            rows.emplace_back(key.substr(0, key.find('|')), value["score"].get<int>());
        return rows;
    }
    // Sends a season document to the developer route without a key. Callers check the status,
    // since a malformed document is answered with 400.
    Answer Load(const json& document) {
        return Post(services, "/developer/LoadRankingDocument", {{"document", document}});
    }

    ServicesProcess services;
};

// Fixes the shared helper's JSON type to this file's ordered one, so dates can be put straight
// into the documents built here.
json Date(std::int64_t seconds) {
    return test::RankingDate<json>(seconds);
}

// A race of one tier starting now, rewards for ranks 1 to 3, its rivals stepping by the given
// smallest and largest steps every minute, placed 10 s after a group opens.
json RaceDocument(std::int64_t now, int season, std::vector<int> minSteps, std::vector<int> maxSteps) {
    // The step lists hold one entry for each rival. Equal smallest and largest steps make a
    // rival's pace exact, and zeros keep it at 0, which the tests use to decide an order in
    // advance. The rankingId has to end in the season number: a document where the two differ is
    // refused.
    return test::RaceDocument<json>(
        test::RaceSeason<json>{
            .rankingId = "test-race-" + std::to_string(season),
            .season = season,
            .rewards = {{"1", {{"rocket", 3}}}, {"2", {{"rocket", 2}, {"bomb", 1}}}, {"3", {{"rocket", 1}}}},
            .minSteps = std::move(minSteps),
            .maxSteps = std::move(maxSteps)},
        now);
}

TEST_F(Ranking, TheGamesOwnSeasonsRunAWeekAndTheNextOneFollows) {
    const Racer racer = NewRacer("a_DEVICEID");
    const int season = ToNewWeek();
    const json rankings = Rankings(racer);
    ASSERT_EQ(rankings.size(), 2u);
    // Picks the two seasons by type, so the test does not depend on the order they are listed in.
    const json& race = rankings[0]["rankingType"] == "race" ? rankings[0] : rankings[1];
    const json& rush = rankings[0]["rankingType"] == "race" ? rankings[1] : rankings[0];
    EXPECT_EQ(race["rankingId"], "glimmerfall-race-v2-" + std::to_string(season));
    EXPECT_EQ(rush["rankingId"], "glimmerfall-rush-" + std::to_string(season));
    EXPECT_EQ(race["seasonNumber"], season);
    EXPECT_EQ(race["metaData"]["goal"], 15);
    EXPECT_EQ(rush["groupSizeInfo"], json({{"1", 40}, {"2", 25}, {"3", 20}}));
    EXPECT_TRUE(race["isAlive"]);
    EXPECT_TRUE(race["isJoinable"]);
    // Dates are ISO text in UTC; a season starts on a Monday and is joinable until its last day.
    const std::string start = race["startTime"];
    // The first ten characters are the date, which depends on the day the test runs. The rest must
    // be midnight, with milliseconds.
    EXPECT_EQ(start.substr(10), "T00:00:00.000Z");
    EXPECT_EQ(race["endTime"].get<std::string>().substr(10), "T00:00:00.000Z");

    // The clock stood one hour into the week, so this lands one hour before its end. The two hours
    // added later then lead one hour into the next season.
    Advance(kWeek - 2 * kHour);  // the last day: running, no longer joinable
    for (const json& document : Rankings(racer)) {
        EXPECT_TRUE(document["isAlive"]);
        EXPECT_FALSE(document["isJoinable"]);
    }
    EXPECT_EQ(Call(racer, "Register", {{"rankingId", race["rankingId"]}, {"tier", "1"}, {"name", "Ann"}})
                  .record["reason"],
              "Cannot register to this ranking");

    Advance(2 * kHour);
    // The racer never got into the ended season, so it is gone from the list and just the two new
    // ones remain.
    const json next = Rankings(racer);
    ASSERT_EQ(next.size(), 2u);
    for (const json& document : next) {
        EXPECT_EQ(document["seasonNumber"], season + 1);
        EXPECT_TRUE(document["isJoinable"]);
    }
}

TEST_F(Ranking, RaceRivalsFillTheGroupAndStepAsTheDocumentSaysReplayably) {
    // Plays one race from a new account to its end and returns the board after each clock move. It
    // talks to the process it is given and not through the fixture's helpers, which are bound to
    // the fixture's own process.
    const auto play = [&](ServicesProcess& process) {
        const nlohmann::json account = process.NewAccount();
        const std::string key = account["session"];
        const std::int64_t now = Post(process, "/developer/AdvanceClock", {{"seconds", 0}}).record["now"];
        EXPECT_EQ(Post(process, "/developer/LoadRankingDocument",
                       {{"document", RaceDocument(now, 3, {1, 1, 2, 0}, {1, 3, 4, 0})}})
                      .status,
                  200);
        const json joined =
            Post(process, "/varda/Register",
                 {{"deviceId", "d_DEVICEID"}, {"rankingId", "test-race-3"}, {"tier", "1"}, {"name", "Ann"}},
                 key)
                .record;
        EXPECT_EQ(joined["result"], "success");
        // Joining puts just the player on the board, while groupSize already counts the four
        // rivals to come.
        EXPECT_EQ(joined["rankingGroup"].size(), 1u);
        EXPECT_EQ(joined["group"]["groupSize"], 5);
        EXPECT_EQ(joined["rankingGroup"].begin().value()["userId"], account["userId"]);
        std::vector<json> boards;
        // Measured from the start, the boards are taken at 5, 15, 75, 135, 195 and 1395 s. Rivals
        // are placed at 10 s and step every 60 s after that, so boards 2, 3 and 4 follow the
        // first, second and third step. By 1395 s there have been 23 steps, enough for a rival
        // gaining 1 at a time to reach 15.
        for (const std::int64_t wait : {5, 10, 60, 60, 60, 1200}) {
            Post(process, "/developer/AdvanceClock", {{"seconds", wait}});
            boards.push_back(Post(process, "/varda/GetMyGroup",
                                  {{"deviceId", "d_DEVICEID"}, {"rankingId", "test-race-3"}}, key)
                                 .record["ranking"]);
        }
        return boards;
    };
    const std::vector<json> boards = play(services);
    EXPECT_EQ(boards[0].size(), 1u) << "rivals wait dummyTime for players";
    ASSERT_EQ(boards[1].size(), 5u);
    std::vector<int> lanes;
    for (const auto& [key, row] : boards[1].items()) {
        // All scores are still 0, so the board's order is the order of arrival: the player in lane
        // 1, then the rivals in lanes 2 to 5. Lane n therefore follows entry n - 2 of the step
        // lists.
        lanes.push_back(row["metaData"]["laneNumber"]);
        EXPECT_EQ(row["score"], 0);
    }
    EXPECT_EQ(lanes, (std::vector<int>{1, 2, 3, 4, 5}));

    // Per minute each rival steps within its bounds; the fourth, whose steps are 0, stays.
    const auto scoreOfLane = [](const json& board, int lane) {
        for (const auto& [key, row] : board.items())
            if (row["metaData"]["laneNumber"] == lane) return row["score"].get<int>();
        // No row has a negative score, so a lane that is not on the board fails the comparisons
        // below.
        return -1;
    };
    for (std::size_t at = 2; at <= 4; ++at) {
        // Board 2 is the first one after a step. At board 3, with two steps made, lane 2 must
        // stand at exactly 2, lane 3 between 2 and 6, and lane 4 between 4 and 8. Even 3 steps of
        // 4 give 12, so the goal of 15 does not yet cut a score short.
        const int ticks = static_cast<int>(at) - 1;
        EXPECT_EQ(scoreOfLane(boards[at], 2), ticks);
        EXPECT_GE(scoreOfLane(boards[at], 3), ticks);
        EXPECT_LE(scoreOfLane(boards[at], 3), 3 * ticks);
        EXPECT_GE(scoreOfLane(boards[at], 4), 2 * ticks);
        EXPECT_LE(scoreOfLane(boards[at], 4), 4 * ticks);
        EXPECT_EQ(scoreOfLane(boards[at], 5), 0);
    }
    // Rivals stop at their end score, which is the goal here.
    for (int lane = 2; lane <= 4; ++lane)
        EXPECT_EQ(scoreOfLane(boards[5], lane), 15);

    // Another services process, the same season and the same clock moves: the same race.
    ServicesProcess again;
    const std::vector<json> replayed = play(again);
    // Begins at board 1, since board 0 holds no rivals. Rows compares names as well as scores, so
    // the rivals' names have to be repeated along with their steps.
    for (std::size_t at = 1; at < boards.size(); ++at) {
        EXPECT_EQ(Rows(replayed[at]), Rows(boards[at])) << "after move " << at;
    }
}

TEST_F(Ranking, TwoPlayersJoiningATierTogetherShareAGroupAndSeeEachOther) {
    const Racer ann = NewRacer("ann_DEVICEID");
    const Racer bo = NewRacer("bo_DEVICEID");
    const std::int64_t now = Advance(0);
    // Rivals that never step leave the order on the board to the two players' own scores.
    ASSERT_EQ(Load(RaceDocument(now, 4, {0, 0, 0, 0}, {0, 0, 0, 0})).status, 200);
    const json join = {{"rankingId", "test-race-4"}, {"tier", "1"}};
    json withName = join;
    withName["name"] = "Ann";
    const json first = Call(ann, "Register", withName).record;
    withName["name"] = "Bo";
    const json second = Call(bo, "Register", withName).record;
    ASSERT_EQ(second["result"], "success");
    EXPECT_EQ(second["group"]["_id"], first["group"]["_id"]);
    // The season names the group that takes the tier's next player, and its free places.
    const auto offered = [&] {
        // Asks again at every call, because the offer changes as places are taken. A season that
        // is not listed gives null.
        for (const json& season : Rankings(ann))
            if (season["rankingId"] == "test-race-4") return season;
        return json();
    };
    EXPECT_EQ(offered()["tierGroupMap"], json({{"1", first["group"]["_id"]}}));
    // Five places less the two players; the rivals have not been placed yet.
    EXPECT_EQ(offered()["tierGroupCapacityMap"], json({{"1", 3}}));
    // Joining again answers the group the device is in.
    const Answer again = Call(bo, "Register", withName);
    // Not "success", so a caller can tell an existing membership from a new one.
    EXPECT_EQ(again.record["result"], "In a group");
    EXPECT_EQ(again.record["group"]["_id"], first["group"]["_id"]);

    json submit = {{"rankingId", "test-race-4"}, {"name", "Bo"}, {"score", 2}};
    Call(bo, "Submit", submit);
    submit["name"] = "Ann";
    submit["score"] = 1;
    // The answer to Ann's submission holds the whole board, including the 2 that Bo sent before.
    // Rivals come at 10 s and the clock has not moved, so there are two rows.
    const json seen = Call(ann, "Submit", submit).record;
    EXPECT_EQ(Rows(seen["rankings"]), (std::vector<std::pair<std::string, int>>{{"Bo", 2}, {"Ann", 1}}));

    // Once the rivals have taken the free places, a third player opens a new group.
    Advance(15);
    // The rivals were due at 10 s and have filled the three places, so the season names no group
    // for the tier.
    EXPECT_TRUE(offered()["tierGroupMap"].empty());
    // Rows show a player's team as it is now; rivals show the teams there are.
    const json team = {{"userName", "Ann"}, {"country", "KR"}, {"name", "Owls"},
                       {"description", ""}, {"type", "Open"},  {"requiredLevel", 0},
                       {"score1", 1},       {"score2", 0},     {"metaData", {{"badgeIndex", "3"}}}};
    // The team is made after Ann joined the race. Her row can show it only if the team is looked
    // up when the board is read.
    const std::string owls = Post(services, "/band/teams/create", team, ann.key).record["teamId"];
    const json board = Call(ann, "GetMyGroup", {{"rankingId", "test-race-4"}}).record["ranking"];
    int rivalsInTeams = 0;
    for (const auto& [key, row] : board.items()) {
        const json& meta = row["metaData"];
        if (row["userId"] == ann.userId) {
            EXPECT_EQ(meta["teamInfo"],
                      json({{"teamId", owls}, {"teamName", "Owls"}, {"metaData", {{"badgeIndex", 3}}}}));
        } else if (row["userId"] == bo.userId) {
            // Bo is in no team, and his row leaves the key out instead of holding a null.
            EXPECT_FALSE(meta.contains("teamInfo"));
        } else if (meta.contains("teamInfo")) {
            // Owls is the one team made in this process, so a rival shown with a team has to be in
            // it.
            EXPECT_EQ(meta["teamInfo"]["teamId"], owls);
            ++rivalsInTeams;
        }
    }
    // Rivals need not all be in a team, but at least one of the three must be, or the branch above
    // would have checked nothing.
    EXPECT_GT(rivalsInTeams, 0) << board.dump();
    const Racer cy = NewRacer("cy_DEVICEID");
    withName["name"] = "Cy";
    // The first group has five of five places taken, so Cy gets a group with another id.
    const json third = Call(cy, "Register", withName).record;
    EXPECT_EQ(third["result"], "success");
    EXPECT_NE(third["group"]["_id"], first["group"]["_id"]);
    // Cy's joining must leave the full group as it was.
    EXPECT_EQ(Call(ann, "GetMyGroup", {{"rankingId", "test-race-4"}}).record["ranking"].size(), 5u);
}

TEST_F(Ranking, DevicesAndScoresAreChecked) {
    const Racer ann = NewRacer("ann_DEVICEID");
    const Racer other = NewRacer("other_DEVICEID");
    const std::int64_t now = Advance(0);
    ASSERT_EQ(Load(RaceDocument(now, 5, {0, 0, 0, 0}, {0, 0, 0, 0})).status, 200);
    ASSERT_EQ(Call(ann, "Register", {{"rankingId", "test-race-5"}, {"tier", "1"}, {"name", "Ann"}})
                  .record["result"],
              "success");

    // Another account's device id is refused as a bad key, on every route.
    for (const char* route : {"UpdateDeviceId", "Register", "GetMyGroup", "Submit", "ReceiveReward",
                              "Confirm", "GetRankingDocuments", "GetReward"}) {
        // One body carries the fields of all these routes, so a refusal cannot come from an absent
        // field. The key is valid and belongs to the other account; it just does not go with Ann's
        // device.
        const Answer refused = Call(other, route,
                                    {{"deviceId", ann.device},
                                     {"rankingId", "test-race-5"},
                                     {"tier", "1"},
                                     {"name", "Eve"},
                                     {"score", 9}});
        EXPECT_EQ(refused.status, 401) << route;
        EXPECT_EQ(refused.record["reason"], "Invalid authentication credentials") << route;
    }
    // A device nobody has named is unknown.
    const Answer unknown = Call(ann, "GetRankingDocuments", {{"deviceId", "new_DEVICEID"}});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.record["result"], "failure");
    EXPECT_EQ(unknown.record["reason"], "user not found");

    // Answers the whole reply, so the cases below can look at either the board or the status. The
    // clock does not move, so no rivals arrive and Ann's is the one row.
    const auto submit = [&](std::int64_t score) {
        return Call(ann, "Submit", {{"rankingId", "test-race-5"}, {"name", "Ann"}, {"score", score}});
    };
    EXPECT_EQ(Rows(submit(7).record["rankings"])[0].second, 7);
    EXPECT_EQ(Rows(submit(3).record["rankings"])[0].second, 7) << "a lower score leaves the kept one";
    const Answer beyond = submit(1001);
    EXPECT_EQ(beyond.status, 400) << "a race gives a point a level, for at most 1000 levels";
    // The limit itself is accepted, and 1001 just before it was not. The kept score may also lie
    // far beyond the goal of the race.
    EXPECT_EQ(Rows(submit(1000).record["rankings"])[0].second, 1000);

    // A tier or season that does not exist answers the reasons the game tells apart.
    EXPECT_EQ(Call(other, "Register", {{"rankingId", "test-race-5"}, {"tier", "2"}, {"name", "B"}})
                  .record["reason"],
              "invalid input");
    EXPECT_EQ(
        Call(other, "Register", {{"rankingId", "none-1"}, {"tier", "1"}, {"name", "B"}}).record["reason"],
        "No Ranking Available");

    // A deleted account's rows and devices go: its device id is free for another account.
    ASSERT_EQ(Call(other, "Register", {{"rankingId", "test-race-5"}, {"tier", "1"}, {"name", "B"}})
                  .record["result"],
              "success");
    // The other racer joined first, so the shared group can still be read once Ann's account is
    // gone.
    ASSERT_EQ(Post(services, "/orlim/login/DeleteId", json::object(), ann.key).record["result"], "success");
    // Ann's row with 1000 has left the board, and the rivals are not due yet, so B stands alone.
    EXPECT_EQ(Rows(Call(other, "GetMyGroup", {{"rankingId", "test-race-5"}}).record["ranking"]),
              (std::vector<std::pair<std::string, int>>{{"B", 0}}));
    // The same device id that this account was refused with 401 above is now accepted.
    EXPECT_EQ(Call(other, "UpdateDeviceId", {{"deviceId", ann.device}}).status, 200);
}

TEST_F(Ranking, ARaceEndsWhenItsRewardRanksAreTakenAndPaysUntilConfirmed) {
    const Racer ann = NewRacer("ann_DEVICEID");
    const Racer bo = NewRacer("bo_DEVICEID");
    const std::int64_t now = Advance(0);
    // The first rival finishes at the first minute, the second at the second; the third never moves.
    ASSERT_EQ(Load(RaceDocument(now, 6, {15, 8, 0, 0}, {15, 8, 0, 0})).status, 200);
    // The routes that ask about a joined race need no tier or name, so this one body serves them
    // all.
    const json id = {{"rankingId", "test-race-6"}};
    for (const Racer* racer : {&ann, &bo})
        ASSERT_EQ(Call(*racer, "Register",
                       {{"rankingId", "test-race-6"}, {"tier", "1"}, {"name", racer == &ann ? "Ann" : "Bo"}})
                      .record["result"],
                  "success");
    Advance(75);  // rivals placed at 10 s, the first minute's step at 70 s
    // At 75 s the first rival has made its one step of 15 and finished, so Ann's 15 makes her
    // second. Two of the three rewarded ranks are taken, and the race goes on.
    const json running =
        Call(ann, "Submit", {{"rankingId", "test-race-6"}, {"name", "Ann"}, {"score", 15}}).record;
    EXPECT_FALSE(running["isOver"]);
    EXPECT_EQ(Call(ann, "ReceiveReward", id).record["reason"], "Ranking is still ongoing");
    EXPECT_EQ(Call(ann, "Confirm", id).record["reason"], "Ranking is still ongoing");

    // At 130 s the second rival makes its second step: 8 and 8 would be 16, which is cut to the
    // end score of 15. It is the third finisher, takes the last rewarded rank and so ends the
    // race.
    Advance(60);
    const json over = Call(ann, "GetMyGroup", id).record;
    EXPECT_TRUE(over["isOver"]);
    EXPECT_TRUE(over["group"]["isOver"]);
    const auto rows = Rows(over["ranking"]);
    ASSERT_EQ(rows.size(), 5u);
    // The first rival, Ann and the second rival all stand at 15, so the time of finishing is what
    // orders them.
    EXPECT_EQ(rows[1], (std::pair<std::string, int>{"Ann", 15}))
        << "finishers rank in the order they finished";
    EXPECT_EQ(rows[2].second, 15);
    EXPECT_EQ(rows[3].first, "Bo") << "Bo was at 0 before the last rival";

    // A finish in 2nd place pays rank 2's reward, the same at every ask, until confirmed.
    for (int ask = 0; ask < 2; ++ask) {
        // Asking does not use the reward up. Confirm is the step that does.
        const json reward = Call(ann, "ReceiveReward", id).record;
        EXPECT_EQ(reward["result"], "success");
        EXPECT_EQ(reward["reason"], "");
        EXPECT_EQ(reward["reward"], json({{"rocket", 2}, {"bomb", 1}}));
    }
    // Needs no rankingId: it gathers what is waiting for the device and names the seasons it comes
    // from.
    const json waiting = Call(ann, "GetReward", {}).record;
    EXPECT_EQ(waiting["reward"], json({{"rocket", 2}, {"bomb", 1}}));
    EXPECT_EQ(waiting["rankingIds"], json({"test-race-6"}));
    // Bo is fourth and rewards go to ranks 1 to 3. Having nothing to collect is still a success,
    // with the reason telling it apart from a paid rank.
    const json notRanked = Call(bo, "ReceiveReward", id).record;
    EXPECT_EQ(notRanked["result"], "success");
    EXPECT_EQ(notRanked["reason"], "not ranked");
    EXPECT_TRUE(notRanked["reward"].empty());

    // Works once: from here on both claiming and confirming are answered as already claimed, and
    // the group leaves Ann's documents.
    EXPECT_EQ(Call(ann, "Confirm", id).record["result"], "success");
    EXPECT_EQ(Call(ann, "ReceiveReward", id).record["reason"], "rewards have been claimed by the user");
    EXPECT_EQ(Call(ann, "Confirm", id).record["reason"], "rewards have been claimed by the user");
    EXPECT_TRUE(Call(ann, "GetRankingDocuments", {}).record["groups"].empty());
    // Bo's board still shows Ann 2nd; Ann may start a new race of the season.
    EXPECT_EQ(Rows(Call(bo, "GetMyGroup", id).record["ranking"])[1].first, "Ann");
    // The season still runs although the race is over. Since Ann has confirmed, she gets a new
    // group instead of the answer "In a group".
    const json fresh =
        Call(ann, "Register", {{"rankingId", "test-race-6"}, {"tier", "1"}, {"name", "Ann"}}).record;
    EXPECT_EQ(fresh["result"], "success");
    EXPECT_NE(fresh["group"]["_id"], over["group"]["_id"]);
}

TEST_F(Ranking, ARaceCutShortByTheSeasonsEndPaysOnlyScoresThatReachTheMinimum) {
    const Racer ann = NewRacer("ann_DEVICEID");
    const Racer bo = NewRacer("bo_DEVICEID");
    const std::int64_t now = Advance(0);
    ASSERT_EQ(Load(RaceDocument(now, 9, {0, 0, 0, 0}, {0, 0, 0, 0})).status, 200);
    // Bo's 15 reaches the goal and Ann's 14 does not. With rivals that never step, Bo is the one
    // finisher, so the race cannot end by its reward ranks being taken.
    for (const auto& [racer, score] : {std::pair{&ann, 14}, std::pair{&bo, 15}}) {
        ASSERT_EQ(Call(*racer, "Register", {{"rankingId", "test-race-9"}, {"tier", "1"}, {"name", "R"}})
                      .record["result"],
                  "success");
        Call(*racer, "Submit", {{"rankingId", "test-race-9"}, {"name", "R"}, {"score", score}});
    }
    // Long enough to pass the end of the loaded season, which is what closes this race.
    Advance(kDay);
    const json id = {{"rankingId", "test-race-9"}};
    EXPECT_TRUE(Call(ann, "GetMyGroup", id).record["isOver"]);
    // Bo finished and is first; Ann is second, one level short of the least score to claim.
    EXPECT_EQ(Call(bo, "ReceiveReward", id).record["reward"], json({{"rocket", 3}}));
    // Rank 2 has a reward in the document, so the empty answer comes from the score and not from
    // the rank.
    const json annReward = Call(ann, "ReceiveReward", id).record;
    EXPECT_EQ(annReward["reason"], "not ranked");
    EXPECT_TRUE(annReward["reward"].empty());
}

TEST_F(Ranking, AnEndedSeasonStaysOfferedToItsPlayersUntilTheyConfirm) {
    const Racer ann = NewRacer("ann_DEVICEID");
    const Racer bo = NewRacer("bo_DEVICEID");
    // Starts an hour into a week, so the season joined here runs almost a whole week more and is
    // one hour past its end after the Advance(kWeek) below.
    const int season = ToNewWeek();
    const std::string rush = "glimmerfall-rush-" + std::to_string(season);
    ASSERT_EQ(Call(ann, "Register", {{"rankingId", rush}, {"tier", "3"}, {"name", "Ann"}}).record["result"],
              "success");
    Call(ann, "Submit", {{"rankingId", rush}, {"name", "Ann"}, {"score", 25}});
    // The limit is 5 stars for each of at most 1000 levels, that is 5000, so 5001 is the first
    // score refused.
    EXPECT_EQ(Call(ann, "Submit", {{"rankingId", rush}, {"name", "Ann"}, {"score", 5001}}).status, 400)
        << "a star rush gives at most 5 stars a level";
    const json documents = Call(ann, "GetRankingDocuments", {}).record;
    ASSERT_EQ(documents["groups"].size(), 1u);
    EXPECT_EQ(documents["rankings"][0]["rankingId"], rush);
    // The tier is sent as text and answered as a number.
    EXPECT_EQ(documents["groups"][0]["tier"], 3);
    EXPECT_EQ(documents["groups"][0]["groupSize"], 20);

    Advance(kWeek);
    json offered = Rankings(ann);
    // The ended season plus the two of the new week. The ended one is listed first.
    ASSERT_EQ(offered.size(), 3u) << offered.dump();
    EXPECT_EQ(offered[0]["rankingId"], rush);
    EXPECT_FALSE(offered[0]["isAlive"]);
    EXPECT_EQ(Rankings(bo).size(), 2u) << "only the season's own players see it";
    const json mine = Call(ann, "GetMyGroup", {{"rankingId", rush}}).record;
    EXPECT_TRUE(mine["isOver"]);
    // The clock is an hour past the end, and the time left stops at 0 instead of going negative.
    EXPECT_EQ(mine["remainingTime"], 0);
    // No rivals were placed in this season's group: after a whole week Ann is still alone on her
    // board.
    EXPECT_EQ(Rows(mine["ranking"]), (std::vector<std::pair<std::string, int>>{{"Ann", 25}}));
    // The game's star rush pays from its own table: the season's has no ranks.
    EXPECT_EQ(Call(ann, "ReceiveReward", {{"rankingId", rush}}).record["reason"], "not ranked");
    // Confirming is accepted although there was nothing to pay. It is also what takes the ended
    // season off Ann's list.
    EXPECT_EQ(Call(ann, "Confirm", {{"rankingId", rush}}).record["result"], "success");
    offered = Rankings(ann);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0]["seasonNumber"], season + 1);
}

TEST_F(Ranking, RushRivalsClimbFromTheirStartToTheirEndScoreOverTheSeason) {
    const Racer ann = NewRacer("ann_DEVICEID");
    const std::int64_t now = Advance(0);
    // Written out by hand, since RaceDocument makes races. The season ends 1050 s after the rivals
    // are placed at 60 s, so their climb lasts 1050 s. There are two rivals in a group of four, so
    // one place stays empty. One climbs from 0 to 100 and the other from 100 to 300.
    json rush = {
        {"rankingId", "test-rush-1"},
        {"seasonNumber", 1},
        {"rankingType", "rush"},
        {"rewardInfo", {{"1", {{"coin", 200}}}}},
        {"groupSizeInfo", {{"1", 4}}},
        {"tierClassificationInfo", json::array()},
        {"startTime", Date(now)},
        {"endTime", Date(now + 60 + 1050)},
        {"dummyTime", 60},
        {"lastTimeToJoin", Date(now + 900)},
        {"lastTimeToCreateTable", Date(now + 900)},
        {"metaData", json::object()},
        {"scheduler",
         {{{"name", "setRushDummies"}, {"tick", 5000}}, {{"name", "updateRushDummies"}, {"tick", 100000}}}},
        {"dummyStartScores", {{"1", {0, 100}}}},
        {"dummyEndScores", {{"1", {100, 300}}}},
        {"dummyCounts", {2}},
        {"dummyUpdateSteps", json::array()}};
    ASSERT_EQ(Load(rush).status, 200);
    ASSERT_EQ(Call(ann, "Register", {{"rankingId", "test-rush-1"}, {"tier", "1"}, {"name", "Ann"}})
                  .record["result"],
              "success");
    Advance(60 + 525);  // placed at 60 s: five ticks of 100 s, 500 s of the 1050 s left
    const json board = Call(ann, "Submit", {{"rankingId", "test-rush-1"}, {"name", "Ann"}, {"score", 120}})
                           .record["rankings"];
    const auto rows = Rows(board);
    // Ann and the two rivals; the fourth place is not filled.
    ASSERT_EQ(rows.size(), 3u);
    // In whole numbers 200 * 500 / 1050 is 95, which puts this rival at 195, and the other below
    // at 47, with Ann's 120 between them. Scores move on ticks, so 500 s count and not the 525
    // that have passed.
    EXPECT_EQ(rows[0].second, 100 + 200 * 500 / 1050);
    EXPECT_EQ(rows[1], (std::pair<std::string, int>{"Ann", 120}));
    EXPECT_EQ(rows[2].second, 100 * 500 / 1050);
    // Far beyond the season's end, to show that the climb stops at the end scores.
    Advance(2000);
    const json last = Call(ann, "GetMyGroup", {{"rankingId", "test-rush-1"}}).record;
    EXPECT_TRUE(last["isOver"]);
    // At the season's end the rivals stand at their end scores.
    EXPECT_EQ(Rows(last["ranking"])[0].second, 300);
    EXPECT_EQ(Rows(last["ranking"])[2].second, 100);
    // Ann's 120 is second behind 300, and the document pays rank 1 alone.
    EXPECT_EQ(Call(ann, "ReceiveReward", {{"rankingId", "test-rush-1"}}).record["reason"], "not ranked");
}

TEST_F(Ranking, ALoadedLeagueIsOfferedAndMalformedDocumentsAreRefused) {
    const Racer ann = NewRacer("ann_DEVICEID");
    const std::int64_t now = Advance(0);
    // A third type of season, with two tiers, no rivals and an empty schedule. It started 10 s
    // ago, so it can be joined at once.
    json league = {{"rankingId", "crown-league-1"},
                   {"seasonNumber", 1},
                   {"rankingType", "league"},
                   {"rewardInfo", json::object()},
                   {"groupSizeInfo", {{"1", 30}, {"2", 30}}},
                   {"tierClassificationInfo", {50}},
                   {"startTime", Date(now - 10)},
                   {"endTime", Date(now + kWeek)},
                   {"dummyTime", 0},
                   {"lastTimeToJoin", Date(now + kDay)},
                   {"lastTimeToCreateTable", Date(now + kDay)},
                   {"metaData", json::object()},
                   {"scheduler", json::array()}};
    ASSERT_EQ(Load(league).status, 200);
    bool offered = false;
    // Looks through the whole list, because the game's own seasons are offered next to the loaded
    // one.
    for (const json& document : Rankings(ann))
        offered = offered || (document["rankingType"] == "league" && document["isJoinable"] == true);
    EXPECT_TRUE(offered);
    EXPECT_EQ(Call(ann, "Register", {{"rankingId", "crown-league-1"}, {"tier", "2"}, {"name", "Ann"}})
                  .record["group"]["tier"],
              2);

    // A valid document that the cases below start from.
    const json race = RaceDocument(now, 7, {1, 1, 1, 1}, {1, 1, 1, 1});
    // Applies one edit to a fresh copy and answers the status, so the cases do not build on each
    // other and a refusal comes from that edit.
    const auto broken = [&](const std::function<void(json&)>& edit) {
        json document = race;
        edit(document);
        return Load(document).status;
    };
    // Three end scores for four rivals: the lists have to agree in length.
    EXPECT_EQ(broken([](json& d) { d["dummyEndScores"]["1"] = {15, 15, 15}; }), 400);
    // A tick has to be more than 100 ms. The next case, with 101, is the one edit here that is
    // accepted, and so marks the limit.
    EXPECT_EQ(broken([](json& d) { d["scheduler"][1]["tick"] = 100; }), 400);
    EXPECT_EQ(broken([](json& d) { d["scheduler"][1]["tick"] = 101; }), 200);
    // The document still says season 7, and the id ends in 8.
    EXPECT_EQ(broken([](json& d) { d["rankingId"] = "test-race-8"; }), 400);
    EXPECT_EQ(broken([](json& d) { d["rankingType"] = "relay"; }), 400);
    EXPECT_EQ(broken([](json& d) { d.erase("lastTimeToJoin"); }), 400);
    EXPECT_EQ(broken([](json& d) { d["dummyTime"] = -1; }), 400);
    // Names a second tier, for which the rest of the document has no entries.
    EXPECT_EQ(broken([](json& d) { d["groupSizeInfo"] = {{"1", 5}, {"2", 5}}; }), 400);
    EXPECT_EQ(broken([](json& d) { d["metaData"]["goal"] = 0; }), 400);
    // Lacks the milliseconds that the services' own dates carry.
    EXPECT_EQ(broken([](json& d) { d["startTime"] = "2027-01-01T00:00:00Z"; }), 400);
}

}  // namespace
