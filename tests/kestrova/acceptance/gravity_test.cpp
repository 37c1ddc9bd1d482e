#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/play_fixture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

// A level's own gravity, laid on the tiles before it loads.
struct GravityCase {
    const char* name;
    std::vector<std::string> rows;
    std::function<void(PlayGameController&)> shape;
    int tapX, tapY;
    std::vector<std::string> settled;
};

void Fall(PlayGameController& controller, int x, int y, Direction direction) {
    controller.GetTile(x, y)->SetDropDirections({direction});
}

// Puts a creator on the tile whose one offer, a treasure two tiles wide, its spawn setting always
// allows: it lands over the creator's column and the next one.
void PutTreasureCreator(PlayBoard& board, Tile& tile) {
    auto treasure = host::MakeRef<TreasurePiece>(2, 1);
    auto setting = host::MakeRef<SpawnPieceGlobalSetting>(*board.initializer, treasure);
    setting->parameter = SpawnConditionParameter::Defaults(treasure);
    setting->parameter->minCount = 100;
    board.controller->GlobalSettings().push_back(setting);
    auto creator = host::MakeRef<DefaultCreator>(std::vector<CreatorDetail>{{"treasure", treasure, 1, ""}});
    creator->GetParameter()->creatorSelections = {{treasure, true}};
    tile.RemoveEntity(Layer::CREATOR);
    tile.AddEntity(creator);
    creator->OnCreateAfterLoad(*board.controller, tile);
}

TEST(Gravity, AClearedGroupIsRefilledAlongTheLevelsGravityAndPortals) {
    const std::vector<GravityCase> cases{
        // The bottom of column 0 feeds the top of column 1 through a portal pair; column 1 has
        // no creator of its own, so all its pieces come through.
        {"portal",
         {"C #", "R #", "R B", "G B"},
         [](PlayGameController& c) {
             c.GetTile(0, 0)->AddEntity(host::MakeRef<EntrancePortal>(Direction::DOWN, 1));
             c.GetTile(1, 1)->AddEntity(host::MakeRef<ExitPortal>(Direction::DOWN, 1));
         },
         1,
         0,
         {"C #", "Y #", "Y R", "R G"}},
        // Column 0 falls down into a bottom row that slides to the right.
        {"sideways",
         {"C # #", "B # #", "R G G"},
         [](PlayGameController& c) {
             Fall(c, 0, 0, Direction::RIGHT);
             Fall(c, 1, 0, Direction::RIGHT);
         },
         1,
         0,
         {"C # #", "Y # #", "Y B R"}},
        // A column that falls upwards, fed by a creator at its foot.
        {"upwards",
         {"G B", "G R", "B R", "C #"},
         [](PlayGameController& c) {
             for (int y = 0; y < 4; ++y)
                 Fall(c, 0, y, Direction::UP);
         },
         0,
         2,
         {"B B", "Y R", "Y R", "C #"}},
        // A wall over the middle row of column 0: the blue above it stays where it is, and the
        // cleared tiles below it stay empty.
        {"wall",
         {"C C", "B G", "R G", "R B"},
         [](PlayGameController& c) { c.GetTile(0, 1)->AddEntity(host::MakeRef<TopWall>()); },
         0,
         0,
         {"C C", "B G", ". G", ". B"}},
    };
    for (const auto& c : cases) {
        PlayBoard board(c.rows, {.moves = 5, .creatorCycle = {3}, .beforeLoad = c.shape});
        ASSERT_TRUE(board.Settle()) << c.name;
        ASSERT_EQ(board.Render(), c.rows) << c.name << ": the level starts settled";
        board.Tap(c.tapX, c.tapY);
        ASSERT_TRUE(board.Settle()) << c.name;
        EXPECT_EQ(board.Render(), c.settled) << c.name;
        EXPECT_EQ(board.controller->AllowedMove(), 4) << c.name;
        EXPECT_EQ(board.LockedTiles(), 0) << c.name;
    }
}

// A level may load with a column that has yet to fall: the first move, whatever it taps, lets
// it fall with the columns it clears, as a column a move has just opened. The middle columns,
// capped by blockers, hold no creator, which the board would mark as it puts its cycling one in.
TEST(Gravity, AColumnTheLevelLoadsUnsettledFallsOnTheFirstMove) {
    struct UnsettledCase {
        const char* name;
        std::vector<std::string> rows;
        int tapX, tapY;
        std::vector<std::string> settled;
    };
    const std::vector<UnsettledCase> cases{
        {"a hole under a piece",
         {"C X C", "R G B", "G . B", "R Y G"},
         2,
         1,
         {"C X C", "R . Y", "G G Y", "R Y G"}},
        // A multi-tile piece beside it joins the columns it stands on, not the unsettled one.
        {"beside a multi-tile piece",
         {"C C X C", "Q . G B", ". . . B", "R G B R"},
         3,
         1,
         {"C C X C", "Q . . Y", ". . G Y", "R G B R"}},
    };
    for (const auto& c : cases) {
        PlayBoard board(c.rows, {.moves = 5, .creatorCycle = {3}});
        ASSERT_TRUE(board.Settle()) << c.name;
        ASSERT_EQ(board.Render(), c.rows) << c.name << ": the level starts as it loads";
        board.Tap(c.tapX, c.tapY);
        ASSERT_TRUE(board.Settle()) << c.name;
        EXPECT_EQ(board.Render(), c.settled) << c.name;
        EXPECT_EQ(board.LockedTiles(), 0) << c.name;
    }
}

// The search passes over a settled board find nothing to move; a piece that starts moving where it
// stands (its tile's entities the same as before) must fall on the very next pass.
TEST(Gravity, APieceThatStartsMovingWhereItStandsFallsOnTheNextPass) {
    auto blocker = host::MakeRef<HitReactionMobilityChangeableBlockerPiece>(false, 3);
    PlayBoard board({"C C", "B G", ". G", ". B"},
                    {.creatorCycle = {3}, .beforeLoad = [&](PlayGameController& c) {
                         c.GetTile(0, 2)->RemoveEntity(Layer::PIECE);
                         c.GetTile(0, 2)->AddEntity(blocker);
                     }});
    ASSERT_TRUE(board.Settle());
    auto state = host::MakeRef<PlayGameState>();
    PlayGameState& search = *state;
    search.InitializeAfterLoad(*board.controller);
    for (int pass = 0; pass < 3; ++pass) {
        search.FindDroppableTiles(*board.controller);
        ASSERT_FALSE(search.droppedInLastPass) << "the standing blocker keeps its column's foot empty";
    }
    ASSERT_EQ(board.At(0, 2).Piece(), blocker.Get());

    blocker->SetMatchState(MatchState::READY);
    blocker->Hit(*board.controller, board.At(0, 2), HitType::ABILITY, nullptr);
    ASSERT_TRUE(blocker->CanMove());
    search.FindDroppableTiles(*board.controller);
    EXPECT_TRUE(search.droppedInLastPass);
    for (int pass = 0; pass < 3 && search.droppedInLastPass; ++pass)
        search.FindDroppableTiles(*board.controller);
    EXPECT_EQ(board.At(0, 0).Piece(), blocker.Get());
}

// A search that keeps what it learnt of still columns between passes must leave the board, the
// drop counts and its answer exactly as a search that starts afresh on every pass: each change
// below lands in a column that earlier passes found still.
TEST(Gravity, ASearchThatSkipsStillColumnsMovesAsOneThatWalksEveryPass) {
    using Change = std::function<void(PlayBoard&)>;
    auto empty = [](int x, int y) { return [=](PlayBoard& b) { b.At(x, y).RemoveEntity(Layer::PIECE); }; };
    const Change nothing = [](PlayBoard&) {};
    struct SkipCase {
        const char* name;
        std::vector<std::string> rows;
        bool sideDrops;
        std::vector<Change> changes;  // one before each pass
    };
    const std::vector<SkipCase> cases{
        {"a tile emptied",
         {"C C C", "R G B", "G B R", "B R G"},
         false,
         {nothing, nothing, empty(1, 1), nothing, empty(0, 0), empty(2, 2), nothing}},
        {"a lock held, then let go",
         {"C C C", "R G B", "G B R", "B R G"},
         false,
         {nothing, nothing,
          [](PlayBoard& b) {
              b.At(1, 2).Lock();
              b.At(1, 0).RemoveEntity(Layer::PIECE);
          },
          nothing, [](PlayBoard& b) { b.At(1, 2).Unlock(); }, nothing}},
        {"a wall put over a tile, then taken away",
         {"C C C", "R G B", "G B R", "B R G"},
         false,
         {nothing, nothing,
          [](PlayBoard& b) {
              b.At(2, 1).AddEntity(host::MakeRef<TopWall>());
              b.At(2, 1).RemoveEntity(Layer::PIECE);
          },
          nothing, [](PlayBoard& b) { b.At(2, 1).RemoveEntity(Layer::TOP_WALL); }, nothing}},
        {"a tile closed to pieces",
         {"C C C", "R G B", "G B R", "B R G"},
         false,
         {nothing, nothing,
          [](PlayBoard& b) {
              b.At(0, 1).RemoveEntity(Layer::PIECE);
              b.At(0, 1).SetVisible(false);
              b.At(0, 1).SetCanPassThroughPiece(false);
              b.At(0, 0).RemoveEntity(Layer::PIECE);
          },
          nothing, [](PlayBoard& b) { b.At(0, 1).SetVisible(true); }, nothing}},
        // A multi-tile piece makes every column walk whenever one does: the still ones walk along
        // and must still see their own changes later.
        {"a multi-tile piece on the board",
         {"C C C C", "Q . R G", ". . G B", "R G B R"},
         false,
         {nothing, nothing, empty(2, 1), nothing, nothing, empty(3, 0), nothing, empty(3, 2), nothing,
          empty(0, 0), nothing}},
        // A creator makes a multi-tile piece in a walking column that lands over a still one, and
        // that piece falls over both columns later.
        {"a multi-tile piece made over a still column",
         {"C .", "R .", "G .", "B R"},
         false,
         {nothing, nothing,
          [=](PlayBoard& b) {
              PutTreasureCreator(b, b.At(0, 3));
              empty(0, 2)(b);
          },
          nothing, nothing, empty(0, 1), nothing, nothing}},
        // A blocker caps the middle column: its hole fills from the side once a neighbour refills.
        {"a hole filled from the side",
         {"C C C", "R X B", "G . R", "B R G"},
         true,
         {nothing, nothing, empty(0, 2), nothing, empty(2, 0), empty(1, 0), nothing, nothing}},
    };
    // Rows are listed top first: y counts up from the bottom row.
    for (const auto& c : cases) {
        auto makeSearch = [&]() -> host::Ref<PlayGameState> {
            if (c.sideDrops) return host::MakeRef<Match3PlayGameState>(false);
            return host::MakeRef<PlayGameState>();
        };
        PlayBoard kept(c.rows, {.creatorCycle = {3}});
        PlayBoard fresh(c.rows, {.creatorCycle = {3}});
        ASSERT_TRUE(kept.Settle() && fresh.Settle()) << c.name;
        auto search = makeSearch();
        search->InitializeAfterLoad(*kept.controller);
        for (std::size_t pass = 0; pass < c.changes.size(); ++pass) {
            c.changes[pass](kept);
            c.changes[pass](fresh);
            search->FindDroppableTiles(*kept.controller);
            auto once = makeSearch();
            once->InitializeAfterLoad(*fresh.controller);
            once->FindDroppableTiles(*fresh.controller);
            ASSERT_EQ(kept.Render(), fresh.Render()) << c.name << ", pass " << pass;
            EXPECT_EQ(search->droppedInLastPass, once->droppedInLastPass) << c.name << ", pass " << pass;
            for (const auto& tile : fresh.controller->Tiles())
                if (tile)
                    EXPECT_EQ(kept.At(tile->X(), tile->Y()).DropCount(), tile->DropCount())
                        << c.name << ", pass " << pass << ", tile " << tile->X() << "," << tile->Y();
        }
    }
}

// A reverse-gravity panel turns its tile's gravity when it is placed; once it leaves, however it
// goes, the tile falls the level's way again and its column refills like one that never had it.
TEST(Gravity, ATileWhosePanelLeavesFallsTheLevelsWayAgain) {
    const std::vector<std::pair<const char*, std::function<void(Tile&)>>> ways{
        {"destroyed", [](Tile& tile) { tile.DestroyEntityForce(Layer::PANEL); }},
        {"taken off its layer", [](Tile& tile) { tile.RemoveEntity(Layer::PANEL); }},
        // A belt takes whatever rides on the tile; the piece is set back, the panel rides on.
        {"carried off by a conveyor",
         [](Tile& tile) {
             for (const auto& entity : tile.DetachCanMoveOnConveyorEntities())
                 if (entity->GetLayer() != Layer::PANEL) tile.AddOrUpdateEntity(entity);
         }},
    };
    const std::vector<std::string> rows{"C C", "R G", "G B", "B R"};
    for (const auto& [way, leave] : ways) {
        PlayBoard panelled(rows, {.creatorCycle = {3}});
        PlayBoard plain(rows, {.creatorCycle = {3}});
        ASSERT_TRUE(panelled.Settle() && plain.Settle()) << way;
        // Placed as the filling ability places it, which then starts the states afresh.
        panelled.At(0, 1).SetEntity(host::MakeRef<ReverseGravityPanel>(), false, false);
        auto search = host::MakeRef<PlayGameState>();
        search->InitializeAfterLoad(*panelled.controller);
        search->FindDroppableTiles(*panelled.controller);
        ASSERT_TRUE(panelled.At(0, 1).IsReverseGravity()) << way;

        leave(panelled.At(0, 1));
        ASSERT_FALSE(panelled.At(0, 1).IsReverseGravity()) << way;
        auto once = host::MakeRef<PlayGameState>();
        once->InitializeAfterLoad(*plain.controller);
        panelled.At(0, 0).RemoveEntity(Layer::PIECE);
        plain.At(0, 0).RemoveEntity(Layer::PIECE);
        for (int pass = 0; pass < 4; ++pass) {
            search->FindDroppableTiles(*panelled.controller);
            once->FindDroppableTiles(*plain.controller);
        }
        EXPECT_EQ(panelled.Render(), plain.Render()) << way;
        EXPECT_EQ(panelled.Render()[3], "G R") << way << ": the column's foot is filled";
    }
}

// A panel that a conveyor brings turns the tile's gravity as one placed there does.
TEST(Gravity, ATileAPanelRidesOntoFallsThePanelsWay) {
    const std::vector<std::string> rows{"C C", "R G", "G B", "B R"};
    PlayBoard delivered(rows, {.creatorCycle = {3}});
    PlayBoard placed(rows, {.creatorCycle = {3}});
    ASSERT_TRUE(delivered.Settle() && placed.Settle());
    std::vector<host::Ref<PlayGameState>> searches;
    for (PlayBoard* board : {&delivered, &placed}) {
        searches.push_back(host::MakeRef<PlayGameState>());
        searches.back()->InitializeAfterLoad(*board->controller);
        searches.back()->FindDroppableTiles(*board->controller);  // the gravity lists are worked out
    }

    delivered.At(0, 1).AddOrUpdateEntities({host::MakeRef<ReverseGravityPanel>()});
    placed.At(0, 1).SetEntity(host::MakeRef<ReverseGravityPanel>(), false, false);
    ASSERT_TRUE(delivered.At(0, 1).IsReverseGravity());
    delivered.At(0, 0).RemoveEntity(Layer::PIECE);
    placed.At(0, 0).RemoveEntity(Layer::PIECE);
    for (int pass = 0; pass < 4; ++pass) {
        searches[0]->FindDroppableTiles(*delivered.controller);
        searches[1]->FindDroppableTiles(*placed.controller);
    }
    EXPECT_EQ(delivered.Render(), placed.Render());
}

}  // namespace
