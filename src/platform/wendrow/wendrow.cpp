#include "platform/wendrow/wendrow.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/completion.h"
#include "host/core/preferences.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/config/backend_config.h"
#include "platform/native/native_interface.h"

namespace platform::wendrow {
namespace {

using foundation::Debugger;

struct WendrowClient {
    WendrowClient() {
        auto& config = ServiceConfig<WendrowConfig>::Instance();
        const WendrowConfig* record = config.Record();
        client.emplace("Wendrow", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

BackendClient Keyed(const std::string& apiKey) {
    BackendClient client = *host::App::Get().Service<WendrowClient>().client;
    client.SetHeader("apiKey", apiKey);
    return client;
}

// Any answer but a "failure" counts as done, also one without a result.
template <class T>
bool Succeeded(const BackendAnswer<T>& answer) {
    return answer && answer.record->result != "failure";
}

std::optional<PendingReceipt> StoredReceipt() {
    const std::string text = foundation::StoredPreferences().GetString(WendrowHelper::kPendingReceiptKey);
    if (text.empty()) return std::nullopt;
    try {
        return foundation::FromJson<PendingReceipt>(text);
    } catch (const std::exception& error) {
        // Nothing of it can be granted: it is let go, and what it held waits on the services or
        // was taken there.
        Debugger::Error(std::string("WendrowHelper :: the pending receipt does not read : ") + error.what());
        foundation::StoredPreferences().DeleteKey(WendrowHelper::kPendingReceiptKey);
        foundation::StoredPreferences().Save();
        return std::nullopt;
    }
}

enum class Settled { Granted, Refused, Unknown };

// Sends the receipt (again) and, when the services answer that it is taken, grants its gifts and
// lets it go in one save; a refusal lets it go with nothing granted; no answer keeps it.
host::Task<Settled> Settle(PendingReceipt pending) {
    auto& account = orlim::OrlimHelper::Instance();
    if (!account.IsReady()) co_return Settled::Unknown;
    ReceiveMultipleItemsParam param{{}, pending.receipt};
    for (const auto& item : pending.items)
        param.itemIds.push_back(item._id);
    const auto answer = co_await Backend::ReceiveMultipleItems(account.SessionKey(), std::move(param));
    auto& prefs = foundation::StoredPreferences();
    if (Succeeded(answer)) {
        const auto hold = prefs.HoldSaves();
        const auto& hooks = WendrowHooks::Instance();
        for (const auto& item : pending.items) {
            if (hooks.grant) {
                hooks.grant(item);
            } else {
                item.Gain();
            }
        }
        prefs.DeleteKey(WendrowHelper::kPendingReceiptKey);
        if (hooks.saveWallet) hooks.saveWallet();
        prefs.Save();
        co_return Settled::Granted;
    }
    // An answer of the services that is not a success is theirs to give: the gifts were not
    // taken under this receipt. Without one (no connection, a time-out, a refused session) the
    // outcome is not known.
    const bool answered = answer.record.has_value() || (answer.failure == BackendFailure::HttpStatus &&
                                                        answer.status != 401 && answer.status < 500);
    if (!answered) co_return Settled::Unknown;
    Debugger::Warning(
        fmt::format("WendrowHelper :: the gifts were not received : {} {}", answer.status, answer.reason));
    prefs.DeleteKey(WendrowHelper::kPendingReceiptKey);
    prefs.Save();
    co_return Settled::Refused;
}

}  // namespace

WendrowHooks& WendrowHooks::Instance() {
    return host::App::Get().Service<WendrowHooks>();
}

void ItemInfo::Gain() const {
    Debugger::Verbose("------- ItemInfo.Gain : type : " + type);
    auto& hooks = WendrowHooks::Instance();
    if (type == "shop") {
        for (int i = 0; i < itemCount; ++i) {
            if (!hooks.gainShopPackage || !hooks.gainShopPackage(itemId)) {
                Debugger::Error("wrong itemId (shop item) : " + itemId);
                return;
            }
        }
    } else if (type == "inventory") {
        if (hooks.gainInventory) hooks.gainInventory(itemId, itemCount);
    } else {
        Debugger::Error("not support type : " + type);
    }
}

host::Task<BackendAnswer<LoadItemsResult>> Backend::LoadItems(std::string apiKey) {
    Debugger::Verbose("Wendrow :: Backend :: LoadItems");
    return Keyed(apiKey).Post<LoadItemsResult>("/LoadItems", "");
}

host::Task<BackendAnswer<ReceiveItemsResult>> Backend::ReceiveItems(std::string apiKey,
                                                                    ReceiveItemsParam param) {
    std::string body = foundation::ToJson(param);
    Debugger::Verbose("Wendrow :: Backend :: ReceiveItems param : " + body);
    return Keyed(apiKey).Post<ReceiveItemsResult>("/ReceiveItems", std::move(body));
}

host::Task<BackendAnswer<ReceiveMultipleItemsResult>> Backend::ReceiveMultipleItems(
    std::string apiKey, ReceiveMultipleItemsParam param) {
    std::string body = foundation::ToJson(param);
    Debugger::Verbose("Wendrow :: Backend :: ReceiveMultipleItems param : " + body);
    return Keyed(apiKey).Post<ReceiveMultipleItemsResult>("/ReceiveMultipleItems", std::move(body));
}

host::Task<std::optional<std::vector<ItemInfo>>> WendrowHelper::LoadItems() {
    auto& account = orlim::OrlimHelper::Instance();
    if (!account.IsReady()) co_return std::nullopt;
    const auto answer = co_await Backend::LoadItems(account.SessionKey());
    if (!Succeeded(answer)) co_return std::nullopt;
    co_return answer.record->items;
}

host::Task<bool> WendrowHelper::ReceiveItem(std::string itemId) {
    if (itemId.empty()) Debugger::LogAssert("WendrowHelper :: ReceiveItem :: itemId is null or empty");
    auto& account = orlim::OrlimHelper::Instance();
    if (!account.IsReady()) co_return false;
    co_return Succeeded(co_await Backend::ReceiveItems(account.SessionKey(), {std::move(itemId)}));
}

host::Task<bool> WendrowHelper::ReceiveMultipleItems(std::vector<std::string> itemIds) {
    auto& account = orlim::OrlimHelper::Instance();
    if (!account.IsReady()) co_return false;
    co_return Succeeded(co_await Backend::ReceiveMultipleItems(account.SessionKey(), {std::move(itemIds)}));
}

host::Task<DefaultReceiveItemsResult> WendrowHelper::ShowDefaultReceiveItemsPopup() {
    // A lock that was there before stays; the one taken here goes whatever happens.
    struct LockHeld {
        bool mine = !foundation::ScreenLock::IsLock();
        LockHeld() {
            if (mine) foundation::ScreenLock::Lock(WendrowHooks::Instance().lockWithCurtain);
        }
        ~LockHeld() {
            if (mine) foundation::ScreenLock::Unlock();
        }
    };
    const LockHeld lock;
    // What a failure reports: loading until the alert is answered, receiving after.
    auto failed = DefaultReceiveItemsResult::LoadItemFail;
    try {
        if (!co_await orlim::OrlimHelper::Instance().WaitReady()) co_return failed;
        // What the player accepted in an earlier run is settled before anything new is offered.
        if (auto earlier = StoredReceipt()) {
            if (co_await Settle(std::move(*earlier)) == Settled::Unknown)
                co_return DefaultReceiveItemsResult::ReceiveItemFail;
        }
        const auto items = co_await LoadItems();
        if (!items) co_return DefaultReceiveItemsResult::LoadItemFail;
        if (items->empty()) co_return DefaultReceiveItemsResult::Empty;
        std::string lines;
        for (const auto& item : *items)
            lines += fmt::format("- [{0}] {1} : {2}\n", item.type, item.itemName, item.itemCount);
        host::CompletionSource<bool> answered;
        NativeInterface::SystemAlert("Receive Items", lines, "receive", "",
                                     [answered](bool yes) mutable { answered.TrySetResult(yes); });
        if (!co_await answered.GetTask()) co_return DefaultReceiveItemsResult::UserCancelled;
        failed = DefaultReceiveItemsResult::ReceiveItemFail;
        // Kept before the services are asked; granted only once they have taken the receipt.
        PendingReceipt pending{host::Guid::NewGuid().ToString('N'), *items};
        foundation::StoredPreferences().SetString(kPendingReceiptKey, foundation::ToJson(pending));
        // Not asked unless the device has kept what it asks for: a receipt that did not reach the
        // disk could not be settled after a kill.
        if (!foundation::StoredPreferences().Save()) co_return failed;
        if (co_await Settle(std::move(pending)) != Settled::Granted) co_return failed;
        co_return DefaultReceiveItemsResult::Success;
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("WendrowHelper :: ShowDefaultReceiveItemsPopup : {}", error.what()));
        co_return failed;
    }
}

}  // namespace platform::wendrow
