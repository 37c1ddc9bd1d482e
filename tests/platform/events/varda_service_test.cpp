#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "host/core/http.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/events/varda_helper.h"
#include "platform/support/platform_app.h"
#include "support/ranking_services.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::varda;
using platform::orlim::OrlimHelper;

class Row : public VardaItemData {
  public:
    void SetData(const std::string& name, const LeaderboardValue& value, int rank) override {
        Fill(name, value, rank);
    }
    std::optional<platform::TeamInfo> GetTeamInfo() const override { return TeamInfoOfMetaData(); }
};

// An event of one ranking type: the first season of that type on offer is its own.
class TypeUser : public IVardaUser {
  public:
    TypeUser(std::string key, std::string type, int delta, std::string name)
        : key_(std::move(key)), type_(std::move(type)), delta_(delta), name_(std::move(name)) {}
    std::string Key() const override { return key_; }
    int SubmitScoreDelta() const override { return delta_; }
    int AllowedLocalServerScoreDiffWithBackup() const override { return INT_MAX; }
    std::string Name() const override { return name_; }
    int GetTier(const RankingDocument&) const override { return 1; }
    std::optional<RankingDocument> SelectRanking(
        const std::vector<RankingDocument>& rankings) const override {
        // The oldest season first: an ended one waits for its claim.
        for (const auto& ranking : rankings)
            if (IsTarget(ranking)) return ranking;
        return std::nullopt;
    }
    bool IsTarget(const RankingDocument& ranking) const override {
        if (throwing) throw std::runtime_error("no season for this event");
        return ranking.rankingType == type_;
    }
    host::Ref<VardaItemData> CreateVardaItemData(const std::string& name, const LeaderboardValue& value,
                                                 int rank) const override {
        ++rowsMade;
        auto row = host::MakeRef<Row>();
        row->SetData(name, value, rank);
        return row;
    }

    bool throwing = false;
    // Rows built from the services' answers: each answer read builds its leaderboard's rows once.
    mutable std::size_t rowsMade = 0;

  private:
    std::string key_, type_;
    int delta_;
    std::string name_;
};

// The event service of one device against the services' real process.
class VardaServiceTest : public ::testing::Test {
  protected:
    VardaServiceTest() {
        LaunchServices();
        LoadSeasons();
        Start();
    }
    // A star rush and a race of the test's own, a day long from now: the services' weekly seasons
    // take no players on their last day. The race's rivals come a minute after its group opens
    // and never step, so two devices that join within it meet alone.
    void LoadSeasons() {
        const std::int64_t now = test::AdvanceServicesClock(services.Port(), 0);
        test::DeveloperRoute(services.Port(), "LoadRankingDocument",
                             {{"document", test::RushDocument("glimmerfall-rush-1", 1, now)}});
        const nlohmann::json season =
            test::RaceDocument(test::RaceSeason<nlohmann::json>{.rankingId = "glimmerfall-race-v2-1",
                                                                .season = 1,
                                                                .rewards = {{"1", {{"rocket", 1}}}},
                                                                .minSteps = {0, 0, 0, 0},
                                                                .maxSteps = {0, 0, 0, 0},
                                                                .dummyTime = 60},
                               now);
        test::DeveloperRoute(services.Port(), "LoadRankingDocument", {{"document", season}});
    }
    void LaunchServices(int port = 0) {
        std::string error;
        ASSERT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                            {"--port", std::to_string(port), "--data-dir", data.String(), "--developer"}))
            << error;
    }
    // The services down while `outage` runs, then back where they were.
    template <class Outage>
    void RestartServices(Outage outage) {
        const int port = services.Port();
        services.Terminate();
        outage();
        LaunchServices(port);
    }
    // The app's side at every launch: the events registered, the account signed in.
    void Start(std::string name = "Ann") {
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        rush = host::MakeRef<TypeUser>("VardaRush", "rush", 3, name);
        race = host::MakeRef<TypeUser>("glimmerfall-race-v2", "race", 1, name);
        VardaHelper::SetVardaUser(rush);
        VardaHelper::SetVardaUser(race);
        VardaHelper::Install();
        OrlimHelper::Instance().Init();
        RunWhile([] { return !OrlimHelper::Instance().IsInitFinished(); });
    }
    template <class Condition>
    void RunWhile(Condition busy, int limit = 20'000) {
        for (int frame = 0; frame < limit && busy(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    template <class T>
    T Await(host::Task<T> task) {
        RunWhile([&] { return !task.IsDone(); });
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }
    VardaHelperImpl& Ready() {
        auto& service = VardaHelper::Instance();
        RunWhile([&] { return service.CurrentState() == VardaState::TryInitialize; });
        return service;
    }
    // The player's row of the group as the server keeps it now.
    std::optional<int> ServerScore() {
        auto& service = VardaHelper::Instance();
        service.ReserveUpdateCache(*rush);
        const auto board = Await(service.GetLeaderboardData(*rush));
        if (!board) return std::nullopt;
        for (const auto& row : board->itemDatas)
            if (row->UserId() == OrlimHelper::Instance().UserId()) return row->Score();
        return std::nullopt;
    }
    static std::size_t InFlight() { return host::App::Get().Service<host::HttpClient>().ActiveCount(); }
    // Real seconds of the frame clock, for the service's wait before it refreshes again.
    void Pass(double seconds) { game.Frames(static_cast<int>(seconds * 60) + 2); }

    test::TempFolder data{"gf-varda"};
    local_services::ChildProcess services;
    test::PlatformApp game;
    host::Ref<TypeUser> rush, race;
};

TEST_F(VardaServiceTest, AJoinedPlayerSubmitsAndReadsTheGroup) {
    // The shipped configuration makes the service at its first use, not at the login.
    EXPECT_FALSE(VardaHelper::HasInstance());
    auto& service = Ready();
    EXPECT_EQ(service.CurrentState(), VardaState::Ready);
    EXPECT_EQ(service.GetMyData(*rush), nullptr);
    // The device id is made once, before any request, in the form cloud save makes it too.
    const std::string deviceId = VardaHelper::DeviceId();
    EXPECT_TRUE(deviceId.ends_with("_DEVICEID"));
    EXPECT_EQ(deviceId.size(), 36u + 9u);

    EXPECT_EQ(Await(service.Join(*rush)), JoinResultType::Success);
    const auto* data = service.GetMyData(*rush);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->rankingUniqueId.starts_with("glimmerfall-rush-"));
    EXPECT_EQ(data->rank, 1);
    // A second join finds the player in the group.
    EXPECT_EQ(Await(service.Join(*rush)), JoinResultType::AlreadyJoined);
    data = service.GetMyData(*rush);

    const auto board = Await(service.Submit(*rush));
    ASSERT_TRUE(board);
    EXPECT_EQ(data->score, 3);
    EXPECT_EQ(data->lastSubmittedScore, 3);
    ASSERT_TRUE(data->myItemData);
    EXPECT_EQ(data->myItemData->Name(), "Ann");
    EXPECT_EQ(data->myItemData->Score(), 3);
    EXPECT_FALSE(board->groupId.empty());
    EXPECT_GT(board->localEndTime, host::DateTime::Now());

    // Fifty reads in one frame of a group kept past its span are one request, and their answers
    // are the same: one answer's rows are built, once, however the requests would queue.
    EXPECT_TRUE(Await(service.GetTargetRanking(*rush)));
    {
        const std::int64_t pastTheSpan = host::Clock::UtcNow().AddSeconds(31).Ticks();
        const host::Clock::Override later{{.utcTicks = [pastTheSpan] { return pastTheSpan; }}};
        const std::size_t rowsBefore = rush->rowsMade;
        std::vector<host::Task<std::optional<LeaderboardData>>> reads;
        for (int i = 0; i < 50; ++i)
            reads.push_back(service.GetLeaderboardData(*rush));
        std::size_t most = 0;
        RunWhile([&] {
            most = std::max(most, InFlight());
            return !std::all_of(reads.begin(), reads.end(), [](const auto& read) { return read.IsDone(); });
        });
        EXPECT_EQ(most, 1u);
        EXPECT_EQ(rush->rowsMade - rowsBefore, board->itemDatas.size());
        for (auto& read : reads) {
            ASSERT_TRUE(read.IsDone());
            const auto got = read.Result();
            ASSERT_TRUE(got);
            EXPECT_EQ(got->groupId, board->groupId);
        }
        // Within the span a read asks nothing.
        auto again = service.GetLeaderboardData(*rush);
        EXPECT_TRUE(again.IsDone());
        EXPECT_EQ(InFlight(), 0u);
    }

    // The season is still running.
    EXPECT_TRUE(Await(service.GetRewardsInfo(*rush)));
    const auto claim = Await(service.ReceiveReward(*rush));
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->result, ReceiveRewardResultType::FailStillOngoing);
    EXPECT_FALSE(claim->IsAllowRemoveCacheAfterClaim());
    EXPECT_FALSE(claim->IsAllowRemoveCacheBeforeClaim());
    EXPECT_FALSE(Await(service.Confirm(*rush)));
}

TEST_F(VardaServiceTest, ClearsMadeWhileTheServicesAreDownReachThemOnce) {
    auto& service = Ready();
    ASSERT_EQ(Await(service.Join(*rush)), JoinResultType::Success);
    ASSERT_TRUE(Await(service.Submit(*rush)));

    RestartServices([&] {
        for (int clear = 0; clear < 3; ++clear)
            EXPECT_FALSE(Await(service.Submit(*rush)));
    });
    EXPECT_EQ(service.GetMyData(*rush)->score, 12);
    EXPECT_EQ(service.GetMyData(*rush)->lastSubmittedScore, 3);

    // Back: the next clear sends the whole score, and the server counts each clear once.
    ASSERT_TRUE(Await(service.Submit(*rush)));
    EXPECT_EQ(service.GetMyData(*rush)->score, 15);
    EXPECT_EQ(service.GetMyData(*rush)->lastSubmittedScore, 15);
    EXPECT_EQ(ServerScore(), 15);
}

TEST_F(VardaServiceTest, AFailedRefreshIsTriedAgainWhenDue) {
    // The account signs in, then the ranking routes cannot be reached for the first refresh.
    RestartServices([&] { EXPECT_EQ(Ready().CurrentState(), VardaState::FailInitialize); });
    auto& service = VardaHelper::Instance();
    EXPECT_EQ(Await(service.Join(*rush)), JoinResultType::FailInitialize);
    EXPECT_EQ(InFlight(), 0u);
    // Due: the first operation refreshes, and one asking in the same frame waits for it too.
    Pass(VardaHelperImpl::kRetryRefreshSeconds);
    auto join = service.Join(*rush);
    auto target = service.GetTargetRanking(*rush);
    EXPECT_EQ(Await(std::move(join)), JoinResultType::Success);
    EXPECT_TRUE(Await(std::move(target)));
    EXPECT_EQ(service.CurrentState(), VardaState::Ready);
}

TEST_F(VardaServiceTest, TheRefreshRestoresTheGroupAndResendsAScoreTheServerLacks) {
    auto& service = Ready();
    ASSERT_EQ(Await(service.Join(*rush)), JoinResultType::Success);
    ASSERT_TRUE(Await(service.Submit(*rush)));
    // A clear the server never heard of, then a kill.
    RestartServices([&] { EXPECT_FALSE(Await(service.Submit(*rush))); });
    game.RelaunchOn(game.Kill());

    // The refresh finds the server's 3 below the local 6 and sends 6 before it is ready.
    Start();
    auto& relaunched = Ready();
    ASSERT_EQ(relaunched.CurrentState(), VardaState::Ready);
    const auto* data = relaunched.GetMyData(*rush);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->score, 6);
    EXPECT_FALSE(data->isNeedSubmit);
    EXPECT_EQ(ServerScore(), 6);

    // Stored data lost (the app's data cleared, same account and device): the refresh rebuilds it.
    const std::string deviceId = VardaHelper::DeviceId();
    game.Relaunch();
    foundation::StoredPreferences().DeleteKey("VardaMyDataStorage_production");
    Start();
    auto& rebuilt = Ready();
    EXPECT_EQ(VardaHelper::DeviceId(), deviceId);
    ASSERT_NE(rebuilt.GetMyData(*rush), nullptr);
    EXPECT_EQ(rebuilt.GetMyData(*rush)->score, 6);
    EXPECT_EQ(rebuilt.GetMyData(*rush)->rank, 1);
    EXPECT_EQ(rebuilt.GetMyData(*race), nullptr);
}

TEST_F(VardaServiceTest, ARefreshThatThrowsEndsFailedAndNothingWaitsForEver) {
    ASSERT_EQ(Await(Ready().Join(*rush)), JoinResultType::Success);
    game.Relaunch();
    foundation::StoredPreferences().DeleteKey("VardaMyDataStorage_production");
    Start();
    rush->throwing = true;  // while the refresh restores the season
    auto& service = Ready();
    EXPECT_EQ(service.CurrentState(), VardaState::FailInitialize);
    auto data = service.GetMyDataAsync(*rush);
    RunWhile([&] { return !data.IsDone(); }, 10);
    EXPECT_TRUE(data.IsDone());
}

TEST_F(VardaServiceTest, TwoDevicesThatJoinOneTierTogetherSeeEachOtherMove) {
    ASSERT_EQ(Await(Ready().Join(*race)), JoinResultType::Success);
    const auto first = Await(VardaHelper::Instance().Submit(*race));
    ASSERT_TRUE(first);
    const auto ann = game.Kill();

    // A second device, on an account of its own, joins the same tier a moment later.
    test::TempFolder fresh("gf-varda-other");
    game.RelaunchOn(fresh.Path());
    Start("Bo");
    auto& other = Ready();
    ASSERT_EQ(Await(other.Join(*race)), JoinResultType::Success);
    Await(other.Submit(*race));
    const auto board = Await(other.Submit(*race));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->groupId, first->groupId);
    ASSERT_GE(board->itemDatas.size(), 2u);
    EXPECT_EQ(board->itemDatas[0]->Name(), "Bo");
    EXPECT_EQ(board->itemDatas[0]->Score(), 2);
    EXPECT_EQ(other.GetMyData(*race)->rank, 1);

    // Back on the first device: the group shows the other racer ahead.
    game.RelaunchOn(ann);
    Start();
    auto& back = Ready();
    const auto seen = Await(back.GetLeaderboardData(*race));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->groupId, first->groupId);
    EXPECT_EQ(seen->itemDatas.at(0)->Name(), "Bo");
    EXPECT_EQ(seen->itemDatas.at(0)->Score(), 2);
    EXPECT_EQ(back.GetMyData(*race)->rank, 2);
    EXPECT_EQ(back.GetMyData(*race)->score, 1);
}

TEST_F(VardaServiceTest, AnEndedSeasonIsClaimedUntilConfirmedAndThenForgotten) {
    auto& service = Ready();
    ASSERT_EQ(Await(service.Join(*rush)), JoinResultType::Success);
    ASSERT_TRUE(Await(service.Submit(*rush)));
    httplib::Client developer(services.BaseUrl());
    ASSERT_TRUE(developer.Post("/developer/AdvanceClock", R"({"seconds":691200})", "application/json"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the seasons' cache

    const auto claim = Await(service.ReceiveReward(*rush));
    ASSERT_TRUE(claim);
    EXPECT_TRUE(claim->result == ReceiveRewardResultType::Success ||
                claim->result == ReceiveRewardResultType::SuccessButNotRanked)
        << static_cast<int>(claim->result);
    EXPECT_EQ(claim->IsAllowRemoveCacheAfterClaim(), !claim->rewardInfo.empty());
    // The same answer until the confirm.
    EXPECT_EQ(Await(service.ReceiveReward(*rush))->result, claim->result);
    EXPECT_TRUE(Await(service.Confirm(*rush)));
    const auto again = Await(service.ReceiveReward(*rush));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->result, ReceiveRewardResultType::FailAlreadyClaimed);
    EXPECT_TRUE(again->IsAllowRemoveCacheBeforeClaim());
    service.RemoveCache(*rush);
    EXPECT_EQ(service.GetMyData(*rush), nullptr);

    // A relaunch finds nothing of that season to restore.
    game.Relaunch();
    Start();
    EXPECT_EQ(Ready().CurrentState(), VardaState::Ready);
    EXPECT_EQ(VardaHelper::Instance().GetMyData(*rush), nullptr);
}

TEST_F(VardaServiceTest, ASocialSignInDropsTheLocalDataAndRefreshesFromTheServer) {
    auto& service = Ready();
    ASSERT_EQ(Await(service.Join(*rush)), JoinResultType::Success);
    using platform::orlim::LoginBridgeType;
    using platform::orlim::LoginResult;
    auto& account = OrlimHelper::Instance();
    account.OnCompleteSocialLogin.Emit(LoginResult::NativeLoginFail, LoginBridgeType::GOOGLE);
    EXPECT_EQ(service.CurrentState(), VardaState::Ready);
    EXPECT_NE(service.GetMyData(*rush), nullptr);

    account.OnCompleteSocialLogin.Emit(LoginResult::Success, LoginBridgeType::GOOGLE);
    EXPECT_EQ(service.CurrentState(), VardaState::TryInitialize);
    EXPECT_EQ(service.GetMyData(*rush), nullptr);
    // The account signed in now is the same one: its group comes back.
    EXPECT_EQ(Ready().CurrentState(), VardaState::Ready);
    EXPECT_NE(service.GetMyData(*rush), nullptr);
}

TEST_F(VardaServiceTest, ANameThatSpellsTheRefusedKeyTextLeavesTheSessionAlone) {
    game.Relaunch();
    Start("Invalid authentication credentials");
    auto& service = Ready();
    ASSERT_EQ(Await(service.Join(*rush)), JoinResultType::Success);
    const auto board = Await(service.Submit(*rush));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->itemDatas.at(0)->Name(), "Invalid authentication credentials");
    EXPECT_EQ(OrlimHelper::Instance().CurrentState(), platform::orlim::LoginState::Connected);
}

}  // namespace
