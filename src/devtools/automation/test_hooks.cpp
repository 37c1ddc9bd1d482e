/*
 * Registers named hooks through which a test driver asks about the running game and makes it act.
 * A hook takes a list of strings and answers with one: "True" or "False", a JSON object, a
 * comma-separated list or nothing. Sign-in, sync and purchases take longer than a call, so their
 * hooks start a routine on the task runner and answer at once. For a purchase the driver then
 * polls purchaseFlag; for the help desk a marker node appears in the scene. DatasyncFlags, kept as
 * a service of the app, stops a second sign-in or sync.
 */
#include "devtools/automation/test_hooks.h"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <system_error>

#include "foundation/config/configuration.h"
#include "foundation/core/task_runner.h"
#include "game/account/account_popups.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "host/prefab/driver_hooks.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/core/platform.h"
#include "platform/help/help.h"
#include "platform/native/native_interface.h"
#include "platform/promotion/ad_manager.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"
#include "ui/screen/snapshots.h"

namespace devtools::automation {

namespace {

using platform::orlim::LoginBridgeType;
using Arguments = std::vector<std::string>;

// The engine's console, whatever the log level.
void Console(const std::string& text) {
    // Flushed after each line, because output to a pipe is buffered and a driver reading it would
    // otherwise see the line late.
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The capitalised words are the form in which the hooks report a bool; a driver that compares text
// depends on them.
std::string Answer(bool value) {
    return value ? "True" : "False";
}

// The table is indexed by the enum's number and must follow the order of game::Reason: 3 gives
// "ProductUnavailable". A number past the table gives "Unknown", and so does a negative one, which
// turns into a huge index.
const char* ReasonName(game::Reason reason) {
    static constexpr const char* kNames[] = {
        "None",          "NotInitialized", "NetworkNotReachable", "ProductUnavailable", "PurchaseInProgress",
        "UserCancelled", "PurchaseFailed", "PaymentPending"};
    const auto index = static_cast<std::size_t>(reason);
    return index < std::size(kNames) ? kNames[index] : "Unknown";
}

// Each routine of the account helper runs at most once a run of the game.
struct DatasyncFlags {
    // One flag for each routine, whatever the account type: after a Facebook sign-in has started,
    // one with Apple is refused as well.
    bool hasSocialLoginCalled = false;
    bool hasConnectCalled = false;
};

DatasyncFlags& Flags() {
    return host::App::Get().Service<DatasyncFlags>();
}

// Goes straight to the sync by reporting a successful login, without signing in itself; that is
// the job of SocialLogin.
host::Task<> ConnectAsync(LoginBridgeType type) {
    if (Flags().hasConnectCalled) {
        Console("----------- hasConnectCalled");
        co_return;
    }
    // Set before the first wait, so that a second call is turned away even while the first is
    // still running. It stays set if the sync fails.
    Flags().hasConnectCalled = true;
    // The counted reference keeps the helper alive until the routine has finished with it.
    host::Ref<platform::cloud_save::PlessaryHelper> sync(&platform::cloud_save::PlessaryHelper::Instance());
    co_await sync->SyncWithSocialLoginResult(platform::orlim::LoginResult::Success, type);
    co_await host::Delay(1.0);
}

host::Task<> SocialLogin(LoginBridgeType type) {
    if (Flags().hasSocialLoginCalled) {
        Console("-------------- hasSocialLoginCalled");
        co_return;
    }
    // Set ahead of the wait for the same reason as in ConnectAsync.
    Flags().hasSocialLoginCalled = true;
    host::Ref<platform::orlim::OrlimHelper> account(&platform::orlim::OrlimHelper::Instance());
    co_await account->SocialLogin(type);
    co_await host::Delay(1.0);
}

// Leaves a root node in the active scene, one second after the help desk was opened, as a sign the
// driver can look for. With no active scene there is no sign.
host::Task<> MarkHelpShown() {
    co_await host::Delay(1.0);
    if (auto* scene = host::App::Get().Service<host::SceneManager>().ActiveScene())
        scene->CreateRoot("TEST_CLOSE_FLAG");
}

// Finds an item by its shop id. The result points into the store's own list, so it must not be
// kept across a wait; null means that there is no store or no such item.
game::ShopItem* ShopItemOf(const std::string& shopId) {
    auto* store = game::OmbrickInstance::Instance();
    if (!store) return nullptr;
    for (auto& item : store->shopItems())
        if (item.id == shopId) return &item;
    return nullptr;
}

// The id is taken by value, since the routine outlives the hook call that started it.
host::Task<> BuyStoreItemAsync(std::string shopId) {
    auto& helper = host::App::Get().Service<PurchaseTestHelper>();
    game::ShopItem* item = ShopItemOf(shopId);
    if (!item) throw std::invalid_argument(fmt::format("no shop item \"{}\" in the catalogue", shopId));
    // The store is asked by product id, while the hooks name items by shop id.
    const game::PurchaseOutput output = co_await game::Ombrick::Purchase(item->productId);
    Console(
        fmt::format("CommonFunc.Purchase::ok: {}, reason: {}", Answer(output.ok), ReasonName(output.reason)));
    if (output.ok) {
        // Looked up again, because the list may have changed during the purchase and `item` may no
        // longer point to anything. The rewards are added before the wallet is saved, so that the
        // save includes them.
        if (game::ShopItem* bought = ShopItemOf(shopId)) game::Wallet::Gain(*bought, "iap");
        game::Wallet::Save();
    }
    // Also a refused purchase has ended: the driver stops polling.
    helper.purchaseFlag = true;
}

std::string CompactJson(const host::json::Value& value) {
    return host::json::Dump(value);
}

// The runner takes over the routine, and the caller goes on without its result.
void Start(host::Task<> routine) {
    foundation::TaskRunner::Instance().StartRoutine(std::move(routine));
}

}  // namespace

// The path is tidied as text, without touching the disk: a data folder /game/data gives
// /game/ScreenShot/publisher_logo.
std::filesystem::path PublisherScreenshot() {
    // With the game's other screenshots, beside the data folder.
    return (host::DataFolder() / ".." / "ScreenShot" / "publisher_logo").lexically_normal();
}

// Holds a conflict back while a page or popup is changing or the platform is still starting.
bool DummyDataConflictResolver::IsReadyToResolve() {
    return !ui::PageManager::Instance().IsChanging() && !ui::PopupManager::Instance().IsChanging() &&
           platform::Platform::Instance().IsInitialized();
}

// Settles the conflict without asking the player: the data handed in is ignored and the server's
// copy wins. The task is already complete when it is returned.
host::Task<platform::cloud_save::ResolveDataConflictResult> DummyDataConflictResolver::Execute(
    std::string, platform::cloud_save::DataObjects, std::string, platform::cloud_save::DataObjects) {
    Console("-----------[Orlim] select server data immediately");
    return host::Task<platform::cloud_save::ResolveDataConflictResult>::FromResult(
        platform::cloud_save::ResolveDataConflictResult::SelectServer);
}

// The names are the contract with the driver, and each answer has a fixed form, so a change to
// either needs the same change on the driver's side.
void InstallTestAutomationHooks(host::App& app) {
    auto& hooks = host::drive::DriverHooks::Of(app);
    const auto add = [&](const std::string& name, host::drive::DriverHooks::Hook hook) {
        hooks.Add(name, std::move(hook));
    };
    // The driver addresses each helper by its own name, so the two shared hooks are added once per
    // helper, for example as "RewardTestHelper.ClickScreenPoint".
    for (const char* helper :
         {"DatasyncTestHelper", "HelpshiftTestHelper", "PurchaseTestHelper", "RewardTestHelper"}) {
        add(std::string(helper) + ".ResetDriverConnection", [](const Arguments&) {
            Console("ResetDriverConnection");
            return std::string();
        });
        add(std::string(helper) + ".ClickScreenPoint", [](const Arguments&) { return std::string(); });
    }

    // Account sign-in and cloud-save sync.
    add("DatasyncTestHelper.Idle", [](const Arguments&) {
        Console("DatasyncTestHelper Constructor");
        return std::string();
    });
    add("DatasyncTestHelper.IsSyncInitialized", [](const Arguments&) {
        return Answer(platform::cloud_save::PlessaryHelper::Instance().IsSyncInitialized());
    });
    add("DatasyncTestHelper.IsSocialLoggedIn",
        [](const Arguments&) { return Answer(platform::orlim::OrlimHelper::Instance().IsSocialLoggedIn()); });
    add("DatasyncTestHelper.CheckPlessaryInit", [](const Arguments&) {
        Console("CheckPlessaryInit is not supported in this build : return false");
        return Answer(false);
    });
    // From here on data conflicts are decided for the server by the dummy, so it has to be called
    // before the sync that may raise one.
    add("DatasyncTestHelper.SetDummyDataConflictResolver", [](const Arguments&) {
        platform::cloud_save::PlessaryHelper::Instance().SetDataConflictResolver(
            host::MakeRef<DummyDataConflictResolver>());
        return Answer(true);
    });
    // Makes a hook for one account type, which the hook keeps as a copy. "True" means that the
    // routine was handed over, not that the sync succeeded; a repeated call answers the same,
    // although ConnectAsync then returns early.
    const auto connect = [](LoginBridgeType type) {
        return [type](const Arguments&) {
            Start(ConnectAsync(type));
            return Answer(true);
        };
    };
    add("DatasyncTestHelper.ConnectPlessaryOnFacebook", connect(LoginBridgeType::FACEBOOK));
    add("DatasyncTestHelper.ConnectPlessaryOnApple", connect(LoginBridgeType::APPLE));
    // Uses the Facebook type, so it starts the same routine as the Facebook hook and shares its
    // single run.
    add("DatasyncTestHelper.StartToConnectPlessaryOnEditor", connect(LoginBridgeType::FACEBOOK));
    // The counterpart for signing in, with the same meaning of "True".
    const auto signIn = [](LoginBridgeType type) {
        return [type](const Arguments&) {
            Start(SocialLogin(type));
            return Answer(true);
        };
    };
    add("DatasyncTestHelper.SocialLoginFacebook", signIn(LoginBridgeType::FACEBOOK));
    add("DatasyncTestHelper.SocialLoginApple", signIn(LoginBridgeType::APPLE));
    add("DatasyncTestHelper.DisconnectPlessaryFromFacebook", [](const Arguments&) { return Answer(true); });
    add("DatasyncTestHelper.DisconnectPlessaryFromApple", [](const Arguments&) { return Answer(true); });
    // The desktop's sign-in prompt, completed with the test account's name as if it were typed.
    add("DatasyncTestHelper.SendToken", [](const Arguments&) {
        auto* prompt = dynamic_cast<game::SocialSignInPopup*>(
            ui::PopupManager::Instance().Find(game::SocialSignInPopup::kName));
        // The prompt has to exist, be visible and have its name field; otherwise the hook throws
        // instead of typing into nothing.
        if (!prompt || !prompt->GetNode().IsActiveInHierarchy() || !prompt->nameField)
            throw std::logic_error("no sign-in prompt is open");
        const auto name = foundation::Configuration::Instance().Get<std::string>(kTestAccountSetting, "");
        // Tested with the popup's own rule before anything is typed, so that a bad setting is
        // reported by its name.
        if (!game::SocialSignInPopup::IsValidName(name))
            throw std::logic_error(
                fmt::format("the setting \"{}\" holds no name the sign-in takes", kTestAccountSetting));
        // The field is filled before the click, in the order a player would do it.
        prompt->nameField->SetText(name);
        prompt->OnClickSignIn();
        return std::string();
    });

    // The help desk.
    add("HelpshiftTestHelper.ShowHelpShift", [](const Arguments&) {
        platform::Help::ShowHelp();
        Console("ShowHelpShift");
        // The routine's marker node tells the driver that the help desk was opened, since the hook
        // itself answers nothing.
        Start(MarkHelpShown());
        return std::string();
    });

    // The store and the wallet.
    add("PurchaseTestHelper.IsKorean", [](const Arguments&) {
        // Looks for the region in capitals anywhere in the locale: "ko_KR" gives "True", "ko_kr"
        // gives "False".
        return Answer(platform::NativeInterface::GetCurrentLocaleID().find("KR") != std::string::npos);
    });
    add("PurchaseTestHelper.ChangeToggleName", [](const Arguments&) {
        // The consent root stays across scenes, and the checkmark is hidden until the terms are
        // accepted: the window is found among the shown nodes, its checkmark within it.
        static constexpr const char* kWindow = "QLConsent/ConsentKR";
        static constexpr const char* kCheckmark = "Root/TermsRow/TermsToggle/Check";
        host::Node* window = host::App::Get().Service<host::SceneManager>().FindNode(kWindow);
        // The checkmark is searched from the window, which reaches it while it is hidden.
        host::Node* node = window ? window->Find(kCheckmark) : nullptr;
        if (!node) throw std::logic_error("the Korean consent window is not open");
        // The new name is the result the driver sees. The path to the checkmark no longer leads to
        // this node afterwards, so a second call on the same window throws.
        node->name = "done";
        return std::string();
    });
    add("PurchaseTestHelper.CapturePublisher", [](const Arguments&) {
        const std::filesystem::path file = PublisherScreenshot();
        std::error_code error;
        // An error here is not reported by itself; if the folder can't be made, saving the
        // screenshot fails and throws below.
        std::filesystem::create_directories(file.parent_path(), error);
        if (!ui::SaveScreenshot(file))
            throw std::runtime_error(fmt::format("the screenshot {} could not be taken", file.string()));
        return std::string();
    });
    add("PurchaseTestHelper.InstantiateHelperObject", [](const Arguments&) {
        Console("에디터에서 테스트 중이라면 Testautomator/Editor를 통해 테스트를 실행해주세요");
        return Answer(false);
    });
    add("PurchaseTestHelper.SetRequireValueAsWallet", [](const Arguments&) { return Answer(true); });
    // Answers an object of item ids and counts. Items whose id is empty or just spaces and tabs
    // are left out, and without an inventory the object is empty.
    add("PurchaseTestHelper.GetInventoryToJson", [](const Arguments&) {
        auto object = host::json::Value::MakeObject();
        if (auto* inventory = game::Wallet::inventory())
            for (const auto& item : *inventory)
                if (item.id.find_first_not_of(" \t") != std::string::npos)
                    object.Insert(item.id, host::json::Value(item.count));
        return CompactJson(object);
    });
    // The ids are joined with commas, as in "a,b", without spaces; without a store the answer is
    // empty.
    add("PurchaseTestHelper.GetShopItems", [](const Arguments&) {
        std::string ids;
        if (auto* store = game::OmbrickInstance::Instance())
            for (const auto& item : store->shopItems())
                ids += (ids.empty() ? "" : ",") + item.id;
        return ids;
    });
    // Returns its own arguments joined with commas. A comma goes in once something has been
    // joined, so a, an empty text and b give "a,,b", while empty texts at the front leave no
    // trace.
    add("PurchaseTestHelper.GetMultiText", [](const Arguments& texts) {
        std::string joined;
        for (const auto& text : texts)
            joined += (joined.empty() ? "" : ",") + text;
        return joined;
    });
    // "True" means that the purchase has ended, not that it went through; a refused one sets the
    // flag as well.
    add("PurchaseTestHelper.IsPurchaseComplete",
        [](const Arguments&) { return Answer(host::App::Get().Service<PurchaseTestHelper>().purchaseFlag); });
    // To be called before TestPurchase: the flag stays set after a purchase, and the next poll
    // would take the old one for the new.
    add("PurchaseTestHelper.SetStartFlag", [](const Arguments&) {
        auto& helper = host::App::Get().Service<PurchaseTestHelper>();
        helper.purchaseFlag = false;
        return fmt::format("purchaseFlag {}", Answer(helper.purchaseFlag));
    });
    add("PurchaseTestHelper.TestPurchase", [](const Arguments& arguments) {
        // An id that is missing or unknown raises its error inside the routine, after the hook has
        // been asked to start it, and not as this hook's answer.
        Start(BuyStoreItemAsync(arguments.empty() ? std::string() : arguments[0]));
        return Answer(true);
    });
    add("PurchaseTestHelper.GetWalletRewardsToJson", [](const Arguments& arguments) {
        const std::string shopId = arguments.empty() ? std::string() : arguments[0];
        Console("GetWalletRewardsToJson : " + shopId);
        game::ShopItem* item = ShopItemOf(shopId);
        // Here, unlike in TestPurchase, an unknown id fails in the call itself, and the driver
        // learns of it directly.
        if (!item) throw std::invalid_argument(fmt::format("no shop item \"{}\" in the catalogue", shopId));
        auto object = host::json::Value::MakeObject();
        for (const auto& reward : item->rewards)
            object.Insert(reward.itemId, host::json::Value(reward.count));
        return CompactJson(object);
    });

    // Rewarded videos.
    add("RewardTestHelper.CheckAdManager",
        [](const Arguments&) { return Answer(platform::promotion::AdManager::Instance() != nullptr); });
    // Without an ad manager the answer is "False", the same as when no video is ready.
    add("RewardTestHelper.IsPossibleToShowVideo", [](const Arguments&) {
        auto* ads = platform::promotion::AdManager::Instance();
        return Answer(ads && ads->IsPossibleToShowVideo());
    });
    add("RewardTestHelper.ShowVideoAd", [](const Arguments&) {
        auto* ads = platform::promotion::AdManager::Instance();
        // Checked again, because the driver may call this without asking first or some time after
        // it did. "True" says that the video was requested, not that it was watched to the end.
        if (!ads || !ads->IsPossibleToShowVideo()) return Answer(false);
        ads->ShowVideo("test", {});
        return Answer(true);
    });
}

}  // namespace devtools::automation
