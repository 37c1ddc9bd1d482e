/*
 * Checks the record a board keeps of its changed tiles by changing tiles and comparing the places
 * the record then names. A place is y * width + x with row 0 at the bottom, so on a board two wide
 * (0,1) is place 2. A reader joins the record with its first Take, which answers "all"; a later
 * Take hands over that reader's own marks and empties them, so the tests take once before the
 * change they measure. The changing, busy, resisting, unready and ungrouped lists are read from
 * the record itself and follow the state of the tiles, whoever has taken marks.
 */
#include "kestrova/model/tile_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "kestrova/model/hit_pipeline.h"
#include "kestrova/rules/color_groups.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/same_match.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// Drops the `all` flag: a take that answers every tile has to be checked through marks.all, as the
// list alone does not tell it from an ordinary take.
std::vector<std::uint32_t> Listed(TileChanges::Reader::Marks marks) {
    return {marks.tiles.begin(), marks.tiles.end()};
}

// The walk goes in ascending place order whatever the order of the Set calls, so lists made here
// are compared without Sorted.
std::vector<std::uint32_t> Listed(const PlaceSet& places) {
    return {places.begin(), places.end()};
}

// Used where the order of a list is not part of what a test claims. It sorts its own copy, so the
// record's list stays as it was.
std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> places) {
    std::sort(places.begin(), places.end());
    return places;
}

// One change to a tile, and whether it should show.
struct ChangeCase {
    // Printed when a check fails, as the cases share one loop and the line number alone would not
    // tell them apart.
    const char* what;
    // Run once, in array order, on the tile as the case before left it. Moving or dropping a case
    // changes what the later ones start from.
    std::function<void()> change;
    // True when the list under test should hold exactly place 1 after the change, false when it
    // should be empty.
    bool shows;
};

TEST(PlaceSet, ItIsEmptyExactlyWhenNoWordHoldsAPlace) {
    // Three words: a place comes and goes in each, twice over, and a walk or a clear takes off all.
    PlaceSet places(130);
    // Checks empty() beside the walk, since a set could list the right places and still answer
    // wrongly whether it holds any.
    const auto expectHolds = [&](const std::vector<std::uint32_t>& held, const char* what) {
        EXPECT_EQ(Listed(places), held) << what;
        EXPECT_EQ(places.empty(), held.empty()) << what;
    };
    expectHolds({}, "made");
    places.Set(70, true);
    // Setting a place twice must count once. If it counted twice, the single unset of 70 below
    // would leave the set claiming to hold something after the last word is let go.
    places.Set(70, true);
    expectHolds({70}, "listed twice");
    places.Set(3, true);
    places.Set(129, true);
    // Place 70 is alone in the second word (64 to 127), so this empties that word while the first
    // and third still hold 3 and 129.
    places.Set(70, false);
    expectHolds({3, 129}, "its word let go");
    // The second word is already empty here. Unsetting 70 again, or 64 which was never set, must
    // not count the word as let go once more, or the set could look empty while 3 and 129 are in
    // it.
    places.Set(70, false);
    places.Set(64, false);
    expectHolds({3, 129}, "unlisted again, and one never listed");
    places.Set(3, false);
    places.Set(129, false);
    expectHolds({}, "every word let go");

    for (const std::uint32_t place : {1u, 2u, 65u, 128u})
        places.Set(place, true);
    // One walk meets the three outcomes a word can have: the first loses 1 and keeps 2, the second
    // loses its lone 65, and the third keeps 128 untouched.
    places.KeepWhere([](std::uint32_t place) { return place == 2 || place == 128; });
    expectHolds({2, 128}, "a walk kept two");
    places.KeepWhere([](std::uint32_t) { return false; });
    expectHolds({}, "a walk kept none");
    // The predicate must not be called on an empty set. ADD_FAILURE does not leave the lambda, so
    // it still needs a value to return.
    places.KeepWhere([](std::uint32_t) -> bool {
        ADD_FAILURE() << "an empty set walked";
        return true;
    });
    places.Set(66, true);
    places.clear();
    expectHolds({}, "cleared");
    // Clearing what is already empty must leave the set usable, which the Set of place 0 after it
    // shows.
    places.clear();
    places.Set(0, true);
    expectHolds({0}, "listed after two clears");
}

TEST(TileChanges, EachChangeTheRulesReadMarksTheTileOnce) {
    auto board = Board::Build({"R . X", ". . ."});
    TileChanges& changes = *board.controller->Changes();
    TileChanges::Reader reader;
    EXPECT_TRUE(reader.Take(changes).all);  // a reader new to the record reads every tile

    // Place 1 on this board three wide, the one place the cases below expect.
    Tile& tile = board.At(1, 0);
    // The order matters: the piece removed is the one just placed, and the unlock needs the lock
    // before it because unlocking a free counter throws. Drop locking and unlocking are two
    // changes between takes and still give one mark. A write that changes nothing, such as hiding
    // a hidden tile, gives none, and neither do the fly-away lock and the checked mark.
    const ChangeCase cases[] = {
        {"a piece placed", [&] { tile.AddEntity(host::MakeRef<test::TestPiece>(ColorIndex(1))); }, true},
        {"its piece removed", [&] { tile.RemoveEntity(Layer::PIECE); }, true},
        {"locked", [&] { tile.Lock(); }, true},
        {"unlocked", [&] { tile.Unlock(); }, true},
        {"drop locked and unlocked", [&] { tile.LockDrop(), tile.UnlockDrop(); }, true},
        {"hidden", [&] { tile.SetVisible(false); }, true},
        {"hidden again", [&] { tile.SetVisible(false); }, false},
        {"closed to passing pieces", [&] { tile.SetCanPassThroughPiece(false); }, true},
        {"given another gravity", [&] { tile.SetDropDirections({Direction::LEFT}); }, true},
        {"its gravity caches cleared", [&] { tile.ClearGravityCaches(); }, true},
        {"fly-away locked", [&] { tile.LockFlyAway(), tile.UnlockFlyAway(); }, false},
        {"checked", [&] { tile.SetChecked(true); }, false},
    };
    for (const ChangeCase& c : cases) {
        c.change();
        // Taking after every case empties the reader's marks, so a mark seen here comes from this
        // case and not from an earlier one.
        const auto marks = reader.Take(changes);
        EXPECT_FALSE(marks.all) << c.what;
        EXPECT_EQ(Listed(marks), c.shows ? std::vector<std::uint32_t>{1} : std::vector<std::uint32_t>{})
            << c.what;
    }

    // Two tiles, one of them twice: each listed once, in the order they first changed.
    board.At(2, 1).Lock();
    // The first tile locked is place 1 * 3 + 2 = 5 and this one is place 3. The unlock that
    // follows finds 5 already marked and must neither repeat it nor move it behind 3.
    board.At(0, 1).Lock();
    board.At(2, 1).Unlock();
    EXPECT_EQ(Listed(reader.Take(changes)), (std::vector<std::uint32_t>{5, 3}));
    EXPECT_TRUE(reader.Take(changes).tiles.empty());
}

TEST(TileChanges, ReadersTakeTheirOwnMarksAndACopyStartsAfresh) {
    auto board = Board::Build({"R G", "B Y"});
    TileChanges& changes = *board.controller->Changes();
    TileChanges::Reader first;
    TileChanges::Reader second;
    first.Take(changes);
    second.Take(changes);

    board.At(0, 0).Lock();
    EXPECT_EQ(Listed(first.Take(changes)), std::vector<std::uint32_t>{0});
    board.At(1, 1).Lock();
    EXPECT_EQ(Listed(first.Take(changes)), std::vector<std::uint32_t>{3});
    // The second reader has not taken since both changes, so it still has both marks although the
    // first reader took them one at a time.
    EXPECT_EQ(Listed(second.Take(changes)), (std::vector<std::uint32_t>{0, 3}));

    // The copy does not share the room of the reader it was made from: it joins on its own first
    // take and so answers every tile, while `first` keeps its place in the record.
    TileChanges::Reader copy = first;
    EXPECT_TRUE(copy.Take(changes).all);
    board.At(1, 0).Lock();
    EXPECT_EQ(Listed(copy.Take(changes)), std::vector<std::uint32_t>{1});
    EXPECT_EQ(Listed(first.Take(changes)), std::vector<std::uint32_t>{1});

    // A reader that leaves gives its room back: as many as the record holds can join after it.
    second = TileChanges::Reader();
    // Two rooms are in use, by `first` and `copy`, so this many readers fill the record exactly.
    // If `second` had not given its room back, the last of them would find none and its list below
    // would not be the single place 2.
    std::vector<TileChanges::Reader> more(TileChanges::kMaxReaders - 2);
    for (auto& reader : more)
        EXPECT_TRUE(reader.Take(changes).all);
    board.At(0, 1).Lock();
    EXPECT_EQ(Listed(more.back().Take(changes)), std::vector<std::uint32_t>{2});
    // One more finds no room and reads every tile, every time.
    TileChanges::Reader over;
    over.Take(changes);
    // The first take of any reader answers every tile, so it is this second one that shows the
    // reader never got a room.
    EXPECT_TRUE(over.Take(changes).all);
}

TEST(TileChanges, AReaderThatLooksAwayMissesOnlyWhatChangesMeanwhileAndKeepsItsRoom) {
    auto board = Board::Build({"R G", "B Y"});
    TileChanges& changes = *board.controller->Changes();
    TileChanges::Reader away;
    TileChanges::Reader other;
    away.Take(changes);
    other.Take(changes);

    board.At(0, 0).Lock();
    // The mark of place 0 was made before the reader looked away and must still be there when it
    // listens again; place 3, locked in between, must be missed by this reader and by no other.
    away.Listen(changes, false);
    board.At(1, 1).Lock();
    away.Listen(changes, true);
    board.At(1, 0).Lock();
    EXPECT_EQ(Sorted(Listed(away.Take(changes))), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(Sorted(Listed(other.Take(changes))), (std::vector<std::uint32_t>{0, 1, 3}));

    // While it looks away its room stays its own: readers that join take the others.
    away.Listen(changes, false);
    // Both `away` and `other` hold a room, though one of them is not listening. Filling the
    // remaining rooms and then trying one more reader proves that the silent room was not handed
    // out.
    std::vector<TileChanges::Reader> more(TileChanges::kMaxReaders - 2);
    for (auto& reader : more)
        EXPECT_TRUE(reader.Take(changes).all);
    TileChanges::Reader over;
    over.Take(changes);
    EXPECT_TRUE(over.Take(changes).all);
    // Had its room been lost or reused, the reader would not get exactly place 2 from the next
    // change. Its earlier marks were taken above, so nothing older can mix in.
    away.Listen(changes, true);
    board.At(0, 1).Lock();
    EXPECT_EQ(Listed(away.Take(changes)), std::vector<std::uint32_t>{2});
    EXPECT_EQ(Listed(more.back().Take(changes)), std::vector<std::uint32_t>{2});
}

TEST(TileChanges, TheChangingListFollowsTheEntitiesThatChangeByTheirState) {
    // The 2x2 blocker covers (0,0)-(1,1). It takes another place only as it moves onto other
    // tiles, which marks them: its tiles are known by their keys, not listed as changing.
    auto board = Board::Build({"Q . R", ". . G"});
    TileChanges& changes = *board.controller->Changes();
    // Collects the places whose key has the multi-tile bit. Next answers the first such place at
    // or after the one given, so the search goes on from at + 1; starting again from `at` would
    // find the same place for ever.
    const auto holdingRects = [&] {
        std::vector<std::uint32_t> places;
        for (std::size_t at = changes.Keys().Next(TileChanges::kMultiTile, 0); at != PlaceKeys::kNone;
             at = changes.Keys().Next(TileChanges::kMultiTile, at + 1))
            places.push_back(static_cast<std::uint32_t>(at));
        return places;
    };
    // On a board three wide the blocker's four tiles are 0 and 1 in the bottom row and 3 and 4 in
    // the row above.
    EXPECT_EQ(holdingRects(), (std::vector<std::uint32_t>{0, 1, 3, 4}));
    EXPECT_TRUE(changes.Changing().empty());

    // Fetched before the removals, since (0,0) no longer leads to the blocker after the first of
    // them. The tile at (1,1) is left holding it, hence place 4 below.
    Entity* rect = board.At(0, 0).Piece();
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}})
        board.At(x, y).RemoveEntity(rect);
    EXPECT_EQ(holdingRects(), std::vector<std::uint32_t>{4});
    EXPECT_TRUE(changes.Changing().empty());

    // Hidden entities keep a tile on the list until they come back.
    Tile& hiding = board.At(2, 0);
    auto piece = host::MakeRef<test::TestPiece>(ColorIndex(2));
    // The tile already holds the green piece of the bottom row, and AddEntity throws on a taken
    // layer, so the new piece has to replace it.
    hiding.AddOrUpdateEntity(piece);
    hiding.HideEntities(*board.controller);
    EXPECT_TRUE(changes.IsChanging(2));
    hiding.RestoreEntities(*board.controller);
    EXPECT_FALSE(changes.IsChanging(2));
}

TEST(TileChanges, TheBusyListFollowsTheLocksAndTheCheckedMark) {
    auto board = Board::Build({"R G", "B Y"});
    TileChanges& changes = *board.controller->Changes();
    // A checked tile counts as busy, so the marks are cleared first and what is listed later comes
    // from the cases alone.
    for (const auto& tile : board.controller->Tiles())
        tile->SetChecked(false);
    EXPECT_TRUE(changes.Busy().empty());

    Tile& tile = board.At(1, 0);
    // A tile is busy while it is locked, drop locked, fly-away locked or checked, and leaves the
    // list when the last of these ends. The general and drop unlocks set the checked mark, so the
    // tile stays listed until that is cleared too; the fly-away unlock sets no mark and takes the
    // tile off at once.
    const ChangeCase cases[] = {
        {"locked", [&] { tile.Lock(); }, true},
        {"drop locked as well", [&] { tile.LockDrop(); }, true},
        {"unlocked, which checks it", [&] { tile.Unlock(); }, true},
        {"its mark cleared while drop locked", [&] { tile.SetChecked(false); }, true},
        {"drop unlocked, which checks it", [&] { tile.UnlockDrop(); }, true},
        {"its mark cleared", [&] { tile.SetChecked(false); }, false},
        {"fly-away locked", [&] { tile.LockFlyAway(); }, true},
        {"fly-away unlocked", [&] { tile.UnlockFlyAway(); }, false},
        {"a piece placed with events", [&] { tile.SetEntity(host::MakeRef<test::TestPiece>(ColorIndex(1))); },
         true},
    };
    for (const ChangeCase& c : cases) {
        c.change();
        EXPECT_EQ(Listed(changes.Busy()),
                  c.shows ? std::vector<std::uint32_t>{1} : std::vector<std::uint32_t>{})
            << c.what;
        // Compares the list with the state of every tile, which would also show a wrong entry
        // outside the one tile the cases change.
        EXPECT_TRUE(BusyTilesListed(board.controller->Tiles(), changes)) << c.what;
    }
    // Busyness marks nothing for the readers, and the check tells a record that lists another
    // board's busy tiles.
    TileChanges::Reader reader;
    reader.Take(changes);
    // The last case left the tile checked, so this really takes it off the busy list, and the
    // reader must still hear nothing.
    tile.SetChecked(false);
    EXPECT_TRUE(reader.Take(changes).tiles.empty());
    auto other = Board::Build({"R G", "B Y"});
    other.At(0, 0).Lock();
    // No tile of the first board is busy by now, while the other board's record lists its place 0,
    // so the two cannot agree.
    EXPECT_FALSE(BusyTilesListed(board.controller->Tiles(), *other.controller->Changes()));
}

TEST(TileChanges, ThePlayStatesResetOfTheMarksKeepsListedOnlyTheTilesStillLocked) {
    // Nine by eight: the busy places run over two words of the list.
    auto board =
        Board::Build({"R G B Y R G B Y R", "G B Y R G B Y R G", "R G B Y R G B Y R", "G B Y R G B Y R G",
                      "R G B Y R G B Y R", "G B Y R G B Y R G", "R G B Y R G B Y R", "G B Y R G B Y R G"});
    TileChanges& changes = *board.controller->Changes();
    const TileList& tiles = board.controller->Tiles();
    for (const auto& tile : tiles)
        tile->SetChecked(false);
    // Places 63 and 64 lie on either side of the border between two words. Of the six, 0, 63 and
    // 71 are merely checked and should go with the reset; 5, 64 and 70 also get a lock, each of a
    // different kind, and should stay.
    const std::uint32_t checked[] = {0, 5, 63, 64, 70, 71};
    for (const std::uint32_t place : checked)
        tiles[place]->SetChecked(true);
    tiles[5]->Lock();
    tiles[64]->LockDrop();
    tiles[70]->LockFlyAway();

    SameMatchPlayGameState state;
    // Called for its reset of the checked marks, which has to update the busy list along with the
    // tiles.
    state.FindMatch(*board.controller);
    for (const auto& tile : tiles)
        EXPECT_FALSE(tile->IsChecked()) << tile->X() << "," << tile->Y();
    EXPECT_EQ(Listed(changes.Busy()), (std::vector<std::uint32_t>{5, 64, 70}));
    EXPECT_TRUE(BusyTilesListed(tiles, changes));
    // A tile taken off the list as it was reset comes back with its next mark.
    tiles[63]->SetChecked(true);
    EXPECT_EQ(Listed(changes.Busy()), (std::vector<std::uint32_t>{5, 63, 64, 70}));
}

TEST(TileChanges, TheResistingListFollowsTheAbilitiesATileResists) {
    auto board = Board::Build({"R G", "B Y"});
    TileChanges& changes = *board.controller->Changes();
    EXPECT_TRUE(changes.Resisting().empty());

    Tile& tile = board.At(1, 0);
    const auto first = host::MakeRef<test::TestAbility>();
    const auto second = host::MakeRef<test::TestAbility>();
    const auto third = host::MakeRef<test::TestAbility>();
    // The tile is listed while it resists at least one ability, so letting go of the first and the
    // third keeps it on the list and letting go of the second takes it off. A null ability adds no
    // resistance and must not list the tile.
    const ChangeCase cases[] = {
        {"hit by an ability", [&] { tile.AddResistanceFromAbility(first.Get()); }, true},
        {"hit by another", [&] { tile.AddResistanceFromAbility(second.Get()); }, true},
        {"hit by a third, past what the tile keeps inside",
         [&] { tile.AddResistanceFromAbility(third.Get()); }, true},
        {"the first let go", [&] { tile.RemoveResistanceFromAbility(first.Get()); }, true},
        {"the third let go", [&] { tile.RemoveResistanceFromAbility(third.Get()); }, true},
        {"the second let go", [&] { tile.RemoveResistanceFromAbility(second.Get()); }, false},
        {"all three again",
         [&] {
             // The first ability is added twice, so the clear that follows must also cover a
             // repeated one.
             for (const auto& ability : {first, second, third, first})
                 tile.AddResistanceFromAbility(ability.Get());
         },
         true},
        {"every ability let go at once", [&] { tile.ClearAbilityResistance(); }, false},
        {"hit by no ability", [&] { tile.AddResistanceFromAbility(nullptr); }, false},
        {"hit again", [&] { tile.AddResistanceFromAbility(first.Get()); }, true},
        {"every ability let go", [&] { tile.ClearAbilityResistance(); }, false},
        {"hit once more", [&] { tile.AddResistanceFromAbility(second.Get()); }, true},
        {"its contents let go", [&] { tile.ReleaseContents(); }, false},
    };
    for (const ChangeCase& c : cases) {
        c.change();
        EXPECT_EQ(Listed(changes.Resisting()),
                  c.shows ? std::vector<std::uint32_t>{1} : std::vector<std::uint32_t>{})
            << c.what;
        EXPECT_TRUE(ResistingTilesListed(board.controller->Tiles(), changes)) << c.what;
    }

    // Past the two abilities a tile keeps inside, it still tells which it resists.
    for (const auto& ability : {first, second, third})
        tile.AddResistanceFromAbility(ability.Get());
    // Removes one of the abilities kept inside the tile while a third is kept beyond them. The
    // look-ups below show that neither of the remaining two gets lost.
    tile.RemoveResistanceFromAbility(first.Get());
    EXPECT_FALSE(tile.HasResistanceFromAbility(first.Get()));
    EXPECT_TRUE(tile.HasResistanceFromAbility(second.Get()));
    EXPECT_TRUE(tile.HasResistanceFromAbility(third.Get()));
    tile.ClearAbilityResistance();

    // The end of a turn lets go of what the listed tiles resist, and of nothing else.
    board.At(0, 1).AddResistanceFromAbility(first.Get());
    board.At(1, 1).AddResistanceFromAbility(second.Get());
    EXPECT_EQ(Listed(changes.Resisting()), (std::vector<std::uint32_t>{2, 3}));  // in board order
    ReadyGameState ready;
    // Entering the ready state is what lets go of the resistances here; the tiles are not cleared
    // directly.
    ready.Initialize(*board.controller);
    EXPECT_TRUE(changes.Resisting().empty());
    // The test's own reference should be the last one left. A higher count would mean that a tile
    // left the list but still held its ability.
    EXPECT_EQ(first->RefCount(), 1u);
    EXPECT_EQ(second->RefCount(), 1u);
    EXPECT_EQ(third->RefCount(), 1u);
}

TEST(TileChanges, TheUnreadyListHoldsTheTilesOfEntitiesNotReadyUntilThePlayStateResetsThem) {
    auto board = Board::Build({"R X3 G", ". . ."});
    IPlayGameController& controller = *board.controller;
    TileChanges& changes = *controller.Changes();
    EXPECT_TRUE(changes.Unready().empty());

    // A hit that the blocker takes leaves it hit; a piece that comes while hit lists its tile too.
    const auto blocked =
        std::find_if(controller.Tiles().begin(), controller.Tiles().end(),
                     [](const auto& tile) { return tile->HasEntity(EntityIndex::FIXED_BLOCKER_PIECE); });
    // Stops the test before the end iterator would be dereferenced.
    ASSERT_NE(blocked, controller.Tiles().end());
    Tile& blockerTile = **blocked;
    Entity& blocker = *blockerTile.Piece();
    EXPECT_TRUE(play_tile::HitEntity(blockerTile, controller, blocker, HitType::MATCH, nullptr).changed);
    EXPECT_EQ(blocker.GetMatchState(), MatchState::HIT);
    const auto empty = std::find_if(controller.Tiles().begin(), controller.Tiles().end(),
                                    [](const auto& tile) { return !tile->Piece(); });
    ASSERT_NE(empty, controller.Tiles().end());
    const auto piece = host::MakeRef<test::TestPiece>(ColorIndex(1));
    // Set before the piece stands on any tile, so it must be the placing that lists the tile and
    // not the change of state.
    piece->SetMatchState(MatchState::HIT);
    (*empty)->AddEntity(piece);
    const auto placeOf = [&](const Tile& tile) { return static_cast<std::uint32_t>(tile.Index()); };
    // The blocker stands at place 4 and the first tile without a piece is place 0. Both sides are
    // sorted because the order of this list is not being tested.
    EXPECT_EQ(Sorted(changes.Unready()), Sorted({placeOf(blockerTile), placeOf(**empty)}));

    // The play state sets them ready as it starts, and nothing is listed after.
    const auto play = host::MakeRef<SameMatchPlayGameState>();
    WaitUpdateParam wait;
    play->OnEnterState(controller, &wait);
    EXPECT_EQ(blocker.GetMatchState(), MatchState::READY);
    EXPECT_EQ(piece->GetMatchState(), MatchState::READY);
    EXPECT_TRUE(changes.Unready().empty());
}

TEST(TileChanges, ATileThatLeavesAGroupOfTheWholeBoardIsListedForTheRegroupAlone) {
    auto board = Board::Build({"R R G"});
    IPlayGameController& controller = *board.controller;
    TileChanges& changes = *controller.Changes();
    RegroupPlayingTiles(controller);
    TileChanges::Reader reader;
    reader.Take(changes);
    // The first take joins the record and answers every tile; this one leaves the reader with
    // nothing pending, so a mark found later comes from the search.
    reader.Take(changes);

    // A tile's own search gives both red tiles a new group: the regroup alone hears of it.
    board.At(0, 0).FindColorConnectedTiles(true);
    EXPECT_EQ(Sorted(changes.Ungrouped()), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_TRUE(reader.Take(changes).tiles.empty());
    EXPECT_FALSE(controller.Groups().StandRegrouped(controller));

    RegroupPlayingTiles(controller);
    EXPECT_TRUE(changes.Ungrouped().empty());
    EXPECT_TRUE(controller.Groups().StandRegrouped(controller));
    EXPECT_TRUE(board.At(0, 0).CachedColorConnectedTiles()->wholeBoard);
    EXPECT_TRUE(GroupsMatchRebuild(controller));
}

TEST(TileChanges, ATileTheBoardLetGoMarksNothingThere) {
    auto board = Board::Build({"R G", "B Y"});
    // Keeps the tile alive after the board has dropped it, first by loading again and then by
    // going away itself.
    host::Ref<Tile> kept(&board.At(1, 1));
    TileChanges::Reader reader;
    reader.Take(*board.controller->Changes());

    // A clone wires copies of its own, with a record of its own.
    host::Ref<IPlayGameController> clone = board.controller->Clone();
    ASSERT_NE(clone->Changes(), board.controller->Changes());
    // Tile 0 of the clone has the same place as tile 0 of the original. If the copies were still
    // linked to the old record, the lock would show up there.
    clone->Tiles()[0]->Lock();
    EXPECT_TRUE(reader.Take(*board.controller->Changes()).tiles.empty());

    // The board loads again: its old tiles no longer reach it, nor its passes the old record.
    Board::Fill(*board.controller, {"R G", "B Y"});
    EXPECT_TRUE(reader.Take(*board.controller->Changes()).all);
    kept->Lock();
    EXPECT_TRUE(reader.Take(*board.controller->Changes()).tiles.empty());

    // A tile that outlives its board may still be changed.
    board.controller.Reset();
    // The lock taken above makes this unlock legal. With the board gone, the tile has no record
    // left to mark and must not reach for one.
    kept->Unlock();
    kept->AddEntity(host::MakeRef<test::TestSpread>());
}

}  // namespace

TEST(TileChanges, APiecesColourMarksOnlyTheTileThatHoldsItNow) {
    auto board = Board::Build({"R G", ". ."});
    TileChanges& changes = *board.controller->Changes();
    TileChanges::Reader reader;
    reader.Take(changes);
    const host::Ref<Entity> piece = host::RefOf(board.At(0, 1).Piece());
    IColor& colour = *piece->AsColor();
    // Takes first to throw away marks left by moving the piece, then switches between colours 1
    // and 2 so that every call is a real change, and returns what the new colour alone marked. The
    // red piece starts at colour 0 and so goes to 1, then 2, then 1 again.
    const auto recoloured = [&] {
        reader.Take(changes);
        colour.SetColor(colour.GetColor() == ColorIndex(1) ? ColorIndex(2) : ColorIndex(1));
        return Listed(reader.Take(changes));
    };
    using Places = std::vector<std::uint32_t>;
    EXPECT_EQ(recoloured(), Places{2});

    board.At(0, 1).MoveEntityTo(piece, board.At(0, 0));
    EXPECT_EQ(recoloured(), Places{0}) << "moved down";
    board.At(0, 0).MovePieceTo(board.At(1, 0));
    EXPECT_EQ(recoloured(), Places{1}) << "landed beside";
    // The reference held above keeps the piece alive off the board, so its colour can still change
    // with no tile to mark.
    board.At(1, 0).RemoveEntity(Layer::PIECE);
    EXPECT_EQ(recoloured(), Places{}) << "taken off";

    // A tile that goes away while it holds the piece leaves it naming none.
    auto loose = host::MakeRef<Tile>(nullptr, 0, 0);
    // The place comes from the link and not from the tile's position: the tile says (0,0), yet a
    // change of colour must mark place 3.
    loose->LinkChanges(changes, 3);
    loose->AddEntity(piece);
    EXPECT_EQ(recoloured(), Places{3}) << "on a loose tile";
    // Drops the last reference to the tile while the piece lives on. The piece must forget its
    // tile here, or the next change of colour would go through a destroyed one.
    loose.Reset();
    EXPECT_EQ(recoloured(), Places{}) << "its tile gone";
}
