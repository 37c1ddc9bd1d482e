/*
 * Connects the engine's text lookups to the app's resources under the data folder.
 */
#include "custom/rules/config/rules_data.h"

#include <string>

#include "host/core/app.h"
#include "host/core/resources.h"
#include "kestrova/model/config/configuration.h"
#include "kestrova/model/score/score_tables.h"

namespace custom {

kestrova::TextResources RulesTextResources() {
    // The resources are looked up on each read, so the app must exist whenever the returned
    // function is called.
    return [](std::string_view path) -> std::optional<std::string> {
        return host::App::Get().Service<host::Resources>().LoadText(std::string(kRulesDataFolder) +
                                                                    std::string(path));
    };
}

bool LoadRulesTables() {
    auto& app = host::App::Get();
    auto& tables = app.Service<kestrova::ScoreTables>();
    tables.LoadAll(RulesTextResources());
    // Set even when a table is missing, since the result is read afterwards.
    app.Service<kestrova::ConfigurationUtility>().SetResources(RulesTextResources());
    return tables.AllLoaded();
}

}  // namespace custom
