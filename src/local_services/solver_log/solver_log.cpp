/*
 * Takes in the reports of solver runs over GET and gives a run group back as CSV. The log route
 * checks the query members, gathers the cells v1, v2 and on into one JSON array and stores it as
 * text in a single row. The CSV route picks the rows by run group, parses that array again and
 * hands the lines to the sheets module. The two routes share nothing but the table, so the array
 * of strings written by the first is the format the second relies on.
 */
#include "local_services/solver_log/solver_log.h"

#include <charconv>
#include <string>

#include "local_services/sheets/sheets.h"

namespace local_services::solver_log {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxNameLength = 200;
constexpr std::size_t kMaxValueLength = 8 << 10;

// A missing member reads as empty unless the caller forbids it. Control characters are refused
// whatever the member, so a stored cell cannot hold a line break or a tab.
std::string Text(const Json& query, const char* name, std::size_t maxLength, bool mayBeEmpty = true) {
    if (!query.contains(name)) {
        if (mayBeEmpty) return {};
        throw Failure{400, std::string(name) + " is missing"};
    }
    std::string text = core::TextMember(query, name, maxLength, mayBeEmpty);
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw Failure{400, std::string(name) + " may not hold control characters"};
    return text;
}

// The query carries numbers as text. The parse must use up the whole text, so "12a", "+5" and an
// empty value are refused, while "-3" passes; the bounds of one million either way are inclusive.
std::int64_t Number(const Json& query, const char* name) {
    const std::string text = core::TextMember(query, name, 12);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < -1000000 || value > 1000000)
        throw Failure{400, std::string(name) + " must be a whole number"};
    return value;
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE solver_log_reports (
    user_id TEXT NOT NULL,
    app_id TEXT NOT NULL,
    app_version TEXT NOT NULL,
    run_group TEXT NOT NULL,
    level_index INTEGER NOT NULL,
    execution_time TEXT NOT NULL,
    end_result TEXT NOT NULL,
    initial_move_count INTEGER NOT NULL,
    used_move_count INTEGER NOT NULL,
    cells TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX solver_log_reports_by_group ON solver_log_reports(run_group, level_index);
)";

void AddRoutes(core::Router& router) {
    router.Get(kLogPath, core::Access::Player, [](Call& call) {
        const Json& query = call.body;
        // The cells run from v1 without a gap; a cell past the last is refused, not dropped.
        Json cells = Json::array();
        // The first absent name ends the run: with v1, v2 and v4 sent, two cells are gathered and
        // v4 is left for the check below to refuse.
        for (int i = 1; i <= kMaxValues; ++i) {
            const std::string name = "v" + std::to_string(i);
            if (!query.contains(name)) break;
            cells.push_back(Text(query, name.c_str(), kMaxValueLength));
        }
        for (const auto& [name, value] : query.items()) {
            const bool isCell = name.size() > 1 && name[0] == 'v' &&
                                name.find_first_not_of("0123456789", 1) == std::string::npos;
            // The length test comes first, so std::stoi sees at most two digits and cannot
            // overflow on a long name. After two cells, "v4" fails as 4 > 2; "v65" fails even
            // after 64 cells.
            if (isCell && (name.size() > 3 || std::stoi(name.substr(1)) > static_cast<int>(cells.size())))
                throw Failure{400, "the cells must run from v1 without a gap, at most v64"};
        }
        // The remaining members are checked while this argument list is built, so a refusal there
        // leaves no row behind.
        call.db.Run(
            "INSERT INTO solver_log_reports (user_id, app_id, app_version, run_group, level_index, "
            "execution_time, end_result, initial_move_count, used_move_count, cells, created) VALUES (?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {call.userId, Text(query, "AppId", kMaxNameLength), Text(query, "AppVersion", kMaxNameLength),
             Text(query, "RunGroup", kMaxNameLength, false), Number(query, "LevelIndex"),
             Text(query, "ExecutionTime", 32), Text(query, "EndResult", kMaxNameLength, false),
             Number(query, "InitialMoveCount"), Number(query, "UsedMoveCount"), cells.dump(), call.now});
        return core::Reply{core::SuccessRecord().dump(), "application/json"};
    });

    router.Get(kCsvPath, core::Access::Player, [](Call& call) {
        const std::string group = Text(call.body, "RunGroup", kMaxNameLength, false);
        std::vector<std::vector<std::string>> rows;
        call.db.Query(
            "SELECT cells FROM solver_log_reports WHERE run_group = ? AND end_result <> 'TOTAL' ORDER BY "
            "level_index, rowid",
            {group}, [&](const core::Row& row) {
                // Each report becomes one line with as many fields as it had cells, so lines of
                // one group may differ in length.
                auto& line = rows.emplace_back();
                for (const Json& cell : Json::parse(row.Text(0)))
                    line.push_back(cell.get<std::string>());
            });
        return core::Reply{sheets::ToCsv(rows), "text/csv; charset=utf-8"};
    });
}

}  // namespace local_services::solver_log
