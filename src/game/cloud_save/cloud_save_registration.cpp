/*
 * Gives the cloud save its slices of the player's document and adds the offers and sign-out steps
 * that go with it. A slice can write its part, judge whether a downloaded document is acceptable,
 * apply it, and settle what is derived from it. The data itself stays in the wallet, booster,
 * progress, inbox, heart and daily gift systems, so the functions here mostly copy between those
 * and UserGlobalData. Settling reads the restored progress, so it has to come after the progress
 * slice has been applied.
 */
#include "game/cloud_save/cloud_save_registration.h"

#include "foundation/time/server_time.h"
#include "game/cloud_save/sync_popups.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/booster/infinite_boosters.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/seams/cloud_save.h"
#include "game/seams/main_page.h"
#include "game/seams/settings.h"
#include "host/core/app.h"
#include "platform/accounts/orlim_helper.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr const char* kFeature = "cloud_save";

// What the device keeps of progress and mails; a document past it was not written by the game.
constexpr int kMaxLevelIndex = 10000;
constexpr int kMaxInboxCount = 1000;

// Both ends are allowed: with a limit of 1000, 0 and 1000 pass while -1 and 1001 fail.
bool InRange(int value, int most) {
    return value >= 0 && value <= most;
}

void WriteWallet(UserGlobalData& data) {
    // The map is created even when there is no inventory, so the document then holds an empty map
    // and not a missing one.
    auto& items = data.inventoryItems.emplace();
    if (auto* inventory = Wallet::inventory())
        for (const auto& item : *inventory)
            items[item.id] = item.count;
}

// Walks the device's own items, not the document's, so a stored id the device does not know is
// ignored and an item the document lacks keeps its count. Without an inventory or a stored map
// nothing changes and nothing is saved.
void ApplyWallet(const UserGlobalData& data) {
    auto* inventory = Wallet::inventory();
    if (!inventory || !data.inventoryItems) return;
    for (auto& item : *inventory) {
        const auto stored = data.inventoryItems->find(item.id);
        // Equal counts are skipped so that no change event is fired for them. With 3 on the
        // device, a stored 3 does nothing, while a stored 5 sets the count and fires the event.
        if (stored == data.inventoryItems->end() || stored->second == item.count) continue;
        item.count = stored->second;
        Wallet::FireItemChangedEvent(item, item.count);
    }
    // Applied counts are written out with the rest of the document, so a restart keeps them.
    Wallet::Save();
}

// Goes through a temporary because InfiniteBoosters saves into its own struct, not into the
// document. A booster added there needs a line here and a value in the slice's apply.
void WriteBoosters(UserGlobalData& data) {
    InfiniteBoosterTimes boosters;
    InfiniteBoosters::SaveData(boosters);
    data.infiniteRocketDestTime = boosters.infiniteRocketDestTime;
    data.infiniteBombDestTime = boosters.infiniteBombDestTime;
    data.infiniteSpellbookDestTime = boosters.infiniteSpellbookDestTime;
}

void WriteProgress(UserGlobalData& data) {
    // The sync time comes from the server's clock, not the device's. ApplyProgress does not read
    // it back.
    data.lastSynced = foundation::ToTimestamp(foundation::ServerTime::Instance().GetServerTime());
    data.highestAttemptedLevelIndex = PlayerInfo::HighestAttemptedLevelIndex();
    data.highestClearedLevelIndex = PlayerInfo::HighestClearedLevelIndex();
}

void ApplyProgress(const UserGlobalData& data) {
    PlayerInfo::SetHighestAttemptedLevelIndex(data.highestAttemptedLevelIndex);
    PlayerInfo::SetHighestClearedLevelIndex(data.highestClearedLevelIndex);
}

// The sign-out's confirmation: true when the player chose to sign out.
host::Task<bool> ConfirmSignOut() {
    const ui::HandlerParam answer =
        co_await ui::PopupManager::Instance().ShowAsync(LogoutConfirmPopup::kName);
    // Closing the popup without a bool answer gives null here and counts as no, so the player
    // stays signed in.
    const bool* yes = std::any_cast<bool>(&answer);
    co_return yes && *yes;
}

host::Task<> ReportSignedOut() {
    co_await ui::PopupManager::Instance().ShowAsync(
        DataSyncSuccessPopup::kName, DataSyncSuccessPopup::Param{DataSyncSuccessPopup::Type::Logout});
}

}  // namespace

void RegisterCloudSave(host::App& app) {
    auto& slices = app.Service<CloudSaveSeam>().slices;
    slices.Add({.feature = kFeature, .order = 100, .write = &WriteWallet, .apply = &ApplyWallet});
    // A restored game past the rocket's level has seen the ready boosters' tutorial.
    slices.Add({.feature = kFeature,
                .order = 200,
                .write = &WriteBoosters,
                .apply =
                    [](const UserGlobalData& data) {
                        // The values are matched by position, so they must keep the order rocket,
                        // bomb, spellbook of the struct's members.
                        InfiniteBoosters::LoadData({data.infiniteRocketDestTime, data.infiniteBombDestTime,
                                                    data.infiniteSpellbookDestTime});
                    },
                .settle =
                    [] {
                        // Sets the flag both ways: a restored game that has not unlocked the
                        // rocket gets it cleared, so the tutorial can still appear.
                        BoosterData::SetReadyBoosterTutorialShown(BoosterData::IsBoosterUnlocked(
                            BoosterType::ROCKET, PlayerInfo::HighestClearedLevelIndex()));
                    }});
    // The dragons follow the restored progress.
    slices.Add({.feature = kFeature, .order = 250, .settle = [] {
                    // The selection is stored before Initiate and the updates run. It becomes
                    // Dovurid when the dragons are open and NONE otherwise, replacing the earlier
                    // choice.
                    DragonSystemModel::SetDataOfSelectedDragonToPlayerPrefs(
                        DragonSystemHelper::IsOpen() ? DragonType::Dovurid : DragonType::NONE);
                    DragonSystemHelper::Initiate();
                    DragonSystemHelper::UpdateDragonInfo();
                    DragonSystemHelper::UpdateDragonInfoAfterDataSync();
                }});
    // Both indexes must lie between 0 and 10000; one bad value is enough to refuse.
    slices.Add({.feature = kFeature,
                .order = 300,
                .write = &WriteProgress,
                .accepts =
                    [](const UserGlobalData& data) {
                        return InRange(data.highestClearedLevelIndex, kMaxLevelIndex) &&
                               InRange(data.highestAttemptedLevelIndex, kMaxLevelIndex);
                    },
                .apply = &ApplyProgress});
    slices.Add(
        {.feature = kFeature,
         .order = 600,
         .write = &InboxSystem::SaveData,
         .accepts = [](const UserGlobalData& data) { return InRange(data.inboxCount, kMaxInboxCount); },
         .apply = &InboxSystem::LoadData});
    // Lambdas are used because saving and loading are members of the HeartManager instance, which
    // is fetched when the slice runs.
    slices.Add({.feature = kFeature,
                .order = 700,
                .write = [](UserGlobalData& data) { HeartManager::Instance().SaveData(data); },
                .apply = [](const UserGlobalData& data) { HeartManager::Instance().LoadData(data); }});
    // The stack count has a lower bound only; there is no upper limit as for the inbox.
    slices.Add({.feature = kFeature,
                .order = 800,
                .write = &DailyGiftHelper::SaveData,
                .accepts = [](const UserGlobalData& data) { return data.dailyGiftStackCount >= 0; },
                .apply = &DailyGiftHelper::LoadData});

    app.Service<MainPageSeam>().entryChecks.Add({.feature = kFeature, .order = 1600, .make = [] {
                                                     return host::MakeRef<SaveYourProgressPopupCheck>();
                                                 }});
    // After a change of a shop item, the page offers once to keep progress with a social account.
    app.Service<MainPageSeam>().shopChangeOffers.Add(
        {.feature = kFeature,
         .order = 100,
         .due = [] { return platform::orlim::OrlimHelper::Instance().IsReadyToSocialLogin(); },
         .popup = SaveYourProgressPopup::kName});

    // The settings' sign-out asks first and reports it done.
    auto& settings = app.Service<SettingsSeam>();
    // These are single slots, not lists, so a later assignment would replace these steps.
    settings.confirmSignOut = &ConfirmSignOut;
    settings.signedOut = &ReportSignedOut;
}

}  // namespace game
