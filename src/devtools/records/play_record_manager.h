#pragma once
// Play records: while a recording runs, every level a tester finishes adds one row to the
// recording's sheet of the play-record spreadsheet, below what the sheet already held. The rows
// are built by the play-record sender (play_log_sender.h) at the end of each level.

#include <string>

#include "devtools/sheets/result_logger.h"
#include "devtools/sheets/sheet_data.h"
#include "foundation/core/singleton.h"
#include "host/core/counted.h"
#include "host/core/task.h"

namespace devtools {

class IPlayRecordHandler : public host::Counted {
  public:
    virtual std::string GetGoogleSheetId() = 0;
};

class PlayRecordManager : public foundation::Singleton<PlayRecordManager> {
  public:
    void SetPlayRecordHandler(host::Ref<IPlayRecordHandler> handler) {
        playRecordHandler = std::move(handler);
    }

    // Switches recording on at row 2 and opens (or creates) the sheet, not awaited.
    void StartRecord(const std::string& sheetName);
    // A write under way finishes; no further row is added.
    void StopRecord();
    // Needs a handler: without one the recording stays on and writes nothing.
    static host::Task<> CreateLogger(std::string sheetName, host::Ref<IBaseSheetData> header);
    // Writes the row while a recording runs and its logger exists; the row number moves on only
    // once the write completed.
    static host::Task<> SendLog(host::Ref<IBaseSheetData> result);

    host::Ref<IPlayRecordHandler> playRecordHandler;
    host::Ref<IBaseSheetData> SheetHeader;
    host::Ref<SolverResultLogger> solverResultLogger;
    int recordRow = 2;
    bool IsActive = false;
};

}  // namespace devtools
