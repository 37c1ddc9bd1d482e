/*
 * Builds small boards from rows of text and checks what their controller answers to lookups,
 * counts, state changes, touches and scores. A test reaches in through the initializer given to
 * Board::Build or changes tiles and missions directly, then reads the answer from the controller,
 * from a journal the states write or from the calls a view recorded. Rows are written top row
 * first while At(x, y) counts y from the bottom, so the last string is y 0. A journal or view that
 * a board writes to is declared before the board and so outlives it.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/play_game_controller.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

// Nine strings of nine cells make 81 tiles, flat indices 0 to 80. The array behind a
// namespace-scope initializer_list lives as long as the list, so handing it to Build from a test
// body leaves nothing dangling.
std::initializer_list<std::string> kNineByNine = {
    ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .",
    ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .",
};

TEST(GameController, LookupsOffTheBoardAnswerNothing) {
    auto board = Board::Build(kNineByNine);
    auto& c = *board.controller;
    EXPECT_EQ(c.GetTile(8, 8), c.Tiles()[80].Get());
    // Each coordinate needs its own range check: numbered row by row, (9, 0) would come out as
    // flat index 9, which is a real tile.
    EXPECT_EQ(c.GetTile(9, 0), nullptr);
    EXPECT_EQ(c.GetTile(0, -1), nullptr);
    EXPECT_EQ(c.GetTile(-1), nullptr);
    EXPECT_EQ(c.GetTile(81), nullptr);
    EXPECT_EQ(c.GetTile(&board.At(4, 4), Direction::DOWN_LEFT, 2), &board.At(2, 2));
    EXPECT_EQ(c.GetTile(0, 0, Direction::LEFT), nullptr);
    // A step over the edge answers null, but NONE is no step at all and throws, so a caller cannot
    // pass on an unset direction and merely test the result for null.
    EXPECT_THROW(c.GetTile(0, 0, Direction::NONE), std::out_of_range);

    // (7, 7) is the bottom left corner of the area, not its middle. x 7 to 9 and y 7 to 9 leave
    // four tiles on the board and five nulls, and the nulls keep their places: area[2] stands for
    // (7, 9).
    const TileLinks area = c.GetRectAreaTiles(7, 7, 3, 3);
    ASSERT_EQ(area.size(), 9u);
    EXPECT_EQ(std::count(area.begin(), area.end(), nullptr), 5);
    EXPECT_EQ(area[1], &board.At(7, 8));  // column by column, bottom to top
}

TEST(GameController, MovesChangeOnlyThroughTheirSetters) {
    test::RecordingView view;
    auto board = Board::Build({"."}, &view);
    auto& c = *board.controller;
    view.calls.clear();
    // Adding zero or less is ignored without a word to the view, so the count cannot be lowered
    // this way.
    c.AddAllowedMove(0);
    c.AddAllowedMove(-3);
    EXPECT_TRUE(view.calls.empty());
    // Set directly, -1 is stored as it is and then counts as a plain number: adding 4 makes 3.
    c.SetAllowedMove(-1);
    EXPECT_EQ(c.GetAllowedMove(), -1);
    c.AddAllowedMove(4);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"Moves -1", "Moves 3"}));
}

TEST(GameController, MultiTileEntitiesCountOnceEachAtTheirOwnAnchor) {
    auto board = Board::Build({"Q . . .", ". . Q .", "R . . .", "R R . ."});
    auto& c = *board.controller;
    // This blocker's letter stands in the top row, y 3, yet it is found through y 2 as well.
    // Counting tile by tile would therefore find it more than once.
    const Entity& first = *board.At(0, 2).Piece();
    EXPECT_EQ(c.GetEntityCount(EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE), 2);
    // Counting by an entity finds the other blocker too, wherever it stands.
    EXPECT_EQ(c.GetEntityCount(first), 2);
    EXPECT_EQ(c.GetEntityCountOfMission(first), 2);
    EXPECT_EQ(c.GetEntityCount(*board.At(0, 0).Piece()), 3);
    EXPECT_EQ(c.GetEntityCount(EntityIndex::NORMAL_PIECE), 3);
}

// The count is kept between asks from the tiles that changed: each change below is met by the next
// ask, one after another and several at once, and a second mission entity keeps its own count.
TEST(GameController, MissionCountsFollowTheTilesThatChangeBetweenAsks) {
    auto board = Board::Build({"R R X", ". R ."});
    auto& c = *board.controller;
    // This piece stands on no tile. The count matches what an entity is, not which object it is.
    const auto piece = host::MakeRef<test::TestPiece>(test::ColorOfLetter('R'));
    // Held by value because the blocker is asked about again after its tile has let go of it.
    const auto blocker = board.At(2, 1).Entities().List().front();
    EXPECT_EQ(c.GetEntityCountOfMission(*piece), 3);
    EXPECT_EQ(c.GetEntityCountOfMission(*blocker), 1);

    board.At(0, 1).RemoveEntity(board.At(0, 1).Piece());
    EXPECT_EQ(c.GetEntityCountOfMission(*piece), 2);
    board.At(0, 0).AddEntity(host::MakeRef<test::TestPiece>(test::ColorOfLetter('R')));
    board.At(2, 0).AddEntity(host::MakeRef<test::TestPiece>(test::ColorOfLetter('R')));
    // Third change since the last ask: two tiles gained a piece and one lost its own, so 2 + 2 - 1
    // = 3. A count that took in only this last change would say 1.
    board.At(1, 0).RemoveEntity(board.At(1, 0).Piece());
    EXPECT_EQ(c.GetEntityCountOfMission(*piece), 3);
    EXPECT_EQ(c.GetEntityCountOfMission(*piece), 3);  // nothing changed since

    board.At(2, 1).RemoveEntity(blocker.Get());
    EXPECT_EQ(c.GetEntityCountOfMission(*blocker), 0);
    EXPECT_EQ(c.GetEntityCountOfMission(*piece), 3);
}

TEST(GameController, DropChainsFollowGravityAndStopAtALoop) {
    auto board = Board::Build({"C .", ". .", ". X"});
    auto& c = *board.controller;
    EXPECT_EQ(board.At(0, 1).DropDirectionTiles(), (TileLinks{&board.At(0, 0)}));
    EXPECT_EQ(board.At(0, 2).DropDirectionTiles(), (TileLinks{&board.At(0, 1)}));  // a creator gives pieces
    EXPECT_EQ(board.At(0, 1).RiseDirectionTiles(), (TileLinks{&board.At(0, 2)}));  // the creator feeds it
    EXPECT_EQ(c.GetDropDirectionTilesInARow(board.At(0, 2)), (TileLinks{&board.At(0, 1), &board.At(0, 0)}));

    // A loop of drops stops before repeating a tile.
    board.At(0, 0).SetDropDirections({Direction::UP});
    // Setting the directions and working out the tiles they lead to are separate calls, and the
    // chain is followed through the tiles.
    board.At(0, 0).CalculateDropDirectionTiles();
    // From (0, 1) the chain goes down to (0, 0) and back up to (0, 1). The next step would be (0,
    // 0) again, so it ends there. The starting tile is listed because the loop returns to it.
    EXPECT_EQ(c.GetDropDirectionTilesInARow(board.At(0, 1)), (TileLinks{&board.At(0, 0), &board.At(0, 1)}));
}

TEST(PlayGameController, TheStateStackEntersRestoresAndLeavesInOrder) {
    std::vector<std::string> journal;
    auto board = Board::Build(
        [&](test::TestInitializer& init) {
            // FAIL is left out on purpose of the states made here; pushing it below has to leave
            // the stack alone.
            for (GameStateIndex index :
                 {GameStateIndex::READY, GameStateIndex::AFTER_PLAY, GameStateIndex::PLAY})
                init.states[index] = host::MakeRef<test::TestState>(index, &journal);
        },
        {"."});
    auto& c = *board.controller;
    c.PopState(nullptr);  // nothing to pop
    // Starting leaves AFTER_PLAY on top of READY, so two pops empty the stack: the first restores
    // READY, the second leaves it with nothing beneath.
    c.StartGame();
    EXPECT_EQ(c.GetCurrentStateIndex(), GameStateIndex::AFTER_PLAY);
    c.PushState(GameStateIndex::FAIL, nullptr);  // a state the level lacks
    c.PopState(nullptr);
    c.PopState(nullptr);
    EXPECT_EQ(c.GetCurrentStateIndex(), GameStateIndex::NONE);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"READY enter", "AFTER_PLAY enter (paused)", "AFTER_PLAY leave",
                                        "READY restore from AFTER_PLAY", "READY leave"}));

    // A state pushed while another enters lands above it.
    journal.clear();
    auto* ready = dynamic_cast<test::TestState*>(c.States()[GameStateIndex::READY].Get());
    // Pushes PLAY from inside READY's own entering. READY must already have its place on the stack
    // by then, or PLAY would end up below it.
    ready->onEnter = [&] { c.PushState(GameStateIndex::PLAY, nullptr); };
    c.PushState(GameStateIndex::READY, nullptr);
    ready->onEnter = nullptr;
    ASSERT_EQ(c.CurrentStates().size(), 2u);
    // Index 0 is the top of the stack. Clearing also works from the top down, and it disposes of
    // the states instead of leaving them, so no restore is journalled.
    EXPECT_EQ(c.CurrentStates()[0]->Index(), GameStateIndex::PLAY);
    c.ClearAllState();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"READY enter", "PLAY enter", "PLAY dispose", "READY dispose"}));
    EXPECT_FALSE(c.CanPlay());
}

TEST(PlayGameController, UpdateIsBracketedByTheViewAndAlwaysCountsTheFrame) {
    test::RecordingView view;
    auto board = Board::Build({"."}, &view);
    view.calls.clear();
    // Read first and compared by difference, so frames counted while building do not matter.
    const auto before = board.controller->FrameCount();
    board.controller->Update();
    EXPECT_EQ(board.controller->FrameCount(), before + 1);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"Before", "After"}));
}

TEST(PlayGameController, InputIsRefusedWithoutMovesAfterTheGoalWithoutATileOrOutsideTheCamera) {
    std::vector<std::string> journal;
    auto board = Board::Build(
        [&](test::TestInitializer& init) {
            init.states[GameStateIndex::READY] =
                host::MakeRef<test::TestState>(GameStateIndex::READY, &journal);
        },
        {"R R", "R R"});
    auto& c = *board.controller;
    c.StartGame();
    TileList touched{host::Ref<Tile>(&board.At(0, 0))};
    auto mission = host::MakeRef<test::TestMission>(board.At(0, 0).Piece()->Clone(), 1);
    c.Missions().push_back(mission);

    c.SetAllowedMove(0);
    EXPECT_FALSE(c.HandleUserInput(touched));
    c.SetAllowedMove(3);
    EXPECT_TRUE(c.HandleUserInput(touched));
    // The test keeps its own reference to the mission, so changing the goal here changes what the
    // controller sees. It is put back to 1 afterwards, so that the next refusal can only come from
    // the empty list.
    mission->goal = 0;
    EXPECT_FALSE(c.HandleUserInput(touched));
    mission->goal = 1;
    EXPECT_FALSE(c.HandleUserInput({})) << "a move of no tiles is no move";

    CameraDetailParameter section;
    section.x = MinMax(0, 0);
    section.y = MinMax(0, 1);
    c.ChangeCamera(&section);
    // The section covers x 0 only. (0, 0) lies inside and (1, 0) outside, and one tile outside is
    // enough to refuse the whole move.
    EXPECT_FALSE(c.HandleUserInput({host::Ref<Tile>(&board.At(0, 0)), host::Ref<Tile>(&board.At(1, 0))}));
    // Of five inputs only the accepted one reached the state; the 1 is its number of tiles.
    EXPECT_EQ(journal, (std::vector<std::string>{"READY enter", "READY input 1"}));
}

// A tap takes the missions' last answer only where nothing they read can have moved since: a report
// told them, a frame begun, a tick of the board's clock that ran a routine or the list lent out each
// has them asked again (here each comes with a goal met behind the board's back).
TEST(PlayGameController, ATapAsksTheMissionsAgainOnceAnythingTheyReadMayHaveMoved) {
    struct Change {
        const char* what;
        std::function<void(PlayGameController&, test::TestMission&)> apply;
    };
    const Change changes[] = {
        {"a score told", [](PlayGameController& c, test::TestMission&) { c.AddScore(4); }},
        {"a frame begun",
         [](PlayGameController& c, test::TestMission& mission) {
             mission.goal = 0;
             c.Update();
         }},
        {"a routine run at a tick",
         [](PlayGameController&, test::TestMission& mission) {
             host::Scheduler& clock = host::Scheduler::Current();
             // The routine waits for the next frame, so the tick has something to run; the IsDone
             // check proves that it did. A fatal assertion in this lambda ends only the lambda,
             // not the test.
             host::Task<> routine = host::NextFrameTask();
             mission.goal = 0;
             clock.Tick(1.0 / 60);
             ASSERT_TRUE(routine.IsDone());
         }},
        {"the list lent out",
         [](PlayGameController& c, test::TestMission& mission) {
             mission.goal = 0;
             // The call alone matters, its result is not used: whoever holds the list could change
             // a mission through it.
             c.Missions();
         }},
    };
    for (const Change& change : changes) {
        std::vector<std::string> journal;
        auto board = Board::Build(
            [&](test::TestInitializer& init) {
                init.states[GameStateIndex::READY] =
                    host::MakeRef<test::TestState>(GameStateIndex::READY, &journal);
            },
            {"R R"});
        auto& c = *board.controller;
        c.StartGame();
        // A goal of 5 is used up by the scores 1 and 4, so the first case meets it through reports
        // alone. The other cases set the goal to 0 themselves.
        auto mission = host::MakeRef<test::TestMission>(board.At(0, 0).Piece()->Clone(), 5, true);
        c.Missions().push_back(mission);
        c.AddScore(1);  // files the list
        c.SetAllowedMove(3);
        const TileList touched{host::Ref<Tile>(&board.At(0, 0))};
        ASSERT_TRUE(c.HandleUserInput(touched)) << change.what;
        // The second tap comes with nothing changed since the first, so a kept answer may serve
        // it. Three moves are allowed, so a lack of moves does not explain the refusal that
        // follows.
        ASSERT_TRUE(c.HandleUserInput(touched)) << change.what;
        change.apply(c, *mission);
        EXPECT_FALSE(c.HandleUserInput(touched)) << change.what;
    }
}

TEST(PlayGameController, AnUnbalancedCascadeUnlockIsLoggedOnce) {
    auto board = Board::Build({"."});
    test::LogCapture log;
    board.controller->LockCascade();
    board.controller->UnlockCascade();
    // One lock, two unlocks: the second finds nothing to undo, logs the error and leaves the
    // cascade unlocked.
    board.controller->UnlockCascade();
    EXPECT_FALSE(board.controller->IsLockCascade());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].message, "lockCascade is already unlocked!!!");
}

TEST(PlayGameController, ContinuingAddsMovesOnlyWhenNoneAreLeft) {
    for (int left : {0, 2}) {
        auto board = Board::Build({"."});
        board.controller->SetAllowedMove(left);
        board.controller->ContinueGame(5);
        // From 0 the five moves are added; from 2 they are not. The continue is counted in both
        // cases.
        EXPECT_EQ(board.controller->GetAllowedMove(), left == 0 ? 5 : 2);
        EXPECT_EQ(board.controller->continueCount, 1);
    }
}

// Score tables in which a normal piece's destruction scores `destroyScore`.
TextResources ScoreTexts(int destroyScore) {
    // The score is captured by value because the returned function outlives this call. Doubled
    // braces are fmt's escape for single ones, so 20 gives [{"EntityIndex": 1, "DestroyScore":
    // 20}].
    return [destroyScore](std::string_view path) -> std::optional<std::string> {
        if (path == EntityScoreManager::kResource)
            return fmt::format(R"([{{"EntityIndex": 1, "DestroyScore": {}}}])", destroyScore);
        if (path == MissionScoreManager::kResource) return "[]";
        if (path == ScoreVariableManager::kResource) return R"([{"Key": 1, "Value": 1}])";
        return std::nullopt;
    };
}

TEST(PlayGameController, ABoardAndItsClonesUseWhatTheBoardWasHanded) {
    host::App app({.virtualClock = true});
    app.Service<ScoreTables>().LoadAll(ScoreTexts(50));  // the app's tables reach no board
    auto tables = std::make_shared<ScoreTables>();
    tables->LoadAll(ScoreTexts(20));
    auto scored =
        Board::Build([&](test::TestInitializer& init) { init.boardServices.scoreTables = tables; }, {"R"});
    auto bare = Board::Build({"R"});
    const auto clone = scored.controller->Clone();
    // The addresses are equal: a clone shares the services object itself, pool and tables
    // included.
    EXPECT_EQ(&clone->Services(), &scored.controller->Services());
    EXPECT_NE(scored.controller->Services().pool, bare.controller->Services().pool);
    ASSERT_TRUE(scored.controller->Services().pool);
    EXPECT_EQ(scored.controller->CalculateScoreByHitType(*scored.At(0, 0).Piece(), HitType::NONE), 20);
    // Handed no tables, this board scores 0. A 50 would mean it had reached for the app's.
    EXPECT_EQ(bare.controller->CalculateScoreByHitType(*bare.At(0, 0).Piece(), HitType::NONE), 0);
    clone->DestroySelf();
}

TEST(PlayGameController, AnUnpredictableSeedComesFromTheBoardsSourceAndIsUsedAsGiven) {
    test::TestInitializer init;
    auto drawn = host::MakeRef<test::TestPlayController>(init, nullptr, -1);
    EXPECT_GE(drawn->Seed(), 0);
    // The upper bound is the largest 32-bit int and is itself excluded.
    EXPECT_LT(drawn->Seed(), 2147483647);
    // A headless play hands in its own source, and is reproducible; a running app changes nothing.
    {
        host::App app({.virtualClock = true});
        init.boardServices.drawSeed = [] { return 7; };
        EXPECT_EQ(host::MakeRef<test::TestPlayController>(init, nullptr, -1)->Seed(), 7);
        init.boardServices.drawSeed = nullptr;
    }
    auto a = host::MakeRef<test::TestPlayController>(init, nullptr, 42);
    auto b = host::MakeRef<test::TestPlayController>(init, nullptr, 42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a->Random().Next(0, 1000), b->Random().Next(0, 1000));
}

}  // namespace

namespace {

// A time bomb with its count in its record, as the level files store it.
class TestTimeBomb : public test::PlainEntity<TestTimeBomb> {
  public:
    explicit TestTimeBomb(int count) : PlainEntity(EntityIndex::TIME_BOMB_PIECE) {
        layer_ = Layer::PIECE;
        record_.timeCount = count;
    }
    // Takes over the whole record when it is a time bomb's. A null pointer or a record of another
    // type fails the cast and leaves the count as it was.
    void SetParameter(const Parameter* parameter) override {
        if (auto* typed = dynamic_cast<const TimeBombParameter*>(parameter)) record_ = *typed;
    }
    const Parameter* GetParameter() const override { return &record_; }
    int Count() const { return record_.timeCount; }

  private:
    TimeBombParameter record_;
};

TEST(PlayGameController, ContinuingAfterABombWentOffGivesEveryBombMoreTurns) {
    auto board = Board::Build({". . ."});
    auto exploded = host::MakeRef<TestTimeBomb>(0);
    auto ticking = host::MakeRef<TestTimeBomb>(3);
    board.At(0, 0).AddEntity(exploded);
    board.At(2, 0).AddEntity(ticking);
    auto& c = *board.controller;
    // With moves left, the exploded bomb alone is what ends the play. Continuing then gives its 5
    // to the bombs, 0 + 5 and 3 + 5, and the moves stay at 4.
    c.SetAllowedMove(4);
    ASSERT_TRUE(c.DidTimeBombExploded());
    c.ContinueGame(5);
    EXPECT_EQ(exploded->Count(), 5);
    EXPECT_EQ(ticking->Count(), 8);
    EXPECT_FALSE(c.DidTimeBombExploded());
    EXPECT_EQ(c.GetAllowedMove(), 4);
}

}  // namespace
