#include "kestrova/rules/drop_regions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// A piece that starts moving by its own state, as a follower does: the tile hears nothing of it.
class TestStartingPiece : public test::TestPiece {
  public:
    TestStartingPiece() { AddTrait(EntityTrait::MobilityChanges); }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    bool CanMove() const override { return moves; }
    bool moves = false;
};

// Drop regions over a board whose columns each make a region, passes that move nothing.
struct StillBoard {
    explicit StillBoard(std::initializer_list<std::string> rows) : board(Board::Build(rows)) {
        for (int x = 0; x < board.controller->Width(); ++x)
            bottom.push_back(&board.At(x, 0));
    }
    void Prepare(DropRegions& regions) { regions.Prepare(*board.controller, bottom, false, false, 1000); }
    // Two passes that walk in vain leave every region still.
    void Settle(DropRegions& regions) {
        for (int pass = 0; pass < 2; ++pass) {
            Prepare(regions);
            regions.Finish(*board.controller);
        }
    }
    // Settles the regions, makes the change and answers which columns the next pass walks.
    std::vector<bool> ColumnsWalkingAfter(DropRegions& regions,
                                          const std::function<void(StillBoard&)>& change) {
        Settle(regions);
        EXPECT_FALSE(regions.AnyWalks()) << "the settled board still walks";
        change(*this);
        Prepare(regions);
        return WalkingColumns(regions);
    }
    std::vector<bool> WalkingColumns(const DropRegions& regions) const {
        std::vector<bool> columns;
        for (int x = 0; x < board.controller->Width(); ++x)
            columns.push_back(regions.Walks(board.At(x, 0)));
        return columns;
    }
    // Per tile of the board's list: whether the pass lists it among the walking tiles, and
    // whether its region walks.
    std::vector<bool> ListedPlaces(const DropRegions& regions) const {
        std::vector<bool> listed(board.controller->Tiles().size());
        regions.ForEachWalkingPlace(listed.size(), [&](std::size_t i) { listed[i] = true; });
        return listed;
    }
    std::vector<bool> WalkingPlaces(const DropRegions& regions) const {
        std::vector<bool> walking;
        for (const auto& tile : board.controller->Tiles())
            walking.push_back(regions.Walks(*tile));
        return walking;
    }
    Board board;
    TileLinks bottom;
};

TEST(DropRegions, OnlyTheRegionsOfTilesThatChangedWalk) {
    using Columns = std::vector<bool>;
    struct Case {
        const char* what;
        std::initializer_list<std::string> rows;
        std::function<void(StillBoard&)> change;
        Columns walking;
    };
    const Case cases[] = {
        {"nothing changed", {"R G B", "G B R"}, [](StillBoard&) {}, {false, false, false}},
        {"a piece taken from the middle column",
         {"R G B", "G B R"},
         [](StillBoard& b) { b.board.At(1, 1).RemoveEntity(Layer::PIECE); },
         {false, true, false}},
        {"a tile locked and unlocked again: the mark alone walks its column",
         {"R G B", "G B R"},
         [](StillBoard& b) { b.board.At(0, 1).Lock(), b.board.At(0, 1).Unlock(); },
         {true, false, false}},
        {"a drop lock left on the right column",
         {"R G B", "G B R"},
         [](StillBoard& b) { b.board.At(2, 0).LockDrop(); },
         {false, false, true}},
        {"a piece that starts moving by its state",
         {"R G B", "G B R"},
         [](StillBoard& b) { dynamic_cast<TestStartingPiece&>(*b.board.At(0, 1).Piece()).moves = true; },
         {true, false, false}},
        {"a tile's gravity changed: the regions are drawn anew",
         {"R G B", "G B R"},
         [](StillBoard& b) { b.board.At(2, 1).SetDropDirections({Direction::DOWN}); },
         {true, true, true}},
        {"a multi-tile piece that cannot move reaches no other region",
         {"Q . B", ". . R"},
         [](StillBoard& b) { b.board.At(2, 1).RemoveEntity(Layer::PIECE); },
         {false, false, true}},
    };
    for (const Case& c : cases) {
        StillBoard board(c.rows);
        if (!board.board.At(0, 1).Entities().AnyRect())
            board.board.At(0, 1).AddOrUpdateEntity(host::MakeRef<TestStartingPiece>());
        DropRegions regions;
        EXPECT_EQ(board.ColumnsWalkingAfter(regions, c.change), c.walking) << c.what;
        EXPECT_EQ(board.ListedPlaces(regions), board.WalkingPlaces(regions)) << c.what;
    }
}

// A falling 2x2 piece over the two left columns of four measures its room, and falls, down to the
// board's edge: those columns walk together, the others on their own, unless the gravity under it
// turns, when the piece could leave the band within one pass and the whole board walks as one.
TEST(DropRegions, AFallingMultiTilePieceJoinsTheRegionsItReaches) {
    using Columns = std::vector<bool>;
    const auto turn = [](StillBoard& b, int x, int y, Direction direction) {
        b.board.At(x, y).SetDropDirections({direction});
        const TileList& tiles = b.board.controller->Tiles();
        for (const auto& tile : tiles)
            tile->CalculateDropDirectionTiles();
        for (const auto& tile : tiles)
            tile->CalculateRiseDirections();
        for (const auto& tile : tiles)
            tile->CalculateRiseDirectionTiles();
        for (const auto& tile : tiles)
            tile->ClearGravityCaches();
    };
    struct Case {
        const char* what;
        std::function<void(StillBoard&)> gravity;
        std::function<void(StillBoard&)> change;
        Columns walking;
    };
    const auto none = [](StillBoard&) {};
    const Case cases[] = {
        {"a change beside its band",
         none,
         [](StillBoard& b) { b.board.At(3, 3).RemoveEntity(Layer::PIECE); },
         {false, false, false, true}},
        {"a change in its room below it",
         none,
         [](StillBoard& b) { b.board.At(1, 0).RemoveEntity(Layer::PIECE); },
         {true, true, false, false}},
        {"a change above it",
         none,
         [](StillBoard& b) { b.board.At(0, 3).RemoveEntity(Layer::PIECE); },
         {true, true, false, false}},
        {"its room turns right at the bottom",
         [&](StillBoard& b) { turn(b, 1, 0, Direction::RIGHT); },
         [](StillBoard& b) { b.board.At(3, 3).RemoveEntity(Layer::PIECE); },
         {true, true, true, true}},
    };
    for (const Case& c : cases) {
        StillBoard board({"R G B Y", ". . R G", ". . G B", "B R Y R"});
        auto treasure = host::MakeRef<TreasurePiece>(2, 2);
        treasure->SetX(0);
        treasure->SetY(1);
        for (int x = 0; x < 2; ++x)
            for (int y = 1; y < 3; ++y)
                board.board.At(x, y).AddEntity(treasure);
        c.gravity(board);
        DropRegions regions;
        EXPECT_EQ(board.ColumnsWalkingAfter(regions, c.change), c.walking) << c.what;
    }
}

// The straight steps of a pass are what a walk up the feeders from the walking regions' feet
// reaches, in that walk's order, however many regions walk.
TEST(DropRegions, APassStepsThroughTheWalkingRegionsInTheOrderOfTheirWalk) {
    const auto walkFrom = [](const TileLinks& feet) {
        std::vector<const Tile*> steps;
        TileLinks queue(feet);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            steps.push_back(queue[head]);
            for (Tile* feeder : queue[head]->GravityRiseDirectionTiles())
                queue.push_back(feeder);
        }
        return steps;
    };
    const std::function<void(StillBoard&)> changes[] = {
        [](StillBoard&) {},
        [](StillBoard& b) { b.board.At(1, 1).RemoveEntity(Layer::PIECE); },
        [](StillBoard& b) {
            b.board.At(0, 0).RemoveEntity(Layer::PIECE);
            b.board.At(2, 1).RemoveEntity(Layer::PIECE);
        },
    };
    // The wide board's walk has more steps than one word of marks holds.
    const std::function<StillBoard()> boards[] = {
        [] { return StillBoard({"R G B", "G B R", "B R G"}); },
        [] {
            return StillBoard({"R G B Y R G B Y R", "G B Y R G B Y R G", "B Y R G B Y R G B",
                               "Y R G B Y R G B Y", "R G B Y R G B Y R", "G B Y R G B Y R G",
                               "B Y R G B Y R G B", "Y R G B Y R G B Y"});
        },
    };
    for (std::size_t c = 0; c < std::size(changes) * std::size(boards); ++c) {
        StillBoard board = boards[c / std::size(changes)]();
        DropRegions regions;
        board.Settle(regions);
        changes[c % std::size(changes)](board);
        board.Prepare(regions);
        ASSERT_TRUE(regions.HasWalkOrder());
        TileLinks feet;
        for (Tile* foot : board.bottom)
            if (regions.Walks(*foot)) feet.push_back(foot);
        std::vector<const Tile*> steps;
        regions.ForEachWalkStep(false, false, [&](Tile& tile) { steps.push_back(&tile); });
        EXPECT_EQ(steps, walkFrom(feet)) << "change " << c;
        steps.clear();
        regions.ForEachWalkStep(true, false, [&](Tile& tile) { steps.push_back(&tile); });
        EXPECT_EQ(steps, walkFrom(board.bottom)) << "change " << c;
    }
}

// A walk notes each chain's resting foot, the steps from its bottom up that found a resting piece;
// the next walk of that chain leaves them out and notes on from there, and a mark ends the foot
// below the marked tile.
TEST(DropRegions, AChainsRestingFootIsLeftOutOfItsNextWalkUpToItsLowestMark) {
    StillBoard board({"R G", "G B", "B R", "Y Y"});
    DropRegions regions;
    // The walk takes every tile as resting but the left column's third from the bottom.
    const Tile* waiting = &board.board.At(0, 2);
    const auto walk = [&] {
        std::vector<const Tile*> steps;
        board.Prepare(regions);
        regions.ForEachWalkStep(false, true, [&](Tile& tile) {
            steps.push_back(&tile);
            if (&tile != waiting) regions.NoteResting(tile);
        });
        regions.Finish(*board.board.controller);
        return steps;
    };
    const auto column = [&](int x, int from) {
        std::vector<const Tile*> tiles;
        for (int y = from; y < 4; ++y)
            tiles.push_back(&board.board.At(x, y));
        return tiles;
    };
    EXPECT_EQ(walk().size(), 8u) << "the regions drawn anew walk whole";
    EXPECT_EQ(regions.RestingFoot(board.board.At(0, 0)), 2u);
    EXPECT_EQ(regions.RestingFoot(board.board.At(1, 0)), 4u);
    // Neither moved, so only a mark walks a column again: from the marked tile up.
    board.board.At(1, 1).Lock();
    board.board.At(1, 1).Unlock();
    EXPECT_EQ(walk(), column(1, 1));
    EXPECT_EQ(regions.RestingFoot(board.board.At(1, 0)), 4u) << "the walk noted the foot on from its mark";
    waiting = nullptr;
    board.board.At(0, 0).Lock();
    board.board.At(0, 0).Unlock();
    EXPECT_EQ(walk(), column(0, 0));
    EXPECT_EQ(regions.RestingFoot(board.board.At(0, 0)), 4u);
}

TEST(DropRegions, WithNothingMarkedARegionThatMovedWalksAgainUnlessItSettledAndThePortalsLimitWalksAll) {
    using Columns = std::vector<bool>;
    struct Case {
        const char* what;
        std::function<void(DropRegions&, Board&)> walk;  // what the moving walk noted
        Columns walkingNext;
    };
    const Case cases[] = {
        {"a piece came and the walk left a tile waiting",
         [](DropRegions& regions, Board& b) {
             regions.NoteDrop(b.At(1, 0));
             regions.NoteWaiting(b.At(1, 1));
         },
         {false, true, false}},
        {"a piece came and nothing waits: the column settled",
         [](DropRegions& regions, Board& b) { regions.NoteDrop(b.At(1, 0)); },
         {false, false, false}},
        {"a drop after the walk's ordered steps",
         [](DropRegions& regions, Board& b) {
             regions.EndOrderedSteps();
             regions.NoteDrop(b.At(1, 0));
         },
         {false, true, false}},
    };
    for (const Case& c : cases) {
        StillBoard board({"R G B", "G B R"});
        DropRegions regions;
        board.Settle(regions);
        board.board.At(1, 1).RemoveEntity(Layer::PIECE);
        board.Prepare(regions);
        c.walk(regions, board.board);
        regions.Finish(*board.board.controller);
        // Nothing marked since: a column that moved walks once more unless it settled, then none does.
        board.Prepare(regions);
        EXPECT_EQ(board.WalkingColumns(regions), c.walkingNext) << c.what;
        regions.Finish(*board.board.controller);
        board.Prepare(regions);
        EXPECT_EQ(board.WalkingColumns(regions), (Columns{false, false, false})) << c.what;
        EXPECT_FALSE(regions.AnyWalks()) << c.what;
        // The pass that crosses the portals' frame limit walks them all.
        regions.Prepare(*board.board.controller, board.bottom, false, true, 1000);
        EXPECT_EQ(board.WalkingColumns(regions), (Columns{true, true, true})) << c.what;
    }
}

// A stop that a rested chain noted as held by a splash walks no region when the hold lets it go,
// unless something else changed there too or no rest noted it.
TEST(DropRegions, AHeldStopLetGoWalksNoRegionWhereItReadsAsItsRestNoted) {
    using Columns = std::vector<bool>;
    struct Case {
        const char* what;
        bool noted;
        std::function<void(Tile&)> change;  // while it is held
        Columns walking;
    };
    const auto none = [](Tile&) {};
    const Case cases[] = {
        {"noted and let go", true, none, {false, false, false}},
        {"noted, its piece taken meanwhile",
         true,
         [](Tile& t) { t.RemoveEntity(Layer::PIECE); },
         {false, true, false}},
        {"noted, still locked by another hold", true, [](Tile& t) { t.Lock(); }, {false, true, false}},
        {"not noted", false, none, {false, true, false}},
    };
    for (const Case& c : cases) {
        StillBoard board({"R G B", "G X2 R"});
        DropRegions regions;
        board.Settle(regions);
        Tile& held = board.board.At(1, 0);
        held.Lock();
        held.CountSplashHold(1);
        board.Prepare(regions);  // the hold's mark walks the column, which moves nothing
        if (c.noted) regions.NoteHeldStop(held);
        regions.Finish(*board.board.controller);
        c.change(held);
        held.CountSplashHold(-1);
        held.Unlock();
        board.Prepare(regions);
        EXPECT_EQ(board.WalkingColumns(regions), c.walking) << c.what;
        regions.Finish(*board.board.controller);
    }
}

// Regions drawn as the level is read: the first pass walks them all, whatever changed since, and
// then only a marked tile's region walks, so the first pass read the marks made after the draw.
TEST(DropRegions, RegionsDrawnAsTheLevelIsReadWalkAllOnTheFirstPassThenOnlyWhereMarked) {
    using Columns = std::vector<bool>;
    StillBoard board({"R G B", "G B R"});
    DropRegions regions;
    regions.Draw(*board.board.controller, board.bottom, 1000);
    board.board.At(1, 1).RemoveEntity(Layer::PIECE);
    board.Prepare(regions);
    EXPECT_EQ(board.WalkingColumns(regions), (Columns{true, true, true}));
    EXPECT_EQ(board.ListedPlaces(regions), board.WalkingPlaces(regions));
    regions.Finish(*board.board.controller);
    EXPECT_EQ(board.ColumnsWalkingAfter(regions, [](StillBoard& b) { b.board.At(2, 1).LockDrop(); }),
              (Columns{false, false, true}));
}

// A settled board reads nothing until something is marked: beside multi-tile pieces too, whose
// tiles mark their moves; a tile whose piece moves by its state is read every pass.
TEST(DropRegions, ASettledBoardReadsNothingUntilATileIsMarked) {
    const auto addTreasure = [](StillBoard& b) {
        auto treasure = host::MakeRef<TreasurePiece>(2, 2);
        treasure->SetX(0);
        treasure->SetY(1);
        for (int x = 0; x < 2; ++x)
            for (int y = 1; y < 3; ++y)
                b.board.At(x, y).AddEntity(treasure);
    };
    struct Case {
        const char* what;
        std::initializer_list<std::string> rows;
        std::function<void(StillBoard&)> add;
        bool quiet;
    };
    const Case cases[] = {
        {"plain pieces", {"R G B", "G B R", "B R G"}, [](StillBoard&) {}, true},
        {"a multi-tile piece that cannot move", {"Q . B", ". . R", "B R G"}, [](StillBoard&) {}, true},
        {"a falling multi-tile piece", {". . B", ". . R", "B R G"}, addTreasure, true},
        {"a piece that moves by its state",
         {"R G B", "G B R", "B R G"},
         [](StillBoard& b) { b.board.At(2, 2).AddOrUpdateEntity(host::MakeRef<TestStartingPiece>()); },
         false},
    };
    for (const Case& c : cases) {
        StillBoard board(c.rows);
        c.add(board);
        DropRegions regions;
        board.Settle(regions);
        const auto readsNothing = [&] { return regions.ReadsNothing(*board.board.controller, false, false); };
        EXPECT_EQ(readsNothing(), c.quiet) << c.what;
        // A pass that reads nothing leaves the board as quiet as it found it.
        board.Prepare(regions);
        EXPECT_FALSE(regions.AnyWalks()) << c.what;
        EXPECT_EQ(readsNothing(), c.quiet) << c.what;
        board.Prepare(regions);
        // A mark ends it, and the pass after walks the marked column.
        board.board.At(2, 0).Lock();
        board.board.At(2, 0).Unlock();
        EXPECT_FALSE(readsNothing()) << c.what;
        board.Prepare(regions);
        EXPECT_EQ(board.WalkingColumns(regions), (std::vector<bool>{false, false, true})) << c.what;
        // The portals' frame limit crossed is no quiet pass either.
        regions.Finish(*board.board.controller);
        board.Settle(regions);
        EXPECT_FALSE(regions.ReadsNothing(*board.board.controller, false, true)) << c.what;
    }
}

// A tile whose piece moves by its state keeps every pass reading it, but a pass that reads it as
// its note walks nothing, until the piece starts moving.
TEST(DropRegions, ATileThatChangesByItsStateWalksNothingWhileItReadsAsItsNote) {
    StillBoard board({"R G B", "G B R", "B R G"});
    auto piece = host::MakeRef<TestStartingPiece>();
    board.board.At(2, 2).AddOrUpdateEntity(piece);
    DropRegions regions;
    board.Settle(regions);
    const auto walksNothing = [&] {
        return regions.ReadsNothing(*board.board.controller, false, false, true);
    };
    EXPECT_FALSE(regions.ReadsNothing(*board.board.controller, false, false));
    EXPECT_TRUE(walksNothing());
    board.Prepare(regions);
    EXPECT_FALSE(regions.AnyWalks());
    EXPECT_TRUE(walksNothing());
    piece->moves = true;
    EXPECT_FALSE(walksNothing());
    board.Prepare(regions);
    EXPECT_EQ(board.WalkingColumns(regions), (std::vector<bool>{false, false, true}));
}

// What a multi-tile piece reaches is measured again only once its tiles are marked: a walk
// elsewhere keeps the measure, and the piece moved one column over walks its new band together.
TEST(DropRegions, AMultiTilePieceIsMeasuredAgainOnceItsTilesAreMarked) {
    using Columns = std::vector<bool>;
    StillBoard board({"R G B Y", ". . R G", ". . G B", "B R Y R"});
    auto treasure = host::MakeRef<TreasurePiece>(2, 2);
    treasure->SetX(0);
    treasure->SetY(1);
    for (int x = 0; x < 2; ++x)
        for (int y = 1; y < 3; ++y)
            board.board.At(x, y).AddEntity(treasure);
    DropRegions regions;
    const auto walkingAfter = [&](const std::function<void(StillBoard&)>& change) {
        const Columns walking = board.ColumnsWalkingAfter(regions, change);
        regions.Finish(*board.board.controller);
        return walking;
    };
    EXPECT_EQ(walkingAfter([](StillBoard& b) { b.board.At(3, 3).RemoveEntity(Layer::PIECE); }),
              (Columns{false, false, false, true}));
    EXPECT_EQ(walkingAfter([](StillBoard& b) { b.board.At(1, 0).RemoveEntity(Layer::PIECE); }),
              (Columns{true, true, false, false}));
    // Moved to the middle columns as a fall moves it, off all its tiles and onto the new ones.
    walkingAfter([&](StillBoard& b) {
        for (int y = 1; y < 3; ++y) {
            b.board.At(2, y).RemoveEntity(Layer::PIECE);
            for (int x = 0; x < 2; ++x)
                b.board.At(x, y).RemoveEntity(treasure.Get());
        }
        treasure->SetX(1);
        for (int x = 1; x < 3; ++x)
            for (int y = 1; y < 3; ++y)
                b.board.At(x, y).AddEntity(treasure);
    });
    EXPECT_EQ(walkingAfter([](StillBoard& b) { b.board.At(2, 0).RemoveEntity(Layer::PIECE); }),
              (Columns{false, true, true, false}));
}

TEST(DropRegions, AfterAnotherSearchWalkedEveryTileIsReadAgain) {
    // The drop count marks nothing: it belongs to the walks, and each walk is counted instead.
    StillBoard board({"R G B", "G B R"});
    DropRegions regions;
    board.Settle(regions);
    DropRegions other;
    board.Prepare(other);
    board.board.At(1, 1).SetDropCount(2);
    other.Finish(*board.board.controller);
    board.Prepare(regions);
    EXPECT_EQ(board.WalkingColumns(regions), (std::vector<bool>{false, true, false}));
}

TEST(DropRegionsDeathTest, AChangeThatForgotToMarkFailsTheDebugCheck) {
    StillBoard board({"R G B", "G B R"});
    DropRegions regions;
    board.Settle(regions);
    // The tile reports its changes to a record of its own, as a forgotten mark would leave it.
    Tile& tile = board.board.At(1, 1);
    auto stray = host::MakeRef<TileChanges>(board.board.controller->Tiles().size());
    tile.LinkChanges(*stray, 4);
    tile.RemoveEntity(Layer::PIECE);
    EXPECT_DEBUG_DEATH(board.Prepare(regions), "a tile changed without marking it");
}

}  // namespace
