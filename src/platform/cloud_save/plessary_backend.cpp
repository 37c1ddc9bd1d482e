/*
 * Turns each cloud-save call into one POST through a copy of a shared client that carries the
 * caller's session key. Calls without save data send plain JSON; calls with slices are flattened
 * to form pairs, joined with '&', gzipped and sent with matching headers. Answers come back as
 * they are: judging a result text, retrying and moving the device's mark are left to the caller.
 */
#include "platform/cloud_save/plessary_backend.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "platform/config/backend_config.h"

namespace platform::cloud_save {
namespace {

using foundation::Debugger;

// The client of the first use, for the rest of the run: a later change of environment does not
// move a running game to another service.
struct PlessaryClient {
    PlessaryClient() {
        auto& config = ServiceConfig<PlessaryConfig>::Instance();
        const PlessaryConfig* record = config.Record();
        // With no config record the client is still built, with an empty address.
        client.emplace("Plessary", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

BackendClient ForJson(const std::string& apiKey) {
    // Works on a copy, so the key and headers of one call do not stay on the shared client and
    // reach a call made for another account.
    BackendClient client = *host::App::Get().Service<PlessaryClient>().client;
    client.SetHeader("apiKey", apiKey);
    return client;
}

BackendClient ForGzip(const std::string& apiKey) {
    BackendClient client = ForJson(apiKey);
    // Both headers describe the body that Gzip makes: form text first, compressed second. A body
    // sent without that step would not match them.
    client.SetHeader("Content-Type", "application/x-www-form-urlencoded");
    client.SetHeader("Content-Encoding", "gzip");
    return client;
}

void AssertKey(const std::string& apiKey, std::string_view call) {
    if (apiKey.empty()) Debugger::LogAssert(fmt::format("Backend.{} apiKey instance is null or empty", call));
}

// The form's text as one gzip stream; an empty form sends no body.
std::string Gzip(const std::string& form) {
    if (form.empty()) return {};
    const auto packed =
        host::GzipCompress(host::ByteView(reinterpret_cast<const std::uint8_t*>(form.data()), form.size()));
    return std::string(packed.begin(), packed.end());
}

// Escapes byte by byte, so a UTF-8 letter of two bytes gives two groups: "é" becomes "%C3%A9", and
// a space becomes "%20", not "+".
std::string EscapeFormValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                           byte == '~';
        if (plain)
            out += c;
        else
            out += fmt::format("%{:02X}", byte);
    }
    return out;
}

// Text for a single value; Collect has already dealt with nulls, objects and arrays. Integers are
// tested before the double fallback so that they are written from the integer itself, and booleans
// are capitalised: true gives "True".
std::string LeafText(const host::json::Value& value) {
    if (const auto* text = value.GetString()) return *text;
    if (value.IsBool()) return value.AsBool() ? "True" : "False";
    if (value.IsInteger()) return std::to_string(value.AsInt());
    return fmt::format("{}", value.AsDouble());
}

// Walks the record depth first, growing the key on the way down. {"maps": {"k@2": "a b"}} gives
// "maps[k@2]=a%20b", and {"a": [5, true]} gives "a[0]=5" and "a[1]=True". The outermost key is
// empty, which is why a top-level member gets no brackets.
void Collect(const host::json::Value& value, const std::string& key, std::vector<std::string>& pairs) {
    if (value.IsObject()) {
        for (const auto& member : value.Members())
            Collect(member.value, key.empty() ? member.key : key + "[" + member.key + "]", pairs);
    } else if (value.IsArray()) {
        for (std::size_t i = 0; i < value.Size(); ++i)
            Collect(value[i], key + "[" + std::to_string(i) + "]", pairs);
    } else if (!value.IsNull()) {
        pairs.push_back(key + "=" + EscapeFormValue(LeafText(value)));
    }
}

}  // namespace

// Compares whole texts, the space at the end of the second one included. Text that matches none
// gives Unknown, which PlessaryHelper::UploadPending treats as a passing failure when it comes
// with an error status, so a changed text here also changes what is sent again.
UploadFailReason Constants::ReasonStrToUploadFailReason(std::string_view reason) {
    if (reason == "Unauthorized device") return UploadFailReason::SessionExpired;
    if (reason == "Error occured in update server data ") return UploadFailReason::ServerUpdateFail;
    if (reason == "Invalid input") return UploadFailReason::NeedUpdateClient;
    if (reason == "Error occured in update data") return UploadFailReason::NeedHelpContact;
    return UploadFailReason::Unknown;
}

std::vector<std::string> ObjectExt::ToUriStrings(const host::json::Value& record) {
    std::vector<std::string> pairs;
    Collect(record, "", pairs);
    return pairs;
}

std::string ObjectExt::ToUriString(const host::json::Value& record) {
    std::string form;
    for (const auto& pair : ToUriStrings(record)) {
        // A bare '&' can separate pairs because one inside a value has been escaped to "%26".
        if (!form.empty()) form += '&';
        form += pair;
    }
    return form;
}

host::Task<BackendAnswer<LoadDataIfNotEqualResult>> Backend::LoadDataIfNotEqual(
    std::string apiKey, LoadDataIfNotEqualParam param) {
    const std::string json = foundation::ToJson(param);
    AssertKey(apiKey, "LoadDataIfNotEqual");
    Debugger::Verbose("Plessary :: Backend :: LoadDataIfNotEqualParam param : " + json);
    return ForJson(apiKey).Post<LoadDataIfNotEqualResult>("/LoadDataIfNotEqual", json);
}

host::Task<BackendAnswer<UpdateDeviceIdResult>> Backend::UpdateDeviceId(std::string apiKey,
                                                                        UpdateDeviceIdParam param) {
    const std::string json = foundation::ToJson(param);
    AssertKey(apiKey, "UpdateDeviceId");
    Debugger::Verbose("Plessary :: Backend :: UpdateDevicId param : " + json);
    return ForJson(apiKey).Post<UpdateDeviceIdResult>("/UpdateDeviceId", json);
}

host::Task<BackendAnswer<ReplaceDataIfNotEqualResult>> Backend::ReplaceDataIfNotEqual(
    std::string apiKey, ReplaceDataIfNotEqualParam param) {
    AssertKey(apiKey, "ReplaceDataIfNotEqual");
    const std::string form = ObjectExt::ToUriString(param);
    // Save data is the player's own; its size, not its text, goes to the log.
    Debugger::Verbose(fmt::format("Plessary :: Backend :: ReplaceDataIfNotEqual param : {} slices, {} bytes",
                                  param.clientData.size(), form.size()));
    return ForGzip(apiKey).Post<ReplaceDataIfNotEqualResult>("/ReplaceDataIfNotEqual", Gzip(form));
}

// Sends just the slices named in `maps` and no mark, unlike ReplaceDataIfNotEqual, whose record
// also carries the device's mark.
host::Task<BackendAnswer<UpdateDataResult>> Backend::UpdateData(std::string apiKey, UpdateDataParam param) {
    AssertKey(apiKey, "UpdateData");
    const std::string form = ObjectExt::ToUriString(param);
    Debugger::Verbose(fmt::format("Plessary :: Backend :: UpdateData param : {} slices, {} bytes",
                                  param.maps.size(), form.size()));
    return ForGzip(apiKey).Post<UpdateDataResult>("/UpdateData", Gzip(form));
}

}  // namespace platform::cloud_save
