#pragma once
// Plain HTTP requests and the encrypted query request.
//
// `Request` is the platform's plain client: GET, PUT (any method with a body) and form POST
// with a callback on the frame loop, and awaitable POSTs of a form or of JSON. Every request
// times out after 3 s for the whole exchange and is sent once. Headers set with `SetHeader` wait
// for the next request of any kind, which takes them all:
//
//   platform::Request::SetHeader("X-Trace", "1");
//   platform::Request::GET(url, [](const std::string& body) { ... });  // carries X-Trace
//
// `QuenlithRequest::GetAsync(url, parameters)` joins the parameters as key=value pairs with "&",
// seals them with `Encryptor` and appends the escaped Base64 to the url (which ends in "key="),
// and answers the decrypted body, or empty text on any failure. `Encryptor` takes its AES-128
// key and IV from the settings "QuenlithRequestKey" and "QuenlithRequestIV" (16 characters each),
// which the service holds too. Neither the parameters nor the answers are logged: they carry the
// device's ids and the operator's replies.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/http.h"
#include "host/core/task.h"

namespace platform {

// Percent-escapes every byte but the unreserved ones (letters, digits, "-._~").
std::string UrlEscape(std::string_view text);
// Undoes percent-escapes; a "%" not followed by two hexadecimal digits stays as it is.
std::string UrlUnescape(std::string_view text);

// Pairs in the order they were added; names are unique.
using RequestParameters = std::vector<std::pair<std::string, std::string>>;

class Request {
  public:
    static constexpr int QL_REQUEST_TIMEOUT = 3;
    using Callback = std::function<void(const std::string& body)>;

    // Adds a header for the next request. Refused (false, an error logged) when one of that name
    // is pending already: the first value stays.
    static bool SetHeader(const std::string& name, const std::string& value);

    static void GET(const std::string& url, Callback callback = {});
    static void PUT(const std::string& url, std::vector<std::uint8_t> data, Callback callback = {});
    static void PUT(const std::string& url, const std::string& method, std::vector<std::uint8_t> data,
                    Callback callback = {});
    static void POST(const std::string& url, RequestParameters form, Callback callback = {});
    // The answer's body, or empty text (logged) for a request that failed or answered an error
    // status. A request that cannot be built (a url that is not http or https) fails the task.
    static host::Task<std::string> PostAsync(const std::string& url, RequestParameters form);
    static host::Task<std::string> PostAsync(const std::string& url, std::string postData);

    // The pending headers, taken and emptied by the next request.
    static host::HttpHeaders TakeHeaders();
};

class Encryptor {
  public:
    static constexpr const char* kKeySetting = "QuenlithRequestKey";
    static constexpr const char* kIvSetting = "QuenlithRequestIV";

    // With the configured key and IV; none (logged) when they are not 16 characters each.
    static std::optional<std::string> Encrypt(const std::string& text);
    // Throws std::runtime_error for text that is not Base64, cipher text that is not whole blocks,
    // padding longer than the text, or no usable key.
    static std::string Decrypt(const std::string& base64);

    // The cipher itself, with a given key and IV: padding per UTF-16 code unit (n characters of
    // code n), UTF-8, AES-CBC with zero bytes to a whole block, Base64.
    static std::optional<std::string> Encrypt(const std::string& text, const std::string& key,
                                              const std::string& iv);
    static std::string Decrypt(const std::string& base64, const std::string& key, const std::string& iv);
    static std::string PKCS7_Pad(const std::string& text);
    static std::string PKCS7_UnPad(const std::string& text);

    // Each UTF-16 code unit of the text XORed with the key's, cycling, its low byte kept, Base64.
    // Throws std::invalid_argument for an empty key; empty text gives empty text.
    static std::string EncodeWithKey(const std::string& text, const std::string& key);
};

// A general AES string cipher: CBC with PKCS#7 padding of bytes, Base64 for transport. None for a
// key or IV of a wrong size, or cipher text that does not decrypt.
class Cipher {
  public:
    static std::optional<std::string> Encrypt(const std::string& plainText,
                                              const std::vector<std::uint8_t>& key,
                                              const std::vector<std::uint8_t>& iv);
    static std::optional<std::string> Decrypt(const std::string& cipherText,
                                              const std::vector<std::uint8_t>& key,
                                              const std::vector<std::uint8_t>& iv);
};

class QuenlithRequest {
  public:
    static constexpr int QL_REQUEST_TIMEOUT = 3;

    // The decrypted answer, or empty text. `headers` go with the request (a keyed service's
    // "apiKey"). Never fails.
    static host::Task<std::string> GetAsync(std::string url, RequestParameters parameter,
                                            host::HttpHeaders headers = {});
    // The escaped query value; empty for no parameters or when sealing fails.
    static std::string GetParameter(const RequestParameters& dictionary);
    // Empty text, logged, when the answer does not decrypt.
    static std::string DecryptResponse(const std::string& responseText);
};

}  // namespace platform
