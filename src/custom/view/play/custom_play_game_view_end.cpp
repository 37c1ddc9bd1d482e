// The end of a level as the board view reports it: the finished board drops its group-size hints
// and the play page gets the end record.

#include "custom/view/play/custom_play_game_view.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"

namespace custom::view {

void CustomPlayGameView::OnGameEnd(bool isWin, int score, bool isForced) {
    PlayGameView::OnGameEnd(isWin, score, isForced);
    IPlayGameController* controller = Controller();
    if (!controller) return;
    if (isWin) {
        // No piece keeps the size hint of its group on a board that can no longer be played.
        for (const auto& tile : controller->Tiles()) {
            tile->ClearCachedColorConnectedTiles();
            if (kestrova::IPlayGameView* view = controller->View())
                if (Entity* piece = tile->Piece()) view->OnUpdateEntity(*tile, *piece);
        }
    }
    auto* scoreSetting =
        controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE);
    std::vector<host::Ref<Mission>> missions;
    for (Mission* mission : GetCurrentMissions())
        missions.push_back(host::RefOf(mission));
    GameEndReason reason = GameEndReason::WIN;
    if (!isWin) reason = controller->DidTimeBombExploded() ? GameEndReason::TIME_BOMB : GameEndReason::MOVE;
    auto result = host::MakeRef<GameEndResult>(std::nullopt, score, host::RefOf(scoreSetting),
                                               std::move(missions), reason, isForced, allowedMove_);
    if (gameListener_) gameListener_->OnGameEnd(std::move(result));
}

}  // namespace custom::view
