/*
 * Checks the steps that turn queued boosters into pieces on a board: the start boosters, the free
 * and dragon variants and the win streak reward. Tests queue boosters on a step, run it with
 * Activate on a board whose plain test pieces were swapped for the game's normal pieces, and then
 * look at the tiles and at what is left in the queue. The fixture's app supplies the generator
 * that picks the tiles, so the boards are laid out to make the results hold whichever tile is
 * picked. What a step could not place stays with it between runs, and several tests build on that.
 */
#include "custom/rules/steps/booster_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "custom/rules/entities/pieces.h"
#include "host/core/app.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using namespace custom;

// The board's normal pieces as the game's, so that boosters replace them.
test::Board GameBoard(std::initializer_list<std::string> rows) {
    auto board = test::Board::Build(rows);
    for (const auto& tile : board.controller->Tiles()) {
        Entity* piece = tile->Piece();
        // Only unlocked test pieces are swapped. Locked pieces and other entities stay as built,
        // which gives the tests tiles where no booster may land.
        if (piece && dynamic_cast<test::TestPiece*>(piece) && !tile->HasLayer(Layer::LOCK))
            tile->SetEntity(host::MakeRef<CustomNormalPiece>(piece->GetColor()));
    }
    return board;
}

// Runs a step without any ticks, so the task must be done when Activate returns. The ASSERT macros
// need a void function and leave only this helper when they fail; the calling test goes on.
void Activate(AfterMatchStep& step, test::Board& board) {
    const auto task = step.Activate(*board.controller, false);
    ASSERT_TRUE(task.IsDone()) << "a board without a view places at once";
    ASSERT_FALSE(task.IsFaulted());
}

// Adds one for each tile and booster kind found there, counting line, bomb and rainbow pieces
// only. Boosters still queued on a step are not included.
int Boosters(const test::Board& board) {
    int count = 0;
    for (const auto& tile : board.controller->Tiles())
        for (const EntityIndex index :
             {EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE})
            count += tile->HasEntity(index) ? 1 : 0;
    return count;
}

// Boosters are placed at random with the app's own generator, not the level's.
class GameBoosterStep : public testing::Test {
  protected:
    // A fixture member, so the app exists before a test body builds its board and is still there
    // when that board is destroyed.
    host::App app{{.virtualClock = true}};
};
using GameDragonBoosterStep = GameBoosterStep;
using GameWinStreakStep = GameBoosterStep;

// On a board of one tile the random choice can only fall on that tile, so the test knows which
// piece and which colour the booster replaces.
TEST_F(GameBoosterStep, ARainbowTakesTheColourOfThePieceItReplacesLineAndBombStayColourless) {
    auto board = GameBoard({"G"});
    for (const BoosterIndex booster :
         {BoosterIndex::START_WITH_RAINBOW_PIECE, BoosterIndex::START_WITH_LINE_PIECE,
          BoosterIndex::START_WITH_BOMB_PIECE}) {
        SCOPED_TRACE(ToInt(booster));
        // Puts a fresh normal piece of colour 1 on the tile each round, since the booster of the
        // round before is still there and is not a piece that can be replaced.
        board.At(0, 0).SetEntity(host::MakeRef<CustomNormalPiece>(ColorIndex(1)));
        auto step = host::MakeRef<CustomCheckBoosterStep>();
        step->AddStartBooster(booster);
        ASSERT_EQ(step->boosterEntities.size(), 1u);
        // Holds a reference of its own, because the run below empties the queue and the object is
        // compared with the placed piece afterwards.
        const host::Ref<Entity> queued = step->boosterEntities.front();
        Activate(*step, board);
        EXPECT_TRUE(step->boosterEntities.empty());
        ASSERT_EQ(board.At(0, 0).Piece(), queued.Get()) << "the queued object itself is placed";
        const ColorIndex expected =
            booster == BoosterIndex::START_WITH_RAINBOW_PIECE ? ColorIndex(1) : ColorIndex::NO_COLOR;
        EXPECT_EQ(queued->GetColor(), expected);
    }
}

TEST_F(GameBoosterStep, BoostersWithoutASuitableTileWaitForALaterMove) {
    // Three bombs meet two usable tiles, x = 1 and x = 3. The locked red at x = 0 and the X at x =
    // 2 take none, so 2 are placed and 1 stays queued.
    auto board = GameBoard({"LR R X G"});
    auto step = host::MakeRef<CustomCheckBoosterStep>();
    for (int i = 0; i < 3; ++i)
        step->AddStartBooster(BoosterIndex::START_WITH_BOMB_PIECE);
    Activate(*step, board);
    EXPECT_EQ(Boosters(board), 2);
    EXPECT_EQ(step->boosterEntities.size(), 1u);
    EXPECT_FALSE(board.At(0, 0).HasEntity(EntityIndex::BOMB_PIECE)) << "a blocker lock keeps its piece";

    // The bomb left over must not replace one of the two already placed, so this run changes
    // nothing until a new normal piece arrives.
    Activate(*step, board);
    EXPECT_EQ(Boosters(board), 2) << "no normal piece left";
    board.At(2, 0).SetEntity(host::MakeRef<CustomNormalPiece>(ColorIndex(2)));
    Activate(*step, board);
    EXPECT_EQ(Boosters(board), 3);
    EXPECT_TRUE(step->boosterEntities.empty());
}

TEST_F(GameBoosterStep, BoostersGoToThePiecesOfTheSmallestGroupsFirst) {
    auto board = GameBoard({"R R R G"});
    // The groups are worked out by hand before the step runs. The reds form a group of 3 and the
    // green a group of 1, so the single bomb belongs at x = 3.
    for (const auto& tile : board.controller->Tiles())
        tile->FindColorConnectedTiles();
    auto step = host::MakeRef<CustomCheckFreeBoosterStep>();
    step->AddStartBooster(BoosterIndex::START_WITH_BOMB_PIECE);
    Activate(*step, board);
    EXPECT_TRUE(board.At(3, 0).HasEntity(EntityIndex::BOMB_PIECE));
}

// These two values leave the queue empty, so an AddStartBooster call does not promise an entry.
TEST_F(GameBoosterStep, SomeBoostersQueueNothing) {
    auto step = host::MakeRef<CustomCheckBoosterStep>();
    step->AddStartBooster(BoosterIndex::START_WITH_LINE_AND_BOMB_PIECE);
    step->AddStartBooster(BoosterIndex::DOUBLE_FLYER);
    EXPECT_TRUE(step->boosterEntities.empty());
}

TEST_F(GameBoosterStep, ARandomColouredBoosterNeedsAPieceToTakeItsColourFrom) {
    auto board = GameBoard({"."});
    auto step = host::MakeRef<CustomCheckBoosterStep>();
    step->AddStartBooster(BoosterIndex::START_WITH_RAINBOW_PIECE);
    try {
        // Calls the creation directly on an empty tile, with no piece to give the rainbow its
        // colour. The try block is there to compare the message as well as the type of the error.
        step->GetCreateEntity(*board.controller, board.At(0, 0));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Booster Create Only On NormalPiece");
    }
}

// Four free pieces leave plenty of room, so the limit comes from the step. The first run places
// one booster and clears the queue; a booster queued later is not placed either.
TEST_F(GameDragonBoosterStep, PlacesOneBoosterPerBoardAtMost) {
    auto board = GameBoard({"R G B Y"});
    auto step = host::MakeRef<CustomCheckDragonBoosterStep>();
    step->AddStartBooster(BoosterIndex::START_WITH_BOMB_PIECE);
    step->AddStartBooster(BoosterIndex::START_WITH_LINE_PIECE);
    Activate(*step, board);
    EXPECT_EQ(Boosters(board), 1) << "the second entry is dropped unplaced";
    EXPECT_TRUE(step->boosterEntities.empty());

    step->AddStartBooster(BoosterIndex::START_WITH_BOMB_PIECE);
    Activate(*step, board);
    EXPECT_EQ(Boosters(board), 1);
}

// Builds a reward with a fixed move count and the given number of rainbows. Their random colour is
// what lets each one take over the colour of the piece it replaces.
WinStreakReward Reward(int streak, int boosters) {
    WinStreakReward reward{.streakCount = streak, .moveCount = 3};
    for (int i = 0; i < boosters; ++i)
        reward.boosterEntities.push_back(host::MakeRef<CustomRainbowPiece>(ColorIndex::RANDOM));
    return reward;
}

// A reward is placed whole or not at all, unlike queued start boosters. Only x = 1 is free at
// first, so 1 tile for 2 boosters places none; with x = 2 filled there are 2 and both land.
TEST_F(GameWinStreakStep, ARewardWaitsUntilEachOfItsBoostersHasAFreeNormalPiece) {
    auto board = GameBoard({"LR R X"});
    auto step = host::MakeRef<CheckWinStreakBoosterStep>();
    step->SetWinStreakReward(Reward(2, 2));
    Activate(*step, board);
    EXPECT_EQ(Boosters(board), 0);
    EXPECT_TRUE(step->winStreakReward) << "kept for a later move";

    board.At(2, 0).SetEntity(host::MakeRef<CustomNormalPiece>(ColorIndex(3)));
    Activate(*step, board);
    EXPECT_EQ(Boosters(board), 2);
    EXPECT_FALSE(step->winStreakReward);
    EXPECT_EQ(board.At(2, 0).Piece()->GetColor(), ColorIndex(3)) << "took the colour it replaced";
    EXPECT_FALSE(board.At(0, 0).HasEntity(EntityIndex::RAINBOW_PIECE)) << "nothing under a lock";
}

// A streak of 1 is used up even with nothing to place. A streak of 0 is kept and its booster held
// back, although the board has a free red piece.
TEST_F(GameWinStreakStep, AStreakOfOneIsShownWithoutBoostersAndANoneStreakNever) {
    auto board = GameBoard({"R"});
    auto step = host::MakeRef<CheckWinStreakBoosterStep>();
    step->SetWinStreakReward(Reward(1, 0));
    Activate(*step, board);
    EXPECT_FALSE(step->winStreakReward);

    step->SetWinStreakReward(Reward(0, 1));
    Activate(*step, board);
    EXPECT_TRUE(step->winStreakReward);
    EXPECT_EQ(Boosters(board), 0);
}

}  // namespace
