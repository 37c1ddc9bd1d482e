/*
 * Stores and fetches table cells in two ways: as CSV files in a folder, or through a
 * GoogleSheetManager client. The CSV side reads a whole file, changes the grid in memory and
 * writes the file again, all before it returns an already finished task. The spreadsheet side
 * awaits the client, converts cells to and from optional ones, and turns a SheetRequestError into
 * a logged false or none. On the CSV side a sheet has to be created before cells can be put into
 * it.
 */
#include "devtools/levels/level_sheets.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "devtools/sheets/google_sheet_manager.h"
#include "foundation/diagnostics/debugger.h"

namespace devtools {

namespace csv {

// A cell with a comma, quote or line break is quoted and its inner quotes doubled: a"b becomes
// "a""b". Rows keep their own lengths, and each one, the last included, ends in CRLF.
std::string Write(const TableGrid& grid) {
    std::string out;
    for (const auto& row : grid) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += ',';
            const auto& cell = row[i];
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                out += cell;
                continue;
            }
            out += '"';
            for (char c : cell) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

// One pass with two flags: while quoted is set, commas and line breaks are cell text; rowStarted
// tells that something was read since the last row ended. CRLF, a lone LF and a lone CR each end
// one row.
TableGrid Read(std::string_view text) {
    TableGrid grid;
    TableRow row;
    std::string cell;
    bool quoted = false;
    bool rowStarted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // A doubled quote stands for one; skipping the second keeps it from closing the
                // cell.
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        rowStarted = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            // A moved-from string has unspecified content, so it is cleared before the next cell
            // is gathered.
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(cell));
            cell.clear();
            grid.push_back(std::move(row));
            row.clear();
            rowStarted = false;
        } else {
            cell += c;
        }
    }
    // The last row may lack a line end. Text that has one leaves rowStarted false, so no extra row
    // appears: a,b gives one row with or without a line end after it.
    if (rowStarted || quoted) {
        row.push_back(std::move(cell));
        grid.push_back(std::move(row));
    }
    return grid;
}

}  // namespace csv

// Characters outside the list become '-', so the sheet 10:30 is kept in 10-30.csv. Bytes from 0x80
// up pass, which leaves UTF-8 names whole; the loop variable is unsigned so that this comparison
// works.
std::filesystem::path CsvSheets::FileOf(const std::string& sheet) const {
    std::string name;
    for (unsigned char c : sheet) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == ' ' || c == '_' || c == '-' || c == '.' || c >= 0x80;
        name += plain ? static_cast<char>(c) : '-';
    }
    // Never a name that walks out of the folder or hides the file.
    if (name.empty() || name.front() == '.') name.insert(name.begin(), '-');
    return folder_ / (name + ".csv");
}

// None means that the file could not be opened; an empty file is a sheet without rows.
std::optional<TableGrid> CsvSheets::Read(const std::string& sheet) const {
    std::ifstream in(FileOf(sheet), std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return csv::Read(text);
}

bool CsvSheets::Write(const std::string& sheet, const TableGrid& grid) const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const auto file = FileOf(sheet);
    // Written beside the sheet and moved over it, so a failed write never leaves half a table.
    const auto partial = std::filesystem::path(file.string() + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const auto text = csv::Write(grid);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) {
            foundation::Debugger::Error("CsvSheets::Write: {} cannot be written", file.string());
            return false;
        }
    }
    // A successful rename clears error, so a leftover from creating the folder does not count as a
    // failure.
    std::filesystem::rename(partial, file, error);
    if (error) foundation::Debugger::Error("CsvSheets::Write: {}: {}", file.string(), error.message());
    return !error;
}

// Row and column count from 1. Cells outside the block keep their values and the grid grows as
// needed: one cell put at row 2, column 5 of an empty sheet makes an empty first row and a second
// row with four empty cells before the new one.
bool CsvSheets::Put(const std::string& sheet, int row, int column, const TableGrid& cells) const {
    if (row < 1 || column < 1) return false;
    auto grid = Read(sheet);
    if (!grid) {
        foundation::Debugger::Error("CsvSheets: no sheet \"{}\"", sheet);
        return false;
    }
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const std::size_t at = static_cast<std::size_t>(row - 1) + r;
        if (grid->size() <= at) grid->resize(at + 1);
        auto& line = (*grid)[at];
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            const std::size_t x = static_cast<std::size_t>(column - 1) + c;
            if (line.size() <= x) line.resize(x + 1);
            line[x] = cells[r][c];
        }
    }
    return Write(sheet, *grid);
}

// Writing no rows makes an empty file, and replaces the content of a sheet that already has this
// name.
host::Task<bool> CsvSheets::CreateSheet(std::string sheet) {
    return host::Task<bool>::FromResult(Write(sheet, {}));
}

host::Task<bool> CsvSheets::SetRow(std::string sheet, int row, int column, TableRow cells) {
    return host::Task<bool>::FromResult(Put(sheet, row, column, TableGrid{std::move(cells)}));
}

host::Task<bool> CsvSheets::SetRange(std::string sheet, int row, int column, TableGrid cells) {
    return host::Task<bool>::FromResult(Put(sheet, row, column, cells));
}

// A successful answer has exactly count cells, with empty strings where the file has no cell: row
// 2 and count 3 on a file of two rows give the second row's cell and two empty ones. None is kept
// for a sheet that cannot be read and for arguments out of range.
host::Task<std::optional<TableRow>> CsvSheets::GetColumn(std::string sheet, int row, int column, int count) {
    auto grid = Read(sheet);
    if (!grid || row < 1 || column < 1 || count < 0)
        return host::Task<std::optional<TableRow>>::FromResult({});
    TableRow cells;
    for (int r = row - 1; r < row - 1 + count; ++r) {
        const auto at = static_cast<std::size_t>(r);
        const auto x = static_cast<std::size_t>(column - 1);
        cells.push_back(at < grid->size() && x < (*grid)[at].size() ? (*grid)[at][x] : std::string());
    }
    return host::Task<std::optional<TableRow>>::FromResult(std::move(cells));
}

// --- the spreadsheet

namespace {

// The client's cells are optional; each text cell becomes a present one, empty strings included.
SheetLine ToLine(const TableRow& cells) {
    SheetLine line;
    line.reserve(cells.size());
    for (const auto& cell : cells)
        line.emplace_back(cell);
    return line;
}

void LogFailure(const std::exception& error) {
    foundation::Debugger::Error("SpreadsheetSheets: {}", error.what());
}

}  // namespace

SpreadsheetSheets::SpreadsheetSheets(host::Ref<GoogleSheetManager> client) : client_(std::move(client)) {}
SpreadsheetSheets::~SpreadsheetSheets() = default;

// Only a SheetRequestError becomes false; any other exception goes on to whoever awaits the task.
// The same holds for the methods below.
host::Task<bool> SpreadsheetSheets::CreateSheet(std::string sheet) {
    try {
        co_return (co_await client_->CreateSheet(std::move(sheet))).has_value();
    } catch (const SheetRequestError& error) {
        LogFailure(error);
    }
    co_return false;
}

host::Task<bool> SpreadsheetSheets::SetRow(std::string sheet, int row, int column, TableRow cells) {
    try {
        co_return (co_await client_->SetRow(std::move(sheet), row, column, ToLine(cells))).has_value();
    } catch (const SheetRequestError& error) {
        LogFailure(error);
    }
    co_return false;
}

// An export that found no level file passes an empty grid here and still succeeds.
host::Task<bool> SpreadsheetSheets::SetRange(std::string sheet, int row, int column, TableGrid cells) {
    // An empty grid writes nothing: the web app takes no range without a cell.
    if (cells.empty()) co_return true;
    SheetGrid grid;
    grid.reserve(cells.size());
    for (const auto& line : cells)
        grid.push_back(ToLine(line));
    try {
        co_return (co_await client_->SetRange(std::move(sheet), row, column, std::move(grid))).has_value();
    } catch (const SheetRequestError& error) {
        LogFailure(error);
    }
    co_return false;
}

host::Task<std::optional<TableRow>> SpreadsheetSheets::GetColumn(std::string sheet, int row, int column,
                                                                 int count) {
    // Declared outside the try, so it is still empty after a logged failure; the check below then
    // covers a failed request and an answer without a column alike.
    std::optional<SheetLine> line;
    try {
        line = co_await client_->GetColumn(std::move(sheet), row, column, count);
    } catch (const SheetRequestError& error) {
        LogFailure(error);
    }
    if (!line) co_return std::nullopt;
    TableRow cells;
    for (const auto& cell : *line)
        cells.push_back(cell.value_or(std::string()));
    // Pads or cuts the column to count cells, since the import walks it by its size. A negative
    // count becomes 0 first, as the cast would turn it into a huge size.
    cells.resize(static_cast<std::size_t>(std::max(count, 0)));
    co_return cells;
}

}  // namespace devtools
