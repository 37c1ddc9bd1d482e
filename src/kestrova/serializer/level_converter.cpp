/*
 * Turns stored parameters and caught exceptions into short texts for the load log.
 */
#include "kestrova/serializer/level_converter.h"

namespace kestrova::detail {

std::string ParameterText(const std::optional<Bytes>& carrier) {
    if (!carrier) return "null";
    std::string text = fmt::format("{} bytes:", carrier->size());
    // At most 32 bytes are shown: a carrier of 40 prints as "40 bytes:", 32 hex pairs and "...".
    const auto shown = std::min<std::size_t>(carrier->size(), 32);
    for (std::size_t i = 0; i < shown; ++i)
        text += fmt::format(" {:02X}", (*carrier)[i]);
    if (shown < carrier->size()) text += " ...";
    return text;
}

std::string ParameterText(const std::optional<std::string>& carrier) {
    if (!carrier) return "null";
    constexpr std::size_t kShown = 400;
    return carrier->size() <= kShown ? *carrier : carrier->substr(0, kShown) + "...";
}

// Rethrowing is how the message behind an exception_ptr is reached, so `error` must not be null.
std::string ExceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace kestrova::detail
