/*
 * Answers the host application's logger, or a default-built constant one while no application
 * exists.
 */
#include "kestrova/model/util/editor_logger.h"

#include "host/core/app.h"

namespace kestrova {

const EditorLogger& EditorLogger::Current() {
    static constexpr EditorLogger kStartup{};
    return host::App::Exists() ? host::App::Get().Service<EditorLogger>() : kStartup;
}

}  // namespace kestrova
