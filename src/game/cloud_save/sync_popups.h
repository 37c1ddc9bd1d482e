#pragma once
// The popups of cloud save. "SyncDataSelectPopup" shows the device's save and the one kept
// online side by side and closes with the one the player uses (a `host::Ref<UserGlobalData>`),
// once "DataOverwriteConfirmPopup" has confirmed it; closed any other way it answers nothing.
// "DataSyncSuccessPopup" tells that a sign-in or sign-out went through, "LogoutConfirmPopup" asks
// before a sign-out (true to sign out, false to stay, nothing for the back key).

#include <string>

#include "game/seams/cloud_save.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "platform/accounts/orlim_helper.h"
#include "ui/popup/base_popup.h"

namespace host {
class Node;
namespace text {
class Label;
}
namespace render {
class UiImage;
struct Sprite;
}  // namespace render
namespace prefab {
class Registry;
}
}  // namespace host

namespace game {

// One panel showing one save: its name, level, coins and when it was last synced.
class DataSyncSelectItem : public host::Component {
  public:
    host::Handle<host::text::Label> dataNameText;
    host::Handle<host::text::Label> lastSyncTimeText;
    host::Handle<host::text::Label> highLevelText;
    host::Handle<host::text::Label> coinText;
    host::Handle<host::Node> deviceIcon;
    host::Handle<host::Node> cloudIcon;
    host::Handle<host::Node> useButton;
    // Set by the including popup: the card's name, whether it is the online save, whether the
    // card has its use button.
    std::string title;
    bool online = false;
    bool withButton = true;

    void Setup(host::Ref<UserGlobalData> document);
    void SetOnline(bool value);
    const host::Ref<UserGlobalData>& Data() const noexcept { return data_; }
    // "Last Sync : 2026-12-29 09:30", in the device's local time.
    static std::string LastSyncText(std::int64_t milliseconds);
    // The panel's use button: hands the panel to the select popup above it.
    void OnClickUse();

  protected:
    void Start() override { ApplyLook(); }

  private:
    void ApplyLook();

    host::Ref<UserGlobalData> data_;
    bool lookApplied_ = false;
};

class SyncDataSelectPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "SyncDataSelectPopup";
    struct Param {
        host::Ref<UserGlobalData> localData;
        host::Ref<UserGlobalData> remoteData;
    };

    host::Handle<DataSyncSelectItem> serverItem;
    host::Handle<DataSyncSelectItem> localItem;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    // Asks to confirm the panel's save; a confirmation closes this popup with it.
    void OnClickUse(DataSyncSelectItem& item);

  private:
    Param param_;
};

class DataOverwriteConfirmPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "DataOverwriteConfirmPopup";
    struct Param {
        bool showLastSyncDate = false;
        std::string dataName;
        host::Ref<UserGlobalData> data;
    };

    host::Handle<DataSyncSelectItem> dataInfo;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickConfirm();
};

class DataSyncSuccessPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "DataSyncSuccessPopup";
    enum class Type { Login = 0, Logout = 1 };
    struct Param {
        Type type = Type::Login;
    };

    host::Handle<host::text::Label> description;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
};

class LogoutConfirmPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "LogoutConfirmPopup";

    std::string ClassName() const override { return kName; }
    void OnClickLogout();
    // Plays the click alone, without the pulse.
    void OnClickCancel();
};

// The offer to keep progress with a social account: signs in, syncs and closes with true once
// both went through; a failure offers the retry of "TryAgainPopup". The Apple button shows only
// where that sign-in exists.
class SaveYourProgressPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "SaveYourProgressPopup";

    host::Handle<host::Node> gameCenterButton;  // Apple's sign-in
    host::Handle<host::Node> facebookButton;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickFacebook();
    void OnClickApple();

    // Offers a retry of the sign-in; when it goes through, this popup closes with true and the
    // success is told.
    static host::Task<> TryAgain(platform::orlim::LoginBridgeType type);

  private:
    // Runs on the app, not on this popup: the choice of save that a sign-in may ask for closes
    // the popup (the choice comes first), and the sign-in, the account's switch and the data
    // that comes with it must go on to their end. It holds nothing of the popup.
    static host::Task<> Login(platform::orlim::LoginBridgeType type);
};

// A sign-in or its sync did not go through: the provider's button retries (closing with true
// once both succeed); without a provider only OK shows.
class TryAgainPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "TryAgainPopup";

    host::Handle<host::render::UiImage> errorImage;
    host::Handle<host::Node> okBtn;
    host::Handle<host::Node> fbLoginBtn;
    host::Handle<host::Node> appleLoginBtn;
    const host::render::Sprite* facebookIconSprite = nullptr;
    const host::render::Sprite* appleIconSprite = nullptr;
    const host::render::Sprite* nowifiIconSprite = nullptr;
    platform::orlim::LoginBridgeType bridgeType = platform::orlim::LoginBridgeType::NONE;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickRetry();
    void OnClickOk();

  protected:
    void OnDropped() override;  // ends a retry still under way, which holds the popup

  private:
    host::Task<> Retry();
    host::TaskScope tasks_{"TryAgainPopup"};
};

void RegisterSyncPopups(host::prefab::Registry& registry);

// The offer to keep progress with a social account on the main page's entry, after something was
// bought during a level, while no social account is linked and the network is there.
class SaveYourProgressPopupCheck : public ui::BaseCheckablePopup {
  public:
    // Set when a shop item changes during a level; not stored.
    static bool NeedShow();
    static void SetNeedShow(bool value);

    std::string PopupName() const override { return SaveYourProgressPopup::kName; }
    bool CanShow() override;
    ui::CloseCallback GetCloseCallback() override;
};

}  // namespace game
