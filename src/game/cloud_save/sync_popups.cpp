#include "game/cloud_save/sync_popups.h"

#include <fmt/format.h>

#include "game/economy/store/item_ids.h"
#include "game/play/popups/popup_parts.h"
#include "host/core/date_time.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "host/text/label.h"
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
}

}  // namespace game
