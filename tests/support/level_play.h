#pragma once
// How a player reads a running level: whether it waits for a tap, and which tile to tap to win
// it or to lose it. Shared by the tests and the soak that play levels through the pointer.

#include <cstddef>
#include <vector>

#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/scene/screen_lock.h"
#include "game/play/tutorial/tutorial_data.h"
#include "game/play/tutorial/tutorial_popup.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace test {

// A level tutorial is on top and its step lets the board take the taps it cuts out.
inline bool TutorialTakesTaps() {
    const auto& popups = ui::PopupManager::Instance();
    const ui::PopupHandler* top = popups.CurrentPopup();
    return top && !popups.IsChanging() && top->GetName() == game::TutorialPopup::kName &&
           game::TutorialPopup::IsProcessingTutorial() && game::TutorialPopup::CanPlay();
}

// Whether a tap on the tile is played: while a tutorial runs, only on the cells it shows.
inline bool TileTakesTap(const kestrova::Tile& tile) {
    return !game::TutorialPopup::IsProcessingTutorial() ||
           game::TutorialManager::CanClickTile({tile.X(), tile.Y()});
}

// The level waits for a tap: its controller is ready and nothing is locked, moving, changing
// pages or covering the board (a tutorial that shows a tap covers only the rest of it).
inline bool LevelTakesTaps(custom::CustomPlayGameController* controller) {
    if (!controller || controller->GetCurrentStateIndex() != kestrova::GameStateIndex::READY) return false;
    if (controller->IsLockedInput() || foundation::ScreenLock::IsLock()) return false;
    if ((ui::PopupManager::Instance().CurrentPopup() && !TutorialTakesTaps()) ||
        ui::PageManager::Instance().IsChanging())
        return false;
    for (const auto& tile : controller->Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop()) return false;
    return true;
}

// To win, the tile whose group is largest, counting the first goal's colour double: a tap there
// is a move that brings the goal closer. To lose, the smallest group of no goal's colour. Null
// with no controller or no group of two.
inline kestrova::Tile* ChooseTile(custom::CustomPlayGameController* controller, bool toWin) {
    if (!controller) return nullptr;
    kestrova::ColorIndex goal = kestrova::ColorIndex::NONE;
    for (const auto& mission : controller->Missions())
        if (mission && mission->missionEntity) {
            goal = mission->missionEntity->GetColor();
            break;
        }
    kestrova::Tile* best = nullptr;
    std::size_t bestScore = toWin ? 1 : ~std::size_t{0};
    for (const auto& tile : controller->PlayingTiles()) {
        const kestrova::Entity* piece = tile->Piece();
        if (!tile->IsVisible() || !piece || piece->GetColor().Value() < 0 || !TileTakesTap(*tile)) continue;
        tile->FindColorConnectedTiles(true);
        if (!tile->CachedColorConnectedTiles()) continue;
        std::size_t score = tile->CachedColorConnectedTiles()->Count();
        if (score < 2) continue;
        if (piece->GetColor() == goal) score = toWin ? score * 2 : score + 1000;
        if (toWin ? score > bestScore : score < bestScore) {
            bestScore = score;
            best = tile.Get();
        }
    }
    return best;
}

// Every tile whose piece is in a group of two or more of one colour: the taps that are moves.
inline std::vector<kestrova::Tile*> TilesInGroups(custom::CustomPlayGameController* controller) {
    std::vector<kestrova::Tile*> found;
    if (!controller) return found;
    for (const auto& tile : controller->PlayingTiles()) {
        const kestrova::Entity* piece = tile->Piece();
        if (!tile->IsVisible() || !piece || piece->GetColor().Value() < 0 || !TileTakesTap(*tile)) continue;
        tile->FindColorConnectedTiles(true);
        if (tile->CachedColorConnectedTiles() && tile->CachedColorConnectedTiles()->Count() >= 2)
            found.push_back(tile.Get());
    }
    return found;
}

}  // namespace test
