/*
 * Keeps a key-value store of ints, floats and strings on the device and in step with a copy on the
 * services. Reads and writes go to the data set in memory, where setters mark keys as changed;
 * `Save` writes the whole set to the device and emits just the marked values, which the helper
 * sends as an update. After login the helper loads the device's copy, then either uploads it whole
 * or, where cloud save is allowed, waits for that sync's result to choose between upload and
 * download. The store is marked ready once that step has ended, even if its request failed.
 */
#include "platform/commondb/common_db.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_save/plessary_helper.h"

namespace platform::commondb {
namespace {

using foundation::Debugger;

// The client of the first use, for the rest of the run.
struct CommonDBClient {
    // The URL and time-out are read here once, so a config change after the first request has no
    // effect on this client. Without a record the URL is empty.
    CommonDBClient() {
        auto& config = ServiceConfig<CommonDBConfig>::Instance();
        const CommonDBConfig* record = config.Record();
        client.emplace("CommonDB", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

// The key is set on a copy, so the shared client holds none and each request carries the key its
// caller passed.
BackendClient Keyed(const std::string& apiKey) {
    BackendClient client = *host::App::Get().Service<CommonDBClient>().client;
    client.SetHeader("apiKey", apiKey);
    return client;
}

// Tells whether the services' side is configured at all; the login and sync handlers do nothing
// without it, and then they do not mark the store ready either.
bool HasUrl() {
    const auto* record = ServiceConfig<CommonDBConfig>::Instance().Record();
    return record && !record->url.empty();
}

template <class Map, class Value>
Value GetOrAdd(Map& map, const std::string& key, Value defaultValue) {
    // A missing key is added with the default, so reading changes the map. `GetInt("level", 3)` on
    // an empty set stores 3, and a later `GetInt("level", 5)` returns 3. The key is not marked as
    // changed, so it goes out in a full replace but not in an update.
    const auto found = map.find(key);
    if (found != map.end()) return found->second;
    map.emplace(key, defaultValue);
    return defaultValue;
}

template <class Map>
Map Pick(const Map& map, const std::set<std::string>& keys) {
    Map picked;
    for (const auto& key : keys)
        if (const auto found = map.find(key); found != map.end()) picked.emplace(key, found->second);
    return picked;
}

template <class Map>
void Mark(std::set<std::string>& dirty, const Map& map) {
    for (const auto& [key, value] : map)
        dirty.insert(key);
}

// The app's service owns the helper through this holder, because the helper is reference-counted
// and its own routines can hold it too.
struct HelperHolder {
    host::Ref<CommonDBHelper> helper = host::MakeRef<CommonDBHelper>();
    // A waiting routine keeps the helper alive, so the app's end closes them for the helper to go.
    ~HelperHolder() { helper->CloseTasks(); }
};

}  // namespace

// ---- Backend

host::Task<BackendAnswer<CreateResponse>> Backend::Create(std::string apiKey) {
    return Keyed(apiKey).Post<CreateResponse>("/Create", "");
}

host::Task<BackendAnswer<ReadResponse>> Backend::Read(std::string apiKey) {
    return Keyed(apiKey).Post<ReadResponse>("/Read", "");
}

host::Task<BackendAnswer<UpdateResponse>> Backend::Update(std::string apiKey, UpdateRequest request) {
    return Keyed(apiKey).Post<UpdateResponse>("/Update", foundation::ToJson(request));
}

host::Task<BackendAnswer<ReplaceResponse>> Backend::Replace(std::string apiKey, ReplaceRequest request) {
    return Keyed(apiKey).Post<ReplaceResponse>("/Replace", foundation::ToJson(request));
}

// ---- CommonDBData

CommonDBData CommonDBData::Create(IntMap ints, FloatMap floats, StringMap strings) {
    CommonDBData data;
    data.intData = std::move(ints);
    data.floatData = std::move(floats);
    data.stringData = std::move(strings);
    return data;
}

// Takes the services' copy as a whole: keys it lacks disappear here, and local changes not yet
// sent are lost. The marks must go too, or the next update would send the services their own
// values back.
void CommonDBData::Replace(const Common& common) {
    intData = common.intDataMap;
    floatData = common.floatDataMap;
    stringData = common.stringDataMap;
    ClearDirty();
}

// The three maps are separate, so one name can hold an int and a string at once; this finds the
// key in any of them.
bool CommonDBData::HasKey(const std::string& key) const {
    return stringData.contains(key) || intData.contains(key) || floatData.contains(key);
}

std::int32_t CommonDBData::GetInt(const std::string& key, std::int32_t defaultValue) {
    return GetOrAdd(intData, key, defaultValue);
}

float CommonDBData::GetFloat(const std::string& key, float defaultValue) {
    return GetOrAdd(floatData, key, defaultValue);
}

std::string CommonDBData::GetString(const std::string& key, const std::string& defaultValue) {
    return GetOrAdd(stringData, key, defaultValue);
}

// Marks the key even when the value is the same as before, so it goes out with the next save. The
// float and string setters work alike.
void CommonDBData::SetInt(const std::string& key, std::int32_t value) {
    intData[key] = value;
    intDirty_.insert(key);
}

void CommonDBData::SetFloat(const std::string& key, float value) {
    floatData[key] = value;
    floatDirty_.insert(key);
}

void CommonDBData::SetString(const std::string& key, const std::string& value) {
    stringData[key] = value;
    stringDirty_.insert(key);
}

// Reads the values as they are now, not as they were when marked: a key set to 1 and then to 2
// goes out once, as 2. The order of the braces has to match the fields of `UpdateRequest`.
UpdateRequest CommonDBData::GetUpdateRequestFromDirty() const {
    return {Pick(intData, intDirty_), Pick(floatData, floatDirty_), Pick(stringData, stringDirty_)};
}

void CommonDBData::ClearDirty() {
    intDirty_.clear();
    floatDirty_.clear();
    stringDirty_.clear();
}

// Puts back the marks only, not the request's values. If an update with gold 5 fails after gold
// has been set to 7, the 7 stays and the next update sends it.
void CommonDBData::RestoreDirty(const UpdateRequest& request) {
    Mark(intDirty_, request.intDataMap);
    Mark(floatDirty_, request.floatDataMap);
    Mark(stringDirty_, request.stringDataMap);
}

// ---- CommonDBPrefs

CommonDBPrefs& CommonDBPrefs::Instance() {
    return host::App::Get().Service<CommonDBPrefs>();
}

// Each environment has its own stored copy, so switching environments does not mix their data.
std::string CommonDBPrefs::SaveKey() const {
    return "CommonDBPrefs_" + EnvironmentsString::From(environment_);
}

void CommonDBPrefs::Init(Environment environment) {
    // Has to come before `SaveKey`, which builds the key from it.
    environment_ = environment;
    const std::string text = foundation::StoredPreferences().GetString(SaveKey());
    // Starts from an empty set, which is what remains if nothing is stored or the text cannot be
    // read. Values set earlier and not saved are dropped when this runs again, as it does on
    // login.
    dataSet_ = CommonDBData{};
    if (text.empty()) return;
    try {
        dataSet_ = foundation::FromJson<CommonDBData>(text);
    } catch (const std::exception& error) {
        // A damaged copy is set aside for an empty one; the services' copy is not touched.
        Debugger::Error(fmt::format("CommonDBPrefs :: the stored copy cannot be read : {}", error.what()));
    }
}

CommonDBData& CommonDBPrefs::DataSet() {
    // Loads the stored copy on first access, so calls made before login finishes still find the
    // device's data.
    if (!dataSet_) Init(ConfigManager::Instance().TargetEnvironment());
    return *dataSet_;
}

// Reports early use without stopping it: the callers have no early return. Data touched before the
// store is ready may still be replaced by a reload or a download.
void CommonDBPrefs::WarnIfNotReady() const {
    if (!ready_) Debugger::LogAssert("Please use CommonDBPrefs when after IsReady set true");
}

bool CommonDBPrefs::HasKey(const std::string& key) {
    WarnIfNotReady();
    return DataSet().HasKey(key);
}

std::int32_t CommonDBPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    WarnIfNotReady();
    return DataSet().GetInt(key, defaultValue);
}

float CommonDBPrefs::GetFloat(const std::string& key, float defaultValue) {
    WarnIfNotReady();
    return DataSet().GetFloat(key, defaultValue);
}

std::string CommonDBPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    WarnIfNotReady();
    return DataSet().GetString(key, defaultValue);
}

void CommonDBPrefs::SetInt(const std::string& key, std::int32_t value) {
    WarnIfNotReady();
    DataSet().SetInt(key, value);
}

void CommonDBPrefs::SetFloat(const std::string& key, float value) {
    WarnIfNotReady();
    DataSet().SetFloat(key, value);
}

void CommonDBPrefs::SetString(const std::string& key, const std::string& value) {
    WarnIfNotReady();
    DataSet().SetString(key, value);
}

// The device's copy is written first, so the values are kept locally whatever becomes of the
// update.
void CommonDBPrefs::Save() {
    WarnIfNotReady();
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString(SaveKey(), foundation::ToJson(DataSet()));
    prefs.Save();
    // The order matters: the request is built before the marks are cleared, or it would be empty,
    // and the marks are cleared before the signal, or those restored by a failing listener would
    // be wiped. With nothing marked, an empty request is still emitted.
    const UpdateRequest request = DataSet().GetUpdateRequestFromDirty();
    DataSet().ClearDirty();
    OnSave.Emit(request);
}

// Carries every value, marked or not, including defaults that a read has added.
ReplaceRequest CommonDBPrefs::ToReplaceRequest() {
    return {DataSet().intData, DataSet().floatData, DataSet().stringData};
}

// Changes the set in memory only; the device's stored copy follows at the next `Save`. Listeners
// are told after the swap, so they read the new values.
void CommonDBPrefs::ReplaceDataSet(const Common& common) {
    DataSet().Replace(common);
    OnReplaceData.Emit();
}

// ---- CommonDBHelper

CommonDBHelper& CommonDBHelper::Instance() {
    return *host::App::Get().Service<HelperHolder>().helper;
}

CommonDBHelper::~CommonDBHelper() {
    tasks_.Close();
}

// Connects the three events that drive the helper. Each handler runs as a routine in `tasks_`, so
// closing it ends whatever is still waiting.
void CommonDBHelper::Install() {
    login_ = orlim::OrlimHelper::Instance().OnCompleteInit.Connect(
        [this](orlim::LoginResult, orlim::LoginBridgeType) { tasks_.Start(OnCompleteInitOrlim()); });
    synced_ = cloud_save::PlessaryHelper::Instance().OnCompleteDataSync.Connect(
        [this](cloud_save::SyncResult result, cloud_save::ResolveDataConflictResult conflict) {
            tasks_.Start(OnCompleteDataSync(result, conflict));
        });
    save_ = CommonDBPrefs::Instance().OnSave.Connect(
        [this](const UpdateRequest& request) { tasks_.Start(OnSaveCommonDBPrefs(request)); });
}

host::Task<> CommonDBHelper::OnCompleteInitOrlim() {
    if (!HasUrl()) co_return;
    auto& prefs = CommonDBPrefs::Instance();
    prefs.Init(ConfigManager::Instance().TargetEnvironment());
    // With cloud save allowed, its sync decides which copy wins (below); without, the device's
    // copy is uploaded.
    if (cloud_save::PlessaryHelper::Instance().IsAllowedDataSync()) co_return;
    Debugger::Verbose("CommonDBHelper :: not allowed plessary sync. upload local data");
    // Awaited before the store is marked ready. A failed upload is only logged, so the game still
    // gets its local data.
    co_await UploadLocalData();
    prefs.SetReady();
}

host::Task<> CommonDBHelper::OnCompleteDataSync(cloud_save::SyncResult result,
                                                cloud_save::ResolveDataConflictResult conflict) {
    using cloud_save::ResolveDataConflictResult;
    using cloud_save::SyncResult;
    if (!HasUrl()) co_return;
    auto& prefs = CommonDBPrefs::Instance();
    if (result != SyncResult::Success) {
        Debugger::Verbose(
            fmt::format("CommonDBHelper :: plessary sync result is not success ({}). Do nothing",
                        result == SyncResult::Fail ? "Fail" : "NotAllowed"));
    } else if (conflict == ResolveDataConflictResult::None) {
        Debugger::Verbose("CommonDBHelper :: plessary sync without conflict. download server data");
        // Without a conflict the services' copy wins, so a device with an empty store picks up
        // what the account already has.
        co_await DownloadServerData();
    } else if (conflict == ResolveDataConflictResult::SelectClient) {
        Debugger::Verbose(
            "CommonDBHelper :: plessary sync with conflict and select local. upload local data");
        co_await UploadLocalData();
    } else if (conflict == ResolveDataConflictResult::SelectServer) {
        Debugger::Verbose(
            "CommonDBHelper :: plessary sync with conflict and select server. download server data");
        co_await DownloadServerData();
    } else {
        Debugger::Verbose(fmt::format(
            "CommonDBHelper :: plessary sync with conflict but unknown ConflictResult ({}). Do nothing",
            static_cast<int>(conflict)));
    }
    // Reached from every branch above, including a failed sync or download; the set then stays as
    // it was and can be used.
    prefs.SetReady();
}

host::Task<> CommonDBHelper::UploadLocalData() {
    auto& account = orlim::OrlimHelper::Instance();
    if (!co_await account.WaitReady()) {
        Debugger::Verbose("CommonDBHelper :: Replace(UploadLocalData) fail. because Orlim is not ready");
        co_return;
    }
    const auto answer =
        co_await Backend::Replace(account.SessionKey(), CommonDBPrefs::Instance().ToReplaceRequest());
    if (!answer || answer.record->result != "success")
        Debugger::Verbose("CommonDBHelper :: Replace(UploadLocalData) fail. result : " +
                          (answer ? answer.record->result : std::string("response is null")));
}

host::Task<> CommonDBHelper::DownloadServerData() {
    auto& account = orlim::OrlimHelper::Instance();
    if (!co_await account.WaitReady()) {
        Debugger::Verbose("CommonDBHelper :: Read(DownloadServerData) fail. because Orlim is not ready");
        co_return;
    }
    const auto answer = co_await Backend::Read(account.SessionKey());
    // Leaves before the data set is touched, so a failed read cannot empty the local copy.
    if (!answer || answer.record->result != "success") {
        Debugger::Verbose("CommonDBHelper :: Read(DownloadServerData) fail. result : " +
                          (answer ? answer.record->result : std::string("response is null")));
        co_return;
    }
    CommonDBPrefs::Instance().ReplaceDataSet(answer.record->common);
}

// Takes the request by value, because the signal's reference may be gone by the time the routine
// resumes after a wait.
host::Task<> CommonDBHelper::OnSaveCommonDBPrefs(UpdateRequest request) {
    auto& account = orlim::OrlimHelper::Instance();
    if (!co_await account.WaitReady()) {
        Debugger::Verbose("CommonDBHelper :: Update fail. because Orlim is not ready");
        // `Save` has already cleared the marks, so each failing exit has to restore them or the
        // changes would never reach the services by update. Nothing is retried here; the keys go
        // out with the next save.
        CommonDBPrefs::Instance().RestoreDirty(request);
        co_return;
    }
    const auto answer = co_await Backend::Update(account.SessionKey(), request);
    if (!answer || answer.record->result != "success") {
        Debugger::Verbose("CommonDBHelper :: Update fail. result : " +
                          (answer ? answer.record->result : std::string("response is null")));
        CommonDBPrefs::Instance().RestoreDirty(request);
    }
}

}  // namespace platform::commondb
