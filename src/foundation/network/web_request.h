#pragma once
// The one road to HTTP. A request is watched once per frame until it ends; the wait gives up when
// no download progress has been seen for `timeout` seconds of frames (frames of half a second or
// more, a resume from the background, do not count), so a slow transfer that keeps receiving never
// times out. Callers may stop requests by id. The outcome is a WebRequestError plus the payload;
// nothing is retried.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/http.h"
#include "host/core/task.h"

namespace foundation {

struct WebRequestError {
    // No answer at the transport level (also the helper's own time-out and cancellation, and a
    // body the client could not take in).
    bool isNetworkError = false;
    // The server answered with a status of 400 or more.
    bool isHttpError = false;
    std::string text;  // empty on success

    static WebRequestError From(const host::HttpResponse& response);
    bool Ok() const noexcept { return !isNetworkError && !isHttpError; }
};

template <class T>
using WebResult = std::pair<WebRequestError, T>;
using ProgressCallback = std::function<void(float progress)>;

class WebRequestHelper {
  public:
    static constexpr const char* kCanceled = "canceled";
    static constexpr const char* kTimeOut = "timeout";
    static constexpr const char* kContentType = "Content-Type";
    static constexpr const char* kTextPlain = "text/plain";
    static constexpr const char* kOctetStream = "application/octet-stream";

    WebRequestHelper();
    static WebRequestHelper& Instance();

    // Awaitable forms. A stopped request makes the await fail with host::Cancelled; a timed-out
    // one answers (network error, "timeout") with no payload.
    host::Task<WebResult<std::optional<host::HttpHeaders>>> Head(std::string url, float timeout);
    host::Task<WebResult<std::string>> Get(std::string url, float timeout);
    // Without headers the body goes as "text/plain"; given headers (even none) are sent as they are.
    host::Task<WebResult<std::string>> Post(std::string url, std::string data, float timeout,
                                            std::optional<host::HttpHeaders> headers = std::nullopt);
    host::Task<WebResult<std::string>> PostForGzip(std::string url, std::string formData, float timeout,
                                                   std::optional<host::HttpHeaders> headers = std::nullopt);
    host::Task<WebResult<std::string>> PostBytes(std::string url, std::vector<std::uint8_t> data,
                                                 float timeout,
                                                 std::optional<host::HttpHeaders> headers = std::nullopt);
    // Raw bytes in and out, as "application/octet-stream".
    host::Task<WebResult<std::vector<std::uint8_t>>> PostBinary(std::string url,
                                                                std::vector<std::uint8_t> data,
                                                                float timeout);

    // The round trip of one echo probe to the host's first IPv4 address in milliseconds, or -1
    // (no such address, no answer within `timeout` seconds, or probes not allowed here).
    host::Task<int> CheckPing(std::string hostName, float timeout);

    // Callback forms: answer the request's id at once and call back exactly once, a stop giving
    // (network error, "canceled").
    int Get(std::string url, float timeout, std::function<void(WebRequestError, std::string)> callback,
            ProgressCallback progress = {});
    int Post(std::string url, std::string data, float timeout,
             std::function<void(WebRequestError, std::string)> callback, ProgressCallback progress = {});

    int Head(std::string url, float timeout,
             std::function<void(WebRequestError, std::optional<host::HttpHeaders>)> callback);
    int PostBinary(std::string url, std::vector<std::uint8_t> data, float timeout,
                   std::function<void(WebRequestError, std::vector<std::uint8_t>)> callback,
                   ProgressCallback progress = {});

    // Stops the wait of a running request; other ids are ignored.
    void StopRequest(int requestId);
    void CancelAllRequest();
    // The id the last request got; the first request of a run gets 2.
    int LastRequestId() const noexcept;
    std::size_t RunningCount() const noexcept;

    struct Book;

  private:
    host::Ref<Book> book_;
    host::TaskScope callbacks_{"WebRequestHelper"};
};

}  // namespace foundation
