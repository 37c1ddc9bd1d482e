#pragma once
// The writer of one results sheet: opens it (or creates it), writes the header into row 1, and
// writes result rows below what the sheet already held. Row writes that arrive while the sheet is
// being looked up wait for it, so each lands at the offset the lookup found.

#include <string>
#include <vector>

#include "devtools/sheets/google_sheet_manager.h"
#include "devtools/sheets/sheet_data.h"
#include "host/core/task.h"

namespace devtools {

class SolverResultLogger : public host::Counted {
  public:
    explicit SolverResultLogger(std::string sheetId);

    // Looks the sheet up, creates it when missing, then writes the header (if given) as row 1.
    // A failed lookup leaves the logger without a sheet: none of its rows is written.
    host::Task<> Create(std::string sheetName, host::Ref<IBaseSheetData> header);
    // One result at row + the offset, from column `col`.
    host::Task<> SetRow(int row, int col, host::Ref<IBaseSheetData> result);
    // Results one a row from row + the offset down; all of one row type.
    host::Task<> SetRange(int row, int col, std::vector<host::Ref<IBaseSheetData>> results);

    bool IsValidSheet() const { return !SheetName.empty(); }

    std::string SheetName;
    host::Ref<GoogleSheetManager> sheetManager;
    // Added to every row number: the sheet's last row minus 1 when it existed, else 0.
    int columnOffset = 0;
    bool busy = false;

  private:
    // Waits out the lookup; false when there is no sheet to write to.
    host::Task<bool> Ready();
};

}  // namespace devtools
