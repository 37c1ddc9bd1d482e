/*
 * Posts a call to a service over HTTP and sorts the outcome into a BackendFailure value. MakeCall
 * copies what the client holds into a BackendCall, SendBackendCall turns that into a request and
 * classifies the response, and the templates in the header then read the record out of the body.
 * Expiry is tested first, then transport and status errors, then a blank body. An expiry is also
 * signalled on the app-wide BackendSession.
 */
#include "platform/backend/backend_request.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"

namespace platform {
namespace {

using foundation::Debugger;

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// What a failure answer says of itself, when it is one.
using FailureRecord = BackendResult;

// A body that is not JSON of this shape yields no record instead of an exception, because ordinary
// answers pass through here too.
std::optional<FailureRecord> ReadFailure(const std::string& body) {
    try {
        auto record = foundation::FromJson<FailureRecord>(body);
        if (record.result == "failure") return record;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

std::string_view ToString(BackendFailure failure) {
    switch (failure) {
        case BackendFailure::None:
            return "none";
        case BackendFailure::NoAddress:
            return "no address";
        case BackendFailure::Network:
            return "network";
        case BackendFailure::Timeout:
            return "timeout";
        case BackendFailure::HttpStatus:
            return "http status";
        case BackendFailure::SessionExpired:
            return "session expired";
        case BackendFailure::EmptyAnswer:
            return "empty answer";
        case BackendFailure::Unreadable:
            return "unreadable";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new enumerator is not handled.
    return "unknown";
}

BackendSession& BackendSession::Instance() {
    return host::App::Get().Service<BackendSession>();
}

void LogUnreadable(std::string_view client, std::string_view url, std::string_view message) {
    Debugger::LogAssert(fmt::format("{} :: Backend :: {} ::fail deserialize : {}", client, url, message));
}

BackendClient::BackendClient(std::string name, std::string rootUrl, float timeOutSec)
    : name_(std::move(name)), rootUrl_(std::move(rootUrl)), timeOutSec_(timeOutSec) {
    headers_.emplace_back("Content-Type", "application/json");
}

void BackendClient::SetHeader(const std::string& name, const std::string& value) {
    if (name.empty()) Debugger::LogAssert(name_ + " :: Backend :: SetHeader : name is null or empty");
    if (value.empty()) Debugger::LogAssert(name_ + " :: Backend :: SetHeader : value is null or empty");
    for (auto& [present, old] : headers_) {
        if (present == name) {
            old = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

BackendCall BackendClient::MakeCall(const std::string& path, std::string body) const {
    // With no root address the url stays empty instead of becoming a bare path such as "/login",
    // and SendBackendCall relies on that to report NoAddress. No slash is added between root and
    // path.
    return {name_, rootUrl_.empty() ? std::string() : rootUrl_ + path, headers_, timeOutSec_,
            std::move(body)};
}

host::Task<BackendExchange> SendBackendCall(BackendCall call, host::CancellationToken token) {
    BackendExchange exchange;
    if (call.url.empty()) {
        exchange.failure = BackendFailure::NoAddress;
        exchange.reason = "the service has no address";
        co_return exchange;
    }
    host::HttpRequest request;
    request.method = "POST";
    request.url = call.url;
    request.headers = std::move(call.headers);
    request.SetBody(call.body);  // bodies may hold a password: they are never logged
    request.timeoutSeconds = call.timeOutSec;
    request.connectTimeoutSeconds = call.timeOutSec;
    Debugger::Verbose(fmt::format("{} :: Backend :: apiUrl : {}", call.client, request.url));

    const host::HttpResponse response =
        co_await host::App::Get().Service<host::HttpClient>().Send(std::move(request), token);
    exchange.status = response.status;
    exchange.body = response.Text();
    const auto failure = IsBlank(exchange.body) ? std::nullopt : ReadFailure(exchange.body);
    // Must come before the Ok() test, or a 401 would be reported as HttpStatus. The second
    // condition catches a refusal that arrives with another status, 200 included.
    if (response.status == 401 || (failure && failure->reason == kSessionExpiredReason)) {
        Debugger::Verbose("Session Expired !!");
        exchange.failure = BackendFailure::SessionExpired;
        exchange.reason = std::string(kSessionExpiredReason);
        BackendSession::Instance().onExpired.Emit();
    } else if (!response.Ok()) {
        exchange.failure = response.error == host::HttpError::TimedOut ? BackendFailure::Timeout
                           : response.error == host::HttpError::Http   ? BackendFailure::HttpStatus
                                                                       : BackendFailure::Network;
        // The service's own reason is preferred; the transport's text serves when the body held no
        // failure record.
        exchange.reason = failure ? failure->reason : response.errorText;
        Debugger::Verbose(fmt::format("{} :: Backend :: error.text : {}", call.client, response.errorText));
    } else if (IsBlank(exchange.body)) {
        // A failure record with a good status and some other reason does not land here: it stays
        // None and its body goes on to the caller's record type.
        exchange.failure = BackendFailure::EmptyAnswer;
        Debugger::Verbose(call.client + " :: Backend :: resultStr is null or white space");
    }
    // Keeps the rule that a body is handed on only with BackendFailure::None.
    if (exchange.failure != BackendFailure::None) exchange.body.clear();
    co_return exchange;
}

}  // namespace platform
