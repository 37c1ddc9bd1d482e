// The idle hints on a board drawn by the play view: gravity arrows along the drop paths from the
// creators, and the alarms on the last shaded tiles of a level with a shade goal.

#include "game/play/hint/hint_timers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/play/booster/booster_setup.h"
#include "host/prefab/prefab.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova_view/support/view_scene.h"
#include "ui/components.h"
#include "ui/effects/effect_handler.h"

namespace {

using namespace view_test;

// Row 0 holds the creators, so the top tile that carries a piece is at y = 1.
const std::vector<std::string> kRows{"C C C", "R G B", "G B R", "B R G"};

class HintTimersTest : public ViewScene {
  protected:
    HintTimersTest() {
        ui::RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        game::InstallBoosters(app);
    }
    ~HintTimersTest() override {
        // Both timers are stopped and released before Leave. As members they would otherwise live
        // on until after this body, past the board that their effects stand on.
        gravity->Stop();
        layer->Stop();
        gravity.Reset();
        layer.Reset();
        Leave();
    }
    // Frames with both timers counting, as the play page would drive them.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            gravity->UpdateTimer(*board->controller, *view);
            layer->UpdateTimer(*board->controller, *view);
            Frame();
        }
    }
    // Where the arrows stand, a tile apart.
    std::set<std::pair<int, int>> ArrowTiles() const {
        std::set<std::pair<int, int>> at;
        for (const auto& effect : gravity->effects) {
            // Neighbouring tiles are 0.1 apart in the world, so ten times the position, rounded,
            // gives whole tile steps free of float noise. The set drops duplicates, so its size
            // equals the number of effects only if no two arrows share a tile.
            const auto position = effect->GetNode().WorldPosition() * 10.0f;
            at.insert({static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))});
        }
        return at;
    }

    host::Ref<game::GravityHintTimer> gravity = host::MakeRef<game::GravityHintTimer>();
    host::Ref<game::LayerHintTimer> layer = host::MakeRef<game::LayerHintTimer>();
};

TEST_F(HintTimersTest, ABoardThatFallsStraightDownNeverShowsArrows) {
    Load(kRows);
    ASSERT_TRUE(Settle());
    gravity->Initialize();
    layer->Initialize();
    // Twenty seconds is twice the wait between gravity cycles, so an empty list can't mean that a
    // hint was merely not due yet.
    Run(20 * 60);
    EXPECT_TRUE(gravity->disabled);
    EXPECT_TRUE(gravity->effects.empty());
    EXPECT_TRUE(layer->disabled);  // no shade goal either
    // Reset clears the flag, but the board still has no shade goal, so running past the
    // five-second wait sets it again.
    layer->Reset();
    EXPECT_FALSE(layer->disabled);
    Run(6 * 60);
    EXPECT_TRUE(layer->disabled);
}

TEST_F(HintTimersTest, SideDropsAreHintedAtOnceThenEveryTenSeconds) {
    Load(kRows, {.beforeLoad = [](PlayGameController& controller) {
             // The middle column's top tile drops to the right.
             controller.GetTile(1, 1)->SetDropDirections({Direction::RIGHT});
         }});
    ASSERT_TRUE(Settle());
    gravity->Initialize();
    Run(1);
    EXPECT_TRUE(gravity->showHint);  // the first counted frame
    Run(3 * 60);
    EXPECT_FALSE(gravity->showHint);
    // The effects stay listed after their cycle has ended, so this size is the baseline and a
    // later cycle shows as growth.
    const auto first = gravity->effects.size();
    ASSERT_GT(first, 0u);
    // A tile where two paths meet is hinted once per cycle.
    EXPECT_EQ(ArrowTiles().size(), first);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;

    Run(8 * 60);  // under 10 s of waiting since the first cycle ended
    EXPECT_EQ(gravity->effects.size(), first);
    // Ten seconds have now passed since the baseline was read, so the wait is over wherever in the
    // first three seconds the cycle ended.
    Run(2 * 60);
    EXPECT_GT(gravity->effects.size(), first);

    gravity->Initialize();
    EXPECT_TRUE(gravity->effects.empty());
}

// A shade layer under a tile's piece.
class Shade : public test::PlainEntity<Shade> {
  public:
    Shade() : PlainEntity(EntityIndex::NORMAL_SHADE) { layer_ = Layer::SHADE; }
};

// Five columns, so that a sixth shade has to start a second row.
const std::vector<std::string> kWideRows{"C C C C C", "R R R B Y", "G B Y R G", "B Y G R B"};

class LayerHintTest : public HintTimersTest {
  protected:
    LayerHintTest() {
        // The shade needs no prefab: its pool builds a bare node with an AnimatedEntityView.
        foundation::Pool::RegisterPool("Shade", {"Shade", [] {
                                                     host::Ref<host::Node> node = host::Node::Create("Shade");
                                                     node->AddComponent<AnimatedEntityView>();
                                                     return node;
                                                 }});
    }
    // Shades on the first `count` tiles of the two bottom rows, from the bottom right, and (with
    // `mission`) a goal of clearing them.
    void LoadShades(int count, bool mission = true) {
        std::vector<host::Ref<Mission>> missions;
        if (mission) {
            auto shades = host::MakeRef<DestroyEntityMission>(host::MakeRef<Shade>());
            // Twenty is more than the six shades of the largest case, so clearing them all can't
            // complete the goal.
            shades->SetGoal(20);
            missions.push_back(shades);
        }
        Load(kWideRows,
             {.beforeLoad =
                  [count](PlayGameController& controller) {
                      // Columns count down from 4 and each full five moves a row up: shade 0 lands
                      // on (4, 3), shade 4 on (0, 3) and shade 5 on (4, 2).
                      for (int i = 0; i < count; ++i)
                          controller.GetTile(4 - i % 5, 3 - i / 5)->AddEntity(host::MakeRef<Shade>());
                  }},
             missions);
        ASSERT_TRUE(Settle());
        layer->Initialize();
    }
    void RunLayer(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so 4.9 seconds are 294 frames and 1.0 / 60 is
        // one frame, not none through a float error.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            layer->UpdateTimer(*board->controller, *view);
            Frame();
        }
    }
    static std::pair<int, int> Rounded(glm::vec3 position) {
        return {static_cast<int>(std::lround(position.x * 10)),
                static_cast<int>(std::lround(position.y * 10))};
    }
    // Counts what is out of the pool, which the timer's own list can't tell: the list may be empty
    // while alarms have yet to be given back.
    std::size_t AlarmsInUse() const { return foundation::Pool::GetUsingItems("LayerAlarm").size(); }
};

// One cycle by the clock: nothing at 4.9 s, marked by 5.1, still marked at 8.4 and gone by 8.7,
// which brackets a start at 5 and an end at 8.5.
TEST_F(LayerHintTest, AtMostFiveShadedTilesAreMarkedForThreeAndAHalfSecondsAfterFiveOfWaiting) {
    struct Case {
        int shades;
        bool mission;
        bool marked;
    };
    for (const Case c :
         {Case{1, true, true}, Case{5, true, true}, Case{6, true, false}, Case{3, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.shades << " shades, mission " << c.mission);
        LoadShades(c.shades, c.mission);
        RunLayer(4.9);
        EXPECT_TRUE(layer->effects.empty());
        RunLayer(0.2);
        // Only a missing goal disables the timer. With six shades it stays enabled and just shows
        // nothing.
        EXPECT_EQ(layer->disabled, !c.mission);
        if (!c.marked) {
            EXPECT_FALSE(layer->showHint);
            EXPECT_TRUE(layer->effects.empty());
            Leave();
            continue;
        }
        ASSERT_TRUE(layer->showHint);
        ASSERT_EQ(layer->effects.size(), static_cast<std::size_t>(c.shades));
        std::set<std::pair<int, int>> shaded, alarms;
        for (int i = 0; i < c.shades; ++i)
            shaded.insert(Rounded(TileAt(4 - i % 5, 3 - i / 5).GetNode().WorldPosition()));
        for (const auto& alarm : layer->effects)
            alarms.insert(Rounded(alarm->GetNode().WorldPosition()));
        EXPECT_EQ(alarms, shaded);
        RunLayer(3.3);
        EXPECT_EQ(AlarmsInUse(), static_cast<std::size_t>(c.shades));
        RunLayer(0.3);
        EXPECT_FALSE(layer->showHint);
        EXPECT_TRUE(layer->effects.empty());
        EXPECT_EQ(AlarmsInUse(), 0u);
        // The next cycle comes after another five seconds of waiting.
        RunLayer(4.5);
        EXPECT_TRUE(layer->effects.empty());
        // The new wait began at about 8.5 s, so it ends near 13.5: nothing shows at 13.2, and the
        // alarms are back by 13.8.
        RunLayer(0.6);
        EXPECT_EQ(layer->effects.size(), static_cast<std::size_t>(c.shades));
        layer->Stop();
        Frame();
        EXPECT_EQ(AlarmsInUse(), 0u);
        Leave();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(LayerHintTest, OnlyFramesWaitingForAMoveCountAndResetGivesTheAlarmsBack) {
    LoadShades(1);
    RunLayer(3);
    ASSERT_TRUE(board->Tap(0, 1));
    int turnFrames = 0;
    auto waiting = [this] { return board->controller->GetCurrentStateIndex() == GameStateIndex::READY; };
    // Runs until a turn has been seen and the board waits again, with ten seconds as the cap. The
    // turnFrames test keeps it from stopping at once while the tap has not yet moved the board out
    // of READY.
    for (int frame = 0; frame < 600 && (turnFrames == 0 || !waiting()); ++frame) {
        // Read before the frame because RunLayer updates the timer first, so this is the state
        // that the timer sees.
        const bool counted = waiting();
        const float before = layer->elapsedTime;
        RunLayer(1.0 / 60);
        if (!counted) {
            ++turnFrames;
            EXPECT_EQ(layer->elapsedTime, before);
        }
    }
    ASSERT_GT(turnFrames, 0);
    // Only the waiting time still missing is run: 5.2 is past the five-second threshold and well
    // inside the 3.5 seconds of marking.
    RunLayer(5.2 - layer->elapsedTime);
    ASSERT_TRUE(layer->showHint);
    EXPECT_EQ(AlarmsInUse(), 1u);

    // The list and the clock are cleared at once, while the pool is counted two frames later.
    layer->Reset();
    EXPECT_FALSE(layer->showHint);
    EXPECT_TRUE(layer->effects.empty());
    EXPECT_FLOAT_EQ(layer->elapsedTime, 0);
    Frames(2);
    EXPECT_EQ(AlarmsInUse(), 0u);
}

}  // namespace
