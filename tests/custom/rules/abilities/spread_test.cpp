// Throws of mission entities, clouds and the shade blocker's bubbles, on the game's own controller
// (which steps its own clock when it has no view).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "custom/rules/abilities/spread_abilities.h"
#include "custom/rules/play/play_board.h"
#include "foundation/utility/random.h"
#include "host/core/app.h"
#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "support/log_capture.h"

namespace ability_test {
namespace {

using namespace kestrova;

const ColorIndex kRed(0);
const ColorIndex kGreen(1);

// Sits in the cover layer, so a tile can hold it together with a piece. The throw test relies on
// that to tell "cover gone" apart from "piece replaced".
class Cover final : public test::PlainEntity<Cover> {
  public:
    Cover() : PlainEntity(EntityIndex::DURABLE_COVER) { layer_ = Layer::COVER; }
};

class Cloud final : public test::PlainEntity<Cloud> {
  public:
    Cloud() : PlainEntity(EntityIndex::MOVABLE_BLOCKER_PIECE) {
        // A cloud shares its layer with the normal pieces, so one that lands has to take a piece's
        // place, unlike a shade, which leaves the piece standing.
        layer_ = Layer::PIECE;
        displayType = 3;
    }
};

// Four by three red pieces under the game's rules, in an app (the throws' order is the app's
// shared random).
struct ThrowBoard {
    // With a view, the throws wait for its animations, which run on the board's shared clock.
    explicit ThrowBoard(IPlayGameView* view = nullptr)
        : board({". . . .", ". . . .", ". . . ."}, play_test::GameOptions{.view = view}) {
        // Columns run from x = 0 to 3 and rows from y = 0 to 2. A single colour means that a tile
        // which is no longer red must have been hit by a throw.
        for (const auto& tile : board.controller->Tiles())
            tile->SetEntity(host::MakeRef<NormalPiece>(kRed));
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(board.Settle());
    }

    // The mission joins a board that has already settled, so its AfterInitialize is called here by
    // hand, with the controller's tiles, before it goes into the list. Missions keep the order of
    // the calls, which lets a test reach the newest through back().
    void AddMission(host::Ref<Entity> entity, int goal) {
        auto mission = host::MakeRef<test::TestMission>(std::move(entity), goal);
        mission->AfterInitialize(*board.controller, board.controller->Tiles());
        board.controller->Missions().push_back(mission);
    }
    // Every tile but the one at (x, y).
    TileList AllBut(int x, int y) const {
        // Passed as the tiles to ignore, this leaves a single possible destination, so a test can
        // name the landing tile although the throws are shuffled.
        TileList tiles;
        for (const auto& tile : board.controller->Tiles())
            if (tile->X() != x || tile->Y() != y) tiles.push_back(tile);
        return tiles;
    }
    // Runs the ability from (0, 0) until it ends; false if it is still going after 10 s.
    bool Throw(Ability& ability) {
        // The run starts here and the loop steps the board only while it is unfinished, so an
        // ability that ends at once costs no frame. The ability is borrowed by reference and must
        // stay alive until this returns.
        host::Task<> run = ability.Run(*board.controller, {host::RefOf(&board.At(0, 0))});
        for (int frame = 0; frame < 600 && !run.IsDone(); ++frame)
            board.Frame();
        return run.IsDone();
    }
    // Counts tiles, not entities: a tile adds at most one, whatever else lies on it.
    int Count(EntityIndex index) const {
        int count = 0;
        for (const auto& tile : board.controller->Tiles())
            count += tile->HasEntity(index) ? 1 : 0;
        return count;
    }

    // Must stay above the board: members are built in order and destroyed in reverse, so the app
    // exists before the board first settles and outlives it.
    host::App app{host::AppOptions{.virtualClock = true}};
    play_test::GameBoard board;
};

TEST(SpreadPieceNearby, ThrowsBubblesOnlyWhileTheMissionNeedsMoreThanTheBoardHolds) {
    struct Case {
        int onBoard;
        int expectedAfter;
    };
    // The mission asks for 3. With 3 shades down nothing is missing and the count stays 3; with
    // none down one bubble is thrown and the count becomes 1.
    for (const Case c : {Case{3, 3}, Case{0, 1}}) {
        SCOPED_TRACE(c.onBoard);
        ThrowBoard throws;
        // Starts at x = 1 to keep clear of (0,0), where Throw begins; three shades fill the rest
        // of the bottom row.
        for (int x = 1; x <= c.onBoard; ++x)
            throws.board.At(x, 0).SetEntity(host::MakeRef<NormalShade>(1, 0));
        throws.AddMission(host::MakeRef<NormalShade>(1, 0), 3);
        auto ability = host::MakeRef<custom::CustomSpreadPieceNearbyAbility>(
            0, 1, host::MakeRef<NormalShade>(1, 0), throws.AllBut(3, 2), 3.0f);
        ASSERT_TRUE(throws.Throw(*ability));
        EXPECT_EQ(throws.Count(EntityIndex::NORMAL_SHADE), c.expectedAfter);
        if (c.onBoard == 0) {
            EXPECT_TRUE(throws.board.At(3, 2).HasEntity(EntityIndex::NORMAL_SHADE));
            EXPECT_TRUE(throws.board.At(3, 2).Piece());  // a bubble lies under the piece
        }
        EXPECT_EQ(throws.board.LockedTiles(), 0);
    }
}

TEST(SpreadPieceNearby, AThrownPieceReplacesTheNormalPieceUncountedAndTakesTheCoverOff) {
    play_test::GameView view(2);
    for (IPlayGameView* shown : {static_cast<IPlayGameView*>(nullptr), static_cast<IPlayGameView*>(&view)}) {
        SCOPED_TRACE(shown ? "with a view" : "without a view");
        ThrowBoard throws(shown);
        throws.AddMission(host::MakeRef<NormalPiece>(kGreen), 5);
        // Watches for a wrong count: the piece that gets replaced is red, so counting it as
        // destroyed would bring this goal below 10. It has to be added last, because the next line
        // takes it from the back of the list.
        throws.AddMission(host::MakeRef<NormalPiece>(kRed), 10);
        auto& redMission = static_cast<test::TestMission&>(*throws.board.controller->Missions().back());
        throws.board.At(3, 2).SetEntity(host::MakeRef<Cover>());
        auto ability = host::MakeRef<custom::CustomSpreadPieceNearbyAbility>(
            1, 1, host::MakeRef<NormalPiece>(kGreen), throws.AllBut(3, 2), 3.0f);
        ASSERT_TRUE(throws.Throw(*ability));
        ASSERT_TRUE(throws.board.At(3, 2).Piece());
        EXPECT_EQ(throws.board.At(3, 2).Piece()->GetColor(), kGreen);
        EXPECT_FALSE(throws.board.At(3, 2).HasLayer(Layer::COVER));
        EXPECT_EQ(redMission.goal, 10);
        EXPECT_EQ(throws.board.LockedTiles(), 0);
    }
}

TEST(SpreadPieceNearby, GivesUpAfterItsTimeOutWhenEveryDestinationIsBusy) {
    test::LogCapture log;
    ThrowBoard throws;
    throws.AddMission(host::MakeRef<NormalShade>(1, 0), 3);
    // The ability ignores no tile, so the locks alone are what leaves it without a destination.
    for (const auto& tile : throws.board.controller->Tiles())
        tile->Lock();
    auto ability = host::MakeRef<custom::CustomSpreadPieceNearbyAbility>(
        0, 1, host::MakeRef<NormalShade>(1, 0), TileList{}, 3.0f);
    // True means that the run ended by itself within the frame limit, not that anything was
    // thrown; the log line and the two counts below tell which way it ended.
    ASSERT_TRUE(throws.Throw(*ability));
    EXPECT_TRUE(log.Contains("SpreadPieceAbility.Run: Time Out"));
    EXPECT_EQ(ability->pieceCount, 1);
    EXPECT_EQ(throws.Count(EntityIndex::NORMAL_SHADE), 0);
    // These locks belong to the test, not to the throw, so the test releases them itself.
    for (const auto& tile : throws.board.controller->Tiles())
        tile->Unlock();
}

// A search for a few destinations of many takes the first of the shuffled candidates and draws
// for every candidate, as the whole shuffle does; the tiles passed over are the ability's own and
// the search's.
TEST(SpreadPieceNearby, ASearchTakesTheShuffledCandidatesFirstFromTheWholeShufflesDraws) {
    ThrowBoard throws;
    auto& board = throws.board;
    IPlayGameController& controller = *board.controller;
    board.At(0, 2).Lock();  // not stable
    const TileList passedByAbility{host::RefOf(&board.At(1, 0))};
    const TileList passedBySearch{host::RefOf(&board.At(2, 1)), host::RefOf(&board.At(3, 2))};
    custom::CustomSpreadPieceNearbyAbility ability(1, 3, host::MakeRef<NormalPiece>(kGreen), passedByAbility,
                                                   3.0f);
    // Of the 12 tiles one is locked, one is passed over by the ability and two by the search,
    // which leaves 8.
    const TileList candidates = Owning(ability.FindCandidates(controller, passedBySearch));
    EXPECT_EQ(candidates.size(), 8u);
    for (const Tile* passed : {&board.At(0, 2), &board.At(1, 0), &board.At(2, 1), &board.At(3, 2)})
        EXPECT_EQ(std::ranges::count(candidates, passed, &host::Ref<Tile>::Get), 0);
    // A count of 12 asks for more than the 8 candidates: the resize is capped at min(12, 8) = 8,
    // and the search has to return all 8 as well.
    for (const std::size_t count : {1u, 3u, 12u}) {
        SCOPED_TRACE(count);
        // Both ways start from the same generator state, so equal tiles show the same order.
        foundation::SharedRandom() = foundation::Random(17);
        TileList whole = ability.SetCandidateOrder(candidates, controller);
        whole.resize(std::min(count, whole.size()));
        // A copy, taken before the reseed below. Comparing it with the generator after the search
        // shows that both consumed the same draws, so later random choices do not depend on which
        // way was taken.
        const foundation::Random afterWhole = foundation::SharedRandom();
        foundation::SharedRandom() = foundation::Random(17);
        EXPECT_EQ(ability.SearchDestination(controller, static_cast<int>(count), passedBySearch), whole);
        EXPECT_EQ(foundation::SharedRandom(), afterWhole);
    }
    board.At(0, 2).Unlock();
}

TEST(SpreadCloud, LandsOnANormalPieceWithoutALockAndOnlyForAMission) {
    // Makes a new cloud for each use, so the mission and the ability do not share one entity.
    const auto cloud = [] { return host::MakeRef<Cloud>(); };
    {
        ThrowBoard throws;
        auto ability = host::MakeRef<custom::CustomSpreadCloudAbility>(1, cloud(), TileList{}, 3.0f);
        ASSERT_TRUE(throws.Throw(*ability));
        // The cloud left unthrown is still in the count.
        EXPECT_EQ(ability->pieceCount, 1);  // no mission counts clouds
    }
    ThrowBoard throws;
    throws.AddMission(cloud(), 5);
    throws.board.At(2, 2).AddEntity(host::MakeRef<test::TestLock>(1));
    TileList ignore = throws.AllBut(3, 2);
    // Puts (2,2) back among the possible destinations. Two tiles are then open, (2,2) and (3,2),
    // and only the lock can rule out the first; left in the ignore list, it would prove nothing.
    std::erase_if(ignore, [&](const auto& tile) { return tile.Get() == &throws.board.At(2, 2); });
    auto ability = host::MakeRef<custom::CustomSpreadCloudAbility>(1, cloud(), ignore, 3.0f);
    ASSERT_TRUE(throws.Throw(*ability));
    EXPECT_TRUE(throws.board.At(3, 2).HasEntity(EntityIndex::MOVABLE_BLOCKER_PIECE));
    EXPECT_EQ(throws.board.At(2, 2).Piece()->GetColor(), kRed);
    EXPECT_EQ(throws.board.LockedTiles(), 0);
}

TEST(AddShade, NeverRunsFromTheDestroyFlowAndLaysOneLayerOfShadeOnItsTiles) {
    ThrowBoard throws;
    Tile& shaded = throws.board.At(0, 0);
    Tile& plain = throws.board.At(1, 0);
    shaded.SetEntity(host::MakeRef<NormalShade>(1, 0));
    auto ability = host::MakeRef<custom::CustomAddShadeAbility>(
        1, 1, TileList{host::RefOf(&shaded), host::RefOf(&plain)});
    // Refused even for a tile that the ability was built to cover.
    EXPECT_FALSE(ability->CanUseAbility(*throws.board.controller, {host::RefOf(&shaded)}));
    (void)ability->Run(*throws.board.controller, {});
    // Run was given no input and no frame has been stepped since, so the shade must go to the
    // tiles from the constructor, and within the call itself.
    for (Tile* tile : {&shaded, &plain}) {
        const auto* shade = tile->GetEntity<NormalShade>();
        ASSERT_TRUE(shade);
        // The first tile already had a shade of durability 1, and it must still read 1: the new
        // layer does not add to the old one.
        EXPECT_EQ(shade->Durability(), 1);
    }
}

}  // namespace
}  // namespace ability_test
