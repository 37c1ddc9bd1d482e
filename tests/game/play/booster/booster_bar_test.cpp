// The in-level booster bar on a level being played: arming, releasing from outside the bar, and
// the hit animation's holds on the bar and on the board's input.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "game/economy/economy_run.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/current_game_data.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "kestrova/serializer/json_serializer.h"
#include "support/log_capture.h"
#include "ui/components.h"

namespace {

using game::BoosterData;
using game::BoosterType;
using game::IngameBoosterHandler;

// Number 13 reads content/levels/13.json under the source folder. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadLevel(int number) {
    std::ifstream in(std::string(GF_SOURCE_DIR) + "/content/levels/" + std::to_string(number) + ".json");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Level 13 in play (the thunderbolt's unlock level) with the bar set up for it.
class BoosterBarTest : public ::testing::Test {
  protected:
    // Counted from zero, while level files are numbered from one: index 12 loads 13.json. The
    // booster code takes the index, ReadLevel the number.
    static constexpr int kLevelIndex = 12;

    // Builds the level and the bar in the order they depend on each other: scene and canvas,
    // component types and tables, the controller brought to READY, and last the bar and the view.
    BoosterBarTest() {
        host::App& app = run.App();
        auto& scenes = app.Service<host::SceneManager>();
        scenes.Register("Main", [](host::Scene&) {});
        scene = scenes.Load("Main")->GetScene();
        app.RunFrame();
        canvas = host::Node::Create("Canvas");
        canvas->AddComponent<host::render::Canvas>();
        scene->AddRoot(*canvas);
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        // Both sets of component types are registered before the bar is instantiated from its
        // prefab below.
        ui::RegisterComponents(library.GetRegistry());
        custom::view::RegisterComponents(library.GetRegistry());
        game::InstallBoosters(app);
        custom::LoadRulesTables();

        controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, 1);
        kestrova::json_level::Load(*controller, ReadLevel(kLevelIndex + 1));
        controller->SetAllowedMove(controller->InitialAllowedMove());
        controller->StartGame();
        // Updates the controller by hand until the board is ready for input. The limit of 900
        // keeps a level that never settles from hanging the run; the first test asserts that READY
        // was reached.
        for (int i = 0; i < 900 && controller->GetCurrentStateIndex() != kestrova::GameStateIndex::READY; ++i)
            controller->Update();
        game::CurrentGameData::Get().InitOnPlay(*controller);

        // Two each of fireball and ice arrow, granted before the bar is set up. No thunderbolt is
        // granted, which the unlock-level test relies on.
        game::Wallet::Gain("fire_ball", 2);
        game::Wallet::Gain("ice_arrow", 2);
        bar = library.Instantiate("booster/booster_bar", canvas.Get());
        bar->GetComponent<game::BoosterHolder>()->UpdateBoosters(kLevelIndex, false);
        viewNode = host::Node::Create("CustomPlayGameView");
        view = &viewNode->AddComponent<custom::view::CustomPlayGameView>();
        scene->AddRoot(*viewNode);
    }
    // The armed booster and the current game data are reached through statics that outlive the
    // fixture, so they are cleared here, while the controller and the bar still exist, and do not
    // leak into the next test.
    ~BoosterBarTest() override {
        IngameBoosterHandler::DeselectPlayBooster();
        game::CurrentGameData::Get().Reset();
        controller->DestroySelf();
    }

    // Both the node and its handler are dereferenced unchecked, so `name` must be a button of the
    // bar.
    IngameBoosterHandler& Button(const char* name) {
        return *bar->Find(name)->GetComponent<IngameBoosterHandler>();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            run.App().RunFrame();
    }
    // Neither the bar nor the board holds anything.
    void ExpectReleased() {
        EXPECT_FALSE(IngameBoosterHandler::IsBoosterAnimating());
        EXPECT_FALSE(controller->IsLockedInput());
    }

    // Declared first and so destroyed last, after the nodes and the controller that were made
    // within its app.
    test::EconomyRun run;
    host::Scene* scene = nullptr;
    host::Ref<host::Node> canvas;
    // The controller is built from this, so it stands before it and is destroyed after it.
    custom::CustomGameInitializer initializer;
    host::Ref<custom::CustomPlayGameController> controller;
    host::Ref<host::Node> bar;
    host::Ref<host::Node> viewNode;
    custom::view::CustomPlayGameView* view = nullptr;
};

TEST_F(BoosterBarTest, TheArmedKindIsTheOnlyOneUntilItIsReleased) {
    ASSERT_EQ(controller->GetCurrentStateIndex(), kestrova::GameStateIndex::READY);
    // Calls the button's handler directly, without a tap through the screen.
    Button("Fireball").OnClickBooster();
    // Arming shows in three places that must agree: the ability in use, the selected button and
    // that button's own highlight.
    EXPECT_TRUE(BoosterData::IsAbilityUsing(BoosterType::FIREBALL));
    EXPECT_EQ(IngameBoosterHandler::SelectedIngameBooster(), &Button("Fireball"));
    EXPECT_TRUE(Button("Fireball").selectedRoot->IsActiveSelf());

    Button("IceArrow").OnClickBooster();  // another kind while one is armed: refused
    EXPECT_TRUE(BoosterData::IsAbilityUsing(BoosterType::FIREBALL));

    Button("Fireball").OnClickBooster();  // the armed one again: released
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), nullptr);
    EXPECT_FALSE(Button("Fireball").selectedRoot->IsActiveSelf());
    Button("IceArrow").OnClickBooster();
    EXPECT_TRUE(BoosterData::IsAbilityUsing(BoosterType::HORIZONTAL));
}

TEST_F(BoosterBarTest, ADeselectionFromOutsideTheBarLetsAnyKindBeArmedNext) {
    Button("Fireball").OnClickBooster();
    ASSERT_TRUE(BoosterData::IsAbilityUsing(BoosterType::FIREBALL));
    // A popup or the end of the level releases the bar.
    IngameBoosterHandler::DeselectPlayBooster();
    // Were the fireball still recorded as chosen, the next click would be refused, as in the test
    // above.
    EXPECT_EQ(IngameBoosterHandler::ChosenIngameBoosterNow(), BoosterType::NONE);

    Button("IceArrow").OnClickBooster();
    EXPECT_TRUE(BoosterData::IsAbilityUsing(BoosterType::HORIZONTAL));
}

// The tutorials, the booster mask and the firing find a kind's button through the catalogue's
// records it bound itself to.
TEST_F(BoosterBarTest, AKindAnswersTheButtonSetUpLastUntilTheCatalogueIsRebuilt) {
    using game::BoosterHandler;
    // The fixture's UpdateBoosters call has already bound this bar's buttons.
    EXPECT_EQ(BoosterHandler::BoundButton(BoosterType::FIREBALL), &Button("Fireball"));
    EXPECT_EQ(BoosterHandler::BoundButton(BoosterType::ROCKET), nullptr) << "no ready row was set up";

    // A second bar beside the first. Setting it up takes the binding over, although the first
    // bar's button is still there.
    auto later =
        run.App().Service<host::prefab::PrefabLibrary>().Instantiate("booster/booster_bar", canvas.Get());
    later->GetComponent<game::BoosterHolder>()->UpdateBoosters(kLevelIndex, false);
    auto* laterFireball = later->Find("Fireball")->GetComponent<IngameBoosterHandler>();
    EXPECT_EQ(BoosterHandler::BoundButton(BoosterType::FIREBALL), laterFireball);

    // A rebuild drops the bindings of both bars. None comes back until a bar is set up again.
    BoosterData::RefreshBoosterData();
    EXPECT_EQ(BoosterHandler::BoundButton(BoosterType::FIREBALL), nullptr);
    EXPECT_EQ(BoosterHandler::BoundButton(BoosterType::HORIZONTAL), nullptr);
    // The older bar wins this time: what counts is which was set up last, not which was created
    // last.
    bar->GetComponent<game::BoosterHolder>()->UpdateBoosters(kLevelIndex, false);
    EXPECT_EQ(BoosterHandler::BoundButton(BoosterType::FIREBALL), &Button("Fireball"));
}

TEST_F(BoosterBarTest, OnItsUnlockLevelABoosterIsUnlimitedOnceItsGiftIsClaimed) {
    auto& thunder = Button("ThunderBolt");
    EXPECT_TRUE(thunder.lockSprite->GetNode().IsActiveSelf());  // gift not claimed: drawn locked
    EXPECT_FALSE(thunder.infinityRoot->IsActiveSelf());
    // Marks the gift as claimed. The button is then initialised again with the same level index,
    // and that is when it shows the unlimited state.
    BoosterData::SetFreeUnlockBoosterKey(BoosterType::VERTICAL);
    thunder.InitBooster(kLevelIndex, game::Zone::PlayPage);
    EXPECT_TRUE(thunder.infinityRoot->IsActiveSelf());
    EXPECT_TRUE(thunder.selectedRoot->IsActiveSelf());
    EXPECT_FALSE(thunder.lockSprite->GetNode().IsActiveSelf());

    // Armed with none held, and fired without spending.
    thunder.OnClickBooster();
    ASSERT_TRUE(BoosterData::IsAbilityUsing(BoosterType::VERTICAL));
    // Holds its own reference, because firing clears the armed ability while the task still needs
    // it.
    host::Ref<kestrova::Ability> armed(BoosterData::IngameBoosterAbility());
    host::TaskScope scope;
    scope.Start(IngameBoosterHandler::ConsumeBooster(armed, *view, {}));
    // No thunderbolt was ever granted, so the count must stay at 0.
    EXPECT_EQ(game::Wallet::GetItemCount("thunder_bolt"), 0);
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), nullptr);
    // Ends the hit animation here rather than waiting for it to finish.
    scope.Close();
}

TEST_F(BoosterBarTest, FiringSpendsOneAndReleasesTheBarBeforeTheHit) {
    Button("Fireball").OnClickBooster();
    host::Ref<kestrova::Ability> armed(BoosterData::IngameBoosterAbility());
    host::TaskScope scope;
    // Start runs the task up to its first wait, so the checks below see the state before a single
    // frame has passed.
    scope.Start(IngameBoosterHandler::ConsumeBooster(armed, *view, {}));
    // Two were granted by the fixture, so one is left.
    EXPECT_EQ(game::Wallet::GetItemCount("fire_ball"), 1);
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), nullptr);
    EXPECT_EQ(IngameBoosterHandler::SelectedIngameBooster(), nullptr);
    // The selection is already gone, but the bar and the board stay held until the hit.
    EXPECT_TRUE(IngameBoosterHandler::IsBoosterAnimating());
    EXPECT_TRUE(controller->IsLockedInput());
    Frames(120);  // the fireball's clip reaches its hit
    // Empty without a Close: the task ran to its own end.
    EXPECT_TRUE(scope.IsEmpty());
    ExpectReleased();
}

// However the hit animation ends, the bar takes taps again and the board its input.
TEST_F(BoosterBarTest, AFailedOrInterruptedAnimationReleasesTheBarAndTheBoard) {
    // PlayBoosterAnimation is called directly in each block, so nothing is armed or spent and only
    // the holds are under test.
    auto& fireball = Button("Fireball");
    {
        SCOPED_TRACE("cut off with the level");
        host::TaskScope scope;
        scope.Start(fireball.PlayBoosterAnimation(*view, {}));
        EXPECT_TRUE(IngameBoosterHandler::IsBoosterAnimating());
        EXPECT_TRUE(controller->IsLockedInput());
        Frames(5);
        // Cuts the task off in the middle of its wait. No frame runs before the check, so the
        // holds must be given back as the task is torn down.
        scope.Close();
        ExpectReleased();
    }
    {
        SCOPED_TRACE("a clip that never reaches its hit");
        auto& library = run.App().Service<host::prefab::PrefabLibrary>();
        // A handler on a bare node with no clip, so nothing ever reports the hit.
        library.AddText("test/stuck_hit",
                        "<prefab><node name=\"Stuck\"><FireballAnimationHandler/></node></prefab>");
        // The name is freed before the stuck prefab is registered under it. The next block removes
        // that one in turn, so the order of the blocks matters.
        foundation::Pool::UnregisterPool("BoosterFireball");
        foundation::Pool::RegisterPool(
            "BoosterFireball", foundation::PoolTemplate{"BoosterFireball", [&library] {
                                                            return library.Instantiate("test/stuck_hit");
                                                        }});
        host::TaskScope scope;
        scope.Start(fireball.PlayBoosterAnimation(*view, {}));
        Frames(30);
        // Half a second in, at 60 frames a second, the task is still waiting and the bar is still
        // held.
        EXPECT_TRUE(IngameBoosterHandler::IsBoosterAnimating());
        // Runs the whole timeout at 60 frames a second and ten frames more. With the 30 already
        // run, the wait is well past its limit.
        Frames(static_cast<int>(IngameBoosterHandler::kHitTimeoutSeconds * 60) + 10);
        EXPECT_TRUE(scope.IsEmpty());
        ExpectReleased();
    }
    {
        SCOPED_TRACE("no hit animation to be had");
        foundation::Pool::UnregisterPool("BoosterFireball");
        test::LogCapture log;
        host::TaskScope scope;
        scope.Start(fireball.PlayBoosterAnimation(*view, {}));
        // Two frames are far short of the timeout: with nothing to play, the task has to end at
        // once instead of waiting for a hit.
        Frames(2);
        EXPECT_TRUE(scope.IsEmpty());
        ExpectReleased();
    }
}

}  // namespace
