/*
 * Sends solver rows to one named sheet through the spreadsheet client, shifted below what the
 * sheet already holds. Create stores the name and raises the busy flag before its first await, so
 * a write that arrives meanwhile waits in Ready until the offset is known. A write that finds no
 * sheet name is dropped without an error.
 */
#include "devtools/sheets/result_logger.h"

#include <algorithm>

#include "host/core/log.h"
#include "host/core/scheduler.h"

namespace devtools {

namespace {
constexpr const char* kCategory = "SolverResultLogger";

SheetLine CellsOf(const IBaseSheetData& row) {
    SheetLine line;
    for (auto& cell : row.GetValue())
        line.emplace_back(std::move(cell));
    return line;
}
}  // namespace

SolverResultLogger::SolverResultLogger(std::string sheetId)
    : sheetManager(host::MakeRef<GoogleSheetManager>(std::move(sheetId))) {}

host::Task<> SolverResultLogger::Create(std::string sheetName, host::Ref<IBaseSheetData> header) {
    SheetName = sheetName;
    busy = true;
    try {
        if (co_await sheetManager->HasSheet(sheetName)) {
            // Despite its name the offset is added to rows: a last row of 5 gives 4, so result row
            // 2 lands on row 6. The floor of 0 covers an empty sheet.
            columnOffset = std::max(co_await sheetManager->GetLastRow(sheetName) - 1, 0);
        } else {
            co_await sheetManager->CreateSheet(sheetName);
            columnOffset = 0;
        }
    } catch (const std::exception& error) {
        // Rows waiting for the lookup find no sheet and are dropped; the run goes on.
        host::LogError(kCategory, "the sheet \"{}\" cannot be opened: {}", sheetName, error.what());
        SheetName.clear();
        busy = false;
        co_return;
    }
    busy = false;
    // Row 1 is written again for an existing sheet too. This stands outside the try, so an error
    // here leaves Create.
    if (header) co_await sheetManager->SetRow(sheetName, 1, 1, CellsOf(*header));
}

host::Task<bool> SolverResultLogger::Ready() {
    if (SheetName.empty()) co_return false;
    while (busy)
        co_await host::NextFrame();
    // The name is tested again because a failed lookup clears it during the wait.
    co_return !SheetName.empty();
}

host::Task<> SolverResultLogger::SetRow(int row, int col, host::Ref<IBaseSheetData> result) {
    if (!co_await Ready()) co_return;
    co_await sheetManager->SetRow(SheetName, row + columnOffset, col, CellsOf(*result));
}

host::Task<> SolverResultLogger::SetRange(int row, int col, std::vector<host::Ref<IBaseSheetData>> results) {
    if (!co_await Ready() || results.empty()) co_return;
    SheetGrid grid;
    for (const auto& result : results)
        grid.push_back(CellsOf(*result));
    co_await sheetManager->SetRange(SheetName, row + columnOffset, col, std::move(grid));
}

}  // namespace devtools
