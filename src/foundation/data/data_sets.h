#pragma once
// Which variant of the shipped content (data set) this player uses: a stable split of devices
// into weighted buckets by their vendor id, a set picked by hand in the developer tools, or the
// set an existing player had before an update. Subscribers of IDataSetChanged hear every change.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/subjects.h"

namespace foundation {

struct DataSet {
    std::string postfix;
    std::int32_t portion = 0;
    bool isLevelSet = false;
    template <class V>
    void Fields(V& v) {
        v("postfix", postfix);
        v("portion", portion);
        v("isLevelSet", isLevelSet);
    }
};

struct DataSetHandler {
    std::vector<DataSet> dataSets;
    bool isNewUserOnly = false;
    bool willUpdateUserGoMaster = false;
    template <class V>
    void Fields(V& v) {
        v("dataSets", dataSets);
        v("isNewUserOnly", isNewUserOnly);
        v("willUpdateUserGoMaster", willUpdateUserGoMaster);
    }
    // One master level set of portion 100, for new players only.
    static DataSetHandler Default();
};

struct IDataSetChanged : virtual ISubjectEvent {
    virtual void OnDataSetChanged(const DataSet& dataSet) = 0;
};

// The device's stable bucket: the first four bytes of the MD5 of its vendor id, read as a
// little-endian signed number, made non-negative and reduced modulo `max` (unreduced for 0).
std::int32_t GetUniqueIndex(std::int32_t max);

class DataSetManager {
  public:
    static constexpr std::string_view kMasterSetName = "MASTER";
    static constexpr std::string_view kResourceName = "datasetmanager";
    static constexpr const char* kManualSetKey = "DataSet_ManualSet";
    static constexpr const char* kPreviousSetKey = "DataSet_PreviousSet";

    static DataSetManager& Instance();

    // The set in use after a hand-picked set or the old-player rule is applied.
    std::string GetPostfix();
    // The set in use, by the hash split on first use.
    const DataSet& CurrentSet();
    void CalculateDataSet();

    std::string ManualPostfix() const;
    // Stores the empty text for a blank value or one that names no set.
    void SetManualPostfix(const std::string& postfix);

    const DataSetHandler& Handler();
    // Uses `handler` in place of the content's table from now on (tests).
    void UseHandler(DataSetHandler handler) {
        handler_ = std::move(handler);
        current_.reset();
    }
    const std::vector<DataSet>& Sets() { return Handler().dataSets; }
    std::vector<std::string> Postfixes();

    // Developer tools: move on and keep the new set as hand-picked. False, with nothing changed,
    // when the current set is not among the candidates or the index is out of range.
    bool ChangeToNextDataSet(bool onlyLevelSet = false);
    bool ChangeToDataSetIndex(int index);
    void SetDataSet(std::size_t index);

    bool IsOldPlayer();
    std::string CheckOldPlayerCondition();

    SubjectManager subject;

  private:
    std::optional<std::size_t> Find(std::string_view postfix);
    std::size_t MasterIndex();

    std::optional<DataSetHandler> handler_;
    std::optional<std::size_t> current_;
};

}  // namespace foundation
