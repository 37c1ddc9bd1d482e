#pragma once
// The double score, a timed reward: a level started while its timer ("TIMER_DOUBLE_SCORE", on the
// server-derived clock) runs counts double to its end, for what the events and the star chest
// gain of it. DoubleScoreHolder is also the badge that shows the timer's countdown.
//
//   DoubleScoreHolder::ResetDoubleScore();  // as a level starts
//   const int keys = cleared * (DoubleScoreHolder::IsDoubleScoreGame() ? 2 : 1);

#include <string>

#include "host/core/handle.h"
#include "host/scene/component.h"

namespace foundation {
class CountdownTimer;
}
namespace host::text {
class Label;
}

namespace game {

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
