#include "platform/wendrow/wendrow.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "host/core/app.h"
#include "host/core/completion.h"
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
        const auto items = co_await LoadItems();
        if (!items) co_return DefaultReceiveItemsResult::LoadItemFail;
        if (items->empty()) co_return DefaultReceiveItemsResult::Empty;
        std::string lines;
        std::vector<std::string> ids;
        for (const auto& item : *items) {
            lines += fmt::format("- [{0}] {1} : {2}\n", item.type, item.itemName, item.itemCount);
            ids.push_back(item._id);
        }
        host::CompletionSource<bool> answered;
        NativeInterface::SystemAlert("Receive Items", lines, "receive", "",
                                     [answered](bool yes) mutable { answered.TrySetResult(yes); });
        if (!co_await answered.GetTask()) co_return DefaultReceiveItemsResult::UserCancelled;
        failed = DefaultReceiveItemsResult::ReceiveItemFail;
        // Granted only once the services have taken the receipt.
        if (!co_await ReceiveMultipleItems(std::move(ids))) co_return failed;
        const auto& hooks = WendrowHooks::Instance();
        for (const auto& item : *items) {
            if (hooks.grant) {
                hooks.grant(item);
            } else {
                item.Gain();
            }
        }
        if (hooks.saveWallet) hooks.saveWallet();
        co_return DefaultReceiveItemsResult::Success;
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("WendrowHelper :: ShowDefaultReceiveItemsPopup : {}", error.what()));
        co_return failed;
    }
}

}  // namespace platform::wendrow
