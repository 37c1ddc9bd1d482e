#pragma once
// The side-bar button of an offer bundle, and what the bundle popup is opened with.

#include <string>

#include "game/seams/side_bar_icon.h"
#include "host/core/handle.h"
#include "host/core/signal.h"

namespace host::controls {
class Button;
}

namespace game {

// What the bundle popup is opened with: the bundle, and whether the back key may close it.
struct BundlePopupParam {
    std::string bundleId;
    bool canEscape = true;
};

// The side-bar button of an offer bundle; each bundle's button gives its id and when it shows.
class BundleButton : public SideBarIcon {
  public:
    static constexpr const char* kBundlePopup = "BundlePopup";

    host::Handle<host::controls::Button> button;

    virtual std::string ItemID() const { return {}; }
    bool CanShow() const override { return true; }
    // Opens the bundle's popup, which the back key may close.
    virtual void OnClickButton();

  protected:
    void Start() override;
    // While shown it redraws on each new day (a countdown of its own, say).
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Subscription click_;
    host::Subscription dayChanged_;
};

}  // namespace game
