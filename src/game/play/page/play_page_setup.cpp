// What the play page adds to an app: its prefab tags and the name its prefab is found by.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/board/board_bounds.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/play/custom_play_game_view.h"
#include "game/logs/level_in_play.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/play_popups_setup.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace game {

void RegisterPlayPageComponents(host::prefab::Registry& registry) {
    registry.Add<PlayPage>("PlayPage")
        .Reference<host::Node>("uiCanvas", &PlayPage::uiCanvas)
        .Reference<host::Node>("gameCanvas", &PlayPage::gameCanvas)
        .Reference<custom::view::CustomPlayGameView>("gameView", &PlayPage::gameView)
        .Reference<host::Node>("board", &PlayPage::board)
        .Reference<host::Node>("topUI", &PlayPage::topUI)
        .Reference<host::Node>("bottomUI", &PlayPage::bottomUI)
        .Reference<host::Node>("tapToSkipButton", &PlayPage::tapToSkipButton)
        .Reference<host::render::UiImage>("moveLeftBackground", &PlayPage::moveLeftBackground)
        .Reference<host::render::UiImage>("missionBackground", &PlayPage::missionBackground)
        .Reference<host::text::Label>("levelText", &PlayPage::levelText)
        .Reference<BoosterHolder>("boosterHolder", &PlayPage::boosterHolder)
        .Action("OnClickTapToSkip", [](PlayPage& page) { page.OnClickTapToSkip(); });
    // The board view's tag, unless the board views registered it with more of its parts.
    if (!registry.Find("CustomPlayGameView"))
        registry.Add<custom::view::CustomPlayGameView>("CustomPlayGameView")
            .Reference<host::text::Label>("moveLeftText", &custom::view::CustomPlayGameView::moveLeftText)
            .Reference<host::Node>("lastMoveText", &custom::view::CustomPlayGameView::lastMoveText)
            .Reference<host::Node>("moveCountEffect", &custom::view::CustomPlayGameView::moveCountEffect)
            .Reference<custom::view::BoardBounds>("boardBounds",
                                                  &custom::view::CustomPlayGameView::boardBounds)
            .Reference<host::Node>("missionParent", &custom::view::CustomPlayGameView::missionParent)
            .Reference<host::render::UiImage>("moveLeftBG", &custom::view::CustomPlayGameView::moveLeftBG)
            .Reference<custom::view::MissionHolder>("missionHolder",
                                                    &custom::view::CustomPlayGameView::missionHolder);
}

void InstallPlayPage(host::App& app) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    RegisterPlayPageComponents(library.GetRegistry());
    // The play scene holds the settings panel of the level's popups.
    RegisterPlayPopupComponents(library.GetRegistry());
    // The page's bottom bar is the booster bar.
    InstallBoosters(app);
    // The assert records name the level in play.
    auto& level = app.Service<LevelInPlay>();
    level.controller = []() -> kestrova::IPlayGameController* {
        return CurrentGameData::Get().PlayController();
    };
    level.levelIndex = [] { return CurrentGameData::Get().levelIndex; };
    // Pages are found by their names; the page's prefab lives with the play scene's other parts,
    // and is served under the page's name as it stands, so that its paths keep their root.
    const std::string file = std::string(PlayPage::kPrefab) + ".xml";
    std::ifstream in(std::filesystem::path(library.Folder()) / file, std::ios::binary);
    if (!in) {
        host::LogError("PlayPage", "The play page's prefab {} is missing", file);
        return;
    }
    library.AddText(PlayPage::kPageName, std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace game
