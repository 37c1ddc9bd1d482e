/*
 * Reads and writes CSV rows, draws repeatable random numbers, and keeps a daily-reward calendar
 * and a staged feature switch in stored preferences. The reward methods hold no progress in the
 * object: they rebuild it from one stored claim time and one flag per day. GetRewardDay asserts
 * IsRewardDay, and MarkTodayReward asks GetRewardDay before it writes. The switch stores a start
 * date on its first call, and later calls compare against that date.
 */
#include "foundation/utility/small_utilities.h"

#include <fmt/format.h>

#include <numeric>
#include <stdexcept>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/date_time.h"

namespace foundation {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so doubling a quote does not find its own output
    // and loop for ever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::optional<host::DateTime> StoredClaim() {
    return host::DateTime::ParseExact(StringPlayerPrefs{DailyReward::kDateTimeKey}.Get(),
                                      "yyyy/MM/dd HH:mm:ss");
}

}  // namespace

bool CsvFileReader::ReadRow(CsvRow& row) {
    std::string line;
    if (!std::getline(in_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    row.lineText = line;
    if (line.empty()) return false;
    ReplaceAll(line, "\\n", "\n");

    std::size_t pos = 0, index = 0;
    while (pos < line.size()) {
        std::string field;
        std::size_t end = pos;
        if (line[pos] == '"') {
            std::size_t at = pos + 1;
            while (at < line.size()) {
                if (line[at] == '"') {
                    // Two quotes in a row stand for one: "a,""b""" reads as a,"b" and the comma
                    // inside does not split the field.
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    break;  // the closing quote
                }
                field += line[at++];
            }
            end = at;
        } else {
            end = line.find(',', pos);
            if (end == std::string::npos) end = line.size();
            field = line.substr(pos, end - pos);
        }
        if (index < row.fields.size()) {
            row.fields[index] = std::move(field);
        } else {
            row.fields.push_back(std::move(field));
        }
        ++index;
        const auto comma = line.find(',', end);
        pos = comma == std::string::npos ? line.size() : comma + 1;
    }
    row.fields.resize(index);
    return index > 0;
}

void CsvFileWriter::WriteRow(CsvRow& row) {
    std::string line;
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        if (i > 0) line += ',';
        const auto& field = row.fields[i];
        if (field.find_first_of("\",") != std::string::npos) {
            std::string quoted = field;
            ReplaceAll(quoted, "\"", "\"\"");
            line += '"' + quoted + '"';
        } else {
            line += field;
        }
    }
    // Done over the joined line, so a row takes one line of output and a field with just a line
    // feed needs no quotes.
    ReplaceAll(line, "\n", "\\n");
    row.lineText = line;
    out_ << line << '\n';
}

MSRandom::MSRandom() {
    const auto epoch = host::DateTime(1970, 1, 1, 0, 0, 0, host::DateTimeKind::Utc).ToLocalTime();
    seed_ =
        static_cast<std::uint64_t>(static_cast<std::int64_t>((host::DateTime::Now() - epoch).TotalSeconds()));
}

int MSRandom::Next() {
    seed_ = seed_ * 214013u + 2531011u;
    // Bits 16 to 30 of the state come out, so the result lies in 0 to 32767, and the state's
    // higher bits have no effect on it.
    return static_cast<int>((seed_ >> 16) & 0x7FFF);
}

int MSRandom::Next(int max) {
    const int r = Next();
    return max == 0 ? r : r % max;
}

int MSRandom::Next(int min, int max) {
    Debugger::Assert(max >= min, "Quenlith.MSRandom - Min can not be larget than the Max.");
    // Returns without drawing, so the sequence does not advance. Otherwise max is exclusive: a
    // draw of 41 with min 5 and max 8 gives 5 + 41 % 3 = 7.
    if (min == max) return min;
    const int r = Next();
    return min + r % (max - min);
}

bool DailyReward::IsRewardDay() const {
    const auto claim = StoredClaim();
    if (!claim) return true;
    const auto now = host::DateTime::Now();
    // More than 24 hours must have passed here, while Day1 needs just another calendar date: a
    // claim at 23:00 opens again at midnight.
    if (timeType == TimeType::Hour24) return claim->AddDays(1) < now;
    return claim->Date() != now.Date();
}

int DailyReward::GetRewardDay() const {
    Debugger::Assert(IsRewardDay(), "DailyReward.GetRewardDay : IsRewardDay false");
    if (isProgressive) {
        for (int day = 1; day <= limit; ++day) {
            if (!HasRecivedReward(day)) return day;
        }
        if (!isRepeatDailyReward) return -1;
        // Asking for the day can clear the stored flags: once days 1 to limit are taken, a
        // repeating calendar starts over at day 1.
        ResetRewardDays();
        return 1;
    }
    const auto claim = StoredClaim();
    if (!claim) return 1;
    int highest = -1;
    for (int day = 1; day <= limit; ++day) {
        if (HasRecivedReward(day)) highest = day;
    }
    // Missed days count too: with day 3 the highest taken and 2 days elapsed the answer is 5, and
    // a result past limit ends or restarts the calendar.
    const int elapsed = (host::DateTime::Now() - *claim).Days();
    if (highest + elapsed <= limit) return highest + elapsed;
    if (!isRepeatDailyReward) return -1;
    ResetRewardDays();
    return 1;
}

void DailyReward::MarkTodayReward() const {
    // Must come before the claim time is written, since GetRewardDay checks and measures from the
    // previous claim.
    const int day = GetRewardDay();
    IntPlayerPrefs{fmt::format("{}{}", kDayKeyPrefix, day)}.Set(1);
    StringPlayerPrefs{kDateTimeKey}.Set(host::DateTime::Now().Format("yyyy/MM/dd HH:mm:ss"));
    StoredPreferences().Save();
}

void DailyReward::ResetRewardDays() const {
    for (int day = 1; day <= limit; ++day) {
        IntPlayerPrefs{fmt::format("{}{}", kDayKeyPrefix, day)}.Set(0);
        StoredPreferences().Save();
    }
}

bool DailyReward::HasRecivedReward(int rewardDay) const {
    return IntPlayerPrefs{fmt::format("{}{}", kDayKeyPrefix, rewardDay)}.Get(0) > 0;
}

bool IsIncrementalUpdateActive(const std::string& id, int days) {
    auto& prefs = StoredPreferences();
    if (!prefs.HasKey(id)) {
        auto start = host::DateTime::Now();
        const auto installed =
            host::DateTime::ParseExact(prefs.GetString("installed"), "yyyy-MM-dd HH:mm:ss");
        if (installed && installed->Date() != host::DateTime::UtcNow().Date()) {
            const auto& vid = Profile::Instance().VID();
            const int sum = std::accumulate(vid.begin(), vid.end(), 0, [](int total, char c) {
                return total + static_cast<unsigned char>(c);
            });
            // The byte sum of VID spreads devices over the period yet gives the same VID the same
            // offset: a sum of 131 with days 7 gives 131 % 7 = 5 days. Zero days uses the sum
            // itself, which avoids a division by zero.
            const int offset = days == -1 ? 0 : days == 0 ? sum : sum % days;
            start = start.AddDays(offset);
        }
        prefs.SetString(id, start.ToString());
    }
    const auto stored = host::DateTime::Parse(prefs.GetString(id));
    if (!stored) return false;
    return (stored->Date() - host::DateTime::UtcNow().Date()).TotalDays() < 1;
}

}  // namespace foundation
