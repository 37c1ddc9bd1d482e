#pragma once
// Popups of the start-up that the main page and the purchase flow also open: the missing
// connection, and the one-time notes of an update.

#include <string>

#include "host/core/handle.h"
#include "ui/popup/base_popup.h"

namespace ui {
class TitleHolder;
}

namespace platform {

// Opened with this to say why the connection was needed.
struct InternetConnectionPopupParam {
    bool fromStoreSystem = false;  // opened by the purchase flow
};

class NoConnectionPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "NoConnectionPopup";

    host::Handle<ui::TitleHolder> txtTitle;

    std::string ClassName() const override { return kName; }
    // "Purchase Failed" from the purchase flow, "Try Again" otherwise; the layout's title without
    // a parameter.
    void OnWillEnter(const ui::HandlerParam& param) override;
    // The quit button and a tap anywhere on the popup.
    void OnClickQuit();

  private:
    std::string layoutTitle_;
    bool layoutRead_ = false;
};

// What changed in this version, shown once per device to players who installed before it.
class UpdatePopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "UpdatePopup";
    static constexpr const char* kTargetMinVersion = "22.0314.09";
    // The developer switch of the settings popup.
    static constexpr const char* kAlwaysShowKey = "SHOW_UPDATE_POPUP_ALWAYS";

    host::Handle<host::Node> button;

    // "SHOW_UPDATE_POPUP_THIS_VERSION_22.314.9"
    static std::string ShownKey();
    static bool CanShowUpdatePopup();

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    bool CanEscape() const override { return false; }
};

}  // namespace platform
