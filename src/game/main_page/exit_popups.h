#pragma once
// The small popups of the way out and of the rating flow:
// - "ExitPopup" asks whether to leave the game; yes runs the orderly quit, once per run.
// - "HavingFunPopup" asks whether the player enjoys the game and closes with true or false (its
//   background and close button count as no); entering it marks the rating flow as shown today.
// - "RateUsPopup" opens the store's review page and remembers that the player rated.
// - "SendUsFeedbackPopup" offers to write to support.
// The back key closes each of them with no value.

#include <string>

#include "ui/popup/base_popup.h"

namespace game {

class ExitPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "ExitPopup";

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    // Stays in the game.
    void OnClickQuitPopup();
    void OnClickObject() { OnClickQuitPopup(); }
    void OnClickQuitGame();
};

class HavingFunPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "HavingFunPopup";

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickYes();
    void OnClickNo();
    void OnClickQuit() { OnClickNo(); }
    void OnClickObject() { OnClickNo(); }
};

class RateUsPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "RateUsPopup";

    std::string ClassName() const override { return kName; }
    void OnClickYes();
    void OnClickNo();
    void OnClickQuit() { OnClickNo(); }
    void OnClickObject() { OnClickNo(); }
};

class SendUsFeedbackPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "SendUsFeedbackPopup";

    std::string ClassName() const override { return kName; }
    // The help desk comes with a later feature: until then yes closes as no does.
    void OnClickYes();
    void OnClickNo();
    void OnClickQuit() { OnClickNo(); }
    void OnClickObject() { OnClickNo(); }
};

}  // namespace game
