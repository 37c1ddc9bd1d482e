/*
 * Runs single after-match steps on small text-built boards and checks what they leave behind. Most
 * tests place entities, call a step directly through Activate and compare tiles or rendered rows,
 * so they need no frames; the bomb and shuffle tests use a PlayBoard, whose Settle runs the turn
 * cycle around the step. In the rows the last string is y = 0, and colours 0, 1 and 3 read as R, G
 * and Y. Several tests also call the step with time paused and expect that call to change nothing.
 * Small helpers lay the belts, roads and followers.
 */
#include <gtest/gtest.h>

#include "host/core/app.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/rules/play_fixture.h"
#include "kestrova/rules/steps/board_steps.h"
#include "kestrova/rules/steps/booster_step.h"
#include "kestrova/rules/steps/climber_step.h"
#include "kestrova/rules/steps/conveyor_step.h"
#include "kestrova/rules/steps/follower_step.h"
#include "kestrova/rules/steps/panel_steps.h"
#include "kestrova/rules/steps/time_count_step.h"
#include "kestrova/rules/steps/turn_steps.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

// Hands back the step's result at once instead of driving a scheduler, which works because the
// boards given to it have no view to wait for; a task left waiting fails the IsDone check.
// `timePaused` goes straight to the step, so a test can compare a paused call with a normal one on
// the same board.
StepResult Activate(AfterMatchStep& step, IPlayGameController& controller, bool timePaused = false) {
    auto task = step.Activate(controller, timePaused);
    EXPECT_TRUE(task.IsDone()) << "without a view a step ends inside its call";
    return task.Result();
}

// Routes are laid by `input`, the side a tile takes its piece from; the output is RIGHT on every
// tile, even in the ring below. `target` ties an END to the BEGIN it feeds, so the same number on
// tiles of two belts links those belts.
void Belt(Tile& tile, PathType type, Direction input, int target) {
    tile.AddEntity(host::MakeRef<NormalConveyor>(type, input, Direction::RIGHT, target));
}

TEST(ConveyorStep, EachBeltMovesOneTileAndItsEndComesBackAtItsStart) {
    auto board = Board::Build({"R G B"});
    Belt(board.At(0, 0), PathType::BEGIN, Direction::NONE, 0);
    Belt(board.At(1, 0), PathType::MIDDLE, Direction::LEFT, 0);
    Belt(board.At(2, 0), PathType::END, Direction::LEFT, 0);
    auto step = host::MakeRef<ConveyorStep>();
    EXPECT_EQ(Activate(*step, *board.controller, true), StepResult::FINISHED);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G B"}));
    // R goes from x 0 to 1, G from 1 to 2, and B leaves the END at 2 for the BEGIN at 0. The
    // paused call before it must return FINISHED with the row unchanged, or this result would be
    // off by one tile.
    EXPECT_EQ(Activate(*step, *board.controller), StepResult::WAIT_UPDATE);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"B R G"}));
    for (int x = 0; x < 3; ++x)
        EXPECT_FALSE(board.At(x, 0).IsLocked());
}

TEST(ConveyorStep, ARingWithoutABeginningIsBlockedInsteadOfWalkedForEver) {
    auto board = Board::Build({"R G", "B Y"});
    // (0,0) END <- (1,0) <- (1,1) <- (0,1) <- (0,0): MIDDLE tiles all round.
    Belt(board.At(0, 0), PathType::END, Direction::RIGHT, 0);
    Belt(board.At(1, 0), PathType::MIDDLE, Direction::UP, 0);
    Belt(board.At(1, 1), PathType::MIDDLE, Direction::LEFT, 0);
    Belt(board.At(0, 1), PathType::MIDDLE, Direction::DOWN, 0);
    auto step = host::MakeRef<ConveyorStep>();
    // WAIT_UPDATE does not prove that a piece moved: the blocked ring returns it too, so the rows
    // are the real check. Going back from the END by inputs leads round to the END again without
    // meeting a BEGIN, and the step has to notice that or it would never stop.
    EXPECT_EQ(Activate(*step, *board.controller), StepResult::WAIT_UPDATE);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G", "B Y"}));
}

TEST(ConveyorStep, ABeltThatJoinsAMovedBeltIsBlockedAndTheNextBeltStillMoves) {
    auto board = Board::Build({"R G", "B Y", "P R"});
    // Bottom belt: closed on itself (target 5). Middle belt: its beginning is fed by the bottom
    // belt's end, which has already moved. Top belt: a loop of its own.
    Belt(board.At(0, 0), PathType::BEGIN, Direction::NONE, 5);
    Belt(board.At(1, 0), PathType::END, Direction::LEFT, 5);
    Belt(board.At(0, 1), PathType::BEGIN, Direction::NONE, 5);
    Belt(board.At(1, 1), PathType::END, Direction::LEFT, 7);
    Belt(board.At(0, 2), PathType::BEGIN, Direction::NONE, 0);
    Belt(board.At(1, 2), PathType::END, Direction::LEFT, 0);
    auto step = host::MakeRef<ConveyorStep>();
    // Only the middle row keeps its pieces. P and R trade places at the bottom and R and G at the
    // top, which shows that one blocked belt does not stop the step from going on to the others.
    Activate(*step, *board.controller);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"G R", "B Y", "R P"}));
}

TEST(ConveyorStep, ABeltReachingATileWithoutABeltIsBlocked) {
    auto board = Board::Build({"R G B"});
    Belt(board.At(1, 0), PathType::MIDDLE, Direction::LEFT, 0);  // its input tile holds no belt
    Belt(board.At(2, 0), PathType::END, Direction::LEFT, 0);
    auto step = host::MakeRef<ConveyorStep>();
    // Going back from the END at x 2 leads through x 1 to x 0, where there is no belt and so no
    // BEGIN to receive the blue piece. Moving only the part that was found would leave a piece
    // without a place, so all three stay.
    Activate(*step, *board.controller);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G B"}));
}

TEST(SwitchStep, AGroupTurnsAlongItsNumberingAndWithoutPanelTwoKeepsItsPieces) {
    auto board = Board::Build({"R G B Y P"});
    auto panel = [&](int x, int group, int order) {
        auto switchPanel = host::MakeRef<SwitchPanel>(group);
        switchPanel->SetOrder(order);
        board.At(x, 0).AddEntity(switchPanel);
    };
    panel(0, 1, 1);
    panel(1, 1, 2);
    panel(2, 1, 3);
    panel(3, 2, 1);  // a group of one panel, numbered 1
    panel(4, 3, 2);  // a group whose numbering starts at 2
    auto step = host::MakeRef<CheckSwitchStep>();
    // In group 1, R goes from panel 1 to panel 2, G from 2 to 3, and B wraps from 3 to 1. The
    // other two groups have no turn to make: Y has no second panel to go to, and P's group lacks
    // the panel 1 that a turn starts from.
    Activate(*step, *board.controller);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"B R G Y P"}));
}

TEST(TimeCountStep, ABombAtZeroEndsThePassWithOneUnforcedLoss) {
    auto bomb = host::MakeRef<TimeBombPiece>(ColorIndex(0), 2);
    rules_test::PlayBoard board({"R G"}, {.steps = {host::MakeRef<CheckTimeCountStep>()}});
    // The bomb takes the green piece's place before Start, so that it is already on the board when
    // the level's first after-play pass visits it.
    board.At(1, 0).RemoveEntity(Layer::PIECE);
    board.At(1, 0).AddEntity(bomb);
    board.Start();  // the first visit only clears the new bomb's mark, paused or not
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(bomb->TimeCount(), 2);
    EXPECT_FALSE(bomb->created);

    // Takes the step out of the AFTER_PLAY state so that the visits below can be made directly,
    // with no taps or frames between them. Index 0 is right because the board was given this one
    // step; the reference casts throw if the state or the step is of another type.
    auto& step = dynamic_cast<CheckTimeCountStep&>(
        *dynamic_cast<AfterPlayGameState&>(*board.controller->States().at(GameStateIndex::AFTER_PLAY))
             .Steps()[0]);
    // The count reads 1 after the first visit and 0 after the second. Both visits return FINISHED,
    // even the one that ends the level, so the loss shows only in the recorded outcome.
    for (int visit = 1; visit <= 2; ++visit) {
        EXPECT_EQ(Activate(step, *board.controller), StepResult::FINISHED);
        EXPECT_EQ(bomb->TimeCount(), 2 - visit);
    }
    ASSERT_EQ(board.outcome.ends.size(), 1u);
    EXPECT_FALSE(board.outcome.ends[0].isWin);
    EXPECT_FALSE(board.outcome.ends[0].isForced);
}

// A follower on a road with banked hits; the road runs right.
struct FollowerBoard {
    explicit FollowerBoard(std::initializer_list<std::string> rows) : board(Board::Build(rows)) {}
    // Puts the follower down with its hits already banked, so that no matches have to be played to
    // earn them. The returned reference is good only while the board holds the follower, because
    // the local Ref ends with this call.
    FollowerPiece& PlaceFollower(int x, int y, int hits) {
        Tile& tile = board.At(x, y);
        tile.RemoveEntity(Layer::PIECE);
        auto follower = host::MakeRef<FollowerBlockerPiece>();
        follower->hitCount = hits;
        tile.AddEntity(follower);
        return *follower;
    }
    // Any kind other than REMOVABLE_ROAD gives a permanent road. The input side is fixed to LEFT,
    // which fits roads that are walked from left to right.
    void Road(int x, int y, EntityIndex kind, Direction output) {
        // The qualified name is needed because this method, also called Road, hides the type
        // inside the struct.
        host::Ref<kestrova::Road> road;
        if (kind == EntityIndex::REMOVABLE_ROAD)
            road = host::MakeRef<RemovableRoad>(Direction::LEFT, output);
        else
            road = host::MakeRef<PermanentRoad>(Direction::LEFT, output);
        board.At(x, y).AddEntity(road);
    }
    Board board;
};

TEST(FollowerStep, AFollowerWalksItsBankedHitsAndRemovableRoadVanishesBehindIt) {
    FollowerBoard f({"R G B Y"});
    FollowerPiece& follower = f.PlaceFollower(0, 0, 2);
    for (int x = 0; x < 4; ++x)
        f.Road(x, 0, EntityIndex::REMOVABLE_ROAD, Direction::RIGHT);
    auto step = host::MakeRef<CheckFollowerStep>();
    // A single call spends both hits, one for each tile: the follower goes from x 0 to 1 and then
    // to 2. The roads at 0 and 1 go as it leaves them, while the one at 2 stays because the
    // follower still stands on it.
    Activate(*step, *f.board.controller);
    EXPECT_EQ(follower.GetTile(*f.board.controller), &f.board.At(2, 0));
    EXPECT_EQ(follower.hitCount, 0);
    EXPECT_FALSE(f.board.At(0, 0).HasLayer(Layer::ROAD));
    EXPECT_FALSE(f.board.At(1, 0).HasLayer(Layer::ROAD));
    EXPECT_TRUE(f.board.At(2, 0).HasLayer(Layer::ROAD));
}

TEST(FollowerStep, ARoadLeadingOffTheBoardEndsTheWalk) {
    FollowerBoard f({"R G"});
    FollowerPiece& follower = f.PlaceFollower(1, 0, 3);
    f.Road(1, 0, EntityIndex::PERMANENT_ROAD, Direction::RIGHT);
    auto step = host::MakeRef<CheckFollowerStep>();
    // The road at x 1 points right, past the last column, so there is no next tile. A hit is paid
    // only for a step or a strike, so all 3 stay banked.
    EXPECT_EQ(Activate(*step, *f.board.controller), StepResult::FINISHED);
    EXPECT_EQ(follower.GetTile(*f.board.controller), &f.board.At(1, 0));
    EXPECT_EQ(follower.hitCount, 3);
}

TEST(FollowerStep, AFollowerFacingATileItCannotEnterStrikesIt) {
    FollowerBoard f({"R X3 G"});
    FollowerPiece& follower = f.PlaceFollower(0, 0, 2);
    f.Road(0, 0, EntityIndex::PERMANENT_ROAD, Direction::RIGHT);
    f.Road(1, 0, EntityIndex::PERMANENT_ROAD, Direction::RIGHT);
    auto step = host::MakeRef<CheckFollowerStep>();
    // The blocker's tile has a road as well, so it is the blocker and not a gap in the road that
    // stops the follower. Both banked hits turn into strikes within one call: 3 - 2 leaves a
    // durability of 1.
    Activate(*step, *f.board.controller);
    EXPECT_EQ(follower.GetTile(*f.board.controller), &f.board.At(0, 0));
    EXPECT_EQ(dynamic_cast<IDurability&>(*f.board.At(1, 0).Piece()).Durability(), 1);
    EXPECT_EQ(follower.hitCount, 0);
}

TEST(ShuffleStep, ABoardWithoutMovesThatNoShuffleCanMendIsLostForced) {
    // With four colours and one piece of each, no arrangement puts two alike side by side, so no
    // shuffle can make a group to tap. This loss is marked as forced, unlike the bomb's.
    rules_test::PlayBoard board({"R G", "B Y"}, {.steps = {host::MakeRef<CheckShuffleStep>()}});
    ASSERT_TRUE(board.Settle());
    ASSERT_EQ(board.outcome.ends.size(), 1u);
    EXPECT_FALSE(board.outcome.ends[0].isWin);
    EXPECT_TRUE(board.outcome.ends[0].isForced);
}

TEST(ShuffleStep, ABoardWithAMoveIsLeftAlone) {
    rules_test::PlayBoard board({"R G", "R Y"}, {.steps = {host::MakeRef<CheckShuffleStep>()}});
    // The two reds in the left column already form a group to tap. A needless shuffle would show
    // up in the rows, and a wrong verdict in the list of ends.
    ASSERT_TRUE(board.Settle());
    EXPECT_TRUE(board.outcome.ends.empty());
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G", "R Y"}));
}

TEST(BoosterStep, BoostersReplaceNormalPiecesOutsideLocksAndTheRestWaits) {
    host::App app(host::AppOptions{.virtualClock = true});  // the placements' shuffle is the app's
    auto board = Board::Build({"R LG X2 B"});
    auto step = host::MakeRef<CheckBoosterStep>();
    // Three boosters compete for two usable places, R at x 0 and B at x 3, since G is under a lock
    // and X2 is a blocker. That leaves 3 - 2 = 1 in the queue after the real run.
    for (int i = 0; i < 3; ++i)
        step->AddBooster(host::MakeRef<test::TestBlocker>(1, EntityIndex::BOMB_PIECE));
    // A clone of the board places its own copies and leaves this queue alone.
    auto copy = step->Clone();
    auto clone = board.controller->Clone();
    // The copy runs while the original queue is still full: if the two shared one list, the size
    // checked below would be 1 instead of 3.
    EXPECT_EQ(Activate(*copy, *clone), StepResult::FINISHED);
    clone->DestroySelf();
    EXPECT_EQ(step->boosterEntities.size(), 3u);

    EXPECT_EQ(Activate(*step, *board.controller), StepResult::FINISHED);
    EXPECT_EQ(step->boosterEntities.size(), 1u);
    EXPECT_EQ(board.At(0, 0).Piece()->Index(), EntityIndex::BOMB_PIECE);
    EXPECT_EQ(board.At(3, 0).Piece()->Index(), EntityIndex::BOMB_PIECE);
    EXPECT_EQ(board.At(1, 0).Piece()->Index(), EntityIndex::NORMAL_PIECE);  // under its lock
}

TEST(ClimberStep, StackedClimbersEachRiseOneTileAndATopClimberGoes) {
    auto board = Board::Build({"R", "G", "B", "Y"});
    auto climber = [&](int y) {
        board.At(0, y).RemoveEntity(Layer::PIECE);
        auto piece = host::MakeRef<ClimberPiece>(ColorIndex(1));
        board.At(0, y).AddEntity(piece);
        return piece;
    };
    auto lower = climber(0);
    auto upper = climber(1);
    auto step = host::MakeRef<CheckClimberStep>(std::make_shared<ClimberTopRandomNormalStrategy>());
    EXPECT_EQ(Activate(*step, *board.controller, true), StepResult::FINISHED);
    EXPECT_EQ(upper->GetTile(*board.controller), &board.At(0, 1));

    // From the bottom the column holds lower, upper, G and R. G drops from y 2 to y 0 and both
    // climbers rise by one; if the lower one just swapped with the tile above it, the two climbers
    // would only trade places.
    Activate(*step, *board.controller);
    // The green piece that stood above them is now below both.
    EXPECT_EQ(board.At(0, 0).Piece()->Index(), EntityIndex::NORMAL_PIECE);
    EXPECT_EQ(board.At(0, 0).Piece()->GetColor(), ColorIndex(1));
    EXPECT_EQ(lower->GetTile(*board.controller), &board.At(0, 1));
    EXPECT_EQ(upper->GetTile(*board.controller), &board.At(0, 2));

    // The first of these calls drops R to y 1 and brings the climbers to y 2 and 3; the second
    // handles the upper one at the top. From the bottom the column then reads G, R, a normal piece
    // and the lower climber.
    Activate(*step, *board.controller);
    Activate(*step, *board.controller);
    // At the top with another climber right below, it became a normal piece, which the climber
    // below then rose past.
    EXPECT_EQ(upper->GetTile(*board.controller), nullptr);
    EXPECT_EQ(lower->GetTile(*board.controller), &board.At(0, 3));
    EXPECT_EQ(board.At(0, 2).Piece()->Index(), EntityIndex::NORMAL_PIECE);
}

TEST(GrowStep, AHitGrowPieceSkipsOneTurnThenGrowsOntoANormalPieceBeforeAnythingElse) {
    auto board = Board::Build({"R . X"});
    // The piece that appears by growing is made from this template, so it has to be registered
    // before the step runs.
    board.initializer->entityTemplates[EntityIndex::GROW_PIECE] = host::MakeRef<GrowPiece>(1, 3);
    auto grow = host::MakeRef<GrowPiece>(1, 3);
    board.At(1, 0).AddEntity(grow);
    auto step = host::MakeRef<CheckGrowStep>(0);
    // Only the step is told of the hit; the piece itself takes no damage, which is why its
    // durability is still 1 after the skipped turn.
    step->OnHitEntity(*grow);
    Activate(*step, *board.controller);
    EXPECT_EQ(board.At(0, 0).Piece()->Index(), EntityIndex::NORMAL_PIECE);
    EXPECT_EQ(grow->Durability(), 1);

    Activate(*step, *board.controller, true);  // a paused turn neither grows nor fortifies
    EXPECT_EQ(grow->Durability(), 1);
    // The skip lasted for one unpaused turn. Now the piece fortifies from 1 to 2 and, with R on
    // its left and a blocker on its right, takes the normal piece's tile and leaves the blocker
    // alone.
    Activate(*step, *board.controller);
    EXPECT_EQ(grow->Durability(), 2);
    EXPECT_EQ(board.At(0, 0).Piece()->Index(), EntityIndex::GROW_PIECE);
    EXPECT_EQ(board.At(2, 0).Piece()->Index(), EntityIndex::FIXED_BLOCKER_PIECE);
}

TEST(TurnChangeStep, AMultiTileEntityChangesOncePerTurn) {
    // Counts its turn changes; a 2x2 rectangle on four tiles.
    class Turning : public test::TestRectBlocker, public IChangeEveryTurnEntity {
      public:
        Turning() { AddTrait(EntityTrait::ChangesEveryTurn); }
        host::Ref<Entity> Clone() const override { return CopyOf(*this); }
        bool OnChangeTurn(IPlayGameController&) override {
            ++turns;
            return true;
        }
        int turns = 0;
    };
    auto board = Board::Build({". .", ". ."});
    auto turning = host::MakeRef<Turning>();
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            board.At(x, y).AddEntity(turning);
    auto step = host::MakeRef<CheckTurnChangeStep<IChangeEveryTurnEntity>>();
    // All four tiles hold the same object, so a step that acted once per tile would count 4. This
    // call counts 1 and the paused one after it adds nothing.
    Activate(*step, *board.controller);
    Activate(*step, *board.controller, true);
    EXPECT_EQ(turning->turns, 1);
}

TEST(PanelSteps, ColourPanelsRepaintTheirPiecesAndCoverPanelsWrapNormalPieces) {
    auto board = Board::Build({"R G X X"});
    board.initializer->entityTemplates[EntityIndex::DURABLE_COVER] = host::MakeRef<DurableCover>(2);
    board.At(0, 0).AddEntity(host::MakeRef<ChangeColorPanel>(ColorIndex(3)));
    board.At(2, 0).AddEntity(host::MakeRef<ChangeColorPanel>(ColorIndex(3)));  // a blocker has no colour
    board.At(1, 0).AddEntity(host::MakeRef<MakeDurableCoverPanel>());
    board.At(3, 0).AddEntity(host::MakeRef<MakeDurableCoverPanel>());  // nor does it get a cover
    // Clears any marks left from setting up the board, so that the IsChecked results at the end
    // come from the steps under test.
    for (auto& tile : board.controller->Tiles())
        tile->SetChecked(false);

    auto colours = host::MakeRef<CheckChangeColorStep>();
    auto covers = host::MakeRef<CheckCoverPanelStep>();
    Activate(*colours, *board.controller, true);
    Activate(*covers, *board.controller, true);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G X X"}));
    EXPECT_FALSE(board.At(1, 0).HasLayer(Layer::COVER));

    // Colour 3 turns R into Y and marks that tile as checked. The blocker at x 2 stands on the
    // same kind of panel, but nothing is repainted there, so its tile must stay unmarked.
    Activate(*colours, *board.controller);
    Activate(*covers, *board.controller);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"Y G X X"}));
    EXPECT_TRUE(board.At(0, 0).IsChecked());
    EXPECT_FALSE(board.At(2, 0).IsChecked());
    EXPECT_TRUE(board.At(1, 0).HasEntity(EntityIndex::DURABLE_COVER));
    EXPECT_FALSE(board.At(3, 0).HasLayer(Layer::COVER));
}

TEST(MovingMoleStep, HidingMolesAreKeptPerBoardCopy) {
    auto step = host::MakeRef<CheckMovingMoleStep>();
    auto board = Board::Build({"R G"});
    auto mole = host::MakeRef<MovingMolePiece>();
    // This report stores tile index 1, while the one made after the mole is marked as caught
    // stores nothing. The copy must own its list: clearing the original's afterwards still leaves
    // {1} in the copy.
    step->OnDestroyEntity(board.At(1, 0), *mole);
    mole->isValidMission = true;  // a caught mole is not hiding
    step->OnDestroyEntity(board.At(0, 0), *mole);
    auto copy = step->Clone();
    step->hidingMoleTiles.clear();
    EXPECT_EQ(dynamic_cast<CheckMovingMoleStep&>(*copy).hidingMoleTiles, (std::vector<int>{1}));
}

}  // namespace
