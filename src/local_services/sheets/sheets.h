#pragma once
// The developers' spreadsheets: documents of named sheets of text cells, written and read by the
// spreadsheet web app's form posts (an "order" names the command, "sheetId" the document), and
// given whole as CSV. Solver runs, play records and level tables keep their rows here. Every
// call needs a live session; the documents are the team's, shared by every signed-in tester.

#include "local_services/core/routes.h"

namespace local_services::sheets {

// The web app's address on the services.
inline constexpr const char* kWebAppPath = "/sheets/exec";
// A sheet as CSV: GET with "sheetId" and "sheetName".
inline constexpr const char* kCsvPath = "/sheets/csv";

// Bounds of a document: rows and columns counted from 1.
inline constexpr std::int64_t kMaxRow = 100000;
inline constexpr std::int64_t kMaxColumn = 1000;
// The most cells one call reads or writes.
inline constexpr std::int64_t kMaxCellsPerCall = 20000;
inline constexpr std::size_t kMaxCellText = 50000;
inline constexpr std::int64_t kMaxSheetsPerDocument = 1000;

extern const char* const kTables;

void AddRoutes(core::Router& router);

// RFC 4180 text of a grid: a cell with a comma, quote or line break is quoted, quotes doubled;
// lines end in CRLF.
std::string ToCsv(const std::vector<std::vector<std::string>>& grid);

}  // namespace local_services::sheets
