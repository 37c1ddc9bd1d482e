/*
 * Keeps two things apart: the countdown timer, which says whether the reward runs now, and a flag
 * in the app's services, which says whether the current level counts double. ResetDoubleScore
 * copies the first into the second. The badge reads only the timer, so it can vanish while the
 * level still counts double.
 */
#include "game/economy/booster/double_score.h"

#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace game {
namespace {

struct DoubleScoreState {
    bool isDoubleScoreGame = false;
};

foundation::CountdownTimer* DoubleScoreTimer() {
    return foundation::CountdownTimerManager::Instance().GetTimer(DoubleScoreHolder::DOUBLE_SCORE_TIMER_KEY);
}

}  // namespace

bool DoubleScoreHolder::IsDoubleScoreGame() {
    return host::App::Get().Service<DoubleScoreState>().isDoubleScoreGame;
}

void DoubleScoreHolder::SetDoubleScoreGame(bool value) {
    host::App::Get().Service<DoubleScoreState>().isDoubleScoreGame = value;
}

// Removal goes by the key, not by the argument, so pass only the timer stored under
// DOUBLE_SCORE_TIMER_KEY and drop the pointer after a false result.
bool DoubleScoreHolder::IsDoing(foundation::CountdownTimer* doubleScoreTimer) {
    if (!doubleScoreTimer) return false;
    if (doubleScoreTimer->StartTime() > foundation::ServerTimeManager::GetLocalTime(true)) {
        foundation::CountdownTimerManager::Instance().RemoveTimer(DOUBLE_SCORE_TIMER_KEY);
        return false;
    }
    return !doubleScoreTimer->IsDone();
}

void DoubleScoreHolder::ResetDoubleScore() {
    SetDoubleScoreGame(IsDoing(DoubleScoreTimer()));
}

void DoubleScoreHolder::AddDoubleScoreTime(double minutes) {
    foundation::CountdownTimerManager::Instance().AddTimeToTimer(DOUBLE_SCORE_TIMER_KEY, minutes, true);
}

void DoubleScoreHolder::Set() {
    shown_ = IsDoing(DoubleScoreTimer());
    GetNode().SetActive(shown_);
    // Fills the label at once, so the badge doesn't show old text until the next update.
    Update();
}

void DoubleScoreHolder::Update() {
    if (!shown_) return;
    // Fetched anew on each update because IsDoing may have removed the timer since the last one.
    auto* timer = DoubleScoreTimer();
    if (!timer || timer->IsDone()) {
        shown_ = false;
        GetNode().SetActive(false);
        return;
    }
    if (timerHolder) timerHolder->SetText(timer->Display());
}

}  // namespace game
