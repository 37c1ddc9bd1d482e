/*
 * Recognises the link the app was launched with, splits it into host and query, and builds links
 * that open sibling apps. The launch link and the app's own scheme are kept in one app service.
 * CallIfActivated compares the two and gives the parsed link to a handler; OpenApp goes the other
 * way and escapes what Parse unescapes.
 */
#include "platform/deep_link/deep_link.h"

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/config/configuration_table.h"
#include "platform/native/native_interface.h"
#include "platform/request/request.h"

namespace platform {
namespace {

struct DeepLinkState {
    std::string launchUrl;
    // Unset means not worked out yet; an empty text is a finished answer.
    std::optional<std::string> currentAppUrl;
};

DeepLinkState& State() {
    return host::App::Get().Service<DeepLinkState>();
}

}  // namespace

const std::string& DeepLinkConstant::CurrentAppUrl() {
    auto& state = State();
    if (!state.currentAppUrl) {
        const std::string id = LoadedConfigurationTable::Get().bundle.value_or("");
        const auto dot = id.rfind('.');
        const std::string name = dot == std::string::npos ? id : id.substr(dot + 1);
        state.currentAppUrl = name.empty() ? std::string() : GetAppUrl(name);
    }
    return *state.currentAppUrl;
}

void DeepLinkReceiver::SetLaunchUrl(std::string url) {
    State().launchUrl = std::move(url);
}

const std::string& DeepLinkReceiver::LaunchUrl() {
    return State().launchUrl;
}

std::pair<std::string, DeepLinkQuery> DeepLinkReceiver::Parse(const std::string& url) {
    std::string rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    // The fragment goes first, so a "?" inside it is not taken for the start of the query.
    if (const auto fragment = rest.find('#'); fragment != std::string::npos) rest.resize(fragment);
    const auto query = rest.find('?');
    const std::string authority = rest.substr(0, std::min(rest.find('/'), query));
    DeepLinkQuery parameters;
    if (query != std::string::npos) {
        std::size_t start = query + 1;
        while (start < rest.size()) {
            const std::size_t end = std::min(rest.find('&', start), rest.size());
            const std::string item = rest.substr(start, end - start);
            start = end + 1;
            if (item.empty()) continue;
            // A key without "=" is taken with an empty value.
            const auto equals = item.find('=');
            // Unescaping comes after the splitting, so an escaped "&" or "=" stays part of its key
            // or value.
            const std::string key = UrlUnescape(item.substr(0, equals));
            const std::string value =
                equals == std::string::npos ? std::string() : UrlUnescape(item.substr(equals + 1));
            auto [it, added] = parameters.emplace(key, value);
            if (!added) it->second += "," + value;
        }
    }
    return {authority, parameters};
}

bool DeepLinkReceiver::CallIfActivated(const OnDeepLink& onDeepLink) {
    const std::string& url = LaunchUrl();
    std::string scheme = DeepLinkConstant::CurrentAppUrl();
    if (scheme.size() >= 3) scheme.resize(scheme.size() - 3);  // without "://"
    // An empty scheme would match every link as a prefix, hence its own check.
    if (url.empty() || scheme.empty() || url.rfind(scheme, 0) != 0) return false;
    auto [host, parameters] = Parse(url);
    foundation::Debugger::Verbose("DeepLinkReceiver.OnDeepLinkActivated passed " + url);
    // The link is not cleared, so a later call hands it over again.
    if (onDeepLink) onDeepLink(host, parameters);
    return true;
}

void DeepLinkCaller::OpenApp(const std::string& appname, const DeepLinkQuery& args) {
    std::string url = DeepLinkConstant::GetAppUrl(appname);
    std::string query;
    for (const auto& [key, value] : args)
        query += (query.empty() ? "" : "&") + UrlEscape(key) + "=" + UrlEscape(value);
    if (!query.empty()) url += "?" + query;
    foundation::Debugger::Verbose("DeepLinkCaller.OpenApp " + url);
    NativeInterface::OpenURL(url);
}

}  // namespace platform
