#pragma once
// The records that carry one level between the popups, the play page and the board view: which
// level to play (the play page's parameter) and how it ended. The board view builds the end
// record when the controller reports the end; the play page completes it with its parameter and
// retry count before the end popups and the logs read it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"

namespace kestrova {
class Mission;
class ScoreGlobalSetting;
}  // namespace kestrova

namespace custom::view {

// How the page framework enters the play page ("PlayPage").
struct PlayPageParam {
    // Counted from 0 despite its name: level 1 is 0. Shown numbers and level files add one.
    std::int32_t oneBasedLevelIndex = 0;
    // The level as the editor's JSON text, or empty.
    std::string levelString;
    // The level in its shipped binary form; used before the text when both are present.
    std::optional<std::vector<std::uint8_t>> levelBytes;
    bool fromEdit = false;
    bool isSolver = false;
    // The bars and the board appear at once instead of sliding in.
    bool isSkipShowAnimation = false;
    // The settings' fixed difficulty when the level was chosen; the play side does not read it.
    std::int32_t useFixedDifficulty = 0;
};

enum class GameEndReason : std::int32_t {
    WIN = 0,
    MOVE = 1,       // out of moves
    TIME_BOMB = 2,  // a time bomb went off
    CANCEL = 3,     // the player quit, or the app went to the background
    FORCEQUIT = 4,  // nothing on the play side ends a level so; the end-of-level log refuses it
};
const char* ToString(GameEndReason reason);

// Shared by the end sequence, the end popups and the logs; held by Ref.
class GameEndResult : public host::Counted {
  public:
    // The score passed in is not kept: the record always holds -1, which the logs report as
    // the end score.
    GameEndResult(std::optional<PlayPageParam> playPageParam, int score,
                  host::Ref<kestrova::ScoreGlobalSetting> scoreGlobalSetting,
                  std::vector<host::Ref<kestrova::Mission>> missions, GameEndReason endReason, bool isForced,
                  int remainMove);
    ~GameEndResult() override;

    // The star grade 0 to 3 of `score` against the setting's thresholds.
    int CalculateGrade() const;

    // None when the board view built the record; the play page sets it before anyone reads it.
    std::optional<PlayPageParam> playPageParam;
    int score = -1;
    host::Ref<kestrova::ScoreGlobalSetting> scoreGlobalSetting;
    std::vector<host::Ref<kestrova::Mission>> missions;
    GameEndReason endReason = GameEndReason::WIN;
    // The player quit, or the end state was entered with its forced flag.
    bool isForced = false;
    int remainMove = 0;
    // Continues taken in this level; set by whoever completes the record for the play page.
    int retryCount = 0;
};

}  // namespace custom::view
