#pragma once
// The play page in a running app, on a stage with the page curtain, with the game's board views
// and the shipped levels: a level is entered by name and played through the pointer, as the
// player does, by tapping tile views on the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/play_hooks.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/resource_caches.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/store/ombrick.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/play_popups_setup.h"
#include "game/startup/features.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/core/entropy.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "platform/bundles/asset_bundles.h"
#include "support/level_play.h"
#include "support/log_capture.h"
#include "ui/components.h"
#include "ui/page/page_utility.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"

namespace play_page_test {

// Counts the coins that bonus time pays.
struct CoinCounter : custom::ICoinRewards {
    int payments = 0;
    int coins = 0;
    void AddCoinJar(int) override {}
    void GainCoins(int amount, const std::string&) override {
        ++payments;
        coins += amount;
    }
};

// A popup that stands in for one of the end popups: it opens, and closes with no answer on the
// back key or a tap on its curtain.
class StandInPopup : public ui::BasePopupHandler {
  public:
    std::string ClassName() const override { return GetName(); }
};

inline std::string StandInPrefab(const std::string& name) {
    return R"(<prefab>
  <node name=")" +
           name + R"(" anchors="stretch">
    <Canvas overrideSorting="true"/>
    <node name="Curtain" anchors="stretch">
      <UiImage colour="#000000" alpha="0"/>
      <Button transition="none" onClick="OnClickCurtain"/>
      <PopupCurtainHolder/>
    </node>
    <node name="Root" size="500,500"><UiImage sprite="panel" type="sliced"/></node>
    <StandInPopup/>
    <DefaultAnimation curtain="Curtain" root="Root"/>
  </node>
</prefab>)";
}

// A page that stands in for one the level leads to (home, the editor): it only is current.
class StandInPage : public ui::PageHandler {};

struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "play-page-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

class PlayPageFixture : public ::testing::Test {
  protected:
    PlayPageFixture() {
        custom::LoadRulesTables();
        game::OmbrickInstance::Context().Initialize();
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        custom::view::InstallBoardViews(app);
        game::InstallBoosters(app);
        game::InstallPlayPopups(library.GetRegistry());
        game::InstallPlayPage(app);
        // The features' screens carry the feature tutorials' markers.
        game::RegisterFeatureTutorials(library.GetRegistry());
        game::RegisterFeatures(app);
        // The board's masks, as the game's start-up caches them.
        static const foundation::MaterialCacheAsset materials{
            {&host::render::FindMaterial("MaskSprite0"), &host::render::FindMaterial("MaskSprite1"),
             &host::render::FindMaterial("MaskSprite2"), &host::render::FindMaterial("MaskSprite3")}};
        const foundation::MaterialCacheAsset* assets[] = {&materials};
        foundation::MaterialCacheHelper::InitializeManually(assets);
        ui::AddPopupType<StandInPopup>(library.GetRegistry(), "StandInPopup");
        app.Service<custom::PlayServices>().coinRewards = &coins;
        platform::AssetBundleHelper::Instance().InitializeOffline();
        driver.Stage();
        ui::BackgroundTransition::Create(*app.Service<host::SceneManager>().ActiveScene());
    }

    static custom::view::PlayPageParam LevelParam(int levelIndex) {
        custom::view::PlayPageParam param;
        param.oneBasedLevelIndex = levelIndex;
        param.levelBytes =
            game::LevelDataLoader::LoadBinaryAsset(levelIndex, game::LevelDataLoader::kMasterSet);
        return param;
    }

    game::PlayPage* Page() const { return game::PlayPage::Instance(); }
    custom::CustomPlayGameController* Controller() const {
        return Page() ? Page()->GetGameController() : nullptr;
    }

    // Changes to the play page by name and waits until the level takes taps.
    ::testing::AssertionResult Enter(custom::view::PlayPageParam param, double maxSeconds = 10) {
        ui::PageUtility::Change(game::PlayPage::kPageName, std::move(param));
        return WaitForTaps(maxSeconds);
    }

    // The board waits for a tap: its controller is ready, nothing is locked or moving.
    bool TakesTaps() const {
        auto* controller = Controller();
        if (!controller || controller->GetCurrentStateIndex() != kestrova::GameStateIndex::READY)
            return false;
        if (controller->IsLockedInput() || foundation::ScreenLock::IsLock()) return false;
        if (ui::PopupManager::Instance().CurrentPopup()) return false;
        for (const auto& tile : controller->Tiles())
            if (tile->IsLocked() || tile->IsLockedDrop()) return false;
        return true;
    }
    ::testing::AssertionResult WaitForTaps(double maxSeconds = 10) {
        for (int frame = 0; frame < static_cast<int>(maxSeconds * 60); ++frame) {
            if (Ended()) return ::testing::AssertionFailure() << "the level has ended";
            if (TakesTaps()) {
                // Resting for a few frames: the start boosters' pass has run too.
                driver.Frames(3);
                if (TakesTaps()) return ::testing::AssertionSuccess();
            }
            driver.Frame();
        }
        auto failure = ::testing::AssertionFailure() << "the level never took taps";
        if (!Page()) {
            failure << ": no play page";
            for (const auto& line : log.Lines())
                failure << "\n  " << line.category << ": " << line.message;
            return failure;
        }
        if (!Controller()) return failure << ": no controller";
        failure << ": state " << static_cast<int>(Controller()->GetCurrentStateIndex())
                << (Controller()->IsLockedInput() ? ", input locked" : "")
                << (foundation::ScreenLock::IsLock() ? ", screen locked" : "")
                << (ui::PopupManager::Instance().CurrentPopup()
                        ? ", " + ui::PopupManager::Instance().CurrentPopup()->GetName() + " is open"
                        : std::string());
        for (const auto& line : log.Lines())
            if (line.level >= host::LogLevel::Warning)
                failure << "\n  " << line.category << ": " << line.message;
        return failure;
    }

    // The level has ended: the end sequence runs, or the board has gone to its end state.
    bool Ended() const {
        if (!Page() || !Controller()) return false;
        const auto state = Controller()->GetCurrentStateIndex();
        return Page()->isGameEnd || state == kestrova::GameStateIndex::SUCCESS ||
               state == kestrova::GameStateIndex::FAIL || state == kestrova::GameStateIndex::BONUS;
    }

    // The tile whose group is largest, counting the first goal's colour double: a tap there is a
    // move that brings the goal closer.
    kestrova::Tile* BestTile() const { return test::ChooseTile(Controller(), true); }
    // A tile of a pair that is no goal's colour, or any tile: a move that helps least.
    kestrova::Tile* WorstTile() const {
        auto* controller = Controller();
        for (const auto& tile : controller->PlayingTiles()) {
            const kestrova::Entity* piece = tile->Piece();
            if (!tile->IsVisible() || !piece || piece->GetColor().Value() < 0) continue;
            tile->FindColorConnectedTiles(true);
            if (tile->CachedColorConnectedTiles() && tile->CachedColorConnectedTiles()->Count() == 2)
                return tile.Get();
        }
        return BestTile();
    }

    // A tap on the tile's view where it shows on the screen.
    ::testing::AssertionResult TapTile(const kestrova::Tile& tile) {
        auto* view = Page()->gameView.Get();
        kestrova::view::TileView* tileView = view ? view->GetTileView(tile) : nullptr;
        if (!tileView) return ::testing::AssertionFailure() << "no view for the tile";
        if (!driver.TapAt(driver.ScreenPoint(tileView->GetNode())))
            return ::testing::AssertionFailure() << driver.Error();
        return ::testing::AssertionSuccess();
    }

    // Taps the best (or worst) tile until the level ends; false when it never does.
    ::testing::AssertionResult PlayToEnd(bool toWin, int maxTaps = 60) {
        for (int tap = 0; tap < maxTaps; ++tap) {
            if (Ended()) return ::testing::AssertionSuccess();
            if (auto result = WaitForTaps(); !result) return Ended() ? ::testing::AssertionSuccess() : result;
            kestrova::Tile* tile = toWin ? BestTile() : WorstTile();
            if (!tile) return ::testing::AssertionFailure() << "no tile to tap";
            if (auto tapped = TapTile(*tile); !tapped) return tapped;
            driver.Frames(2);
        }
        if (Ended()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the level never ended: " << Page()->MovesUsed() << " moves made, "
               << Controller()->AllowedMove() << " left, state "
               << static_cast<int>(Controller()->GetCurrentStateIndex());
    }

    // Makes `name` one of the game's popups for the test, loaded and waiting to be shown.
    void AddStandInPopup(const std::string& name) {
        app.Service<host::prefab::PrefabLibrary>().AddText(ui::PopupPrefabPath(name), StandInPrefab(name));
        app.Tasks().Start(ui::PopupManager::Instance().LoadOrCreatePopup(name));
        driver.Frames(2);
    }
    // Makes `name` one of the game's pages for the test.
    void AddStandInPage(const std::string& name) {
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        if (!library.GetRegistry().Find("StandInPage")) library.GetRegistry().Add<StandInPage>("StandInPage");
        library.AddText(
            name, "<prefab><node name=\"" + name + "\" anchors=\"stretch\"><StandInPage/></node></prefab>");
    }
    bool PageShown(const std::string& name) const {
        const ui::PageHandler* page = ui::PageManager::Instance().CurrentPage();
        return page && page->GetName() == name;
    }
    bool PopupShown(const std::string& name) const {
        auto& popups = ui::PopupManager::Instance();
        auto* popup = popups.CurrentPopup();
        return popup && popup->GetName() == name && !popups.IsChanging();
    }
    // Taps the button `child` of the popup `popup` once it shows and takes taps; a quick tap
    // presses and releases in one frame.
    ::testing::AssertionResult TapInPopup(const std::string& popup, const std::string& child,
                                          bool quick = false) {
        if (!RunUntil([&] { return PopupShown(popup); }, 20))
            return ::testing::AssertionFailure() << popup << " never showed";
        driver.Seconds(0.6);  // its opening plays out
        auto* shown = ui::PopupManager::Instance().CurrentPopup();
        auto* handler = dynamic_cast<ui::BasePopupHandler*>(shown);
        host::Node* button = handler ? handler->GetNode().FindChild(child, true) : nullptr;
        if (!button) return ::testing::AssertionFailure() << popup << " has no " << child;
        std::string path = button->name;
        for (host::Node* at = button->Parent(); at; at = at->Parent())
            path = at->name + "/" + path;
        if (!(quick ? driver.QuickTap(path) : driver.Tap(path)))
            return ::testing::AssertionFailure() << driver.Error();
        return ::testing::AssertionSuccess();
    }
    // Frames until `done` holds; false after `seconds`.
    template <class Done>
    bool RunUntil(Done done, double seconds = 10) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (done()) return true;
            driver.Frame();
        }
        return done();
    }
    void ExpectNoErrors() const {
        for (const auto& line : log.Errors())
            ADD_FAILURE() << line.category << ": " << line.message;
    }

    // Boards are seeded from here, so that every run plays the same boards.
    host::EntropyOverride entropy{
        [draw = std::mt19937(20261228)]() mutable { return static_cast<std::uint32_t>(draw()); }};
    test::LogCapture log;
    CoinCounter coins;
    ScratchFolder data;
    host::drive::Driver driver{host::AppOptions{.dataDir = data.path}};
    host::App& app = driver.GetApp();
};

}  // namespace play_page_test
