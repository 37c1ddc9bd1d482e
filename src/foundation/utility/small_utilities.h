#pragma once
// Small helpers: CSV rows, a list that keeps only its newest entries, a seeded linear congruential
// random, a daily-reward calendar and a staged switch that turns a feature on per device.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// One CSV line: fields separated by commas, a field with a quote or a comma in quotes with its
// quotes doubled, line feeds as backslash-n.
struct CsvRow {
    std::vector<std::string> fields;
    std::string lineText;
};

class CsvFileReader {
  public:
    explicit CsvFileReader(std::istream& in) : in_(in) {}
    // False at the end or at an empty line, leaving the row as it was.
    bool ReadRow(CsvRow& row);

  private:
    std::istream& in_;
};

class CsvFileWriter {
  public:
    explicit CsvFileWriter(std::ostream& out) : out_(out) {}
    void WriteRow(CsvRow& row);

  private:
    std::ostream& out_;
};

// Keeps at most `maxCount` entries, dropping the oldest.
template <class T>
class CircularQuene {
  public:
    explicit CircularQuene(std::size_t maxCount) : count_(maxCount) {}
    void Add(T value) {
        items_.push_back(std::move(value));
        if (items_.size() > count_) items_.erase(items_.begin());
    }
    std::size_t MaxCount() const noexcept { return count_; }
    // Removes nothing; the next Add trims.
    void SetMaxCount(std::size_t count) noexcept { count_ = count; }
    // The newest entry; throws std::out_of_range when empty.
    T Pop() {
        if (items_.empty()) throw std::out_of_range("Pop of an empty queue");
        T last = std::move(items_.back());
        items_.pop_back();
        return last;
    }
    const std::vector<T>& Items() const noexcept { return items_; }
    std::size_t Size() const noexcept { return items_.size(); }

  private:
    std::size_t count_;
    std::vector<T> items_;
};

// seed = seed * 214013 + 2531011, 15 bits out; MSRandom(1) draws 41 first.
class MSRandom {
  public:
    MSRandom();  // seeded from the clock
    explicit MSRandom(std::int64_t seed) : seed_(static_cast<std::uint64_t>(seed)) {}
    int Next();
    int Next(int max);
    int Next(int min, int max);

  private:
    std::uint64_t seed_;
};

// A calendar of `limit` reward days in stored preferences.
class DailyReward {
  public:
    enum class TimeType { Hour24 = 0, Day1 = 1 };
    static constexpr const char* kDateTimeKey = "QuenlithDailyRewardDateTime";
    static constexpr const char* kDayKeyPrefix = "QuenlithDailyReward";

    bool isRepeatDailyReward = false;
    bool isProgressive = false;
    TimeType timeType = TimeType::Hour24;
    int limit = 7;

    bool IsRewardDay() const;
    // 1-based; -1 when the calendar is used up.
    int GetRewardDay() const;
    void MarkTodayReward() const;
    void ResetRewardDays() const;
    bool HasRecivedReward(int rewardDay) const;
};

// Turns feature `id` on for each device on a day of its own within `days` of the first call.
bool IsIncrementalUpdateActive(const std::string& id, int days);

}  // namespace foundation
