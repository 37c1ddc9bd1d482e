#include "custom/rules/config/rules_data.h"

#include <string>

#include "host/core/app.h"
#include "host/core/resources.h"

namespace custom {

kestrova::TextResources RulesTextResources() {
    return [](std::string_view path) -> std::optional<std::string> {
        return host::App::Get().Service<host::Resources>().LoadText(std::string(kRulesDataFolder) +
                                                                    std::string(path));
    };
}

}  // namespace custom
