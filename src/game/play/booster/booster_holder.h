#pragma once
// BoosterHolder sets up every booster button below one screen object: the play page's bar and
// the ready rows of the ready and fail popups. DoubleScoreHolder is the double-score badge of a
// timed reward: a level started while its timer runs counts double to its end.

#include <string>

#include "game/play/booster/booster_type.h"
#include "host/core/handle.h"
#include "host/scene/component.h"

namespace foundation {
class CountdownTimer;
}
namespace host::text {
class Label;
}

namespace game {

class BoosterHolder : public host::Component {
  public:
    Zone zone = Zone::PlayPage;
    // With clearing, empties the ready and free selections first; then sets up every button
    // below, inactive ones too, in hierarchy order.
    void UpdateBoosters(int levelIndex, bool clearBoostersOnEnter);
};

class DoubleScoreHolder : public host::Component {
  public:
    static inline const std::string DOUBLE_SCORE_TIMER_KEY = "TIMER_DOUBLE_SCORE";

    host::Handle<host::text::Label> timerHolder;

    // Whether the level being played counts double.
    static bool IsDoubleScoreGame();
    static void SetDoubleScoreGame(bool value);
    // The timer runs; one whose recorded start lies ahead of now is deleted and does not.
    static bool IsDoing(foundation::CountdownTimer* doubleScoreTimer);
    // Before a level: whether it counts double, for the whole level.
    static void ResetDoubleScore();
    static void AddDoubleScoreTime(double minutes);

    // Shows the badge with its countdown while the timer runs, else hides it.
    void Set();

  protected:
    void Update() override;
    bool shown_ = false;
};

}  // namespace game
