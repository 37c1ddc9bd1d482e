#include "game/cloud_save/sync_popups.h"

#include <fmt/format.h>

#include <any>

#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/store/item_ids.h"
#include "game/play/page/play_page.h"
#include "host/core/date_time.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/startup/director.h"
#include "platform/startup/startup_popups.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

// ---- DataSyncSelectItem

std::string DataSyncSelectItem::LastSyncText(std::int64_t milliseconds) {
    const host::DateTime synced = host::DateTime::FromUnixMilliseconds(milliseconds).ToLocalTime();
    return "Last Sync : " + synced.Format("yyyy-MM-dd HH:mm");
}

void DataSyncSelectItem::ApplyLook() {
    // Fields are set once the prefab is built, so the look is taken at first use.
    if (lookApplied_) return;
    lookApplied_ = true;
    if (auto* name = dataNameText.Get(); name && !title.empty()) name->SetText(title);
    if (auto* button = useButton.Get()) button->SetActive(withButton);
    SetOnline(online);
}

void DataSyncSelectItem::SetOnline(bool value) {
    online = value;
    if (auto* device = deviceIcon.Get()) device->SetActive(!value);
    if (auto* cloud = cloudIcon.Get()) cloud->SetActive(value);
}

void DataSyncSelectItem::Setup(host::Ref<UserGlobalData> document) {
    ApplyLook();
    data_ = std::move(document);
    if (!data_) return;
    if (auto* coins = coinText.Get())
        coins->SetText(fmt::format("{}", data_->ItemCount(std::string(item::kCoin))));
    if (auto* level = highLevelText.Get())
        level->SetText(fmt::format("{}", data_->highestClearedLevelIndex + 1));
    if (auto* synced = lastSyncTimeText.Get()) synced->SetText(LastSyncText(data_->lastSynced));
}

void DataSyncSelectItem::OnClickUse() {
    ButtonFeedback();
    if (auto* popup = GetNode().GetComponentInParent<SyncDataSelectPopup>()) popup->OnClickUse(*this);
}

// ---- SyncDataSelectPopup

void SyncDataSelectPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (const auto* given = std::any_cast<Param>(&param)) param_ = *given;
    if (auto* server = serverItem.Get()) server->Setup(param_.remoteData);
    if (auto* local = localItem.Get()) local->Setup(param_.localData);
}

void SyncDataSelectPopup::OnClickUse(DataSyncSelectItem& item) {
    const auto* name = item.dataNameText.Get();
    DataOverwriteConfirmPopup::Param confirm{UserGlobalData::Same(item.Data().Get(), param_.remoteData.Get()),
                                             name ? name->GetText() : std::string(), item.Data()};
    host::Ref<UserGlobalData> chosen = item.Data();
    ui::PopupManager::Instance().Show(DataOverwriteConfirmPopup::kName, confirm,
                                      [chosen](const ui::HandlerParam& answer) {
                                          const auto* yes = std::any_cast<bool>(&answer);
                                          if (yes && *yes)
                                              ui::PopupManager::Instance().CloseByName(kName, chosen, true);
                                      });
}

// ---- DataOverwriteConfirmPopup

void DataOverwriteConfirmPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const auto* given = std::any_cast<Param>(&param);
    auto* info = dataInfo.Get();
    if (!given || !info) return;
    info->Setup(given->data);
    info->SetOnline(given->showLastSyncDate);
    if (auto* synced = info->lastSyncTimeText.Get()) synced->GetNode().SetActive(given->showLastSyncDate);
    if (auto* name = info->dataNameText.Get()) name->SetText(given->dataName);
}

void DataOverwriteConfirmPopup::OnClickConfirm() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName, true, true);
}

// ---- DataSyncSuccessPopup

void DataSyncSuccessPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    auto* text = description.Get();
    const auto* given = std::any_cast<Param>(&param);
    if (!text || !given) return;
    text->SetText(given->type == Type::Login ? "You've successfully Signed in!"
                                             : "You've successfully Signed out!");
}

// ---- LogoutConfirmPopup

void LogoutConfirmPopup::OnClickLogout() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName, true, true);
}

void LogoutConfirmPopup::OnClickCancel() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::PopupManager::Instance().CloseByName(kName, false, true);
}

// ---- SaveYourProgressPopup

namespace {

using platform::orlim::LoginBridgeType;
using platform::orlim::LoginResult;
using platform::orlim::OrlimHelper;

bool SignedIn(LoginResult result) {
    return result == LoginResult::Success || result == LoginResult::SuccessWithResolveDuplicateLogin;
}

// Releases the curtain taken for a sign-in on every way out.
struct SignInLock {
    SignInLock() { foundation::ScreenLock::Lock(true); }
    ~SignInLock() { foundation::ScreenLock::Unlock(); }
    SignInLock(const SignInLock&) = delete;
    SignInLock& operator=(const SignInLock&) = delete;
};

host::Task<LoginResult> SignIn(LoginBridgeType type) {
    const SignInLock lock;
    co_return co_await OrlimHelper::Instance().SocialLogin(type);
}

// True when the offer was on top and is closed with its answer.
bool CloseOfferWithTrue() {
    auto& popups = ui::PopupManager::Instance();
    const auto* top = popups.CurrentPopup();
    if (!top || top->GetName() != SaveYourProgressPopup::kName) return false;
    popups.CloseImmediate(true);
    return true;
}

// Opens on top once no popup is changing: queued, it would wait for the player to close the one
// on top, as if nothing had happened.
host::Task<ui::HandlerParam> ShowOnTop(std::string name, ui::HandlerParam param) {
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    co_return co_await ui::PopupManager::Instance().ShowAsync(std::move(name), std::move(param));
}

// Queued after the offer's answer: its caller (the settings) closes on it, and the success opens
// in its place, so the main page, which redraws after a sync once no popup is up, waits for it.
// When the choice of save has closed the offer already, nobody closes what is up (the settings,
// showing the account now linked), and the success opens over it.
host::Task<> TellSignedIn() {
    const DataSyncSuccessPopup::Param login{DataSyncSuccessPopup::Type::Login};
    if (CloseOfferWithTrue())
        co_await ui::PopupManager::Instance().QueueAsync(DataSyncSuccessPopup::kName, login);
    else
        co_await ShowOnTop(DataSyncSuccessPopup::kName, login);
}

}  // namespace

void SaveYourProgressPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (auto* apple = gameCenterButton.Get())
        apple->SetActive(OrlimHelper::Instance().IsCurrentPlatformSupported(LoginBridgeType::APPLE));
}

void SaveYourProgressPopup::OnClickFacebook() {
    ButtonFeedback();
    host::App::Get().Tasks().Start(Login(LoginBridgeType::FACEBOOK));
}

void SaveYourProgressPopup::OnClickApple() {
    ButtonFeedback();
    host::App::Get().Tasks().Start(Login(LoginBridgeType::APPLE));
}

host::Task<> SaveYourProgressPopup::Login(LoginBridgeType type) {
    if (!platform::Director::IsNetworkOK()) {
        ui::PopupManager::Instance().Show(platform::NoConnectionPopup::kName);
        co_return;
    }
    co_await OrlimHelper::Instance().SocialLogout();
    const LoginResult result = co_await SignIn(type);
    if (!SignedIn(result)) {
        co_await TryAgain(type);
        co_return;
    }
    const auto synced =
        co_await platform::cloud_save::PlessaryHelper::Instance().SyncWithSocialLoginResult(result, type);
    if (synced != platform::cloud_save::SyncResult::Success) {
        co_await OrlimHelper::Instance().SocialLogout();
        co_await TryAgain(type);
        co_return;
    }
    co_await TellSignedIn();
}

host::Task<> SaveYourProgressPopup::TryAgain(LoginBridgeType type) {
    // Over the offer, at once: queued behind it, the retry would wait for the player to close
    // the offer, which looks as if the sign-in had done nothing.
    const ui::HandlerParam answer = co_await ShowOnTop(TryAgainPopup::kName, type);
    if (std::any_cast<bool>(&answer)) co_await TellSignedIn();
}

// ---- TryAgainPopup

void TryAgainPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const auto* given = std::any_cast<LoginBridgeType>(&param);
    bridgeType = given ? *given : LoginBridgeType::NONE;
    for (auto* button : {okBtn.Get(), fbLoginBtn.Get(), appleLoginBtn.Get()})
        if (button) button->SetActive(false);
    const host::render::Sprite* icon = nullptr;
    host::Node* shown = nullptr;
    switch (bridgeType) {
        case LoginBridgeType::APPLE:
            icon = appleIconSprite;
            shown = appleLoginBtn.Get();
            break;
        case LoginBridgeType::FACEBOOK:
            icon = facebookIconSprite;
            shown = fbLoginBtn.Get();
            break;
        case LoginBridgeType::NONE:
            icon = nowifiIconSprite;
            shown = okBtn.Get();
            break;
        default:  // no retry exists for the others
            break;
    }
    if (shown) shown->SetActive(true);
    if (auto* image = errorImage.Get()) {
        if (icon) image->sprite = icon;
        // The image takes its sprite's own size.
        if (image->sprite) image->GetNode().EnsureRect().sizeDelta = image->sprite->size;
    }
}

void TryAgainPopup::OnClickRetry() {
    ButtonFeedback();
    tasks_.Start(Retry());
}

void TryAgainPopup::OnClickOk() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName, {}, true);
}

void TryAgainPopup::OnDropped() {
    tasks_.Close();
    BasePopupHandler::OnDropped();
}

host::Task<> TryAgainPopup::Retry() {
    const LoginBridgeType type = bridgeType;
    const LoginResult result = co_await SignIn(type);
    if (!SignedIn(result)) co_return;
    const auto synced =
        co_await platform::cloud_save::PlessaryHelper::Instance().SyncWithSocialLoginResult(result, type);
    if (synced == platform::cloud_save::SyncResult::Success) {
        ui::PopupManager::Instance().CloseByName(kName, true, true);
        co_return;
    }
    co_await OrlimHelper::Instance().SocialLogout();
}

// ---- registration

void RegisterSyncPopups(host::prefab::Registry& registry) {
    registry.Add<DataSyncSelectItem>("DataSyncSelectItem")
        .Reference<host::text::Label>("dataNameText", &DataSyncSelectItem::dataNameText)
        .Reference<host::text::Label>("lastSyncTimeText", &DataSyncSelectItem::lastSyncTimeText)
        .Reference<host::text::Label>("highLevelText", &DataSyncSelectItem::highLevelText)
        .Reference<host::text::Label>("coinText", &DataSyncSelectItem::coinText)
        .Reference<host::Node>("deviceIcon", &DataSyncSelectItem::deviceIcon)
        .Reference<host::Node>("cloudIcon", &DataSyncSelectItem::cloudIcon)
        .Reference<host::Node>("useButton", &DataSyncSelectItem::useButton)
        .Field("title", [](DataSyncSelectItem& c,
                           const host::prefab::Attribute& a) { c.title = std::string(a.Text()); })
        .Field("online", [](DataSyncSelectItem& c, const host::prefab::Attribute& a) { c.online = a.Bool(); })
        .Field("withButton",
               [](DataSyncSelectItem& c, const host::prefab::Attribute& a) { c.withButton = a.Bool(); })
        .Action("OnClickUse", [](DataSyncSelectItem& c) { c.OnClickUse(); });
    ui::AddPopupType<SyncDataSelectPopup>(registry, SyncDataSelectPopup::kName)
        .Reference<DataSyncSelectItem>("serverItem", &SyncDataSelectPopup::serverItem)
        .Reference<DataSyncSelectItem>("localItem", &SyncDataSelectPopup::localItem);
    ui::AddPopupType<DataOverwriteConfirmPopup>(registry, DataOverwriteConfirmPopup::kName)
        .Reference<DataSyncSelectItem>("dataInfo", &DataOverwriteConfirmPopup::dataInfo)
        .Action("OnClickConfirm", [](DataOverwriteConfirmPopup& c) { c.OnClickConfirm(); });
    ui::AddPopupType<DataSyncSuccessPopup>(registry, DataSyncSuccessPopup::kName)
        .Reference<host::text::Label>("description", &DataSyncSuccessPopup::description);
    ui::AddPopupType<LogoutConfirmPopup>(registry, LogoutConfirmPopup::kName)
        .Action("OnClickLogout", [](LogoutConfirmPopup& c) { c.OnClickLogout(); })
        .Action("OnClickCancel", [](LogoutConfirmPopup& c) { c.OnClickCancel(); });
    ui::AddPopupType<SaveYourProgressPopup>(registry, SaveYourProgressPopup::kName)
        .Reference<host::Node>("gameCenterButton", &SaveYourProgressPopup::gameCenterButton)
        .Reference<host::Node>("facebookButton", &SaveYourProgressPopup::facebookButton)
        .Action("OnClickFacebook", [](SaveYourProgressPopup& c) { c.OnClickFacebook(); })
        .Action("OnClickApple", [](SaveYourProgressPopup& c) { c.OnClickApple(); });
    ui::AddPopupType<TryAgainPopup>(registry, TryAgainPopup::kName)
        .Reference<host::render::UiImage>("errorImage", &TryAgainPopup::errorImage)
        .Reference<host::Node>("okBtn", &TryAgainPopup::okBtn)
        .Reference<host::Node>("fbLoginBtn", &TryAgainPopup::fbLoginBtn)
        .Reference<host::Node>("appleLoginBtn", &TryAgainPopup::appleLoginBtn)
        .Field("facebookIconSprite",
               [](TryAgainPopup& c, const host::prefab::Attribute& a) { c.facebookIconSprite = a.Sprite(); })
        .Field("appleIconSprite",
               [](TryAgainPopup& c, const host::prefab::Attribute& a) { c.appleIconSprite = a.Sprite(); })
        .Field("nowifiIconSprite",
               [](TryAgainPopup& c, const host::prefab::Attribute& a) { c.nowifiIconSprite = a.Sprite(); })
        .Action("OnClickRetry", [](TryAgainPopup& c) { c.OnClickRetry(); })
        .Action("OnClickOk", [](TryAgainPopup& c) { c.OnClickOk(); });
}

// ---- SaveYourProgressPopupCheck

bool SaveYourProgressPopupCheck::NeedShow() {
    return PlayPage::BoughtDuringLevel();
}

void SaveYourProgressPopupCheck::SetNeedShow(bool value) {
    PlayPage::SetBoughtDuringLevel(value);
}

bool SaveYourProgressPopupCheck::CanShow() {
    return platform::orlim::OrlimHelper::Instance().IsReadyToSocialLogin() &&
           platform::Director::IsNetworkOK() && NeedShow();
}

ui::CloseCallback SaveYourProgressPopupCheck::GetCloseCallback() {
    return [](const ui::HandlerParam& result) {
        SetNeedShow(false);
        const bool* signedIn = std::any_cast<bool>(&result);
        if (signedIn && *signedIn)
            ui::PopupManager::Instance().CloseByName(SaveYourProgressPopup::kName, {}, true);
    };
}

}  // namespace game
