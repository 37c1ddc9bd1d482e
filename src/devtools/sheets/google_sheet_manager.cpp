/*
 * Reads and writes a spreadsheet through a web app, one form-encoded POST per operation. A method
 * names its order, adds cell positions or values as form fields and hands them to Post, which
 * turns the answer into a GoogleData record. Cell contents travel as JSON text inside the form or
 * inside the record's value, so reading a range parses twice: first the record, then its value. A
 * failed HTTP exchange throws SheetRequestError, while an unreadable record comes back as none,
 * and callers have to handle both.
 */
#include "devtools/sheets/google_sheet_manager.h"

#include <fmt/format.h>

#include <charconv>

#include "foundation/config/configuration.h"
#include "foundation/data/json_record.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/http.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/request/request.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "GoogleSheetManager";
// The services' web app, when no other address is set.
constexpr const char* kServicesWebAppPath = "/sheets/exec";

// Changes ASCII letters only, independent of the locale, which is enough for comparing "true" and
// "false".
std::string LowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Number(int value) {
    return std::to_string(value);
}

// Turns a missing record into an exception, for the methods whose plain bool or int result has no
// room for none. The order's name goes into the message.
GoogleData Required(const std::optional<GoogleData>& record, const char* order) {
    if (!record) throw SheetRequestError(fmt::format("{}: the web app's answer is not its record", order));
    return *record;
}

// Keeps a cell without a value apart from a cell holding empty text; LineOf makes the same
// distinction when reading.
host::json::Value CellValue(const SheetCell& cell) {
    return cell ? host::json::Value(*cell) : host::json::Value();
}

// Converts one JSON array to cells: ["a", null, 3] becomes "a", a cell without a value, and "3".
// None means that the value was not an array, whereas an empty array gives an empty line.
std::optional<SheetLine> LineOf(const host::json::Value& array) {
    if (!array.IsArray()) return std::nullopt;
    SheetLine line;
    for (const auto& cell : array.Items()) {
        if (cell.IsNull()) {
            line.emplace_back();
        } else if (cell.IsString()) {
            line.emplace_back(cell.AsString());
        } else {
            line.emplace_back(host::json::Dump(cell));  // a number or a flag as the web app wrote it
        }
    }
    return line;
}

}  // namespace

// Static, so one switch covers every manager in the process.
bool GoogleSheetManager::logResponse = false;

// Serves rows and columns alike, since both are sent as one flat array and only the order tells
// them apart.
std::string SheetLineJson(const SheetLine& line) {
    auto array = host::json::Value::MakeArray();
    for (const auto& cell : line)
        array.PushBack(CellValue(cell));
    return host::json::Dump(array);
}

std::string SheetGridJson(const SheetGrid& grid) {
    auto rows = host::json::Value::MakeArray();
    for (const auto& line : grid) {
        auto array = host::json::Value::MakeArray();
        for (const auto& cell : line)
            array.PushBack(CellValue(cell));
        rows.PushBack(std::move(array));
    }
    return host::json::Dump(rows);
}

// None stands for empty text, text that is not JSON, or JSON that is not an array.
std::optional<SheetLine> ParseSheetLine(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const auto parsed = host::json::Parse(text);
    if (parsed.error) return std::nullopt;
    return LineOf(parsed.value);
}

// Expects an array of arrays. Rows may differ in length and are not padded, so callers must check
// a row's size before indexing it. The text "[]" gives an empty grid, not none.
std::optional<SheetGrid> ParseSheetGrid(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const auto parsed = host::json::Parse(text);
    if (parsed.error || !parsed.value.IsArray()) return std::nullopt;
    SheetGrid grid;
    for (const auto& row : parsed.value.Items()) {
        auto line = LineOf(row);
        // One row that is not an array rejects the whole grid, so a caller never gets a partial
        // grid with shifted row numbers.
        if (!line) return std::nullopt;
        grid.push_back(std::move(*line));
    }
    return grid;
}

// A configured address replaces the whole URL; otherwise the path is appended to the services'
// base address. Post asks for it on every request, so a changed setting applies from the next one.
std::string GoogleSheetManager::WebAppUrl() {
    const auto configured = foundation::Configuration::Instance().Get<std::string>("SheetWebAppUrl", "");
    if (!configured.empty()) return configured;
    return foundation::ServiceEndpoints::Instance().apiBaseUrl + kServicesWebAppPath;
}

// The fields shared by the orders that act on a named sheet. The name is appended separately
// because an initializer list would copy it instead of moving it.
GoogleSheetManager::Form GoogleSheetManager::Fields(const char* order, std::string sheetName) const {
    Form form{{"order", order}, {"sheetId", sheetId}};
    form.emplace_back("sheetName", std::move(sheetName));
    return form;
}

// The single way out to the web app. The form is taken by value so that it lives in the coroutine
// while the request is awaited. A response that is not Ok throws; an answer that cannot be read as
// a record is logged and gives none.
host::Task<std::optional<GoogleData>> GoogleSheetManager::Post(Form form) {
    host::LogInfo(kCategory, "sending request...");
    std::string order;
    std::string sheet;
    std::string body;
    for (const auto& [name, value] : form) {
        // The order and sheet name are picked out only for the error message; they are still sent
        // like the other fields.
        if (name == "order") order = value;
        if (name == "sheetName") sheet = value;
        // Names and values are escaped separately, so an "&" or "=" inside a cell cannot split the
        // form. The pairs row 2 and col 1 add "&row=2&col=1" to the fields before them.
        body += (body.empty() ? "" : "&") + platform::UrlEscape(name) + "=" + platform::UrlEscape(value);
    }
    host::HttpRequest request;
    request.method = "POST";
    request.url = WebAppUrl();
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The header is added only when there is a session key; without one the request still goes
    // out.
    if (const auto& key = platform::orlim::OrlimHelper::Instance().SessionKey(); !key.empty())
        request.headers.emplace_back("apiKey", key);
    request.SetBody(body);
    const host::HttpResponse response =
        co_await host::App::Get().Service<host::HttpClient>().Send(std::move(request));
    if (!response.Ok()) {
        throw SheetRequestError(
            fmt::format("{} of sheet \"{}\" failed: {} {}", order, sheet, response.status,
                        response.errorText.empty() ? response.Text() : response.errorText));
    }
    host::LogInfo(kCategory, "done: True");
    const std::string text = response.Text();
    // Logged before parsing, so the switch also shows answers that then fail to parse.
    if (logResponse) host::LogInfo(kCategory, "respond: {}", text);
    try {
        co_return foundation::FromJson<GoogleData>(text);
    } catch (const std::exception& error) {
        host::LogError(kCategory, "json deserialize error: {}, respond text={}", error.what(), text);
    }
    co_return std::nullopt;
}

// None covers an unreadable record, an empty value and a value that is not a JSON grid; the result
// does not tell which. A failed request throws from Post instead.
host::Task<std::optional<SheetGrid>> GoogleSheetManager::GetRange(std::string sheetName, int row, int col,
                                                                  int width, int height) {
    Form form = Fields("getRange", std::move(sheetName));
    form.insert(
        form.end(),
        {{"row", Number(row)}, {"col", Number(col)}, {"width", Number(width)}, {"height", Number(height)}});
    const auto record = co_await Post(std::move(form));
    if (!record || record->value.empty()) co_return std::nullopt;
    co_return ParseSheetGrid(record->value);
}

host::Task<std::optional<SheetLine>> GoogleSheetManager::GetRow(std::string sheetName, int row, int col,
                                                                int width) {
    Form form = Fields("getRow", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)}, {"col", Number(col)}, {"width", Number(width)}});
    const auto record = co_await Post(std::move(form));
    if (!record || record->value.empty()) co_return std::nullopt;
    co_return ParseSheetLine(record->value);
}

// The column comes back as one flat array, top to bottom, and not as a grid of one-cell rows,
// hence the line parser.
host::Task<std::optional<SheetLine>> GoogleSheetManager::GetColumn(std::string sheetName, int row, int col,
                                                                   int height) {
    Form form = Fields("getCol", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)}, {"col", Number(col)}, {"height", Number(height)}});
    const auto record = co_await Post(std::move(form));
    if (!record || record->value.empty()) co_return std::nullopt;
    co_return ParseSheetLine(record->value);
}

// Only the top-left cell is sent as a position; the extent follows from the grid itself. The
// returned record is handed on unchecked, so a caller has to look at it to notice a none.
host::Task<std::optional<GoogleData>> GoogleSheetManager::SetRange(std::string sheetName, int row, int col,
                                                                   SheetGrid values) {
    Form form = Fields("setRange", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)}, {"col", Number(col)}, {"value", SheetGridJson(values)}});
    co_return co_await Post(std::move(form));
}

host::Task<std::optional<GoogleData>> GoogleSheetManager::SetRow(std::string sheetName, int row, int col,
                                                                 SheetLine values) {
    Form form = Fields("setRow", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)}, {"col", Number(col)}, {"value", SheetLineJson(values)}});
    co_return co_await Post(std::move(form));
}

host::Task<std::optional<GoogleData>> GoogleSheetManager::SetColumn(std::string sheetName, int row, int col,
                                                                    SheetLine values) {
    Form form = Fields("setCol", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)}, {"col", Number(col)}, {"value", SheetLineJson(values)}});
    co_return co_await Post(std::move(form));
}

// The colour text goes under "value", the same field that the other setters use for cell contents.
host::Task<std::optional<GoogleData>> GoogleSheetManager::SetColor(std::string sheetName, int row, int col,
                                                                   int width, int height, std::string color) {
    Form form = Fields("setColor", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)},
                             {"col", Number(col)},
                             {"width", Number(width)},
                             {"height", Number(height)},
                             {"value", std::move(color)}});
    co_return co_await Post(std::move(form));
}

// The text is sent as it stands, not as JSON, unlike the values of SetRow, SetColumn and SetRange.
host::Task<std::optional<GoogleData>> GoogleSheetManager::SetValue(std::string sheetName, int row, int col,
                                                                   std::string value) {
    Form form = Fields("setValue", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)}, {"col", Number(col)}, {"value", std::move(value)}});
    co_return co_await Post(std::move(form));
}

// Returns the whole record, so a caller can tell an unreadable answer (none) from an empty cell
// value, which GetRange reports alike.
host::Task<std::optional<GoogleData>> GoogleSheetManager::GetValue(std::string sheetName, int row, int col) {
    Form form = Fields("getValue", std::move(sheetName));
    form.insert(form.end(), {{"row", Number(row)}, {"col", Number(col)}});
    co_return co_await Post(std::move(form));
}

host::Task<std::optional<GoogleData>> GoogleSheetManager::CreateSheet(std::string sheetName) {
    co_return co_await Post(Fields("createSheet", std::move(sheetName)));
}

// Accepts "true" and "false" in any letter case, such as "TRUE". Other text throws rather than
// counting as false, so a broken answer is not mistaken for a missing sheet.
host::Task<bool> GoogleSheetManager::HasSheet(std::string sheetName) {
    const GoogleData record = Required(co_await Post(Fields("hasSheet", std::move(sheetName))), "hasSheet");
    const std::string value = LowerCase(record.value);
    if (value != "true" && value != "false")
        throw SheetRequestError(fmt::format("hasSheet: \"{}\" is not a boolean", record.value));
    co_return value == "true";
}

host::Task<int> GoogleSheetManager::GetLastRow(std::string sheetName) {
    const GoogleData record =
        Required(co_await Post(Fields("getLastRow", std::move(sheetName))), "getLastRow");
    int row = 0;
    const auto* end = record.value.data() + record.value.size();
    // The number must fill the whole text: "12" gives 12, while "12.0" stops at the point and
    // throws. Empty text and numbers too large for an int throw as well.
    const auto [stop, error] = std::from_chars(record.value.data(), end, row);
    if (record.value.empty() || error != std::errc() || stop != end)
        throw SheetRequestError(fmt::format("getLastRow: \"{}\" is not a whole number", record.value));
    co_return row;
}

host::Task<int> GoogleSheetManager::GetFirstEmptyRow(std::string sheetName) {
    // The await binds tighter than the plus, so 1 is added to the finished result: last row 12
    // gives 13, and 0 gives row 1. Errors from GetLastRow pass through.
    co_return co_await GetLastRow(std::move(sheetName)) + 1;
}

host::Task<std::optional<SheetGrid>> GoogleSheetManager::GetDataRange(std::string sheetName) {
    const auto record = co_await Post(Fields("getDataRange", std::move(sheetName)));
    if (!record || record->value.empty()) {
        host::LogInfo(kCategory, "result.value == null");
        co_return std::nullopt;
    }
    co_return ParseSheetGrid(record->value);
}

// Check and creation go out as a single order, so no second request is needed between asking and
// creating.
host::Task<std::optional<GoogleData>> GoogleSheetManager::CreateSheetIfNotExist(std::string sheetName) {
    co_return co_await Post(Fields("createSheetIfNotExist", std::move(sheetName)));
}

host::Task<std::optional<GoogleData>> GoogleSheetManager::DeleteSheetIfExist(std::string sheetName) {
    co_return co_await Post(Fields("deleteSheetIfExist", std::move(sheetName)));
}

host::Task<std::optional<SheetLine>> GoogleSheetManager::GetSheetNames() {
    // Builds its form by hand because this order concerns the whole document and has no sheet
    // name. A failure message from Post therefore shows empty quotes for the sheet.
    const auto record = co_await Post({{"order", "getSheetNames"}, {"sheetId", sheetId}});
    if (!record || record->value.empty()) {
        host::LogInfo(kCategory, "result.value == null");
        co_return std::nullopt;
    }
    co_return ParseSheetLine(record->value);
}

}  // namespace devtools
