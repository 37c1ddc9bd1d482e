// Specials of every kind side by side, tapped at random through whole turns of the game's rules:
// fires that set off other specials, converts beside sweeps, drops and refills between them.
// Every turn ends, and nothing stays busy, locked or logged as an error.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "custom/rules/abilities/ability_pieces.h"
#include "custom/rules/entities/pieces.h"
#include "host/core/app.h"
#include "support/log_capture.h"

namespace ability_test {
namespace {

// The kind comes from the remainder by 3 and a line's direction from the parity, so the values 0
// to 5 used below reach every case: 0 is a vertical line, 3 a horizontal one, 1 and 4 are bombs, 2
// and 5 rainbows.
host::Ref<Entity> GameSpecial(int which, ColorIndex color) {
    switch (which % 3) {
        case 0:
            return host::MakeRef<custom::CustomLinePiece>(
                color, which % 2 ? LineDirection::HORIZONTAL : LineDirection::VERTICAL);
        case 1:
            return host::MakeRef<custom::CustomBombPiece>(color);
        default:
            return host::MakeRef<custom::CustomRainbowPiece>(color);
    }
}

// Holds a factory instead of a view, so each seed plays with a new one and no pending report
// carries over from the board before.
struct ViewCase {
    const char* name;
    std::function<std::unique_ptr<IPlayGameView>()> make;
};

TEST(SpecialsTogether, RandomTapsOnABoardFullOfSpecialsAlwaysEndTheTurnWithNothingBusy) {
    const std::vector<ViewCase> views{
        {"no view", [] { return std::unique_ptr<IPlayGameView>(); }},
        {"silent late view", [] { return std::make_unique<rules_test::SlowView>(2); }},
        {"view reporting twice, late", [] { return std::make_unique<ReportingView>(3); }},
    };
    // Eight rows of seven, listed from the top: the creators come first, and the seven rows below
    // them are the ones that are filled and tapped.
    const std::vector<std::string> rows{
        "C C C C C C C", "R G B Y R G B", "G B Y R G B Y", "B Y R G B Y R",
        "Y R G B Y R G", "R G B Y R G B", "G B Y R G B Y", "B Y R G B Y R",
    };
    for (const auto& view : views) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(view.name) + ", seed " + std::to_string(seed));
            test::LogCapture log;
            host::App app(host::AppOptions{.virtualClock = true});  // the game plays inside its app
            // Declared before the board, which gets only a raw pointer to it through the options,
            // so the view is destroyed after the board.
            auto shown = view.make();
            play_test::GameOptions options;
            options.view = shown.get();
            // More than the 20 taps of the loop below, so at one move a tap the budget does not
            // end the game early.
            options.moves = 30;
            options.creatorCycle = {0, 1, 2, 3};
            play_test::GameBoard board(rows, options);
            auto& initializer = *board.initializer;
            initializer.suppressMultiHit = true;
            initializer.mergeConditions = GameMergeTable();
            initializer.entityTemplates[EntityIndex::LINE_PIECE] =
                host::MakeRef<custom::CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::RANDOM);
            initializer.entityTemplates[EntityIndex::BOMB_PIECE] =
                host::MakeRef<custom::CustomBombPiece>(ColorIndex::NO_COLOR);

            // Drives the placements and taps apart from the game's own random; the trace names the
            // seed of a failing run.
            std::mt19937 random(seed);
            const int width = board.controller->Width();
            const int height = board.controller->Height() - 1;  // the top row holds the creators
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (random() % 3 == 0)
                        Put(board.At(x, y),
                            GameSpecial(static_cast<int>(random() % 6),
                                        random() % 2 ? ColorIndex::NO_COLOR : ColorIndex(random() % 4)));
            ASSERT_TRUE(board.Settle());
            // Stops early once the game has reported an end, since a finished level takes no more
            // turns.
            for (int move = 0; move < 20 && board.outcome.ends.empty(); ++move) {
                // A few new specials each turn, since one blast often sets off all the others.
                for (int added = 0; added < 4; ++added) {
                    Tile& tile =
                        board.At(static_cast<int>(random() % width), static_cast<int>(random() % height));
                    // Replaces a piece and never fills a bare tile.
                    if (tile.Piece())
                        Put(tile, GameSpecial(static_cast<int>(random() % 6), ColorIndex::NO_COLOR));
                }
                // Mostly a special, so that most taps fire or merge something.
                TileList specials;
                // Whatever is neither a normal piece nor a creator counts as a special here. The
                // list is rebuilt each turn, because the last one moved and destroyed pieces.
                for (const auto& tile : board.controller->Tiles())
                    if (tile->Piece() && tile->Piece()->Index() != EntityIndex::NORMAL_PIECE &&
                        tile->Piece()->Index() != EntityIndex::DEFAULT_CREATOR)
                        specials.push_back(tile);
                // Drawn even when a special is picked afterwards. About one tap in four keeps this
                // random cell, which may hold a plain piece, and such a tap has to settle too.
                int x = static_cast<int>(random() % width);
                int y = static_cast<int>(random() % height);
                if (!specials.empty() && random() % 4 != 0) {
                    const auto& tile = specials[random() % specials.size()];
                    x = tile->X();
                    y = tile->Y();
                }
                board.Tap(x, y);
                // An ASSERT, which leaves the whole test: further taps on a board that is stuck
                // would only bury the first failure.
                ASSERT_TRUE(board.Settle(3000))
                    << "the turn after a tap at " << x << "," << y << " never ended";
                // Checked after each tap and not once at the end, so that the message names the
                // tap that left a tile busy.
                ASSERT_EQ(BusyTiles(*board.controller), 0) << "after a tap at " << x << "," << y;
                ASSERT_FALSE(board.controller->IsLockedInput());
            }
            // The streamed message is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
        }
    }
}

}  // namespace
}  // namespace ability_test
