/*
 * Checks the settings that hold for a whole board: colour weights, spawning, star scores, the
 * boss, mystery entities and boosters. A setting is made from an initializer, given its record and
 * then tied to a controller, which supplies the configuration, difficulty, missions and score
 * tables that its values are worked out from. Tests either drive a setting by hand in that order
 * or place it in the initializer's list and ask the finished board for the one it uses. That one
 * need not be the object put in the list, so changes go to the setting the board returns.
 */
#include "kestrova/model/settings/global_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/core/app.h"
#include "kestrova/abilities/multi_abilities.h"
#include "kestrova/abilities/spread_entity_abilities.h"
#include "kestrova/model/config/configuration.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;
using P = NormalPieceColorPriority;

// Replaces the entry for NORMAL only; the other difficulties keep the ratio a default
// Configuration gives them.
Configuration HighRatio(int normal) {
    Configuration config;
    config.normalPieceHighRatio[DynamicDifficulty::NORMAL] = normal;
    return config;
}

TEST(NormalPieceSetting, WeighsEachColourByItsPriorityInTheConfigurationOfItsBoard) {
    test::TestInitializer init;
    init.colorNames = {"red", "green", "blue"};
    NormalPieceGlobalSetting setting(init);
    NormalPieceGlobalSettingParameter record;
    record.colorPriorities = std::vector<P>{P::LOW, P::HIGH, P::NONE};
    setting.SetParameter(record);
    // One setting is tied to two controllers in turn, so weights kept from the first configuration
    // would show up in the second round.
    for (const int high : {150, 300}) {
        init.boardServices.configuration = std::make_shared<const Configuration>(HighRatio(high));
        auto controller = host::MakeRef<test::TestPlayController>(init);
        setting.AfterInitialize(*controller);
        // LOW weighs 100, HIGH the configured ratio and NONE nothing. GetRatio is the share of one
        // against the sum of LOW and HIGH: 150 / 250 = 0.6, then 300 / 400 = 0.75.
        EXPECT_EQ(setting.probabilities, (std::vector<int>{100, high, 0}));
        EXPECT_FLOAT_EQ(setting.GetRatio(DynamicDifficulty::NORMAL, P::HIGH),
                        static_cast<float>(high) / static_cast<float>(100 + high));
        controller->DestroySelf();
    }
}

// Worked out again, the weights follow each change of what they come from, and undo a write.
TEST(NormalPieceSetting, TheWeightsFollowEveryChangeOfWhatTheyComeFrom) {
    test::TestInitializer init;
    init.colorNames = {"red", "green"};
    NormalPieceGlobalSetting setting(init);
    NormalPieceGlobalSettingParameter record;
    record.colorPriorities = std::vector<P>{P::LOW, P::HIGH};
    setting.SetParameter(record);
    init.boardServices.configuration = std::make_shared<const Configuration>(HighRatio(200));
    auto controller = host::MakeRef<test::TestPlayController>(init);
    setting.AfterInitialize(*controller);
    // Read from a default Configuration instead of being written out, since HighRatio does not
    // touch EASY and the default may be tuned.
    const int easyHigh = Configuration().normalPieceHighRatio.at(DynamicDifficulty::EASY);
    struct Step {
        const char* what;
        std::function<void()> change;
        DynamicDifficulty difficulty;
        std::vector<int> weights;
    };
    // The steps build on one another and cannot be reordered. Once the first priority is HIGH it
    // stays so, which is why both colours weigh the same from the third step to the last.
    const Step steps[] = {
        {"nothing changed", [] {}, DynamicDifficulty::NORMAL, {100, 200}},
        {"the weights written",
         [&] { setting.probabilities = {0, 0}; },
         DynamicDifficulty::NORMAL,
         {100, 200}},
        {"a priority changed in place",
         [&] { (*setting.parameter->colorPriorities)[0] = P::HIGH; },
         DynamicDifficulty::NORMAL,
         {200, 200}},
        {"the difficulty", [] {}, DynamicDifficulty::EASY, {easyHigh, easyHigh}},
        {"a new table",
         [&] {
             // A new table reaches the setting through AfterInitialize. The controller that
             // brought it is destroyed straight away, and the weights worked out afterwards must
             // still use 300.
             init.boardServices.configuration = std::make_shared<const Configuration>(HighRatio(300));
             auto other = host::MakeRef<test::TestPlayController>(init);
             setting.AfterInitialize(*other);
             other->DestroySelf();
         },
         DynamicDifficulty::NORMAL,
         {300, 300}},
    };
    for (const Step& step : steps) {
        step.change();
        // Nothing recalculates by itself here: a write to the weights or a priority shows its
        // effect, or is undone, only at this call.
        setting.ResetProbabilities(step.difficulty);
        EXPECT_EQ(setting.probabilities, step.weights) << step.what;
    }
    controller->DestroySelf();
}

// A game of many colours follows the same changes.
TEST(NormalPieceSetting, AGameOfManyColoursFollowsEveryChangeToo) {
    test::TestInitializer init;
    init.colorNames = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"};
    NormalPieceGlobalSetting setting(init);
    NormalPieceGlobalSettingParameter record;
    record.colorPriorities = std::vector<P>(9, P::LOW);
    setting.SetParameter(record);
    init.boardServices.configuration = std::make_shared<const Configuration>(HighRatio(200));
    auto controller = host::MakeRef<test::TestPlayController>(init);
    setting.AfterInitialize(*controller);
    std::vector<int> expected(9, 100);
    EXPECT_EQ(setting.probabilities, expected);
    // Zeros written over the weights must not pass for a result that is still up to date: neither
    // priorities nor difficulty changed, yet the call has to restore 100 for each colour.
    setting.probabilities.assign(9, 0);
    setting.ResetProbabilities(DynamicDifficulty::NORMAL);
    EXPECT_EQ(setting.probabilities, expected) << "the weights written";
    (*setting.parameter->colorPriorities)[8] = P::HIGH;
    // Only the last of the nine priorities has changed, so all of them must be looked at: the
    // ninth weight becomes 200 and the other eight stay at 100.
    setting.ResetProbabilities(DynamicDifficulty::NORMAL);
    expected[8] = 200;
    EXPECT_EQ(setting.probabilities, expected) << "a priority changed in place";
    controller->DestroySelf();
}

// The weights follow the difficulty as the board sets it; a turn's start leaves them as they are.
TEST(NormalPieceSetting, TheWeightsFollowTheDifficultyAsTheBoardSetsIt) {
    auto board = Board::Build(
        [](test::TestInitializer& init) {
            init.colorNames = {"red", "green"};
            auto setting = host::MakeRef<NormalPieceGlobalSetting>(init);
            NormalPieceGlobalSettingParameter record;
            record.colorPriorities = std::vector<P>{P::LOW, P::HIGH};
            setting->SetParameter(record);
            init.globalSettings.push_back(setting);
        },
        {"."});
    auto& c = *board.controller;
    NormalPieceGlobalSetting* setting = c.NormalPieceSetting();
    ASSERT_NE(setting, nullptr);
    // Reads the expected weights from the setting's own table, in colour order: red is LOW, green
    // is HIGH. A missing entry throws from at() instead of passing as 0.
    const auto weights = [&](DynamicDifficulty difficulty) {
        return std::vector<int>{setting->probabilityByDifficulties.at({difficulty, P::LOW}),
                                setting->probabilityByDifficulties.at({difficulty, P::HIGH})};
    };
    // If both difficulties had equal weights, the checks below would pass even if the setting
    // ignored the difficulty.
    ASSERT_NE(weights(DynamicDifficulty::EASY), weights(DynamicDifficulty::NORMAL));
    EXPECT_EQ(setting->probabilities, weights(c.CurrentDynamicDifficulty()));
    // Two different difficulties in a row mean that at least one call is a real change, whatever
    // the board started with.
    for (const DynamicDifficulty difficulty : {DynamicDifficulty::EASY, DynamicDifficulty::NORMAL}) {
        c.SetCurrentDynamicDifficulty(difficulty);
        EXPECT_EQ(setting->probabilities, weights(difficulty));
        c.TellStartNewTurn();
        EXPECT_EQ(setting->probabilities, weights(difficulty)) << "after a turn's start";
    }
}

TEST(NormalPieceSetting, AStoredRecordIsFittedToTheGamesColours) {
    test::TestInitializer init;
    init.colorNames = {"a", "b", "c", "d"};
    NormalPieceGlobalSetting setting(init);
    struct Case {
        std::optional<std::vector<P>> stored;
        std::vector<P> kept;
    };
    // The game has four colours. A list of two is filled up with NONE, so colours the record does
    // not mention weigh nothing; a list of five loses its last entry. No list at all is a
    // different case from a short one: every colour then gets LOW.
    for (const Case& c : {Case{std::vector<P>{P::HIGH, P::LOW}, {P::HIGH, P::LOW, P::NONE, P::NONE}},
                          Case{std::vector<P>(5, P::HIGH), std::vector<P>(4, P::HIGH)},
                          Case{std::nullopt, std::vector<P>(4, P::LOW)}}) {
        NormalPieceGlobalSettingParameter record;
        record.colorPriorities = c.stored;
        setting.SetParameter(record);
        EXPECT_EQ(setting.ColorPriorities(), c.kept);
    }
}

TEST(NormalPieceSetting, AClonesRecordIsItsOwn) {
    test::TestInitializer init;
    auto prototype = host::MakeRef<NormalPieceGlobalSetting>(init);
    // Cloning has to copy the record and not just the pointer to it. With a shared record, the
    // HIGH written through the clone would show in the prototype too.
    auto clone = prototype->Clone().As<NormalPieceGlobalSetting>();
    (*clone->parameter->colorPriorities)[0] = P::HIGH;
    EXPECT_EQ(prototype->ColorPriorities()[0], P::LOW);
}

TEST(PlayGameController, ColoursAreDrawnFromTheWeightsAndExclusionsFallBack) {
    auto board = Board::Build(
        [](test::TestInitializer& init) {
            init.colorNames = {"red", "green"};
            init.globalSettings.push_back(host::MakeRef<NormalPieceGlobalSetting>(init));
        },
        {"."});
    auto& c = *board.controller;
    const std::vector<ColorIndex> noRed{ColorIndex(0)};
    const std::vector<ColorIndex> none{ColorIndex(0), ColorIndex(1)};
    // Both colours weigh the same, so one draw could be green by luck. If the exclusion were
    // ignored, twenty green draws in a row would have a chance of about one in a million.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(c.CalculateRandomColor(&noRed), ColorIndex(1));
    EXPECT_TRUE(c.CalculateRandomColor(&none).IsReal());  // nothing left: drawn again without exclusions

    auto* setting = c.GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    // Weights that add up to 0 leave nothing to draw from, with or without exclusions, so the
    // answer is NONE. Excluding every colour is milder: the weights are still there to fall back
    // on.
    setting->probabilities = {0, 0};
    EXPECT_EQ(c.CalculateRandomColor(), ColorIndex::NONE);
}

// The kept lookup of the colour weights answers as the walk of the list does, however the list
// changes: a setting replaced in place, one put before it, the list replaced.
TEST(PlayGameController, TheColourWeightsAreFoundAsTheListStandsNow) {
    // Used only to make the replacement settings; the board is built from the initializer that
    // Build passes to the lambda.
    test::TestInitializer init;
    auto board = Board::Build(
        [](test::TestInitializer& each) {
            each.globalSettings.push_back(host::MakeRef<ScoreGlobalSetting>(each));
            each.globalSettings.push_back(host::MakeRef<NormalPieceGlobalSetting>(each));
        },
        {"."});
    auto& c = *board.controller;
    const auto walked = [&] {
        return c.GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    };
    // A reference to the board's own list, so each edit below happens without the controller being
    // told.
    auto& settings = c.GlobalSettings();
    ASSERT_NE(walked(), nullptr);
    EXPECT_EQ(c.NormalPieceSetting(), walked());
    EXPECT_EQ(c.NormalPieceSetting(), walked());  // kept
    // The list keeps its size and the position stays the same, but the object is another one. A
    // kept pointer checked by position or size alone would now point to the old setting.
    settings[1] = host::MakeRef<NormalPieceGlobalSetting>(init);
    EXPECT_EQ(c.NormalPieceSetting(), walked());
    // Two settings of the kind are now listed, and the first one in the list counts.
    settings.insert(settings.begin(), host::MakeRef<NormalPieceGlobalSetting>(init));
    EXPECT_EQ(c.NormalPieceSetting(), settings[0].Get());
    settings.erase(settings.begin());
    settings.push_back(host::MakeRef<NormalPieceGlobalSetting>(init));  // after the first: not the answer
    EXPECT_EQ(c.NormalPieceSetting(), walked());
    // With no such setting the answer is null. That null must not be kept either: the setting
    // added next has to be found.
    settings = {host::MakeRef<ScoreGlobalSetting>(init)};
    EXPECT_EQ(c.NormalPieceSetting(), nullptr);
    settings.push_back(host::MakeRef<NormalPieceGlobalSetting>(init));
    EXPECT_EQ(c.NormalPieceSetting(), walked());
    // Rules out that the comparison before it held only because both sides were null.
    EXPECT_NE(walked(), nullptr);
}

TEST(PlayGameController, ManyFailsMakeThePlayEasier) {
    test::TestInitializer init;
    Configuration config;
    config.maximumFailCount = 3;
    for (int fails : {2, 3}) {
        auto controller = host::MakeRef<test::TestPlayController>(init, config);
        // The difficulty is worked out before the board is filled and has to survive the filling.
        // The limit itself already counts: 3 fails of 3 give EASY, 2 leave NORMAL.
        controller->CalculateDynamicDifficulty(fails, 0);
        Board::Fill(*controller, {"."});
        EXPECT_EQ(controller->CurrentDynamicDifficulty(),
                  fails == 3 ? DynamicDifficulty::EASY : DynamicDifficulty::NORMAL);
    }
}

TEST(PlayGameController, TheCascadingRateIsTheFirstOptionThatApplies) {
    test::TestInitializer init;
    Configuration config;
    // The configurations are optional and must exist before the next line can index them.
    config.cascadingConfigurations.emplace();
    (*config.cascadingConfigurations)[DynamicDifficulty::NORMAL].options = {{10, 30}, {5, 60}};
    auto controller = host::MakeRef<test::TestPlayController>(init, config);
    Board::Fill(*controller, {"."});
    controller->SetAllowedMove(7);
    // An option applies while the moves left do not exceed its first number. 7 is within 10 but
    // not within 5, so the rate is 30. At 11 no option applies and the answer is kIntNone.
    EXPECT_EQ(controller->GetCascadingRate(), 30);
    controller->SetAllowedMove(11);
    EXPECT_EQ(controller->GetCascadingRate(), kIntNone);
    controller->LockCascade();
    // The lock comes before the options: it gives a plain 0, even at 11 moves where no option
    // applies.
    EXPECT_EQ(controller->GetCascadingRate(), 0);
}

// A board of six normal pieces with one spawn setting whose creator is a blocker. The tests change
// the record through live and call OnStartGame afterwards, because the interval is taken up there.
class SpawnSettingTest : public ::testing::Test {
  protected:
    SpawnSettingTest()
        : board(Board::Build(
              [this](test::TestInitializer& init) {
                  setting = host::MakeRef<SpawnPieceGlobalSetting>(init, host::MakeRef<test::TestBlocker>(1));
                  init.globalSettings.push_back(setting);
              },
              {"R R R", "R R R"})) {
        live = board.controller->GetGlobalSetting<SpawnPieceGlobalSetting>(GlobalSettingIndex::SPAWN_PIECE);
    }
    // Must stay declared before board. Members are built in order of declaration and the lambda
    // that builds the board assigns this one; declared later, it would be assigned before its
    // lifetime began.
    host::Ref<SpawnPieceGlobalSetting> setting;
    Board board;
    // Not owned: it points at the setting in the board's list and holds only as long as that
    // setting stays there.
    SpawnPieceGlobalSetting* live = nullptr;
};

TEST_F(SpawnSettingTest, WaitsItsIntervalAndRestartsItAfterASpawn) {
    live->parameter->generateInterval = 2;
    live->OnStartGame(*board.controller);
    std::vector<int> remain;
    auto turn = [&] {
        // Called directly, without the subject manager, so the countdown is seen apart from
        // whether the setting is subscribed.
        live->OnStartNewTurn(*board.controller);
        remain.push_back(live->remainTurn);
    };
    turn();
    turn();
    live->Spawn(*board.controller);
    turn();
    turn();
    // The interval of 2 counts 1, 0. The first turn after the spawn already reads 1 and not 2, so
    // that turn is part of the new interval.
    EXPECT_EQ(remain, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(SpawnSettingTest, HearsTheBoardsTurnsOnlyWhileItsIntervalRunsOrAfterASpawn) {
    live->parameter->generateInterval = 2;
    // With room for ten, one spawn a turn, and probability and rate at 1, the interval is the only
    // thing that can hold a spawn back.
    live->parameter->maxCount = 10;
    live->parameter->spawnCountPerTurn = 1;
    live->parameter->spawnProbability = 1;
    live->parameter->maxRate = 1;
    auto& subjects = board.controller->SubjectManager();
    live->OnStartGame(*board.controller);
    // Taken after OnStartGame, when the setting is itself subscribed, hence the one taken off. A
    // larger count later means that it is listening.
    const std::size_t others = subjects.Count<IPlayGameStartNewTurnEvent>() - 1;
    struct Seen {
        int remain;
        bool hears;
        bool spawns;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    auto turn = [&] {
        // Goes through the subject manager, so a setting that has unsubscribed is not called. What
        // is stored next is the state after the turn, which is why the turn that reaches 0 already
        // shows it as not listening.
        subjects.Notify<IPlayGameStartNewTurnEvent>(
            [&](IPlayGameStartNewTurnEvent& listener) { listener.OnStartNewTurn(*board.controller); });
        seen.push_back({live->remainTurn, subjects.Count<IPlayGameStartNewTurnEvent>() > others,
                        live->CanSpawn(*board.controller)});
    };
    turn();
    turn();  // the interval has run out: nothing a turn start would change
    turn();
    live->Spawn(*board.controller);
    turn();  // the interval starts again
    turn();
    // The third turn repeats the second because the setting is no longer told of turns. The spawn
    // subscribes it again and the count runs 1, 0 as before.
    EXPECT_EQ(seen,
              (std::vector<Seen>{
                  {1, true, false}, {0, false, true}, {0, false, true}, {1, true, false}, {0, false, true}}));
}

TEST_F(SpawnSettingTest, WithoutAnIntervalItHearsNoTurnUntilItSpawns) {
    live->parameter->maxCount = 10;
    live->parameter->spawnCountPerTurn = 1;
    live->parameter->spawnProbability = 1;
    live->parameter->maxRate = 1;
    auto& subjects = board.controller->SubjectManager();
    // An interval of 1 serves only to get the setting subscribed, so that the number of listeners
    // can be measured. The second OnStartGame, with 0, has to undo that subscription.
    live->parameter->generateInterval = 1;
    live->OnStartGame(*board.controller);
    const std::size_t hearing = subjects.Count<IPlayGameStartNewTurnEvent>();
    live->parameter->generateInterval = 0;
    live->OnStartGame(*board.controller);
    EXPECT_EQ(subjects.Count<IPlayGameStartNewTurnEvent>(), hearing - 1) << "nothing to count down";
    EXPECT_TRUE(live->CanSpawn(*board.controller));

    live->Spawn(*board.controller);
    EXPECT_EQ(subjects.Count<IPlayGameStartNewTurnEvent>(), hearing) << "the next turn starts the interval";
    subjects.Notify<IPlayGameStartNewTurnEvent>(
        [&](IPlayGameStartNewTurnEvent& listener) { listener.OnStartNewTurn(*board.controller); });
    EXPECT_EQ(subjects.Count<IPlayGameStartNewTurnEvent>(), hearing - 1);
    // The turn start is what clears the count of spawns. With one spawn allowed per turn, the
    // setting could not spawn again without hearing it, so it listens after a spawn even when
    // there is no interval.
    EXPECT_EQ(live->spawnCount, 0);
    EXPECT_TRUE(live->CanSpawn(*board.controller));
}

TEST(SpawnSetting, PlaceableTilesAreTheVisibleOnesWithoutALockEmptyOnesIncluded) {
    host::Ref<SpawnPieceGlobalSetting> setting;
    // Of the six cells four are placeable: the free piece, the blocker and the two empty ones. A
    // tile that already holds something still counts, as long as it is visible and carries no
    // lock.
    auto board = Board::Build(
        [&](test::TestInitializer& init) {
            setting = host::MakeRef<SpawnPieceGlobalSetting>(init, host::MakeRef<test::TestBlocker>(1));
            init.globalSettings.push_back(setting);
        },
        {"R . #", "LR X ."});
    auto* live = board.controller->GetGlobalSetting<SpawnPieceGlobalSetting>(GlobalSettingIndex::SPAWN_PIECE);
    EXPECT_EQ(live->GetPlaceableTileCount(*board.controller), 4);  // not the hole, not the locked piece
}

TEST_F(SpawnSettingTest, SpawnsBelowTheMinimumUnlessAMissionNeedsNoMore) {
    live->parameter->minCount = 1;
    live->parameter->generateInterval = 5;
    live->OnStartGame(*board.controller);
    // The board holds no blocker, which is below the minimum of 1, so the five turns of the
    // interval do not have to pass first.
    EXPECT_TRUE(live->CanSpawn(*board.controller));  // even while the interval runs
    auto mission = host::MakeRef<test::TestMission>(host::MakeRef<test::TestBlocker>(1), 0);
    board.controller->Missions().push_back(mission);
    // A mission for the same kind of blocker with 0 to go overrides the minimum. Raising its goal
    // to 1 through the shared reference allows the spawn again without any call to the setting.
    EXPECT_FALSE(live->CanSpawn(*board.controller));
    mission->goal = 1;
    EXPECT_TRUE(live->CanSpawn(*board.controller));

    host::Ref<Entity> made = live->Spawn(*board.controller);
    // What is put on the board is a new entity; the creator stays in the setting as the pattern
    // for the next one. The setting can still be found from the entity it made.
    EXPECT_NE(made.Get(), live->CreatorEntity());
    EXPECT_EQ(live->spawnCount, 1);
    EXPECT_EQ(board.controller->GetSpawnPieceGlobalSetting(*made), live);
}

TEST(ScoreSetting, AnswersZeroForStarsItDoesNotHave) {
    test::TestInitializer init;
    ScoreGlobalSetting setting(init);
    setting.parameter->scores = {10, 20, 30};
    EXPECT_EQ(setting.GetScore(0), 0);
    // Stars count from 1, so star 3 reads the third entry, scores[2]. Star 0 and star 4 lie
    // outside the list and answer 0 instead of reading past it.
    EXPECT_EQ(setting.GetScore(3), 30);
    EXPECT_EQ(setting.GetScore(4), 0);
}

TEST(BossSetting, ASlantedSpawnSideBecomesLeft) {
    auto board = Board::Build(
        [](test::TestInitializer& init) {
            auto boss = host::MakeRef<BossGlobalSetting>(init);
            boss->parameter->spawnDirection = Direction::UP_LEFT;
            init.globalSettings.push_back(boss);
        },
        {"."});
    auto* boss = board.controller->GetGlobalSetting<BossGlobalSetting>(GlobalSettingIndex::BOSS);
    // The stored UP_LEFT has been replaced by the time the board is built, so code that reads the
    // side later finds a straight one.
    EXPECT_EQ(boss->parameter->spawnDirection, Direction::LEFT);
    EXPECT_EQ(boss->spawnColor, ColorIndex::NO_COLOR);
}

TEST(MysterySetting, FollowsTheGamesMysteryEntitiesKeepingEachWeight) {
    test::TestInitializer init;
    auto piece = host::MakeRef<test::TestPiece>();
    auto blocker = host::MakeRef<test::TestBlocker>();
    auto lock = host::MakeRef<test::TestLock>();
    // The result follows this order, not the stored one.
    init.mysteryEntities = {{"piece", piece}, {"blocker", blocker}, {"lock", lock}};
    MysteryGlobalSetting setting(init);
    MysteryParameter stored;
    // Traced: the piece finds its 3 at the second stored place and the blocker its 7 at the first.
    // The lock is not stored, so it takes the 9 at its own index 2, and the creator, which the
    // game does not offer, drops out.
    stored.generatableEntities = {MysteryProbability(blocker, 7), MysteryProbability(piece, 3),
                                  MysteryProbability(host::MakeRef<test::TestCreator>(), 9)};
    setting.SetParameter(stored);
    auto controller = host::MakeRef<test::TestPlayController>(init);
    setting.InitializeAfterLoad(*controller);
    const auto& entries = setting.parameter->generatableEntities;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].GetEntity(), piece);
    EXPECT_EQ(entries[0].probability, 3);
    EXPECT_EQ(entries[1].probability, 7);
    // A kind the game offers but the level lacks takes the weight stored at its place.
    EXPECT_EQ(entries[2].GetEntity(), lock);
    EXPECT_EQ(entries[2].probability, 9);
}

TEST(GlobalSettings, TheLoaderFindsTheSettingAStoredOneBelongsTo) {
    test::TestInitializer init;
    NormalPieceGlobalSetting normal(init);
    ScoreGlobalSetting score(init);
    SpawnPieceGlobalSetting blockers(init, host::MakeRef<test::TestBlocker>(1));
    SpawnPieceGlobalSetting pieces(init, host::MakeRef<test::TestPiece>());
    EXPECT_TRUE(normal.IsEqual(&normal));
    EXPECT_FALSE(normal.IsEqual(&score));
    EXPECT_TRUE(score.IsEqual(&score));
    EXPECT_TRUE(blockers.IsEqual(&blockers));
    // Both are of the same class; what tells two spawn settings apart is the entity they create.
    EXPECT_FALSE(blockers.IsEqual(&pieces));
    EXPECT_FALSE(score.IsEqual(nullptr));
}

}  // namespace

namespace {

TEST(ScoreSetting, AutomaticStarsFollowTheMissionsTheMovesAndTheScoreVariables) {
    struct Case {
        int moves;
        const char* variables;
        std::vector<int> stars;
    };
    // The mission is worth 1000 and both cases add 30 for each move: 1000 + 600 = 1600 and 1000 +
    // 150 = 1150. The higher stars add moves x variable 1, times variable 2 or 3. In the first
    // case 20 x 50 = 1000, so 1500 and 2500 are added. In the second 5 x 0.5 = 2.5, which rounds
    // to 2, and 7.5 rounds to 8: 1152 and 1158.
    const Case cases[] = {
        {20,
         R"([{"Key": 1, "Value": 50}, {"Key": 2, "Value": 1.5}, {"Key": 3, "Value": 2.5}])",
         {1600, 3100, 4100}},
        // A half goes to the even neighbour: 1 x 2.5 and 3 x 2.5.
        {5,
         R"([{"Key": 1, "Value": 0.5}, {"Key": 2, "Value": 1}, {"Key": 3, "Value": 3}])",
         {1150, 1152, 1158}},
    };
    for (const Case& c : cases) {
        // Declared before the tables and so outlives them; the loader refers to it by reference.
        const std::string variables = c.variables;
        auto tables = std::make_shared<ScoreTables>();
        tables->LoadAll([&](std::string_view path) -> std::optional<std::string> {
            if (path == EntityScoreManager::kResource) return R"([{"EntityIndex": 1, "HitScore": 10}])";
            if (path == MissionScoreManager::kResource) return "[]";
            if (path == ScoreVariableManager::kResource) return variables;
            return std::nullopt;
        });
        test::TestInitializer init;
        init.boardServices.scoreTables = tables;
        auto prototype = host::MakeRef<ScoreGlobalSetting>(init);
        prototype->parameter->isAuto = true;
        init.globalSettings.push_back(prototype);
        auto controller = host::MakeRef<test::TestPlayController>(init);
        // Moves and missions go in through this callback because the scores are worked out during
        // Fill; set after it returned, they would come too late.
        Board::Fill(*controller, {"."}, [&](PlayGameController& c2) {
            c2.SetAllowedMove(c.moves);
            // A mission of a kind scoring 10 with 100 to go: 1000.
            c2.Missions().push_back(host::MakeRef<test::TestMission>(host::MakeRef<test::TestPiece>(), 100));
        });
        auto* score = controller->GetGlobalSetting<ScoreGlobalSetting>(GlobalSettingIndex::SCORE);
        EXPECT_EQ(score->parameter->scores, c.stars) << c.moves;
        EXPECT_EQ(prototype->parameter->scores, std::vector<int>(3, 0));  // the prototype keeps its own
        controller->DestroySelf();
    }
}

}  // namespace

namespace {

TEST(BoosterSetting, OneAbilityPerBoosterPrototype) {
    test::TestInitializer init;
    BoosterGlobalSetting setting(init, BoosterGlobalSettingIndex(1));
    EXPECT_FALSE(setting.GetBoosterAbility());
    // A single prototype gives its ability directly. Only from the second one on are they wrapped
    // in a MultiAbility, so callers must not expect the wrapper. An empty list gives no ability at
    // all.
    setting.parameter->createBoosters = {host::MakeRef<test::TestPiece>(ColorIndex(0))};
    EXPECT_TRUE(setting.GetBoosterAbility().Is<SpreadPieceRandomAbility>());
    setting.parameter->createBoosters.push_back(host::MakeRef<test::TestBlocker>());
    auto both = setting.GetBoosterAbility().As<MultiAbility>();
    ASSERT_TRUE(both);
    EXPECT_EQ(both->abilities.size(), 2u);
    EXPECT_FALSE(setting.IsValidTarget(*setting.parameter->createBoosters[0]));  // no mission
    // The class is the same but the booster index differs, 1 against 2, and that makes them
    // different settings.
    EXPECT_FALSE(
        setting.IsEqual(host::MakeRef<BoosterGlobalSetting>(init, BoosterGlobalSettingIndex(2)).Get()));
}

}  // namespace
