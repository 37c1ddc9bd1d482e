#pragma once
// The small popups of the way out and of the rating flow:
// - "ExitPopup" asks whether to leave the game; yes runs the orderly quit, once per run.
// - "HavingFunPopup" asks whether the player enjoys the game and closes with true or false (its
//   background and close button count as no); entering it marks the rating flow as shown today.
// - "RateUsPopup" opens the store's review page and remembers that the player rated.
// - "SendUsFeedbackPopup" offers to write to support.
// - "QuitPopup" asks, in a level, whether to give it up: it closes with true (leave) or false
//   (play on). Its quit button must be pressed once on each screen it shows: the life the player
//   loses when lives are finite, then each running bonus that would be lost.
// The back key closes each of them with no value; a tap on the background counts as the popup's
// no or close button (for "HavingFunPopup" that is the answer false).

#include <string>

#include "game/economy/popups/popup_names.h"
#include "host/core/handle.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class UiImage;
}
namespace ui {
class TitleHolder;
struct Theme;
}  // namespace ui

namespace game {

class FailInfoHolder;

class ExitPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "ExitPopup";

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    // Stays in the game.
    void OnClickQuitPopup();
    void OnClickObject() { OnClickQuitPopup(); }
    void OnClickCurtain() override {
        if (CanEscape()) OnClickObject();
    }
    void OnClickQuitGame();
};

// A question answered yes or no: the close button, the background and the curtain count as no.
class YesNoPopup : public ui::BasePopupHandler {
  public:
    virtual void OnClickYes() = 0;
    virtual void OnClickNo() = 0;
    void OnClickQuit() { OnClickNo(); }
    void OnClickObject() { OnClickNo(); }
    void OnClickCurtain() override {
        if (CanEscape()) OnClickObject();
    }
};

class HavingFunPopup : public YesNoPopup {
  public:
    static constexpr const char* kName = "HavingFunPopup";

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickYes() override;
    void OnClickNo() override;
};

class RateUsPopup : public YesNoPopup {
  public:
    static constexpr const char* kName = "RateUsPopup";

    std::string ClassName() const override { return kName; }
    void OnClickYes() override;
    void OnClickNo() override;
};

class SendUsFeedbackPopup : public YesNoPopup {
  public:
    static constexpr const char* kName = "SendUsFeedbackPopup";

    std::string ClassName() const override { return kName; }
    // Yes opens the help desk's pages.
    void OnClickYes() override;
    void OnClickNo() override;
};

class QuitPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = kQuitPopup;

    host::Handle<host::Node> defaultDescription;
    host::Handle<host::Node> heartInfo;
    host::Handle<FailInfoHolder> failInfo;
    host::Handle<ui::TitleHolder> titleHolder;
    host::Handle<host::render::UiImage> popupBG;
    host::Handle<host::render::UiImage> popupInnerBG;
    host::Handle<host::render::UiImage> closeButton;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void SetupTheme(const ui::Theme* theme);
    // The next thing the player would lose, in place of the notes before it.
    void RedrawFailInfo();
    void OnClickQuit();
    void OnClickPlayOn();
};

}  // namespace game
