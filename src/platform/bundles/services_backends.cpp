/*
 * Downloads bundle copies over HTTP and reads catalogue text from the metadata service, both at
 * the address in StorageConfig. A download needs ServicesStorage to be initialized first; its
 * answer is a JSON object of files, which Unpack writes to a folder beside the target before
 * renames put that folder in the target's place. The transfer is watched frame by frame and given
 * up after too long without new bytes, however long it takes in total. Expected failures are
 * logged or returned as false or none, while downloading before initialization throws.
 */
#include "platform/bundles/services_backends.h"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/http.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/backend_config.h"
#include "platform/request/request.h"

namespace platform {
namespace {

constexpr std::string_view kCategory = "AssetBundle";
constexpr std::size_t kMaxObjectBytes = std::size_t{64} << 20;

// Empty when there is no storage record, which makes DownloadFileAsync return false before it
// sends a request.
std::string StorageRoot() {
    const StorageConfig* record = ServiceConfig<StorageConfig>::Instance().Record();
    return record ? ConfigManager::ResolveUrl(record->url) : "";
}

// Accepts "maps/a.bin" but not "../a.bin" or "/a.bin". Joining an absolute path to a folder
// discards the folder, and ".." climbs out of it, so either could write outside the download
// folder.
bool StaysInside(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    for (const auto& part : relative)
        if (part == ".." || part == ".") return false;
    return true;
}

// The error codes the storage client publishes, by what the answer was.
int StorageErrorCode(const host::HttpResponse& response) {
    if (response.error == host::HttpError::TimedOut) return -13030;
    switch (response.status) {
        case 404:
            return -13010;
        case 401:
            return -13020;
        case 403:
            return -13021;
        default:
            return -13000;
    }
}

// A code that is not in the table logs nothing.
void LogStorageError(int code) {
    static const std::pair<int, const char*> kMessages[] = {
        {-13000, "알 수 없는 오류가 발생했습니다."},
        {-13010, "해당 참조에 객체가 없습니다."},
        {-13011, "Cloud Storage에 구성된 버킷이 없습니다."},
        {-13012, "Cloud Storage에 구성된 프로젝트가 없습니다."},
        {-13013, "Cloud Storage 버킷의 할당량이 초과되었습니다."},
        {-13020, "사용자가 인증되지 않았습니다. 인증한 후 다시 시도해 보세요."},
        {-13021, "사용자에게 작업을 할 권한이 없습니다. 규칙이 올바른지 확인해 보세요."},
        {-13030, "작업(업로드, 다운로드, 삭제 등)의 최대 제한 시간이 초과되었습니다. 다시 업로드해 보세요."},
        {-13031,
         "클라이언트의 파일과 서버에서 수신한 파일의 체크섬이 일치하지 않습니다. 다시 업로드해 보세요."},
        {-13040, "사용자가 작업을 취소했습니다."},
    };
    for (const auto& [known, message] : kMessages)
        if (known == code) host::LogError(kCategory, "{}", message);
}

// The error_code overload keeps a failure from throwing. The error is dropped, so callers cannot
// take it as given that the path is gone.
void RemoveAll(const std::filesystem::path& path) {
    std::error_code code;
    std::filesystem::remove_all(path, code);
}

struct DocumentParam {
    std::string key;
    template <class V>
    void Fields(V& v) {
        v("key", key);
    }
};

}  // namespace

bool ServicesStorage::Initialized() const {
    return initialized_ || FirebaseInitializer::CheckAndFixedFirebase();
}

// An initialized storage answers true even for a cancelled token, because that check comes first.
// Cancellation is thrown rather than returned as false, which is kept for unavailable
// dependencies.
host::Task<bool> ServicesStorage::InitializeAsync(host::CancellationToken token) {
    if (Initialized()) co_return true;
    if (token.IsCancellationRequested()) throw host::Cancelled();
    DependencyStatus status = DependencyStatus::UnavailableOther;
    try {
        status = co_await FirebaseInitializer::Sdk().CheckAndFixDependenciesAsync();
    } catch (const host::Cancelled&) {
        throw;
    } catch (const std::exception&) {
        status = DependencyStatus::UnavailableOther;
    }
    // The dependency check does not receive the token, so a cancellation during it is noticed only
    // here, before initialized_ is set.
    if (token.IsCancellationRequested()) throw host::Cancelled();
    if (status != DependencyStatus::Available) {
        host::LogError(kCategory, "Could not resolve all Firebase dependencies: {}", ToString(status));
        co_return false;
    }
    initialized_ = true;
    co_return true;
}

// Expects {"files": {"maps/a.bin": "<base64>"}} and stops at the first bad entry. Files written
// before that stay on disk, so the caller has to remove the folder after a false.
bool ServicesStorage::Unpack(std::string_view object, const std::filesystem::path& folder) {
    const auto parsed = host::json::Parse(object);
    const host::json::Value* files = parsed ? parsed.value.Find("files") : nullptr;
    if (!files || !files->IsObject()) return false;
    for (const auto& member : files->Members()) {
        const std::filesystem::path relative(member.key);
        const std::string* text = member.value.GetString();
        if (!StaysInside(relative) || !text) return false;
        const auto bytes = host::Base64Decode(*text);
        if (!bytes) return false;
        const auto path = folder / relative;
        std::error_code code;
        // The error is not looked at here: without the folder the file does not open, and the
        // stream check after the write returns false.
        std::filesystem::create_directories(path.parent_path(), code);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        if (!out) return false;
    }
    return true;
}

host::Task<bool> ServicesStorage::DownloadFileAsync(std::string remotePath, std::filesystem::path target,
                                                    double timeout, DownloadProgress progress) {
    if (!Initialized()) throw std::logic_error("FirebaseStorageHelper is not initialized!!");
    std::error_code code;
    std::filesystem::create_directories(target.parent_path(), code);
    const std::string root = StorageRoot();
    host::Log(host::LogLevel::Verbose, kCategory, "Try download from: " + remotePath);
    if (root.empty()) co_return false;

    // The copy in use stays where it is until the new one has arrived whole.
    std::filesystem::path aside = target;
    // += extends the last name instead of adding a level, so "town" gets a sibling
    // "town.download". Sharing a parent folder matters, since a rename does not work across file
    // systems.
    aside += ".download";
    // Leftovers of an earlier attempt would otherwise end up mixed into the new copy.
    RemoveAll(aside);

    host::HttpRequest request;
    request.url = root + "/object?path=" + UrlEscape(remotePath);
    request.maxResponseBytes = kMaxObjectBytes;
    auto operation = host::App::Get().Service<host::HttpClient>().Start(std::move(request));
    // Seconds since bytes last arrived. With a timeout of 3, a transfer that receives something
    // every 2 seconds goes on, while one silent for more than 3 is cancelled.
    double stalled = 0;
    std::uint64_t last = 0;
    bool cancelled = false;
    DownloadInfo info{remotePath, 0, 0};
    while (!operation->IsDone()) {
        co_await host::NextFrame();
        const std::uint64_t received = operation->BytesReceived();
        if (received > last) {
            stalled = 0;
            last = received;
        } else {
            stalled += host::App::Get().Time().unscaledDeltaTime;
        }
        // IsDone is asked again because the transfer may have finished during the frame just
        // awaited, and a finished one should not be thrown away.
        if (stalled > timeout && !operation->IsDone()) {
            cancelled = true;
            operation->Cancel();
            break;
        }
        info.downloadedBytes = received;
        const double fraction = operation->DownloadProgress();
        // The total is estimated from the fraction: 300 bytes at 0.25 give 1200. It stays 0 while
        // no fraction is known.
        info.totalBytes =
            fraction > 0 ? static_cast<std::uint64_t>(static_cast<double>(received) / fraction) : 0;
        if (progress) progress(info);
    }
    if (cancelled) {
        host::LogError(kCategory, "GetFileAsync() Operation Canceled!!");
        co_return false;
    }
    const host::HttpResponse& response = operation->Response();
    if (!response.Ok()) {
        LogStorageError(StorageErrorCode(response));
        co_return false;
    }
    if (!Unpack(response.Text(), aside)) {
        RemoveAll(aside);
        LogStorageError(-13031);
        co_return false;
    }
    // Swap: the old copy steps aside, the new one takes its name, and only then is the old one let go.
    std::filesystem::path old = target;
    old += ".old";
    RemoveAll(old);
    // A target that does not exist leaves `code` clear, so a first download goes straight on to
    // the second rename. Each rename runs only if `code` is still clear.
    const bool hadCopy = std::filesystem::exists(target, code);
    if (hadCopy) std::filesystem::rename(target, old, code);
    if (!code) std::filesystem::rename(aside, target, code);
    if (code) {
        // The old copy was moved but the new one did not arrive, so the old one gets its name
        // back. If the first rename failed, the target still exists and nothing has to be undone.
        if (hadCopy && !std::filesystem::exists(target)) {
            // A separate error keeps `code` holding the original failure for the log line below.
            std::error_code back;
            std::filesystem::rename(old, target, back);
        }
        RemoveAll(aside);
        host::LogError(kCategory, "the downloaded copy could not take its place: {}", code.message());
        co_return false;
    }
    RemoveAll(old);
    co_return true;
}

host::Task<std::optional<std::string>> ServicesDatabase::GetValueAsync(std::string path,
                                                                       host::CancellationToken token) {
    if (!FirebaseInitializer::FinishedCheckFirebase()) {
        host::LogError(kCategory, "Firebase is not initialized");
        co_return std::nullopt;
    }
    const StorageConfig* record = ServiceConfig<StorageConfig>::Instance().Record();
    BackendClient client("Storage", record ? ConfigManager::ResolveUrl(record->url) : "",
                         static_cast<float>(ServiceConfig<StorageConfig>::Instance().TimeOutSec()));
    BackendCall call = client.MakeCall(
        "/metadata/Get",
        foundation::ToJson(DocumentParam{std::string(ServicesStorage::kDbRootKey) + "/" + path}));
    // Passing the token on lets the time-out in DownloadVersionAsync reach the request.
    const BackendExchange exchange = co_await SendBackendCall(std::move(call), std::move(token));
    if (exchange.failure != BackendFailure::None) {
        host::LogError(kCategory, "snapshot.Exists == false");
        co_return std::nullopt;
    }
    const auto parsed = host::json::Parse(exchange.body);
    const host::json::Value* value = parsed ? parsed.value.Find("value") : nullptr;
    if (!value) {
        host::LogError(kCategory, "snapshot.Exists == false");
        co_return std::nullopt;
    }
    // The catalogue is nested in the answer, so only that value is written out again as the JSON
    // text Deserialize expects.
    co_return host::json::Dump(*value);
}

}  // namespace platform
