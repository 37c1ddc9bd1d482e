#pragma once
// Cloud save on the device: the registered converters' slices and the account's copy on the
// services kept in step. The device has a permanent cloud-save id and remembers the mark of the
// newest save it wrote or took. After every login a full sync asks whether the account's save is
// still the one this device last had; when it is not, the game's conflict resolver chooses
// between the two. Between syncs the game uploads single slices as it saves progress: one upload
// is in flight at a time, later requests are folded into the next one (built from the newest
// data), and an upload the services did not take is kept, stored, and sent again when they
// answer.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_save/data_converter.h"
#include "platform/cloud_save/plessary_backend.h"

namespace platform::cloud_save {

enum class SyncResult { Success = 0, Fail = 1, NotAllowed = 2 };

struct UploadClientDataParam {
    std::string dataConverterKey;
    int index = -1;
    template <class V>
    void Fields(V& v) {
        v("dataConverterKey", dataConverterKey);
        v("index", index);
    }
    friend auto operator<=>(const UploadClientDataParam&, const UploadClientDataParam&) = default;
};

class PlessaryHelper : public host::Counted {
  public:
    static constexpr const char* kDeviceIdKey = "DSH_DEVICE_ID";
    static constexpr const char* kLastUpdatedAtKey = "PLESSARY_LAST_UPDATED_AT";
    static constexpr const char* kUseAlwaysSyncKey = "PLESSARY_USE_ALWAYS_SYNC";
    // The slices asked for and not yet taken by the services, as a JSON list.
    static constexpr const char* kPendingUploadsKey = "PLESSARY_PENDING_UPLOADS";
    // The longest wait between two tries of an upload the services did not answer.
    static constexpr double kMaxRetrySeconds = 30;

    static PlessaryHelper& Instance();
    PlessaryHelper();
    ~PlessaryHelper() override;

    // Start-up: makes the device's id once.
    void Init();

    // --- registry
    void AddDataConverter(host::Ref<DataConverterBase> dataConverter);
    void SetDataConflictResolver(host::Ref<IDataConflictResolver> resolver);
    IDataConflictResolver* DataConflictResolver() const { return dataConflictResolver_.Get(); }

    // --- state
    std::string DeviceId();
    std::string LastUpdatedAt() const;
    bool UseAlwaysSync() const;
    void SetUseAlwaysSync(bool value);
    // Always-sync, the configuration's anonymous sync, or a linked social account.
    bool IsAllowedDataSync() const;
    // The account is connected and every converter can be read.
    bool IsReadyToSync() const;
    bool IsSyncInitialized() const noexcept { return syncInitialized_; }
    // An upload is being sent or waits to be sent again.
    bool HasUploadsInFlight() const noexcept { return uploading_ || !pending_.empty(); }

    // --- syncs
    host::Task<SyncResult> SyncWithInitLoginResult(orlim::LoginResult result, orlim::LoginBridgeType type);
    host::Task<SyncResult> SyncWithSocialLoginResult(orlim::LoginResult result, orlim::LoginBridgeType type);
    host::Task<std::pair<SyncResult, ResolveDataConflictResult>> Sync();
    host::Task<BackendAnswer<UpdateDeviceIdResult>> UpdateDeviceId();
    // Registers the device with the account's save; false, logged, when it was not taken.
    host::Task<bool> RegisterDevice();
    host::Task<bool> ReplaceDataIfNotEqual(bool ignoreReadyToSync);

    // --- uploads, not awaited
    void UploadClientData(const std::string& dataConverterKey, int index);
    void UploadClientData(const UploadClientDataParam& param);
    void UploadClientDatas(const std::vector<UploadClientDataParam>& params);

    // --- duplicate logins (the account service's resolver forwards here)
    bool IsReadyToResolveDuplicateLogin();
    host::Task<orlim::ResolveDuplicateLoginResult> ResolveDuplicateLogin(std::string clientUserId,
                                                                         std::string clientSessionKey,
                                                                         std::string serverUserId,
                                                                         std::string serverSessionKey);
    // Applies the other account's save that a resolution chose and takes its mark; false when
    // there is none or it could not be applied.
    bool SaveTempServerDataToClient();

    // --- conversions
    int GetAllDataKeyCounts();
    bool IsDataObjectReady() const;
    DataObjects GetAllClientDataObjects();
    SliceTexts SerializeAllClientData();
    // None for a missing map; entries no converter claims, or that fail to parse, are left out.
    std::optional<DataObjects> DeserializeWithDataObjects(const std::optional<SliceTexts>& jsonDatas);
    host::Ref<DataObjectBase> ConvertJsonDataToDataObject(const std::string& dataKey,
                                                          const std::string& jsonStr);
    // Applies a whole map: every converter clears first, then each slice is written. The map is
    // checked whole first; false (and nothing applied) when a converter refuses a slice.
    bool SaveToClient(const DataObjects& dataObjects);

    // Ends the routines under way; they keep the helper alive while they wait.
    void CloseTasks() { tasks_.Close(); }

    host::Signal<> OnSuccessDataSync;
    host::Signal<UploadFailReason> OnFailUploadData;
    host::Signal<SyncResult, ResolveDataConflictResult> OnCompleteDataSync;

  private:
    host::Task<SyncResult> LoginSync(orlim::LoginResult result, orlim::LoginBridgeType type, bool social);
    host::Task<bool> WaitUntilReadyToSync();
    host::Task<bool> WaitUntilReadyToResolveConflict();
    host::Task<BackendAnswer<LoadDataIfNotEqualResult>> LoadDataIfNotEqual(std::string sessionKey,
                                                                           std::string lastUpdatedAt);
    void SetLastUpdatedAt(const std::string& value);
    DataConverterBase* FindConverter(const std::string& key) const;
    void AskUpload(const std::vector<UploadClientDataParam>& params);
    host::Task<> UploadPending();
    // A refused upload: its listeners hear the mapped reason; a device no longer the account's
    // current one ends its session.
    void RefuseUpload(const std::string& reasonText);
    host::Task<> RetryUploadsLater();
    void StorePending();

    std::vector<host::Ref<DataConverterBase>> dataConverters_;  // in registration order
    host::Ref<IDataConflictResolver> dataConflictResolver_;
    std::optional<DataObjects> tempServerDataObjects_;
    std::string tempServerLastUpdatedAt_;
    orlim::ResolveDuplicateLoginResult tempResolveDuplicateLoginResult_ =
        orlim::ResolveDuplicateLoginResult::Error;
    bool syncInitialized_ = false;
    bool uploading_ = false;
    bool retryScheduled_ = false;
    double retrySeconds_ = 0;
    std::set<UploadClientDataParam> pending_;
    host::Subscription resolved_;
    host::TaskScope tasks_{"PlessaryHelper"};
};

}  // namespace platform::cloud_save
