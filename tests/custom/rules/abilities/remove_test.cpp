// The chain obstacle's clear of its same-kind neighbours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custom/rules/abilities/remove_abilities.h"
#include "kestrova/support/board_fixture.h"

namespace ability_test {
namespace {

using namespace kestrova;

class Chain final : public test::PlainEntity<Chain> {
  public:
    // The chain takes a colourless base and differs from another chain in nothing but this flag,
    // so the flag alone can explain why (2,1) is passed over.
    explicit Chain(bool preventsMatch = false) : PlainEntity(EntityIndex::CHAIN_OBSTACLE_PIECE) {
        layer_ = Layer::PIECE;
        rules_.preventMatch = preventsMatch;
    }
};

TEST(RemoveSameAdjacentPiece, TakesOnlyStillUnblockedNeighboursOfTheSameKindUpDownLeftRight) {
    auto board = test::Board::Build({"R R R", "R R R", "R R R", "R R R"});
    // Empties the piece layer before filling it, so that the chain takes the place of the red
    // piece laid by Build.
    auto put = [&](int x, int y, host::Ref<Entity> entity) {
        board.At(x, y).RemoveEntity(Layer::PIECE);
        board.At(x, y).AddEntity(std::move(entity));
    };
    put(1, 1, host::MakeRef<Chain>());      // the obstacle itself
    put(1, 2, host::MakeRef<Chain>());      // above: taken
    put(0, 1, host::MakeRef<Chain>());      // left: taken
    put(2, 1, host::MakeRef<Chain>(true));  // right: blocked
    auto falling = host::MakeRef<Chain>();  // below: falling
    falling->SetMoving(true);
    put(1, 0, falling);
    put(0, 0, host::MakeRef<Chain>());  // diagonal: never

    custom::CustomRemoveSameAdjacentPieceAbility ability(EntityIndex::CHAIN_OBSTACLE_PIECE);
    const auto affected = ability.GetAffectedTiles(*board.controller, {host::RefOf(&board.At(1, 1))});
    ASSERT_TRUE(affected);
    std::vector<std::string> where;
    for (const auto& tile : *affected)
        where.push_back(std::to_string(tile->X()) + "," + std::to_string(tile->Y()));
    // The comparison covers order as well as content: the tile above has to come before the one on
    // the left.
    EXPECT_EQ(where, (std::vector<std::string>{"1,2", "0,1"}));
    // With no input tile there is no centre to look around, and the result tests as false rather
    // than holding an empty list.
    EXPECT_FALSE(ability.GetAffectedTiles(*board.controller, {}));
}

}  // namespace
}  // namespace ability_test
