#pragma once
// The welcome-back popup, "WelcomeBackPopup": a fixed gift for a player who has not been online
// for four days or more. Its claim button opens the reward popup, which grants the gift once; the
// claim also records the player as online now, so the popup is not due again until the next
// absence. The player counts as online when the game goes to the background or quits with
// usable server time (RecordOnline), so a kill keeps the last such moment.

#include <string>

#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host {
class App;
}

namespace game {

class WelcomeBackPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "WelcomeBackPopup";
    static constexpr int comebackDay = 4;
    static constexpr const char* addMoveTimerKey = "WELCOME_BACK_ADDMOVE_TIMER_KEY";
    static constexpr int kTimerMinutes = 30;

    host::Handle<host::Node> claimButton;

    // "fire_ball" x 1 and "coin" x 30.
    static RewardList Rewards();
    // At least four whole days since the last online login, with usable server time.
    static bool CanShowWelcomeBackPopup();
    // The claim's timer runs.
    static bool IsOnTimer();
    // Records the last online login when server time can be used.
    static void RecordOnline();
    // Records it each time the app goes to the background or quits.
    static void Install(host::App& app);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickClaim();

  private:
    host::Task<> Claim();
    bool claiming_ = false;
};

}  // namespace game
