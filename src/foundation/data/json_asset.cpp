/*
 * Reads packaged text through the Resources service and logs unreadable text in red, which keeps
 * both dependencies out of the header's templates.
 */
#include "foundation/data/json_asset.h"

#include "foundation/diagnostics/colored_debug.h"
#include "host/core/app.h"
#include "host/core/resources.h"

namespace foundation {

std::optional<std::string> LoadPackagedText(const std::string& path) {
    return host::App::Get().Service<host::Resources>().LoadText(path);
}

void LogUnreadableAsset(const std::string& text) {
    ColoredDebug::Log("Json 전환에 실패했습니다. " + text, DebugColor::Red);
}

}  // namespace foundation
