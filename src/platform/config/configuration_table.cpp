/*
 * Reads the packaged configuration table once per app and keeps it. `Get` calls `Load`, which
 * hands the resource's text to `Parse`; each failure ends in `Failed`, which logs and answers an
 * empty table.
 */
#include "platform/config/configuration_table.h"

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/resources.h"

namespace platform {

namespace {
ConfigurationTable Failed(std::string_view message) {
    host::Log(host::LogLevel::Error, "Platform",
              fmt::format("PlatformContext.ConfigurationTable::exception: {}", message));
    return {};
}
}  // namespace

ConfigurationTable ConfigurationTable::Parse(std::string_view text) {
    try {
        const auto json = foundation::ParseJson(text);
        if (!json.IsObject()) return Failed("the configuration is not a JSON object");
        ConfigurationTable table;
        // A member that cannot be converted throws, and the partly filled table is discarded for
        // an empty one.
        foundation::FromJsonValue(json, table);
        return table;
    } catch (const foundation::JsonError& error) {
        return Failed(error.what());
    }
}

ConfigurationTable ConfigurationTable::Load() {
    const auto text = host::App::Get().Service<host::Resources>().LoadText(kResourceName);
    if (!text) return Failed(fmt::format("{} not found", kResourceName));
    return Parse(*text);
}

const ConfigurationTable& LoadedConfigurationTable::Get() {
    auto& loaded = host::App::Get().Service<LoadedConfigurationTable>();
    // A failed load is stored too, as an empty table, so it is neither retried nor logged again.
    if (!loaded.table) loaded.table = ConfigurationTable::Load();
    return *loaded.table;
}

}  // namespace platform
