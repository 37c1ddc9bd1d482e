/*
 * Sends HTTP requests and encrypts the text that some of them carry. The plain calls come in two
 * forms, one started in the background with a callback and one awaited for its body; both end in a
 * shared sender that sets the timeouts and adds the headers waiting from SetHeader. The encrypted
 * GET joins its parameters, encrypts and escapes them onto the address, then decrypts the answer.
 * Padding and the XOR encoding count UTF-16 code units rather than UTF-8 bytes, so the text
 * helpers convert between the two.
 */
#include "platform/request/request.h"

#include <fmt/format.h>

#include <stdexcept>

#include "foundation/config/configuration.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/utility/text.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/date_time.h"

namespace platform {
namespace {

using foundation::Debugger;

// One store for the whole app: headers set here wait for whichever plain request next takes them,
// not for a particular address.
struct PendingHeaders {
    host::HttpHeaders tempHeaders;
};

PendingHeaders& Pending() {
    return host::App::Get().Service<PendingHeaders>();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code points of UTF-8 text; a byte that does not start a well-formed sequence reads as
// itself, as a lenient reader would replace it.
std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence's length, and 0 marks a byte that cannot
        // lead, such as a stray continuation byte. For "é" (C3 A9), C3 >> 5 is 6, so the length is
        // 2.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        // The length is checked against the end of the text before any continuation byte is read,
        // so a sequence cut short at the end is malformed rather than read past.
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        char32_t point = length == 1   ? lead
                         : length == 2 ? (lead & 0x1F)
                         : length == 3 ? (lead & 0x0F)
                                       : (lead & 0x07);
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) |
            // 0x29 gives 0xE9.
            point = (point << 6) | (next & 0x3F);
        }
        if (!ok) {
            // A malformed sequence yields one U+FFFD and moves on a single byte, so reading
            // resumes at the very next byte and a good character there is kept.
            points.push_back(0xFFFD);
            ++i;
            continue;
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// A code point above 0xFFFF takes a surrogate pair and counts as two, so "a😀" is three units
// although it holds two code points.
std::size_t Utf16Length(const std::vector<char32_t>& points) {
    std::size_t units = 0;
    for (char32_t point : points)
        units += point > 0xFFFF ? 2 : 1;
    return units;
}

// Encodes the first count code points, which must not exceed the size of the list. The branches
// mirror the lengths CodePoints reads: 0xE9 becomes C3 A9 again. A U+FFFD put in for a bad byte
// comes out as three bytes, so malformed input does not round-trip.
std::string Utf8(const std::vector<char32_t>& points, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t p = points[i];
        if (p < 0x80) {
            text += static_cast<char>(p);
        } else if (p < 0x800) {
            text += static_cast<char>(0xC0 | (p >> 6));
            text += static_cast<char>(0x80 | (p & 0x3F));
        } else if (p < 0x10000) {
            text += static_cast<char>(0xE0 | (p >> 12));
            text += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (p & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (p >> 18));
            text += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (p & 0x3F));
        }
    }
    return text;
}

// Names and values are escaped one by one, before joining, so an '&' or '=' inside a value cannot
// be taken for a separator. An empty form gives an empty body.
std::string FormBody(const RequestParameters& form) {
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) body += '&';
        body += UrlEscape(name) + "=" + UrlEscape(value);
    }
    return body;
}

// Moves the waiting headers onto a request and empties the store, so they go out once. A waiting
// header overrides one already present under the same name in any case: a pending "content-type"
// replaces the value of the "Content-Type" set by POST and keeps that spelling.
void AddPending(host::HttpHeaders& headers) {
    for (auto& [name, value] : Request::TakeHeaders()) {
        bool replaced = false;
        for (auto& [present, old] : headers) {
            if (foundation::EqualsIgnoringCase(present, name)) {
                // Copied, not moved, because the loop goes on and may meet another header of the
                // same name.
                old = value;
                replaced = true;
            }
        }
        if (!replaced) headers.emplace_back(std::move(name), std::move(value));
    }
}

bool IsHttpUrl(const std::string& url) {
    // rfind with position 0 tests the start alone, without searching the rest of the address. The
    // comparison is case-sensitive.
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The callback forms: a network failure is logged and never called back; any answer, an error
// status included, hands its body to the callback.
host::Task<> RunWithCallback(host::HttpRequest request, std::string success, Request::Callback callback) {
    request.timeoutSeconds = Request::QL_REQUEST_TIMEOUT;
    request.connectTimeoutSeconds = Request::QL_REQUEST_TIMEOUT;
    AddPending(request.headers);
    const host::HttpResponse response =
        co_await host::App::Get().Service<host::HttpClient>().Send(std::move(request));
    // HttpError::Http is let through on purpose: the server did answer, and its body goes to the
    // callback even with an error status. The callback is not told the status.
    if (response.error != host::HttpError::None && response.error != host::HttpError::Http) {
        Debugger::Error(response.errorText);
        co_return;
    }
    Debugger::Verbose(success);
    if (callback) callback(response.Text());
}

// Unlike the callback form, an error status counts as a failure here. It is logged and gives an
// empty string, which a caller cannot tell from a successful answer with an empty body.
host::Task<std::string> SendAwaited(host::HttpRequest request) {
    request.timeoutSeconds = Request::QL_REQUEST_TIMEOUT;
    request.connectTimeoutSeconds = Request::QL_REQUEST_TIMEOUT;
    AddPending(request.headers);
    const host::HttpResponse response =
        co_await host::App::Get().Service<host::HttpClient>().Send(std::move(request));
    if (!response.Ok()) {
        Debugger::Error(response.errorText.empty() ? fmt::format("HTTP {}", response.status)
                                                   : response.errorText);
        co_return std::string();
    }
    co_return response.Text();
}

// The error travels in the returned task instead of being thrown from the call itself, so callers
// meet a bad address where they handle the task.
host::Task<std::string> FailedBuild(const std::string& url) {
    return host::Task<std::string>::FromError(
        std::make_exception_ptr(std::invalid_argument("not an http or https address: " + url)));
}

std::optional<std::string> Setting(const char* name) {
    std::string value = foundation::Configuration::Instance().Get<std::string>(name, "");
    // The length is counted in bytes. AES needs a 16-byte IV, and a 16-byte key selects AES-128,
    // so a missing value or one of another length reads as not configured.
    if (value.size() != 16) return std::nullopt;
    return value;
}

}  // namespace

std::string UrlEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // These are the unreserved characters of URLs; everything else is escaped byte by byte. A
        // space becomes %20, not '+', and "é" becomes %C3%A9. The ranges are spelled out so that
        // the locale has no say.
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

std::string UrlUnescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hexadecimal; otherwise the '%' is kept as it stands and
        // the next characters are read normally. "%2F" gives 2 * 16 + 15 = 47, which is '/', while
        // "%2" and "%zz" come back unchanged. A '+' stays a plus.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            plain += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Queues a header for the next plain request. A name already waiting is refused and its first
// value stays. Names are compared exactly here but without regard to case in AddPending, so "X-A"
// and "x-a" can both wait, and the later value is the one sent.
bool Request::SetHeader(const std::string& name, const std::string& value) {
    Debugger::Assert(!name.empty(), "Request.SetHeader name instance is null or empty");
    Debugger::Assert(!value.empty(), "Request.SetHeader value instance is null or empty");
    auto& pending = Pending().tempHeaders;
    for (const auto& [present, old] : pending) {
        if (present == name) {
            Debugger::Error("Request.SetHeader: a header named " + name + " is pending already");
            return false;
        }
    }
    pending.emplace_back(name, value);
    return true;
}

host::HttpHeaders Request::TakeHeaders() {
    // Reads and clears in one step, so a second call gets nothing until SetHeader is used again.
    return std::exchange(Pending().tempHeaders, {});
}

// Returns at once; the request runs as a task of the app. The address is copied into the request,
// so the caller's string need not outlive the call.
void Request::GET(const std::string& url, Callback callback) {
    Debugger::Verbose("Request.Get url : " + url);
    host::HttpRequest request;
    request.url = url;
    host::App::Get().Tasks().Start(
        RunWithCallback(std::move(request), "Request::GET success!", std::move(callback)));
}

void Request::PUT(const std::string& url, std::vector<std::uint8_t> data, Callback callback) {
    Debugger::Verbose("Request.Put url : " + url);
    Debugger::Verbose(fmt::format("Request.Put data : byte[{}]", data.size()));
    host::HttpRequest request;
    request.method = "PUT";
    request.url = url;
    request.body = std::move(data);
    // The body is assigned directly rather than through SetBody, so the flag is set by hand, for
    // empty data too.
    request.hasBody = true;
    host::App::Get().Tasks().Start(
        RunWithCallback(std::move(request), "Request::PUT success!", std::move(callback)));
}

// Same as the other PUT, but with the caller's method name on the wire.
void Request::PUT(const std::string& url, const std::string& method, std::vector<std::uint8_t> data,
                  Callback callback) {
    Debugger::Verbose("Request.Put(" + method + ") url : " + url);
    Debugger::Verbose(fmt::format("Request.Put({}) data : byte[{}]", method, data.size()));
    host::HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = std::move(data);
    request.hasBody = true;
    host::App::Get().Tasks().Start(
        RunWithCallback(std::move(request), "Request::PUT success!", std::move(callback)));
}

void Request::POST(const std::string& url, RequestParameters form, Callback callback) {
    Debugger::Verbose("Request.Post url : " + url);
    Debugger::Verbose(fmt::format("Request.Post form: {} fields", form.size()));
    host::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.SetBody(FormBody(form));
    host::App::Get().Tasks().Start(
        RunWithCallback(std::move(request), "Form upload complete!", std::move(callback)));
}

// Not a coroutine itself: the address and form are used up before it returns, and SendAwaited owns
// the request by value. Turning it into one would leave the url reference open to dangling across
// a wait.
host::Task<std::string> Request::PostAsync(const std::string& url, RequestParameters form) {
    Debugger::Verbose("Request.PostAsync url : " + url);
    if (!IsHttpUrl(url)) return FailedBuild(url);
    host::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.SetBody(FormBody(form));
    return SendAwaited(std::move(request));
}

// Sends the text as it is, labelled as JSON; the caller must have serialised it already.
host::Task<std::string> Request::PostAsync(const std::string& url, std::string postData) {
    Debugger::Verbose("Request.PostAsync url : " + url);
    if (!IsHttpUrl(url)) return FailedBuild(url);
    host::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/json");
    request.SetBody(postData);
    return SendAwaited(std::move(request));
}

std::string Encryptor::PKCS7_Pad(const std::string& text) {
    // The count runs from 1 to 16 and is never 0, so the last character always tells how much to
    // remove. Text of 20 units gets 12 characters of value 12, making 32; text of 16 units gets a
    // full 16 more.
    const std::size_t n = 16 - Utf16Length(CodePoints(text)) % 16;
    return text + std::string(n, static_cast<char>(n));
}

std::string Encryptor::PKCS7_UnPad(const std::string& text) {
    const auto points = CodePoints(text);
    const std::size_t units = Utf16Length(points);
    Debugger::Assert(units % 16 == 0, "");
    if (points.empty()) throw std::runtime_error("nothing to unpad");
    // The last character's value is the padding length. For 20 characters padded with twelve 0x0C,
    // the total is 32 units, n is 12 and 20 characters are kept. A value above the whole length
    // cannot be padding and is refused.
    const std::size_t n = points.back();
    if (n > units) throw std::runtime_error("the padding is longer than the text");
    // n code units off the end; a character of two units goes whole.
    std::size_t keep = points.size(), removed = 0;
    while (removed < n && keep > 0) {
        --keep;
        removed += points[keep] > 0xFFFF ? 2 : 1;
    }
    return Utf8(points, keep);
}

std::optional<std::string> Encryptor::Encrypt(const std::string& text, const std::string& key,
                                              const std::string& iv) {
    const std::string padded = PKCS7_Pad(text);
    auto sealed = host::AesCbcEncrypt(host::AsBytes(padded), host::AsBytes(key), host::AsBytes(iv),
                                      host::AesPadding::Zeros);
    if (!sealed) return std::nullopt;
    return host::Base64Encode(*sealed);
}

std::string Encryptor::Decrypt(const std::string& base64, const std::string& key, const std::string& iv) {
    const auto bytes = host::Base64Decode(base64);
    if (!bytes) throw std::runtime_error("the text is not Base64");
    // CBC output comes in 16-byte blocks, so 24 bytes, for example, is refused before the cipher
    // runs.
    if (bytes->empty() || bytes->size() % 16 != 0)
        throw std::runtime_error("the cipher text is not whole blocks");
    const auto plain =
        host::AesCbcDecrypt(*bytes, host::AsBytes(key), host::AsBytes(iv), host::AesPadding::Zeros);
    if (!plain) throw std::runtime_error("the cipher text does not decrypt");
    std::string text = host::AsText(*plain);
    // A leading UTF-8 byte order mark goes before unpadding, because it would otherwise count as
    // one more code unit and stay at the head of the result.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return PKCS7_UnPad(text);
}

// Encrypts with the key and IV from the settings. Bad settings are logged and answer none, whereas
// the matching Decrypt throws.
std::optional<std::string> Encryptor::Encrypt(const std::string& text) {
    const auto key = Setting(kKeySetting);
    const auto iv = Setting(kIvSetting);
    if (!key || !iv) {
        Debugger::Error(
            "Encryptor: the settings QuenlithRequestKey and QuenlithRequestIV must be 16 characters each");
        return std::nullopt;
    }
    return Encrypt(text, *key, *iv);
}

std::string Encryptor::Decrypt(const std::string& base64) {
    const auto key = Setting(kKeySetting);
    const auto iv = Setting(kIvSetting);
    if (!key || !iv) throw std::runtime_error("no key and IV are configured");
    return Decrypt(base64, *key, *iv);
}

// XORs the text with the repeating key, unit by unit, and encodes the result as Base64. An empty
// key must be refused because the index is taken modulo the key's length.
std::string Encryptor::EncodeWithKey(const std::string& text, const std::string& key) {
    Debugger::Assert(!text.empty(), "Encryptor.EncodeWithKey text instance is null or empty");
    Debugger::Assert(!key.empty(), "Encryptor.EncodeWithKey key instance is null or empty");
    if (key.empty()) throw std::invalid_argument("Encryptor.EncodeWithKey key instance is null or empty");
    if (text.empty()) return {};
    const auto units = [](const std::string& value) {
        std::vector<char16_t> out;
        for (char32_t p : CodePoints(value)) {
            if (p > 0xFFFF) {
                // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten
                // bits give D83D and lower ten bits DE00.
                p -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (p >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (p & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(p));
            }
        }
        return out;
    };
    const auto t = units(text), k = units(key);
    host::Bytes bytes(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((t[i] ^ k[i % k.size()]) & 0xFF);
    return host::Base64Encode(bytes);
}

// Takes raw key and IV bytes from the caller and leaves padding to the cipher, which counts bytes.
// Text sealed here is therefore for Cipher::Decrypt, not for Encryptor, which counts UTF-16 units.
std::optional<std::string> Cipher::Encrypt(const std::string& plainText, const std::vector<std::uint8_t>& key,
                                           const std::vector<std::uint8_t>& iv) {
    auto sealed = host::AesCbcEncrypt(host::AsBytes(plainText), key, iv, host::AesPadding::Pkcs7);
    if (!sealed) return std::nullopt;
    return host::Base64Encode(*sealed);
}

// Bad Base64 and a failed decryption both answer none; nothing is thrown for them here, unlike in
// Encryptor::Decrypt.
std::optional<std::string> Cipher::Decrypt(const std::string& cipherText,
                                           const std::vector<std::uint8_t>& key,
                                           const std::vector<std::uint8_t>& iv) {
    const auto bytes = host::Base64Decode(cipherText);
    if (!bytes) return std::nullopt;
    auto plain = host::AesCbcDecrypt(*bytes, key, iv, host::AesPadding::Pkcs7);
    if (!plain) return std::nullopt;
    return host::AsText(*plain);
}

std::string QuenlithRequest::GetParameter(const RequestParameters& dictionary) {
    if (dictionary.empty()) return {};
    const auto watch = host::Stopwatch::StartNew();
    std::string text;
    for (const auto& [key, value] : dictionary) {
        if (!text.empty()) text += '&';
        // Names and values are joined unescaped, since the whole string is encrypted next and
        // escaping is applied to the result.
        text += key + "=" + value;
    }
    const auto sealed = Encryptor::Encrypt(text);
    if (!sealed) return {};
    Debugger::Verbose(fmt::format("QuenlithRequest.GetParameter: {}", watch.ElapsedMilliseconds()));
    // Base64 can hold '+', '/' and '=', which have meanings of their own in a URL.
    return UrlEscape(*sealed);
}

// Turns every standard exception from decryption, whether bad Base64, partial blocks, missing
// settings or impossible padding, into a log entry and an empty string.
std::string QuenlithRequest::DecryptResponse(const std::string& responseText) {
    Debugger::Assert(!responseText.empty(), "QuenlithRequest.DecryptResponse responseText is null or empty");
    try {
        std::string plain = Encryptor::Decrypt(responseText);
        // The answer holds the operator's replies for this player: only its size is logged.
        Debugger::Verbose(fmt::format("QuenlithRequest.decrypted : {} characters", plain.size()));
        return plain;
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("QuenlithRequest.decrypt Fail.. text : {} bytes, exception: {}",
                                    responseText.size(), error.what()));
        return {};
    }
}

host::Task<std::string> QuenlithRequest::GetAsync(std::string url, RequestParameters parameter,
                                                  host::HttpHeaders headers) {
    Debugger::Verbose("QuenlithRequest.Get url : " + url);
    Debugger::Assert(!url.empty(), "QuenlithRequest.GetAsync url instance is null or empty");
    host::HttpRequest request;
    // The encrypted text is appended with nothing between, so the address must already end in
    // whatever should precede it, such as "?name=". With no parameters the address goes out as
    // given.
    request.url = url + GetParameter(parameter);
    // Just the headers passed in are used; ones waiting from SetHeader are left for the next plain
    // request.
    request.headers = std::move(headers);
    request.timeoutSeconds = QL_REQUEST_TIMEOUT;
    request.connectTimeoutSeconds = QL_REQUEST_TIMEOUT;
    Debugger::Assert(!request.url.empty(), "QuenlithRequest.WaitForRequestGet url instance is null or empty");
    try {
        const host::HttpResponse response =
            co_await host::App::Get().Service<host::HttpClient>().Send(std::move(request));
        if (!response.Ok()) {
            Debugger::Verbose(
                "QuenlithRequest.WaitForRequestGet request failed: " +
                (response.errorText.empty() ? fmt::format("HTTP {}", response.status) : response.errorText));
            co_return std::string();
        }
        co_return DecryptResponse(response.Text());
    } catch (const host::Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        Debugger::Error(std::string("WaitForRequestGet. Exception : ") + error.what());
        co_return std::string();
    }
}

}  // namespace platform
