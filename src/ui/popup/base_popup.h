#pragma once
// The base of the game's popups.
//
// - Sorting follows the stack: the popup's main canvas goes to 1000 x depth - 5000 (the first
//   popup at -4000, the second at -3000, ...) plus AdditionalSortingOrder(), and a sorting group
//   on its root one above that. So pages draw below -5000 on the canvas layer, and whatever sorts
//   at 0 and above (the status bar, toasts, effects) stays over up to four stacked popups.
// - The back key and a tap on the curtain close the popup with DefaultCloseParam() when it is
//   on top and no screen lock is held; the close button closes it by name, so a popup's node
//   name is its class name.
// - A tap on the panel (the "Root" child, unless it is stretched over the whole popup) stops
//   there, wherever no control of the panel takes it: only the curtain around the panel reaches
//   OnClickCurtain. A popup that a tap anywhere acts on answers false to PanelHoldsTaps().
// - Each opening stamps the day it was seen and that it was ever seen, under the popup's class
//   name; features use the same stamps with names of their own.
// - Leaving a popup is a chance for an interstitial named after it (PopupHooks).
//
// A popup of the game is a prefab in content/prefabs/popups plus a small subclass bound by tag:
// see notice_popup.h.

#include <functional>
#include <string>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"

namespace host::render {
class Canvas;
}

namespace ui {

// What popups ask of the features above this library. An empty hook means the feature is
// switched off: no interstitials, nobody has paid, and buttons give the usual click and pulse.
struct PopupHooks {
    // Start-up: whether this installation is one that interstitials may be shown to.
    std::function<bool()> isInterstitialTarget;
    // Store: whether the player has ever paid.
    std::function<bool()> isPayingPlayer;
    // Ads: whether an interstitial may show for the zone now, and showing it.
    std::function<bool(const std::string& zone, bool isEnter)> isPossibleToShowInterstitial;
    std::function<void(const std::string& zone, bool isEnter)> showInterstitial;
    // The sound and haptic of a button press; empty plays "btn_click" and the button pulse.
    std::function<void()> playButtonFeedback;

    static PopupHooks& Instance();
    void PlayButtonFeedback() const;
};

class ICurtainClickListener {
  public:
    virtual ~ICurtainClickListener() = default;
    virtual void OnClickCurtain() = 0;
};

class BasePopupHandler : public PopupHandler, public ICurtainClickListener {
  public:
    static constexpr int kBaseSortingOrder = -5000;

    // Whether OnWillEnter sorts the popup by its depth on the stack.
    virtual bool AutoSetSortingOrder() const { return true; }
    // What the back key and the curtain close the popup with.
    virtual HandlerParam DefaultCloseParam() const { return {}; }
    // For popups to override; the base acts on neither.
    virtual bool HandleClickOutside() const { return true; }
    virtual bool UseBlocker() const { return false; }
    // Whether the panel takes the taps that land on it, so that they never reach the curtain.
    virtual bool PanelHoldsTaps() const { return true; }
    // The name the popup's stamps are kept under and its close button finds it by: the most
    // derived class's name without namespaces.
    virtual std::string ClassName() const;

    // False while a screen lock is held; else whether this is the top popup.
    virtual bool CanEscape() const;
    void OnClickCurtain() override;
    // The close button: feedback, then closes the popup of this class's name.
    virtual void OnClickClose();

    void OnWillEnter(const HandlerParam& param) override;
    void OnDidEnter(const HandlerParam& param) override;
    void OnWillLeave() override;
    void OnEscape() override;

    // The popup's main canvas: on its root, else the first below it; null without one.
    host::render::Canvas* Canvas();

    // Raised for every popup opened afterwards, for the run (tutorials lift popups over theirs).
    static int AdditionalSortingOrder();
    static void SetAdditionalSortingOrder(int order);

    // --- what the player has seen, by any name
    static std::string GetShowCheckKey(const std::string& popupName);
    static std::string GetLifetimeShowCheckKey(const std::string& popupName);
    // Stamped today; a stamp later than today does not count.
    static bool DidShowToday(const std::string& popupName);
    static bool DidShowThisWeek(const std::string& popupName);
    static bool HaveEverSeen(const std::string& popupName);
    static void SetHaveEverSeen(const std::string& popupName, bool value);
    // Developer mode only: forgets both stamps.
    static void DeleteShowPopupHistory(const std::string& popupName);

  private:
    // Gives the panel a tap-taking graphic (an invisible one when it draws nothing itself).
    void HoldPanelTaps();

    host::Handle<host::render::Canvas> canvas_;
    bool panelHeld_ = false;
};

// On a popup's curtain: a tap there goes to the popup (the listener on the curtain's parent, or
// its grandparent); with no listener it closes the top popup.
class PopupCurtainHolder : public host::Component {
  public:
    void OnClickCurtain();
    ICurtainClickListener* Listener() const noexcept { return listener_; }

  protected:
    void Start() override;

  private:
    void FindListener();
    ICurtainClickListener* listener_ = nullptr;  // a component above this one: it outlives it
    bool found_ = false;
};

// One of the checks that decide, in a fixed order, which popups greet the player on the main
// page: each says whether its popup is due and queues it.
class BaseCheckablePopup : public host::Counted {
  public:
    virtual std::string PopupName() const = 0;
    virtual HandlerParam GetParam() { return {}; }
    // Preparation before the decision.
    virtual host::Task<> PreProcess() { return host::Task<>::Done(); }
    virtual bool CanShow() = 0;
    // Given the popup's close result, when set.
    virtual CloseCallback GetCloseCallback() { return {}; }
    virtual host::Task<> CloseCallbackAsync(HandlerParam closeParam) { return host::Task<>::Done(); }
};

}  // namespace ui
