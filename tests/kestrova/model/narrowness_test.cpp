/*
 * Checks the score NarrownessCalculator gives a board's missions and the narrowness it makes of a
 * win or a loss. A win is judged by the moves left, a loss by how much of the initial mission
 * score has been worked off. CountingMission lets a test set the remaining count directly, and
 * AddMission puts it on the board. Missions are added before the calculator is made, since a loss
 * is measured against the score the board starts with.
 */
#include "kestrova/model/score/narrowness.h"

#include <gtest/gtest.h>

#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// A mission whose remaining count the test sets.
class CountingMission final : public Mission {
  public:
    explicit CountingMission(host::Ref<Entity> entity, MissionIndex index = MissionIndex::DESTROY_ENTITY)
        : Mission(index) {
        missionEntity = std::move(entity);
    }
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile*, const Entity&) const override { return false; }
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return MissionResult::NONE; }
    // The count ignores the board, so a score changes only when the test writes remain.
    int GetRemainCount(IGameController&) override { return remain; }
    void SetParameter(const Parameter*) override {}
    const Parameter* GetParameter() const override { return nullptr; }
    const std::type_info* GetParameterType() const override { return nullptr; }

    int remain = 0;
};

class Treasure final : public test::PlainEntity<Treasure> {
  public:
    Treasure() : PlainEntity(EntityIndex::TREASURE_PIECE) { layer_ = Layer::PIECE; }
};

// Takes over every mission of one kind.
class FixedStrategy final : public INarrownessCalculationStrategy {
  public:
    // The score is written even when the mission is refused, so the caller may use it only after a
    // true result.
    bool TryCalculateMissionScore(Mission& mission, IPlayGameController&, std::int32_t& score) override {
        score = 100;
        return mission.Index() == MissionIndex::HIT_ENTITY;
    }
};

host::Ref<CountingMission> AddMission(Board& board, host::Ref<Entity> entity, int remain,
                                      MissionIndex index = MissionIndex::DESTROY_ENTITY) {
    auto mission = host::MakeRef<CountingMission>(std::move(entity), index);
    mission->remain = remain;
    board.controller->Missions().push_back(mission);
    // The board holds the same object, so a test can lower remain later and the calculator sees
    // it.
    return mission;
}

TEST(Narrowness, AWinIsNarrowWhenFewMovesAreLeft) {
    auto board = Board::Build({"R G"});
    board.controller->SetInitialAllowedMove(20);
    NarrownessCalculator calculator(*board.controller, nullptr);
    // Three of 20 moves left gives (20 - 3) / 20 = 0.85, and all 20 left gives 0.
    EXPECT_FLOAT_EQ(calculator.CalculateNarrowness(true, 3), 0.85f);
    EXPECT_FLOAT_EQ(calculator.CalculateNarrowness(true, 20), 0.0f);
    // The existing calculator follows the new limit, so it reads the limit at each call. A limit
    // of 0 yields 0 instead of a division by zero.
    board.controller->SetInitialAllowedMove(0);
    EXPECT_EQ(calculator.CalculateNarrowness(true, 3), 0.0f);
}

TEST(Narrowness, ALossIsNarrowWhenTheMissionsAreNearlyDone) {
    auto board = Board::Build({"R G"});
    auto mission = AddMission(board, host::MakeRef<test::TestPiece>(), 40);
    NarrownessCalculator calculator(*board.controller, nullptr);
    EXPECT_EQ(calculator.InitialMissionScore(), 40);
    EXPECT_FLOAT_EQ(calculator.CalculateNarrowness(false, 0), 0.0f);
    mission->remain = 10;
    // With 10 of the initial 40 still to do, the result is 1 - 10 / 40 = 0.75.
    EXPECT_FLOAT_EQ(calculator.CalculateNarrowness(false, 0), 0.75f);

    auto empty = Board::Build({"R G"});
    // An initial score of 0 cannot serve as a divisor, so the loss counts as not narrow.
    AddMission(empty, host::MakeRef<test::TestPiece>(), 0);
    EXPECT_EQ(NarrownessCalculator(*empty.controller, nullptr).CalculateNarrowness(false, 0), 0.0f);
}

TEST(Narrowness, TreasuresWeighTheRowsTheyStillHaveToFall) {
    auto board = Board::Build({".", ".", ".", ".", ".", ".", ".", ".", "."});
    board.At(0, 4).AddOrUpdateEntity(host::MakeRef<Treasure>());
    board.At(0, 0).AddOrUpdateEntity(host::MakeRef<Treasure>());
    AddMission(board, host::MakeRef<Treasure>(), 3);
    // A treasure on row y weighs y + 1, here 5 and 1. The third is not on the board yet and weighs
    // the full height of 9.
    EXPECT_EQ(NarrownessCalculator(*board.controller, nullptr).InitialMissionScore(), 5 + 1 + 9);
}

TEST(Narrowness, ADurableMultiTileEntityCountsOnceAndUncreatedOnesByTheirCreatorTemplate) {
    auto board = Board::Build({"Q .", ". ."});
    auto target = host::MakeRef<test::TestRectBlocker>(2);
    AddMission(board, target, 1);
    // The blocker covers all four cells but is one entity of durability 2, so it scores 2 and not
    // 8.
    EXPECT_EQ(NarrownessCalculator(*board.controller, nullptr).InitialMissionScore(), 2);

    // Two more to come, each of the creator template's durability 5.
    auto more = Board::Build({"Q .", ". ."});
    // Durability 5 differs from the 2 of the blocker on the board, so the total of 12 shows which
    // of them weighs the entities still to come.
    more.initializer->creatorEntities.push_back({"rect", host::MakeRef<test::TestRectBlocker>(5), 0, ""});
    AddMission(more, target, 3);
    EXPECT_EQ(NarrownessCalculator(*more.controller, nullptr).InitialMissionScore(), 2 + 5 * 2);

    // Missions that count hits weigh their remaining count only.
    auto hits = Board::Build({"Q .", ". ."});
    AddMission(hits, target, 7, MissionIndex::HIT_ENTITY);
    EXPECT_EQ(NarrownessCalculator(*hits.controller, nullptr).InitialMissionScore(), 7);
}

TEST(Narrowness, TheGamesStrategyComesFirstForWhatItTakes) {
    auto board = Board::Build({"R G"});
    AddMission(board, host::MakeRef<test::TestPiece>(), 4, MissionIndex::HIT_ENTITY);
    AddMission(board, host::MakeRef<test::TestPiece>(), 6);
    FixedStrategy strategy;
    // The strategy is listed twice, yet its mission adds 100 and not 200, so the first one to
    // accept a mission ends the search. The mission it refuses falls back to the ordinary score of
    // 6.
    const std::vector<INarrownessCalculationStrategy*> strategies{&strategy, &strategy};
    EXPECT_EQ(NarrownessCalculator(*board.controller, &strategies).InitialMissionScore(), 100 + 6);
}

}  // namespace
