/*
 * Tests flyers that leave an activated tile and hit others, from target ranking through flight to
 * landing. Without a view the flyers land inside Run; with FlightView they stay in the air until
 * Land is called, which exposes the locks and claims held meanwhile. The ranking strategies are
 * also called directly, with seeds and missions chosen to fix the expected order. The dynamic
 * tests share one strategy object through DynamicBoard and check that each board keeps its own
 * targets and that a flyer whose target vanishes moves to another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/core/completion.h"
#include "kestrova/abilities/fly_away_abilities.h"
#include "kestrova/abilities/fly_away_targets.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// A view whose flights land only when the test says so.
class FlightView : public test::RecordingView, public IDynamicFlyAwayAbilityHandler {
  public:
    // Records the landing tile, colour and order as one string, so a test can compare all three at
    // once.
    host::Task<> OnFlyAway(Tile&, Tile& end, ColorIndex color, Ability&, int order) override {
        flights.push_back(std::to_string(end.X()) + "," + std::to_string(end.Y()) + " colour " +
                          std::to_string(color.Value()) + " #" + std::to_string(order));
        return Hold();
    }
    // Dynamic flights are held like the others but leave no entry in flights; only their changes
    // of target are recorded.
    host::Task<> OnDynamicFlyAway(DynamicFlyAwayAttackData&, int) override { return Hold(); }
    void OnDynamicFlyAwayChangeTarget(DynamicFlyAwayAttackData& data) override {
        retargets.push_back(std::to_string(data.targetTile->X()) + "," +
                            std::to_string(data.targetTile->Y()));
    }
    void Land() {
        // The list is moved out first because completing a flight can run code that starts
        // another, and adding to held_ during the loop would invalidate it. A flight started that
        // way waits for the next Land.
        auto held = std::move(held_);
        for (auto& source : held)
            source.TrySetResult();
    }

    std::vector<std::string> flights;
    std::vector<std::string> retargets;

  private:
    // Each flight gets its own source, and its task stays pending until Land completes it.
    host::Task<> Hold() {
        held_.emplace_back();
        return held_.back().GetTask();
    }
    std::vector<host::CompletionSource<>> held_;
};

TileList At(Board& board, int x, int y) {
    return {host::Ref<Tile>(&board.At(x, y))};
}

// Checks the claim count next to the three locks, so a flyer that unlocked its target but kept its
// claim is still caught.
bool NothingHeld(Board& board) {
    for (const auto& tile : board.controller->PlayingTiles())
        if (tile->IsLocked() || tile->IsLockedDrop() || tile->IsLockedFlyAway() || tile->FlyAwayCount() > 0)
            return false;
    return true;
}

// Makes blockers worth aiming at: the mission asks for goal of them to be destroyed.
void AddBlockerMission(Board& board, int goal) {
    auto mission = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestBlocker>());
    mission->SetGoal(goal);
    board.controller->Missions().push_back(mission);
}

TEST(FlyAway, FlyersLandOnOtherTilesAtOnceWithoutAViewAndPickTheSameTilesForOneSeed) {
    struct Case {
        std::vector<std::string> rows;
        int flyCount;
        int cleared;
    };
    // In the first case six pieces less the activation tile leave five candidates, so both flyers
    // find a target and two tiles are cleared.
    const std::vector<Case> cases = {
        {{"R G B", "Y P G"}, 2, 2},
        {{"R G #"}, 2, 1},  // one eligible tile: one flyer
        {{"R # #"}, 3, 0},  // none: no flyer, and the run still completes
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> outcomes;
        for (int again = 0; again < 2; ++again) {
            auto board = Board::Build({"."});
            // A new controller with the fixed seed 7 makes both passes start from the same random
            // state. The rows must be filled in again because the board was built with a single
            // empty tile.
            board.controller = host::MakeRef<test::TestPlayController>(*board.initializer, nullptr, 7);
            Board::Fill(*board.controller, c.rows);
            auto ability = host::MakeRef<FlyAwayAbility>(c.flyCount);
            ASSERT_TRUE(ability->CanUseAbility(*board.controller, At(board, 0, 0)));
            EXPECT_TRUE(ability->Run(*board.controller, At(board, 0, 0)).IsDone());
            EXPECT_EQ(board.At(0, 0).Piece() != nullptr, true) << "the activation tile is never a target";
            int cleared = 0;
            // No case starts with an empty visible tile, so each one found here was cleared by a
            // flyer.
            for (const auto& tile : board.controller->PlayingTiles())
                if (tile->IsVisible() && !tile->Piece()) ++cleared;
            EXPECT_EQ(cleared, c.cleared) << c.rows[0];
            EXPECT_TRUE(NothingHeld(board));
            outcomes.push_back(board.Render());
        }
        // Comparing the whole rendered boards shows that the same tiles were picked, not merely
        // the same number.
        EXPECT_EQ(outcomes[0], outcomes[1]) << c.rows[0];
    }
}

TEST(FlyAway, AFlightHoldsItsTargetUntilTheViewLandsItAndADroppedFlightLeavesNoLock) {
    FlightView view;
    auto board = Board::Build({"G R"}, &view);
    auto ability = host::MakeRef<FlyAwayAbility>(1);
    EXPECT_TRUE(ability->Run(*board.controller, At(board, 0, 0)).IsDone()) << "the flight is not awaited";
    Tile& target = board.At(1, 0);
    EXPECT_EQ(view.flights, (std::vector<std::string>{"1,0 colour 1 #0"}))
        << "the flyer takes the piece's colour";
    // During the flight the target carries both a drop lock and a fly-away lock, and its piece
    // stays until the landing.
    EXPECT_TRUE(target.IsLockedDrop());
    EXPECT_TRUE(target.IsLockedFlyAway());
    EXPECT_NE(target.Piece(), nullptr);
    view.Land();
    EXPECT_FALSE(target.IsLockedFlyAway());
    EXPECT_EQ(target.Piece(), nullptr);
    EXPECT_TRUE(NothingHeld(board));

    // The board closes its tasks while a flyer is still on its way.
    target.SetEntity(host::MakeRef<test::TestPiece>(ColorIndex(2)));
    // The first landing emptied the target, so it was refilled above; with two tiles on the board
    // it is the only one this flyer can choose.
    EXPECT_TRUE(host::MakeRef<FlyAwayAbility>(1)->Run(*board.controller, At(board, 0, 0)).IsDone());
    ASSERT_TRUE(target.IsLockedFlyAway());
    // Land is not called here, so the locks have to be released by the closing of the tasks
    // itself.
    board.controller->Tasks().Close();
    EXPECT_TRUE(NothingHeld(board));
}

TEST(FlyAway, MergedFlyersSkipTheMergedTilesAndCarryTheSpecialsAbility) {
    auto board = Board::Build({"R G B Y"});
    auto carried = host::MakeRef<test::TestAbility>();
    auto special = host::MakeRef<test::TestPiece>(ColorIndex(1));
    // The flyer should take this ability along and run it, which the run counter of carried
    // reveals.
    special->ability = carried;
    board.At(1, 0).SetEntity(special);
    const TileList merge = {host::Ref<Tile>(&board.At(0, 0)), host::Ref<Tile>(&board.At(1, 0)),
                            host::Ref<Tile>(&board.At(2, 0))};
    auto withEntity = host::MakeRef<FlyAwayWithEntityAbility>();
    EXPECT_TRUE(withEntity->CanUseAbility(*board.controller, At(board, 0, 0)));
    EXPECT_TRUE(withEntity->Run(*board.controller, merge).IsDone());
    EXPECT_EQ(carried->runs, 1);
    // Tile 0 keeps its R although it was part of the merge. Tiles 1 and 2 are cleared by the
    // merge, which leaves tile 3 as the only target.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R . . ."}))
        << "both merged pieces go, the flyer hits Y";

    auto colourless = Board::Build({"R G X Y"});
    const TileList bad = {host::Ref<Tile>(&colourless.At(0, 0)), host::Ref<Tile>(&colourless.At(1, 0)),
                          host::Ref<Tile>(&colourless.At(2, 0))};
    // The ability is present here too, so the X without a colour is what makes the run refuse.
    colourless.At(1, 0).Piece()->ability = carried;
    // The exception comes straight out of Run, before any piece is touched.
    EXPECT_THROW((void)withEntity->Run(*colourless.controller, bad), std::logic_error);
    EXPECT_EQ(colourless.Render(), (std::vector<std::string>{"R G X Y"})) << "nothing is destroyed first";
}

TEST(FlyAwayTargets, MissionTargetsComeFirstAndTilesWithNothingToHitLastWhateverTheSeed) {
    // Several seeds show that the first and last places come from the ranking and not from a lucky
    // draw.
    for (int seed : {1, 2, 3, 4}) {
        auto board = Board::Build({"."});
        board.controller = host::MakeRef<test::TestPlayController>(*board.initializer, nullptr, seed);
        // Tile 2 is the blocker the mission wants and tile 0 has only a spread on it. The two R
        // tiles come between them, and their order is left open.
        Board::Fill(*board.controller, {". R X R"});
        board.At(0, 0).SetEntity(host::MakeRef<test::TestSpread>());
        AddBlockerMission(board, 1);
        DefaultFlyAwayPieceAttackStrategy strategy;
        auto asking = host::MakeRef<FlyAwayAbility>(1);
        // Asking for 9 on a board of four tiles gives four, so the list is neither padded nor
        // filled with repeats.
        const TileList ranked =
            strategy.GetTargetTilesOrderByPriority(*board.controller, 9, nullptr, *asking);
        ASSERT_EQ(ranked.size(), 4u);
        EXPECT_EQ(ranked.front().Get(), &board.At(2, 0)) << seed;
        EXPECT_EQ(ranked.back().Get(), &board.At(0, 0)) << seed;
        // The third argument lists tiles to leave out, and leaving out every playing tile gives an
        // empty result.
        EXPECT_TRUE(strategy
                        .GetTargetTilesOrderByPriority(*board.controller, 9,
                                                       &board.controller->PlayingTiles(), *asking)
                        .empty());
    }
}

// A treasure that falls like a piece and counts for a treasure mission.
class TestTreasure : public test::PlainEntity<TestTreasure> {
  public:
    TestTreasure() : PlainEntity(EntityIndex::TREASURE_PIECE) { layer_ = Layer::PIECE; }
};

TEST(FlyAwayTargets, TheSmartStrategyRanksATreasuresPathByDistanceInWholeThousands) {
    auto board = Board::Build({"R", "R", "R"});
    // The treasure is at Y 2, so the tiles on its way down are Y 1 and Y 0.
    board.At(0, 2).SetEntity(host::MakeRef<TestTreasure>());  // the top row
    board.controller->Missions().push_back(
        host::MakeRef<test::TestMission>(host::MakeRef<TestTreasure>(), 1));
    SmartFlyAwayPieceAttackStrategy strategy;
    auto asking = host::MakeRef<FlyAwayAbility>(1);
    std::vector<std::string> ranked;
    // The priority of the treasure's own tile is left out of the text, so only its group and its
    // place in the order are checked.
    for (const auto& record : strategy.Rank(*board.controller, nullptr, *asking))
        ranked.push_back(std::to_string(record.tile->Y()) + ": group " +
                         std::to_string(record.priorityGroup) +
                         (record.tile->Y() == 2 ? "" : ", priority " + std::to_string(record.priority)));
    // The tile next to the treasure gets priority 0 and the one a step further gets -1, so nearer
    // tiles come first. The treasure's own tile is in group 0 and ranks behind both.
    EXPECT_EQ(ranked,
              (std::vector<std::string>{"1: group 2, priority 0", "0: group 2, priority -1", "2: group 0"}));
}

// A board wired to a given dynamic strategy. The initializer receives only the strategy's address,
// so the strategy must outlive the board; the tests declare it first for that reason.
struct DynamicBoard {
    DynamicBoard(DynamicFlyAwayAttackStrategy& strategy, IPlayGameView* view, std::vector<std::string> rows)
        : board(Board::Build([&](test::TestInitializer& init) { init.flyAwayStrategy = &strategy; }, {"."},
                             view)) {
        // Replaces the controller made for the placeholder row with one that gets the real rows
        // and the view.
        board.controller = host::MakeRef<test::TestPlayController>(*board.initializer, view);
        Board::Fill(*board.controller, rows);
        // A goal of 2 covers both X blockers in the rows used here, so either is a wanted target.
        AddBlockerMission(board, 2);
    }
    Board board;
};

TEST(DynamicFlyAway, EachBoardKeepsItsOwnRankingAndSearchesTakeTheNextBestTarget) {
    // One strategy serves both boards, so anything it remembers has to be kept apart for each
    // controller.
    DynamicFlyAwayAttackStrategy strategy;
    DynamicBoard first(strategy, nullptr, {"R X X R"});
    DynamicBoard second(strategy, nullptr, {"R X X R"});
    auto ability = host::MakeRef<DynamicFlyAwayAbility>(1, host::Ref<Ability>{}, host::Ref<Ability>{});
    auto& a = *first.board.controller;
    auto& b = *second.board.controller;

    // The order matters: the search on the second board falls between two on the first and must
    // not disturb where the first one continues.
    const auto one = strategy.GetDynamicFlyAwayData(a, 1, nullptr, *ability, nullptr);
    const auto other = strategy.GetDynamicFlyAwayData(b, 1, nullptr, *ability, nullptr);
    const auto two = strategy.GetDynamicFlyAwayData(a, 1, nullptr, *ability, nullptr);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_TRUE(one[0]->targetEntity);
    EXPECT_TRUE(two[0]->targetEntity);
    EXPECT_NE(one[0]->targetTile.Get(), two[0]->targetTile.Get()) << "the second flyer takes the next target";
    // Compares addresses, because the two boards have identical rows and coordinates would not
    // tell them apart.
    bool onSecondBoard = false;
    for (const auto& tile : b.PlayingTiles())
        onSecondBoard = onSecondBoard || tile.Get() == other[0]->targetTile.Get();
    EXPECT_TRUE(onSecondBoard) << "a board never gets another board's tiles";
}

TEST(DynamicFlyAway, TheRandomFillAppendsNothingWhenNoTileQualifiesAndFollowsTheSeedOtherwise) {
    DynamicFlyAwayAttackStrategy strategy;
    DynamicBoard board(strategy, nullptr, {"R G"});
    auto ability = host::MakeRef<DynamicFlyAwayAbility>(1, host::Ref<Ability>{}, host::Ref<Ability>{});
    auto& controller = *board.board.controller;
    std::vector<host::Ref<DynamicFlyAwayAttackData>> records;
    // With both tiles locked no candidate is left, and the fill has to return instead of searching
    // on.
    board.board.At(0, 0).LockFlyAway();
    board.board.At(1, 0).LockFlyAway();
    strategy.AddFlyAwayDataIfNeeded(controller, records, *ability, nullptr, 2);
    EXPECT_TRUE(records.empty());
    board.board.At(1, 0).UnlockFlyAway();
    strategy.AddFlyAwayDataIfNeeded(controller, records, *ability, nullptr, 2);
    // Tile 1 is the only free tile and two records were asked for, so both aim at it: the fill may
    // repeat a tile.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->targetTile.Get(), &board.board.At(1, 0));
}

TEST(DynamicFlyAway, AFlyerWhoseTargetIsDestroyedTakesANewOneAndLandsThereLeavingNoClaim) {
    FlightView view;
    DynamicFlyAwayAttackStrategy strategy;
    DynamicBoard dynamic(strategy, &view, {"R X X R"});
    auto& board = dynamic.board;
    auto ability = host::MakeRef<DynamicFlyAwayAbility>(1, host::Ref<Ability>{}, host::Ref<Ability>{});
    EXPECT_TRUE(ability->Run(*board.controller, At(board, 0, 0)).IsDone());

    // Which of the two blockers is chosen first is not fixed, so the test finds it by its claim
    // count.
    Tile* aimed = nullptr;
    for (int x : {1, 2})
        if (board.At(x, 0).FlyAwayCount() == 1) aimed = &board.At(x, 0);
    ASSERT_NE(aimed, nullptr) << "the flyer claims a blocker the mission wants";
    Tile& other = aimed == &board.At(1, 0) ? board.At(2, 0) : board.At(1, 0);
    // Destroying the entity triggers the change of target inside this call, so the checks below
    // follow directly.
    aimed->DestroyEntity(aimed->Piece(), HitType::NONE, false, false);
    EXPECT_EQ(view.retargets, (std::vector<std::string>{std::to_string(other.X()) + ",0"}));
    // The claim has moved along with the flyer, which keeps others aware that this tile is taken.
    EXPECT_EQ(other.FlyAwayCount(), 1);

    // The change of target started no second flight. Completing the original one lands the flyer
    // on the new tile.
    view.Land();
    EXPECT_EQ(other.Piece(), nullptr) << "it lands on its new target";
    EXPECT_TRUE(NothingHeld(board));
}

TEST(DynamicFlyAway, WithoutTheDynamicStrategyARunFailsBeforeAnyFlyerStarts) {
    auto board = Board::Build({"R X"});
    auto ability = host::MakeRef<DynamicFlyAwayAbility>(1, host::Ref<Ability>{}, host::Ref<Ability>{});
    // Written as try and catch, not EXPECT_THROW, because the text of the message is checked as
    // well.
    try {
        (void)ability->Run(*board.controller, At(board, 0, 0));
        ADD_FAILURE() << "the run should refuse another strategy";
    } catch (const std::logic_error& error) {
        // The match is exact, so rewording the message in the ability breaks this test.
        EXPECT_STREQ(error.what(),
                     "DynamicFlyAwayAbility를 사용하려면 Initializer.FlyAwayPieceAttackStrategy가 "
                     "DynamicFlyAwayAttackStrategy이여야 합니다.");
    }
    EXPECT_TRUE(NothingHeld(board));
    // The variant with an entity already says no in CanUseAbility on a board without the dynamic
    // strategy.
    EXPECT_FALSE(
        host::MakeRef<DynamicFlyAwayWithEntityAbility>()->CanUseAbility(*board.controller, At(board, 0, 0)));
}

}  // namespace
