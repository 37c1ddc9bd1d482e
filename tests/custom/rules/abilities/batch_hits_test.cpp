// An ability's hits over many tiles in one batch, on a board without a view.

#include "custom/rules/abilities/batch_hits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custom/rules/abilities/ability_pieces.h"
#include "kestrova/model/hit_pipeline.h"

namespace ability_test {
namespace {

// What the hits left: each cell's durability, spread, check mark and busy counters.
std::string Outcome(play_test::GameBoard& board) {
    IPlayGameController& controller = *board.controller;
    std::string out;
    for (const auto& row : Durabilities(controller))
        for (const int durability : row)
            out += fmt::format("{} ", durability);
    for (const auto& tile : controller.Tiles())
        out += fmt::format("|{}{}", tile->HasSpread() ? "s" : "-", tile->IsChecked() ? "c" : "-");
    return out + fmt::format(" busy {}", BusyTiles(controller));
}

// The batch leaves the board as the ability's own hit of each tile would, right after the hits and
// once the board has settled: with bombs and a line set off among the tiles (a bomb by the other's
// hit, before the batch reaches it), a tile listed twice, the hits' spread the ability's or another.
TEST(BatchHits, LeaveTheBoardAsEachTilesOwnHit) {
    for (const bool abilitySpreads : {false, true}) {
        for (const bool hitsSpread : {false, true}) {
            SCOPED_TRACE(fmt::format("ability spreads {}, hits spread {}", abilitySpreads, hitsSpread));
            std::string outcomes[2][2];
            for (const bool batch : {false, true}) {
                play_test::GameBoard board(std::vector<std::string>(5, "X2 X2 X2 X2 X2 X2"));
                board.initializer->suppressMultiHit = true;
                Put(board.At(1, 2), host::MakeRef<Special>(EntityIndex::BOMB_PIECE, ColorIndex(0)));
                Put(board.At(4, 2), host::MakeRef<Special>(EntityIndex::LINE_PIECE, ColorIndex(1)));
                Put(board.At(2, 3), host::MakeRef<Special>(EntityIndex::BOMB_PIECE, ColorIndex(2)));
                ASSERT_TRUE(board.Settle());
                auto ability = host::MakeRef<test::TestAbility>();
                ability->hasSpread = abilitySpreads;
                TileList tiles;
                for (int x = 0; x < 6; ++x)
                    tiles.push_back(host::RefOf(&board.At(x, 2)));
                tiles.push_back(host::RefOf(&board.At(2, 3)));
                tiles.push_back(host::RefOf(&board.At(2, 2)));
                if (batch) {
                    custom::BatchHits hits(*board.controller, *ability);
                    for (const auto& tile : tiles)
                        hits.Hit(*tile, HitType::ABILITY, hitsSpread);
                } else {
                    for (const auto& tile : tiles)
                        play_tile::Hit(*tile, *board.controller, HitType::ABILITY, ability.Get(), hitsSpread);
                }
                outcomes[batch][0] = Outcome(board);
                ASSERT_TRUE(board.Settle());
                outcomes[batch][1] = Outcome(board);
            }
            EXPECT_EQ(outcomes[1][0], outcomes[0][0]);
            EXPECT_EQ(outcomes[1][1], outcomes[0][1]);
        }
    }
}

}  // namespace
}  // namespace ability_test
