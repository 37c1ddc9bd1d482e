#include "game/cloud_save/data_conflict_resolver.h"

#include "foundation/scene/screen_lock.h"
#include "game/cloud_save/sync_popups.h"
#include "game/economy/popups/popup_names.h"
#include "game/seams/cloud_save.h"
#include "host/core/scheduler.h"
#include "platform/core/platform.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

using platform::cloud_save::DataObjects;
using platform::cloud_save::ResolveDataConflictResult;

constexpr const char* kSaveYourProgressPopup = "SaveYourProgressPopup";

host::Ref<UserGlobalData> Document(const DataObjects& objects) {
    const auto found = objects.find(UserGlobalData::kKey);
    return found == objects.end() ? host::Ref<UserGlobalData>() : found->second.As<UserGlobalData>();
}

}  // namespace

bool DataConflictResolver::IsReadyToResolve() {
    return !ui::PageManager::Instance().IsChanging() && !ui::PopupManager::Instance().IsChanging() &&
           platform::Platform::Instance().IsInitialized();
}

host::Task<ResolveDataConflictResult> DataConflictResolver::Execute(std::string, DataObjects clientData,
                                                                    std::string, DataObjects serverData) {
    // The player answers the popups: the login sync's lock must not hold their taps.
    if (foundation::ScreenLock::IsLock()) foundation::ScreenLock::Unlock();
    if (!serverData.contains(UserGlobalData::kKey)) co_return ResolveDataConflictResult::Error;
    const host::Ref<UserGlobalData> remote = Document(serverData);
    const host::Ref<UserGlobalData> local = Document(clientData);
    if (UserGlobalData::Same(local.Get(), remote.Get())) co_return ResolveDataConflictResult::SelectClient;

    auto& popups = ui::PopupManager::Instance();
    if (const auto* top = popups.CurrentPopup(); top && top->GetName() == kSaveYourProgressPopup)
        popups.CloseImmediate();
    // Asked on the main page: never over a level, which would go on under the popup. It opens on
    // top of whatever popup is up there (the settings, whose sign-in asked), so that the sign-in
    // that waits for it is answered at once.
    co_await host::WaitUntil([] {
        const auto* page = ui::PageManager::Instance().CurrentPage();
        return page && page->GetName() == kMainPage && !ui::PopupManager::Instance().IsChanging();
    });
    const ui::HandlerParam answer =
        co_await popups.ShowAsync(SyncDataSelectPopup::kName, SyncDataSelectPopup::Param{local, remote});
    const auto* picked = std::any_cast<host::Ref<UserGlobalData>>(&answer);
    if (!picked) co_return ResolveDataConflictResult::None;
    if (UserGlobalData::Same(picked->Get(), remote.Get())) co_return ResolveDataConflictResult::SelectServer;
    if (UserGlobalData::Same(picked->Get(), local.Get())) co_return ResolveDataConflictResult::SelectClient;
    co_return ResolveDataConflictResult::None;
}

}  // namespace game
