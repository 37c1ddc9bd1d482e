#include "host/core/http.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "host/core/app.h"

namespace host {

struct HttpOperation::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    std::string statusLine;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

namespace {

std::string_view TrimHttp(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsWebAddress(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        return url.size() > prefix.size() && EqualsNoCase(url.substr(0, prefix.size()), prefix);
    };
    return starts("http://") || starts("https://");
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) return value;
    }
    return {};
}

// ---- HttpOperation

HttpOperation::~HttpOperation() {
    delete transfer_;
}

double HttpOperation::DownloadProgress() const noexcept {
    if (done_) return 1;
    if (expected_ == 0) return 0;
    return std::min(1.0, static_cast<double>(received_) / static_cast<double>(expected_));
}

void HttpOperation::Cancel() {
    if (done_) return;
    HttpResponse response = std::move(response_);
    response.error = HttpError::Cancelled;
    response.errorText = "canceled";
    Finish(std::move(response), true);
}

void HttpOperation::Finish(HttpResponse response, bool cancelled) {
    Ref<HttpOperation> keep(this);  // the client's reference goes below
    done_ = true;
    response_ = std::move(response);
    if (transfer_) {
        if (client_ && transfer_->easy)
            curl_multi_remove_handle(static_cast<CURLM*>(client_->multi_), transfer_->easy);
        delete std::exchange(transfer_, nullptr);
    }
    if (client_) std::exchange(client_, nullptr)->Remove(*this);
    onCancel_.Reset();
    if (cancelled) {
        completion_.TrySetCancelled();
    } else {
        completion_.TrySetResult(response_);
    }
}

// ---- HttpClient

HttpClient::HttpClient(Polling polling) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (polling == Polling::WithApp && App::Exists())
        onFrame_ = App::Get().OnFrame(FrameSlot::EarlyUpdate, [this] { Poll(); });
}

HttpClient::~HttpClient() {
    onFrame_.Reset();
    auto unfinished = active_;
    for (auto& operation : unfinished)
        operation->Cancel();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::Remove(HttpOperation& operation) noexcept {
    std::erase_if(active_, [&](const Ref<HttpOperation>& item) { return item.Get() == &operation; });
}

Ref<HttpOperation> HttpClient::Start(HttpRequest request) {
    auto operation = MakeRef<HttpOperation>();
    auto fail = [&](std::string text) {
        HttpResponse response;
        response.error = HttpError::Network;
        response.errorText = std::move(text);
        operation->Finish(std::move(response), false);
        return operation;
    };
    if (!IsWebAddress(request.url)) return fail("only http and https addresses can be requested");

    auto* transfer = new HttpOperation::Transfer;
    operation->transfer_ = transfer;
    transfer->request = std::move(request);
    const HttpRequest& r = transfer->request;
    CURL* easy = transfer->easy = curl_easy_init();
    if (!easy) return fail("could not make a transfer");

    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, operation.Get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Addresses come from data and servers: no other schemes, also not by redirection.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeoutSeconds * 1000));
    if (r.direct) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (r.timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(r.timeoutSeconds * 1000)));

    if (r.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (r.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        if (r.hasBody || r.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data()));
        }
    }

    // Exactly the caller's headers: the transport's own content type and "Expect" are taken away.
    bool hasContentType = false;
    for (const auto& [name, value] : r.headers) {
        if (EqualsNoCase(name, "Content-Type")) hasContentType = true;
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    if (!hasContentType) transfer->headers = curl_slist_append(transfer->headers, "Content-Type:");
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    using Size = std::size_t;
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, operation.Get());
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* data, Size size, Size count, void* user) -> Size {
            auto* self = static_cast<HttpOperation*>(user);
            const Size bytes = size * count;
            if (self->response_.body.size() + bytes > self->transfer_->request.maxResponseBytes) {
                self->transfer_->tooLarge = true;
                return 0;
            }
            self->response_.body.insert(self->response_.body.end(), data, data + bytes);
            self->received_ += bytes;
            return bytes;
        });
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, operation.Get());
    curl_easy_setopt(
        easy, CURLOPT_HEADERFUNCTION, +[](char* data, Size size, Size count, void* user) -> Size {
            auto* self = static_cast<HttpOperation*>(user);
            std::string_view line = TrimHttp(std::string_view(data, size * count));
            if (line.starts_with("HTTP/")) {
                // A new status line (after a redirect or "100 Continue") starts the headers over.
                self->transfer_->statusLine = std::string(line);
                self->response_.headers.clear();
            } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
                self->response_.headers.emplace_back(std::string(TrimHttp(line.substr(0, colon))),
                                                     std::string(TrimHttp(line.substr(colon + 1))));
            }
            return size * count;
        });
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, operation.Get());
    curl_easy_setopt(
        easy, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t uploaded) -> int {
            auto* self = static_cast<HttpOperation*>(user);
            if (downloadTotal > 0) self->expected_ = static_cast<std::uint64_t>(downloadTotal);
            self->sent_ = static_cast<std::uint64_t>(uploaded);
            return 0;
        });

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK)
        return fail("could not start the transfer");
    operation->client_ = this;
    active_.push_back(operation);
    return operation;
}

Task<HttpResponse> HttpClient::Send(HttpRequest request, CancellationToken token) {
    auto operation = Start(std::move(request));
    if (token.CanBeCancelled() && !operation->IsDone()) {
        // The subscription belongs to the operation, so the raw pointer never outlives it.
        operation->onCancel_ = token.OnCancel([raw = operation.Get()] { raw->Cancel(); });
    }
    return operation->Result();
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int transfers = 0;
    curl_multi_perform(multi, &transfers);

    // Collect first: ending an operation resumes its waiters, which may start or cancel others.
    std::vector<std::pair<Ref<HttpOperation>, CURLcode>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        finished.emplace_back(Ref<HttpOperation>(static_cast<HttpOperation*>(owner)), message->data.result);
    }
    for (auto& [operation, code] : finished) {
        if (operation->IsDone() || !operation->transfer_) continue;
        auto* transfer = operation->transfer_;
        HttpResponse response = std::move(operation->response_);
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        if (code == CURLE_OK) {
            if (status >= 400) {
                response.error = HttpError::Http;
                response.errorText =
                    transfer->statusLine.empty() ? fmt::format("HTTP {}", status) : transfer->statusLine;
            }
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            response.error = HttpError::TimedOut;
            response.errorText = "timeout";
        } else {
            response.error = HttpError::Network;
            if (transfer->tooLarge) {
                response.errorText =
                    fmt::format("answer larger than {} bytes", transfer->request.maxResponseBytes);
            } else {
                response.errorText = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(code);
            }
        }
        operation->Finish(std::move(response), false);
    }
}

void HttpClient::Wait(double seconds) {
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(seconds * 1000), nullptr);
}

void HttpClient::Wake() {
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

}  // namespace host
