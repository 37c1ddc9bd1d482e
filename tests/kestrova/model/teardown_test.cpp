#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kestrova/rules/match_interaction.h"
#include "kestrova/rules/play_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;
using rules_test::PlayOptions;

const std::vector<std::string> kRows{"C C C", "R B G", "R R B", "G B G"};

// The game's boards suppress repeated hits: a hit tile remembers the ability that hit it (for a
// match, the match itself, which holds its tiles) until the next turn begins.
PlayOptions Options(rules_test::SlowView& view, bool suppressMultiHit) {
    return {.view = &view,
            .moves = 5,
            .creatorCycle = {3},
            .configure = [suppressMultiHit](test::TestInitializer& init) {
                init.suppressMultiHit = suppressMultiHit;
            }};
}

struct Held {
    std::vector<host::Handle<Tile>> tiles;
    std::vector<host::Handle<Entity>> entities;

    explicit Held(IPlayGameController& controller) {
        for (const auto& tile : controller.Tiles()) {
            tiles.emplace_back(tile.Get());
            for (const auto& entity : tile->Entities().List())
                entities.emplace_back(entity.Get());
        }
    }
    int Alive() const {
        int alive = 0;
        for (const auto& tile : tiles)
            alive += tile ? 1 : 0;
        for (const auto& entity : entities)
            alive += entity ? 1 : 0;
        return alive;
    }
};

// The level page may leave at any frame: with a view still animating, tasks still waiting and
// tiles still locked. Leaving must end every task, release every lock and free the whole board.
TEST(BoardTeardown, DestroyingTheControllerAtAnyFrameOfATurnIsClean) {
    for (bool suppressMultiHit : {false, true}) {
        int framesOfATurn = 0;
        {
            rules_test::SlowView view(5);
            PlayBoard board(kRows, Options(view, suppressMultiHit));
            ASSERT_TRUE(board.Settle());
            board.Tap(1, 1);
            while (board.LockedTiles() > 0 || board.Top() != GameStateIndex::READY) {
                board.Frame();
                ASSERT_LT(++framesOfATurn, 600);
            }
        }
        ASSERT_GT(framesOfATurn, 3);
        for (int frame = 0; frame <= framesOfATurn; ++frame) {
            SCOPED_TRACE(testing::Message()
                         << "suppressMultiHit " << suppressMultiHit << ", frame " << frame);
            rules_test::SlowView view(5);
            test::LogCapture log;
            std::optional<Held> held;
            {
                PlayBoard board(kRows, Options(view, suppressMultiHit));
                ASSERT_TRUE(board.Settle());
                board.Tap(1, 1);
                for (int i = 0; i < frame; ++i)
                    board.Frame();
                held.emplace(*board.controller);
                board.controller->DestroySelf();
                EXPECT_EQ(board.LockedTiles(), 0);
                EXPECT_TRUE(board.controller->Tasks().IsEmpty());
                board.scheduler.Tick(1.0 / 60);  // nothing left to resume
            }
            EXPECT_EQ(held->Alive(), 0) << "the board outlived its page";
            EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
        }
    }
}

// A board let go of without being destroyed (a copy the caller drops) frees its tiles with its
// last owner, even where a match that hit a tile still holds that tile.
TEST(BoardTeardown, TheLastOwnerOfABoardFreesTilesThatAMatchStillLinks) {
    auto board = test::Board::Build({"R R", "G B"});
    Tile& tile = board.At(0, 0);
    auto match = MatchInteraction::CreateDefault(true, {host::RefOf(tile), host::RefOf(board.At(1, 0))});
    tile.AddResistanceFromAbility(host::MakeRef<MatchAbility>(match).Get());
    std::optional<Held> held(std::in_place, *board.controller);
    host::Handle<MatchInteraction> heldMatch(match.Get());
    match.Reset();
    board.controller.Reset();
    EXPECT_EQ(held->Alive(), 0);
    EXPECT_FALSE(heldMatch);
}

}  // namespace
