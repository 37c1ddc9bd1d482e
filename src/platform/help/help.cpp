/*
 * Routes support requests from the game to a help-desk client and reports the player's details,
 * push tokens and unread count along the way. Calls on Help pass through hooks that
 * HelpShiftManager fills in its constructor; the manager becomes reachable, and makes its client,
 * only in Initialize. The hooks, the current manager, the client factory and the waiting details
 * live in one HelpState service of the app. ServicesHelpDesk turns each client call except Install
 * into a background task that waits for the login, posts to the backend and, where a count comes
 * back, emits it to the manager.
 */
#include "platform/help/help.h"

#include <fmt/format.h>

#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/backend_config.h"
#include "platform/config/configuration_table.h"
#include "platform/core/platform.h"
#include "platform/core/store_type.h"
#include "platform/native/native_interface.h"

namespace platform {
namespace {

using foundation::Debugger;

// The instance pointer does not own the manager: Initialize sets it and the manager's destructor
// clears it. The default factory makes the ServicesHelpDesk client and can be replaced through
// HelpShiftManager::Factory.
struct HelpState {
    Help::Hooks hooks;
    HelpShiftManager* instance = nullptr;
    std::vector<std::function<void()>> setCustomMetaDataAfterInit;
    HelpShiftManager::ClientFactory factory = [] {
        return host::Ref<IHelpDeskClient>(host::MakeRef<ServicesHelpDesk>());
    };
};

HelpState& State() {
    return host::App::Get().Service<HelpState>();
}

struct OpenParam {
    std::string screen;
    std::map<std::string, std::string> metadata;
    template <class V>
    void Fields(V& v) {
        v("screen", screen);
        v("metadata", metadata);
    }
};
// The base fields are visited first, so the result text that the callers compare with "failure" is
// read along with the count and the page.
struct OpenResult : BackendResult {
    int unreadCount = 0;
    std::string page;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("unreadCount", unreadCount);
        v("page", page);
    }
};
struct TokenParam {
    std::string token;
    template <class V>
    void Fields(V& v) {
        v("token", token);
    }
};
struct DataParam {
    std::map<std::string, std::string> data;
    template <class V>
    void Fields(V& v) {
        v("data", data);
    }
};

struct HelpDeskClient {
    HelpDeskClient() {
        auto& config = ServiceConfig<HelpDeskConfig>::Instance();
        const HelpDeskConfig* record = config.Record();
        // The client is optional so that it can be built here, after the configuration has been
        // read. Without a configuration record its root address is empty.
        client.emplace("HelpDesk", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

// The help desk is the signed-in player's: each call waits for the start-up login.
host::Task<std::optional<BackendClient>> Keyed() {
    auto& account = orlim::OrlimHelper::Instance();
    // A login that does not become ready yields no client, and each caller then ends without
    // sending anything.
    if (!co_await account.WaitReady()) co_return std::nullopt;
    // The shared client is copied, so the header set below belongs to this call alone. The session
    // key is read after the wait, when the login has finished.
    BackendClient client = *host::App::Get().Service<HelpDeskClient>().client;
    client.SetHeader("apiKey", account.SessionKey());
    co_return client;
}

}  // namespace

Help::Hooks& Help::GetHooks() {
    return State().hooks;
}

void Help::ShowHelp() {
    auto& hooks = GetHooks();
    // The purchase totals are recorded before the screen opens, because the manager sends its
    // details map at the moment of opening.
    if (hooks.OnSetCustomMetaData) {
        hooks.OnSetCustomMetaData("purchase_count", std::to_string(Platform::TotalPurchaseCount()));
        hooks.OnSetCustomMetaData("purchase_amount", std::to_string(Platform::TotalPurchaseAmount()));
    }
    if (hooks.OnShowHelp) hooks.OnShowHelp();
}

void Help::ShowContact() {
    if (auto& show = GetHooks().OnShowContact) show();
}

// While no hook is set the detail is dropped, not queued. Queuing begins once a manager has been
// constructed and its hook is in place.
void Help::SetCustomMetaData(const std::string& metaKey, const std::string& metaValue) {
    if (auto& set = GetHooks().OnSetCustomMetaData) set(metaKey, metaValue);
}

// Only logs the values: requests take their address from HelpDeskConfig, not from this domain.
void ServicesHelpDesk::Install(const std::string& appId, const std::string& domain, const HelpSettings&) {
    Debugger::Verbose(fmt::format("HelpDesk :: install app {} at {}", appId.empty() ? "(none)" : appId,
                                  domain.empty() ? "(none)" : domain));
}

void ServicesHelpDesk::RegisterPushToken(const std::string& token) {
    host::App::Get().Tasks().Start(SendToken(token));
}

void ServicesHelpDesk::HandlePush(const std::map<std::string, std::string>& data) {
    host::App::Get().Tasks().Start(SendPush(data));
}

void ServicesHelpDesk::RequestUnreadMessageCount() {
    host::App::Get().Tasks().Start(AskUnreadCount());
}

void ServicesHelpDesk::ShowFAQs(const std::map<std::string, std::string>& customMetadata) {
    host::App::Get().Tasks().Start(Open("faq", customMetadata));
}

void ServicesHelpDesk::ShowConversation(const std::map<std::string, std::string>& customMetadata) {
    host::App::Get().Tasks().Start(Open("contact", customMetadata));
}

// Screen and metadata are taken by value because the task suspends for the login and the post,
// long after the caller's arguments may be gone.
host::Task<> ServicesHelpDesk::Open(std::string screen, std::map<std::string, std::string> metadata) {
    auto client = co_await Keyed();
    if (!client) co_return;
    const auto answer =
        co_await client->Post<OpenResult>("/Open", foundation::ToJson(OpenParam{screen, metadata}));
    // Without an answer, or with a failure, neither the count nor the page is used, so the earlier
    // unread count stays.
    if (!answer || answer.record->result == "failure") co_return;
    // Opening the conversation counts as reading it: an answer with 3 unread emits 0 for "contact"
    // but 3 for "faq". The false says that the count is not from a cache.
    unreadMessageCount.Emit(false, screen == "contact" ? 0 : answer.record->unreadCount);
    // The support page opens in the browser, beside the game.
    if (!answer.record->page.empty())
        NativeInterface::OpenURL(foundation::ServiceEndpoints::Instance().apiBaseUrl + answer.record->page);
}

host::Task<> ServicesHelpDesk::AskUnreadCount() {
    auto client = co_await Keyed();
    if (!client) co_return;
    const auto answer = co_await client->Post<OpenResult>("/UnreadCount", "");
    // A failed request emits nothing, which leaves the last known count on display instead of
    // resetting it.
    if (answer && answer.record->result != "failure")
        unreadMessageCount.Emit(false, answer.record->unreadCount);
}

// The token is a copy held by the task while it waits. The answer is discarded, so a failed
// registration is not retried here.
host::Task<> ServicesHelpDesk::SendToken(std::string token) {
    auto client = co_await Keyed();
    if (client)
        (void)co_await client->Post<BackendResult>("/RegisterToken", foundation::ToJson(TokenParam{token}));
}

host::Task<> ServicesHelpDesk::SendPush(std::map<std::string, std::string> data) {
    auto client = co_await Keyed();
    if (client)
        (void)co_await client->Post<BackendResult>("/Notification", foundation::ToJson(DataParam{data}));
}

// Returns the stored factory itself, so it can be assigned. Initialize calls it once, hence a
// replacement has to be set earlier; an empty function means no client.
HelpShiftManager::ClientFactory& HelpShiftManager::Factory() {
    return State().factory;
}

HelpShiftManager::HelpShiftManager() {
    // Connected in the constructor, not in Initialize, so that a token arriving between the two is
    // caught and held by RegisterToken.
    token_ = FirebaseInitializer::OnTokenReceived().Connect(
        [this](const std::string& token) { RegisterToken(token); });
    message_ = FirebaseInitializer::OnMessageReceived().Connect(
        [this](const FirebaseMessageArgs& message) { OnMessageReceived(message); });
    auto& hooks = Help::GetHooks();
    // The hooks look the manager up at each call instead of capturing this. Before Initialize, and
    // after the manager is destroyed, they find null and do nothing.
    hooks.OnShowHelp = [] {
        if (auto* manager = Instance()) manager->ShowHelp();
    };
    hooks.OnShowContact = [] {
        if (auto* manager = Instance()) manager->ShowContact();
    };
    hooks.OnSetCustomMetaData = &HelpShiftManager::SetCustomMetaDataWithInitSafety;
    // The account's start-up sign-in names the player to support.
    signIn_ = orlim::OrlimHelper::Instance().OnCompleteInit.Connect(
        [](orlim::LoginResult result, orlim::LoginBridgeType) {
            const auto userId = orlim::OrlimHelper::Instance().UserId().value_or("");
            // A sign-in that had to resolve a duplicate login also counts as success. Any other
            // result records the id under the failure key.
            const bool ok = result == orlim::LoginResult::Success ||
                            result == orlim::LoginResult::SuccessWithResolveDuplicateLogin;
            // Going through the hook matters here: a sign-in that completes before Initialize has
            // its detail queued instead of lost.
            Help::SetCustomMetaData(ok ? "orlim_user_id" : "orlim_fail_user_id", userId);
        });
}

HelpShiftManager::~HelpShiftManager() {
    // State() needs the app, which may already be gone at shutdown. The comparison keeps an older
    // manager from unregistering a newer one that has taken its place.
    if (host::App::Exists() && State().instance == this) State().instance = nullptr;
}

HelpShiftManager* HelpShiftManager::Instance() {
    return State().instance;
}

void HelpShiftManager::SetCustomMetaDataWithInitSafety(const std::string& metaKey,
                                                       const std::string& metaValue) {
    if (auto* manager = Instance()) {
        manager->SetCustomMetaData(metaKey, metaValue);
        return;
    }
    // The lambda holds copies of both strings and looks for the manager only when it is run by
    // Initialize.
    State().setCustomMetaDataAfterInit.push_back([metaKey, metaValue] {
        if (auto* manager = Instance()) manager->SetCustomMetaData(metaKey, metaValue);
    });
}

void HelpShiftManager::Initialize() {
    Debugger::Verbose("norvplatform.helpshift :: HelpShift.Initialize Start");
    auto& state = State();
    // Must be set before the loop below, because each waiting entry finds its manager through
    // Instance() and would otherwise do nothing.
    state.instance = this;
    // Entries run in the order they were queued, so for a repeated key the latest value remains.
    for (const auto& entry : state.setCustomMetaDataAfterInit)
        entry();
    // On other platforms the client stays null. Each later use checks for that, so details are
    // still collected but nothing is sent.
    if (ApplicationUtil::IsAndroid || ApplicationUtil::IsIOS)
        helpshiftSdk_ = state.factory ? state.factory() : nullptr;
    if (!foundation::Define::kIsEditor && !helpshiftSdk_)
        Debugger::Error("norvplatform.helpshift :: helpshiftSdk is not initialized");
    if (helpshiftSdk_) {
        const auto& table = LoadedConfigurationTable::Get();
        helpshiftSdk_->Install(table.helpshift_appid.value_or(""), table.helpshift_domain.value_or(""),
                               {{"enableLogging", "YES"}});
        // The client's "receivedUnreadMessageCount" event.
        unread_ = helpshiftSdk_->unreadMessageCount.Connect([this](bool fromCache, int count) {
            Debugger::Verbose(fmt::format("Is Unread count from cache: {}", fromCache));
            Debugger::Verbose(fmt::format("Unread count: {}", count));
            unreadMessageCount_ = std::to_string(count);
        });
    }
    // A token that came before the client existed is handed over now; one made only of blanks is
    // skipped.
    if (receivedToken_ && receivedToken_->find_first_not_of(" \t\r\n") != std::string::npos)
        RegisterToken(*receivedToken_);
    // Asked last, after the count's signal has been connected above, so that the answer finds its
    // listener.
    if (helpshiftSdk_) helpshiftSdk_->RequestUnreadMessageCount();
    Debugger::Verbose("norvplatform.helpshift :: HelpShift.Initialize End");
}

void HelpShiftManager::SetCustomMetaData(const std::string& metaKey, const std::string& metaValue) {
    // A repeated key overwrites its value: setting "vid" twice logs "add" and then "edit", and one
    // entry remains.
    auto [entry, added] = customMetaData_.insert_or_assign(metaKey, metaValue);
    (void)entry;
    Debugger::Verbose((added ? "add " : "edit ") + metaKey + "'s Value -> " + metaValue);
}

void HelpShiftManager::RegisterToken(const std::string& token) {
    if (helpshiftSdk_) {
        helpshiftSdk_->RegisterPushToken(token);
    } else {
        // Only the newest token is held, since a later one replaces it.
        receivedToken_ = token;
    }
}

void HelpShiftManager::OnMessageReceived(const FirebaseMessageArgs& message) {
    const auto origin = message.Data.find("origin");
    // Pushes of other senders are ignored. One for the help desk that arrives before the client
    // exists is dropped, not held as a token would be.
    if (origin == message.Data.end() || origin->second != "helpshift") return;
    if (helpshiftSdk_) helpshiftSdk_->HandlePush(std::map<std::string, std::string>(message.Data));
}

// These details are read anew at each opening, so the map sent right afterwards carries their
// current values.
void HelpShiftManager::RecordOpening() {
    Platform::SetRecoverPoint("helpshift");
    SetCustomMetaData("vid", foundation::Profile::Instance().VID());
    SetCustomMetaData("agreed_ad_targeting_time", Platform::Instance().GetTargetingAdsAgreedTime());
}

// The opening is recorded even without a client; only the screen itself depends on one.
void HelpShiftManager::ShowHelp() {
    RecordOpening();
    if (helpshiftSdk_) helpshiftSdk_->ShowFAQs(customMetaData_);
}

void HelpShiftManager::ShowContact() {
    RecordOpening();
    if (helpshiftSdk_) helpshiftSdk_->ShowConversation(customMetaData_);
}

}  // namespace platform
