/*
 * Drives missions in two ways: by calling their event methods directly, and by letting a
 * controller report scores and destroys to the missions in its list. Goal missions count down a
 * record of their own, while the eliminate missions work out what remains from the tiles, so their
 * tests change the board and ask again. An event method answers ACHIEVED when the event counted
 * and NONE otherwise. The later tests check that clones, replaced records and the order of the
 * list keep those counts apart.
 */
#include "kestrova/rules/missions/missions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

host::Ref<Entity> Piece(int color) {
    return host::MakeRef<test::TestPiece>(ColorIndex(color));
}

// Each of the five pieces is reported as created, hit and destroyed, so a mission gets fifteen
// calls of which five are of its own kind. With a goal of 3, the first three of those answer
// ACHIEVED and the last two NONE, and the remainder stays at 0 instead of going to -2.
TEST(Missions, GoalMissionsCountTheirEventsDownToZeroAndNoFurther) {
    auto board = Board::Build({"R R R R R"});
    enum class Event { Create, Hit, Destroy };
    struct Case {
        host::Ref<Mission> mission;
        Event counted;
    };
    std::vector<Case> cases{{host::MakeRef<DestroyEntityMission>(Piece(0)), Event::Destroy},
                            {host::MakeRef<HitEntityMission>(Piece(0)), Event::Hit},
                            {host::MakeRef<FillEntityMission>(Piece(0)), Event::Create}};
    for (auto& c : cases) {
        // The cast to a reference throws if a mission has no such goal record, so a wrong kind in
        // the table fails the test here and not at a later count.
        auto& goal = dynamic_cast<MissionWithGoal<GoalParameter>&>(*c.mission);
        goal.SetGoal(3);
        // The goal has to be set first: AfterInitialize is followed at once by the check that
        // initialGoalCount holds the 3.
        c.mission->AfterInitialize(*board.controller, board.controller->Tiles());
        EXPECT_EQ(c.mission->initialGoalCount, 3);
        std::vector<MissionResult> results;
        for (int x = 0; x < 5; ++x) {
            Tile& tile = board.At(x, 0);
            Entity& piece = *tile.Piece();
            // Only the counted kind of event moves the goal.
            for (Event event : {Event::Create, Event::Hit, Event::Destroy}) {
                const MissionResult result = event == Event::Create ? c.mission->OnCreateEntity(tile, piece)
                                             : event == Event::Hit  ? c.mission->OnHitEntity(tile, piece)
                                                                    : c.mission->OnDestroyEntity(tile, piece);
                if (event == c.counted)
                    results.push_back(result);
                else
                    EXPECT_EQ(result, MissionResult::NONE);
            }
        }
        // The results are in tile order, so the position of the first NONE shows exactly when the
        // goal ran out.
        EXPECT_EQ(results, (std::vector<MissionResult>{MissionResult::ACHIEVED, MissionResult::ACHIEVED,
                                                       MissionResult::ACHIEVED, MissionResult::NONE,
                                                       MissionResult::NONE}));
        EXPECT_EQ(c.mission->GetRemainCount(*board.controller), 0);
        // Another kind never counts.
        EXPECT_FALSE(c.mission->IsValid(&board.At(0, 0), *host::MakeRef<test::TestBlocker>()));
    }
}

// Each kind is filed under the reports it counts and no other: a report it is not filed under
// answers nothing and leaves its count as it was, so the board may skip it.
TEST(Missions, EachKindIsFiledUnderTheReportsItCountsAlone) {
    using Report = MissionEvents::Report;
    auto board = Board::Build({"X3 R"});
    struct Case {
        host::Ref<Mission> mission;
        std::vector<Report> filed;
    };
    // The pointer cast gives null for a kind without this goal record, and that mission passes
    // through unchanged. The goal of 9 keeps the others above zero, so that a NONE further down
    // cannot come from a goal already used up.
    const auto goal = [](host::Ref<Mission> mission) {
        if (auto* counted = dynamic_cast<MissionWithGoal<GoalParameter>*>(mission.Get())) counted->SetGoal(9);
        return mission;
    };
    const auto blocker = [] { return host::MakeRef<test::TestBlocker>(); };
    std::vector<Case> cases{
        {goal(host::MakeRef<DestroyEntityMission>(Piece(0))), {Report::Destroy}},
        {goal(host::MakeRef<HitEntityMission>(blocker())), {Report::Hit}},
        {goal(host::MakeRef<FillEntityMission>(Piece(0))), {Report::Create}},
        {host::MakeRef<EliminateEntityMission>(blocker()), {Report::Create, Report::Destroy}},
        {host::MakeRef<EliminateDurabilityEntityMission>(blocker()), {Report::Create, Report::Hit}},
        {host::MakeRef<MergeSpecialPieceMission>(blocker(), blocker()), {}},
        {goal(host::MakeRef<ReachScoreMission>()), {Report::Score}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission->ToString());
        MissionEvents events;
        // Follow gets a list of this one mission, so each report's list can only have size 1 or 0,
        // which is what the check below compares.
        events.Follow({c.mission});
        c.mission->AfterInitialize(*board.controller, board.controller->Tiles());
        for (Report report : {Report::Create, Report::Hit, Report::Destroy, Report::Score}) {
            const bool filed = std::find(c.filed.begin(), c.filed.end(), report) != c.filed.end();
            EXPECT_EQ(events.Of(report).size(), filed ? 1u : 0u);
            // A report the mission is filed under may rightly move its count, so only the
            // remaining ones are sent.
            if (filed) continue;
            const int remain = c.mission->GetRemainCount(*board.controller);
            // Both tiles are reported, the blocker and then the red piece, so a mission aimed at
            // either one meets an entity it would otherwise accept.
            for (int x = 0; x < 2; ++x) {
                Tile& tile = board.At(x, 0);
                Entity& entity = *tile.Piece();
                const MissionResult result =
                    report == Report::Create    ? c.mission->OnCreateEntity(tile, entity)
                    : report == Report::Hit     ? c.mission->OnHitEntity(tile, entity)
                    : report == Report::Destroy ? c.mission->OnDestroyEntity(tile, entity)
                                                : c.mission->OnScore(50);
                EXPECT_EQ(result, MissionResult::NONE);
            }
            // The NONE answers alone would not show a count that moved silently, so the remainder
            // is compared with the one read before the reports.
            EXPECT_EQ(c.mission->GetRemainCount(*board.controller), remain);
        }
    }
}

TEST(Missions, AnAutomaticGoalCountsWhatTheBoardHolds) {
    auto board = Board::Build({"R G R", "X3 R X2"});
    auto destroy = host::MakeRef<DestroyEntityMission>(Piece(0));
    // The flag must be set before AfterInitialize, the call that receives the tiles to count from.
    destroy->Parameter_->autoCalculated = true;
    destroy->AfterInitialize(*board.controller, board.controller->Tiles());
    EXPECT_EQ(destroy->GetRemainCount(*board.controller), 4);

    // A hit mission counts the hits its blockers still need.
    auto hit = host::MakeRef<HitEntityMission>(host::MakeRef<test::TestBlocker>());
    hit->Parameter_->autoCalculated = true;
    hit->AfterInitialize(*board.controller, board.controller->Tiles());
    // X3 needs three hits and X2 two, so the goal is 3 + 2 = 5, where counting blockers would give
    // 2.
    EXPECT_EQ(hit->GetRemainCount(*board.controller), 5);
}

TEST(Missions, EliminateMissionsReadTheBoardTileByTile) {
    auto board = Board::Build({"X3 R X2", ". . ."});
    auto eliminate = host::MakeRef<EliminateEntityMission>(host::MakeRef<test::TestBlocker>());
    eliminate->AfterInitialize(*board.controller, board.controller->Tiles());
    auto durability = host::MakeRef<EliminateDurabilityEntityMission>(host::MakeRef<test::TestBlocker>());
    durability->AfterInitialize(*board.controller, board.controller->Tiles());
    // The same two blockers give 2 when counted as entities and 3 + 2 = 5 when counted by
    // durability.
    EXPECT_EQ(eliminate->GetRemainCount(*board.controller), 2);
    EXPECT_EQ(durability->GetRemainCount(*board.controller), 5);

    // Rows are written from the top down, so the blockers' row is y = 1 and the empty one y = 0.
    Tile& left = board.At(0, 1);
    // These calls only report events: the blocker is neither damaged nor removed by them, and the
    // remainder changes later, when the tile itself does.
    EXPECT_EQ(durability->OnHitEntity(left, *left.Piece()), MissionResult::ACHIEVED);
    EXPECT_EQ(eliminate->OnDestroyEntity(left, *left.Piece()), MissionResult::ACHIEVED);
    // A hidden blocker still counts until it is gone.
    left.HideEntities(*board.controller);
    // Makes sure the blocker really went into the hidden list; otherwise the count of 2 below
    // would prove nothing about hidden entities.
    ASSERT_EQ(left.HiddenEntities().size(), 1u);
    EXPECT_EQ(eliminate->GetRemainCount(*board.controller), 2);
    left.RestoreEntities(*board.controller);
    left.RemoveEntity(Layer::PIECE);
    // With X3 gone only X2 is left: one entity, two hits.
    EXPECT_EQ(eliminate->GetRemainCount(*board.controller), 1);
    EXPECT_EQ(durability->GetRemainCount(*board.controller), 2);

    // Whether any is left is asked without the count: the last blocker, hidden or shown, is found.
    Tile& right = board.At(2, 1);
    // The left blocker is already gone, so the hidden one on the right is the only thing either
    // mission can find.
    right.HideEntities(*board.controller);
    EXPECT_TRUE(eliminate->HasRemaining(*board.controller));
    EXPECT_TRUE(durability->HasRemaining(*board.controller));
    right.RestoreEntities(*board.controller);
    // One placed before the last found is found once that one goes.
    left.AddEntity(host::MakeRef<test::TestBlocker>(1));
    // From here the only blocker is on the left again. A search that went on from the tile where
    // it last found one, without going back, would miss it.
    right.RemoveEntity(Layer::PIECE);
    EXPECT_TRUE(eliminate->HasRemaining(*board.controller));
    EXPECT_TRUE(durability->HasRemaining(*board.controller));
    left.RemoveEntity(Layer::PIECE);
    EXPECT_FALSE(eliminate->HasRemaining(*board.controller));
    EXPECT_FALSE(durability->HasRemaining(*board.controller));
}

TEST(Missions, ADurabilityMissionRereadsItsListWrittenInPlace) {
    auto board = Board::Build({"X3 R X2"});
    auto mission = host::MakeRef<EliminateDurabilityEntityMission>(host::MakeRef<test::TestBlocker>());
    mission->AfterInitialize(*board.controller, board.controller->Tiles());
    EXPECT_EQ(mission->GetRemainCount(*board.controller), 5);
    // The same list, the same size, another tile in it: the count follows what it lists now.
    const auto* before = mission->tiles.data();
    mission->tiles[1] = host::RefOf(board.At(0, 0));
    ASSERT_EQ(mission->tiles.data(), before);
    // The list holds all three tiles, X3, R and X2. Slot 1 now names the X3 tile a second time,
    // and a tile listed twice counts twice: 3 + 3 + 2 = 8.
    EXPECT_EQ(mission->GetRemainCount(*board.controller), 8);
    mission->tiles[0] = host::RefOf(board.At(1, 0));
    // The list now reads R, X3, X2, and a tile without a matching blocker adds nothing: 0 + 3 + 2
    // = 5.
    EXPECT_EQ(mission->GetRemainCount(*board.controller), 5);
}

// The goal of 2 is used up by one merge in each order. The calls between them, one with a wrong
// partner and one with a null partner, must leave it alone, or the second matching merge would no
// longer answer ACHIEVED.
TEST(Missions, AMergeMissionCountsItsPairInEitherOrder) {
    auto line = host::MakeRef<test::TestBlocker>(1, EntityIndex::LINE_PIECE);
    auto bomb = host::MakeRef<test::TestBlocker>(1, EntityIndex::BOMB_PIECE);
    auto rainbow = host::MakeRef<test::TestBlocker>(1, EntityIndex::RAINBOW_PIECE);
    MergeSpecialPieceMission mission(line, bomb);
    mission.SetGoal(2);
    EXPECT_EQ(mission.OnMergeSpecialPiece(line.Get(), rainbow.Get()), MissionResult::NONE);
    EXPECT_EQ(mission.OnMergeSpecialPiece(bomb.Get(), line.Get()), MissionResult::ACHIEVED);
    EXPECT_EQ(mission.OnMergeSpecialPiece(line.Get(), nullptr), MissionResult::NONE);
    EXPECT_EQ(mission.OnMergeSpecialPiece(line.Get(), bomb.Get()), MissionResult::ACHIEVED);
    EXPECT_EQ(mission.OnMergeSpecialPiece(line.Get(), bomb.Get()), MissionResult::NONE);
}

TEST(Missions, AReachScoreMissionTakesTheFirstStarAndKeepsFallingPastIt) {
    auto board = Board::Build({"R"});
    ReachScoreMission mission;
    mission.AfterInitialize(*board.controller, board.controller->Tiles());
    EXPECT_EQ(mission.GetRemainCount(*board.controller), 0);  // no score setting: nothing to reach

    mission.SetGoal(100);
    // 60 of 100 leaves 40 to go, and a gain that falls short of the goal answers NONE even though
    // it is counted.
    EXPECT_EQ(mission.OnScore(60), MissionResult::NONE);
    mission.OnScore(70);
    // 100 - 60 - 70 = -30: unlike the goal missions above, this count does not stop at zero.
    EXPECT_EQ(mission.GetRemainCount(*board.controller), -30);
}

TEST(Missions, TheBoardsScoreGainsCountTowardsAReachScoreMission) {
    auto board = Board::Build({"R"});
    auto mission = host::MakeRef<ReachScoreMission>();
    mission->SetGoal(100);
    // The mission joins the list of a board already built, and the controller's next score gain
    // must still reach it.
    board.controller->Missions().push_back(mission);
    board.controller->AddScore(60);
    board.controller->AddScore(0);  // no gain, no count
    EXPECT_EQ(mission->GetRemainCount(*board.controller), 40);
    EXPECT_EQ(board.controller->Score(), 60);
}

// The copy starts from the goal of 2 and takes the one destroy, which leaves 1 on it and 2 on the
// original; a shared record would show 1 on both.
TEST(Missions, ACloneCountsOnItsOwnRecord) {
    DestroyEntityMission mission(Piece(0));
    mission.SetGoal(2);
    auto copy = mission.Clone();
    auto board = Board::Build({"R"});
    copy->OnDestroyEntity(board.At(0, 0), *board.At(0, 0).Piece());
    EXPECT_EQ(mission.GetRemainCount(*board.controller), 2);
    EXPECT_EQ(copy->GetRemainCount(*board.controller), 1);
}

// A piece that notes the missions its destroy achieved, in the order they answered.
class NotedPiece final : public test::TestPiece {
  public:
    // The piece keeps a bare pointer to the caller's vector, so the vector has to outlive it.
    explicit NotedPiece(std::vector<const Mission*>& achieved)
        : TestPiece(ColorIndex(0)), achieved_(&achieved) {}
    void OnAchieveMission(Mission& mission) override { achieved_->push_back(&mission); }

  private:
    std::vector<const Mission*>* achieved_;
};

// The board's destroys reach missions of several kinds in the list's order, each counting on its
// own record: the record set anew during play, and on a clone the clone's.
TEST(Missions, TheBoardsDestroysCountOnEachMissionsOwnRecordInTheListsOrder) {
    auto board = Board::Build({"R"});
    PlayGameController& c = *board.controller;
    auto pieces = host::MakeRef<DestroyEntityMission>(Piece(0));
    pieces->SetGoal(2);
    auto held = host::MakeRef<EliminateEntityMission>(Piece(0));
    auto blockers = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestBlocker>());
    blockers->SetGoal(1);
    c.Missions() = {pieces, held, blockers};
    std::vector<const Mission*> achieved;
    // Sends one destroy through the given controller and returns a copy of the notes. The notes
    // are read as soon as Start returns, so the missions have to answer before the task first
    // waits. The entity is never placed on the tile; it is only named in the report.
    const auto destroy = [&](IPlayGameController& on, host::Ref<Entity> entity) {
        achieved.clear();
        on.Tasks().Start(on.SendDestroyEntity(*on.GetTile(0, 0), *entity));
        return achieved;
    };
    const auto piece = [&] { return host::MakeRef<NotedPiece>(achieved); };
    using Noted = std::vector<const Mission*>;
    // The blocker mission is missing because a piece is not its target. The other two must appear
    // in the order of the list, as the comparison is of whole sequences.
    EXPECT_EQ(destroy(c, piece()), (Noted{pieces.Get(), held.Get()}));
    EXPECT_EQ(destroy(c, piece()), (Noted{pieces.Get(), held.Get()}));
    // The goal of 2 went with the two destroys before, while the eliminate mission has no goal to
    // use up and answers again.
    EXPECT_EQ(destroy(c, piece()), (Noted{held.Get()})) << "the goal reached counts no further";
    destroy(c, host::MakeRef<test::TestBlocker>());
    EXPECT_EQ(blockers->GetRemainCount(c), 0);
    EXPECT_EQ(pieces->GetRemainCount(c), 0);

    GoalParameter record;
    record.goal = 3;
    // Gives a mission already at 0 a new record in the middle of play. The next destroy must count
    // on it, 3 to 2, and not on the spent one.
    pieces->SetParameter(&record);
    EXPECT_EQ(destroy(c, piece()), (Noted{pieces.Get(), held.Get()}));
    EXPECT_EQ(pieces->GetRemainCount(c), 2);

    // The clone is taken with 2 remaining. Its own destroy brings it to 1 while the original stays
    // at 2, then a destroy on the original brings that to 1 and leaves the clone at 1.
    host::Ref<IPlayGameController> copy = c.Clone();
    destroy(*copy, piece());
    EXPECT_EQ(copy->Missions().front()->GetRemainCount(*copy), 1);
    EXPECT_EQ(pieces->GetRemainCount(c), 2) << "the clone counts on its own record";
    destroy(c, piece());
    EXPECT_EQ(pieces->GetRemainCount(c), 1);
    EXPECT_EQ(copy->Missions().front()->GetRemainCount(*copy), 1);
    copy->DestroySelf();
}

}  // namespace
