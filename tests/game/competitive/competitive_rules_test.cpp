// The race's and the star rush's rules over documents and rows made here: tiers, targets, goals,
// claim limits, rank texts, rows, the join window, the lanes' positions and the button's lines;
// a won level's kept points and the event they go to.
#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "game/competitive/race_entry.h"
#include "game/competitive/race_manager.h"
#include "game/competitive/race_popups.h"
#include "game/competitive/race_progress.h"
#include "game/competitive/race_rules.h"
#include "game/competitive/rush_manager.h"
#include "game/competitive/rush_rules.h"
#include "game/competitive/won_level_points.h"
#include "game/economy/progress/player_info.h"
#include "game/team/team_rules.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "support/game_app.h"
#include "support/temp_folder.h"

namespace {

using game::VardaRaceDataHelper;
using platform::varda::LeaderboardValue;
using platform::varda::RankingDocument;

RankingDocument Doc(std::string type, std::string id, int season) {
    RankingDocument doc;
    doc.rankingType = std::move(type);
    doc.rankingId = std::move(id);
    doc.seasonNumber = season;
    return doc;
}

RankingDocument RaceDoc(int season) {
    return Doc("race", "glimmerfall-race-v2-" + std::to_string(season), season);
}

host::json::Value Parse(const std::string& text) {
    return host::json::ParseOrThrow(text);
}

class CompetitiveRules : public ::testing::Test {
  protected:
    CompetitiveRules() : app_(test::AppOnFolder(folder_.Path())) {}
    static void Cleared(int levels) { game::PlayerInfo::SetHighestClearedLevelIndex(levels); }

    test::TempFolder folder_{"gf-competitive-rules"};
    std::unique_ptr<host::App> app_;
};

TEST_F(CompetitiveRules, TiersCountTheBoundariesTheLevelReaches) {
    RankingDocument doc;
    struct Case {
        std::vector<int> boundaries;
        int cleared;  // highest cleared level index
        int race;
        int rush;
    };
    // The race compares the cleared count (index + 1) with "at least"; the rush the current level
    // (index + 1) with "the first threshold at or above it".
    for (const Case& c : std::vector<Case>{{{100, 200}, 98, 1, 1},
                                           {{100, 200}, 99, 2, 1},
                                           {{100, 200}, 100, 2, 2},
                                           {{100, 200}, 199, 3, 2},
                                           {{100, 200}, 249, 3, 3},
                                           {{200, 100}, 149, 1, 1},
                                           {{}, 500, 1, 1}}) {
        doc.tierClassificationInfo = c.boundaries;
        Cleared(c.cleared);
        EXPECT_EQ(game::VardaRaceUser().GetTier(doc), c.race) << "cleared " << c.cleared;
        EXPECT_EQ(game::VardaRushUser().GetTier(doc), c.rush) << "cleared " << c.cleared;
    }
}

TEST_F(CompetitiveRules, TheRaceTargetsItsEarliestSeasonWhoseIdCarriesItsNumber) {
    const game::VardaRaceUser race;
    RankingDocument mislabelled = RaceDoc(12);
    mislabelled.seasonNumber = 13;
    EXPECT_FALSE(race.IsTarget(mislabelled));
    EXPECT_FALSE(race.IsTarget(Doc("rush", "glimmerfall-race-v2-4", 4)));
    const auto target =
        race.SelectRanking({Doc("rush", "glimmerfall-rush-3", 3), RaceDoc(13), RaceDoc(12), mislabelled});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->seasonNumber, 12);
    EXPECT_FALSE(race.SelectRanking({Doc("league", "l-1", 1)}));
}

TEST_F(CompetitiveRules, TheGoalAndTheClaimLimitFallBackTo15) {
    RankingDocument doc = RaceDoc(1);
    for (const auto& [goal, expected] : std::vector<std::pair<std::string, int>>{
             {"20", 20}, {"\"20\"", 15}, {"20.5", 15}, {"null", 15}, {"4294967296", 15}}) {
        doc.metaData["goal"] = Parse(goal);
        EXPECT_EQ(VardaRaceDataHelper::GetMaxScore(doc), expected) << goal;
    }
    EXPECT_EQ(VardaRaceDataHelper::GetMaxScore(std::nullopt), 15);

    doc.tierClassificationInfo = {100, 200};
    doc.metaData["minimumLevelToClaimReward"] = Parse(R"({"1": 15, "2": "18", "3": "x"})");
    const game::VardaRaceUser race;
    Cleared(120);
    EXPECT_EQ(VardaRaceDataHelper::GetMinimumScoreToRequireReward(doc, race), 18);
    Cleared(250);
    EXPECT_EQ(VardaRaceDataHelper::GetMinimumScoreToRequireReward(doc, race), 15);
    doc.metaData["minimumLevelToClaimReward"] = Parse("[1]");
    EXPECT_EQ(VardaRaceDataHelper::GetMinimumScoreToRequireReward(doc, race), 15);
}

TEST_F(CompetitiveRules, RankTextsAndRestartPictures) {
    for (const auto& [rank, text] : std::vector<std::pair<int, std::string>>{{0, ""},
                                                                             {1, "1st"},
                                                                             {2, "2nd"},
                                                                             {3, "3rd"},
                                                                             {4, "4th"},
                                                                             {12, "12th"},
                                                                             {22, "22th"},
                                                                             {-1, "-1th"}})
        EXPECT_EQ(VardaRaceDataHelper::RankToString(rank), text);
    EXPECT_EQ(game::VardaRaceEnterPopup::RestartImageName(2), "img_race_illust_restart2_02");
    EXPECT_EQ(game::VardaRaceEnterPopup::RestartImageName(5), "img_race_illust_restart2_04");
    EXPECT_EQ(game::VardaRaceEnterPopup::RestartImageName(0), "img_race_illust_restart2_04");
    EXPECT_EQ(game::VardaRaceRewardChestPopup::ChestIndexOf(1), 0);
    EXPECT_EQ(game::VardaRaceRewardChestPopup::ChestIndexOf(2), 1);
    EXPECT_EQ(game::VardaRaceRewardChestPopup::ChestIndexOf(5), 2);
    EXPECT_EQ(game::VardaRaceProgressPopupRankButton::RankImageName(3), "img_race_reward_mini_03");
    EXPECT_EQ(game::VardaRaceProgressPopupRankButton::RankImageName(4), "");
}

TEST_F(CompetitiveRules, RowsReadTheirLaneAndTeam) {
    struct Case {
        std::string meta;
        int lane;
        int raceBadge;
        bool hasTeam;
        int rushBadge;
    };
    for (
        const Case& c : std::vector<Case>{
            {R"({"laneNumber": "3", "teamInfo": {"teamId": "t1", "teamName": "Owls", "metaData": {"badgeIndex": 4}}})",
             3, 4, true, 4},
            {R"({"laneNumber": "three", "teamInfo": {"teamId": "t1", "metaData": {}}})", 0, 0, true, -1},
            {R"({"laneNumber": 2, "teamInfo": {"teamId": "", "teamName": "x"}})", 2, 0, false, -1},
            {R"({})", 0, 0, false, 0}}) {
        LeaderboardValue value;
        value.userId = "someone";
        value.score = 7;
        const host::json::Value meta = Parse(c.meta);
        for (const host::json::Member& member : meta.Members())
            value.metaData[member.key] = member.value;
        const auto race = game::VardaRaceItemData::Create("Bo", value, 2);
        EXPECT_EQ(race->LaneNumber, c.lane) << c.meta;
        EXPECT_EQ(race->TeamBadgeIndex, c.raceBadge) << c.meta;
        EXPECT_EQ(race->HasTeam, c.hasTeam) << c.meta;
        EXPECT_FALSE(race->IsMe);
        EXPECT_EQ(race->Score(), 7);
        EXPECT_EQ(race->Rank(), 2);
        const auto rush = game::RushItemData::Create("Bo", value, 2);
        EXPECT_EQ(rush->TeamBadgeIndex, c.rushBadge) << c.meta;
        EXPECT_EQ(rush->HasTeam, c.hasTeam) << c.meta;
    }
}

TEST_F(CompetitiveRules, ALeaderboardsStateNeedsRows) {
    platform::varda::LeaderboardData board;
    board.isOver = true;
    EXPECT_EQ(VardaRaceDataHelper::GetLeaderBoardState(board), game::LeaderBoardState::NotJoined);
    EXPECT_EQ(VardaRaceDataHelper::GetLeaderBoardState(std::nullopt), game::LeaderBoardState::NotJoined);
    board.itemDatas.push_back(game::VardaRaceItemData::Create("Bo", {}, 1));
    EXPECT_EQ(VardaRaceDataHelper::GetLeaderBoardState(board), game::LeaderBoardState::Finished);
    board.isOver = false;
    EXPECT_EQ(VardaRaceDataHelper::GetLeaderBoardState(board), game::LeaderBoardState::Progressing);
}

TEST_F(CompetitiveRules, TheRushOpensTwoWholeMinutesAfterItsStartEveryHourAlike) {
    RankingDocument doc = Doc("rush", "glimmerfall-rush-1", 1);
    doc.isJoinable = true;
    doc.startTime = host::DateTime(2030, 6, 4, 10, 0, 0, host::DateTimeKind::Local);
    struct Case {
        int hour, minute, second;
        bool joinable;
    };
    for (const Case& c : std::vector<Case>{{9, 59, 0, false},
                                           {10, 1, 59, false},
                                           {10, 2, 0, true},
                                           {11, 0, 30, true},  // total minutes, not the hour's minutes
                                           {11, 2, 0, true}}) {
        const host::DateTime now(2030, 6, 4, c.hour, c.minute, c.second, host::DateTimeKind::Local);
        EXPECT_EQ(game::VardaRushManager::IsJoinable(doc, now), c.joinable) << c.hour << ":" << c.minute;
    }
    doc.isJoinable = false;
    EXPECT_FALSE(game::VardaRushManager::IsJoinable(doc, host::DateTime(2030, 6, 5, 10, 0, 0)));
}

TEST_F(CompetitiveRules, StarsRewardsAndPictures) {
    EXPECT_EQ(game::VardaRushUser::StarsFor(2), 5);
    EXPECT_EQ(game::VardaRushUser::StarsFor(1), 3);
    EXPECT_EQ(game::VardaRushUser::StarsFor(0), 1);
    EXPECT_EQ(game::VardaRushUser::StarsFor(7), 1);
    const game::VardaRushManager& rush = game::VardaRushManager::Instance();
    for (const auto& [rank, count] :
         std::vector<std::pair<int, std::size_t>>{{1, 5}, {3, 4}, {4, 3}, {10, 3}})
        EXPECT_EQ(rush.GetRewardOrNull(rank)->size(), count) << rank;
    EXPECT_EQ(rush.GetRewardOrNull(0), nullptr);
    EXPECT_EQ(rush.GetRewardOrNull(11), nullptr);
    for (const auto& [rank, picture] :
         std::vector<std::pair<int, std::string>>{{1, "ui_reward_star_purple_big"},
                                                  {2, "ui_reward_star_red_big"},
                                                  {3, "ui_reward_star_blue_big"},
                                                  {4, "ui_reward_star_wood_big"},
                                                  {10, "ui_reward_star_wood_big"},
                                                  {11, ""}})
        EXPECT_EQ(game::ExternalFunctionsDelegate::RewardImageName(rank), picture);
    const game::VardaRaceManager& race = game::VardaRaceManager::Instance();
    EXPECT_EQ(race.RewardsOf(1)->size(), 6u);
    EXPECT_EQ(race.RewardsOf(3)->size(), 2u);
    EXPECT_EQ(race.RewardsOf(4), nullptr);
}

TEST_F(CompetitiveRules, ThePlayersTemporaryNameIsKeptUntilANameIsGiven) {
    const std::string first = game::ExternalFunctionsDelegate::MyName();
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first.substr(0, 4), "User");
    EXPECT_EQ(game::ExternalFunctionsDelegate::MyName(), first);
    EXPECT_EQ(game::VardaRaceUser().Name(), first);
    EXPECT_EQ(game::VardaRushUser().Name(), first);
    // A name given on an earlier run is the events' name from the start, before the main page's
    // team tab starts the team controller: a start's first submits carry it too.
    game::team::BandCustom::SetMyUserNameCached("Mira");
    EXPECT_EQ(game::VardaRaceUser().Name(), "Mira");
    EXPECT_EQ(game::VardaRushUser().Name(), "Mira");
}

TEST_F(CompetitiveRules, TheButtonSaysOneLineAfterAGain) {
    using game::VardaRaceButton;
    struct Case {
        bool finished;
        int prevRank, rank, score;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{{true, 2, 3, 14, ""},
                                           {false, 2, 3, 5, VardaRaceButton::kOvertakenText},
                                           {false, 2, 1, 5, VardaRaceButton::kLeadText},
                                           {false, 0, 1, 14, VardaRaceButton::kSpeedUpText},
                                           {false, 3, 3, 12, VardaRaceButton::kCloseText},
                                           {false, 3, 3, 13, ""}})
        EXPECT_EQ(VardaRaceButton::TalkLine(c.finished, c.prevRank, c.rank, c.score), c.line)
            << c.prevRank << "->" << c.rank << " score " << c.score;
}

TEST_F(CompetitiveRules, ALanePlacesAScoreBetweenItsMarkers) {
    host::Ref<host::Node> root = host::Node::Create("Lane");
    auto& line = root->AddComponent<game::VardaRaceProgressPopupRaceLine>();
    const auto marker = [&](const char* name, float x) {
        host::Node* node = host::Node::Create(name, root.Get()).Get();
        node->SetLocalPosition({x, 0, 0});
        return host::Handle<host::Node>(node);
    };
    line.startPosition = marker("Start", 0);
    line.beforeFinishPosition = marker("BeforeFinish", 14);
    line.afterFinishPosition = marker("AfterFinish", 20);
    EXPECT_FLOAT_EQ(line.RacerX(0, 15), 0);
    EXPECT_FLOAT_EQ(line.RacerX(7, 15), 7);
    EXPECT_FLOAT_EQ(line.RacerX(14, 15), 14);
    EXPECT_FLOAT_EQ(line.RacerX(15, 15), 20);
    EXPECT_FLOAT_EQ(line.RacerX(40, 15), 20);
    // A goal of one leaves no room before the finish: a racer that has not arrived waits at the start.
    EXPECT_FLOAT_EQ(line.RacerX(0, 1), 0);
}

TEST_F(CompetitiveRules, AJoinThatFailsInsideTheGuardIsNoSuccess) {
    // No race user is registered: the join fails inside the guard.
    host::Task<game::JoinResultType> join = game::VardaRaceHelper::JoinAsync();
    for (int frame = 0; frame < 600 && !join.IsDone(); ++frame)
        app_->RunFrame(1.0 / 60);
    ASSERT_TRUE(join.IsDone());
    EXPECT_EQ(join.Result(), game::JoinResultType::FailUnknownResultCase);
}

// Kept points go to the event they were won in: the submit's take lets go those of another
// season or group (a group not known at either end is no difference), a new win lets go those
// of an event the player has left, and a bare number (kept before points carried their event)
// goes to whichever event is sent to.
TEST_F(CompetitiveRules, KeptPointsAreTakenOnlyIntoTheEventTheyWereWonIn) {
    using game::WonLevelEvent;
    const game::WonLevelPoints kept{"TEST_WON_POINTS", "TEST_PROGRESS"};
    auto& prefs = foundation::StoredPreferences();
    const WonLevelEvent race{"race-2", "group-a"};
    struct Case {
        std::optional<WonLevelEvent> wonIn;  // none: a bare number
        std::optional<WonLevelEvent> sentTo;
        int taken;
    };
    const Case cases[] = {
        {race, race, 3},
        {race, WonLevelEvent{"race-2", ""}, 3},
        {WonLevelEvent{"race-2", ""}, race, 3},
        {race, WonLevelEvent{"race-2", "group-b"}, 0},
        {race, WonLevelEvent{"race-3", "group-a"}, 0},
        {race, std::nullopt, 0},
        {std::nullopt, race, 3},
        {std::nullopt, std::nullopt, 3},
    };
    for (const Case& c : cases) {
        prefs.DeleteKey("TEST_PROGRESS");
        if (c.wonIn)
            kept.Keep(3, *c.wonIn);
        else
            prefs.SetInt("TEST_WON_POINTS", 3);
        int progress = 1;
        EXPECT_EQ(kept.Take(progress, c.sentTo), c.taken) << (c.wonIn ? c.wonIn->season : "a number");
        EXPECT_EQ(progress, 1 + c.taken);
        EXPECT_EQ(prefs.GetInt("TEST_PROGRESS", 1), 1 + c.taken);
        EXPECT_FALSE(kept.Waiting());
    }

    // Wins add up within one event; a win in another lets the earlier points go.
    kept.Keep(1, race);
    kept.Keep(2, WonLevelEvent{"race-2", ""});
    ASSERT_TRUE(kept.Kept());
    EXPECT_EQ(kept.Kept()->points, 3);
    EXPECT_EQ(kept.Kept()->group, "group-a");
    kept.Keep(1, WonLevelEvent{"race-3", "group-c"});
    EXPECT_EQ(kept.Kept()->points, 1);
    EXPECT_EQ(kept.Kept()->season, "race-3");
    prefs.SetInt("TEST_WON_POINTS", 2);
    kept.Keep(1, race);
    EXPECT_EQ(kept.Kept()->points, 3);
    // A text that does not read waits for nothing.
    prefs.SetString("TEST_WON_POINTS", "{not json");
    EXPECT_FALSE(kept.Waiting());
}

}  // namespace
