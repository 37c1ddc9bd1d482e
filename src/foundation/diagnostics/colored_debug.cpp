/*
 * Writes diagnostic lines to host::Log at Info level, each after a prefix line when that is
 * switched on. The switch and the prefix text are kept in the player preferences and looked up
 * again while logging, so a change shows from the next line.
 */
#include "foundation/diagnostics/colored_debug.h"

#include <stdexcept>

#include "foundation/storage/player_prefs.h"
#include "host/core/log.h"

namespace foundation {

bool ColoredDebug::EnablePrefix() {
    // An unset key reads as 0, so the prefix stays off until enabled.
    return IntPlayerPrefs{kEnablePrefixKey}.Get(0) == 1;
}

void ColoredDebug::SetEnablePrefix(bool enable) {
    IntPlayerPrefs{kEnablePrefixKey}.Set(enable ? 1 : 0);
}

std::string ColoredDebug::Prefix() {
    return StringPlayerPrefs{kPrefixKey}.Get(std::string(21, '#'));
}

void ColoredDebug::SetPrefix(const std::string& prefix) {
    StringPlayerPrefs{kPrefixKey}.Set(prefix);
}

std::string_view ColoredDebug::GetHtmlColorCode(DebugColor color) {
    static constexpr std::string_view codes[] = {"00FFFF", "00FF22", "FFFF00", "FFFFFF",
                                                 "FAD656", "C99BFF", "D77265"};
    const auto index = static_cast<int>(color);
    // An enumeration can hold a value without a name, so the index is checked before the array is
    // read.
    if (index < 0 || index > 6) throw std::out_of_range("color");
    return codes[index];
}

void ColoredDebug::Log(std::string_view message, DebugColor color) {
    Log(message, GetHtmlColorCode(color));
}

void ColoredDebug::Log(std::string_view message, std::string_view htmlColorCode) {
    (void)htmlColorCode;
    if (EnablePrefix()) host::Log(host::LogLevel::Info, {}, Prefix());
    host::Log(host::LogLevel::Info, {}, message);
}

}  // namespace foundation
