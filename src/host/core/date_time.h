#pragma once
// Dates and times: a date-time counted in ticks of 100 ns from 0001-01-01 00:00:00 with a kind
// (UTC, local or unspecified), time spans, the device's zone, and text by pattern. Patterns use
// the usual letters (yyyy MM dd HH hh mm ss fff tt K zzz ...) with the invariant culture's names and
// separators; "o" is the ISO 8601 round trip. The host's clocks (now and a monotonic stopwatch)
// come from Clock, which a test can replace.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class TimeSpan {
  public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() noexcept = default;
    constexpr explicit TimeSpan(std::int64_t ticks) noexcept : ticks_(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds) noexcept : TimeSpan(0, hours, minutes, seconds) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0) noexcept
        : ticks_(days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute +
                 seconds * kTicksPerSecond + milliseconds * kTicksPerMillisecond) {}

    // Rounded to the nearest tick; out-of-range values saturate.
    static TimeSpan FromDays(double days) noexcept { return FromUnits(days, kTicksPerDay); }
    static TimeSpan FromHours(double hours) noexcept { return FromUnits(hours, kTicksPerHour); }
    static TimeSpan FromMinutes(double minutes) noexcept { return FromUnits(minutes, kTicksPerMinute); }
    static TimeSpan FromSeconds(double seconds) noexcept { return FromUnits(seconds, kTicksPerSecond); }
    static TimeSpan FromMilliseconds(double ms) noexcept { return FromUnits(ms, kTicksPerMillisecond); }
    static constexpr TimeSpan Zero() noexcept { return TimeSpan(); }
    static constexpr TimeSpan MaxValue() noexcept { return TimeSpan(INT64_MAX); }
    static constexpr TimeSpan MinValue() noexcept { return TimeSpan(INT64_MIN); }

    constexpr std::int64_t Ticks() const noexcept { return ticks_; }
    // Components, truncated toward zero (all negative for a negative span).
    constexpr int Days() const noexcept { return static_cast<int>(ticks_ / kTicksPerDay); }
    constexpr int Hours() const noexcept { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    constexpr int Minutes() const noexcept { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    constexpr int Seconds() const noexcept { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    constexpr int Milliseconds() const noexcept {
        return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000);
    }
    constexpr double TotalDays() const noexcept { return static_cast<double>(ticks_) / kTicksPerDay; }
    constexpr double TotalHours() const noexcept { return static_cast<double>(ticks_) / kTicksPerHour; }
    constexpr double TotalMinutes() const noexcept { return static_cast<double>(ticks_) / kTicksPerMinute; }
    constexpr double TotalSeconds() const noexcept { return static_cast<double>(ticks_) / kTicksPerSecond; }
    constexpr double TotalMilliseconds() const noexcept {
        return static_cast<double>(ticks_) / kTicksPerMillisecond;
    }
    constexpr TimeSpan Duration() const noexcept { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }

    constexpr TimeSpan operator-() const noexcept { return TimeSpan(-ticks_); }
    constexpr TimeSpan operator+(TimeSpan other) const noexcept { return TimeSpan(ticks_ + other.ticks_); }
    constexpr TimeSpan operator-(TimeSpan other) const noexcept { return TimeSpan(ticks_ - other.ticks_); }
    constexpr TimeSpan& operator+=(TimeSpan other) noexcept {
        ticks_ += other.ticks_;
        return *this;
    }
    constexpr TimeSpan& operator-=(TimeSpan other) noexcept {
        ticks_ -= other.ticks_;
        return *this;
    }
    constexpr auto operator<=>(const TimeSpan&) const noexcept = default;

    // "[-][d.]hh:mm:ss[.fffffff]".
    std::string ToString() const;
    // Pattern letters d, h/hh, m/mm, s/ss, f.../F... (components as above, shown without sign);
    // quoted text and \x are literal, as is any other character.
    std::string Format(std::string_view pattern) const;

  private:
    static TimeSpan FromUnits(double value, std::int64_t ticksPerUnit) noexcept;
    std::int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
  public:
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    // 0001-01-01 00:00:00, unspecified.
    constexpr DateTime() noexcept = default;
    // Throws std::out_of_range outside 0 .. kMaxTicks.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Throws std::out_of_range for a date or time that does not exist.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
        : DateTime(year, month, day, hour, minute, second, 0, kind) {}

    static constexpr DateTime MinValue() noexcept { return DateTime(); }
    static DateTime MaxValue() noexcept { return DateTime(kMaxTicks); }
    // The host clock's time, as UTC, as local time, and local midnight of today.
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime Today();
    // Milliseconds since 1970-01-01 00:00:00, with no zone conversion either way.
    static DateTime FromUnixMilliseconds(std::int64_t milliseconds, DateTimeKind kind = DateTimeKind::Utc);
    std::int64_t ToUnixMilliseconds() const noexcept;

    static bool IsLeapYear(int year) noexcept;
    static int DaysInMonth(int year, int month);  // throws std::out_of_range for a bad month

    constexpr std::int64_t Ticks() const noexcept { return ticks_; }
    constexpr DateTimeKind Kind() const noexcept { return kind_; }
    int Year() const noexcept;
    int Month() const noexcept;
    int Day() const noexcept;
    int Hour() const noexcept { return static_cast<int>(ticks_ / TimeSpan::kTicksPerHour % 24); }
    int Minute() const noexcept { return static_cast<int>(ticks_ / TimeSpan::kTicksPerMinute % 60); }
    int Second() const noexcept { return static_cast<int>(ticks_ / TimeSpan::kTicksPerSecond % 60); }
    int Millisecond() const noexcept {
        return static_cast<int>(ticks_ / TimeSpan::kTicksPerMillisecond % 1000);
    }
    int DayOfWeek() const noexcept;  // 0 is Sunday
    int DayOfYear() const noexcept;  // 1-based
    DateTime Date() const noexcept { return Raw(ticks_ - ticks_ % TimeSpan::kTicksPerDay, kind_); }
    TimeSpan TimeOfDay() const noexcept { return TimeSpan(ticks_ % TimeSpan::kTicksPerDay); }
    DateTime SpecifyKind(DateTimeKind kind) const noexcept { return Raw(ticks_, kind); }

    // Arithmetic keeps the kind and throws std::out_of_range past either end.
    DateTime Add(TimeSpan span) const;
    DateTime AddDays(double days) const { return Add(TimeSpan::FromDays(days)); }
    DateTime AddHours(double hours) const { return Add(TimeSpan::FromHours(hours)); }
    DateTime AddMinutes(double minutes) const { return Add(TimeSpan::FromMinutes(minutes)); }
    DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }
    DateTime AddMilliseconds(double ms) const { return Add(TimeSpan::FromMilliseconds(ms)); }
    DateTime AddTicks(std::int64_t ticks) const { return Add(TimeSpan(ticks)); }
    // The day is clamped to the new month's length (Jan 31 + 1 month is Feb 28 or 29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const { return AddMonths(years * 12); }
    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    TimeSpan operator-(DateTime other) const noexcept { return TimeSpan(ticks_ - other.ticks_); }

    // Compared by ticks alone, whatever the kinds.
    friend bool operator==(DateTime a, DateTime b) noexcept { return a.ticks_ == b.ticks_; }
    friend auto operator<=>(DateTime a, DateTime b) noexcept { return a.ticks_ <=> b.ticks_; }

    // Through the device's zone. A UTC value is unchanged by ToUniversalTime and a local one by
    // ToLocalTime; an unspecified one is taken as the other kind. Results clamp to the range.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    // The zone's offset from UTC at this moment (local and unspecified values are local times).
    TimeSpan UtcOffset() const;

    // "MM/dd/yyyy HH:mm:ss".
    std::string ToString() const { return Format("G"); }
    // A pattern of letters, or one of the standard one-letter forms: "o"/"O" (round trip), "s"
    // (sortable), "u" (universal sortable), "d" (MM/dd/yyyy), "D", "t", "T", "g", "G", "f", "F".
    std::string Format(std::string_view pattern) const;

    // Reads `text` laid out exactly as `pattern`. A zone in the text ("Z", "+09:00") gives a UTC
    // value, or a local one when an offset other than UTC is given (converted to this device's
    // zone); without one the value gets `assumed`. None when the text does not fit.
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern,
                                              DateTimeKind assumed = DateTimeKind::Unspecified);
    // Reads the common layouts: ISO 8601 (with "T" or a space, optional fraction and zone),
    // "M/d/yyyy H:mm:ss" (optionally with AM/PM), "yyyy/M/d H:mm:ss", and each of those as a date
    // alone; surrounding blanks are ignored.
    static std::optional<DateTime> Parse(std::string_view text,
                                         DateTimeKind assumed = DateTimeKind::Unspecified);

  private:
    static constexpr DateTime Raw(std::int64_t ticks, DateTimeKind kind) noexcept {
        DateTime value;
        value.ticks_ = ticks;
        value.kind_ = kind;
        return value;
    }
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// The host's clocks. Everything that reads the wall clock or a stopwatch goes through here, so a
// test can put a fake in place.
class Clock {
  public:
    struct Source {
        std::function<std::int64_t()> utcTicks;  // ticks of DateTime, UTC
        std::function<double()> monotonicSeconds;
    };
    static DateTime UtcNow();
    static double MonotonicSeconds();

    // Replaces the source while it lives (empty members keep the system's). Not for use while
    // other threads read the clock.
    class Override {
      public:
        explicit Override(Source source);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

      private:
        Source previous_;
    };
};

// Measures elapsed time on Clock's monotonic clock.
class Stopwatch {
  public:
    static Stopwatch StartNew() {
        Stopwatch watch;
        watch.Start();
        return watch;
    }
    void Start();
    void Stop();
    void Reset() noexcept {
        elapsed_ = 0;
        running_ = false;
    }
    void Restart() {
        Reset();
        Start();
    }
    bool IsRunning() const noexcept { return running_; }
    TimeSpan Elapsed() const { return TimeSpan::FromSeconds(ElapsedSeconds()); }
    std::int64_t ElapsedMilliseconds() const;
    double ElapsedSeconds() const;

  private:
    double elapsed_ = 0;
    double startedAt_ = 0;
    bool running_ = false;
};

}  // namespace host
