/*
 * Keeps the device's save and the account's in step through registered converters, the cloud-save
 * service and the game's conflict resolver. A login leads to LoginSync, which runs Sync: it
 * compares marks with the service, lets the resolver choose when the saves differ, then uploads
 * the local slices or applies the account's. Later changes pass through AskUpload into pending_,
 * which is mirrored in the preferences and emptied by one UploadPending routine at a time. A
 * duplicate login takes a side path in two steps, choosing first and applying after the account
 * switch. On each path the LastUpdatedAt mark moves only after the data has been accepted by the
 * receiving side.
 */
#include "platform/cloud_save/plessary_helper.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/scheduler.h"
#include "platform/config/backend_config.h"
#include "platform/core/player_prefs_util.h"

namespace platform::cloud_save {
namespace {

using foundation::Debugger;
using orlim::LoginResult;
using orlim::OrlimHelper;
using orlim::ResolveDuplicateLoginResult;

struct HelperHolder {
    host::Ref<PlessaryHelper> helper = host::MakeRef<PlessaryHelper>();
    // A waiting routine keeps the helper alive, so the app's end closes them for the helper to go.
    ~HelperHolder() { helper->CloseTasks(); }
};

// The Name overloads serve the log lines alone; a value without a case of its own falls to the
// last text.
std::string_view Name(SyncResult result) {
    switch (result) {
        case SyncResult::Success:
            return "Success";
        case SyncResult::Fail:
            return "Fail";
        default:
            return "NotAllowed";
    }
}

std::string_view Name(ResolveDataConflictResult result) {
    switch (result) {
        case ResolveDataConflictResult::None:
            return "None";
        case ResolveDataConflictResult::SelectClient:
            return "SelectClient";
        case ResolveDataConflictResult::SelectServer:
            return "SelectServer";
        default:
            return "Error";
    }
}

std::string_view Name(LoginResult result) {
    switch (result) {
        case LoginResult::Success:
            return "Success";
        case LoginResult::SuccessWithResolveDuplicateLogin:
            return "SuccessWithResolveDuplicateLogin";
        case LoginResult::NotSupportedSocial:
            return "NotSupportedSocial";
        case LoginResult::NativeLoginFail:
            return "NativeLoginFail";
        default:
            return "NorvLoginFail";
    }
}

std::string_view Name(orlim::LoginBridgeType type) {
    switch (type) {
        case orlim::LoginBridgeType::FACEBOOK:
            return "FACEBOOK";
        case orlim::LoginBridgeType::APPLE:
            return "APPLE";
        case orlim::LoginBridgeType::GOOGLE:
            return "GOOGLE";
        default:
            return "NONE";
    }
}

// Releases, on every way out, the screen lock that a login sync took itself.
class SyncScreenLock {
  public:
    // Remembers whether the screen was free. If something else had locked it, took_ is false and
    // the destructor leaves that lock in place.
    SyncScreenLock() : took_(!foundation::ScreenLock::IsLock()) {
        if (took_) foundation::ScreenLock::Lock(true, foundation::ScreenLock::kDefaultMessage);
    }
    ~SyncScreenLock() {
        // Asks again because the lock may have been released while the sync was waiting.
        if (took_ && foundation::ScreenLock::IsLock()) foundation::ScreenLock::Unlock();
    }
    SyncScreenLock(const SyncScreenLock&) = delete;
    SyncScreenLock& operator=(const SyncScreenLock&) = delete;

  private:
    bool took_;
};

}  // namespace

PlessaryHelper& PlessaryHelper::Instance() {
    return *host::App::Get().Service<HelperHolder>().helper;
}

PlessaryHelper::PlessaryHelper() {
    // The outcome of a duplicate login is handed to the login sync that follows it.
    resolved_ = OrlimHelper::Instance().OnCompleteResolveDuplicateLogin.Connect(
        [this](bool isSuccess, ResolveDuplicateLoginResult result) {
            // A failed resolution is stored as Error whatever was chosen, so isSuccess false with
            // SelectServer gives Error. Of the successful ones, everything but SelectServer counts
            // as SelectClient. LoginSync reads the value once and resets it.
            tempResolveDuplicateLoginResult_ = !isSuccess ? ResolveDuplicateLoginResult::Error
                                               : result == ResolveDuplicateLoginResult::SelectServer
                                                   ? ResolveDuplicateLoginResult::SelectServer
                                                   : ResolveDuplicateLoginResult::SelectClient;
        });
    // Uploads the services did not take in an earlier run are sent with the next ones.
    const std::string stored = foundation::StoredPreferences().GetString(kPendingUploadsKey);
    if (!stored.empty()) {
        // The text is parsed in full before the first insert, so unreadable text leaves pending_
        // empty and the helper still starts. The next StorePending then replaces or deletes that
        // text.
        try {
            for (auto& param : foundation::FromJson<std::vector<UploadClientDataParam>>(stored))
                pending_.insert(std::move(param));
        } catch (const std::exception&) {
            Debugger::Error("PlessaryHelper :: the stored uploads cannot be read");
        }
    }
}

PlessaryHelper::~PlessaryHelper() {
    // Ends the upload and retry routines, which use this helper's members.
    tasks_.Close();
}

void PlessaryHelper::Init() {
    // Called for its side effect: the first call creates and stores the id, so it exists before a
    // sync needs it.
    DeviceId();
}

// ---- registry

void PlessaryHelper::AddDataConverter(host::Ref<DataConverterBase> dataConverter) {
    if (!dataConverter) {
        Debugger::LogAssert("PlessaryHelper.AddDataConverter dataConverter is null");
        return;
    }
    // Keys must be unique because FindConverter returns the first match; a second converter under
    // the same key would never be reached by key. The earlier one stays registered.
    if (FindConverter(dataConverter->Key())) {
        Debugger::Error("PlessaryHelper.AddDataConverter a converter is registered under " +
                        dataConverter->Key());
        return;
    }
    dataConverters_.push_back(std::move(dataConverter));
}

void PlessaryHelper::SetDataConflictResolver(host::Ref<IDataConflictResolver> resolver) {
    if (!resolver) {
        Debugger::LogAssert("PlessaryHelper.SetDataConflictResolver resolver is null");
        return;
    }
    dataConflictResolver_ = std::move(resolver);
}

// Returns a borrowed pointer, null when no converter has that key; the reference in
// dataConverters_ is what keeps the converter alive.
DataConverterBase* PlessaryHelper::FindConverter(const std::string& key) const {
    for (const auto& converter : dataConverters_)
        if (converter->Key() == key) return converter.Get();
    return nullptr;
}

// ---- state

std::string PlessaryHelper::DeviceId() {
    auto& prefs = foundation::StoredPreferences();
    std::string id = prefs.GetString(kDeviceIdKey, kNoMark);
    // A missing, empty or "NONE" entry all mean that no id has been made. The new one is saved at
    // once, since the service knows the device by it and the next run must send the same text.
    if (id == kNoMark || id.empty()) {
        id = host::Guid::NewGuid().ToString('D') + "_DEVICEID";
        prefs.SetString(kDeviceIdKey, id);
        prefs.Save();
    }
    return id;
}

std::string PlessaryHelper::LastUpdatedAt() const {
    // Before the first completed sync this gives "NONE", so the service is still sent a value to
    // compare.
    return foundation::StoredPreferences().GetString(kLastUpdatedAtKey, kNoMark);
}

// Callers come here after the service has taken the device's slices or the device has applied the
// account's. Moved any earlier, the mark would claim data that this device does not hold, and the
// next LoadDataIfNotEqual would compare the wrong thing.
void PlessaryHelper::SetLastUpdatedAt(const std::string& value) {
    Debugger::Verbose("--------- Plessary :: set LastUpdatedAt : " + value);
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString(kLastUpdatedAtKey, value);
    prefs.Save();
}

bool PlessaryHelper::UseAlwaysSync() const {
    return PlayerPrefsUtil::GetBool(kUseAlwaysSyncKey, false);
}

// LoginSync sets this after a successful sync, so from then on IsAllowedDataSync holds even
// without a social login.
void PlessaryHelper::SetUseAlwaysSync(bool value) {
    PlayerPrefsUtil::SetBool(kUseAlwaysSyncKey, value);
    foundation::StoredPreferences().Save();
}

bool PlessaryHelper::IsAllowedDataSync() const {
    const PlessaryConfig* config = ServiceConfig<PlessaryConfig>::Instance().Record();
    // One of the three is enough: an earlier successful sync, a config that lets anonymous players
    // sync, or a social login now. A missing config record just counts as no.
    return UseAlwaysSync() || (config && config->useAnonymousSync) ||
           OrlimHelper::Instance().IsSocialLoggedIn();
}

bool PlessaryHelper::IsReadyToSync() const {
    return OrlimHelper::Instance().IsReady() && IsDataObjectReady();
}

// ---- conversions

int PlessaryHelper::GetAllDataKeyCounts() {
    // Counts slices, not converters: one converter with the default {-1} and one holding {0, 1, 2}
    // give 4.
    int count = 0;
    for (const auto& converter : dataConverters_)
        count += static_cast<int>(converter->GetAllClientDataIndices().size());
    return count;
}

// Stops at the first converter that is not ready and logs its key. With no converters registered
// the answer is true.
bool PlessaryHelper::IsDataObjectReady() const {
    for (const auto& converter : dataConverters_) {
        if (!converter->IsReadyToSync()) {
            Debugger::Verbose("Plessary :: " + converter->Key() + " is false");
            return false;
        }
    }
    return true;
}

DataObjects PlessaryHelper::GetAllClientDataObjects() {
    DataObjects objects;
    for (const auto& converter : dataConverters_) {
        for (const int index : converter->GetAllClientDataIndices()) {
            host::Ref<DataObjectBase> data = converter->LoadFromClientWithSetAdditionalInfo(index);
            // The key is copied first because `data` is moved into the map in the same call.
            // Should two slices share a key, emplace keeps the earlier one.
            const std::string key = data->Key;
            objects.emplace(key, std::move(data));
        }
    }
    return objects;
}

SliceTexts PlessaryHelper::SerializeAllClientData() {
    SliceTexts texts;
    // The slices are loaded afresh on each call, so the texts show the local data as it is now,
    // not as it was when a sync began.
    for (const auto& [key, data] : GetAllClientDataObjects())
        texts.emplace(key, data->ToJsonStr());
    return texts;
}

host::Ref<DataObjectBase> PlessaryHelper::ConvertJsonDataToDataObject(const std::string& dataKey,
                                                                      const std::string& jsonStr) {
    if (dataKey.empty())
        Debugger::LogAssert("PlessaryHelper.ConvertJsonDataToDataObject dataKey is null or empty");
    if (jsonStr.empty())
        Debugger::LogAssert("PlessaryHelper.ConvertJsonDataToDataObject jsonStr is null or empty");
    try {
        // The whole key is tried before it is split, so a converter whose own key contains '@' is
        // still found and gets index -1.
        if (DataConverterBase* converter = FindConverter(dataKey))
            return converter->LoadFromJsonStrWithSetAdditionalInfo(jsonStr, -1);
        const auto at = dataKey.find('@');
        // No converter owns this key, so the slice gives null without an error in the log, and
        // DeserializeWithDataObjects goes on with the others.
        if (at == std::string::npos) return {};
        DataConverterBase* converter = FindConverter(dataKey.substr(0, at));
        if (!converter) return {};
        const std::string indexText = dataKey.substr(at + 1);
        std::size_t used = 0;
        const int index = std::stoi(indexText, &used);
        // stoi stops at the first character that is not part of a number, so the length has to be
        // compared. For "k@2" one character is used out of one and the index is 2; for "k@2x" one
        // is used out of two, which throws and ends below as null.
        if (used != indexText.size()) throw std::invalid_argument("the index is not a number: " + indexText);
        return converter->LoadFromJsonStrWithSetAdditionalInfo(jsonStr, index);
    } catch (const std::exception& error) {
        Debugger::LogAssert(std::string("PlessaryHelper.ConvertJsonDataToDataObject exception ") +
                            error.what());
        Debugger::Error(std::string("PlessaryHelper : ConvertJsonDataToDataObject exception ") +
                        error.what());
        return {};
    }
}

std::optional<DataObjects> PlessaryHelper::DeserializeWithDataObjects(
    const std::optional<SliceTexts>& jsonDatas) {
    // No map at all is kept apart from an empty one: nullopt makes the callers give up, while an
    // empty map is a save without slices.
    if (!jsonDatas) {
        Debugger::LogAssert("PlessaryHelper.DeserializeWithDataObjects jsonDatas is null");
        return std::nullopt;
    }
    DataObjects objects;
    for (const auto& [key, text] : *jsonDatas) {
        host::Ref<DataObjectBase> data = ConvertJsonDataToDataObject(key, text);
        if (!data) continue;
        const std::string stamped = data->Key;
        // Different incoming keys can stamp to the same one: "k" and "k@-1" both become "k", and
        // "k@2" and "k@02" both become "k@2". Choosing one silently would lose the other, so this
        // throws; in a login sync LoginSync turns that into Fail.
        if (!objects.emplace(stamped, std::move(data)).second)
            throw std::runtime_error("PlessaryHelper : two slices of the save have the key " + stamped);
    }
    return objects;
}

bool PlessaryHelper::SaveToClient(const DataObjects& dataObjects) {
    // Every slice is checked before any is applied: a save the device cannot take whole is not
    // taken at all.
    for (const auto& [key, data] : dataObjects) {
        // A slice whose converter is not registered does not block the save; the last loop skips
        // it in the same way. On false nothing local has been touched, and callers rely on that to
        // keep the old mark.
        DataConverterBase* converter = FindConverter(data->ConverterKey);
        if (converter && !converter->CanSaveToClient(*data)) {
            Debugger::Error("PlessaryHelper :: SaveToClient : the slice cannot be applied : " + key);
            return false;
        }
    }
    // Every converter is cleared before the first slice is written, including those with no slice
    // in the incoming save. Clearing and writing converter by converter would let a later clear
    // wipe what an earlier write had just put down.
    for (const auto& converter : dataConverters_)
        converter->ClearDataBeforeSaveToClient(dataObjects);
    for (const auto& [key, data] : dataObjects)
        if (DataConverterBase* converter = FindConverter(data->ConverterKey)) converter->SaveToClient(*data);
    return true;
}

// ---- waits and calls

host::Task<bool> PlessaryHelper::WaitUntilReadyToSync() {
    Debugger::Verbose("Plessary :: WaitUntilReadyToSync");
    // Checks up to fifteen times with a one-second pause after each miss, so it gives up after
    // about fifteen seconds. When everything is ready at once it returns without pausing.
    for (int check = 0; check < 15; ++check) {
        if (IsReadyToSync()) {
            Debugger::Verbose("Plessary :: WaitUntilReadyToSync : wait complete");
            co_return true;
        }
        Debugger::Verbose("Plessary :: WaitUntilReadyToSync : wait ..");
        co_await host::Delay(1.0);
    }
    Debugger::Verbose("--------------------- Plessary :: WaitUnitlReadyToSync : timeout !!");
    co_return false;
}

host::Task<bool> PlessaryHelper::WaitUntilReadyToResolveConflict() {
    Debugger::Verbose("Plessary :: WaitUntilReadyToResolveConflict");
    if (!dataConflictResolver_) {
        Debugger::LogAssert("PlessaryHelper.WaitUntilReadyToResolveConflict dataConflictResolver is null");
        co_return false;
    }
    // Holds its own reference, so a resolver replaced through SetDataConflictResolver during the
    // pauses stays alive until this wait ends.
    const host::Ref<IDataConflictResolver> resolver = dataConflictResolver_;
    for (int check = 0; check < 15; ++check) {
        if (resolver->IsReadyToResolve()) {
            Debugger::Verbose("Plessary :: WaitUntilReadyToResolveConflict : wait complete");
            co_return true;
        }
        Debugger::Verbose("Plessary :: WaitUntilReadyToResolveConflict : wait ..");
        co_await host::Delay(1.0);
    }
    Debugger::Verbose("--------------------- Plessary :: WaitUnitlReadyToResolve : timeout !!");
    co_return false;
}

// The session key is a parameter because it decides whose save is asked for: Sync passes the
// current account's, ResolveDuplicateLogin the other account's before any switch. The device id
// and key count are those of this device either way.
host::Task<BackendAnswer<LoadDataIfNotEqualResult>> PlessaryHelper::LoadDataIfNotEqual(
    std::string sessionKey, std::string lastUpdatedAt) {
    if (sessionKey.empty())
        Debugger::LogAssert("PlessaryHelper.LoadDataIfNotEqual sessionKey is null or empty");
    if (lastUpdatedAt.empty())
        Debugger::LogAssert("PlessaryHelper.LoadDataIfNotEqual lastUpdatedAt is null or empty");
    LoadDataIfNotEqualParam param{DeviceId(), lastUpdatedAt, GetAllDataKeyCounts()};
    Debugger::Verbose(
        fmt::format("------ Plessary :: LoadDataIfNotEqualParam : deviceId : {} / lastUpdatedAt : {} / "
                    "keyCounts : {}",
                    param.deviceId, param.lastUpdatedAt, param.keyCounts));
    return Backend::LoadDataIfNotEqual(std::move(sessionKey), std::move(param));
}

host::Task<BackendAnswer<UpdateDeviceIdResult>> PlessaryHelper::UpdateDeviceId() {
    // Reads the session key at the moment of the call, so after an account switch the device is
    // registered with the new account.
    return Backend::UpdateDeviceId(OrlimHelper::Instance().SessionKey(), {DeviceId()});
}

host::Task<bool> PlessaryHelper::RegisterDevice() {
    const auto registered = co_await UpdateDeviceId();
    // No answer and an answer other than "success" both end as false; the callers then stop before
    // writing or applying a save.
    if (!registered) {
        Debugger::Verbose("Plessary :: UpdateDeviceId fail !! response is null");
        co_return false;
    }
    if (registered.record->result != "success") {
        Debugger::Verbose("Plessary :: UpdateDeviceId fail !! : result : " + registered.record->result +
                          " / reason : " + registered.record->reason);
        co_return false;
    }
    co_return true;
}

host::Task<bool> PlessaryHelper::ReplaceDataIfNotEqual(bool ignoreReadyToSync) {
    Debugger::Verbose("PlessaryHelper :: ReplaceDataIfNotEqual");
    // Sync passes false and may wait here; the duplicate-login path passes true and goes straight
    // on. The mark and the slices are read after this wait, so they include changes made during
    // it.
    if (!ignoreReadyToSync && !co_await WaitUntilReadyToSync()) {
        Debugger::Verbose("PlessaryHelper :: ReplaceDataIfNotEqual Fail. IsReady is false");
        co_return false;
    }
    ReplaceDataIfNotEqualParam param{DeviceId(), LastUpdatedAt(), SerializeAllClientData()};
    const auto answer = co_await Backend::ReplaceDataIfNotEqual(OrlimHelper::Instance().SessionKey(), param);
    if (!answer) {
        Debugger::LogAssert("PlessaryHelper.ReplaceDataIfNotEqual replaceDataResult is null");
        co_return false;
    }
    const auto& record = *answer.record;
    Debugger::Verbose("PlessaryHelper :: ReplaceDataIfNotEqual : replace response : " + record.result +
                      " / " + record.reason);
    if (record.result == "success") {
        SetLastUpdatedAt(record.lastUpdatedAt);
        co_return true;
    }
    // Counts as done, since the service reports nothing to replace, but the device keeps its
    // present mark.
    if (record.result == "No Need for Data Sync") {
        Debugger::Verbose("PlessaryHelper :: " + record.result + " , " + record.reason);
        co_return true;
    }
    co_return false;
}

// ---- syncs

host::Task<std::pair<SyncResult, ResolveDataConflictResult>> PlessaryHelper::Sync() {
    using Outcome = std::pair<SyncResult, ResolveDataConflictResult>;
    // Used where the sync ends before a choice was made; later failures carry the resolver's
    // choice along.
    constexpr Outcome kFail{SyncResult::Fail, ResolveDataConflictResult::None};
    Debugger::Verbose("PlessaryHelper :: Sync");
    if (!co_await WaitUntilReadyToSync()) {
        Debugger::Verbose("PlessaryHelper :: Sync Fail. IsReady is false");
        co_return kFail;
    }
    const auto answer = co_await LoadDataIfNotEqual(OrlimHelper::Instance().SessionKey(), LastUpdatedAt());
    if (!answer) co_return kFail;
    const LoadDataIfNotEqualResult& loaded = *answer.record;
    Debugger::Verbose("PlessaryHelper :: LoadDataIfNotEqual. result : " + loaded.result +
                      " / reason : " + loaded.reason);
    Debugger::Verbose("local saved LastUpdatedAt : " + LastUpdatedAt());

    // The service finds both sides equal, so nothing is sent, applied or asked, and the mark
    // stays.
    if (loaded.result == "success" && loaded.isEqual)
        co_return Outcome{SyncResult::Success, ResolveDataConflictResult::None};
    if (loaded.result == "success") {
        // The saves differ. Registration comes before the player is asked, so a device that cannot
        // be registered ends here with both saves unchanged.
        if (!co_await RegisterDevice()) co_return kFail;
        const std::optional<DataObjects> serverDatas = DeserializeWithDataObjects(loaded.serverData);
        const DataObjects clientDatas = GetAllClientDataObjects();
        if (!serverDatas) {
            Debugger::LogAssert("Plessary :: Sync :: serverDatas is null !!");
            co_return kFail;
        }
        if (!dataConflictResolver_) {
            Debugger::LogAssert("Plessary :: Sync :: dataconflictResolver is null !!");
            co_return kFail;
        }
        if (!co_await WaitUntilReadyToResolveConflict()) co_return kFail;
        const host::Ref<IDataConflictResolver> resolver = dataConflictResolver_;
        // Execute takes its maps by value, so *serverDatas is still complete for SaveToClient
        // afterwards. The copies refer to the same slice objects, so a resolver that changed a
        // slice would change what is applied.
        const ResolveDataConflictResult choice =
            co_await resolver->Execute(LastUpdatedAt(), clientDatas, loaded.lastUpdatedAt, *serverDatas);
        if (choice == ResolveDataConflictResult::SelectClient) {
            // The local data is serialized again inside this call, so what changed while the
            // player was deciding goes up too. clientDatas served only for the comparison.
            const bool written = co_await ReplaceDataIfNotEqual(false);
            co_return Outcome{written ? SyncResult::Success : SyncResult::Fail, choice};
        }
        if (choice == ResolveDataConflictResult::SelectServer) {
            // The mark moves only with the data it stands for: a save that is not applied leaves
            // the device's mark, so the next sync asks again.
            if (!SaveToClient(*serverDatas)) co_return Outcome{SyncResult::Fail, choice};
            SetLastUpdatedAt(loaded.lastUpdatedAt);
            co_return Outcome{SyncResult::Success, choice};
        }
        // None or Error: neither save is written and the mark stays, so a later sync can ask
        // again.
        co_return Outcome{SyncResult::Fail, choice};
    }
    // The service has no save to compare with, so the device's goes up without a question.
    if (loaded.result == "firstSync") {
        const bool written = co_await ReplaceDataIfNotEqual(false);
        co_return Outcome{written ? SyncResult::Success : SyncResult::Fail, ResolveDataConflictResult::None};
    }
    // "failure" is an expected answer and ends quietly as a failed sync; only unknown texts are
    // reported.
    if (loaded.result != "failure") Debugger::LogAssert("not supported sync result : " + loaded.result);
    co_return kFail;
}

host::Task<SyncResult> PlessaryHelper::SyncWithInitLoginResult(LoginResult result,
                                                               orlim::LoginBridgeType type) {
    return LoginSync(result, type, false);
}

host::Task<SyncResult> PlessaryHelper::SyncWithSocialLoginResult(LoginResult result,
                                                                 orlim::LoginBridgeType type) {
    return LoginSync(result, type, true);
}

// Common end of both login entry points; `social` changes nothing but the name in the log. A login
// that may not sync leaves before syncInitialized_ is set, yet its listeners still get NotAllowed.
host::Task<SyncResult> PlessaryHelper::LoginSync(LoginResult result, orlim::LoginBridgeType type,
                                                 bool social) {
    const std::string_view operation = social ? "SyncWithSocialLoginResult" : "SyncWithInitLoginResult";
    if (!IsAllowedDataSync()) {
        Debugger::Verbose("PlessaryHelper :: if you want sync, you'll need a social login");
        OnCompleteDataSync.Emit(SyncResult::NotAllowed, ResolveDataConflictResult::None);
        co_return SyncResult::NotAllowed;
    }
    std::pair<SyncResult, ResolveDataConflictResult> outcome{SyncResult::Fail,
                                                             ResolveDataConflictResult::None};
    if (result == LoginResult::SuccessWithResolveDuplicateLogin) {
        Debugger::Verbose(
            "PlessaryHelper :: Login callback result is SuccessWithResolveDuplicateLogin. already synced "
            "when "
            "resolve duplicate login");
        // Takes the stored choice and resets it to Error, so a later login cannot report an old
        // one. No second sync runs, because ProcessAfterResolve is where the chosen save was put
        // in place. With nothing stored the outcome is Success paired with Error.
        const ResolveDuplicateLoginResult taken = tempResolveDuplicateLoginResult_;
        tempResolveDuplicateLoginResult_ = ResolveDuplicateLoginResult::Error;
        outcome = {SyncResult::Success, taken == ResolveDuplicateLoginResult::SelectClient
                                            ? ResolveDataConflictResult::SelectClient
                                        : taken == ResolveDuplicateLoginResult::SelectServer
                                            ? ResolveDataConflictResult::SelectServer
                                            : ResolveDataConflictResult::Error};
    } else if (result != LoginResult::Success) {
        Debugger::Verbose(fmt::format("PlessaryHelper :: Login callback result is .. {}", Name(result)));
    } else {
        // Lives until the end of this branch, so the screen is released before the listeners below
        // are called.
        const SyncScreenLock lock;
        try {
            outcome = co_await Sync();
        } catch (const host::Cancelled&) {
            throw;
        } catch (const std::exception& error) {
            // A sync that breaks off still ends: uploads go on and every listener hears of it.
            Debugger::Error(
                fmt::format("PlessaryHelper :: {} : the sync failed : {}", operation, error.what()));
            outcome = {SyncResult::Fail, ResolveDataConflictResult::None};
        }
        Debugger::Verbose("Plessary :: Sync end ?");
        Debugger::Verbose(fmt::format("Plessary :: {} : invoke callback with {} ({}), {}", operation,
                                      Name(outcome.first), Name(outcome.second), Name(type)));
    }
    Debugger::Verbose(fmt::format("Plessary :: {} end ?", operation));
    // Set after a failed login or sync as well; from here AskUpload may start an upload instead of
    // just storing the request.
    syncInitialized_ = true;
    if (outcome.first == SyncResult::Success) {
        // Later runs may now sync without a social login. Success listeners are told first, then
        // waiting uploads are started, and completion listeners hear last.
        SetUseAlwaysSync(true);
        OnSuccessDataSync.Emit();
        // What the device saved while the services could not take it goes up now.
        if (!pending_.empty()) tasks_.Start(UploadPending());
    }
    OnCompleteDataSync.Emit(outcome.first, outcome.second);
    co_return outcome.first;
}

// ---- uploads

void PlessaryHelper::UploadClientData(const std::string& dataConverterKey, int index) {
    if (dataConverterKey.empty())
        Debugger::LogAssert("PlessaryHelper.UploadClientData dataConverterKey is null or empty");
    // An empty key is dropped inside AskUpload, so it never enters pending_.
    AskUpload({{dataConverterKey, index}});
}

void PlessaryHelper::UploadClientData(const UploadClientDataParam& param) {
    UploadClientData(param.dataConverterKey, param.index);
}

void PlessaryHelper::UploadClientDatas(const std::vector<UploadClientDataParam>& params) {
    if (params.empty()) Debugger::LogAssert("PlessaryHelper.UploadClientDatas paramArr is null");
    AskUpload(params);
}

void PlessaryHelper::AskUpload(const std::vector<UploadClientDataParam>& params) {
    Debugger::Verbose("PlessaryHelper :: UploadClientDataInternal");
    // Before the first login sync has ended, or while the account or a converter is not ready,
    // requests are only stored, and only if syncing is allowed. With syncing not allowed they are
    // dropped here, as they are below.
    if (!syncInitialized_ || !IsReadyToSync()) {
        Debugger::Verbose(fmt::format("PlessaryHelper :: UploadClientDataInternal : not ready : {} / {}",
                                      syncInitialized_ ? "True" : "False",
                                      IsReadyToSync() ? "True" : "False"));
        // Kept for the next login sync that the services answer.
        if (IsAllowedDataSync()) {
            for (const auto& param : params)
                if (!param.dataConverterKey.empty()) pending_.insert(param);
            StorePending();
        }
        return;
    }
    if (!IsAllowedDataSync()) {
        Debugger::Verbose("PlessaryHelper :: if you want sync, you'll need a social login");
        return;
    }
    for (const auto& param : params)
        if (!param.dataConverterKey.empty()) pending_.insert(param);
    // Stored before the upload starts, so a request survives if the app closes before the routine
    // gets to run.
    StorePending();
    // One upload at a time: what is asked while one is out goes with the next, built then.
    if (!uploading_) tasks_.Start(UploadPending());
}

void PlessaryHelper::StorePending() {
    auto& prefs = foundation::StoredPreferences();
    const std::string text =
        pending_.empty()
            ? std::string()
            : foundation::ToJson(std::vector<UploadClientDataParam>(pending_.begin(), pending_.end()));
    // Skips the write and the save when nothing has changed. An empty pending_ is compared as
    // empty text and removes the key, so the next start finds nothing to read.
    if (prefs.GetString(kPendingUploadsKey) == text) return;
    if (text.empty())
        prefs.DeleteKey(kPendingUploadsKey);
    else
        prefs.SetString(kPendingUploadsKey, text);
    prefs.Save();
}

host::Task<> PlessaryHelper::UploadPending() {
    // LoginSync, AskUpload and RetryUploadsLater can each start this routine. A second one leaves
    // at once, and the running one picks up its requests, since the loop goes on until pending_ is
    // empty.
    if (uploading_) co_return;
    uploading_ = true;
    // Clears uploading_ on every way out: a return, an exception or the routine being closed. A
    // flag left true would block all further uploads.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{uploading_};
    // Built on the next frame: what the frame asks for goes up together, and a batch of changes
    // that asked on its way (a purchase's goods) has ended and been written out.
    co_await host::NextFrame();

    while (!pending_.empty()) {
        // Asked again on each round because login state and converters can change during an
        // upload. Leaving here keeps pending_ filled for the next start.
        if (!syncInitialized_ || !IsReadyToSync() || !IsAllowedDataSync()) co_return;
        // The batch is taken out of pending_ before the call, so what pending_ holds afterwards
        // was asked for meanwhile and goes in the next round.
        const std::vector<UploadClientDataParam> batch(pending_.begin(), pending_.end());
        pending_.clear();
        UpdateDataParam param{DeviceId(), {}};
        try {
            for (const auto& item : batch) {
                Debugger::Verbose(fmt::format("PlessaryHelper :: converter_key : {} / idx : {}",
                                              item.dataConverterKey, item.index));
                DataConverterBase* converter = FindConverter(item.dataConverterKey);
                // A request for an unregistered converter is dropped and the others go on.
                if (!converter) {
                    Debugger::LogAssert("PlessaryHelper.UploadClientDataInternal dataConverter is null");
                    continue;
                }
                const host::Ref<DataObjectBase> data =
                    converter->LoadFromClientWithSetAdditionalInfo(item.index);
                // Text is made from the local data at this moment, not from when the upload was
                // asked for. Several requests for one slice share its key, so one copy is sent.
                param.maps[data->Key] = data->ToJsonStr();
            }
        } catch (const std::exception& error) {
            // The batch is given up, not put back: with the same request in pending_ the loop
            // would meet the same exception again without ever reaching an await.
            Debugger::Error(std::string("PlessaryHelper :: UploadClientDataInternal : ") + error.what());
            StorePending();
            continue;
        }
        // None of the requests had a converter, so there is nothing to send and no call is made.
        if (param.maps.empty()) {
            StorePending();
            continue;
        }
        const auto answer = co_await Backend::UpdateData(OrlimHelper::Instance().SessionKey(), param);
        if (!answer && answer.failure == BackendFailure::HttpStatus &&
            Constants::ReasonStrToUploadFailReason(answer.reason) != UploadFailReason::Unknown) {
            // Refused with a reason the game knows, under an error status: the same as a
            // "failure" answer, and not sent again.
            retrySeconds_ = 0;
            RefuseUpload(answer.reason);
            StorePending();
            continue;
        }
        if (!answer) {
            Debugger::LogAssert("PlessaryHelper.UploadClientDataInternal result is null");
            // Sent again once the services answer; asks that came meanwhile join it.
            pending_.insert(batch.begin(), batch.end());
            StorePending();
            // An expired session or a missing address is not cured by waiting, so no timer is
            // started and the requests stay in pending_ for a later start. In other cases
            // retryScheduled_ keeps it to one timer at a time.
            if (answer.failure != BackendFailure::SessionExpired &&
                answer.failure != BackendFailure::NoAddress && !retryScheduled_) {
                retryScheduled_ = true;
                tasks_.Start(RetryUploadsLater());
            }
            co_return;
        }
        // The service has answered, so the next failure starts again from the shortest wait.
        retrySeconds_ = 0;
        const auto& record = *answer.record;
        Debugger::Verbose("PlessaryHelper :: UploadClientDataInternal : UpdateData response : " +
                          record.result + " / " + record.reason);
        if (record.result == "success") {
            SetLastUpdatedAt(record.lastUpdatedAt);
        } else if (record.result == "failure") {
            RefuseUpload(record.reason);
        }
        StorePending();
    }
}

void PlessaryHelper::RefuseUpload(const std::string& reasonText) {
    const UploadFailReason reason = Constants::ReasonStrToUploadFailReason(reasonText);
    // Listeners learn the reason before the session is ended, so the game can react while it still
    // stands.
    OnFailUploadData.Emit(reason);
    // Another device is the account's current one: the refused save is not sent again, and this
    // device's session ends, so that its next start syncs (asking where the saves differ) before
    // it writes. The last writer never wins silently.
    if (reason == UploadFailReason::SessionExpired) OrlimHelper::Instance().SetSessionExpire();
}

host::Task<> PlessaryHelper::RetryUploadsLater() {
    // Waits double with each failure in a row: 2, 4, 8 seconds and so on, up to kMaxRetrySeconds.
    // UploadPending sets the value back to 0 once the service answers, which brings the next wait
    // back to 2.
    retrySeconds_ = retrySeconds_ <= 0 ? 2 : std::min(retrySeconds_ * 2, kMaxRetrySeconds);
    // Unscaled time, so a game whose clock is slowed or paused still retries on schedule.
    co_await host::Delay(retrySeconds_, host::TimeKind::Unscaled);
    // Cleared before the upload, because UploadPending schedules the next retry itself if it fails
    // again; left true, the chain would stop after one attempt.
    retryScheduled_ = false;
    co_await UploadPending();
}

// ---- duplicate logins

bool PlessaryHelper::IsReadyToResolveDuplicateLogin() {
    if (!dataConflictResolver_) {
        Debugger::LogAssert("PlessaryHelper.IsReadyToResolveDuplicateLogin dataConflictResolver is null");
        return false;
    }
    // Asks once and does not wait; the pauses come later, inside ResolveDuplicateLogin.
    return dataConflictResolver_->IsReadyToResolve();
}

host::Task<ResolveDuplicateLoginResult> PlessaryHelper::ResolveDuplicateLogin(std::string clientUserId,
                                                                              std::string clientSessionKey,
                                                                              std::string serverUserId,
                                                                              std::string serverSessionKey) {
    if (clientUserId.empty())
        Debugger::LogAssert("PlessaryHelper.ResolveDuplicateLogin clientUserId is null or empty");
    if (clientSessionKey.empty())
        Debugger::LogAssert("PlessaryHelper.ResolveDuplicateLogin clientSessionKey is null or empty");
    if (serverUserId.empty())
        Debugger::LogAssert("PlessaryHelper.ResolveDuplicateLogin serverUserId is null or empty");
    if (serverSessionKey.empty())
        Debugger::LogAssert("PlessaryHelper.ResolveDuplicateLogin serverSessionKey is null or empty");

    // Reads the other account's save with that account's key and compares it with this device's
    // mark. The device is not registered there yet: no choice has been made, and
    // ProcessAfterResolve does it after the switch.
    const auto answer = co_await LoadDataIfNotEqual(serverSessionKey, LastUpdatedAt());
    if (!answer) {
        Debugger::Verbose("Plessary :: ResolveDuplicateLogin : fail LoadDataIfNotEqual. response is null");
        co_return ResolveDuplicateLoginResult::Error;
    }
    const LoadDataIfNotEqualResult& loaded = *answer.record;
    // The other account has no save to lose, so the device's is taken without asking the player.
    if (loaded.result == "firstSync") co_return ResolveDuplicateLoginResult::SelectClient;
    if (loaded.result != "success") {
        Debugger::Verbose("Plessary :: ResolveDuplicateLogin : fail LoadDataIfNotEqual : result " +
                          loaded.result + " / reason " + loaded.reason);
        co_return ResolveDuplicateLoginResult::Error;
    }
    const DataObjects clientDatas = GetAllClientDataObjects();
    std::optional<DataObjects> serverDatas = DeserializeWithDataObjects(loaded.serverData);
    if (!serverDatas) {
        Debugger::LogAssert("PlessaryHelper.ResolveDuplicateLoginResult serverDatas is null");
        co_return ResolveDuplicateLoginResult::Error;
    }
    if (!co_await WaitUntilReadyToResolveConflict()) {
        Debugger::LogAssert("PlessaryHelper.ResolveDuplicateLoginResult IsReadyToResolve is null");
        co_return ResolveDuplicateLoginResult::Error;
    }
    const host::Ref<IDataConflictResolver> resolver = dataConflictResolver_;
    const ResolveDataConflictResult choice =
        co_await resolver->Execute(LastUpdatedAt(), clientDatas, loaded.lastUpdatedAt, *serverDatas);
    // Nothing is sent yet; the device's slices go up from ProcessAfterResolve once the choice has
    // been applied to the accounts.
    if (choice == ResolveDataConflictResult::SelectClient)
        co_return ResolveDuplicateLoginResult::SelectClient;
    if (choice == ResolveDataConflictResult::SelectServer) {
        // Held until the account service has switched accounts; the mark moves when it is applied.
        tempServerDataObjects_ = std::move(serverDatas);
        tempServerLastUpdatedAt_ = loaded.lastUpdatedAt;
        co_return ResolveDuplicateLoginResult::SelectServer;
    }
    // None and Error both end the resolution as Error, with both saves and the mark unchanged.
    co_return ResolveDuplicateLoginResult::Error;
}

bool PlessaryHelper::SaveTempServerDataToClient() {
    // Nothing is held unless ResolveDuplicateLogin ended with SelectServer, so a call without that
    // step changes nothing.
    if (!tempServerDataObjects_) return false;
    const DataObjects server = std::move(*tempServerDataObjects_);
    // A moved-from optional still counts as filled, so it is reset explicitly. This happens before
    // the save is applied, so slices that are refused or throw cannot be applied by a later call.
    tempServerDataObjects_.reset();
    // On false the device keeps its old data and its old mark together.
    if (!SaveToClient(server)) return false;
    SetLastUpdatedAt(tempServerLastUpdatedAt_);
    return true;
}

}  // namespace platform::cloud_save
