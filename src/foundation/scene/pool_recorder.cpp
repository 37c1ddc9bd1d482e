/*
 * Records how many pooled items exist or are in use, and turns that into warm-up counts for a
 * later run. The detailed recorder appends a dated pair of counts for an event, while the simple
 * one keeps a running count with its extremes. Either way WriteProfile writes a CSV table and then
 * a JSON summary through PoolRecordManager. ReadLatestSummary loads the newest summary of the
 * current day, so it needs a profile written that same day.
 */
#include "foundation/scene/pool_recorder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "foundation/diagnostics/debugger.h"
#include "host/core/json.h"
#include "host/core/preferences.h"

namespace foundation {

// ---- detailed recorder

std::vector<PoolRecorder::Record>* PoolRecorder::Series(const std::string& itemName) {
    // A linear search over a vector of pairs, which keeps the items in the order they were first
    // seen. The pointer is good only until a new name is added, since the vector may then move its
    // elements.
    for (auto& [name, series] : recordsDictionary) {
        if (name == itemName) return &series;
    }
    return nullptr;
}

std::vector<PoolRecorder::Record>& PoolRecorder::AddSeries(const std::string& itemName) {
    if (auto* series = Series(itemName)) return *series;
    return recordsDictionary.emplace_back(itemName, std::vector<Record>{}).second;
}

// Adds one inactive item to the latest counts, so the total grows by one. For a known item,
// getting and abandoning only move one between the two counts: {0, 1} becomes {1, 0} on a get and
// {0, 1} again on an abandon.
void PoolRecorder::OnInstantiate(const std::string& itemName, InstantiateReason) {
    auto& series = AddSeries(itemName);
    const Record last = series.empty() ? Record{} : series.back();
    series.push_back({last.activeCount, last.inactiveCount + 1, host::DateTime::Now()});
}

// An item must have been instantiated before it is taken; without a record there are no counts to
// continue from, so nothing is appended.
void PoolRecorder::OnGetItem(const std::string& itemName) {
    auto* series = Series(itemName);
    if (!series) {
        Debugger::Assert(false, "item이 없습니다. " + itemName);
        return;
    }
    if (series->empty()) {
        Debugger::Assert(false, "OnInstantiate이 되지 않았습니다! " + itemName);
        return;
    }
    const Record last = series->back();
    Debugger::Assert(last.inactiveCount > 0, "IsPrepared 상태의 아이템이 없습니다! " + itemName);
    series->push_back({last.activeCount + 1, last.inactiveCount - 1, host::DateTime::Now()});
}

void PoolRecorder::OnAbandon(const std::string& itemName) {
    auto* series = Series(itemName);
    if (!series || series->empty()) {
        AddSeries(itemName).push_back({0, -1, host::DateTime::Now()});
        return;
    }
    const Record last = series->back();
    series->push_back({last.activeCount - 1, last.inactiveCount + 1, host::DateTime::Now()});
}

// Appends a zero record instead of erasing the series, so earlier peaks still count in WarmUpList.
// One timestamp is shared by all items.
void PoolRecorder::OnClearPool() {
    const auto now = host::DateTime::Now();
    for (auto& [name, series] : recordsDictionary)
        series.push_back({0, 0, now});
}

namespace {
struct DatedRecord {
    const std::string* itemName;
    const PoolRecorder::Record* record;
};

// Merges the series into one timeline. The entries point into the recorder's own data, so they
// must be used before anything else is recorded.
std::vector<DatedRecord> ByDate(
    const std::vector<std::pair<std::string, std::vector<PoolRecorder::Record>>>& map) {
    std::vector<DatedRecord> all;
    for (const auto& [name, series] : map) {
        for (const auto& record : series)
            all.push_back({&name, &record});
    }
    // Stable, because records can share a timestamp: those of one item then stay in the order they
    // were appended.
    std::stable_sort(all.begin(), all.end(), [](const DatedRecord& a, const DatedRecord& b) {
        return a.record->date < b.record->date;
    });
    return all;
}
}  // namespace

std::string PoolRecorder::ProfileText() const {
    std::string text = "date,itemName,activeCount,inactiveCount\n";
    for (const auto& [name, record] : ByDate(recordsDictionary)) {
        text += fmt::format("{},{},{},{}\n", record->date.Format("hh:mm:ss"), *name, record->activeCount,
                            record->inactiveCount);
    }
    return text;
}

// Takes the highest total of active and inactive items that each name reached at one time. Records
// {0, 1}, {0, 2}, {1, 1}, {0, 0} have totals 1, 2, 2, 0 and give a count of 2. Names come out in
// order of their first record.
std::vector<WarmUpInfo> PoolRecorder::WarmUpList() const {
    std::vector<WarmUpInfo> list;
    for (const auto& [name, record] : ByDate(recordsDictionary)) {
        auto it =
            std::find_if(list.begin(), list.end(), [&](const WarmUpInfo& i) { return i.itemName == *name; });
        const int total = record->activeCount + record->inactiveCount;
        if (it == list.end())
            list.push_back({*name, total});
        else
            it->count = std::max(it->count, total);
    }
    return list;
}

// The table goes first; if writing it throws, no summary is written.
void PoolRecorder::WriteProfile() {
    PoolRecordManager::WriteRecord(PoolRecordManager::kDeepProfilePrefix, ProfileText());
    PoolRecordManager::WriteSummary(WarmUpList());
}

// ---- simple recorder

PoolSimpleRecorder::Record& PoolSimpleRecorder::Of(const std::string& itemName) {
    for (auto& [name, record] : recordsDictionary) {
        if (name == itemName) return record;
    }
    return recordsDictionary.emplace_back(itemName, Record{}).second;
}

void PoolSimpleRecorder::OnGetItem(const std::string& itemName) {
    Record& record = Of(itemName);
    record.SetCount(record.count + 1);
}

void PoolSimpleRecorder::OnAbandon(const std::string& itemName) {
    Record& record = Of(itemName);
    record.SetCount(record.count - 1);
}

std::string PoolSimpleRecorder::ProfileText() const {
    std::string text = "itemName,minTotal,maxTotal\n";
    for (const auto& [name, record] : recordsDictionary)
        text += fmt::format("{},{},{}\n", name, record.min, record.max);
    return text;
}

std::vector<WarmUpInfo> PoolSimpleRecorder::WarmUpList() const {
    std::vector<WarmUpInfo> list;
    for (const auto& [name, record] : recordsDictionary) {
        // An item whose count never rose above zero needs no warming up and is left out.
        if (record.max > 0) list.push_back({name, record.max});
    }
    return list;
}

void PoolSimpleRecorder::WriteProfile() {
    PoolRecordManager::WriteRecord(PoolRecordManager::kSimpleProfilePrefix, ProfileText());
    PoolRecordManager::WriteSummary(WarmUpList());
}

// ---- files

std::filesystem::path PoolRecordManager::GetPath(std::string_view prefix, int index) {
    const std::string day = host::DateTime::Now().Format("yyyyMMdd");
    const std::string file =
        index < 1 ? fmt::format("{}_{}.csv", prefix, day) : fmt::format("{}_{}_{}.csv", prefix, day, index);
    return host::DataFolder() / file;
}

std::filesystem::path PoolRecordManager::WriteRecord(std::string_view prefix, std::string_view content) {
    int index = 0;
    // Takes the first free index, so a second profile on the same day does not replace the first.
    while (std::filesystem::exists(GetPath(prefix, index)))
        ++index;
    const auto path = GetPath(prefix, index);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Also catches a file that could not be opened, since the stream is then already in a failed
    // state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::string PoolRecordManager::SummaryText(const std::vector<WarmUpInfo>& warmUpInfos) {
    auto list = host::json::Value::MakeArray();
    for (const auto& info : warmUpInfos) {
        auto item = host::json::Value::MakeObject();
        item.Insert("itemName", info.itemName);
        item.Insert("count", info.count);
        list.PushBack(std::move(item));
    }
    return host::json::Dump(list, 2);
}

// Reads back what SummaryText writes, so the keys itemName and count must stay the same in both.
// Text that is not JSON, or whose top level is not an array, throws.
std::vector<WarmUpInfo> PoolRecordManager::ParseSummary(std::string_view text) {
    const auto value = host::json::ParseOrThrow(text);
    if (!value.IsArray()) throw std::runtime_error("a warm-up list is a JSON array");
    std::vector<WarmUpInfo> list;
    for (const auto& item : value.Items())
        list.push_back({item["itemName"].AsString(), static_cast<int>(item["count"].AsInt())});
    return list;
}

std::filesystem::path PoolRecordManager::WriteSummary(const std::vector<WarmUpInfo>& warmUpInfos) {
    return WriteRecord(kSummaryPrefix, SummaryText(warmUpInfos));
}

std::vector<WarmUpInfo> PoolRecordManager::ReadLatestSummary() {
    int last = -1;
    // Stops at the first missing index, as WriteRecord does. With files 0, 1 and 2 the result is
    // 2; if 1 is deleted, the search ends at 0 and the next summary fills the gap.
    while (std::filesystem::exists(GetPath(kSummaryPrefix, last + 1)))
        ++last;
    if (last < 0) {
        Debugger::Assert(false, "생성된 프로파일이 하나도 없습니다. 레코더를 먼저 실행해주세요.");
        // An empty list is not returned here, so a caller can tell a missing summary from one
        // without items.
        throw std::runtime_error("no warm-up list of today: " + GetPath(kSummaryPrefix, 0).string());
    }
    std::ifstream in(GetPath(kSummaryPrefix, last), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return ParseSummary(text.str());
}

}  // namespace foundation
