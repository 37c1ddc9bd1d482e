/*
 * Keeps the player's profile record in step with the account and tells the help desk whether the
 * player has paid. Account and cloud-save events arrive at TibbetHelper, which decides when the
 * profile is ready. The requests go through WaitUntilReady first, then through Backend with the
 * session key of that moment. Work started by events runs as tasks in the helper's scope, and
 * failures there end in a log line, not in an error to the caller. Install must run before the
 * account's start event, since that event or the sync's is what sets readiness.
 */
#include "platform/profile/tibbet.h"

#include <fmt/format.h>

#include <cmath>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/config/backend_config.h"
#include "platform/core/module.h"
#include "platform/help/help.h"

namespace platform::tibbet {
namespace {

using foundation::Debugger;
using orlim::LoginResult;
using orlim::OrlimHelper;

// The address and the timeout are read once, when this is built; a later change of the
// configuration does not reach the client.
struct TibbetClient {
    TibbetClient() {
        auto& config = ServiceConfig<TibbetConfig>::Instance();
        const TibbetConfig* record = config.Record();
        root = (record ? ConfigManager::ResolveUrl(record->url) : std::string()) + "/user";
        // Without this the root would be the bare suffix "/user", and WaitUntilReady, which takes
        // an empty root as "no service", would go on to wait and send.
        if (!record || record->url.empty()) root.clear();
        client.emplace("Tibbet", root, static_cast<float>(config.TimeOutSec()));
    }
    std::string root;
    std::optional<BackendClient> client;
};

TibbetClient& Client() {
    return host::App::Get().Service<TibbetClient>();
}

// A plain function, not a coroutine: the request is turned into JSON before it returns, so the
// reference need not outlive the call.
template <class Answer, class Request>
host::Task<BackendAnswer<Answer>> Call(const char* path, std::string apiKey, const Request& request) {
    if (apiKey.empty()) Debugger::LogAssert("Tibbet :: Backend :: SetHeader : value is null or empty");
    // The key is set on a copy, so the client kept by the app is not handed the session key of one
    // call.
    BackendClient keyed = *Client().client;
    keyed.SetHeader("apiKey", apiKey);
    return keyed.Post<Answer>(path, foundation::ToJson(request));
}

struct HelperHolder {
    host::Ref<TibbetHelper> helper = host::MakeRef<TibbetHelper>();
    // The destructor's body runs before the reference is released, so the routines, which use the
    // helper through this, are ended while it still exists.
    ~HelperHolder() { helper->CloseTasks(); }
};

// A sign-in that had to settle a duplicate login counts as a success too;
// OnCompleteOrlimSocialLogin would otherwise skip linking the record for it.
bool Succeeded(LoginResult result) {
    return result == LoginResult::Success || result == LoginResult::SuccessWithResolveDuplicateLogin;
}

}  // namespace

host::Task<BackendAnswer<CreateResponse>> Backend::Create(std::string apiKey, CreateRequest request) {
    return Call<CreateResponse>("/Create", std::move(apiKey), request);
}
host::Task<BackendAnswer<UpdateSocialResponse>> Backend::UpdateSocial(std::string apiKey,
                                                                      UpdateSocialRequest request) {
    return Call<UpdateSocialResponse>("/UpdateSocial", std::move(apiKey), request);
}
host::Task<BackendAnswer<UpdatePurchaseResponse>> Backend::UpdatePurchase(std::string apiKey,
                                                                          UpdatePurchaseRequest request) {
    return Call<UpdatePurchaseResponse>("/UpdatePurchase", std::move(apiKey), request);
}
host::Task<BackendAnswer<ReadResponse>> Backend::Read(std::string apiKey, ReadRequest request) {
    return Call<ReadResponse>("/Read", std::move(apiKey), request);
}
host::Task<BackendAnswer<ReadAllResponse>> Backend::ReadAll(std::string apiKey, ReadAllRequest request) {
    return Call<ReadAllResponse>("/ReadAll", std::move(apiKey), request);
}
host::Task<BackendAnswer<ReplaceResponse>> Backend::Replace(std::string apiKey, ReplaceRequest request) {
    return Call<ReplaceResponse>("/Replace", std::move(apiKey), request);
}
const std::string& Backend::RootUrl() {
    return Client().root;
}

TibbetHelper& TibbetHelper::Instance() {
    return *host::App::Get().Service<HelperHolder>().helper;
}

TibbetHelper::TibbetHelper() = default;

void TibbetHelper::SetIsReady(bool ready) {
    Debugger::Verbose(fmt::format("TibbetHelper :: IsReady set : {}", ready ? "True" : "False"));
    // Set before the refresh starts, because the refresh itself waits on this flag.
    ready_ = ready;
    if (ready) SetPuToHelpMetaData();
}

const std::string& TibbetHelper::RepoId() {
    // Looked up on first use and kept, so later requests and merges carry the same id.
    if (!repoId_) repoId_ = PlatformContext::AppID();
    return *repoId_;
}

// No id when the player is not signed in socially, when the login type has no bridge, or when the
// bridge itself has none. GetRawData treats these cases alike.
std::optional<std::string> TibbetHelper::SocialId() const {
    auto& account = OrlimHelper::Instance();
    if (!account.IsSocialLoggedIn()) return std::nullopt;
    orlim::LoginBridge* bridge = account.GetLoginBridge(account.LoggedInType());
    return bridge ? bridge->UniqueId() : std::nullopt;
}

// The first test comes at once, so a ready profile costs no delay. Later tests follow one second
// apart, at 1 to 14 seconds; the fifteenth delay ends in false without another test.
host::Task<bool> TibbetHelper::WaitUntilReady() {
    Debugger::Verbose("Tibbet :: WaitUntilReady");
    // With no address to send to, waiting could not help, so the callers are told at once.
    if (Backend::RootUrl().empty()) co_return false;
    for (int check = 0;;) {
        if (ready_) {
            Debugger::Verbose("Tibbet :: WaitUntilReady : wait complete");
            // The profile's own flag is not enough: the account may have ended its start without
            // being ready, and then the answer is false even though the wait is over.
            co_return OrlimHelper::Instance().IsReady();
        }
        Debugger::Verbose("Tibbet :: WaitUntilReady : wait ..");
        // Unscaled time keeps a slowed or stopped game clock from stretching the wait.
        co_await host::Delay(1.0, host::TimeKind::Unscaled);
        if (++check >= kReadyChecks) {
            Debugger::Verbose("--------------------- Tibbet :: WaitUnitlReady : timeout !!");
            co_return false;
        }
    }
}

// None means the read failed or never went out; an empty list means it succeeded and found no
// records.
host::Task<std::optional<std::vector<TibbetData>>> TibbetHelper::GetRawData() {
    if (!co_await WaitUntilReady()) {
        Debugger::Verbose("TibbetHelper :: GetData Fail. IsReady is false");
        co_return std::nullopt;
    }
    // The social id is sent even when there is none, as the word "empty", so the request keeps its
    // two fields.
    ReadRequest request{RepoId(), SocialId().value_or("empty")};
    // The session key is read after the wait, so it belongs to the account as it stands when the
    // request goes out.
    const auto answer = co_await Backend::Read(OrlimHelper::Instance().SessionKey(), std::move(request));
    if (!answer || answer.record->result != "success") co_return std::nullopt;
    co_return answer.record->user;
}

host::Task<std::optional<TibbetData>> TibbetHelper::GetData() {
    const auto raw = co_await GetRawData();
    if (!raw) co_return std::nullopt;
    co_return MergeRawData(*raw);
}

// Adds up the payer flag and the purchases over the records, but takes the item, data and times
// from the player's own record. Records with 2 and 1 purchases give a count of 3, while the last
// item is the one in the player's record.
std::optional<TibbetData> TibbetHelper::MergeRawData(const std::vector<TibbetData>& rawData) {
    const std::string userId = OrlimHelper::Instance().UserId().value_or("");
    TibbetData merged;
    merged.userId = userId;
    merged.repoId = RepoId();
    for (const TibbetData& record : rawData) {
        merged.isRich = merged.isRich || record.isRich;
        merged.purchaseCount += record.purchaseCount;
        merged.purchaseSum += record.purchaseSum;
    }
    const auto mine = std::find_if(rawData.begin(), rawData.end(),
                                   [&](const TibbetData& record) { return record.userId == userId; });
    // Totals alone are not returned: without a record for the current user id the whole merge
    // yields none, and GetData passes that on.
    if (mine == rawData.end()) {
        Debugger::Verbose("Tibbet :: MergeRawData : could not found my data");
        return std::nullopt;
    }
    merged.lastPurchaseItem = mine->lastPurchaseItem;
    merged.dataMap = mine->dataMap;
    merged.createdAt = mine->createdAt;
    merged.updatedAt = mine->updatedAt;
    merged.lastPurchaseAt = mine->lastPurchaseAt;
    return merged;
}

host::Task<std::optional<std::map<std::string, float>>> TibbetHelper::GetGlobalData() {
    if (!co_await WaitUntilReady()) {
        Debugger::Verbose("TibbetHelper :: GetGlobalData Fail. IsReady is false");
        co_return std::nullopt;
    }
    auto& account = OrlimHelper::Instance();
    // Checked after the wait, since the sign-in state can change while the routine is suspended.
    if (!account.IsSocialLoggedIn()) {
        Debugger::Verbose("TibbetHelper :: GetGlobalData Fail. IsSocialLoggedIn is false");
        co_return std::nullopt;
    }
    orlim::LoginBridge* bridge = account.GetLoginBridge(account.LoggedInType());
    if (!bridge) {
        Debugger::Verbose("TibbetHelper :: GetGlobalData Fail. bridge is null");
        co_return std::nullopt;
    }
    const auto answer = co_await Backend::ReadAll(account.SessionKey(), {bridge->UniqueId().value_or("")});
    if (!answer || answer.record->result != "success") co_return std::nullopt;
    co_return answer.record->response;
}

// The kept copy and the help desk's entry are written together here, so LastPayerEntry answers
// with the last value handed over.
void TibbetHelper::WriteHelpMetaData(const std::string& value) {
    payerEntry_ = value;
    Help::SetCustomMetaData(TIBBET_PU_KEY, value);
}

void TibbetHelper::SetPuToHelpMetaData() {
    tasks_.Start(RefreshPayerEntry());
}

// Signed in socially, the payer flag comes from the totals across installs; otherwise from the
// merged records. If the chosen source gives no answer, payer stays false and "false" is written.
host::Task<> TibbetHelper::RefreshPayerEntry() {
    Debugger::Verbose("TibbetHelper :: SetPuToHelpMetaData");
    bool payer = false;
    if (OrlimHelper::Instance().IsSocialLoggedIn()) {
        const auto global = co_await GetGlobalData();
        if (global && global->contains("purchaseCount")) {
            const float count = global->at("purchaseCount");
            // The count arrives as a float, so it is cut to a whole number first: 0.9 becomes 0
            // and is no payer, 1.0 is one. An infinite or undefined count is no payer either.
            payer = std::isfinite(count) && std::trunc(count) >= 1;
            Debugger::Verbose(
                fmt::format("TibbetHelper :: SetPuToHelpMetaData :: has purchaseCount : isPU ? : {}",
                            payer ? "True" : "False"));
        }
    } else {
        const auto data = co_await GetData();
        payer = data && data->purchaseCount > 0;
    }
    WriteHelpMetaData(payer ? "true" : "false");
}

void TibbetHelper::UpdateSocial() {
    tasks_.Start(RunUpdateSocial());
}

host::Task<> TibbetHelper::RunUpdateSocial() {
    Debugger::Verbose("TibbetHelper :: UpdateSocial");
    if (!co_await WaitUntilReady()) {
        Debugger::Verbose("TibbetHelper :: UpdateSocial Fail. IsReady is false");
        co_return;
    }
    // The account and its bridge are looked up only now, because the wait may have lasted long
    // enough for the player to sign out.
    auto& account = OrlimHelper::Instance();
    if (!account.IsSocialLoggedIn()) {
        Debugger::Verbose("TibbetHelper :: UpdateSocial Fail. IsSocialLoggedIn is false");
        co_return;
    }
    orlim::LoginBridge* bridge = account.GetLoginBridge(account.LoggedInType());
    if (!bridge) {
        Debugger::Verbose("TibbetHelper :: UpdateSocial Fail. bridge is null");
        co_return;
    }
    const auto answer =
        co_await Backend::UpdateSocial(account.SessionKey(), {RepoId(), bridge->UniqueId().value_or("")});
    // The missing answer is tested before its record is touched; a failed link is logged and not
    // tried again here.
    if (!answer || answer.record->result != "success")
        Debugger::Verbose(
            "TibbetHelper :: UpdateSocial Fail. response result is not success. reason : " +
            (answer && !answer.record->reason.empty() ? answer.record->reason : "null response"));
}

void TibbetHelper::UpdatePurchase(std::string purchaseItem, std::string purchasePrice) {
    // Written before the request starts, so the help desk knows a payer at once, even if the
    // service is late or the request fails.
    WriteHelpMetaData("true");
    tasks_.Start(RunUpdatePurchase(std::move(purchaseItem), std::move(purchasePrice)));
}

// The texts are taken by value because the routine suspends before it uses them; references could
// outlive the caller's strings.
host::Task<> TibbetHelper::RunUpdatePurchase(std::string purchaseItem, std::string purchasePrice) {
    if (!co_await WaitUntilReady()) {
        Debugger::Verbose("TibbetHelper :: UpdatePurchase Fail. IsReady is false");
        co_return;
    }
    const auto answer = co_await Backend::UpdatePurchase(
        OrlimHelper::Instance().SessionKey(), {RepoId(), std::move(purchaseItem), std::move(purchasePrice)});
    if (!answer || answer.record->result != "success")
        Debugger::Verbose(
            "TibbetHelper :: UpdatePurchase Fail. response result is not success. reason : " +
            (answer && !answer.record->reason.empty() ? answer.record->reason : "null response"));
}

void TibbetHelper::OnCompleteInitOrlim(LoginResult, orlim::LoginBridgeType) {
    Debugger::Verbose("TibbetHelper :: OnCompleteInitOrlim");
    // When a sync may still replace the local save, readiness waits for OnCompleteDataSync. The
    // login result is not looked at here; WaitUntilReady checks the account's state itself.
    if (cloud_save::PlessaryHelper::Instance().IsAllowedDataSync()) return;  // the sync's event decides
    Debugger::Verbose("TibbetHelper :: not allowed plessary sync. upload local data");
    SetIsReady(true);
}

void TibbetHelper::OnCompleteDataSync(cloud_save::SyncResult syncResult,
                                      cloud_save::ResolveDataConflictResult resolveDataConflictResult) {
    using cloud_save::ResolveDataConflictResult;
    using cloud_save::SyncResult;
    Debugger::Verbose("TibbetHelper :: OnCompleteDataSync");
    // Readiness stays as it was, so if it was not set before, waiting requests run into their
    // timeout.
    if (syncResult != SyncResult::Success) {
        Debugger::Verbose(fmt::format("TibbetHelper :: plessary sync result is not success ({}). Do nothing",
                                      syncResult == SyncResult::Fail ? "Fail" : "NotAllowed"));
        return;
    }
    // The three known outcomes differ only in what they log and all lead to readiness; an unknown
    // one leaves before that.
    switch (resolveDataConflictResult) {
        case ResolveDataConflictResult::None:
            Debugger::Verbose("TibbetHelper :: plessary sync without conflict. download server data");
            break;
        case ResolveDataConflictResult::SelectClient:
            Debugger::Verbose(
                "TibbetHelper :: plessary sync with conflict and select local. upload local data");
            break;
        case ResolveDataConflictResult::SelectServer:
            Debugger::Verbose(
                "TibbetHelper :: plessary sync with conflict and select server. download server data");
            break;
        default:
            Debugger::Verbose(
                "TibbetHelper :: plessary sync with conflict but unknown ConflictResult (Error). Do nothing");
            return;
    }
    SetIsReady(true);
}

void TibbetHelper::OnCompleteOrlimSocialLogin(LoginResult result, orlim::LoginBridgeType) {
    Debugger::Verbose("TibbetHelper :: OnCompleteOrlimSocialLogin");
    // The sign-in may come before the profile is ready; UpdateSocial then waits inside its own
    // task and this handler returns.
    if (Succeeded(result)) UpdateSocial();
}

void TibbetHelper::Install() {
    Debugger::Verbose("TibbetHelper :: AfterAssembliesLoaded");
    auto& account = OrlimHelper::Instance();
    // Dropping the old subscriptions first keeps a repeated Install from handling each event
    // twice.
    account_.Clear();
    account_ += account.OnCompleteInit.Connect(
        [this](LoginResult result, orlim::LoginBridgeType type) { OnCompleteInitOrlim(result, type); });
    account_ +=
        account.OnCompleteSocialLogin.Connect([this](LoginResult result, orlim::LoginBridgeType type) {
            OnCompleteOrlimSocialLogin(result, type);
        });
    account_ += cloud_save::PlessaryHelper::Instance().OnCompleteDataSync.Connect(
        [this](cloud_save::SyncResult sync, cloud_save::ResolveDataConflictResult conflict) {
            OnCompleteDataSync(sync, conflict);
        });
}

void InstallTibbet() {
    TibbetHelper::Instance().Install();
}

}  // namespace platform::tibbet
