#pragma once
// The shared key-value store: one copy per player of three maps (whole numbers, decimals, texts;
// each its own name space) kept on the device and on the services. The game reads and writes
// through `CommonDBPrefs`; each `Save` stores the copy and sends the keys changed since the last
// save as an update, and an update that does not go through marks its keys changed again, so the
// next save carries them. The copies follow cloud save's decision after each sync: the server's
// copy is taken when the sync found no conflict or the player took the server's progress, the
// device's is uploaded when the player kept the device's; when cloud save may not sync at all, the
// device's copy is uploaded after the login.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/config/backend_config.h"

namespace platform::commondb {

using IntMap = std::map<std::string, std::int32_t>;
using FloatMap = std::map<std::string, float>;
using StringMap = std::map<std::string, std::string>;

// The services' copy of one player's values.
struct Common {
    std::string userId;
    IntMap intDataMap;
    FloatMap floatDataMap;
    StringMap stringDataMap;
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
        v("intDataMap", intDataMap);
        v("floatDataMap", floatDataMap);
        v("stringDataMap", stringDataMap);
    }
};
struct UpdateRequest {
    IntMap intDataMap;
    FloatMap floatDataMap;
    StringMap stringDataMap;
    template <class V>
    void Fields(V& v) {
        v("intDataMap", intDataMap);
        v("floatDataMap", floatDataMap);
        v("stringDataMap", stringDataMap);
    }
};
using ReplaceRequest = UpdateRequest;
struct CommonResponse : BackendResult {
    Common common;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("common", common);
    }
};
using CreateResponse = CommonResponse;
using ReadResponse = CommonResponse;
using UpdateResponse = CommonResponse;
using ReplaceResponse = CommonResponse;

class Backend {
  public:
    static host::Task<BackendAnswer<CreateResponse>> Create(std::string apiKey);
    static host::Task<BackendAnswer<ReadResponse>> Read(std::string apiKey);
    static host::Task<BackendAnswer<UpdateResponse>> Update(std::string apiKey, UpdateRequest request);
    static host::Task<BackendAnswer<ReplaceResponse>> Replace(std::string apiKey, ReplaceRequest request);
};

// One player's values in memory, with the keys written since the last save.
class CommonDBData {
  public:
    IntMap intData;
    FloatMap floatData;
    StringMap stringData;

    static CommonDBData Create(IntMap ints = {}, FloatMap floats = {}, StringMap strings = {});
    // Takes the services' maps whole and forgets the changed keys.
    void Replace(const Common& common);

    bool HasKey(const std::string& key) const;
    // A missing key is added with the default (not marked changed) and the default answered.
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue);
    float GetFloat(const std::string& key, float defaultValue);
    std::string GetString(const std::string& key, const std::string& defaultValue);
    // Writes mark the key changed, also when the value is the same.
    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    UpdateRequest GetUpdateRequestFromDirty() const;
    void ClearDirty();
    void RestoreDirty(const UpdateRequest& request);

    // The stored form: the three maps alone.
    template <class V>
    void Fields(V& v) {
        v("intData", intData);
        v("floatData", floatData);
        v("stringData", stringData);
    }

  private:
    std::set<std::string> intDirty_, floatDirty_, stringDirty_;
};

class CommonDBPrefs {
  public:
    static CommonDBPrefs& Instance();

    // Loads the stored copy of the environment; values set and not saved are dropped.
    void Init(Environment environment);
    CommonDBData& DataSet();
    bool IsReady() const noexcept { return ready_; }

    bool HasKey(const std::string& key);
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    float GetFloat(const std::string& key, float defaultValue = 0);
    std::string GetString(const std::string& key, const std::string& defaultValue = {});
    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // Stores the copy, then raises `OnSave` with the keys changed since the last save.
    void Save();

    void SetReady() { ready_ = true; }
    ReplaceRequest ToReplaceRequest();
    void ReplaceDataSet(const Common& common);
    void RestoreDirty(const UpdateRequest& request) { DataSet().RestoreDirty(request); }
    std::string SaveKey() const;

    host::Signal<> OnReplaceData;
    host::Signal<const UpdateRequest&> OnSave;

  private:
    void WarnIfNotReady() const;

    Environment environment_ = Environment::Production;
    std::optional<CommonDBData> dataSet_;
    bool ready_ = false;
};

// Connects the store to the account: the upload after the start-up login and the update of each
// save. Start-up calls `Install()` once.
class CommonDBHelper : public host::Counted {
  public:
    static CommonDBHelper& Instance();
    ~CommonDBHelper() override;
    void Install();
    // Ends the routines under way; they keep the helper alive while they wait.
    void CloseTasks() { tasks_.Close(); }

    host::Task<> UploadLocalData();
    host::Task<> DownloadServerData();

  private:
    host::Task<> OnCompleteInitOrlim();
    host::Task<> OnCompleteDataSync(cloud_save::SyncResult result,
                                    cloud_save::ResolveDataConflictResult conflict);
    host::Task<> OnSaveCommonDBPrefs(UpdateRequest request);

    host::Subscription login_, synced_, save_;
    host::TaskScope tasks_{"CommonDBHelper"};
};

}  // namespace platform::commondb
