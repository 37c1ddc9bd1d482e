#include "platform/startup/startup_popups.h"

#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "host/text/label.h"
#include "platform/bundles/dotted_version.h"
#include "platform/core/player_prefs_util.h"
#include "ui/popup/popup_manager.h"
#include "ui/theme/title_holder.h"

namespace platform {

void NoConnectionPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (!txtTitle) return;
    auto* label = txtTitle->levelIndexText.Get();
    if (!layoutRead_ && label) {
        layoutTitle_ = label->GetText();
        layoutRead_ = true;
    }
    if (const auto* reason = std::any_cast<InternetConnectionPopupParam>(&param)) {
        txtTitle->SetTitle(reason->fromStoreSystem ? "Purchase Failed" : "Try Again");
    } else if (layoutRead_) {
        txtTitle->SetTitle(layoutTitle_);  // a popup kept open again without a reason
    }
}

void NoConnectionPopup::OnClickQuit() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    // Only this popup: one opened over it since stays.
    ui::PopupManager::Instance().CloseByName(ClassName());
}

std::string UpdatePopup::ShownKey() {
    return "SHOW_UPDATE_POPUP_THIS_VERSION_" + DottedVersion(kTargetMinVersion).ToString();
}

bool UpdatePopup::CanShowUpdatePopup() {
    if (foundation::Define::IsTesting() && PlayerPrefsUtil::GetBool(kAlwaysShowKey, false)) return true;
    DottedVersion installed("0.0");
    // An install version that does not read counts as a current one: nothing to tell about.
    if (!DottedVersion::TryParse(foundation::Profile::Instance().InstallVersion(), installed)) return false;
    if (DottedVersion(kTargetMinVersion) <= installed) return false;
    return !PlayerPrefsUtil::GetBool(ShownKey(), false);
}

void UpdatePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    PlayerPrefsUtil::SetBool(ShownKey(), true);
}

}  // namespace platform
