#pragma once
// Where the level table goes: named sheets of text cells, addressed by row and column counted
// from 1. The export writes the level facts into a new sheet and the import reads the move
// column of the sheet "Import". An answer of false or none is a failed exchange, which ends the
// run that asked.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"

namespace devtools {

using TableRow = std::vector<std::string>;
using TableGrid = std::vector<TableRow>;

class LevelSheets : public host::Counted {
  public:
    virtual host::Task<bool> CreateSheet(std::string sheet) = 0;
    // The cells from (row, column) to the right.
    virtual host::Task<bool> SetRow(std::string sheet, int row, int column, TableRow cells) = 0;
    // The grid with its first cell at (row, column).
    virtual host::Task<bool> SetRange(std::string sheet, int row, int column, TableGrid cells) = 0;
    // `count` cells from (row, column) downwards, empty text past the sheet's end; none when there
    // is no such sheet.
    virtual host::Task<std::optional<TableRow>> GetColumn(std::string sheet, int row, int column,
                                                          int count) = 0;
};

// Sheets kept as CSV files in one folder, "<sheet>.csv", so that a designer opens the table in any
// spreadsheet program and saves the tuned copy as "Import.csv".
class CsvSheets final : public LevelSheets {
  public:
    explicit CsvSheets(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The file of a sheet: characters that a file name may not hold become "-".
    std::filesystem::path FileOf(const std::string& sheet) const;

    host::Task<bool> CreateSheet(std::string sheet) override;
    host::Task<bool> SetRow(std::string sheet, int row, int column, TableRow cells) override;
    host::Task<bool> SetRange(std::string sheet, int row, int column, TableGrid cells) override;
    host::Task<std::optional<TableRow>> GetColumn(std::string sheet, int row, int column, int count) override;

  private:
    std::optional<TableGrid> Read(const std::string& sheet) const;
    bool Write(const std::string& sheet, const TableGrid& grid) const;
    bool Put(const std::string& sheet, int row, int column, const TableGrid& cells) const;

    std::filesystem::path folder_;
};

class GoogleSheetManager;

// The sheets of the developers' spreadsheet, through its client; a failed exchange is false or
// none, as the level table's runs expect.
class SpreadsheetSheets final : public LevelSheets {
  public:
    explicit SpreadsheetSheets(host::Ref<GoogleSheetManager> client);
    ~SpreadsheetSheets() override;

    host::Task<bool> CreateSheet(std::string sheet) override;
    host::Task<bool> SetRow(std::string sheet, int row, int column, TableRow cells) override;
    host::Task<bool> SetRange(std::string sheet, int row, int column, TableGrid cells) override;
    host::Task<std::optional<TableRow>> GetColumn(std::string sheet, int row, int column, int count) override;

  private:
    host::Ref<GoogleSheetManager> client_;
};

namespace csv {
// RFC 4180: cells with a comma, a quote or a line break are quoted, quotes doubled; rows end in
// CRLF. Reading takes LF or CRLF line ends.
std::string Write(const TableGrid& grid);
TableGrid Read(std::string_view text);
}  // namespace csv

}  // namespace devtools
