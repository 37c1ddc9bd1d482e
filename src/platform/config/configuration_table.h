#pragma once
// The build's identity for the platform and outside services, read from the packaged JSON object
// "norvplatform.configuration": bundle id, store, publisher id and the ids of the services the
// app uses. Every member is optional; members not listed here are ignored. The resource holds no
// key or secret: what it names is looked up, never trusted.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/store_type.h"

namespace platform {

struct ConfigurationTable {
    static constexpr std::string_view kResourceName = "data/norvplatform.configuration";

    std::optional<std::string> bundle;
    StoreType storeType = StoreType::None;
    std::optional<std::string> pubid;
    std::optional<std::string> helpshift_appid;
    std::optional<std::string> helpshift_domain;
    std::optional<std::string> appsflyer_appid;
    std::optional<std::string> storekey;
    std::optional<std::string> appname;

    template <class V>
    void Fields(V& v) {
        v("bundle", bundle);
        v("storeType", storeType);
        v("pubid", pubid);
        v("helpshift_appid", helpshift_appid);
        v("helpshift_domain", helpshift_domain);
        v("appsflyer_appid", appsflyer_appid);
        v("storekey", storekey);
        v("appname", appname);
    }

    // The table read from `text`; an empty table, with one line in the log, when it is not a
    // JSON object of these members.
    static ConfigurationTable Parse(std::string_view text);
    // The packaged table; an empty one, with one line in the log, when it is missing or invalid.
    static ConfigurationTable Load();
};

// The running app's table, loaded on first use and kept for the rest of the run.
struct LoadedConfigurationTable {
    std::optional<ConfigurationTable> table;
    static const ConfigurationTable& Get();
};

}  // namespace platform
