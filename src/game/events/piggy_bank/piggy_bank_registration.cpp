#include "game/events/piggy_bank/piggy_bank_registration.h"

#include "game/economy/popups/popup_names.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "game/seams/store.h"
#include "host/core/app.h"
#include "host/scene/node.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr const char* kFeature = "piggy_bank";

// The bank saves the level's coins and shows them going in.
host::Task<> SaveLevelCoins(LevelWin win) {
    PiggyBankManager::Instance().Collect(win.remainMove);
    if (PiggyBankManager::IsAvailableLevel() && PopupAvailable(PiggyBankSavePopup::kName))
        co_await ui::PopupManager::Instance().ShowAsync(PiggyBankSavePopup::kName);
}

// The bank's button fills with a gain animation, one at a time.
struct CheatAnimation {
    bool running = false;
};

host::Task<> AnimateButton(host::Handle<PiggyBankButton> button) {
    host::App::Get().Service<CheatAnimation>().running = true;
    // The routine may end with its button after the app's services have gone: the mark is looked
    // up again, never held.
    struct Done {
        ~Done() {
            if (!host::App::Exists()) return;
            if (auto* animation = host::App::Get().FindService<CheatAnimation>()) animation->running = false;
        }
    } done;
    if (button) co_await button->Animate();
}

// Coins into the bank; the first time, on an empty bank seen before, it only shows the bank's
// popup as new again.
void AddCoinsCheat(ICheatPage& page) {
    auto& bank = PiggyBankManager::Instance();
    if (bank.CoinCount() == 0 && ui::BasePopupHandler::HaveEverSeen(PiggyBankPopup::kName)) {
        ui::BasePopupHandler::SetHaveEverSeen(PiggyBankPopup::kName, false);
        return;
    }
    bank.Collect(9);
    auto* button = page.PageNode().GetComponentInChildren<PiggyBankButton>();
    if (!button || host::App::Get().Service<CheatAnimation>().running) return;
    button->StartRoutine(AnimateButton(host::Handle<PiggyBankButton>(button)));
}

}  // namespace

void RegisterPiggyBank(host::App& app) {
    app.Service<LevelEndSeam>().won.Add({.feature = kFeature, .order = 300, .run = &SaveLevelCoins});
    // The bank empties in the store's one write that grants its coins; a bank given by the
    // services pays a full bank whatever this one holds, and empties it, in one write too.
    app.Service<StoreSeam>().items.Add({.feature = kFeature,
                                        .order = 200,
                                        .itemId = PiggyBankManager::SHOP_ITEM_ID,
                                        .purchased =
                                            [] {
                                                PiggyBankManager& bank = PiggyBankManager::Instance();
                                                bank.SetHaveEverFullySeen(false);
                                                bank.ResetPiggyBank();
                                            },
                                        .gifted =
                                            [](const char* where) {
                                                const StoredWriteBatch batch;
                                                Wallet::Gain(std::string(item::kCoin),
                                                             PiggyBankManager::MAX_COINS, where);
                                                PiggyBankManager::Instance().ResetPiggyBank();
                                            }});
    app.Service<MainPageSeam>().entryChecks.Add(
        {.feature = kFeature, .order = 200, .make = [] { return host::MakeRef<PiggyBankOpenPopupCheck>(); }});
    // A restored game past the bank's level has seen its popup, and its full popup when full.
    app.Service<CloudSaveSeam>().slices.Add(
        {.feature = kFeature,
         .order = 900,
         .write = [](UserGlobalData& data) { PiggyBankManager::Instance().SaveData(data); },
         .apply = [](const UserGlobalData& data) { PiggyBankManager::Instance().LoadData(data); },
         .settle =
             [] {
                 PiggyBankManager& bank = PiggyBankManager::Instance();
                 const bool open = PiggyBankManager::IsAvailableLevel();
                 ui::BasePopupHandler::SetHaveEverSeen(PiggyBankPopup::kName, open);
                 bank.SetHaveEverFullySeen(open && bank.IsShowtimeToFullPopup());
             }});
    app.Service<DeveloperSeam>().cheats.Add({.feature = kFeature,
                                             .order = 2200,
                                             .button = "Add 400 coin into Piggy And Banner Active",
                                             .run = &AddCoinsCheat});
}

}  // namespace game
