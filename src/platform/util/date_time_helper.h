#pragma once
// Short English phrases for points and spans of time ("3 Hours Ago", "In 2 Days", "5 Min from
// Now") and the start of the week around a date.
//
//   platform::DateTimeHelper::GetFriendlyRelativeTime(lastSeenUtc);     // "Yesterday"
//   platform::DateTimeHelper::ToRelativeDate(host::TimeSpan::FromMinutes(-5));  // "5 Min from Now"

#include <string>

#include "host/core/date_time.h"

namespace platform {

struct DateTimeHelper {
    static constexpr int SECOND = 1;
    static constexpr int MINUTE = 60 * SECOND;
    static constexpr int HOUR = 60 * MINUTE;
    static constexpr int DAY = 24 * HOUR;
    static constexpr int MONTH = 30 * DAY;

    // A UTC time against the current UTC time, to the second: "Right Now!", "A Minute Ago",
    // "In 3 Hours", "One Year Ago". Each count is that part of the span, not its total.
    static std::string GetFriendlyRelativeTime(host::DateTime dateTime);
    // A local time against the current local time, as the span below.
    static std::string ToRelativeDate(host::DateTime input);
    // "Seconds", "1 Min", "12 Min", "1 Hr", "5 Hrs", "1 Day", "3 Days", "a Month", "4 Months",
    // "a Year", "2 Years"; a negative span adds " from Now".
    static std::string ToRelativeDate(host::TimeSpan span);
    // Midnight of the first day of the week around `dt`, for weeks that begin on `startOfWeek`
    // (0 is Sunday).
    static host::DateTime StartOfWeek(host::DateTime dt, int startOfWeek);
};

}  // namespace platform
