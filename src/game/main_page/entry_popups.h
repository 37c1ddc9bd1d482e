#pragma once
// The popups that greet the player on the main page. Each time the page has entered (after its
// bars slid in and the coin jar paid out) it walks a fixed list of checks: each knows one popup,
// whether it is due, what to open it with and what follows its closing. The due popups open one
// after another, never two at once, and the walk ends as soon as the player leaves the page.
//
// The checks are the features' (game/seams/main_page.h); a check's popup that the game cannot open
// counts as not due, so that a feature's check can stand before its popup does.

#include <functional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace game {

using PopupCheckList = std::vector<host::Ref<ui::BaseCheckablePopup>>;

struct CheckablePopupHelper {
    // A new set of the features' checks, in the order they are walked.
    static PopupCheckList GetAllPopupCheckList();
};

// Walks `checks` in order while `stillOnPage` holds: waits for an empty popup stack and no page
// change under way, prepares each check under the counted screen lock, and awaits the popup of
// each due one together with what follows its closing. The page passes a test of its own entry,
// so that a walk whose entry is over opens nothing, even once the page has entered again.
host::Task<> WalkPopupChecks(PopupCheckList checks, std::function<bool()> stillOnPage);

// The unlock popup of the last dragon that hatched, once the player has cleared its level; the
// popup keeps what was shown (DragonUnlockPopup::HasSeenLastDragonPopup).
class DragonUnlockPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    bool CanShow() override;
};

// The rating question to players far into the game who never rated, at most once a week; a yes
// leads on to the rating popup, a no to the feedback popup.
class RateUsPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    bool CanShow() override;
    host::Task<> CloseCallbackAsync(ui::HandlerParam closeParam) override;
};

// Greets a player back after days away with a gift.
class WelcomeBackPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    bool CanShow() override;
};

// Today's gift of the seven-day calendar, while one is left; a claim closes the popup with the
// rewards, which are granted after it.
class DailyGiftPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    bool CanShow() override;
    host::Task<> CloseCallbackAsync(ui::HandlerParam closeParam) override;
};

}  // namespace game
