#pragma once
// Links into the app. Each app of the family answers a scheme of its own: the last part of its
// application id followed by "-qledu://" (".game" gives "game-qledu://"). When the app was
// launched through such a link, `DeepLinkReceiver::CallIfActivated` hands the link's host and
// query (decoded; a repeated key's values joined with commas) to a handler:
//
//   platform::DeepLinkReceiver::CallIfActivated([](const std::string& host, const auto& query) { ... });
//
// On a desktop the launch link is what the game's command line names (`--link`).

#include <functional>
#include <map>
#include <string>

namespace platform {

using DeepLinkQuery = std::map<std::string, std::string>;

struct DeepLinkConstant {
    static std::string GetAppUrl(const std::string& appname) { return appname + "-qledu://"; }
    // The running app's scheme, from its application id; empty for an id without parts.
    static const std::string& CurrentAppUrl();
};

class DeepLinkReceiver {
  public:
    using OnDeepLink = std::function<void(const std::string& host, const DeepLinkQuery& query)>;

    // The link the app was launched through (none: empty).
    static void SetLaunchUrl(std::string url);
    static const std::string& LaunchUrl();

    // True when the app was launched through its own scheme; the handler, when given, has the
    // link by then.
    static bool CallIfActivated(const OnDeepLink& onDeepLink);
    // A link's host and decoded query.
    static std::pair<std::string, DeepLinkQuery> Parse(const std::string& url);
};

struct DeepLinkCaller {
    // Opens another app of the family by its scheme, the arguments as its query.
    static void OpenApp(const std::string& appname, const DeepLinkQuery& args);
};

}  // namespace platform
