#include "platform/control_center/control_center.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "foundation/config/profile.h"
#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/date_time.h"
#include "host/core/json.h"
#include "host/core/preferences.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/backend_config.h"
#include "platform/core/platform.h"
#include "platform/core/store_type.h"
#include "platform/native/native_interface.h"
#include "platform/request/request.h"
#include "platform/startup/director.h"

namespace platform {
namespace {

using foundation::Debugger;

struct ControlCenterState {
    std::function<void(const ControlCenter::Msg&)> onMessageArrived;
    std::optional<ControlCenter::Data> data;
    bool isDataDownLoading = false;
    host::Subscription resumed;
    host::Subscription pushes;
};

ControlCenterState& State() {
    return host::App::Get().Service<ControlCenterState>();
}

// A decimal amount: an absent one reads 0; none for text that is not a whole number.
std::optional<int> ReadAmount(const std::string& text) {
    if (text.empty()) return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The mark and the grant go out in the one save of the wallet that follows.
void Save() {
    auto& hooks = ControlCenterHooks::Instance();
    if (hooks.saveWallet) {
        hooks.saveWallet();
    } else {
        foundation::StoredPreferences().Save();
    }
}

void Gain(const std::string& itemId, int count, const ControlCenter::Msg& msg) {
    auto& hooks = ControlCenterHooks::Instance();
    if (hooks.gain) hooks.gain(itemId, count, "ControlCenter_" + msg.idx);
}

// A confirmed message waiting for its mark on the services and its grant.
struct PendingUse {
    std::string receipt;
    ControlCenter::Msg msg;
    template <class V>
    void Fields(V& v) {
        v("receipt", receipt);
        v("msg", msg);
    }
};

std::vector<PendingUse> PendingUses() {
    const std::string text = foundation::StoredPreferences().GetString(ControlCenter::kPendingUsesKey);
    if (text.empty()) return {};
    try {
        return foundation::FromJson<std::vector<PendingUse>>(text);
    } catch (const std::exception& error) {
        Debugger::Error(std::string("ControlCenter :: the pending messages do not read : ") + error.what());
        return {};
    }
}

// Writes the list without committing: the caller saves, with whatever goes with it.
void StorePendingUses(const std::vector<PendingUse>& uses) {
    auto& prefs = foundation::StoredPreferences();
    if (uses.empty()) {
        prefs.DeleteKey(ControlCenter::kPendingUsesKey);
    } else {
        prefs.SetString(ControlCenter::kPendingUsesKey, foundation::ToJson(uses));
    }
}

void ForgetPendingUse(const std::string& idx) {
    auto uses = PendingUses();
    std::erase_if(uses, [&](const PendingUse& use) { return use.msg.idx == idx; });
    StorePendingUses(uses);
}

enum class Settled { Granted, Refused, Unknown };

// Asks the services to mark the message under the use's receipt (again), then grants it in the
// write that lets the use go. A message the services do not keep (a push) is the device's own to
// mark; one marked under another receipt (another device) is kept as used and pays nothing; no
// answer keeps the use for the next fetch.
host::Task<Settled> Settle(PendingUse use) {
    const ControlConfig* config = ServiceConfig<ControlConfig>::Instance().Record();
    const std::string root = config ? ConfigManager::ResolveUrl(config->url) : "";
    if (root.empty()) co_return Settled::Unknown;
    BackendClient client("ControlCenter", root, 15);
    client.SetHeader("apiKey", orlim::OrlimHelper::Instance().SessionKey());
    const auto answer = co_await client.Post<BackendResult>(
        "/api/v1/UseMessage", foundation::ToJson(UseMessageParam{use.msg.idx, use.receipt}));
    auto& prefs = foundation::StoredPreferences();
    const auto hold = prefs.HoldSaves();
    if ((answer && answer.record->result == "success") || answer.status == 404) {
        ForgetPendingUse(use.msg.idx);
        ControlCenter::UseMessage(&use.msg);
        prefs.Save();
        co_return Settled::Granted;
    }
    const bool answered = answer.record.has_value() || (answer.failure == BackendFailure::HttpStatus &&
                                                        answer.status != 401 && answer.status < 500);
    if (!answered) {
        Debugger::Warning("ControlCenter.UseMessage could not be marked used: " + answer.reason);
        co_return Settled::Unknown;
    }
    ForgetPendingUse(use.msg.idx);
    if (answer.status == 409) {
        // Used on another device: kept as used here too, and not paid again.
        prefs.SetInt(ControlCenter::kUsedKeyPrefix + use.msg.idx, 1);
    } else {
        Debugger::Warning(
            fmt::format("ControlCenter.UseMessage refused: {} {}", answer.status, answer.reason));
    }
    prefs.Save();
    co_return Settled::Refused;
}

// Clears the fetch's mark on every way out.
struct Downloading {
    Downloading() { State().isDataDownLoading = true; }
    ~Downloading() { State().isDataDownLoading = false; }
    Downloading(const Downloading&) = delete;
    Downloading& operator=(const Downloading&) = delete;
};

}  // namespace

ControlCenterHooks& ControlCenterHooks::Instance() {
    return host::App::Get().Service<ControlCenterHooks>();
}

std::string ControlCenter::Msg::ToString() const {
    return idx + "_" + title + " : " + desc + " (" + source + ":" + item + " " + amount + "EA)";
}

std::function<void(const ControlCenter::Msg&)>& ControlCenter::OnMessageArrived() {
    return State().onMessageArrived;
}

const std::optional<ControlCenter::Data>& ControlCenter::LastData() {
    return State().data;
}

bool ControlCenter::IsUsed(const std::string& idx) {
    return foundation::StoredPreferences().GetInt(kUsedKeyPrefix + idx, 0) == 1;
}

void ControlCenter::BeforeSceneLoad() {
    DeepLinkReceiver::CallIfActivated(&ControlCenter::OnDeepLink);
    auto& platform = Platform::Instance();
    platform.OnCompleteInitialize("ControlCenter", &ControlCenter::OnCompleteInitialize);
    auto& state = State();
    state.resumed = platform.OnEnterFromApplicationPause.Connect([] { OnEnterFromApplicationPause(); });
    state.pushes = FirebaseInitializer::OnMessageReceived().Connect(
        [](const FirebaseMessageArgs& message) { OnFIRMessageReceived(message); });
}

void ControlCenter::OnDeepLink(const std::string&, const DeepLinkQuery& queryParams) {
    const auto found = queryParams.find("UserLv");
    if (found == queryParams.end()) return;
    // The level word holds the developer tools' bit: a link from anywhere may not set it in a
    // build that players run.
    if (!BuildInfo::Instance().isDevelopmentBuild) {
        Debugger::Verbose("ControlCenter.OnDeepLink userLv ignored: not a development build");
        return;
    }
    std::int32_t level = 0;
    const auto& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    if (error != std::errc() || end != text.data() + text.size()) return;
    foundation::Profile::Instance().SetUserLv(level);
    Debugger::Verbose(fmt::format("ControlCenter.OnDeepLink userLv:{}", level));
}

host::Task<> ControlCenter::OnCompleteInitialize(ProgressSink progress) {
    const auto watch = host::Stopwatch::StartNew();
    host::App::Get().Tasks().Start(GetControlCenterInfo());
    Debugger::Verbose(fmt::format("ControlCenter.OnCompleteInitialize: END {}", watch.ElapsedMilliseconds()));
    Report(progress, 1);
    return host::Task<>::Done();
}

void ControlCenter::OnEnterFromApplicationPause() {
    host::App::Get().Tasks().Start(GetControlCenterInfo());
}

host::Task<> ControlCenter::GetControlCenterInfo() {
    if (!Director::IsNetworkOK()) co_return;
    auto& state = State();
    if (state.isDataDownLoading) {
        Debugger::Verbose("ControlCenter.GetControlCenterInfo::isDataDownLoading");
        co_return;
    }
    if (Platform::IsNeedTargetingAdsAgree()) {
        foundation::Profile::Instance().SetUserLv(kConsentCountryUserLv);
        Debugger::Verbose("ControlCenter.GetControlCenterInfo::set default profile for eu");
        co_return;
    }
    const Downloading downloading;
    // The profile is the signed-in player's: it waits for the start-up login.
    auto& account = orlim::OrlimHelper::Instance();
    if (!co_await account.WaitReady()) co_return;
    // What the player confirmed in an earlier run is settled before the messages come again.
    for (auto& use : PendingUses()) {
        if (co_await Settle(std::move(use)) == Settled::Unknown) co_return;
    }
    const ControlConfig* config = ServiceConfig<ControlConfig>::Instance().Record();
    const std::string root = config ? ConfigManager::ResolveUrl(config->url) : "";
    if (root.empty()) co_return;
    const std::string text = co_await QuenlithRequest::GetAsync(
        root + kProfilePath,
        {{"protocolVer", protocolVersion}, {"vid", foundation::Profile::Instance().VID()}},
        {{"apiKey", account.SessionKey()}});
    if (text.empty()) co_return;
    auto data = ParseControlCenterInfo(text);
    if (!data) co_return;
    State().data = data;
    foundation::Profile::Instance().SetUserLv(data->userLv);
    for (const Msg& msg : data->message)
        InvokeMessageCallback(msg);
}

std::optional<ControlCenter::Data> ControlCenter::ParseControlCenterInfo(const std::string& json) {
    if (json.empty()) {
        Debugger::LogAssert("ControlCenter.ParseControlCenterInfo - json is NullOrEmpty");
        return std::nullopt;
    }
    const auto parsed = host::json::Parse(json);
    if (!parsed) {
        Debugger::Error("ControlCenter.ParseControlCenterInfo - JsonDeserializationException - " +
                        parsed.error->ToString());
        return std::nullopt;
    }
    Data data;
    try {
        if (!parsed.value.IsObject()) throw std::runtime_error("not an object");
        foundation::FromJsonValue(parsed.value, data);
    } catch (const std::exception& error) {
        // The answer is the player's own messages: the failure is logged, not the text.
        Debugger::LogAssert(std::string("ControlCenter.ParseControlCenterInfo json parse fail : ") +
                            error.what());
        return std::nullopt;
    }
    std::vector<Msg> kept;
    for (auto& msg : data.message) {
        if (msg.item.empty() && msg.desc.empty()) {
            Debugger::LogAssert("ControlCenter.ValidateMessage item or desc is null");
            continue;
        }
        if (IsUsed(msg.idx)) {
            Debugger::Verbose("ControlCenter.ValidateMessage already use message - " + msg.idx);
            continue;
        }
        kept.push_back(std::move(msg));
    }
    data.message = std::move(kept);
    return data;
}

void ControlCenter::InvokeMessageCallback(const Msg& msg) {
    if (auto& arrived = State().onMessageArrived) {
        arrived(msg);
    } else {
        ShowAlert(msg);
    }
}

void ControlCenter::ShowAlert(Msg msg) {
    if (msg.item.empty() && msg.desc.empty()) {
        Debugger::LogAssert("ControlCenter.ShowMessage item and desc is null");
        return;
    }
    Debugger::Verbose("ControlCenter.ShowMessage - " + msg.idx);
    std::string body = UrlUnescape(msg.desc);
    if (!msg.item.empty()) {
        const auto amount = ReadAmount(msg.amount);
        if (!amount) {
            Debugger::Error("ControlCenter.ShowMessage amount is not a number: " + msg.amount);
            return;
        }
        if (*amount < 1) Debugger::LogAssert("ControlCenter.ShowMessage amount is Zero");
        std::string name;
        auto& hooks = ControlCenterHooks::Instance();
        if (msg.item == "gamemoney") {
            name = "coin";
        } else if (msg.source.empty() || msg.source == "inventory" || msg.source == "shop") {
            const bool shop = msg.source == "shop";
            const auto& find = shop ? hooks.findShopItem : hooks.findInventoryItem;
            const auto entry = find ? find(msg.item) : std::nullopt;
            if (!entry) {
                Debugger::LogAssert(std::string(shop
                                                    ? "ControlCenter.Showmessage shop item not found "
                                                    : "ControlCenter.Showmessage inventory item not found ") +
                                    msg.item);
                return;
            }
            name = entry->name.empty() ? entry->id : entry->name;
        } else {
            Debugger::Error("ControlCenter.UseMessage _ UnSupported source : " + msg.source);
        }
        body += (msg.desc.empty() ? "" : "\n") + name + " x " + std::to_string(*amount);
    }
    NativeInterface::ShowAlert(UrlUnescape(msg.title), body, "OK", "", [msg](bool confirmed) {
        if (confirmed) host::App::Get().Tasks().Start(UseMessageOnce(msg));
    });
}

host::Task<> ControlCenter::UseMessageOnce(Msg msg) {
    // A message pays once per account: the services mark it used first, so that another device
    // of the same account, which was shown it too, pays nothing.
    const ControlConfig* config = ServiceConfig<ControlConfig>::Instance().Record();
    const std::string root = config ? ConfigManager::ResolveUrl(config->url) : "";
    if (root.empty()) {
        UseMessage(&msg);
        co_return;
    }
    if (IsUsed(msg.idx)) co_return;
    // Kept before the services are asked, under the receipt of an earlier try when there is one.
    auto uses = PendingUses();
    auto found =
        std::find_if(uses.begin(), uses.end(), [&](const PendingUse& use) { return use.msg.idx == msg.idx; });
    if (found == uses.end()) {
        found = uses.insert(uses.end(), PendingUse{host::Guid::NewGuid().ToString('N'), msg});
        StorePendingUses(uses);
        // Not asked unless the device has kept what it asks for: a use that did not reach the
        // disk could not be settled after a kill.
        if (!foundation::StoredPreferences().Save()) co_return;
    }
    co_await Settle(*found);
}

void ControlCenter::UseMessage(const Msg* msg) {
    if (!msg) {
        Debugger::LogAssert("ControlCenter.UseMessage msg is null");
        return;
    }
    if (msg->item.empty() && msg->desc.empty()) {
        Debugger::LogAssert("ControlCenter.UseMessage item or desc is null");
        return;
    }
    Debugger::Verbose("ControlCenter::UseMessage - " + msg->ToString());
    // The mark and every grant of the message reach the disk in one write.
    const auto hold = foundation::StoredPreferences().HoldSaves();
    // A message is granted while it is unmarked only: a push or reply that brings it again
    // grants nothing.
    if (IsUsed(msg->idx)) {
        Debugger::Verbose("ControlCenter.UseMessage already use message - " + msg->idx);
        return;
    }
    const std::string usedKey = kUsedKeyPrefix + msg->idx;
    if (msg->item.empty()) {
        foundation::StoredPreferences().SetInt(usedKey, 1);
        foundation::StoredPreferences().Save();
        return;
    }
    const auto amount = ReadAmount(msg->amount);
    if (!amount) {
        Debugger::Error("ControlCenter.UseMessage amount is not a number: " + msg->amount);
        return;
    }
    // Nothing is taken away by a message: an amount below 1 grants nothing and leaves it unused.
    if (*amount < 1) {
        Debugger::LogAssert("ControlCenter.UseMessage amount is Zero");
        return;
    }
    foundation::StoredPreferences().SetInt(usedKey, 1);
    if (msg->source.empty() || msg->source == "inventory") {
        GainInventoryItem(*msg, *amount);
    } else if (msg->source == "shop") {
        GainShopItem(*msg, *amount);
    } else {
        Debugger::Error("ControlCenter.UseMessage _ UnSupported source : " + msg->source);
    }
    Save();
}

void ControlCenter::GainInventoryItem(const Msg& msg, int count) {
    auto& hooks = ControlCenterHooks::Instance();
    const auto item = hooks.findInventoryItem ? hooks.findInventoryItem(msg.item) : std::nullopt;
    if (!item) {
        Debugger::LogAssert("ControlCenter.Showmessage inventory item not found " + msg.item);
        return;
    }
    if (!HandlePackageItem(*item, count, msg)) Gain(item->id, count, msg);
}

void ControlCenter::GainShopItem(const Msg& msg, int count) {
    auto& hooks = ControlCenterHooks::Instance();
    const auto shop = hooks.findShopItem ? hooks.findShopItem(msg.item) : std::nullopt;
    if (!shop) {
        Debugger::LogAssert("ControlCenter.Showmessage shop item not found " + msg.item);
        return;
    }
    for (const auto& line : shop->content)
        Gain(line.itemId, count * line.count, msg);
}

bool ControlCenter::HandlePackageItem(const ControlCenterHooks::CatalogueEntry& item, int count,
                                      const Msg& msg) {
    if (count < 1) Debugger::LogAssert("ControlCenter.HandlePackageItem count is zero or minus");
    if (count < 1 || !item.id.ends_with("_pkg")) return false;
    const std::string shopId = item.id.substr(0, item.id.size() - 4);
    Debugger::Verbose("shopItem: " + shopId);
    auto& hooks = ControlCenterHooks::Instance();
    const auto shop = hooks.findShopItem ? hooks.findShopItem(shopId) : std::nullopt;
    if (!shop) return false;
    for (const auto& line : shop->content)
        Gain(line.itemId, count * line.count, msg);
    return true;
}

void ControlCenter::OnFIRMessageReceived(const FirebaseMessageArgs& message) {
    Debugger::Verbose("ControlCenter::OnFIRMessageReceived - Message Received !!");
    Msg msg;
    msg.idx = "fbmessage";
    if (!message.Data.empty()) {
        const auto take = [&](const char* key, std::string& field) {
            if (const auto found = message.Data.find(key); found != message.Data.end()) field = found->second;
        };
        take("idx", msg.idx);
        take("title", msg.title);
        take("desc", msg.desc);
        take("source", msg.source);
        take("item", msg.item);
        take("amount", msg.amount);
        take("url", msg.url);
        if (!message.Data.contains("title") || !message.Data.contains("desc")) return;
    } else if (!message.NotificationTitle.empty() && !message.NotificationBody.empty()) {
        msg.title = message.NotificationTitle;
        msg.desc = message.NotificationBody;
    } else {
        return;
    }
    // A push that grants, brought again after it was used, would promise what it no longer gives.
    if (!msg.item.empty() && IsUsed(msg.idx)) {
        Debugger::Verbose("ControlCenter.OnFIRMessageReceived already use message - " + msg.idx);
        return;
    }
    InvokeMessageCallback(msg);
}

}  // namespace platform
