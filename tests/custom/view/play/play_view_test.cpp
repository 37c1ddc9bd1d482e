// The game's play view: the moves counter with its pulse and last-five banner, and the handing of
// abilities to their visual handlers.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/play/ability_handler.h"
#include "custom/view/play/hit_all_ability_handler.h"
#include "custom/view/play/play_view_scene.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova_view/mission/mission_view.h"

namespace {

using namespace custom_view_test;
using custom::view::AbilityHandler;
using custom::view::CustomHitAllAbilityHandler;
using kestrova::Ability;
using kestrova::Tile;
using kestrova::TileCallback;
using kestrova::TileList;

// Notes the scaled time, from `from`, at which `task` ends.
host::Task<> NoteEnd(host::Task<> task, std::shared_ptr<double> at, double from) {
    co_await task;
    *at = host::Scheduler::Current().Time().time - from;
}

const std::vector<std::string> kRows{"R G B Y", "G B Y R", "B Y R G", "Y R G B"};

class PlayViewTest : public PlayViewScene {
  protected:
    host::Node& Counter() const { return playView->moveLeftText->GetNode(); }
    bool BannerShown() const { return playView->lastMoveText->IsActiveSelf(); }
    double Now() { return app.GetScheduler().Time().time; }
    TileList At(std::initializer_list<std::pair<int, int>> cells) const {
        TileList tiles;
        for (const auto& [x, y] : cells)
            tiles.emplace_back(&board->At(x, y));
        return tiles;
    }
    TileList AllTiles() const {
        TileList tiles;
        for (const auto& tile : board->controller->Tiles())
            tiles.push_back(tile);
        return tiles;
    }
};

TEST_F(PlayViewTest, OnlyTheTwoArgumentInitializeIsAccepted) {
    Load(kRows);
    EXPECT_EQ(listener.initializations, 1);
    EXPECT_TRUE(playView->IsInitialized());
    try {
        playView->Initialize(*board->controller);
        FAIL() << "expected a refusal";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "USE Initialize(IPlayGameController, IGameListener) instead");
    }
}

// Each step sets the count of moves left and waits for any banner to end; the player's moves are
// the decreases, and the banner marks the one that leaves five.
TEST_F(PlayViewTest, TheCounterPulsesOverTheLastFiveMovesAndAnnouncesThem) {
    Load(kRows, {.moves = 3});
    ASSERT_TRUE(Settle());
    // A level of three moves starts pulsing at once and never shows the banner.
    EXPECT_EQ(playView->moveLeftText->GetText(), "3");
    EXPECT_TRUE(playView->IsLowMovePulsing());
    EXPECT_EQ(listener.moves, 0);

    struct Step {
        int moves;
        bool playerMove;
        bool banner;
        bool pulsing;
    };
    const Step steps[] = {
        {10, false, false, false},  // a continue adds moves: no player move, no pulse
        {6, true, false, false},   {5, true, true, true},   {4, true, false, true}, {1, true, false, true},
        {0, true, false, false},   {5, false, false, true},  // a continue to five pulses without a banner
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.moves);
        const int movesBefore = listener.moves;
        board->controller->SetAllowedMove(step.moves);
        EXPECT_EQ(listener.moves - movesBefore, step.playerMove ? 1 : 0);
        EXPECT_EQ(BannerShown(), step.banner);
        EXPECT_EQ(playView->IsLowMovePulsing(), step.pulsing);
        EXPECT_EQ(playView->moveLeftText->GetText(), std::to_string(step.moves));
        if (step.banner) {
            Frames(30);
            EXPECT_FLOAT_EQ(playView->lastMoveText->rect->anchoredPosition.y, -120);
        }
        Frames(100);  // the banner lasts 1.5 s
        EXPECT_FALSE(BannerShown());
        if (!step.pulsing) EXPECT_EQ(Counter().LocalScale(), glm::vec3(1));
    }
    // The same count again changes nothing, not even the text.
    playView->moveLeftText->SetText("untouched");
    board->controller->SetAllowedMove(5);
    EXPECT_EQ(playView->moveLeftText->GetText(), "untouched");
}

// Goals in the air hold back a camera move until the last has landed; the panel then shows the
// board's count.
TEST_F(PlayViewTest, ACameraMoveWaitsForTheGoalsInTheAir) {
    auto mission = host::MakeRef<kestrova::DestroyEntityMission>(
        host::MakeRef<test::TestPiece>(kestrova::ColorIndex(0)));
    mission->SetGoal(3);
    Load({"C C C C", "R B G Y", "R R B Y", "G B G Y"}, {.moves = 5, .creatorCycle = {3, 1}}, {mission});
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(board->Tap(0, 1));  // the three reds
    for (int frame = 0; frame < 60 && playView->GetMissionAnimatorCount() == 0; ++frame)
        Frame();
    ASSERT_GT(playView->GetMissionAnimatorCount(), 0u);
    auto movedAt = std::make_shared<double>(-1);
    const kestrova::BoardArea area = view->GetBoardArea();
    Run(NoteEnd(playView->MoveCamera(area, true), movedAt, 0));
    bool movedWhileFlying = false;
    for (int frame = 0; frame < 300 && *movedAt < 0; ++frame) {
        Frame();
        if (listener.cameraEnds > 0 && playView->GetMissionAnimatorCount() > 0) movedWhileFlying = true;
    }
    EXPECT_GE(*movedAt, 0);
    EXPECT_FALSE(movedWhileFlying);
    EXPECT_EQ(listener.cameraEnds, 1);
    EXPECT_EQ(playView->GetMissionAnimatorCount(), 0u);
    kestrova::view::MissionView* missionView = view->GetMissionView(*mission);
    ASSERT_NE(missionView, nullptr);
    EXPECT_EQ(missionView->goalCount->GetText(), std::to_string(mission->GetRemainCount(*board->controller)));
    EXPECT_EQ(playView->GetCurrentMissions(), (std::vector<kestrova::Mission*>{mission.Get()}));
}

// A flight that fails on the way is logged and still lands its count, so the goal's later counts
// are not held back; the panel flashes for the landing, and no copy is left out of its pool.
TEST_F(PlayViewTest, AFailedGoalFlightIsLoggedAndStillCountsItsGoal) {
    auto mission = host::MakeRef<kestrova::DestroyEntityMission>(host::MakeRef<view_test::FailingGoal>());
    mission->SetGoal(3);
    Load(kRows, {}, {mission});
    ASSERT_TRUE(Settle());
    kestrova::view::MissionView& panel = *view->GetMissionView(*mission);
    const std::size_t icons = foundation::Pool::GetUsingItems("FailingGoal").size();
    view_test::FailingFlightView::failures = 1;
    auto first = host::MakeRef<view_test::FailingGoal>();
    auto second = host::MakeRef<view_test::FailingGoal>();
    Run(playView->AnimateAchievedMission(*mission, &board->At(0, 0), first.Get()));
    Run(playView->AnimateAchievedMission(*mission, &board->At(1, 0), second.Get()));
    EXPECT_EQ(playView->GetMissionAnimatorCount(), 2u);
    panel.goalCount->SetText("in the air");
    bool flashed = false;
    for (int frame = 0; frame < 120 && playView->GetMissionAnimatorCount() > 0; ++frame) {
        Frame();
        flashed = flashed || custom::view::MissionGetEffectHandler::IsShowing();
    }
    EXPECT_EQ(playView->GetMissionAnimatorCount(), 0u);
    EXPECT_TRUE(flashed);
    EXPECT_EQ(panel.goalCount->GetText(), std::to_string(mission->GetRemainCount(*board->controller)));
    EXPECT_EQ(panel.GetMissionCounterCount(), 0);
    EXPECT_EQ(foundation::Pool::GetUsingItems("FailingGoal").size(), icons);
    int reports = 0;
    for (const auto& line : log.Errors())
        if (line.message.find("Exception_on_Animate") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST(PlayViewSwap, TheSwipeTurnsTowardsTheOtherTile) {
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        int fromX, fromY, toX, toY;
        float rotation;
    };
    for (const Case& c : {Case{0, 0, 0, 1, 0}, Case{0, 1, 0, 0, pi}, Case{0, 0, 1, 0, pi / 2},
                          Case{1, 0, 0, 0, 3 * pi / 2}, Case{1, 1, 1, 1, 0}}) {
        auto from = host::MakeRef<Tile>(nullptr, c.fromX, c.fromY);
        auto to = host::MakeRef<Tile>(nullptr, c.toX, c.toY);
        EXPECT_FLOAT_EQ(custom::view::CustomPlayGameView::GetRotation(*from, *to), c.rotation)
            << c.fromX << "," << c.fromY << " to " << c.toX << "," << c.toY;
    }
}

// Each flyer waits its turn with its start tile kept from dropping, then flies.
TEST_F(PlayViewTest, FlyersLeaveInTurnWithTheirStartTileHeld) {
    Load(kRows);
    ASSERT_TRUE(Settle());
    auto ability = host::MakeRef<kestrova::HitAllAbility>();
    const double delay = custom::GameParametersManager::Instance().flyAwayDelay;
    std::vector<std::shared_ptr<double>> landed;
    for (int order = 0; order < 3; ++order) {
        landed.push_back(std::make_shared<double>(-1));
        Run(NoteEnd(playView->OnFlyAway(board->At(order, 0), board->At(3, 3), kestrova::ColorIndex(0),
                                        *ability, order),
                    landed.back(), Now()));
    }
    EXPECT_FALSE(board->At(0, 0).IsLockedDrop());
    EXPECT_TRUE(board->At(1, 0).IsLockedDrop());
    EXPECT_TRUE(board->At(2, 0).IsLockedDrop());
    const double start = Now();
    while (Now() - start < delay + 0.5 / 60)
        Frame();
    EXPECT_FALSE(board->At(1, 0).IsLockedDrop());
    EXPECT_TRUE(board->At(2, 0).IsLockedDrop());
    Frames(120);
    EXPECT_FALSE(board->At(2, 0).IsLockedDrop());
    ASSERT_GE(*landed[0], 0);
    EXPECT_NEAR(*landed[1] - *landed[0], delay, 2.0 / 60);
    EXPECT_NEAR(*landed[2] - *landed[0], 2 * delay, 2.0 / 60);
}

// The free booster's announcement takes its two pauses; the bonus-time mark over the counter
// shows only while bonus time counts down.
TEST_F(PlayViewTest, TheGameControllersHooksShowTheirMarksAndPauses) {
    host::Node& mark = Ui("MoveCountEffect", *canvas, {80, 80});
    playView->moveCountEffect = host::Handle<host::Node>(&mark);
    Load(kRows);
    EXPECT_FALSE(mark.IsActiveSelf());
    custom::ICustomPlayGameView& hooks = *playView;
    hooks.OnStartBonusTime(12);
    EXPECT_TRUE(mark.IsActiveSelf());
    hooks.OnStartBonusTimeHitBooster();
    EXPECT_FALSE(mark.IsActiveSelf());

    auto announced = std::make_shared<double>(-1);
    Run(NoteEnd(hooks.OnBeforeCreateFreeBooster(board->At(1, 1)), announced, Now()));
    Frames(40);
    EXPECT_NEAR(*announced, 0.5, 2.0 / 60);
    hooks.OnContinueGame(5);
    EXPECT_EQ(listener.continues, std::vector<int>{5});
}

// An ability whose class has no handler (here the engine's hit-all, whose game subclass has one)
// hits its tiles at once, in list order.
TEST_F(PlayViewTest, AnAbilityWithoutAHandlerHitsEveryTileAtOnce) {
    Load(kRows);
    auto ability = host::MakeRef<kestrova::HitAllAbility>();
    const TileList tiles = At({{2, 1}, {0, 0}, {3, 3}});
    std::vector<Tile*> reported;
    host::Task<> shown = playView->OnPrepareAbility(*ability, {tiles[0]}, tiles,
                                                    [&](Tile& tile) { reported.push_back(&tile); });
    EXPECT_TRUE(shown.IsDone());
    EXPECT_EQ(reported, (std::vector<Tile*>{tiles[0].Get(), tiles[1].Get(), tiles[2].Get()}));
}

// Reports its first tile at once, its second from a timer after 0.2 s, and fails a frame in.
class FailingHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(kestrova::view::PlayGameView& view, Ability&, TileList, TileList affectedTiles,
                               TileCallback onTileComplete) override {
        onTileComplete(*affectedTiles[0]);
        view.LevelTasks().Start(ReportLater(affectedTiles[1], onTileComplete));
        co_await host::NextFrame();
        throw std::runtime_error("the beam has no colour");
    }

  private:
    static host::Task<> ReportLater(host::Ref<Tile> tile, TileCallback onTileComplete) {
        co_await host::Delay(0.2);
        onTileComplete(*tile);
    }
};

TEST_F(PlayViewTest, AFailingHandlerIsLoggedAndEveryTileIsStillHitOnce) {
    Load(kRows);
    auto ability = host::MakeRef<kestrova::HitAllAbility>();
    auto handler = host::MakeRef<FailingHandler>();
    const TileList tiles = At({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    std::map<Tile*, int> hits;
    auto doneAt = std::make_shared<double>(-1);
    Run(NoteEnd(custom::view::ShowAbility(*playView, *handler, *ability, {tiles[0]}, tiles,
                                          [&](Tile& tile) { ++hits[&tile]; }),
                doneAt, Now()));
    Frames(30);  // past the handler's own late report
    EXPECT_GE(*doneAt, 0);
    EXPECT_TRUE(log.Contains("Exception :the beam has no colour"));
    ASSERT_EQ(hits.size(), tiles.size());
    for (const auto& tile : tiles)
        EXPECT_EQ(hits[tile.Get()], 1) << tile->X();
}

// The hits spread from the origin at 50 ms a tile; a double-rainbow merge first shows for 1.6 s.
TEST_F(PlayViewTest, HitAllSpreadsOutwardsFromTheOriginOnItsTimetable) {
    struct Case {
        custom::CustomHitAllAbility::Type type;
        double show;
    };
    // Chained waits each end at the first frame past their due time.
    constexpr double kSlack = 2.0 / 60 + 1e-9;
    for (const Case& c : {Case{custom::CustomHitAllAbility::Type::HIT_ALL, 0},
                          Case{custom::CustomHitAllAbility::Type::RAINBOW_DOUBLE, 1.6}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Load(kRows);
        auto ability = host::MakeRef<custom::CustomHitAllAbility>(c.type);
        std::map<Tile*, double> reportedAt;
        auto doneAt = std::make_shared<double>(-1);
        const double start = Now();
        const TileList targets = At({{1, 1}, {2, 1}});
        host::Task<> shown = playView->OnPrepareAbility(
            *ability, targets, AllTiles(), [&](Tile& tile) { reportedAt[&tile] = Now() - start; });
        Run(NoteEnd(std::move(shown), doneAt, start));
        Frames(180);
        ASSERT_EQ(reportedAt.size(), 16u);
        for (const auto& [tile, at] : reportedAt) {
            const int distance = std::abs(tile->X() - 1) + std::abs(tile->Y() - 1);
            EXPECT_NEAR(at, c.show + distance * 0.05, kSlack) << tile->X() << "," << tile->Y();
        }
        EXPECT_NEAR(*doneAt, c.show + 0.8, kSlack);
        Leave();
    }
}

}  // namespace

namespace {

// A cover that a cover-maker panel makes shows up after the panel's own animation; a cover made
// otherwise, or on a tile without the panel, at once.
TEST_F(PlayViewTest, ACoverMadeByItsPanelWaitsForThePanelsAnimation) {
    custom::view::RegisterViewPools();
    struct Case {
        kestrova::MakeEntityReason reason;
        bool panel;
        bool waits;
    };
    const Case cases[] = {
        {kestrova::MakeEntityReason::MATCH, true, false},  // the cover's own showing alone
        {kestrova::MakeEntityReason::MAKE_COVER, true, true},
        {kestrova::MakeEntityReason::MAKE_COVER, false, false},
    };
    double own = -1;
    for (const Case& c : cases) {
        Load(kRows, {.beforeLoad = [&c](kestrova::PlayGameController& controller) {
                 if (c.panel)
                     controller.GetTile(1, 1)->AddEntity(host::MakeRef<kestrova::MakeDurableCoverPanel>());
             }});
        Tile& tile = board->At(1, 1);
        auto cover = host::MakeRef<kestrova::DurableCover>(1);
        tile.AddEntity(cover);
        TileAt(1, 1).CreateEntityViewsForNotExisting(kestrova::DrawMode::GAME, TileAt(1, 1), *view);
        ASSERT_NE(TileAt(1, 1).GetEntityView(*cover), nullptr);
        auto shown = std::make_shared<double>(-1);
        Run(NoteEnd(playView->OnMakeEntity(tile, *cover, c.reason), shown, Now()));
        Frames(40);
        ASSERT_GE(*shown, 0);
        if (own < 0) own = *shown;
        // The panel's part is its 100 ms lead before the cover shows.
        EXPECT_NEAR(*shown, own + (c.waits ? 0.1 : 0.0), 1.5 / 60) << static_cast<int>(c.reason.Value());
        Leave();
    }
}

}  // namespace
