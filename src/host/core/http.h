#pragma once
// HTTP requests answered on the frame loop. Transfers run inside the client's Poll, which the app
// calls in FrameSlot::EarlyUpdate, so results and progress are seen on the main thread between
// frames. A caller that needs an idle time-out watches BytesReceived or DownloadProgress each
// frame; the request's own time-out caps the whole transfer.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/completion.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace host {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // GET, POST, HEAD, PUT, DELETE, ...
    std::string url;             // http or https only
    HttpHeaders headers;         // sent in this order; no others are added
    bool hasBody = false;        // a POST without a body sends none
    std::vector<std::uint8_t> body;
    double timeoutSeconds = 0;  // the whole transfer; 0 for none
    double connectTimeoutSeconds = 30;
    std::size_t maxResponseBytes = std::size_t{256} << 20;  // a larger answer fails as a network error
    bool direct = false;                                    // past any proxy the environment names

    void SetBody(std::string_view text) {
        body.assign(text.begin(), text.end());
        hasBody = true;
    }
};

enum class HttpError {
    None,
    Network,    // no answer: name, connection, TLS or transfer failure, or an answer too large
    Http,       // the server answered with a status of 400 or more (the body is kept)
    TimedOut,   // the request's own time-out passed
    Cancelled,  // stopped by the caller
};

struct HttpResponse {
    int status = 0;  // 0 when no answer arrived
    HttpHeaders headers;
    std::vector<std::uint8_t> body;
    HttpError error = HttpError::None;
    std::string errorText;  // the transport's message, or the status line for HTTP errors

    bool Ok() const noexcept { return error == HttpError::None; }
    std::string Text() const { return {body.begin(), body.end()}; }
    // The first header of that name, ignoring case; empty when absent.
    std::string Header(std::string_view name) const;
};

class HttpClient;

// One transfer. Held by its client while it runs; progress may be read every frame.
class HttpOperation : public Counted {
  public:
    HttpOperation() = default;
    ~HttpOperation() override;

    bool IsDone() const noexcept { return done_; }
    std::uint64_t BytesReceived() const noexcept { return received_; }
    // Received over expected bytes, 0 to 1; 0 while the length is unknown, 1 once done.
    double DownloadProgress() const noexcept;
    std::uint64_t BytesSent() const noexcept { return sent_; }
    // Valid once done.
    const HttpResponse& Response() const noexcept { return response_; }
    // Completes with the response; fails with Cancelled when the operation is cancelled.
    Task<HttpResponse> Result() const { return completion_.GetTask(); }
    // Stops the transfer and ends the operation as cancelled; nothing once done.
    void Cancel();

  private:
    friend class HttpClient;
    struct Transfer;
    void Finish(HttpResponse response, bool cancelled);

    HttpClient* client_ = nullptr;
    Transfer* transfer_ = nullptr;
    HttpResponse response_;
    CompletionSource<HttpResponse> completion_;
    std::uint64_t received_ = 0;
    std::uint64_t expected_ = 0;
    std::uint64_t sent_ = 0;
    bool done_ = false;
    Subscription onCancel_;
};

class HttpClient {
  public:
    // Who drives the transfers: the running app's EarlyUpdate, or the owner alone (a worker
    // thread that calls Wait and Poll itself; the client and its operations then belong to it).
    enum class Polling { WithApp, ByOwner };

    // Polled in the running app's EarlyUpdate, when there is an app.
    HttpClient() : HttpClient(Polling::WithApp) {}
    explicit HttpClient(Polling polling);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    // Cancels what still runs.
    ~HttpClient();

    // Starts a transfer; a request that cannot be started ends at once with a network error.
    Ref<HttpOperation> Start(HttpRequest request);
    // Start, then the result; cancelling `token` cancels the transfer and the task fails with
    // Cancelled.
    Task<HttpResponse> Send(HttpRequest request, CancellationToken token = {});

    // Moves every transfer as far as it can without blocking and ends those that finished.
    void Poll();
    // Blocks up to `seconds` for network activity; for tools and tests that drive frames by hand,
    // and for an owner that polls on its own thread.
    void Wait(double seconds);
    // Ends a Wait under way at once; safe from any thread.
    void Wake();
    std::size_t ActiveCount() const noexcept { return active_.size(); }

  private:
    friend class HttpOperation;
    void Remove(HttpOperation& operation) noexcept;

    void* multi_ = nullptr;
    std::vector<Ref<HttpOperation>> active_;
    Subscription onFrame_;
};

}  // namespace host
