/*
 * Answers spreadsheet commands by reading and writing two SQLite tables, one of sheet names and
 * one of cells. Run reads the order and document id into one Sheets value per call, then branches
 * on the order text; the helpers above it turn body members into checked numbers and cells, and
 * the methods of Sheets turn those into SQL. A refusal at any depth is a thrown Failure with its
 * HTTP status. Commands on cells call Require first, because nothing in the cell table ties a cell
 * to an existing sheet. The CSV route uses the same Extent and Read, then ToCsv.
 */
#include "local_services/sheets/sheets.h"

#include <charconv>
#include <map>
#include <optional>
#include <vector>

namespace local_services::sheets {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxDocumentIdLength = 128;
constexpr std::size_t kMaxSheetNameLength = 100;
// The text of "value" is bounded by the size of a whole body; the finer limits come after parsing,
// from CellOf for one cell and from Write for the number of cells.
constexpr std::size_t kMaxValueText = core::kMaxBodyBytes;

using Cell = std::optional<std::string>;
using Line = std::vector<Cell>;
using Grid = std::vector<Line>;

// A document id: letters, digits, "_" and "-".
std::string DocumentId(const Json& body) {
    std::string id = core::TextMember(body, "sheetId", kMaxDocumentIdLength);
    // Plain ASCII ranges keep the test independent of the locale, and each byte of a multi-byte
    // character is refused.
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-';
        if (!allowed) throw Failure{400, "sheetId may hold only letters, digits, _ and -"};
    }
    return id;
}

// A sheet's name: any text without control characters.
std::string SheetName(const Json& body) {
    std::string name = core::TextMember(body, "sheetName", kMaxSheetNameLength);
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
    // there, fall below 0x20 and be refused as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw Failure{400, "sheetName may not hold control characters"};
    return name;
}

// A whole number sent as decimal text (a form's fields are all text).
std::int64_t Number(const Json& body, const char* name, std::int64_t least, std::int64_t most) {
    const std::string text = core::TextMember(body, name, 12);
    std::int64_t value = 0;
    // from_chars skips no spaces, takes no plus sign and stops at the first character that is no
    // digit. The test of `end` is what refuses "12px" or "1.5", where the parse itself succeeds
    // with 12 or 1.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw Failure{400, std::string(name) + " must be a whole number"};
    // A minus sign does parse, so with a least value of 1 both "-3" and "0" are refused here.
    if (value < least || value > most) throw Failure{400, std::string(name) + " is out of bounds"};
    return value;
}

// Null becomes a cell without a value. Empty text stays a present "" here, and Write later treats
// it like null. Numbers and booleans are refused rather than converted, so 5 has to arrive as "5".
// The length is counted in bytes, not characters.
Cell CellOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw Failure{400, "value cells must be text or null"};
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > kMaxCellText) throw Failure{400, "value holds a cell that is too long"};
    return text;
}

// The member is text that itself holds JSON, so it needs a parse of its own before its shape can
// be checked.
Json ValueJson(const Json& body) {
    auto value = core::ParseJsonText(core::TextMember(body, "value", kMaxValueText, true));
    if (!value) throw Failure{400, "value is not JSON within the bounds"};
    // Returning *value alone would copy the tree, since it is an lvalue; the move hands it over.
    return std::move(*value);
}

// Reads the flat form of setRow and setCol: ["a",null,"b"] gives three cells, the middle one
// without a value. An empty array gives an empty line.
Line LineMember(const Json& body) {
    const Json value = ValueJson(body);
    if (!value.is_array()) throw Failure{400, "value must be an array of cells"};
    Line line;
    for (const Json& cell : value)
        line.push_back(CellOf(cell));
    return line;
}

// Lines keep the length they were sent with: [["a"],["b","c"]] gives lines of one and two cells.
// Nothing is padded, so code that uses the grid must ask each line for its size.
Grid GridMember(const Json& body) {
    const Json value = ValueJson(body);
    if (!value.is_array()) throw Failure{400, "value must be an array of rows"};
    Grid grid;
    for (const Json& row : value) {
        if (!row.is_array()) throw Failure{400, "value must be an array of rows"};
        // The reference holds only until the grid grows again, so each line is filled before the
        // next is added.
        Line& line = grid.emplace_back();
        for (const Json& cell : row)
            line.push_back(CellOf(cell));
    }
    return grid;
}

// The reverse of CellOf: a cell without a value is written as null, so the cells after it keep
// their positions.
Json LineJson(const Line& line) {
    Json array = Json::array();
    for (const Cell& cell : line)
        array.push_back(cell ? Json(*cell) : Json(nullptr));
    return array;
}

Json GridJson(const Grid& grid) {
    Json array = Json::array();
    for (const Line& line : grid)
        array.push_back(LineJson(line));
    return array;
}

// One call on one document: the members every answer repeats, and the document's cells.
struct Sheets {
    // A reference, so a Sheets value must not outlive its call. The braces that build one fill the
    // members in this order: call, order, document.
    Call& call;
    std::string order;
    std::string document;
    Json answer = core::SuccessRecord();

    bool Has(const std::string& sheet) {
        return call.db
            .QueryInt("SELECT 1 FROM sheets_sheets WHERE document = ? AND name = ?", {document, sheet})
            .has_value();
    }
    // Without this check a missing sheet would read as an empty one, and a write would store cells
    // under a name that getSheetNames does not list.
    void Require(const std::string& sheet) {
        if (!Has(sheet)) throw Failure{404, "No sheet of that name"};
    }
    void Create(const std::string& sheet) {
        // Counted before the insert: with 999 sheets the thousandth is still made, and the one
        // after it is refused.
        const auto count =
            call.db.QueryInt("SELECT COUNT(*) FROM sheets_sheets WHERE document = ?", {document});
        if (count.value_or(0) >= kMaxSheetsPerDocument)
            throw Failure{409, "The document holds too many sheets"};
        call.db.Run("INSERT INTO sheets_sheets (document, name, created) VALUES (?, ?, ?)",
                    {document, sheet, call.now});
    }
    void Delete(const std::string& sheet) {
        // Cells belong to a sheet by name only. Were they left behind, a new sheet of the same
        // name would show the old text and colours.
        call.db.Run("DELETE FROM sheets_sheets WHERE document = ? AND name = ?", {document, sheet});
        call.db.Run("DELETE FROM sheets_cells WHERE document = ? AND sheet = ?", {document, sheet});
    }
    // The last row and column that hold a value; 0 on an empty sheet.
    std::pair<std::int64_t, std::int64_t> Extent(const std::string& sheet) {
        // The two maxima are taken independently: values at (7, 1) and (2, 4) give {7, 4}, a
        // corner that may itself be empty. Cells that were emptied or only coloured have a NULL
        // value and do not count.
        std::pair<std::int64_t, std::int64_t> extent{0, 0};
        call.db.Query(
            "SELECT COALESCE(MAX(row), 0), COALESCE(MAX(col), 0) FROM sheets_cells WHERE document = ? AND "
            "sheet = ? AND value IS NOT NULL",
            {document, sheet}, [&](const core::Row& row) { extent = {row.Int(0), row.Int(1)}; });
        return extent;
    }
    Grid Read(const std::string& sheet, std::int64_t row, std::int64_t col, std::int64_t width,
              std::int64_t height) {
        // Checked before the grid is allocated. The callers keep width within 1000 and height
        // within 100000, so the product cannot overflow.
        if (width * height > kMaxCellsPerCall) throw Failure{400, "The range holds too many cells"};
        // Every cell starts without a value and the query fills in the stored ones, so the result
        // is always a full rectangle of height by width.
        Grid grid(static_cast<std::size_t>(height), Line(static_cast<std::size_t>(width)));
        call.db.Query(
            "SELECT row, col, value FROM sheets_cells WHERE document = ? AND sheet = ? AND row BETWEEN ? AND "
            "? "
            "AND col BETWEEN ? AND ? AND value IS NOT NULL",
            {document, sheet, row, row + height - 1, col, col + width - 1}, [&](const core::Row& cell) {
                // Sheet positions become offsets into the range: for a range that starts at (5,
                // 2), the cell at (7, 3) lands in grid[2][1].
                grid[static_cast<std::size_t>(cell.Int(0) - row)]
                    [static_cast<std::size_t>(cell.Int(1) - col)] = cell.Text(2);
            });
        return grid;
    }
    // Writes the grid from (row, col); a null or empty cell empties that cell.
    void Write(const std::string& sheet, std::int64_t row, std::int64_t col, const Grid& grid) {
        // The first pass only measures, so a grid that is too large or reaches too far is refused
        // before any cell changes.
        std::int64_t cells = 0;
        for (std::size_t r = 0; r < grid.size(); ++r) {
            cells += static_cast<std::int64_t>(grid[r].size());
            // Both tests look at the last cell touched: three lines from row 99999 would end at
            // 100001 and are refused, while one cell at column 1000 ends at 1000 and passes.
            if (row + static_cast<std::int64_t>(r) > kMaxRow ||
                col + static_cast<std::int64_t>(grid[r].size()) - 1 > kMaxColumn)
                throw Failure{400, "value reaches past the sheet's last row or column"};
        }
        if (cells > kMaxCellsPerCall) throw Failure{400, "value holds too many cells"};
        for (std::size_t r = 0; r < grid.size(); ++r) {
            for (std::size_t c = 0; c < grid[r].size(); ++c) {
                const std::int64_t at[] = {row + static_cast<std::int64_t>(r),
                                           col + static_cast<std::int64_t>(c)};
                const Cell& cell = grid[r][c];
                // On a cell that exists already only the value is replaced, so its colour stays.
                if (cell && !cell->empty()) {
                    call.db.Run(
                        "INSERT INTO sheets_cells (document, sheet, row, col, value) VALUES (?, ?, ?, ?, ?) "
                        "ON "
                        "CONFLICT (document, sheet, row, col) DO UPDATE SET value = excluded.value",
                        {document, sheet, at[0], at[1], std::string_view(*cell)});
                } else {
                    // An update rather than a delete, because the row may carry a colour. A cell
                    // that was never stored matches nothing, and no row is made for it.
                    call.db.Run(
                        "UPDATE sheets_cells SET value = NULL WHERE document = ? AND sheet = ? AND row = ? "
                        "AND "
                        "col = ?",
                        {document, sheet, at[0], at[1]});
                }
            }
        }
    }
    void Color(const std::string& sheet, std::int64_t row, std::int64_t col, std::int64_t width,
               std::int64_t height, const std::string& color) {
        if (width * height > kMaxCellsPerCall) throw Failure{400, "The range holds too many cells"};
        // A cell not stored yet gets a row with a colour and a NULL value. Extent and Read skip
        // such rows, so colouring an empty area does not enlarge the data range.
        for (std::int64_t r = row; r < row + height; ++r)
            for (std::int64_t c = col; c < col + width; ++c)
                call.db.Run(
                    "INSERT INTO sheets_cells (document, sheet, row, col, color) VALUES (?, ?, ?, ?, ?) ON "
                    "CONFLICT (document, sheet, row, col) DO UPDATE SET color = excluded.color",
                    {document, sheet, r, c, color});
    }
};

Json Run(Call& call) {
    Sheets sheets{call, core::TextMember(call.body, "order", 32), DocumentId(call.body)};
    Json& answer = sheets.answer;
    answer["sheetId"] = sheets.document;
    answer["order"] = sheets.order;
    answer["msg"] = "";
    const std::string& order = sheets.order;
    // Answered before "sheetName" is read, since this command concerns the whole document and must
    // work without that member.
    if (order == "getSheetNames") {
        Json names = Json::array();
        call.db.Query("SELECT name FROM sheets_sheets WHERE document = ? ORDER BY created, rowid",
                      {sheets.document}, [&](const core::Row& row) { names.push_back(row.Text(0)); });
        // The list travels as JSON text inside a string, as the grids below do, so the caller
        // parses "value" once more.
        answer["value"] = names.dump();
        return answer;
    }
    const std::string sheet = SheetName(call.body);
    answer["sheetName"] = sheet;
    // Lambdas, so that "row" and "col" are read and checked only by the commands that use them;
    // hasSheet works without either.
    const auto rowAt = [&] { return Number(call.body, "row", 1, kMaxRow); };
    const auto colAt = [&] { return Number(call.body, "col", 1, kMaxColumn); };
    if (order == "hasSheet") {
        answer["value"] = sheets.Has(sheet) ? "true" : "false";
    } else if (order == "createSheet") {
        if (sheets.Has(sheet)) throw Failure{409, "A sheet of that name exists already"};
        sheets.Create(sheet);
        answer["msg"] = "created";
    } else if (order == "createSheetIfNotExist") {
        const bool made = !sheets.Has(sheet);
        if (made) sheets.Create(sheet);
        answer["msg"] = made ? "created" : "exists";
    } else if (order == "deleteSheetIfExist") {
        const bool had = sheets.Has(sheet);
        if (had) sheets.Delete(sheet);
        answer["msg"] = had ? "deleted" : "absent";
    } else if (order == "getLastRow") {
        sheets.Require(sheet);
        answer["value"] = std::to_string(sheets.Extent(sheet).first);
    } else if (order == "getDataRange") {
        sheets.Require(sheet);
        const auto [rows, cols] = sheets.Extent(sheet);
        // The range starts at (1, 1), so blank leading rows and columns come back as nulls. The
        // whole rectangle counts towards the limit of Read: an extent of 300 rows by 100 columns
        // is 30000 cells and is refused.
        answer["value"] = rows == 0 ? "[]" : GridJson(sheets.Read(sheet, 1, 1, cols, rows)).dump();
    } else if (order == "getRange" || order == "getRow" || order == "getCol" || order == "getValue") {
        sheets.Require(sheet);
        const std::int64_t row = rowAt(), col = colAt();
        // A side the command does not use is fixed at 1 and its member is not read: getRow is one
        // row high, getCol one column wide, getValue both.
        const std::int64_t width =
            order == "getRange" || order == "getRow" ? Number(call.body, "width", 1, kMaxColumn) : 1;
        const std::int64_t height =
            order == "getRange" || order == "getCol" ? Number(call.body, "height", 1, kMaxRow) : 1;
        answer["row"] = row;
        answer["col"] = col;
        answer["width"] = width;
        answer["height"] = height;
        const Grid grid = sheets.Read(sheet, row, col, width, height);
        if (order == "getRange") {
            answer["value"] = GridJson(grid).dump();
        } else if (order == "getRow") {
            // Width and height are at least 1 here, so grid[0] and the first cell of each line
            // exist.
            answer["value"] = LineJson(grid[0]).dump();
        } else if (order == "getCol") {
            Line column;
            for (const Line& line : grid)
                column.push_back(line[0]);
            answer["value"] = LineJson(column).dump();
        } else {
            // A single value is answered as plain text, not JSON, so an empty cell gives ""
            // instead of null.
            answer["value"] = grid[0][0].value_or("");
        }
    } else if (order == "setRange" || order == "setRow" || order == "setCol" || order == "setValue") {
        sheets.Require(sheet);
        const std::int64_t row = rowAt(), col = colAt();
        // All four commands are brought to one grid, so Write alone decides on bounds and empty
        // cells.
        Grid grid;
        if (order == "setRange") {
            grid = GridMember(call.body);
        } else if (order == "setRow") {
            grid.push_back(LineMember(call.body));
        } else if (order == "setCol") {
            // Each cell becomes a line of its own, ["a","b"] turning into [["a"],["b"]], so that
            // Write goes down the column. The temporary line lives for the whole loop, which
            // allows moving its cells out.
            for (Cell& cell : LineMember(call.body))
                grid.push_back({std::move(cell)});
        } else {
            const std::string value = core::TextMember(call.body, "value", kMaxCellText, true);
            grid.push_back({value});
        }
        sheets.Write(sheet, row, col, grid);
        answer["row"] = row;
        answer["col"] = col;
        answer["height"] = static_cast<std::int64_t>(grid.size());
        // Lines may differ in length, so the width answered is that of the longest:
        // [["a"],["b","c"]] gives height 2 and width 2, although only three cells were written.
        std::size_t width = 0;
        for (const Line& line : grid)
            width = std::max(width, line.size());
        answer["width"] = static_cast<std::int64_t>(width);
    } else if (order == "setColor") {
        sheets.Require(sheet);
        const std::int64_t row = rowAt(), col = colAt();
        const std::int64_t width = Number(call.body, "width", 1, kMaxColumn);
        const std::int64_t height = Number(call.body, "height", 1, kMaxRow);
        sheets.Color(sheet, row, col, width, height, core::TextMember(call.body, "value", 32));
    } else {
        throw Failure{400, "order is not a command of the sheets"};
    }
    return answer;
}

}  // namespace

// The key of sheets_cells is the conflict target of the upserts in Write and Color and must keep
// these four columns. Value and colour are both nullable because either can exist without the
// other.
const char* const kTables = R"(
CREATE TABLE sheets_sheets (
    document TEXT NOT NULL,
    name TEXT NOT NULL,
    created INTEGER NOT NULL,
    PRIMARY KEY (document, name)
);
CREATE TABLE sheets_cells (
    document TEXT NOT NULL,
    sheet TEXT NOT NULL,
    row INTEGER NOT NULL,
    col INTEGER NOT NULL,
    value TEXT,
    color TEXT,
    PRIMARY KEY (document, sheet, row, col)
);
)";

// An empty grid gives empty text, and every line, the last included, gets its line end.
std::string ToCsv(const std::vector<std::vector<std::string>>& grid) {
    std::string csv;
    for (const auto& line : grid) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0) csv += ',';
            const std::string& cell = line[i];
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                csv += cell;
                continue;
            }
            csv += '"';
            for (const char c : cell) {
                // The extra quote goes in ahead of the cell's own: a"b becomes "a""b".
                if (c == '"') csv += '"';
                csv += c;
            }
            csv += '"';
        }
        csv += "\r\n";
    }
    return csv;
}

void AddRoutes(core::Router& router) {
    // The web app: a form whose "order" names the command (see docs/services.md).
    router.Post(kWebAppPath, core::Access::Player, Run);

    // A sheet's filled range as CSV, empty cells as empty fields.
    router.Get(kCsvPath, core::Access::Player, [](Call& call) {
        // The order only fills its member here; this route builds its own reply and leaves the
        // JSON answer unused.
        Sheets sheets{call, "csv", DocumentId(call.body)};
        const std::string sheet = SheetName(call.body);
        sheets.Require(sheet);
        const auto [rows, cols] = sheets.Extent(sheet);
        std::vector<std::vector<std::string>> grid;
        // A sheet without values skips Read and is given as an empty text, not as an error.
        if (rows > 0) {
            for (const Line& line : sheets.Read(sheet, 1, 1, cols, rows)) {
                auto& out = grid.emplace_back();
                for (const Cell& cell : line)
                    out.push_back(cell.value_or(""));
            }
        }
        return core::Reply{ToCsv(grid), "text/csv; charset=utf-8"};
    });
}

}  // namespace local_services::sheets
