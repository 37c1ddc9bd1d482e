/*
 * Checks that the board's index of tiles by trait stays correct while entities come and go, even
 * in the middle of a walk. Boards are built from text, trait-carrying entities are placed, and the
 * visited tiles are compared by index, x + y * width. The last test goes through the rules'
 * validation pass, whose callback changes the board under it.
 */
#include "kestrova/model/tile_trait_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kestrova/rules/same_match.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// An entity of the cover layer that validates itself; what it does then is up to the test.
class Watcher : public test::PlainEntity<Watcher>, public IValidateEntity {
  public:
    explicit Watcher(std::function<void()> onValidate = {}) : PlainEntity(EntityIndex::NONE) {
        layer_ = Layer::COVER;
        // Set at construction, so the entity already carries the trait when a tile receives it.
        AddTrait(EntityTrait::ValidatesItself);
        onValidate_ = std::move(onValidate);
    }
    void Validate(Tile&, IPlayGameController&) override {
        if (onValidate_) onValidate_();
    }

  private:
    std::function<void()> onValidate_;
};

constexpr TileTraitIndex::Keys kWatched = TileTraitIndex::Of(EntityTrait::ValidatesItself);

std::vector<int> Walk(Board& board, TileTraitIndex::Keys keys, const std::function<void(Tile&)>& step = {}) {
    std::vector<int> visited;
    board.controller->TraitIndex().ForEach(*board.controller, keys, [&](Tile& tile) {
        // Recorded before step runs, so a tile counts as visited whatever step then does to it.
        visited.push_back(tile.Index());
        if (step) step(tile);
    });
    return visited;
}

TEST(TileTraitIndex, AWalkVisitsTheHoldersInBoardOrderAndFollowsChangesOnTheWay) {
    auto board = Board::Build({"R . G", ". Q .", "B . ."});
    board.At(2, 2).AddEntity(host::MakeRef<Watcher>());
    board.At(1, 0).AddEntity(host::MakeRef<Watcher>());
    EXPECT_EQ(Walk(board, kWatched), (std::vector<int>{1, 8}));
    // The 2x2 blocker is indexed on each of its tiles.
    EXPECT_EQ(Walk(board, TileTraitIndex::kMultiTile), (std::vector<int>{1, 2, 4, 5}));
    // Tile 1 holds both a Watcher and part of the blocker, yet the combined keys visit it once.
    EXPECT_EQ(Walk(board, kWatched | TileTraitIndex::kMultiTile), (std::vector<int>{1, 2, 4, 5, 8}));

    // At the first, one is placed behind the walk and one ahead of it, and the last leaves: the
    // walk goes on to the one ahead only; the next walk finds all that stand.
    const auto changeOnTheWay = [&](Tile& tile) {
        if (tile.Index() != 1) return;
        // With a width of 3, (0, 0) is tile 0, already passed, (0, 2) is tile 6, still to come,
        // and (2, 2) is tile 8.
        board.At(0, 0).AddEntity(host::MakeRef<Watcher>());
        board.At(0, 2).AddEntity(host::MakeRef<Watcher>());
        board.At(2, 2).RemoveEntity(Layer::COVER);
    };
    EXPECT_EQ(Walk(board, kWatched, changeOnTheWay), (std::vector<int>{1, 6}));
    EXPECT_EQ(Walk(board, kWatched), (std::vector<int>{0, 1, 6}));
    EXPECT_EQ(Walk(board, TileTraitIndex::Of(EntityTrait::HearsDestruction)), std::vector<int>{});
}

TEST(TileTraitIndex, ACloneKeepsAnIndexOfItsOwnTiles) {
    auto board = Board::Build({"R G", "B Y"});
    board.At(1, 1).AddEntity(host::MakeRef<Watcher>());
    EXPECT_EQ(Walk(board, kWatched), (std::vector<int>{3}));
    auto clone = board.controller->Clone();
    clone->GetTile(1, 1)->RemoveEntity(Layer::COVER);
    clone->GetTile(0, 0)->AddEntity(host::MakeRef<Watcher>());
    std::vector<Tile*> visited;
    clone->TraitIndex().ForEach(*clone, kWatched, [&](Tile& tile) { visited.push_back(&tile); });
    // Pointers are compared because an index could not tell the clone's tile 0 from the
    // original's.
    EXPECT_EQ(visited, (std::vector<Tile*>{clone->GetTile(0, 0)}));
    EXPECT_EQ(Walk(board, kWatched), (std::vector<int>{3}));
}

TEST(TileTraitIndex, ValidationReachesATileGivenAValidatorFurtherOn) {
    auto board = Board::Build({". . .", ". . ."});
    std::vector<int> validated;
    // place is copied because the parameter is gone by the time the callback runs; validated
    // outlives the pass, so a reference will do.
    const auto note = [&](int place) { return [&validated, place] { validated.push_back(place); }; };
    board.At(2, 1).AddEntity(host::MakeRef<Watcher>(note(5)));
    board.At(0, 0).AddEntity(host::MakeRef<Watcher>([&] {
        validated.push_back(0);
        // Tile 4 lies between the running 0 and the waiting 5, so the same pass must take it, and
        // in that order.
        board.At(1, 1).AddEntity(host::MakeRef<Watcher>(note(4)));
    }));
    SameMatchPlayGameState().ValidateEntities(*board.controller);
    EXPECT_EQ(validated, (std::vector<int>{0, 4, 5}));
}

}  // namespace
