/*
 * Runs the play controller on tiny boards written as rows of letters and checks its scores, coins,
 * reports and bonus time. Most tests build a WithGame first, which registers a recording game with
 * an app, and then a board whose controller finds that game through the app's services. The test
 * drives the controller by hand, through tasks, pushed states or frames, and afterwards reads what
 * the game or the view wrote down. Bonus time follows a fixed order here: the board settles,
 * SUCCESS is pushed, StartBonusTime puts BONUS on top, and the state gives way to SUCCESS again
 * when it is done.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "host/core/app.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/board_services.h"
#include "kestrova/rules/coloured_rainbow.h"
#include "play_board.h"

namespace play_test {
namespace {

using custom::CustomPlayGameController;
using custom::Difficulty;

// The game around the board, as far as the controller asks it.
struct FakeGame : custom::ILevelRecord,
                  custom::ICoinRewards,
                  custom::ICollectBlockEvent,
                  custom::IDailyMissionEvent {
    // Zero-based, while GetLevelDifficulty takes a one-based key: with 6 here the controller asks
    // for level 7.
    int LevelIndex() const override { return 6; }
    Difficulty GetLevelDifficulty(int levelKey) const override {
        keysAsked.push_back(levelKey);
        return difficulty;
    }
    // Differs from the NORMAL a board has when the game is not asked, so a test can tell the two
    // apart.
    DynamicDifficulty GetDynamicDifficulty(IPlayGameController&) override { return DynamicDifficulty::HARD; }
    void AddCoinJar(int amount) override { jar += amount; }
    void GainCoins(int amount, const std::string& place) override { gained.push_back({amount, place}); }
    void CheckAchieveQuest(ColorIndex color, int count) override {
        progress.push_back({color.Value(), count});
    }
    void CountSpecialPiece(custom::SpecialPieceKind kind) override { specials.push_back(kind); }

    Difficulty difficulty = Difficulty::NORMAL;
    // Mutable because the const GetLevelDifficulty writes the keys down.
    mutable std::vector<int> keysAsked;
    int jar = 0;
    std::vector<std::pair<int, std::string>> gained;
    std::vector<std::pair<int, int>> progress;
    std::vector<custom::SpecialPieceKind> specials;
};

// Must be built before the board, and so outlives it. The services point at the game member of
// this very object, so a copy would go on reporting to the original's game.
struct WithGame {
    WithGame() {
        auto services = std::make_shared<custom::PlayServices>();
        services->levelRecord = &game;
        services->coinRewards = &game;
        services->collectBlock = &game;
        services->dailyMission = &game;
        app.SetService(services);
    }
    host::App app{{.virtualClock = true}};
    FakeGame game;
};

TEST(CustomPlayGameController, TheMatchScoreGrowsWithTheGroupAndTheCombo) {
    GameBoard board({"R"});
    struct Case {
        int count, combo, score;
    };
    // The cases fit 5 * count * (count - 3) * combo: a pair costs points (2, 3 gives 10 * -1 * 3 =
    // -30), three are worth nothing at whatever combo, and ten give 50 * 7 = 350.
    for (const Case c : {Case{2, 1, -10}, Case{2, 3, -30}, Case{3, 2, 0}, Case{4, 1, 20}, Case{10, 1, 350}})
        EXPECT_EQ(board.controller->CalculateMatchScore(c.count, c.combo), c.score)
            << c.count << "x" << c.combo;
}

TEST(CustomPlayGameController, BonusTimeStartsFromTheLevelsDifficulty) {
    {
        // This board lives in its own scope so that it is gone before the app and its services
        // exist; without them the base is the same 10 as on a normal level.
        GameBoard board({"R"});
        EXPECT_EQ(board.controller->BasedBonusCoin(), 10) << "no game around the board";
    }
    WithGame world;
    GameBoard board({"R"});
    // One board serves all three rounds, so the base has to be worked out from the game's answer
    // at each call and not kept from the first.
    for (auto [difficulty, coins] : {std::pair{Difficulty::NORMAL, 10}, std::pair{Difficulty::HARD, 100},
                                     std::pair{Difficulty::VERY_HARD, 150}}) {
        world.game.difficulty = difficulty;
        EXPECT_EQ(board.controller->BasedBonusCoin(), coins);
    }
    EXPECT_EQ(world.game.keysAsked.back(), 7) << "the one-based level number";
}

TEST(CustomPlayGameController,
     DestroyedNormalPiecesCountForTheCollectEventOnlyInRegularPlayOnTheBoardItself) {
    WithGame world;
    GameBoard board({"R R"});
    ASSERT_TRUE(board.Settle());
    // The piece is made here and never placed on the tile, so the colour reported must come from
    // the destroyed entity (3) and not from what stands on the board. The callers check right
    // after Start, so the report has to be made before the task first waits.
    auto destroy = [](IPlayGameController& controller, int x) {
        Tile& tile = *controller.GetTile(x, 0);
        auto piece = host::MakeRef<NormalPiece>(ColorIndex(3));
        controller.Tasks().Start(controller.SendDestroyEntity(tile, *piece));
    };
    destroy(*board.controller, 0);
    EXPECT_EQ(world.game.progress, (std::vector<std::pair<int, int>>{{3, 1}}));

    // The clone is made while the game's services are in place, so its silence comes from being a
    // simulation and not from having nobody to tell.
    host::Ref<IPlayGameController> copy = board.controller->Clone();
    destroy(*copy, 1);
    EXPECT_EQ(world.game.progress.size(), 1u) << "a simulated destroy reports nothing";
    copy->PushState(GameStateIndex::FAIL, nullptr);
    EXPECT_TRUE(board.outcome.ends.empty()) << "nor does a simulated end";
    copy->DestroySelf();

    // From here the real controller is tested again: the state alone now stops the count, which
    // stays at the one piece from the first destroy.
    board.controller->PushState(GameStateIndex::SUCCESS, nullptr);
    destroy(*board.controller, 1);
    EXPECT_EQ(world.game.progress.size(), 1u) << "nor one after the win";
}

TEST(CustomPlayGameController, RocketsBombsAndRainbowsSetOffCountForTheDailyQuestAndPiecesForNothingElse) {
    WithGame world;
    GameBoard board({"R R R R"});
    ASSERT_TRUE(board.Settle());
    auto destroy = [&board](int x, host::Ref<Entity> entity) {
        board.controller->Tasks().Start(
            board.controller->SendDestroyEntity(*board.controller->GetTile(x, 0), *entity));
    };
    // Each special piece adds one record of its kind, in the order of the calls; the plain piece
    // at the end adds none, which the exact list below would show.
    destroy(0, host::MakeRef<kestrova::LinePiece>(ColorIndex(0), kestrova::LineDirection::HORIZONTAL));
    destroy(1, host::MakeRef<kestrova::BombPiece>(ColorIndex(0)));
    destroy(2, host::MakeRef<kestrova::ColoredRainbowPiece>(ColorIndex(0)));
    destroy(3, host::MakeRef<NormalPiece>(ColorIndex(0)));
    using K = custom::SpecialPieceKind;
    EXPECT_EQ(world.game.specials, (std::vector<K>{K::Rocket, K::Bomb, K::Rainbow}));

    // Two rainbows set off together count once as a pair; the plain sweep of the whole board not.
    world.game.specials.clear();
    using custom::CustomHitAllAbility;
    // Both sweeps run through the same ability and differ only in type. The list is cleared
    // beforehand and only RainbowPair is counted below, so records of other kinds cannot disturb
    // the result, and a pair reported by HIT_ALL would make it 2.
    for (auto type : {CustomHitAllAbility::Type::HIT_ALL, CustomHitAllAbility::Type::RAINBOW_DOUBLE}) {
        ASSERT_TRUE(board.Settle());
        const auto sweep = host::MakeRef<CustomHitAllAbility>(type);
        board.controller->Tasks().Start(
            sweep->Run(*board.controller, {host::RefOf(board.controller->GetTile(0, 0))}));
        ASSERT_TRUE(board.Settle());
    }
    EXPECT_EQ(std::count(world.game.specials.begin(), world.game.specials.end(), K::RainbowPair), 1);
}

TEST(CustomPlayGameController, TheGameChoosesTheDynamicDifficultyOnlyWhenAsked) {
    WithGame world;
    for (bool asked : {false, true}) {
        GameBoard board({"R"});
        // The choice must be made before Fill, since filling the board is what reads it. Each
        // round takes a new board so that the first round's difficulty does not linger.
        board.controller->CalculateDynamicDifficulty(asked);
        test::Board::Fill(*board.controller, {"R"});  // loading chooses the difficulty
        EXPECT_EQ(board.controller->CurrentDynamicDifficulty(),
                  asked ? DynamicDifficulty::HARD : DynamicDifficulty::NORMAL);
    }
}

TEST(BonusTime, MovesLeftBecomeLinePiecesThatFireUntilNoneIsLeftAndTheCoinsArePaid) {
    WithGame world;
    GameBoard board({"R G B"}, {.moves = 5});
    auto& bonus = dynamic_cast<custom::CustomBonusTimeGameState&>(
        *board.controller->States().at(GameStateIndex::BONUS));
    // A value set by the test, so that the bonus shares can be told from the destroy scores in the
    // sum below.
    bonus.bonusScore = 7;
    ASSERT_TRUE(board.Settle());
    board.controller->PushState(GameStateIndex::SUCCESS, nullptr);
    // Taken after settling and after the win, so that the difference below holds bonus time's
    // points alone.
    const int scoreBefore = board.controller->Score();

    board.controller->StartBonusTime();
    EXPECT_EQ(board.controller->bonusCoin, 10);
    // Only the board's own clock runs: a headless board waits for nothing else.
    int frames = 0;
    // The frame limit keeps a bonus time that never ends from hanging the test; the assertion
    // after the loop then reports it.
    while (board.Top() == GameStateIndex::BONUS && frames++ < 600)
        board.controller->Update();
    ASSERT_EQ(board.Top(), GameStateIndex::SUCCESS);

    // 5 moves less 3 pieces turned into line pieces leaves 2. These are not spent on the board but
    // paid out in score and coins.
    EXPECT_EQ(board.controller->AllowedMove(), 2) << "one move for each of the three pieces there were";
    EXPECT_EQ(board.Render()[0], ". . .") << "every line piece fired";
    const int destroyScore =
        TestSpecial(EntityIndex::LINE_PIECE).DestroyScore(board.controller->Services().EntityScores());
    // With a bonus of 7 this is 21 for the pieces made, 14 for the moves left and three line
    // pieces' own destroy score.
    EXPECT_EQ(board.controller->Score() - scoreBefore, 3 * 7 + 2 * 7 + 3 * destroyScore)
        << "a bonus for each piece made and for each move left unmade";
    // 10 to start, 2 for each line piece destroyed, 2 for each move left.
    EXPECT_EQ(board.controller->bonusCoin, 10 + 3 * 2 + 2 * 2);
    // The same total, 10 + 6 + 4 = 20, goes to the coin jar and, in a single payment, to the
    // player's coins.
    EXPECT_EQ(world.game.jar, 20);
    EXPECT_EQ(world.game.gained, (std::vector<std::pair<int, std::string>>{{20, "mainscene"}}));
    EXPECT_FALSE(board.controller->IsLockCascade());
}

// Without the app's services a board's destroys go untold to its own counts, until the bonus
// time: the bonus pieces it destroys still earn their coins.
TEST(BonusTime, ABoardWithoutTheAppsServicesCountsTheBonusPiecesItDestroys) {
    host::App app{{.virtualClock = true}};
    GameBoard board({"R G B"}, {.moves = 5});
    ASSERT_TRUE(board.Settle());
    board.controller->PushState(GameStateIndex::SUCCESS, nullptr);
    board.controller->StartBonusTime();
    // Read after the start, so the check below covers only what is earned on top of the base: 6
    // for three line pieces and 4 for two moves.
    const int start = board.controller->bonusCoin;
    int frames = 0;
    while (board.Top() == GameStateIndex::BONUS && frames++ < 600)
        board.controller->Update();
    ASSERT_EQ(board.Top(), GameStateIndex::SUCCESS);
    EXPECT_EQ(board.controller->bonusCoin, start + 3 * 2 + 2 * 2);
}

TEST(BonusTime, TheGamesViewShowsEachBonusPieceAndThePageCanWaitForThem) {
    WithGame world;
    // Declared before the board, which holds a pointer to it, so that it is destroyed after the
    // board.
    GameView view(2);
    view.bonusPieceFrames = 300;  // longer than the whole bonus time
    // As many moves as pieces: none is left over, so every coin above the base comes from a piece
    // the view is told of.
    GameBoard board({"R G B"}, {.view = &view, .moves = 3});
    ASSERT_TRUE(board.Settle());
    board.controller->PushState(GameStateIndex::SUCCESS, nullptr);
    board.controller->StartBonusTime();
    for (int frame = 0; frame < 5000 && board.Top() == GameStateIndex::BONUS; ++frame)
        board.Frame();
    ASSERT_EQ(board.Top(), GameStateIndex::SUCCESS);
    // The state does not wait for the view, so a caller that wants the last piece seen to its end
    // has to wait on this task; it finishes only once nothing is animating.
    auto waited = board.controller->WaitBonusTimeView();
    ASSERT_GT(view.Animating(), 0) << "the last piece is still shown as the state ends";
    EXPECT_FALSE(waited.IsDone());
    for (int frame = 0; frame < 500 && !waited.IsDone(); ++frame)
        board.Frame();
    EXPECT_TRUE(waited.IsDone());
    EXPECT_EQ(view.Animating(), 0);
    // Each piece call carries the running total, 10 and then 2 more per piece, and the end repeats
    // the last total. One fire call covers all three pieces.
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"start 10", "fire", "piece 12", "piece 14", "piece 16", "end 16"}));
}

TEST(BonusTime, SkippingPaysTheCoinsAndEndsTheBoard) {
    WithGame world;
    GameBoard board({"R G B"}, {.moves = 5});
    ASSERT_TRUE(board.Settle());
    board.controller->PushState(GameStateIndex::SUCCESS, nullptr);
    board.controller->StartBonusTime();
    // Called before a single update has run, so the payment must happen within the skip itself,
    // and just once.
    board.controller->StopBonusTime();
    ASSERT_EQ(world.game.gained.size(), 1u);
    EXPECT_EQ(world.game.gained[0].first, board.controller->bonusCoin);
    const int movesLeft = board.controller->AllowedMove();
    // Sixty updates give a bonus time that was still running the chance to spend a move; the count
    // must stay as it was.
    for (int frame = 0; frame < 60; ++frame)
        board.controller->Update();
    EXPECT_EQ(board.controller->AllowedMove(), movesLeft) << "no booster is placed after the skip";
    EXPECT_FALSE(board.controller->IsLockCascade());
}

TEST(CustomPlayGameController, AContinueIsShownByTheGamesView) {
    GameView view(0);
    GameBoard board({"R G B"}, {.view = &view, .moves = 1});
    ASSERT_TRUE(board.Settle());
    // Starting from none left makes the 5 below come from the continue alone.
    board.controller->SetAllowedMove(0);
    board.controller->ContinueGame(5);
    EXPECT_EQ(board.controller->AllowedMove(), 5);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"continue 5"}));
}

TEST(CustomTile, GrowthEntersEmptyCellsAndNeedsEveryEntityToAgree) {
    test::TestInitializer initializer;
    auto controller = host::MakeRef<CustomPlayGameController>(initializer, nullptr, 1);
    // Builds a loose tile that is not part of the controller's board, so CanGrow depends only on
    // the entities given and on the tile's own state.
    auto tile = [&](std::vector<host::Ref<Entity>> entities) {
        auto made = host::MakeRef<custom::CustomTile>(controller.Get(), 0, 0);
        for (auto& entity : entities)
            made->AddEntity(entity);
        return made;
    };
    EXPECT_TRUE(tile({})->CanGrow());
    EXPECT_TRUE(tile({host::MakeRef<test::TestPiece>(ColorIndex(0))})->CanGrow());
    EXPECT_FALSE(tile({host::MakeRef<test::TestBlocker>()})->CanGrow());
    // The piece alone would allow growth, as shown above; the lock's refusal is enough to forbid
    // it.
    EXPECT_FALSE(
        tile({host::MakeRef<test::TestPiece>(ColorIndex(0)), host::MakeRef<test::TestLock>()})->CanGrow());
    EXPECT_FALSE(tile({host::MakeRef<test::TestCreator>()})->CanGrow());
    // An empty tile can grow, so with no entity to object the refusals below come from the lock
    // and from the visibility.
    auto locked = tile({});
    locked->Lock();
    EXPECT_FALSE(locked->CanGrow());
    locked->Unlock();
    auto hidden = tile({});
    hidden->SetVisible(false);
    EXPECT_FALSE(hidden->CanGrow());
    EXPECT_TRUE(hidden->IsInsideCamera()) << "no play page: every tile is in view";
}

}  // namespace
}  // namespace play_test
