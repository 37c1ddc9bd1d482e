#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Where the engine's packaged texts come from: the text at a resource path, or nothing. The game
// plugs in its resources at start-up; tests hand in their own texts.
using TextResources = std::function<std::optional<std::string>(std::string_view path)>;

}  // namespace kestrova
