/*
 * Sends HTTP requests in two forms, one that is awaited and one that returns an id and later calls
 * back, and pings hosts. Both HTTP forms start an operation with the client and then go through
 * WaitForRequest, which looks at it once a frame until it is done, stopped or idle for too long.
 * Stopping works through the shared book: StopRequest and CancelAllRequest just note ids there,
 * and the wait acts on them when it next runs. The awaited form turns a stop into an exception,
 * the callback form into an error value.
 */
#include "foundation/network/web_request.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/core/udp.h"

namespace foundation {

enum class WaitEnd { Finished, Cancel, TimeOut };

// The ids of running requests and of those asked to stop; shared by the waits.
struct WebRequestHelper::Book : host::Counted {
    std::vector<int> running;
    std::vector<int> stopping;
    // Holds the id handed out last, not the next one, because TakeId increments before it returns:
    // the first request gets 2.
    int nextId = 1;

    bool IsStopping(int id) const { return std::ranges::find(stopping, id) != stopping.end(); }
};

namespace {

using Book = WebRequestHelper::Book;

// Carries the operation along with the outcome, so that the response can be read once the wait is
// over.
struct Waited {
    host::Ref<host::HttpOperation> operation;
    WaitEnd end = WaitEnd::Finished;
};

host::HttpClient& Client() {
    return host::App::Get().Service<host::HttpClient>();
}

host::HttpRequest MakeRequest(std::string method, std::string url) {
    host::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    return request;
}

// Headers from the caller replace the default entirely, so `contentType` is not added to them.
// `hasBody` is passed apart from `body` because an empty body can be meant as one, as in
// PostBinary, or as none, as in PostBytes.
host::HttpRequest MakePost(std::string url, std::vector<std::uint8_t> body, bool hasBody,
                           std::optional<host::HttpHeaders> headers, const char* contentType) {
    auto request = MakeRequest("POST", std::move(url));
    request.hasBody = hasBody;
    request.body = std::move(body);
    if (headers) {
        request.headers = std::move(*headers);
    } else {
        request.headers.emplace_back(WebRequestHelper::kContentType, contentType);
    }
    return request;
}

std::vector<std::uint8_t> Utf8Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Watches one request until it ends, is stopped or stays idle past `timeout`.
host::Task<Waited> WaitForRequest(host::Ref<Book> book, host::Ref<host::HttpOperation> operation,
                                  float timeout, int id, ProgressCallback progress) {
    // Seconds without movement, not the age of the request: a long download that keeps receiving
    // bytes does not time out.
    double idle = 0;
    double lastProgress = 0;
    std::uint64_t lastBytes = 0;
    bool timedOut = false;
    // StopRequest and CancelAllRequest reach only the ids listed here.
    book->running.push_back(id);
    while (!operation->IsDone() && !book->IsStopping(id)) {
        const double now = operation->DownloadProgress();
        const std::uint64_t bytes = operation->BytesReceived();
        // The threshold is about 1.1e-44, so in practice any change of the fraction counts as
        // movement.
        const bool moved = std::fabs(now - lastProgress) > 8 * std::numeric_limits<float>::denorm_min();
        if (moved || bytes != lastBytes) {
            // Bytes count as progress too: a transfer of unknown length shows no fraction.
            if (moved && progress) progress(static_cast<float>(now));
            lastProgress = now;
            lastBytes = bytes;
            idle = 0;
        }
        // Strictly greater, and tested after the movement check, so bytes that arrived during the
        // last frame still save the request.
        if (idle > timeout) {
            timedOut = true;
            break;
        }
        co_await host::NextFrame();
        const double frame = host::App::Get().Time().realDeltaTime;
        // Frames of half a second or more are left out, so a stall of the game does not use up the
        // timeout. At 0.1 seconds a frame, a timeout of 15 takes about 150 frames without
        // movement, and a 3 second hitch adds nothing.
        if (frame < 0.5) idle += frame;
    }
    // The id leaves the list before the result is handed on, so a callback that stops its own
    // request has no effect.
    std::erase(book->running, id);
    Waited waited{std::move(operation), WaitEnd::Finished};
    // A stop wins over a timeout or a finish seen in the same frame. The erase removes repeated
    // entries too, as an id may have been noted more than once.
    if (book->IsStopping(id)) {
        std::erase(book->stopping, id);
        waited.end = WaitEnd::Cancel;
    } else if (timedOut) {
        waited.end = WaitEnd::TimeOut;
    }
    co_return waited;
}

int TakeId(Book& book) {
    return ++book.nextId;
}

WebRequestError TimeOutError() {
    return {true, false, WebRequestHelper::kTimeOut};
}

// The payload of a finished request: its headers (none when no answer came), text or bytes.
template <class T>
T PayloadOf(const host::HttpResponse& response) {
    if constexpr (std::is_same_v<T, std::string>) {
        return response.Text();
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        return response.body;
    } else {
        // Status 0 stands for no answer, which keeps "no headers" apart from an answer whose
        // header list is empty.
        if (response.status == 0) return std::nullopt;
        return response.headers;
    }
}

// The awaited form. The coroutine holds its own reference to the book, so the lists outlive the
// helper if need be. The request takes an id as well, which lets CancelAllRequest end it.
template <class T>
host::Task<WebResult<T>> Await(host::Ref<Book> book, host::HttpRequest request, float timeout) {
    const int id = TakeId(*book);
    auto operation = Client().Start(std::move(request));
    Waited waited = co_await WaitForRequest(book, operation, timeout, id, {});
    // A stopped request has no result to return, so the awaiting caller gets an exception; Deliver
    // reports the same case with kCanceled.
    if (waited.end == WaitEnd::Cancel) throw host::Cancelled();
    if (waited.end == WaitEnd::TimeOut) co_return WebResult<T>{TimeOutError(), T{}};
    const auto& response = waited.operation->Response();
    // The payload is filled in even when the error is set, so the body of an HTTP error answer can
    // still be read.
    co_return WebResult<T>{WebRequestError::From(response), PayloadOf<T>(response)};
}

// The callback form: the three ways a wait can end each lead to one call, with an empty payload
// after a stop or a timeout.
template <class T>
host::Task<> Deliver(host::Ref<Book> book, host::Ref<host::HttpOperation> operation, float timeout, int id,
                     ProgressCallback progress, std::function<void(WebRequestError, T)> callback) {
    Waited waited = co_await WaitForRequest(book, operation, timeout, id, std::move(progress));
    // Checked only after the wait, so a request without a callback still runs to its end and still
    // reports progress.
    if (!callback) co_return;
    if (waited.end == WaitEnd::Cancel) {
        callback({true, false, WebRequestHelper::kCanceled}, T{});
    } else if (waited.end == WaitEnd::TimeOut) {
        callback(TimeOutError(), T{});
    } else {
        callback(WebRequestError::From(waited.operation->Response()),
                 PayloadOf<T>(waited.operation->Response()));
    }
}

}  // namespace

// Keeps an HTTP error status, where a server did answer, apart from a failed transfer. The latter
// gets a general text when the client gave none, so its message is not blank.
WebRequestError WebRequestError::From(const host::HttpResponse& response) {
    switch (response.error) {
        case host::HttpError::None:
            return {};
        case host::HttpError::Http:
            return {false, true, response.errorText};
        default:
            // A transfer that failed in any other way gave no usable answer.
            return {true, false, response.errorText.empty() ? "network error" : response.errorText};
    }
}

WebRequestHelper::WebRequestHelper() : book_(host::MakeRef<Book>()) {}

WebRequestHelper& WebRequestHelper::Instance() {
    return host::App::Get().Service<WebRequestHelper>();
}

host::Task<WebResult<std::optional<host::HttpHeaders>>> WebRequestHelper::Head(std::string url,
                                                                               float timeout) {
    return Await<std::optional<host::HttpHeaders>>(book_, MakeRequest("HEAD", std::move(url)), timeout);
}

host::Task<WebResult<std::string>> WebRequestHelper::Get(std::string url, float timeout) {
    return Await<std::string>(book_, MakeRequest("GET", std::move(url)), timeout);
}

host::Task<WebResult<std::string>> WebRequestHelper::Post(std::string url, std::string data, float timeout,
                                                          std::optional<host::HttpHeaders> headers) {
    return PostBytes(std::move(url), Utf8Bytes(data), timeout, std::move(headers));
}

host::Task<WebResult<std::string>> WebRequestHelper::PostForGzip(std::string url, std::string formData,
                                                                 float timeout,
                                                                 std::optional<host::HttpHeaders> headers) {
    std::vector<std::uint8_t> body;
    // Empty form data is not compressed, because gzip of nothing still has a header and trailer
    // and PostBytes would then send a body.
    if (!formData.empty()) body = host::GzipCompress(host::AsBytes(formData));
    return PostBytes(std::move(url), std::move(body), timeout, std::move(headers));
}

host::Task<WebResult<std::string>> WebRequestHelper::PostBytes(std::string url,
                                                               std::vector<std::uint8_t> data, float timeout,
                                                               std::optional<host::HttpHeaders> headers) {
    // Read before `data` is moved into MakePost, since a moved-from vector could no longer tell.
    const bool hasBody = !data.empty();
    return Await<std::string>(
        book_, MakePost(std::move(url), std::move(data), hasBody, std::move(headers), kTextPlain), timeout);
}

host::Task<WebResult<std::vector<std::uint8_t>>> WebRequestHelper::PostBinary(std::string url,
                                                                              std::vector<std::uint8_t> data,
                                                                              float timeout) {
    // Marked as having a body even when `data` is empty, unlike PostBytes, which then sends none.
    return Await<std::vector<std::uint8_t>>(
        book_, MakePost(std::move(url), std::move(data), true, std::nullopt, kOctetStream), timeout);
}

namespace {
// Takes the name by value, so the coroutine owns it while the lookup and the ping are awaited.
host::Task<int> PingHost(std::string hostName, float timeout) {
    const auto addresses = co_await host::LookUpHostAsync(hostName);
    // An empty lookup is only logged here; the test for a blank address below turns it into -1.
    if (addresses.empty()) host::Log(host::LogLevel::Info, {}, "Dns.GetHostEntryAsync fail");
    const auto address = host::FirstIPv4(addresses);
    if (address.find_first_not_of(' ') == std::string::npos) co_return -1;
    co_return co_await host::PingAsync(address, timeout);
}
}  // namespace

host::Task<int> WebRequestHelper::CheckPing(std::string hostName, float timeout) {
    return PingHost(std::move(hostName), timeout);
}

int WebRequestHelper::Get(std::string url, float timeout,
                          std::function<void(WebRequestError, std::string)> callback,
                          ProgressCallback progress) {
    // The id is taken and returned at once, so the caller can stop the request before the callback
    // comes. The wait itself runs in `callbacks_`.
    const int id = TakeId(*book_);
    auto operation = Client().Start(MakeRequest("GET", std::move(url)));
    callbacks_.Start(
        Deliver<std::string>(book_, operation, timeout, id, std::move(progress), std::move(callback)));
    return id;
}

int WebRequestHelper::Post(std::string url, std::string data, float timeout,
                           std::function<void(WebRequestError, std::string)> callback,
                           ProgressCallback progress) {
    const int id = TakeId(*book_);
    // Empty text is sent as a request without a body, the same as in the awaited form.
    const bool hasBody = !data.empty();
    auto operation =
        Client().Start(MakePost(std::move(url), Utf8Bytes(data), hasBody, std::nullopt, kTextPlain));
    callbacks_.Start(
        Deliver<std::string>(book_, operation, timeout, id, std::move(progress), std::move(callback)));
    return id;
}

int WebRequestHelper::Head(std::string url, float timeout,
                           std::function<void(WebRequestError, std::optional<host::HttpHeaders>)> callback) {
    const int id = TakeId(*book_);
    auto operation = Client().Start(MakeRequest("HEAD", std::move(url)));
    // Passes an empty progress callback, as this form offers none to the caller.
    callbacks_.Start(
        Deliver<std::optional<host::HttpHeaders>>(book_, operation, timeout, id, {}, std::move(callback)));
    return id;
}

int WebRequestHelper::PostBinary(std::string url, std::vector<std::uint8_t> data, float timeout,
                                 std::function<void(WebRequestError, std::vector<std::uint8_t>)> callback,
                                 ProgressCallback progress) {
    const int id = TakeId(*book_);
    auto operation =
        Client().Start(MakePost(std::move(url), std::move(data), true, std::nullopt, kOctetStream));
    callbacks_.Start(Deliver<std::vector<std::uint8_t>>(book_, operation, timeout, id, std::move(progress),
                                                        std::move(callback)));
    return id;
}

void WebRequestHelper::StopRequest(int requestId) {
    // Ids that are not running are ignored, because only a wait removes entries from `stopping`
    // and a stale one would stay there. The callback does not run inside this call but when the
    // wait resumes.
    if (std::ranges::find(book_->running, requestId) != book_->running.end())
        book_->stopping.push_back(requestId);
}

void WebRequestHelper::CancelAllRequest() {
    // Covers the awaited and the callback requests running now; one that starts later is not
    // affected. The running list is left alone here and shrinks as the waits end.
    for (const int id : book_->running)
        book_->stopping.push_back(id);
}

int WebRequestHelper::LastRequestId() const noexcept {
    // Gives 1 before the first request, a value that is not handed out as an id.
    return book_->nextId;
}

std::size_t WebRequestHelper::RunningCount() const noexcept {
    return book_->running.size();
}

}  // namespace foundation
