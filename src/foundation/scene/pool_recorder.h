#pragma once
// Recording how the asset pool is used, to size it from real play: a detailed recorder keeps a
// time series of active and inactive instances per item, a simple one the lowest and highest
// number of items out. Each writes a profile and a warm-up list into the app's data folder, under
// numbered files of the day that are never overwritten. Profiling tools drive WriteProfile; the
// game itself does not.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/scene/asset_pool.h"
#include "host/core/date_time.h"

namespace foundation {

class PoolRecorder : public SubjectListener<IPoolEvent>, public IPoolRecorder {
  public:
    struct Record {
        int activeCount = 0;
        int inactiveCount = 0;
        host::DateTime date;
    };

    void WriteProfile() override;
    void OnInstantiate(const std::string& itemName, InstantiateReason reason) override;
    void OnGetItem(const std::string& itemName) override;
    void OnAbandon(const std::string& itemName) override;
    void OnClearPool() override;

    // By item name as the pool reports it (letter case matters), in order of first appearance.
    std::vector<std::pair<std::string, std::vector<Record>>> recordsDictionary;

    // The profile text and the warm-up list that WriteProfile writes.
    std::string ProfileText() const;
    std::vector<WarmUpInfo> WarmUpList() const;

  private:
    std::vector<Record>* Series(const std::string& itemName);
    std::vector<Record>& AddSeries(const std::string& itemName);
};

class PoolSimpleRecorder : public SubjectListener<IPoolEvent>, public IPoolRecorder {
  public:
    struct Record {
        int count = 0;  // items out
        int max = 0;
        int min = 0;
        void SetCount(int value) {
            count = value;
            max = std::max(max, value);
            min = std::min(min, value);
        }
    };

    void WriteProfile() override;
    void OnInstantiate(const std::string&, InstantiateReason) override {}
    void OnGetItem(const std::string& itemName) override;
    void OnAbandon(const std::string& itemName) override;
    void OnClearPool() override {}

    std::vector<std::pair<std::string, Record>> recordsDictionary;

    std::string ProfileText() const;
    std::vector<WarmUpInfo> WarmUpList() const;

  private:
    Record& Of(const std::string& itemName);
};

class PoolRecordManager {
  public:
    static constexpr std::string_view kSummaryPrefix = "pool_warmup_info";
    static constexpr std::string_view kDeepProfilePrefix = "pool_deep_profile";
    static constexpr std::string_view kSimpleProfilePrefix = "pool_simple_profile";

    // "<folder>/<prefix>_<yyyyMMdd>.csv" for index 0, "..._<index>.csv" after; today is local.
    static std::filesystem::path GetPath(std::string_view prefix, int index);
    // Writes to the first index whose file does not exist yet. Throws std::runtime_error when the
    // file cannot be written.
    static std::filesystem::path WriteRecord(std::string_view prefix, std::string_view content);
    static std::filesystem::path WriteSummary(const std::vector<WarmUpInfo>& warmUpInfos);
    // Today's newest warm-up list, at the last index before the first gap. Throws
    // std::runtime_error when there is none or it does not read as a list.
    static std::vector<WarmUpInfo> ReadLatestSummary();
    // Reads the newest list and hands it to the pool, which keeps it only in authoring tools.
    static void ApplyLatestWarmUpInfo() { Pool::SetWarmUpInfosEditorOnly(ReadLatestSummary()); }
    static std::string SummaryText(const std::vector<WarmUpInfo>& warmUpInfos);
    static std::vector<WarmUpInfo> ParseSummary(std::string_view text);
};

}  // namespace foundation
