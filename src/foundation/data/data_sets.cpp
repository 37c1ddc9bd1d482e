/*
 * Picks the content variant for this device and remembers it by its index in the table of sets.
 * The table is read from a packaged JSON text and checked once; a weighted split by the vendor
 * id's hash then gives the basic choice, and GetPostfix lays a stored manual choice or the
 * old-player rule over it. A change of set passes through SetDataSet, which updates the profile
 * prefix before it notifies subscribers.
 */
#include "foundation/data/data_sets.h"

#include <algorithm>
#include <cstring>

#include "foundation/config/profile.h"
#include "foundation/data/json_record.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/log.h"
#include "host/core/resources.h"

namespace foundation {
namespace {

void ConsoleError(const std::string& message) {
    host::Log(host::LogLevel::Error, {}, message);
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

DataSetHandler DataSetHandler::Default() {
    DataSetHandler handler;
    handler.dataSets.push_back({std::string(DataSetManager::kMasterSetName), 100, true});
    handler.isNewUserOnly = true;
    return handler;
}

std::int32_t GetUniqueIndex(std::int32_t max) {
    // Computed once per run, like the vendor id it comes from.
    struct HashedVid {
        std::array<std::uint8_t, 16> digest = host::Md5(host::AsBytes(Profile::Instance().VID()));
    };
    const auto& digest = host::App::Get().Service<HashedVid>().digest;
    // The last byte is widened to unsigned first, because shifting it by 24 as an int could reach
    // the sign bit. Bytes 01 02 00 00 give 513, which is bucket 13 for a max of 100.
    const std::uint32_t bits =
        digest[0] | (digest[1] << 8) | (digest[2] << 16) | (std::uint32_t{digest[3]} << 24);
    std::int32_t value = static_cast<std::int32_t>(bits);
    // INT32_MIN is left out because its negation does not fit in 32 bits.
    if (value < 0 && value != INT32_MIN) value = -value;
    if (max == 0) return value;
    return value % max;
}

DataSetManager& DataSetManager::Instance() {
    return host::App::Get().Service<DataSetManager>();
}

const DataSetHandler& DataSetManager::Handler() {
    if (handler_) return *handler_;
    auto text = host::App::Get().Service<host::Resources>().LoadText(kResourceName);
    if (!text) {
        ConsoleError("Assets/Resources/datasetmanager.json에 파일이 없습니다.");
        // The default goes through the same parsing and checks as a shipped table, so there is one
        // path to a valid handler.
        text = ToJsonPretty(DataSetHandler::Default());
    }
    try {
        auto handler = FromJson<DataSetHandler>(*text);
        std::size_t masters = 0;
        for (auto& set : handler.dataSets) {
            if (set.postfix != kMasterSetName) continue;
            ++masters;
            if (!set.isLevelSet) {
                ConsoleError("MASTER세트는 반드시 레벨세트여야합니다! 강제로 레벨세트로 전환합니다.");
                set.isLevelSet = true;
            }
        }
        // Exactly one MASTER is required, since the fallbacks look it up by name. The throw lands
        // in the catch below, so a table with none or two is replaced whole by the default, like
        // one that does not parse.
        if (masters != 1) throw JsonError(fmt::format("{} sets named MASTER", masters));
        handler_ = std::move(handler);
    } catch (const JsonError& error) {
        ConsoleError(fmt::format("{}을 json으로 파싱하는 데 문제가 발생했습니다.\n{}", *text, error.what()));
        handler_ = DataSetHandler::Default();
    }
    return *handler_;
}

std::vector<std::string> DataSetManager::Postfixes() {
    std::vector<std::string> postfixes;
    for (const auto& set : Sets())
        postfixes.push_back(set.postfix);
    return postfixes;
}

std::optional<std::size_t> DataSetManager::Find(std::string_view postfix) {
    const auto& sets = Sets();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (sets[i].postfix == postfix) return i;
    }
    return std::nullopt;
}

std::size_t DataSetManager::MasterIndex() {
    // The 0 matters for a table given to UseHandler, which is not checked for a MASTER.
    return Find(kMasterSetName).value_or(0);
}

const DataSet& DataSetManager::CurrentSet() {
    if (!current_) CalculateDataSet();
    return Sets()[*current_];
}

void DataSetManager::CalculateDataSet() {
    const auto& sets = Sets();
    std::int32_t total = 0;
    for (const auto& set : sets)
        total += set.portion;
    const std::int32_t target = GetUniqueIndex(total);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // Each set owns the range from the previous sum up to its own. With portions 70 and 30, a
        // target of 75 fails 75 < 70, passes 75 < 100 and picks the second set; a portion of 0
        // adds no range.
        sum += sets[i].portion;
        if (target < sum) {
            SetDataSet(i);
            StoredPreferences().SetString(kPreviousSetKey, sets[i].postfix);
            return;
        }
    }
    SetDataSet(MasterIndex());
}

void DataSetManager::SetDataSet(std::size_t index) {
    current_ = index;
    // A copy, so the listeners' reference holds even if one of them replaces the table.
    const DataSet set = Sets()[index];
    Profile::Instance().SetPrefix("." + set.postfix);
    subject.Notify<IDataSetChanged>([&](IDataSetChanged& listener) { listener.OnDataSetChanged(set); });
}

std::string DataSetManager::ManualPostfix() const {
    return StoredPreferences().GetString(kManualSetKey);
}

// Only stores the choice; the set in use changes when GetPostfix next applies it.
void DataSetManager::SetManualPostfix(const std::string& postfix) {
    if (IsBlank(postfix)) {
        StoredPreferences().SetString(kManualSetKey, "");
        return;
    }
    if (!Find(postfix)) {
        host::Log(host::LogLevel::Info, {},
                  postfix + " 세트는 데이터세트들에 없습니다! 포스트픽스를 초기화합니다.");
        StoredPreferences().SetString(kManualSetKey, "");
        return;
    }
    StoredPreferences().SetString(kManualSetKey, postfix);
}

bool DataSetManager::IsOldPlayer() {
    auto& profile = Profile::Instance();
    return profile.CurrentVersion() != profile.InstallVersion();
}

// An empty result means no override. The move to MASTER is tested first and so wins over
// isNewUserOnly; a previous set that has left the table also gives empty.
std::string DataSetManager::CheckOldPlayerCondition() {
    if (!IsOldPlayer()) return {};
    if (Handler().willUpdateUserGoMaster) return std::string(kMasterSetName);
    if (Handler().isNewUserOnly || !StoredPreferences().HasKey(kPreviousSetKey)) return {};
    auto previous = StoredPreferences().GetString(kPreviousSetKey);
    return Find(previous) ? previous : std::string();
}

std::string DataSetManager::GetPostfix() {
    std::string change = ManualPostfix();
    if (!change.empty() && !Find(change)) {
        // A hand-picked set that an update removed: forget it and keep the split's set.
        StoredPreferences().SetString(kManualSetKey, "");
        change.clear();
    }
    // This has to come before CurrentSet, whose first call runs the split and may overwrite the
    // stored previous set read here.
    if (change.empty()) change = CheckOldPlayerCondition();
    if (!change.empty()) {
        // The comparison keeps repeated calls from notifying subscribers again when the set is
        // already in use.
        if (CurrentSet().postfix != change) SetDataSet(*Find(change));
    }
    return CurrentSet().postfix;
}

bool DataSetManager::ChangeToNextDataSet(bool onlyLevelSet) {
    const auto& sets = Sets();
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (!onlyLevelSet || sets[i].isLevelSet) candidates.push_back(i);
    }
    // When nothing is chosen yet, the CurrentSet call is there for its side effect of filling
    // current_.
    const std::size_t current = *(current_ ? current_ : (CurrentSet(), current_));
    const auto it = std::ranges::find(candidates, current);
    if (it == candidates.end()) {
        host::LogError("DataSetManager::ChangeToNextDataSet", "the current set {} is not a level set",
                       sets[current].postfix);
        return false;
    }
    // Wraps round at the end: with candidates 0 and 2, index 0 leads to 2 and 2 back to 0.
    const std::size_t next = it + 1 == candidates.end() ? candidates.front() : *(it + 1);
    // Stored before the listeners are told: one that calls GetPostfix would otherwise find the old
    // manual choice and switch back to it.
    StoredPreferences().SetString(kManualSetKey, sets[next].postfix);
    SetDataSet(next);
    return true;
}

bool DataSetManager::ChangeToDataSetIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= Sets().size()) {
        host::LogError("DataSetManager::ChangeToDataSetIndex", "no set at index {}", index);
        return false;
    }
    StoredPreferences().SetString(kManualSetKey, Sets()[index].postfix);
    SetDataSet(static_cast<std::size_t>(index));
    return true;
}

}  // namespace foundation
