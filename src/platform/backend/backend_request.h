#pragma once
// The one way the game asks its online services. A client holds a service's root address, its
// time-out and its headers (the session key goes in "apiKey"); `Post<T>(path, body)` sends the
// body as JSON and answers the record of type T, or no record and the reason why. The session
// counts as expired only on HTTP 401 or a failure answer whose `reason` is exactly
// "Invalid authentication credentials": answers carry text that players chose, so the phrase
// anywhere else means nothing. An expiry is told through `BackendSession::onExpired` before the
// caller hears of it. A cancelled token ends the call with host::Cancelled; nothing is retried.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/data/json_record.h"
#include "host/core/cancellation.h"
#include "host/core/http.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace platform {

// The reason with which the services refuse a session key.
inline constexpr std::string_view kSessionExpiredReason = "Invalid authentication credentials";

enum class BackendFailure {
    None,
    NoAddress,       // the service has no address in the configuration
    Network,         // no answer: connection or transfer failed
    Timeout,         // no answer within the client's time-out
    HttpStatus,      // an answer with a status of 400 or more
    SessionExpired,  // the answer refused the session key
    EmptyAnswer,     // an answer with a blank body
    Unreadable,      // a body that is not the record asked for
};
std::string_view ToString(BackendFailure failure);

template <class T>
struct BackendAnswer {
    std::optional<T> record;
    BackendFailure failure = BackendFailure::None;
    int status = 0;      // the HTTP status, 0 when no answer arrived
    std::string reason;  // the failure record's reason, or the transport's text

    explicit operator bool() const noexcept { return record.has_value(); }
};

// The answer of a call that carries nothing but its outcome.
struct BackendResult {
    std::string result;
    std::string reason;
    template <class V>
    void Fields(V& v) {
        v("result", result);
        v("reason", reason);
    }
};

// Where an expired session is heard (the account service listens). An app service.
struct BackendSession {
    static BackendSession& Instance();
    host::Signal<> onExpired;
};

// One exchange as it leaves the client: copied at the call, so later changes of the client's
// headers do not reach it.
struct BackendCall {
    std::string client;  // the name in log lines
    std::string url;     // empty when the service has no address
    host::HttpHeaders headers;
    float timeOutSec = 15;
    std::string body;
};

// The exchange without the reading of the record: the body when the answer is usable.
struct BackendExchange {
    BackendFailure failure = BackendFailure::None;
    int status = 0;
    std::string reason;
    std::string body;
};
host::Task<BackendExchange> SendBackendCall(BackendCall call, host::CancellationToken token);

// Logs an answer that is not the record asked for (an assertion, as every client's do).
void LogUnreadable(std::string_view client, std::string_view url, std::string_view message);

template <class T>
host::Task<BackendAnswer<T>> ReadBackendAnswer(BackendCall call, host::CancellationToken token) {
    const std::string client = call.client;
    const std::string url = call.url;
    BackendExchange exchange = co_await SendBackendCall(std::move(call), std::move(token));
    BackendAnswer<T> answer{std::nullopt, exchange.failure, exchange.status, std::move(exchange.reason)};
    if (exchange.failure != BackendFailure::None) co_return answer;
    try {
        answer.record = foundation::FromJson<T>(exchange.body);
    } catch (const std::exception& error) {
        answer.failure = BackendFailure::Unreadable;
        answer.reason = error.what();
        LogUnreadable(client, url, error.what());
    }
    co_return answer;
}

class BackendClient {
  public:
    // `name` prefixes the client's log lines ("Wendrow :: Backend :: ...").
    BackendClient(std::string name, std::string rootUrl, float timeOutSec);

    // Replaces a header of that name or adds it.
    void SetHeader(const std::string& name, const std::string& value);
    const host::HttpHeaders& Headers() const noexcept { return headers_; }
    const std::string& RootUrl() const noexcept { return rootUrl_; }
    float TimeOutSec() const noexcept { return timeOutSec_; }

    // Posts `body` to the root address plus `path`.
    template <class T>
    host::Task<BackendAnswer<T>> Post(const std::string& path, std::string body,
                                      host::CancellationToken token = {}) const {
        return ReadBackendAnswer<T>(MakeCall(path, std::move(body)), std::move(token));
    }
    BackendCall MakeCall(const std::string& path, std::string body) const;

  private:
    std::string name_;
    std::string rootUrl_;
    float timeOutSec_;
    host::HttpHeaders headers_;
};

}  // namespace platform
