#pragma once
// Design tables shipped as JSON arrays of rows under "data/Deririvid/<table>": loaded on first request,
// parsed once, and shared by every caller until Reset. A row type names its table:
//
//   struct EpisodeStoryInfo { static constexpr std::string_view kTableName = "EpisodeStoryInfo"; ... };
//   auto rows = VidurudozIrideru::Instance().GetData<EpisodeStoryInfo>();

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "foundation/data/json_record.h"
#include "host/core/task.h"

namespace foundation {

template <class Row>
using TableRows = std::shared_ptr<const std::vector<Row>>;

class VidurudozIrideru {
  public:
    static constexpr std::string_view kRootDirectory = "Deririvid";

    static VidurudozIrideru& Instance();

    // The rows of Row's table; null when the table's text is the JSON literal null. A missing
    // table or text that is not an array of rows throws std::runtime_error, and the next request
    // tries again.
    template <class Row>
    TableRows<Row> GetData() {
        const auto it = tables_.find(typeid(Row));
        if (it != tables_.end()) return std::any_cast<TableRows<Row>>(it->second);
        auto rows = Parse<Row>(LoadText(Row::kTableName));
        tables_.emplace(typeid(Row), rows);
        return rows;
    }
    template <class Row>
    host::Task<TableRows<Row>> GetDataAsync() {
        return host::Task<TableRows<Row>>::FromResult(GetData<Row>());
    }
    void Reset() { tables_.clear(); }

  private:
    std::string LoadText(std::string_view table) const;
    template <class Row>
    static TableRows<Row> Parse(const std::string& text) {
        const auto json = ParseJson(text);
        if (json.IsNull()) return nullptr;
        if (!json.IsArray()) throw JsonError("a table is a JSON array of rows");
        auto rows = std::make_shared<std::vector<Row>>();
        FromJsonValue(json, *rows);
        return rows;
    }

    std::unordered_map<std::type_index, std::any> tables_;
};

// The story lines of the episodes.
struct EpisodeStoryInfo {
    static constexpr std::string_view kTableName = "EpisodeStoryInfo";
    int EpisodeIndex = 0;
    int Index = 0;
    std::string Type;
    std::string Direction;
    std::string SpriteName;
    std::string Message;
    template <class V>
    void Fields(V& v) {
        v("EpisodeIndex", EpisodeIndex);
        v("Index", Index);
        v("Type", Type);
        v("Direction", Direction);
        v("SpriteName", SpriteName);
        v("Message", Message);
    }
};

struct ChampionsLeagueLevelIndicesByTier {
    static constexpr std::string_view kTableName = "ChampionsLeagueLevelIndicesByTier";
    int tier = 0;
    std::vector<int> levelIndices;
    template <class V>
    void Fields(V& v) {
        v("tier", tier);
        v("levelIndices", levelIndices);
    }
};

struct Difficulties {
    static constexpr std::string_view kTableName = "Difficulties";
    std::vector<int> difficulty;
    template <class V>
    void Fields(V& v) {
        v("difficulty", difficulty);
    }
};

}  // namespace foundation
