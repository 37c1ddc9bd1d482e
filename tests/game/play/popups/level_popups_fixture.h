/*
 * Building the fixture registers the components, boosters, popups and features, loads the rules
 * tables and only then starts the store. A test that needs a board calls Play, opens popups
 * through the manager, and moves time on with the driver before it looks nodes up by path.
 * Managers, wallet and current game are reached through global access points, so the destructor
 * clears the current game and the back key's listeners. Logged errors fail a test only if it calls
 * ExpectNoErrors.
 */
#pragma once
// The level's popups over a stage driven by real taps and the back key, with a level of the
// shipped set in play headless as the current game, and the store started so that coins and
// lives are real.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/escape_button.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/page/current_game_data.h"
#include "game/play/popups/play_popups_setup.h"
#include "game/startup/features.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "kestrova/serializer/json_serializer.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "ui/components.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"

namespace popups_test {

// A file that cannot be opened yields an empty string, with no failure reported here.
inline std::string ReadLevel(int number) {
    const auto path =
        std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels" / (std::to_string(number) + ".json");
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LevelPopupsTest : public ::testing::Test {
  protected:
    LevelPopupsTest() {
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        custom::view::InstallBoardViews(app);
        game::InstallBoosters(app);
        game::InstallPlayPopups(library.GetRegistry());
        game::RegisterFeatures(app);
        custom::LoadRulesTables();
        game::OmbrickInstance::Context().Initialize();
        driver.Stage().GetComponent<host::render::Canvas>()->sortingOrder = -10000;
    }
    ~LevelPopupsTest() override {
        // The global current game is reset first, while the controller it was set up from still
        // exists.
        game::CurrentGameData::Get().Reset();
        if (controller) controller->DestroySelf();
        foundation::EscapeButtonHandler::Instance().ClearListeners();
    }

    // Level `number` (counted from 1) in play, headless, as the current game.
    custom::CustomPlayGameController& Play(int number) {
        // A second call in one test replaces the board, so a reference returned by an earlier call
        // must not be used afterwards.
        if (controller) controller->DestroySelf();
        controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, 7);
        kestrova::json_level::Load(*controller, ReadLevel(number));
        // The move count comes from the loaded level, hence after Load.
        controller->SetAllowedMove(controller->InitialAllowedMove());
        controller->StartGame();
        auto& current = game::CurrentGameData::Get();
        // Stored counted from 0: Play(3) gives 2, the index the fail popup test passes to its end
        // result.
        current.levelIndex = number - 1;
        current.InitOnPlay(*controller);
        return *controller;
    }

    // The board plays out its after-move steps and comes back to wait for the player.
    bool WaitForPlayer(custom::CustomPlayGameController& board) {
        // The cap turns a board that never gets READY into a false answer instead of an endless
        // loop.
        for (int i = 0; i < 3000 && board.GetCurrentStateIndex() != kestrova::GameStateIndex::READY; ++i)
            board.Update();
        return board.GetCurrentStateIndex() == kestrova::GameStateIndex::READY;
    }

    ui::PopupManager& Manager() { return ui::PopupManager::Instance(); }
    host::Node* Popup(const std::string& name) { return driver.Find("Popup Parent/" + name); }
    bool IsOpen(const std::string& name) {
        // A missing node and one hidden by an inactive parent both answer false, so a mistyped
        // path looks like a closed popup.
        host::Node* node = Popup(name);
        return node && node->IsActiveInHierarchy();
    }
    std::string TopName() {
        auto* top = Manager().CurrentPopup();
        return top ? top->GetName() : std::string();
    }
    template <class C>
    C* PopupOf(const std::string& name) {
        host::Node* node = Popup(name);
        return node ? node->GetComponent<C>() : nullptr;
    }
    bool Tap(const std::string& path) {
        // A missed tap is recorded as a non-fatal failure and the test runs on.
        const bool tapped = driver.Tap("Popup Parent/" + path);
        if (!tapped) ADD_FAILURE() << driver.Error();
        return tapped;
    }
    // Long enough for any popup's opening or closing.
    void Settle() { driver.Seconds(0.6); }
    void Coins(int count) {
        // Sets the balance rather than adding to it: with 899 held, Coins(900) spends 899, then
        // gains 900.
        const int held = game::Wallet::GetItemCount("coin");
        if (held > 0) game::Wallet::Use("coin", held, "test");
        if (count > 0) game::Wallet::Gain("coin", count, "test");
    }
    bool InputLocked() {
        return foundation::ScreenMultiLock::IsLock() ||
               foundation::EscapeButtonHandler::Instance().IsLocked();
    }
    void ExpectNoErrors() {
        for (const auto& error : log.Errors())
            ADD_FAILURE() << error.message;
    }

    // Member order matters: the log capture and the folder exist before the driver that starts the
    // app in that folder, and outlive it on teardown.
    test::LogCapture log;
    test::TempFolder data{"level-popups"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::App& app = driver.GetApp();
    custom::CustomGameInitializer initializer;
    host::Ref<custom::CustomPlayGameController> controller;
};

}  // namespace popups_test
