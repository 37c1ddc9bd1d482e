/*
 * Converts tick counts (100 ns units from the start of year 1) to and from calendar dates, text
 * and device-local time, and measures elapsed time. Formatting and exact parsing share one path:
 * StandardPattern expands a one-letter pattern, Tokenize splits it, and the tokens drive either
 * the output or a DateReader. Parse tries a fixed list of layouts through ParseExact. The current
 * time and the stopwatch read one shared clock source, which a Clock::Override replaces until it
 * is destroyed, so nested overrides must end in reverse order.
 */
#include "host/core/date_time.h"

#include <date/date.h>
#include <fmt/format.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace host {
namespace {

// Day 0 is the first day of year 1, so a valid date-time never has a negative day number. The date
// library counts from 1970, hence the shift in both helpers below.
constexpr std::int64_t kDaysBefore1970 = 719'162;  // from 0001-01-01
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};

struct Civil {
    int year;
    int month;
    int day;
};

Civil CivilFromDay(std::int64_t day) {
    date::year_month_day ymd{date::sys_days{date::days{day - kDaysBefore1970}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Nothing is checked here: the date library does not reject an impossible date such as 30
// February, so callers must validate the parts first.
std::int64_t DayFromCivil(int year, int month, int day) {
    auto days = date::sys_days{date::year{year} / date::month{static_cast<unsigned>(month)} /
                               date::day{static_cast<unsigned>(day)}};
    return days.time_since_epoch().count() + kDaysBefore1970;
}

// Rounds towards minus infinity, where plain division rounds towards zero. For -1 / 1000 the
// quotient is 0 with a remainder and mixed signs, so one is taken off and the answer is -1. The
// divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Used where a zone shift or a clock reading could pass either end of the range; the result then
// sticks at the end instead of failing.
std::int64_t ClampTicks(std::int64_t ticks) {
    return std::clamp<std::int64_t>(ticks, 0, DateTime::kMaxTicks);
}

// The device zone's offset from UTC, in ticks, at a UTC moment.
std::int64_t OffsetAtUtc(std::int64_t utcTicks) {
    tzset();  // cheap when TZ is unchanged; picks up a changed TZ
    // Rounding down matters before 1970: half a second before the epoch belongs to second -1, not
    // to second 0.
    time_t seconds =
        static_cast<time_t>(FloorDiv(utcTicks - DateTime::kUnixEpochTicks, TimeSpan::kTicksPerSecond));
    struct tm local{};
    // A moment that the system cannot convert is treated as having no offset, as if the zone were
    // UTC.
    if (!localtime_r(&seconds, &local)) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::kTicksPerSecond;
}

std::int64_t LocalToUtcTicks(std::int64_t localTicks) {
    // The offset at the guessed instant, corrected once for a change of offset in between.
    std::int64_t guess = localTicks - OffsetAtUtc(localTicks);
    // Take a zone that moves from +1 to +2 at 01:00 UTC, and local 01:30 that day. The first look
    // reads 01:30 as UTC and finds +2, so the guess is 23:30 the day before; there the offset is
    // +1, which gives the right answer, 00:30 UTC.
    return localTicks - OffsetAtUtc(guess);
}

// One element of a pattern: a letter repeated `count` times, or literal text.
struct PatternToken {
    // Zero marks literal text; only then is `literal` used, and `count` stays 0.
    char letter = 0;
    int count = 0;
    std::string literal;
};

bool IsPatternLetter(char c, std::string_view letters) {
    return letters.find(c) != std::string_view::npos;
}

// Splits a pattern into runs of one letter and pieces of literal text. `letters` decides what
// counts as a letter, so the same character may be a field for a date and plain text for a span.
std::vector<PatternToken> Tokenize(std::string_view pattern, std::string_view letters) {
    std::vector<PatternToken> tokens;
    auto literal = [&](std::string_view text) {
        // Neighbouring literals are merged, but a lone point keeps its own token, so that
        // ParseExact can recognise one standing before an optional fraction.
        if (!tokens.empty() && tokens.back().letter == 0 && text != ".") {
            if (tokens.back().literal != ".") {
                tokens.back().literal += text;
                return;
            }
        }
        tokens.push_back({0, 0, std::string(text)});
    };
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (IsPatternLetter(c, letters)) {
            std::size_t end = i;
            while (end < pattern.size() && pattern[end] == c)
                ++end;
            tokens.push_back({c, static_cast<int>(end - i), {}});
            i = end;
        } else if (c == '\'' || c == '"') {
            std::size_t end = pattern.find(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            if (end == std::string_view::npos) end = pattern.size();
            literal(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            literal(pattern.substr(i + 1, 1));
            i += 2;
        } else if (c == '%' && i + 1 < pattern.size()) {
            ++i;  // "%d" is the single letter d
        } else {
            literal(pattern.substr(i, 1));
            ++i;
        }
    }
    return tokens;
}

constexpr std::string_view kDateLetters = "yMdhHmsfFtKz";

// Only a pattern of exactly one character is expanded, so "d" is the short date while "%d" passes
// through and means the day number. An unlisted single character is returned as an ordinary
// pattern.
std::string_view StandardPattern(std::string_view pattern) {
    if (pattern.size() != 1) return pattern;
    switch (pattern[0]) {
        case 'o':
        case 'O':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 'u':
            // The Z is quoted text here: no conversion takes place and the value's kind is not
            // consulted.
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 'f':
            return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'M':
        case 'm':
            return "MMMM dd";
        case 'y':
        case 'Y':
            return "yyyy MMMM";
        default:
            return pattern;
    }
}

// `count` is the number of letters in the pattern. For an offset of minus three and a half hours,
// 1 gives "-3", 2 gives "-03" and 3 or more gives "-03:30". The sign is taken first so that the
// divisions work on a positive number.
void AppendOffset(std::string& out, std::int64_t offsetTicks, int count) {
    out += offsetTicks < 0 ? '-' : '+';
    std::int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / TimeSpan::kTicksPerMinute;
    if (count == 1) {
        out += fmt::format("{}", minutes / 60);
    } else {
        out += fmt::format("{:02}", minutes / 60);
        if (count >= 3) out += fmt::format(":{:02}", minutes % 60);
    }
}

// Digits of a fraction of a second (7 digits of ticks), the first `count` of them; `trim` drops
// trailing zeros.
std::string FractionDigits(std::int64_t ticks, int count, bool trim) {
    // Padding to seven digits keeps leading zeros: 1,200,000 ticks is "1200000", so a count of 3
    // gives "120", or "12" when trimmed. A count above 7 still gives seven digits. `ticks` must
    // not be negative.
    std::string digits =
        fmt::format("{:07}", ticks % TimeSpan::kTicksPerSecond).substr(0, std::min(count, 7));
    if (trim) {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
    }
    return digits;
}

// Reads text against a pattern's tokens, one at a time.
class DateReader {
  public:
    explicit DateReader(std::string_view text) : text_(text) {}

    // Takes as many digits as it can up to `maxDigits`. Digits already read stay consumed even
    // when there are too few and the answer is false.
    bool Digits(int minDigits, int maxDigits, int& value) {
        int n = 0;
        value = 0;
        while (n < maxDigits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_++] - '0');
            ++n;
        }
        return n >= minDigits;
    }
    // A name from `names`, in full or as its first three letters, ignoring case.
    bool Name(const auto& names, bool abbreviated, int& index) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string_view name = abbreviated ? names[i].substr(0, 3) : names[i];
            if (MatchNoCase(name)) {
                // The index counts from 0, so a month needs one added, while a weekday matches
                // DayOfWeek as it is.
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    // The position moves only on a full match, so a caller may try another word at the same place
    // after a failure.
    bool MatchNoCase(std::string_view expected) {
        if (text_.size() - pos_ < expected.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The casts are needed because tolower is undefined for a negative char, which a byte
            // above 127 can be.
            if (std::tolower(static_cast<unsigned char>(text_[pos_ + i])) !=
                std::tolower(static_cast<unsigned char>(expected[i])))
                return false;
        }
        pos_ += expected.size();
        return true;
    }
    bool Literal(std::string_view expected) {
        // Near the end of the text substr gives a shorter piece, which cannot equal the expected
        // text, so no length check is needed.
        if (text_.substr(pos_, expected.size()) != expected) return false;
        pos_ += expected.size();
        return true;
    }
    // "Z", or a sign, hours and optional minutes (with or without a colon).
    bool Offset(bool allowZ, bool& utc, std::int64_t& offset) {
        if (allowZ && (Literal("Z") || Literal("z"))) {
            utc = true;
            offset = 0;
            return true;
        }
        if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return false;
        bool negative = text_[pos_++] == '-';
        int hours = 0, minutes = 0;
        if (!Digits(1, 2, hours)) return false;
        if (Literal(":")) {
            if (!Digits(2, 2, minutes)) return false;
        } else {
            Digits(2, 2, minutes);
        }
        if (hours > 14 || minutes > 59) return false;
        offset =
            (hours * TimeSpan::kTicksPerHour + minutes * TimeSpan::kTicksPerMinute) * (negative ? -1 : 1);
        return true;
    }
    bool AtDigit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
    bool AtEnd() const { return pos_ == text_.size(); }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// ---- TimeSpan

TimeSpan TimeSpan::FromUnits(double value, std::int64_t ticksPerUnit) noexcept {
    // Not-a-number fails every comparison below and would reach the integer cast, so it is caught
    // first and gives a zero span.
    if (std::isnan(value)) return TimeSpan();
    double ticks = std::round(value * static_cast<double>(ticksPerUnit));
    // The bound is 2 to the power 63, the first double above the int64 range. Casting a double
    // outside that range is undefined, so such values, infinities included, stop at the largest or
    // smallest span.
    if (ticks >= 9.2233720368547758e18) return MaxValue();
    if (ticks <= -9.2233720368547758e18) return MinValue();
    return TimeSpan(static_cast<std::int64_t>(ticks));
}

std::string TimeSpan::ToString() const {
    std::string out = ticks_ < 0 ? "-" : "";
    // Magnitudes of each part; the minimum span has no positive counterpart, so work unsigned.
    std::uint64_t magnitude =
        ticks_ < 0 ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
    std::uint64_t days = magnitude / kTicksPerDay;
    // Days appear only when there are some, and the fraction likewise: 36 hours is "1.12:00:00"
    // and one and a half seconds is "00:00:01.5000000".
    if (days) out += fmt::format("{}.", days);
    out += fmt::format("{:02}:{:02}:{:02}", magnitude / kTicksPerHour % 24, magnitude / kTicksPerMinute % 60,
                       magnitude / kTicksPerSecond % 60);
    if (auto fraction = magnitude % kTicksPerSecond) out += fmt::format(".{:07}", fraction);
    return out;
}

std::string TimeSpan::Format(std::string_view pattern) const {
    // The output carries no sign, since the length is used. The smallest span cannot be negated in
    // 64 bits, so the largest one stands in for it.
    TimeSpan length = ticks_ == INT64_MIN ? MaxValue() : Duration();
    std::string out;
    for (const auto& token : Tokenize(pattern, "dhmsfF")) {
        // Hours, minutes and seconds are padded to two digits at most, whereas days take the full
        // count of letters as their width.
        int width = std::min(token.count, 2);
        switch (token.letter) {
            case 0:
                out += token.literal;
                break;
            case 'd':
                out += fmt::format("{:0{}}", length.Days(), token.count);
                break;
            case 'h':
                out += fmt::format("{:0{}}", length.Hours(), width);
                break;
            case 'm':
                out += fmt::format("{:0{}}", length.Minutes(), width);
                break;
            case 's':
                out += fmt::format("{:0{}}", length.Seconds(), width);
                break;
            default:
                out += FractionDigits(length.Ticks(), token.count, token.letter == 'F');
                break;
        }
    }
    return out;
}

// ---- DateTime

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
    if (ticks < 0 || ticks > kMaxTicks) throw std::out_of_range("date-time ticks out of range");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
    // The order matters: DaysInMonth throws an error of its own for a bad month, so the month is
    // tested before it is called.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        throw std::out_of_range(fmt::format("no such date-time: {}-{}-{} {}:{}:{}.{}", year, month, day, hour,
                                            minute, second, millisecond));
    }
    ticks_ = DayFromCivil(year, month, day) * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
             minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
             millisecond * TimeSpan::kTicksPerMillisecond;
}

DateTime DateTime::UtcNow() {
    return Clock::UtcNow();
}
DateTime DateTime::Now() {
    return Clock::UtcNow().ToLocalTime();
}
DateTime DateTime::Today() {
    return Now().Date();
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds, DateTimeKind kind) {
    constexpr std::int64_t low = -kUnixEpochTicks / TimeSpan::kTicksPerMillisecond;
    constexpr std::int64_t high = (kMaxTicks - kUnixEpochTicks) / TimeSpan::kTicksPerMillisecond;
    // Checking before the multiplication keeps it from overflowing, and ensures that the sum below
    // lies within the valid tick range.
    if (milliseconds < low || milliseconds > high) throw std::out_of_range("Unix time out of range");
    return DateTime(kUnixEpochTicks + milliseconds * TimeSpan::kTicksPerMillisecond, kind);
}

std::int64_t DateTime::ToUnixMilliseconds() const noexcept {
    // Rounds down so that moments before 1970 stay in order: one tick before the epoch is -1
    // millisecond, not 0.
    return FloorDiv(ticks_ - kUnixEpochTicks, TimeSpan::kTicksPerMillisecond);
}

bool DateTime::IsLeapYear(int year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) throw std::out_of_range("month out of range");
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DateTime::Year() const noexcept {
    return CivilFromDay(ticks_ / TimeSpan::kTicksPerDay).year;
}
int DateTime::Month() const noexcept {
    return CivilFromDay(ticks_ / TimeSpan::kTicksPerDay).month;
}
int DateTime::Day() const noexcept {
    return CivilFromDay(ticks_ / TimeSpan::kTicksPerDay).day;
}
int DateTime::DayOfWeek() const noexcept {
    // Day 0 was a Monday and the count starts with Sunday as 0, hence the 1 added. For the first
    // day of 1970, (719162 + 1) % 7 is 4, a Thursday.
    return static_cast<int>((ticks_ / TimeSpan::kTicksPerDay + 1) % 7);
}
int DateTime::DayOfYear() const noexcept {
    auto day = ticks_ / TimeSpan::kTicksPerDay;
    return static_cast<int>(day - DayFromCivil(CivilFromDay(day).year, 1, 1)) + 1;
}

DateTime DateTime::Add(TimeSpan span) const {
    std::int64_t ticks = 0;
    // The sum of two 64-bit values may overflow, which is undefined for signed numbers, so the
    // builtin detects it before the range is tested.
    if (__builtin_add_overflow(ticks_, span.Ticks(), &ticks) || ticks < 0 || ticks > kMaxTicks) {
        throw std::out_of_range("date-time arithmetic out of range");
    }
    return Raw(ticks, kind_);
}

DateTime DateTime::AddMonths(int months) const {
    auto civil = CivilFromDay(ticks_ / TimeSpan::kTicksPerDay);
    // Months are counted from year 0 with January as 0, so a carry over the year end falls out of
    // the division. One month after January 2024 is 2024 * 12 + 0 + 1 = 24289, which splits into
    // year 2024 and remainder 1, February.
    std::int64_t total = static_cast<std::int64_t>(civil.year) * 12 + (civil.month - 1) + months;
    std::int64_t year = FloorDiv(total, 12);
    if (year < 1 || year > 9999) throw std::out_of_range("date-time arithmetic out of range");
    int month = static_cast<int>(total - year * 12) + 1;
    // A day that the target month lacks becomes its last day: 31 January plus one month is 28 or
    // 29 February. Adding a month and taking it off again therefore need not return the starting
    // date.
    int day = std::min(civil.day, DaysInMonth(static_cast<int>(year), month));
    return Raw(
        DayFromCivil(static_cast<int>(year), month, day) * TimeSpan::kTicksPerDay + TimeOfDay().Ticks(),
        kind_);
}

DateTime DateTime::ToUniversalTime() const {
    // Only a value marked Utc is left alone; one of unspecified kind is read as local time here,
    // but as UTC in ToLocalTime.
    if (kind_ == DateTimeKind::Utc) return *this;
    return Raw(ClampTicks(LocalToUtcTicks(ticks_)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return Raw(ClampTicks(ticks_ + OffsetAtUtc(ticks_)), DateTimeKind::Local);
}

TimeSpan DateTime::UtcOffset() const {
    if (kind_ == DateTimeKind::Utc) return TimeSpan();
    // An offset belongs to a UTC moment, so the local ticks are converted first. A value of
    // unspecified kind is taken as local.
    return TimeSpan(OffsetAtUtc(LocalToUtcTicks(ticks_)));
}

std::string DateTime::Format(std::string_view pattern) const {
    if (pattern.empty()) pattern = "G";
    auto civil = CivilFromDay(ticks_ / TimeSpan::kTicksPerDay);
    std::string out;
    for (const auto& token : Tokenize(StandardPattern(pattern), kDateLetters)) {
        const int n = token.count;
        switch (token.letter) {
            case 0:
                out += token.literal;
                break;
            case 'y':
                // One or two letters give the year within its century, so 2005 is "5" or "05";
                // three or more give the whole year, padded with zeros to that many digits.
                out += n <= 2 ? fmt::format("{:0{}}", civil.year % 100, n)
                              : fmt::format("{:0{}}", civil.year, n);
                break;
            case 'M':
                if (n <= 2) {
                    out += fmt::format("{:0{}}", civil.month, n);
                } else {
                    out += n == 3 ? kMonthNames[civil.month - 1].substr(0, 3) : kMonthNames[civil.month - 1];
                }
                break;
            case 'd':
                if (n <= 2) {
                    out += fmt::format("{:0{}}", civil.day, n);
                } else {
                    out += n == 3 ? kDayNames[DayOfWeek()].substr(0, 3) : kDayNames[DayOfWeek()];
                }
                break;
            case 'h':
                // On a 12-hour clock both midnight and noon show as 12, where the plain remainder
                // would be 0.
                out += fmt::format("{:0{}}", Hour() % 12 == 0 ? 12 : Hour() % 12, std::min(n, 2));
                break;
            case 'H':
                out += fmt::format("{:0{}}", Hour(), std::min(n, 2));
                break;
            case 'm':
                out += fmt::format("{:0{}}", Minute(), std::min(n, 2));
                break;
            case 's':
                out += fmt::format("{:0{}}", Second(), std::min(n, 2));
                break;
            case 'f':
                out += FractionDigits(ticks_, n, false);
                break;
            case 'F': {
                auto digits = FractionDigits(ticks_, n, true);
                // With no digits to show, the point before them goes too.
                if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                out += digits;
                break;
            }
            case 't':
                out += n == 1 ? (Hour() < 12 ? "A" : "P") : (Hour() < 12 ? "AM" : "PM");
                break;
            case 'K':
                // A value of unspecified kind writes nothing for K, so its text makes no claim
                // about a zone.
                if (kind_ == DateTimeKind::Utc) {
                    out += 'Z';
                } else if (kind_ == DateTimeKind::Local) {
                    AppendOffset(out, UtcOffset().Ticks(), 3);
                }
                break;
            case 'z':
                AppendOffset(out, UtcOffset().Ticks(), n);
                break;
        }
    }
    return out;
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view pattern,
                                             DateTimeKind assumed) {
    auto tokens = Tokenize(StandardPattern(pattern), kDateLetters);
    DateReader reader(text);
    // These stay in force for parts that the pattern leaves out: a pattern with only month and day
    // gives a date in year 1. A weekday of -1 means that none was read.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, weekday = -1;
    std::int64_t fraction = 0;
    int meridiem = -1;  // 0 for AM, 1 for PM
    bool hasDate = false, twelveHour = false, hasZone = false, utc = false;
    std::int64_t offset = 0;

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto& token = tokens[i];
        const int n = token.count;
        bool ok = true;
        switch (token.letter) {
            case 0:
                // A point before an optional fraction may be absent along with it.
                if (token.literal == "." && i + 1 < tokens.size() && tokens[i + 1].letter == 'F') {
                    // With no point in the text, the extra step skips the F token as well, so
                    // "12:30:05" fits a pattern ending in "ss.FFFFFFF".
                    if (!reader.Literal(".")) ++i;
                    break;
                }
                ok = reader.Literal(token.literal);
                break;
            case 'y':
                hasDate = true;
                if (n <= 2) {
                    ok = reader.Digits(n, 2, year);
                    year += year < 50 ? 2000 : 1900;  // two-digit years run to 2049
                } else {
                    ok = reader.Digits(4, std::max(n, 4), year);
                }
                break;
            case 'M':
                hasDate = true;
                if (n <= 2) {
                    ok = reader.Digits(n, 2, month);
                } else {
                    ok = reader.Name(kMonthNames, n == 3, month);
                    // Name counts from 0 while months count from 1. After a failed match the value
                    // is of no matter, since the parse ends below.
                    ++month;
                }
                break;
            case 'd':
                if (n <= 2) {
                    hasDate = true;
                    ok = reader.Digits(n, 2, day);
                } else {
                    ok = reader.Name(kDayNames, n == 3, weekday);
                }
                break;
            case 'h':
                twelveHour = true;
                ok = reader.Digits(std::min(n, 2), 2, hour);
                break;
            case 'H':
                ok = reader.Digits(std::min(n, 2), 2, hour);
                break;
            case 'm':
                ok = reader.Digits(std::min(n, 2), 2, minute);
                break;
            case 's':
                ok = reader.Digits(std::min(n, 2), 2, second);
                break;
            case 'f':
            case 'F': {
                int digits = 0;
                fraction = 0;
                for (; digits < n && reader.AtDigit(); ++digits) {
                    int digit = 0;
                    reader.Digits(1, 1, digit);
                    fraction = fraction * 10 + digit;
                }
                // F accepts any number of digits up to its count, even none; f needs exactly as
                // many as it has letters.
                ok = token.letter == 'F' || digits == n;
                if (digits > 7) ok = false;
                // Scales the digits to ticks: "25" is read as 25, then multiplied by ten five
                // times to 2,500,000 ticks, a quarter of a second.
                for (int k = digits; k < 7; ++k)
                    fraction *= 10;
                break;
            }
            case 't':
                if (reader.MatchNoCase(n == 1 ? "A" : "AM")) {
                    meridiem = 0;
                } else if (reader.MatchNoCase(n == 1 ? "P" : "PM")) {
                    meridiem = 1;
                } else {
                    ok = false;
                }
                break;
            case 'K':
                if (reader.AtEnd()) break;
                hasZone = reader.Offset(true, utc, offset);
                break;
            case 'z':
                hasZone = ok = reader.Offset(false, utc, offset);
                break;
        }
        if (!ok) return std::nullopt;
    }
    // Text left over is a failure, which lets Parse tell a layout from a longer one that begins
    // the same way.
    if (!reader.AtEnd()) return std::nullopt;

    if (twelveHour) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 3 PM is 15. Without an AM or PM mark the hour stays as written.
        if (meridiem >= 0) hour = hour % 12 + (meridiem == 1 ? 12 : 0);
    } else if (meridiem >= 0 && (hour >= 12) != (meridiem == 1)) {
        return std::nullopt;  // a 24-hour value that contradicts its AM or PM
    }
    std::int64_t ticks = 0;
    if (hasDate) {
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
            return std::nullopt;
        }
        ticks = DayFromCivil(year, month, day) * TimeSpan::kTicksPerDay;
    } else {
        ticks = Today().Ticks();  // a time alone is a time of today
    }
    // Digits limits only the length, so "99" can get this far. The hour is tested after its
    // 12-hour conversion.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    ticks += hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute +
             second * TimeSpan::kTicksPerSecond + fraction;
    // The division drops the time of day. With no date in the pattern, the weekday is compared
    // with today's.
    if (weekday >= 0 && weekday != static_cast<int>((ticks / TimeSpan::kTicksPerDay + 1) % 7))
        return std::nullopt;

    // Without a zone the kind is only a label: the ticks are kept as read and nothing is shifted.
    if (!hasZone) return Raw(ticks, assumed);
    // The text gives the time at its own offset, so subtracting yields UTC: 12:00 at +02:00 is
    // 10:00. This may pass either end of the range for dates near it, hence the check.
    std::int64_t utcTicks = ticks - offset;
    if (utcTicks < 0 || utcTicks > kMaxTicks) return std::nullopt;
    // Only a Z keeps the result in UTC. A numeric offset, even +00:00, ends as the same moment in
    // device-local time.
    if (utc) return Raw(utcTicks, DateTimeKind::Utc);
    return Raw(utcTicks, DateTimeKind::Utc).ToLocalTime();
}

std::optional<DateTime> DateTime::Parse(std::string_view text, DateTimeKind assumed) {
    // The first layout that fits the whole text wins. With slashes and the year last, the month
    // comes before the day, so 3/4/2024 is 4 March. Single letters accept one or two digits, and a
    // year must have four.
    static constexpr std::string_view kLayouts[] = {
        "yyyy-M-d'T'H:mm:ss.FFFFFFFK",
        "yyyy-M-d'T'H:mmK",
        "yyyy-M-d H:mm:ss.FFFFFFFK",
        "yyyy-M-d H:mmK",
        "yyyy-M-dK",
        "M/d/yyyy H:mm:ss.FFFFFFF",
        "M/d/yyyy h:mm:ss tt",
        "M/d/yyyy H:mm",
        "M/d/yyyy h:mm tt",
        "M/d/yyyy",
        "yyyy/M/d H:mm:ss.FFFFFFF",
        "yyyy/M/d H:mm",
        "yyyy/M/d",
    };
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    for (std::string_view layout : kLayouts) {
        if (auto value = ParseExact(text, layout, assumed)) return value;
    }
    return std::nullopt;
}

// ---- Clock and Stopwatch

namespace {

Clock::Source& ClockSource() {
    // Built on first use and then shared by all clock readings and overrides; an empty member
    // means that the system clock is used.
    static Clock::Source source;
    return source;
}

}  // namespace

DateTime Clock::UtcNow() {
    // The clamp keeps a replaced source from making the DateTime constructor throw for ticks
    // outside its range.
    if (auto& source = ClockSource().utcTicks) return DateTime(ClampTicks(source()), DateTimeKind::Utc);
    // The system clock counts from 1970; dividing nanoseconds by 100 gives ticks, to which the
    // epoch's own ticks are added.
    auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count() /
                     100;
    return DateTime(ClampTicks(DateTime::kUnixEpochTicks + since1970), DateTimeKind::Utc);
}

double Clock::MonotonicSeconds() {
    if (auto& source = ClockSource().monotonicSeconds) return source();
    // Zero is set at the first call that reaches this line, so only differences between readings
    // have a meaning. The steady clock is used because it never runs backwards when the system
    // time is changed.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole current source is saved before anything is replaced. A member left empty keeps what
// was in force, so one override can fix the date while an outer one still drives the seconds.
Clock::Override::Override(Source source) : previous_(ClockSource()) {
    if (source.utcTicks) ClockSource().utcTicks = std::move(source.utcTicks);
    if (source.monotonicSeconds) ClockSource().monotonicSeconds = std::move(source.monotonicSeconds);
}

Clock::Override::~Override() {
    // Puts back both members as they were at construction, which would also undo a later override
    // that is still alive.
    ClockSource() = std::move(previous_);
}

void Stopwatch::Start() {
    // Starting again while running must not move the start point, or the time of the current run
    // so far would be lost.
    if (running_) return;
    startedAt_ = Clock::MonotonicSeconds();
    running_ = true;
}

void Stopwatch::Stop() {
    if (!running_) return;
    // Adds this run to the earlier ones, so stopping and starting again accumulates. Both readings
    // must come from the same clock source, or their difference means nothing.
    elapsed_ += Clock::MonotonicSeconds() - startedAt_;
    running_ = false;
}

double Stopwatch::ElapsedSeconds() const {
    // A running watch adds its unfinished run without storing it, so reading changes nothing and
    // may be repeated.
    return elapsed_ + (running_ ? Clock::MonotonicSeconds() - startedAt_ : 0);
}

std::int64_t Stopwatch::ElapsedMilliseconds() const {
    // Counts whole milliseconds only: 1.9996 seconds gives 1999.
    return static_cast<std::int64_t>(std::floor(ElapsedSeconds() * 1000));
}

}  // namespace host
