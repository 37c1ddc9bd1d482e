#pragma once
// The cloud-save service's client. Two calls post JSON (asking for the account's save, registering
// the device); the two that carry save data post them as a form ("clientData[key]=..." pairs)
// compressed as one gzip stream. Each answers its record, or none when the exchange failed
// (`BackendAnswer::failure` says why). Keyed calls send the account's session key as "apiKey".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/json.h"
#include "host/core/task.h"
#include "platform/backend/backend_request.h"

namespace platform::cloud_save {

// What a device sends before it has a mark of its own.
inline constexpr const char* kNoMark = "NONE";

// Data key to the JSON text of a save slice.
using SliceTexts = std::map<std::string, std::string>;

struct LoadDataIfNotEqualParam {
    std::string deviceId;
    std::string lastUpdatedAt;
    int keyCounts = 0;  // how many data keys the device holds
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
        v("lastUpdatedAt", lastUpdatedAt);
        v("keyCounts", keyCounts);
    }
};
struct LoadDataIfNotEqualResult {
    std::string result;  // "success" (with isEqual), "firstSync", "failure"
    std::string reason;
    bool isEqual = false;
    std::string lastUpdatedAt;
    std::optional<SliceTexts> serverData;
    template <class V>
    void Fields(V& v) {
        v("result", result);
        v("reason", reason);
        v("isEqual", isEqual);
        v("lastUpdatedAt", lastUpdatedAt);
        v("serverData", serverData);
    }
};
struct UpdateDeviceIdParam {
    std::string deviceId;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
    }
};
struct UpdateDeviceIdResult : BackendResult {
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
    }
};
struct ReplaceDataIfNotEqualParam {
    std::string deviceId;
    std::optional<std::string> lastUpdatedAt;  // none: no pair is sent
    SliceTexts clientData;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
        v("lastUpdatedAt", lastUpdatedAt);
        v("clientData", clientData);
    }
};
struct ReplaceDataIfNotEqualResult {
    std::string result;  // "success" (with the new mark), "No Need for Data Sync"
    std::string reason;
    std::string lastUpdatedAt;
    template <class V>
    void Fields(V& v) {
        v("result", result);
        v("reason", reason);
        v("lastUpdatedAt", lastUpdatedAt);
    }
};
struct UpdateDataParam {
    std::string deviceId;
    SliceTexts maps;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
        v("maps", maps);
    }
};
using UpdateDataResult = ReplaceDataIfNotEqualResult;  // "success" (with the new mark), "failure"

enum class UploadFailReason {
    SessionExpired = 0,
    ServerUpdateFail = 1,
    NeedUpdateClient = 2,
    NeedHelpContact = 3,
    Unknown = 4
};

struct Constants {
    static UploadFailReason ReasonStrToUploadFailReason(std::string_view reason);
};

// Records as form data: a member "a" gives "a=value", a member b of an object "a" gives
// "a[b]=value"; values are escaped as form values (UTF-8), keys are not. Null members and empty
// containers give nothing.
struct ObjectExt {
    static std::vector<std::string> ToUriStrings(const host::json::Value& record);
    static std::string ToUriString(const host::json::Value& record);
    template <class T>
    static std::string ToUriString(const T& record) {
        return ToUriString(foundation::ToJsonValue(record));
    }
};

class Backend {
  public:
    static host::Task<BackendAnswer<LoadDataIfNotEqualResult>> LoadDataIfNotEqual(
        std::string apiKey, LoadDataIfNotEqualParam param);
    static host::Task<BackendAnswer<UpdateDeviceIdResult>> UpdateDeviceId(std::string apiKey,
                                                                          UpdateDeviceIdParam param);
    static host::Task<BackendAnswer<ReplaceDataIfNotEqualResult>> ReplaceDataIfNotEqual(
        std::string apiKey, ReplaceDataIfNotEqualParam param);
    static host::Task<BackendAnswer<UpdateDataResult>> UpdateData(std::string apiKey, UpdateDataParam param);
};

}  // namespace platform::cloud_save
