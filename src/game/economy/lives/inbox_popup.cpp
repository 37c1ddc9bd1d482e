/*
 * Lists the free lives waiting as mails, hands one over with a heart flying to the counter, and
 * drives the button that opens the list and shows how many wait. The popup copies the mails from
 * InboxSystem into its own items, and the table builds rows from that copy on demand. A tap on a
 * row travels through the row's signal into the OnClickGet routine, which takes the mail, rebuilds
 * the list and then plays the flight. Rows and flying hearts come from pools and must be given
 * back. The button listens to InboxSystem for the count and can itself be the target of a flying
 * reward.
 */
#include "game/economy/lives/inbox_popup.h"

#include <fmt/format.h>

#include "foundation/scene/asset_pool.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/status/heart_status.h"
#include "game/economy/status/status_overlay.h"
#include "game/seams/inbox.h"
#include "game/seams/main_page_tabs.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/toast/toast.h"

namespace game {
namespace {

constexpr const char* kLog = "Inbox";

void RegisterPrefabPool(const std::string& item, const std::string& prefab) {
    foundation::Pool::RegisterPrefabPool(item, prefab, kLog);
}

}  // namespace

// Rows are pooled, so this must overwrite whatever the previous mail left in the labels.
void MailItem::Initialize(int index, MailItemContents mail) {
    Index = index;
    contents = std::move(mail);
    if (titleText) titleText->SetText(contents.Title);
    if (description) description->SetText(contents.SentFrom);
}

void MailItem::OnClickGet() {
    if (onClickGet.HasListeners()) onClickGet.Emit();
}

host::Task<ui::HandlerParam> InboxPopup::ShowAsync() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    return ui::PopupManager::Instance().ShowAsync(kName);
}

void InboxPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The items have to be filled before the table gets its callbacks, because the refresh at the
    // end asks for their number and builds rows from them.
    UpdateContent();
    if (tableScrollRect) {
        tableScrollRect->onGetTotalCellItemCount = [this] { return static_cast<int>(items.size()); };
        tableScrollRect->onGetCellItemSize = [](int) { return glm::vec2(kRowWidth, kRowHeight); };
        tableScrollRect->onGetCellItem = [this](int index) { return GetCell(index); };
        released_ =
            tableScrollRect->onReleaseCellItem.Connect([this](host::Node& cell) { ReleaseCell(cell); });
        tableScrollRect->RefreshAll();
    }
}

void InboxPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    HeartStatus::EnableAutoUpdate();
    // The cells are cleared while the release connection still stands, so that a release raised by
    // the clearing reaches ReleaseCell and the row returns to its pool. Resetting the connection
    // first would cut that path.
    if (tableScrollRect) tableScrollRect->ClearAllCells();
    released_.Reset();
}

void InboxPopup::OnClickClose() {
    // A close tap is ignored while a heart is in flight; the landing guard in OnClickGet lifts the
    // block.
    if (isAnimating) return;
    BasePopupHandler::OnClickClose();
}

// Exactly one of the four roots is shown. With no mail and the team hook set but answering false,
// that is joinGuildRoot; with no mail and no hook, it is emptyRoot.
void InboxPopup::UpdateContent() {
    const int count = InboxSystem::MailCount();
    // With no mail: ask the team for lives, or join a team for them; without teams it only says so.
    const auto& inTeam = InboxSeam::Get().inTeam;
    const bool teams = count == 0 && inTeam;
    // The hook is called only after the test above found it set, and not at all while there is
    // mail.
    const bool member = teams && inTeam();
    if (inboxRoot) inboxRoot->SetActive(count > 0);
    if (askLivesRoot) askLivesRoot->SetActive(teams && member);
    if (joinGuildRoot) joinGuildRoot->SetActive(teams && !member);
    if (emptyRoot) emptyRoot->SetActive(count == 0 && !teams);
    // The copy keeps the order of the inbox contents, because a row's index is later passed to
    // ReceiveHeartMailOf to pick the mail.
    items.clear();
    for (const auto& [key, mail] : InboxSystem::instance().contents())
        items.push_back(mail);
    // During the first opening the table may not be initialized yet; OnWillEnter refreshes it
    // afterwards.
    if (tableScrollRect && tableScrollRect->IsInitialized()) tableScrollRect->RefreshAll(false);
    if (mailCount) mailCount->SetText(fmt::format("Total Free Lives: {}", count));
}

void InboxPopup::OnClickAskLives() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    // The popup closes first, then the page behind it changes tab; without a current main page it
    // just closes.
    ui::PopupManager::Instance().Close();
    if (IMainPageView* page = IMainPageView::Current()) page->GoToTab(MainPageTabType::Team);
}

// Builds the row for one index, which must lie below the item count given to the table. Null is
// answered when the table, its content node or a pooled row is lacking.
host::Node* InboxPopup::GetCell(int index) {
    if (!tableScrollRect || !tableScrollRect->content) return nullptr;
    auto* row = foundation::Pool::GetItem<MailItem>(kMailItemPool, tableScrollRect->content.Get());
    if (!row) return nullptr;
    auto& node = row->GetNode();
    node.name = fmt::format("MailItem_{}", index);
    node.SetLocalScale({1, 1, 1});
    row->Initialize(index, items[static_cast<std::size_t>(index)]);
    // A reused row may still carry the listener of its former index; without this, one tap would
    // ask for two mails.
    row->onClickGet.DisconnectAll();
    row->listener = row->onClickGet.Connect([this, index, handle = host::Handle<MailItem>(row)] {
        // The start point is read at the tap, before the list is rebuilt and the row possibly
        // handed to another mail. A row without StartPos starts the heart from the world origin.
        const auto start = handle && handle->StartPos ? handle->StartPos->WorldPosition() : glm::vec3(0);
        StartRoutine(OnClickGet(index, start));
    });
    return &node;
}

void InboxPopup::ReleaseCell(host::Node& cell) {
    foundation::Pool::AbandonImmediate(cell);
}

// Takes one mail and plays its flight. The position comes by value, since the tapped row may be
// gone from the list once the content is updated. With full or infinite lives the mail stays in
// the inbox and only a message appears.
host::Task<> InboxPopup::OnClickGet(int index, glm::vec3 startPos) {
    auto& hearts = HeartManager::Instance();
    if (hearts.GetCurrentHeartCount() >= hearts.GetMaxHeartCount() || hearts.IsInfiniteHeart()) {
        ui::ToastMessageSystem::ShowMessage(ui::MessageType::LivesAreFull);
        co_return;
    }
    // The counters come above the popup and the heart counter holds still until the life lands;
    // every exit, a closed popup included, puts them back.
    struct OverlayLift {
        OverlayLift() {
            StatusOverlay::ShowUpOnPopup(true);
            HeartStatus::DisableAutoUpdate();
        }
        ~OverlayLift() {
            StatusOverlay::ShowDownUnderPopup();
            HeartStatus::EnableAutoUpdate();
        }
    };
    const OverlayLift lift;
    ui::PopupHooks::Instance().PlayButtonFeedback();
    // The mail is received before the flight, so receiving does not wait for the animation, and a
    // missing flyer just ends the routine early. The content is updated right after, to bring row
    // indices back in line with the inbox.
    InboxSystem::ReceiveHeartMailOf(index);
    UpdateContent();

    auto flyer = foundation::Pool::GetItem(HeartImagePoolKey, flightLayer ? flightLayer.Get() : &GetNode());
    if (!flyer) co_return;
    host::Node& heart = flyer->GetNode();
    heart.SetLocalScale({1, 1, 1});
    heart.SetWorldPosition(startPos);
    isAnimating = true;
    // Clears the flag however the routine ends; if it stayed set, the close button would remain
    // blocked.
    struct Landing {
        InboxPopup* popup;
        ~Landing() { popup->isAnimating = false; }
    } const landing{this};
    co_await GainItemHelper::AnimateGainItem(heart, RewardInfo::Heart(1));
    foundation::Pool::AbandonImmediate(heart);
}

void InboxButtonHandler::Start() {
    // References are bound once the whole prefab exists, after the first enabling.
    ShowCount(InboxSystem::MailCount());
}

// Pairs with OnDisable, which removes both the reward listener and the count subscription. The
// count is shown at once because changes made while the button was disabled were not heard.
void InboxButtonHandler::OnEnable() {
    GainItemHelper::AddAsListener(kGainKey, *this);
    countChanged_ = InboxSystem::OnSavedHeartCountChanged().Connect([this](int count) { ShowCount(count); });
    ShowCount(InboxSystem::MailCount());
}

void InboxButtonHandler::OnDisable() {
    GainItemHelper::ReleaseFromListener(kGainKey);
    countChanged_.Reset();
}

void InboxButtonHandler::OnClickButton() {
    StartRoutine(OpenInbox());
}

host::Task<> InboxButtonHandler::OpenInbox() {
    co_await InboxPopup::ShowAsync();
}

// The badge disappears at zero, while its text is still kept current.
void InboxButtonHandler::ShowCount(int count) {
    if (badgeRoot) badgeRoot->SetActive(count > 0);
    if (badgeText) badgeText->SetText(fmt::format("{}", count));
}

host::Node& InboxButtonHandler::sceneObject() {
    return GetNode();
}

// A heart sent to this button becomes mail instead of a held life; a null reward or another item
// changes nothing.
void InboxButtonHandler::GainItem(const RewardInfo* rewardInfo) {
    if (rewardInfo && rewardInfo->itemId == item::kHeart) InboxSystem::AddDefault("Play");
}

void InboxButtonHandler::OnArrived(const RewardInfo*) {
    ShowCount(InboxSystem::MailCount());
}

glm::vec3 InboxButtonHandler::GetDestPos(const RewardInfo*) {
    return GetNode().WorldPosition();
}

glm::vec3 InboxButtonHandler::GetDestScale() {
    return GetNode().LocalScale();
}

// The quoted names are what prefabs use to find the types, references and actions, so renaming one
// here means changing the prefabs that use it.
void RegisterInboxComponents(host::prefab::Registry& registry) {
    registry.Add<InboxButtonHandler>("InboxButtonHandler")
        .Reference<host::Node>("badgeRoot", &InboxButtonHandler::badgeRoot)
        .Reference<host::text::Label>("badgeText", &InboxButtonHandler::badgeText)
        .Action("OnClickButton", [](InboxButtonHandler& b) { b.OnClickButton(); });
    registry.Add<MailItem>("MailItem")
        .Reference<host::controls::Button>("getButton", &MailItem::getButton)
        .Reference<host::text::Label>("titleText", &MailItem::titleText)
        .Reference<host::text::Label>("description", &MailItem::description)
        .Reference<host::Node>("StartPos", &MailItem::StartPos)
        .Action("OnClickGet", [](MailItem& m) { m.OnClickGet(); });
    ui::AddPopupType<InboxPopup>(registry, InboxPopup::kName)
        .Reference<ui::TableView>("tableScrollRect", &InboxPopup::tableScrollRect)
        .Reference<host::Node>("inboxRoot", &InboxPopup::inboxRoot)
        .Reference<host::Node>("emptyRoot", &InboxPopup::emptyRoot)
        .Reference<host::Node>("askLivesRoot", &InboxPopup::askLivesRoot)
        .Reference<host::Node>("joinGuildRoot", &InboxPopup::joinGuildRoot)
        .Action("OnClickAskLives", [](InboxPopup& p) { p.OnClickAskLives(); })
        .Reference<host::text::Label>("mailCount", &InboxPopup::mailCount)
        .Reference<host::Node>("flightLayer", &InboxPopup::flightLayer);
}

// GetCell and OnClickGet draw from the two pools registered here, so this has to run before the
// popup is used.
void InstallInbox(host::App& app) {
    RegisterInboxComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    ui::SetPopupPrefabFolder(InboxPopup::kName, "inbox");
    RegisterPrefabPool(InboxPopup::kMailItemPool, "inbox/mail_item");
    RegisterPrefabPool(InboxPopup::HeartImagePoolKey, "inbox/flying_heart");
}

}  // namespace game
