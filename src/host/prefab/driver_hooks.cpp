/*
 * Keeps named callbacks for the whole app and runs one on request, turning an unknown name or a
 * std::exception thrown by the callback into an error text and an empty result.
 */
#include "host/prefab/driver_hooks.h"

#include <fmt/format.h>

#include "host/core/app.h"

namespace host::drive {

DriverHooks& DriverHooks::Of(App& app) {
    return app.Service<DriverHooks>();
}

void DriverHooks::Add(const std::string& name, Hook hook) {
    hooks_[name] = std::move(hook);
}

std::optional<std::string> DriverHooks::Call(const std::string& name,
                                             const std::vector<std::string>& arguments,
                                             std::string& error) const {
    const auto found = hooks_.find(name);
    if (found == hooks_.end()) {
        error = fmt::format("no hook \"{}\" (hooks come with the developer tools)", name);
        return std::nullopt;
    }
    // A throw of a type other than std::exception is not caught here and reaches the caller.
    try {
        return found->second(arguments);
    } catch (const std::exception& failure) {
        error = fmt::format("{}: {}", name, failure.what());
        return std::nullopt;
    }
}

}  // namespace host::drive
