#pragma once
// The player profile on the services: one record per account and app (purchases, a payer flag,
// the app's own data), linked to the player's social id after a social sign-in, so that the
// person's statistics add up across their installs. `TibbetHelper` keeps it in step with the
// account by itself and tells the help desk whether the player has paid ("tibbet_pu"). It is
// ready once the account's start has ended, or, where cloud save may sync, once a sync has
// succeeded (the record then follows the save the player kept).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/json.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/accounts/orlim_types.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_save/plessary_helper.h"

namespace platform::tibbet {

struct TibbetData {
    std::string userId;
    std::string repoId;
    bool isRich = false;
    int purchaseCount = 0;
    float purchaseSum = 0;
    std::string lastPurchaseItem;
    std::map<std::string, host::json::Value> dataMap;
    std::string createdAt;  // ISO 8601 text, empty when unknown
    std::string updatedAt;
    std::string lastPurchaseAt;
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
        v("repoId", repoId);
        v("isRich", isRich);
        v("purchaseCount", purchaseCount);
        v("purchaseSum", purchaseSum);
        v("lastPurchaseItem", lastPurchaseItem);
        v("dataMap", dataMap);
        v("createdAt", createdAt);
        v("updatedAt", updatedAt);
        v("lastPurchaseAt", lastPurchaseAt);
    }
};

struct CreateRequest {
    std::string repoId;
    template <class V>
    void Fields(V& v) {
        v("repoId", repoId);
    }
};
struct UpdateSocialRequest {
    std::string repoId;
    std::string socialId;
    template <class V>
    void Fields(V& v) {
        v("repoId", repoId);
        v("socialId", socialId);
    }
};
struct UpdatePurchaseRequest {
    std::string repoId;
    std::string purchaseItem;
    std::string purchaseSum;  // the price as the store shows it
    template <class V>
    void Fields(V& v) {
        v("repoId", repoId);
        v("purchaseItem", purchaseItem);
        v("purchaseSum", purchaseSum);
    }
};
using ReadRequest = UpdateSocialRequest;
struct ReadAllRequest {
    std::string socialId;
    template <class V>
    void Fields(V& v) {
        v("socialId", socialId);
    }
};
struct ReplaceRequest {
    std::string repoId;
    TibbetData newData;
    template <class V>
    void Fields(V& v) {
        v("repoId", repoId);
        v("newData", newData);
    }
};

// The answers of one record.
struct UserResponse : BackendResult {
    std::optional<TibbetData> user;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("user", user);
    }
};
using CreateResponse = UserResponse;
using UpdateSocialResponse = UserResponse;
using UpdatePurchaseResponse = UserResponse;
using ReplaceResponse = UserResponse;
struct ReadResponse : BackendResult {
    std::vector<TibbetData> user;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("user", user);
    }
};
struct ReadAllResponse : BackendResult {
    std::map<std::string, float> response;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("response", response);
    }
};

// The profile's client: one POST of JSON per call to the "tibbet" root plus "/user", with the
// session key as "apiKey".
class Backend {
  public:
    static host::Task<BackendAnswer<CreateResponse>> Create(std::string apiKey, CreateRequest request);
    static host::Task<BackendAnswer<UpdateSocialResponse>> UpdateSocial(std::string apiKey,
                                                                        UpdateSocialRequest request);
    static host::Task<BackendAnswer<UpdatePurchaseResponse>> UpdatePurchase(std::string apiKey,
                                                                            UpdatePurchaseRequest request);
    static host::Task<BackendAnswer<ReadResponse>> Read(std::string apiKey, ReadRequest request);
    static host::Task<BackendAnswer<ReadAllResponse>> ReadAll(std::string apiKey, ReadAllRequest request);
    static host::Task<BackendAnswer<ReplaceResponse>> Replace(std::string apiKey, ReplaceRequest request);
    // The root address requests go to ("" without a configured address).
    static const std::string& RootUrl();
};

class TibbetHelper : public host::Counted {
  public:
    static constexpr const char* TIBBET_PU_KEY = "tibbet_pu";
    // Readiness is tested once a second, this many times.
    static constexpr int kReadyChecks = 15;

    static TibbetHelper& Instance();
    TibbetHelper();

    bool IsReady() const noexcept { return ready_; }
    // Setting true refreshes the payer entry, each time.
    void SetIsReady(bool ready);
    // The app's id with the services: the last piece of the bundle id.
    const std::string& RepoId();

    // Waits for readiness, at most 15 s; true when the account is ready too.
    host::Task<bool> WaitUntilReady();
    host::Task<std::optional<std::vector<TibbetData>>> GetRawData();
    host::Task<std::optional<TibbetData>> GetData();
    std::optional<TibbetData> MergeRawData(const std::vector<TibbetData>& rawData);
    host::Task<std::optional<std::map<std::string, float>>> GetGlobalData();
    // Recomputes the payer entry of the help desk (fire and forget); `LastPayerEntry` keeps what
    // it wrote.
    void SetPuToHelpMetaData();
    void UpdateSocial();
    void UpdatePurchase(std::string purchaseItem, std::string purchasePrice);
    const std::optional<std::string>& LastPayerEntry() const noexcept { return payerEntry_; }

    void OnCompleteInitOrlim(orlim::LoginResult result, orlim::LoginBridgeType type);
    void OnCompleteOrlimSocialLogin(orlim::LoginResult result, orlim::LoginBridgeType type);
    void OnCompleteDataSync(cloud_save::SyncResult syncResult,
                            cloud_save::ResolveDataConflictResult resolveDataConflictResult);
    // Listens to the account's start and social sign-ins.
    void Install();
    // Ends the routines under way.
    void CloseTasks() { tasks_.Close(); }

  private:
    host::Task<> RefreshPayerEntry();
    host::Task<> RunUpdateSocial();
    host::Task<> RunUpdatePurchase(std::string purchaseItem, std::string purchasePrice);
    void WriteHelpMetaData(const std::string& value);
    std::optional<std::string> SocialId() const;

    bool ready_ = false;
    std::optional<std::string> repoId_;
    std::optional<std::string> payerEntry_;
    host::Subscriptions account_;
    host::TaskScope tasks_{"TibbetHelper"};
};

// Subscribes the profile to the account's events; start-up calls it once.
void InstallTibbet();

}  // namespace platform::tibbet
