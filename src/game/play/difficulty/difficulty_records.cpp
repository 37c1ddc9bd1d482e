// The dynamic difficulty's reads of the player's stored records.
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/play/difficulty/level_difficulty.h"
#include "kestrova/model/play_game_controller.h"

namespace game {

DynamicDifficulty DynamicDifficultyHelper::GetDynamicDifficulty(
    const kestrova::IPlayGameController& controller) {
    // The play tutorials are not part of the game yet, so no level is a tutorial level.
    if (controller.CurrentDynamicDifficulty() == DynamicDifficulty::EASY) return DynamicDifficulty::EASY;
    if (auto byFails = TryGetDifficultyByFailCount()) return *byFails;
    const int h = PlayerInfo::HighestClearedLevelIndex();
    return GetDifficultyByPrevLevelRemainMove(MoveCount::Get(h), FailCount::Get(h));
}

std::optional<DynamicDifficulty> DynamicDifficultyHelper::TryGetDifficultyByFailCount() {
    const int h = PlayerInfo::HighestClearedLevelIndex();
    return DifficultyByFailCount(GetLevelTier(h), StraightFailCount::Get(h + 1));
}

DynamicDifficulty DynamicDifficultyHelper::GetDifficultyByPrevLevelRemainMove(int moveCount, int failCount) {
    return DifficultyByRemainMove(GetLevelTier(PlayerInfo::HighestClearedLevelIndex()), moveCount, failCount);
}

}  // namespace game
