// The developers' spreadsheets and the solver log, through the web app's form posts and GETs of
// the real process.

#include <httplib.h>

#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

struct Sheets {
    ServicesProcess& services;
    std::string key;

    // One web-app call: the fields form-encoded in the order given.
    json Call(const std::vector<std::pair<std::string, std::string>>& fields, int status = 200) {
        std::string body;
        for (const auto& [name, value] : fields)
            body += (body.empty() ? "" : "&") + name + "=" + httplib::detail::encode_query_param(value);
        const Answer answer = services.PostRaw(
            "/sheets/exec", body, {{"Content-Type", "application/x-www-form-urlencoded"}, {"apiKey", key}});
        EXPECT_EQ(answer.status, status) << body << " " << answer.record.dump();
        return answer.record;
    }
    json Order(const std::string& order, const std::string& sheet,
               std::vector<std::pair<std::string, std::string>> more = {}, int status = 200) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"order", order}, {"sheetId", "doc-1"}, {"sheetName", sheet}};
        fields.insert(fields.end(), more.begin(), more.end());
        return Call(fields, status);
    }
    std::string Csv(const std::string& sheet) {
        std::string raw;
        services.Get("/sheets/csv?sheetId=doc-1&sheetName=" + httplib::detail::encode_query_param(sheet), key,
                     &raw);
        return raw;
    }
};

TEST(SheetsService, ASheetIsCreatedWrittenReadAndGivenAsCsv) {
    ServicesProcess services;
    Sheets sheets{services, services.NewAccount().value("session", "")};

    EXPECT_EQ(sheets.Order("hasSheet", "night#1&x@ops")["value"], "false");
    EXPECT_EQ(sheets.Order("createSheet", "night#1&x@ops")["result"], "success");
    EXPECT_EQ(sheets.Order("hasSheet", "night#1&x@ops")["value"], "true");
    EXPECT_EQ(sheets.Order("getLastRow", "night#1&x@ops")["value"], "0");

    sheets.Order("setRow", "night#1&x@ops", {{"row", "1"}, {"col", "1"}, {"value", R"(["Level","Moves"])"}});
    sheets.Order("setRange", "night#1&x@ops",
                 {{"row", "2"}, {"col", "1"}, {"value", R"([["1","a, \"b\""],["2",null],[null,"9"]])"}});
    EXPECT_EQ(sheets.Order("getLastRow", "night#1&x@ops")["value"], "4");

    // Reads give JSON text in `value`; empty cells are null.
    const json column =
        sheets.Order("getCol", "night#1&x@ops", {{"row", "1"}, {"col", "2"}, {"height", "5"}});
    EXPECT_EQ(json::parse(column["value"].get<std::string>()),
              json::parse(R"(["Moves","a, \"b\"",null,"9",null])"));
    EXPECT_EQ(json::parse(sheets
                              .Order("getRange", "night#1&x@ops",
                                     {{"row", "3"}, {"col", "1"}, {"width", "2"}, {"height", "1"}})["value"]
                              .get<std::string>()),
              json::parse(R"([["2",null]])"));
    EXPECT_EQ(sheets.Order("getValue", "night#1&x@ops", {{"row", "4"}, {"col", "2"}})["value"], "9");
    EXPECT_EQ(
        json::parse(
            sheets.Call({{"order", "getSheetNames"}, {"sheetId", "doc-1"}})["value"].get<std::string>()),
        json::array({"night#1&x@ops"}));

    EXPECT_EQ(sheets.Csv("night#1&x@ops"), "Level,Moves\r\n1,\"a, \"\"b\"\"\"\r\n2,\r\n,9\r\n");

    // Emptying the last row moves the last filled row up; deleting the sheet takes its cells.
    sheets.Order("setRow", "night#1&x@ops", {{"row", "4"}, {"col", "1"}, {"value", R"([null,""])"}});
    EXPECT_EQ(sheets.Order("getLastRow", "night#1&x@ops")["value"], "3");
    sheets.Order("deleteSheetIfExist", "night#1&x@ops");
    sheets.Order("createSheetIfNotExist", "night#1&x@ops");
    EXPECT_EQ(sheets.Order("getLastRow", "night#1&x@ops")["value"], "0");
}

TEST(SheetsService, TheSolverLogKeepsEachReportAndGivesAGroupsLevelRowsInLevelOrder) {
    ServicesProcess services;
    const std::string key = services.NewAccount().value("session", "");
    const auto report = [&](const std::string& group, int level, const std::string& end,
                            const std::vector<std::string>& cells) {
        std::string query =
            "/log.xlg?AppId=glimmerfall&AppVersion=1.0&RunGroup=" +
            httplib::detail::encode_query_param(group) + "&LevelIndex=" + std::to_string(level) +
            "&ExecutionTime=00%3A00%3A01.5000000&EndResult=" + end + "&InitialMoveCount=20&UsedMoveCount=7";
        for (std::size_t i = 0; i < cells.size(); ++i)
            query += "&v" + std::to_string(i + 1) + "=" + httplib::detail::encode_query_param(cells[i]);
        EXPECT_EQ(services.Get(query, key).status, 200) << query;
    };
    // Two processes of one group, their levels arriving interleaved, and another group.
    report("night & day", 5, "MOVE", {"5", "1", "MOVE"});
    report("night & day", 2, "WIN", {"2", "1", "WIN"});
    report("other", 1, "WIN", {"x"});
    report("night & day", 5, "WIN", {"5", "2", "WIN"});
    report("night & day", 0, "TOTAL", {});

    std::string csv;
    EXPECT_EQ(services.Get("/log.xlg/csv?RunGroup=night%20%26%20day", key, &csv).status, 200);
    EXPECT_EQ(csv, "2,1,WIN\r\n5,1,MOVE\r\n5,2,WIN\r\n");
}

}  // namespace
