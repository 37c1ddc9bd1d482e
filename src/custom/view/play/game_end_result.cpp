/*
 * Turns an end reason into its text, and builds and grades the record of a finished level.
 */
#include "custom/view/play/game_end_result.h"

#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"

namespace custom::view {

const char* ToString(GameEndReason reason) {
    switch (reason) {
        case GameEndReason::WIN:
            return "WIN";
        case GameEndReason::MOVE:
            return "MOVE";
        case GameEndReason::TIME_BOMB:
            return "TIME_BOMB";
        case GameEndReason::CANCEL:
            return "CANCEL";
        case GameEndReason::FORCEQUIT:
            return "FORCEQUIT";
    }
    // Reached when the value matches no enumerator, such as one cast from an unknown integer.
    return "UNKNOWN";
}

GameEndResult::GameEndResult(std::optional<PlayPageParam> playPageParam, int /*score*/,
                             host::Ref<kestrova::ScoreGlobalSetting> scoreGlobalSetting,
                             std::vector<host::Ref<kestrova::Mission>> missions, GameEndReason endReason,
                             bool isForced, int remainMove)
    : playPageParam(std::move(playPageParam)),
      score(-1),
      scoreGlobalSetting(std::move(scoreGlobalSetting)),
      missions(std::move(missions)),
      endReason(endReason),
      isForced(isForced),
      remainMove(remainMove) {}

GameEndResult::~GameEndResult() = default;

// Takes the highest star whose threshold the score reaches, without stopping at a missed one: with
// thresholds 100, 200 and 300, a score of 250 gives 2. Without a setting the grade is 0.
int GameEndResult::CalculateGrade() const {
    int grade = 0;
    if (!scoreGlobalSetting) return grade;
    for (int star = 1; star <= 3; ++star)
        if (score >= scoreGlobalSetting->GetScore(star)) grade = star;
    return grade;
}

}  // namespace custom::view
