// The goal panel on a shipped level: its goals with their icons and counts, the flights that count
// them down on landing with one flash at a time, the change to the bonus-coin counter, and the
// goal view's marks, icon size and sorting.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/rules/play/missions.h"
#include "custom/view/mission/custom_mission_animator.h"
#include "custom/view/mission/custom_mission_view.h"
#include "custom/view/mission/custom_view_factory.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/play/level_board_scene.h"
#include "foundation/scene/asset_pool.h"
#include "host/animation/animator_component.h"
#include "host/prefab/driver.h"
#include "host/render/image.h"
#include "kestrova/model/mission.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace custom_view_test;
using custom::view::CustomMissionView;
using custom::view::MissionGetEffectHandler;
using custom::view::MissionHolder;
using kestrova::ColorIndex;

std::size_t InUse(const char* item) {
    return foundation::Pool::GetUsingItems(item).size();
}

class GoalPanelTest : public LevelBoardScene {
  protected:
    MissionHolder& Holder() const { return *playView->missionHolder; }
    CustomMissionView& GoalView(const kestrova::Mission& mission) const {
        return dynamic_cast<CustomMissionView&>(*playView->GetMissionView(mission));
    }
    std::string CountShown(const kestrova::Mission& mission) const {
        return GoalView(mission).goalCount->GetText();
    }
    // The colour goal of that colour on the level.
    kestrova::Mission* ColourGoal(ColorIndex colour) const {
        for (auto* mission : playView->GetCurrentMissions()) {
            const auto* piece = dynamic_cast<const kestrova::IColor*>(mission->missionEntity.Get());
            if (piece && piece->GetColor() == colour) return mission;
        }
        return nullptr;
    }
    // Saves what the screen shows, when there is a screen to draw on.
    void Picture(host::drive::Driver& driver, bool window, const char* name) {
        if (!window) return;
        host::render::Image image;
        ASSERT_TRUE(driver.Capture(image));
        const auto out = std::filesystem::path(testing::TempDir()) / name;
        ASSERT_TRUE(image.SavePng(out.string()));
        std::printf("goal panel picture: %s\n", out.string().c_str());
    }
};

// Level 5 asks for red, yellow and blue pieces. A small red group flies to its goal and counts it
// down only on landing, with a flash there; a group of five or more makes a special and counts
// with no flight at all.
TEST_F(GoalPanelTest, AShippedLevelsGoalsSitInThePanelAndCountDownAsTheirPiecesLand) {
    host::drive::Driver driver(app);
    const bool window = driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true});
    Load(5);
    ASSERT_TRUE(Settle());
    const auto missions = playView->GetCurrentMissions();
    ASSERT_EQ(missions.size(), 3u);
    host::Node& goals = *Holder().missionParent;
    EXPECT_EQ(goals.Children().size(), 3u);
    for (auto* mission : missions) {
        EXPECT_EQ(GoalView(*mission).GetNode().Parent(), &goals);
        EXPECT_EQ(CountShown(*mission), "20");
        EXPECT_FALSE(GoalView(*mission).successIcon->IsActiveSelf());
    }
    Frame();
    Picture(driver, window, "goal_panel_start.png");

    kestrova::Mission& red = *ColourGoal(ColorIndex(0));
    kestrova::Tile* small = SmallGroupOf(ColorIndex(0));
    ASSERT_NE(small, nullptr) << "level 5's seed has no small red group";
    Tap(*small);
    int frames = 0;
    while (playView->GetMissionAnimatorCount() == 0 && frames++ < 120)
        Frame();
    ASSERT_GT(playView->GetMissionAnimatorCount(), 0u);
    const int remaining = red.GetRemainCount(*controller);
    EXPECT_LT(remaining, 20);
    EXPECT_EQ(CountShown(red), "20") << "the panel waits for the flight";
    Seconds(0.3);
    Picture(driver, window, "goal_panel_flight.png");
    bool flashed = false;
    for (frames = 0; frames < 300 && playView->GetMissionAnimatorCount() > 0; ++frames) {
        Frame();
        flashed = flashed || MissionGetEffectHandler::IsShowing();
    }
    EXPECT_EQ(playView->GetMissionAnimatorCount(), 0u);
    EXPECT_TRUE(flashed);
    EXPECT_EQ(CountShown(red), std::to_string(remaining));
    ASSERT_TRUE(Settle());

    // A big group of a goal colour: no flight, and still counted down with its flash.
    kestrova::Mission* bigGoal = nullptr;
    kestrova::Tile* big = nullptr;
    for (ColorIndex colour : {ColorIndex(0), ColorIndex(1), ColorIndex(3)}) {
        kestrova::Tile* tile = LargestGroupOf(colour);
        if (tile && tile->CachedColorConnectedTiles()->tiles.size() >= 5) {
            bigGoal = ColourGoal(colour);
            big = tile;
        }
    }
    if (big) {
        const std::string before = CountShown(*bigGoal);
        Tap(*big);
        bool flew = false;
        for (frames = 0; frames < 90; ++frames) {
            Frame();
            flew = flew || playView->GetMissionAnimatorCount() > 0;
        }
        EXPECT_FALSE(flew);
        EXPECT_NE(CountShown(*bigGoal), before);
        EXPECT_EQ(CountShown(*bigGoal), std::to_string(bigGoal->GetRemainCount(*controller)));
    }
    ASSERT_TRUE(Settle());
    Seconds(0.5);
    Picture(driver, window, "goal_panel_after.png");
    // The level's creators have no view of their own yet; anything else logged is a fault.
    for (const auto& line : log.Errors())
        if (line.message.find("DefaultCreator") == std::string::npos)
            ADD_FAILURE() << line.category << ": " << line.message;
}

// Leaving the level while goals are in the air gives every copy, goal view and piece back.
TEST_F(GoalPanelTest, LeavingMidFlightReturnsEveryViewToItsPool) {
    for (int leaveAfter : {1, 12, 30}) {
        Load(5);
        ASSERT_TRUE(Settle());
        kestrova::Tile* red = SmallGroupOf(ColorIndex(0));
        ASSERT_NE(red, nullptr);
        Tap(*red);
        int frames = 0;
        while (playView->GetMissionAnimatorCount() == 0 && frames++ < 120)
            Frame();
        ASSERT_GT(playView->GetMissionAnimatorCount(), 0u);
        for (int frame = 0; frame < leaveAfter; ++frame)
            Frame();
        Leave();
        Seconds(1.5);
        EXPECT_EQ(InUse("CustomNormalPiece"), 0u) << leaveAfter;
        EXPECT_EQ(InUse(kestrova::view::MissionView::kPoolName), 0u) << leaveAfter;
        EXPECT_EQ(playView->GetMissionAnimatorCount(), 0u);
    }
}

TEST_F(GoalPanelTest, FlightsLandingWithinHalfASecondShareOneFlash) {
    Load(5);
    struct Case {
        double apart;
        std::size_t flashes;
    };
    for (const Case c : {Case{0.3, 1}, Case{0.6, 2}}) {
        Seconds(1.5);  // earlier flashes have ended
        ASSERT_EQ(InUse(MissionGetEffectHandler::kEffect), 0u);
        MissionGetEffectHandler::Create({0, 4, 0});
        EXPECT_TRUE(MissionGetEffectHandler::IsShowing());
        Seconds(c.apart);
        MissionGetEffectHandler::Create({0, 4, 0});
        EXPECT_EQ(InUse(MissionGetEffectHandler::kEffect), c.flashes) << c.apart;
    }
}

// Bonus time: the starting coins show, and the change animation swaps the goals for the coin
// counter at its event; the next level's set-up shows the goals again.
TEST_F(GoalPanelTest, BonusTimeSwapsTheGoalsForTheCoinCounterUntilTheNextLevel) {
    Load(5);
    ASSERT_TRUE(Settle());
    host::Node& goals = *Holder().missionParent;
    host::Node& coins = *Holder().bonusCoinParent;
    EXPECT_TRUE(goals.IsActiveSelf());
    EXPECT_FALSE(coins.IsActiveSelf());
    custom::ICustomPlayGameView& hooks = *playView;
    hooks.OnStartBonusTime(120);
    EXPECT_EQ(Holder().bonusCoinCountText->GetText(), "120");
    EXPECT_TRUE(goals.IsActiveSelf()) << "the swap waits for the animation's event";
    Seconds(0.5);
    EXPECT_FALSE(goals.IsActiveSelf());
    EXPECT_TRUE(coins.IsActiveSelf());
    hooks.OnEndBonusTime(0);
    EXPECT_EQ(Holder().bonusCoinCountText->GetText(), "0");
    EXPECT_NE(Holder().BonusCoinRoot(), nullptr);

    Leave();
    Load(4);
    EXPECT_TRUE(goals.IsActiveSelf());
    EXPECT_FALSE(coins.IsActiveSelf());
    EXPECT_EQ(goals.Children().size(), 2u);
}

// A goal of bubbles is reached only once no bubble-laying blocker is left on its tiles.
class BubbleLayer final : public test::PlainEntity<BubbleLayer> {
  public:
    BubbleLayer() : PlainEntity(kestrova::EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE) {
        layer_ = kestrova::Layer::PIECE;
    }
};

TEST_F(GoalPanelTest, TheTickTakesTheCountsPlaceOnceAGoalIsReached) {
    Load(5);
    auto bubbles =
        host::MakeRef<custom::EliminateRelatedEntityMission>(host::MakeRef<custom::CustomNormalShade>(1, 0));
    auto tile = host::MakeRef<kestrova::Tile>(nullptr, 0, 0);
    bubbles->tiles.push_back(tile);
    CustomMissionView* view = custom::view::CustomViewFactory::CreateMissionViewForUI(
        controller.Get(), *bubbles, Holder().missionParent.Get());
    ASSERT_NE(view, nullptr);
    host::Node& tick = *view->successIcon;
    host::Node& count = view->goalCount->GetNode();
    struct Case {
        int left;
        bool layerOnBoard;
        bool reached;
    };
    for (const Case c :
         {Case{3, false, false}, Case{0, true, false}, Case{0, false, true}, Case{1, false, false}}) {
        tile->ReplaceEntities({});
        if (c.layerOnBoard) tile->AddEntity(host::MakeRef<BubbleLayer>());
        view->DrawGoal(c.left);
        EXPECT_EQ(tick.IsActiveSelf(), c.reached) << c.left << c.layerOnBoard;
        EXPECT_EQ(count.IsActiveSelf(), !c.reached) << c.left << c.layerOnBoard;
        if (!c.reached) EXPECT_EQ(view->goalCount->GetText(), std::to_string(c.left));
    }
    // The tick pops in: its animator plays "play".
    view->DrawGoal(0);
    auto* pop = tick.GetComponent<host::animation::AnimatorComponent>();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->GetAnimator()->CurrentState(), CustomMissionView::kSuccessState);

    // Taken again from the pool, the view shows no mark of its last use.
    view->ToggleResultIcons(false);
    view->DestroySelf();
    CustomMissionView* again = custom::view::CustomViewFactory::CreateMissionViewForUI(
        controller.Get(), *bubbles, Holder().missionParent.Get());
    ASSERT_EQ(again, view);
    EXPECT_FALSE(again->successIcon->IsActiveSelf());
    EXPECT_FALSE(again->failIcon->IsActiveSelf());
    again->DestroySelf();
}

// A goal icon drawn from an "icon_" sprite is enlarged, the others keep their size; one frame
// after its creation a goal view sorts just above the canvas that holds it, with its icon inside
// it and its texts above, and one outside any canvas keeps the sorting of its prefab.
TEST_F(GoalPanelTest, GoalIconsAreSizedAndSortedForThePanel) {
    Load(5);
    auto bomb =
        host::MakeRef<kestrova::DestroyEntityMission>(host::MakeRef<custom::CustomBombPiece>(ColorIndex(0)));
    auto plain = host::MakeRef<kestrova::DestroyEntityMission>(
        host::MakeRef<custom::CustomNormalPiece>(ColorIndex(2)));
    host::Ref<host::Node> outside = host::Node::Create("Outside");
    scene->AddRoot(*outside);
    auto* special = custom::view::CustomViewFactory::CreateMissionViewForUI(controller.Get(), *bomb,
                                                                            Holder().missionParent.Get());
    auto* normal =
        custom::view::CustomViewFactory::CreateMissionViewForUI(controller.Get(), *plain, outside.Get());
    ASSERT_TRUE(special && normal);
    EXPECT_FLOAT_EQ(special->GetEntityView()->GetNode().LocalScale().x, CustomMissionView::kLargeIconScale);
    EXPECT_FLOAT_EQ(normal->GetEntityView()->GetNode().LocalScale().x, 1);

    auto& canvasOfPanel = *canvas->GetComponent<host::render::Canvas>();
    canvasOfPanel.sortingOrder = -6000;
    const int before = normal->sortingGroup->sortingOrder;
    Frame();
    Frame();
    EXPECT_EQ(special->sortingGroup->sortingLayer, canvasOfPanel.sortingLayer);
    EXPECT_EQ(special->sortingGroup->sortingOrder, -5999);
    EXPECT_EQ(special->goalCanvas->sortingOrder, -5998);
    EXPECT_EQ(normal->sortingGroup->sortingOrder, before);
    // The icon draws within the view's group, and goes back to the board's pool as it came.
    auto* iconGroup = special->GetEntityView()->GetNode().GetComponent<host::render::SortingGroup>();
    ASSERT_NE(iconGroup, nullptr);
    EXPECT_EQ(iconGroup->sortingOrder, -5999);
    special->DestroySelf();
    EXPECT_EQ(iconGroup->sortingOrder, 0);
    normal->DestroySelf();
}

// A colour goal flies its own piece whatever was removed; any other goal flies the removed entity,
// over the goal panel. A goal whose copy cannot be made says so and ends its flight at once.
TEST_F(GoalPanelTest, AColourGoalFliesItsOwnPieceAndAnyOtherTheRemovedEntity) {
    Load(5);
    kestrova::Mission& red = *ColourGoal(ColorIndex(0));
    auto bombs =
        host::MakeRef<kestrova::DestroyEntityMission>(host::MakeRef<custom::CustomBombPiece>(ColorIndex(0)));
    auto removedPiece = host::MakeRef<custom::CustomNormalPiece>(ColorIndex(0));
    auto removedBomb = host::MakeRef<custom::CustomBombPiece>(ColorIndex(0));
    auto animator = host::MakeRef<custom::view::CustomMissionAnimator>();
    struct Case {
        kestrova::Mission* mission;
        kestrova::Entity* removed;
        const kestrova::Entity* flies;
    };
    for (const Case& c : {Case{&red, removedPiece.Get(), red.missionEntity.Get()},
                          Case{bombs.Get(), removedBomb.Get(), removedBomb.Get()}}) {
        animator->CreateMissionEntityView(*controller, *c.mission, c.removed);
        kestrova::view::EntityView* copy = animator->GetEntityView();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->entity.Get(), c.flies);
        EXPECT_EQ(copy->drawMode, kestrova::DrawMode::MISSION);
        auto* group = copy->GetNode().GetComponent<host::render::SortingGroup>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->sortingLayer, host::render::SortingLayer::MissionEffect);
        animator->DestroySelf();
    }
    host::Task<> flight = animator->Animate(*playView, *bombs, nullptr, nullptr, {}, {});
    EXPECT_TRUE(flight.IsDone());
    EXPECT_FALSE(flight.IsFaulted());
    const std::string expected =
        fmt::format("Exception_on_Create_{}_()", static_cast<int>(kestrova::EntityIndex::BOMB_PIECE));
    int reports = 0;
    for (const auto& line : log.Errors())
        if (line.message.find("Exception_on_") != std::string::npos) {
            ++reports;
            EXPECT_NE(line.message.find(expected), std::string::npos) << line.message;
        }
    EXPECT_EQ(reports, 1);
}

TEST(GoalSpriteTest, AMergeGoalShowsTheIconOfItsPairInTheOrderGiven) {
    using namespace custom;
    const auto line = [] {
        return host::MakeRef<CustomLinePiece>(ColorIndex(0), kestrova::LineDirection::HORIZONTAL);
    };
    const auto bomb = [] { return host::MakeRef<CustomBombPiece>(ColorIndex(0)); };
    const auto rainbow = [] { return host::MakeRef<CustomRainbowPiece>(ColorIndex(0)); };
    const auto cross = [] { return host::MakeRef<CustomCrossPiece>(ColorIndex(0)); };
    struct Case {
        host::Ref<kestrova::Entity> a, b;
        const char* sprite;
    };
    for (const Case& c :
         {Case{line(), line(), "icon_goal_l2"}, Case{line(), bomb(), "icon_goal_dia_l"},
          Case{bomb(), line(), ""}, Case{line(), rainbow(), "icon_goal_l_rb"},
          Case{bomb(), bomb(), "icon_goal_dia2"}, Case{bomb(), rainbow(), "icon_goal_dia_rb"},
          Case{rainbow(), rainbow(), "icon_goal_rb_rb"}, Case{line(), cross(), "icon_goal_l_x"},
          Case{bomb(), cross(), "icon_goal_dia_x"}, Case{rainbow(), cross(), "icon_goal_x_rb"},
          Case{cross(), cross(), "icon_goal_x2"}, Case{cross(), line(), ""}}) {
        auto mission = host::MakeRef<kestrova::MergeSpecialPieceMission>(c.a, c.b);
        EXPECT_EQ(custom::view::CustomViewFactory::GoalSpriteName(*mission), c.sprite)
            << kestrova::view::ViewFactory::ItemName(*c.a) << " + "
            << kestrova::view::ViewFactory::ItemName(*c.b);
    }
    auto other = host::MakeRef<kestrova::DestroyEntityMission>(line());
    EXPECT_EQ(custom::view::CustomViewFactory::GoalSpriteName(*other), "");
}

}  // namespace
