#include "foundation/data/data_tables.h"

#include <fmt/format.h>

#include "host/core/app.h"
#include "host/core/resources.h"

namespace foundation {

VidurudozIrideru& VidurudozIrideru::Instance() {
    return host::App::Get().Service<VidurudozIrideru>();
}

std::string VidurudozIrideru::LoadText(std::string_view table) const {
    // The content build copies the design tables under data/, beside the rules' own.
    const auto path = fmt::format("data/{}/{}", kRootDirectory, table);
    auto text = host::App::Get().Service<host::Resources>().LoadText(path);
    if (!text) throw std::runtime_error(fmt::format("no table at {}", path));
    return std::move(*text);
}

}  // namespace foundation
