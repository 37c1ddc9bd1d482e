/*
 * Supplies the store-update check with published versions from the backend and answers an update
 * by opening a web address. Both getters send their request through GetUntil, which turns a
 * callback into an awaitable result and ties it to the check's cancellation token. Failed requests
 * and unreadable answers do not reach the check as errors: the suggestions fall back to the cache
 * or an empty list, the store version to the installed one. InstallDesktopStoreUpdate hands all
 * three objects to the checker.
 */
#include "platform/store_update/desktop_store.h"

#include <fmt/format.h>

#include <exception>

#include "foundation/config/configuration.h"
#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/web_request.h"
#include "foundation/time/server_time.h"
#include "host/core/completion.h"
#include "platform/native/native_interface.h"

namespace platform {
namespace {

using foundation::Debugger;
using foundation::NorvVersion;
using foundation::WebRequestError;
using foundation::WebRequestHelper;

// Each request also gives up on its own a little after the check's time-out would have ended it.
float RequestTimeout() {
    // The default of -1 stands for "not configured", and a configured zero or negative value is
    // treated the same way. A configured 5 gives a request limit of 6 seconds, so the check's own
    // limit comes first.
    const int configured =
        foundation::Configuration::Instance().Get<int>(StoreUpdateChecker::TimeoutConfigKey, -1);
    return (configured > 0 ? static_cast<float>(configured) : StoreUpdateChecker::DefaultTimeoutSeconds) +
           1.0f;
}

// What the download offers, as the backend writes it.
struct PublishedVersion {
    std::string version;
    std::int32_t versionCode = 0;
    template <class V>
    void Fields(V& v) {
        v("version", version);
        v("versionCode", versionCode);
    }
};

// "com.example.game" gives "game"; an id without a dot is used whole.
std::string AppWord() {
    const std::string& id = foundation::ServiceEndpoints::Instance().applicationId;
    const auto dot = id.rfind('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

// Ends in a slash, because callers append the app's word directly.
std::string ProductionBase() {
    return foundation::ServiceEndpoints::Instance().apiBaseUrl + "/api/storeupdate/";
}

// A GET that stops when the token fires; answers (network error, "canceled") then.
host::Task<foundation::WebResult<std::string>> GetUntil(std::string url, host::CancellationToken token) {
    // The callback takes its own copy of the source, which completes the same task that is awaited
    // below.
    host::CompletionSource<foundation::WebResult<std::string>> done;
    auto& web = WebRequestHelper::Instance();
    const int id = web.Get(url, RequestTimeout(), [done](WebRequestError error, std::string body) mutable {
        done.TrySetResult({std::move(error), std::move(body)});
    });
    // Has to be a named local: it keeps the cancel handler connected until the answer is in, and
    // drops it when the coroutine ends.
    const host::Subscription stop = token.OnCancel([id] { WebRequestHelper::Instance().StopRequest(id); });
    co_return co_await done.GetTask();
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

NorvVersion InstalledWithoutCode() {
    return NorvVersion(NativeInterface::GetBundleVersion());
}

}  // namespace

std::string DesktopDownloadAddress() {
    return foundation::Configuration::Instance().Get<std::string>("DesktopDownloadUrl", "");
}

// ---- ServerVersionSuggestionsGetter

std::string ServerVersionSuggestionsGetter::Url() const {
    auto& configuration = foundation::Configuration::Instance();
    std::string base = ProductionBase();
    // The test address counts only while its switch is on, and the production base stands in when
    // none is configured. It needs a closing slash of its own, as the word is appended without
    // one.
    if (configuration.Get<bool>(UseTestServerKey, false))
        base = configuration.Get<std::string>(TestServerKey, base);
    return base + AppWord();
}

host::Task<std::vector<VersionSuggestion>> ServerVersionSuggestionsGetter::Get(
    host::CancellationToken token) {
    // Only a list with entries is kept. After an empty answer the next call asks the backend
    // again.
    if (!cache_.empty()) co_return cache_;
    const std::string url = Url();
    Debugger::Verbose("NorvServer url : " + url);
    auto [error, body] = co_await GetUntil(url, token);
    // The token is tested too, because it may have fired although the answer arrived; such an
    // answer is dropped.
    if (error.text == WebRequestHelper::kCanceled || token.IsCancellationRequested()) {
        // The check's time-out, or the app closing under it: the check expects this and goes on
        // with what it has, so it is no error.
        Debugger::Warning("ServerVersionSuggestionsGetter: the request was cancelled");
        // Empty at this point unless another call has filled it during the wait.
        co_return cache_;
    }
    if (!error.Ok()) co_return std::vector<VersionSuggestion>{};
    if (IsBlank(body)) co_return cache_;
    try {
        // The assignment happens only after the whole text has been parsed, so a broken answer
        // leaves the cache as it was.
        cache_ = foundation::FromJson<std::vector<VersionSuggestion>>(body);
    } catch (const std::exception& parse) {
        Debugger::Error("json 파싱에 실패했습니다 : " + body);
        Debugger::Error(parse.what());
    }
    co_return cache_;
}

// ---- DesktopStoreVersionGetter

host::Task<NorvVersion> DesktopStoreVersionGetter::Get(host::CancellationToken token) {
    // Without a download address the desktop offers nothing newer than what is installed.
    if (DesktopDownloadAddress().empty()) co_return InstalledWithoutCode();
    auto [error, body] = co_await GetUntil(ProductionBase() + AppWord() + "/version", token);
    // A cancelled request arrives as an error as well, so it needs no case of its own here.
    if (!error.Ok() || IsBlank(body)) co_return InstalledWithoutCode();
    try {
        const auto published = foundation::FromJson<PublishedVersion>(body);
        // An answer with an empty version falls through to the installed version below.
        if (!published.version.empty()) co_return NorvVersion(published.version, published.versionCode);
    } catch (const std::exception& parse) {
        Debugger::Error(fmt::format("DesktopStoreVersionGetter: {}", parse.what()));
    }
    co_return InstalledWithoutCode();
}

// ---- DesktopUpdatePopupHandler

bool DesktopUpdatePopupHandler::IsAvailable() {
    // Tells only whether there is an address to open; whether an update is needed is asked in
    // Show.
    return !DesktopDownloadAddress().empty();
}

host::Task<> DesktopUpdatePopupHandler::Show() {
    const std::string address = DesktopDownloadAddress();
    if (!address.empty() && StoreUpdateChecker::Instance().IsNeedUpdate()) NativeInterface::OpenURL(address);
    // Not a coroutine: the address is opened during the call itself, and the caller gets a task
    // that has already finished.
    return host::Task<>::Done();
}

void InstallDesktopStoreUpdate() {
    auto& checker = StoreUpdateChecker::Instance();
    checker.SetStoreVersionGetter(host::MakeRef<DesktopStoreVersionGetter>());
    checker.SetVersionSuggestionsGetter(host::MakeRef<ServerVersionSuggestionsGetter>());
    checker.SetSystemUpdatePopupHandler(host::MakeRef<DesktopUpdatePopupHandler>());
}

}  // namespace platform
