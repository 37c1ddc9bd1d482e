/*
 * Turns a time difference into an English phrase by walking a ladder of rising limits, where the
 * first limit above the span picks the wording. One ladder works on seconds between two UTC times,
 * the other on minutes of a signed span, and their limits and rounding differ. The week helper is
 * separate and uses only calendar days.
 */
#include "platform/util/date_time_helper.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

// "5 Minutes Ago" or "In 5 Minutes".
std::string Phrase(bool past, long long n, const char* units) {
    return past ? fmt::format("{} {} Ago", n, units) : fmt::format("In {} {}", n, units);
}

}  // namespace

std::string DateTimeHelper::GetFriendlyRelativeTime(host::DateTime dateTime) {
    const host::DateTime now = host::DateTime::UtcNow();
    if (now.Ticks() == dateTime.Ticks()) return "Right Now!";
    const bool past = now.Ticks() >= dateTime.Ticks();
    // Subtracts the earlier time from the later, so the span is never negative and the limits
    // below serve both directions; `past` alone keeps the direction.
    const host::TimeSpan span = past ? now - dateTime : dateTime - now;
    const double s = span.TotalSeconds();
    if (s < 1 * MINUTE) {
        const int n = span.Seconds();
        if (past) return n == 1 ? "One Second Ago" : fmt::format("{} Seconds Ago", n);
        return n == 1 ? "in one second" : fmt::format("in {} seconds", n);
    }
    if (s < 2 * MINUTE) return past ? "A Minute Ago" : "In A Minute";
    if (s < 45 * MINUTE) return Phrase(past, span.Minutes(), "Minutes");
    if (s < 90 * MINUTE) return past ? "An Hour Ago" : "In An Hour";
    if (s < 24 * HOUR) return Phrase(past, span.Hours(), "Hours");
    if (s < 48 * HOUR) return past ? "Yesterday" : "Tomorrow";
    if (s < 30 * DAY) return Phrase(past, span.Days(), "Days");
    // A count below 2 takes the "One" form, which also covers zero: 362 days is past the 12 * 30
    // day limit, yet 362 / 365 gives 0 and reads "One Year Ago".
    const auto plural = [past](long long n, const char* one, const char* units) {
        if (past) return n < 2 ? fmt::format("One {} Ago", one) : fmt::format("{} {} Ago", n, units);
        return n > 1 ? fmt::format("In {} {}", n, units) : fmt::format("In One {}", one);
    };
    if (s < 12.0 * MONTH) return plural(span.Days() / 30, "Month", "Months");
    return plural(span.Days() / 365, "Year", "Years");
}

std::string DateTimeHelper::ToRelativeDate(host::DateTime input) {
    return ToRelativeDate(host::DateTime::Now() - input);
}

std::string DateTimeHelper::ToRelativeDate(host::TimeSpan span) {
    const double t = span.TotalMinutes();
    // A span in the future is measured in single precision, as it always has been.
    const double m = t < 0 ? static_cast<double>(static_cast<float>(-t)) : t;
    const double hours = std::abs(span.TotalHours());
    const double days = std::abs(span.TotalDays());
    // Halves round to the even neighbour.
    const auto rounded = [](double value) { return static_cast<long long>(std::nearbyint(value)); };
    // Days, months and years are cut, not rounded: 2.9 days reads "2 Days", while 100 minutes
    // (1.67 hours) goes through `rounded` and reads "2 Hrs".
    const auto whole = [](double value) { return static_cast<long long>(std::floor(value)); };
    std::string text;
    if (m < 0.75)
        text = "Seconds";
    else if (m < 1.5)
        text = "1 Min";
    else if (m < 45)
        text = fmt::format("{} Min", rounded(m));
    else if (m < 90)
        text = "1 Hr";
    else if (m < 1440)
        text = fmt::format("{} Hrs", rounded(hours));
    else if (m < 2880)
        text = "1 Day";
    else if (m < 43200)
        text = fmt::format("{} Days", whole(days));
    else if (m < 86400)
        text = "a Month";
    else if (m < 525600)
        text = fmt::format("{} Months", whole(days / 30));
    else if (m < 1051200)
        text = "a Year";
    else
        text = fmt::format("{} Years", whole(days / 365));
    return t < 0 ? text + " from Now" : text;
}

host::DateTime DateTimeHelper::StartOfWeek(host::DateTime dt, int startOfWeek) {
    // Counts the days back to the week's start, wrapping below zero. With weeks from Monday (1), a
    // Wednesday gives 3 - 1 = 2, and a Sunday gives 0 - 1 + 7 = 6. One wrap is enough while
    // `startOfWeek` is 0 to 6.
    int diff = dt.DayOfWeek() - startOfWeek;
    if (diff < 0) diff += 7;
    return dt.Date().AddDays(-diff);
}

}  // namespace platform
