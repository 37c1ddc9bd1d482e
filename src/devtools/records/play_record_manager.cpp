/*
 * Carries a recording from start to stop: StartRecord launches CreateLogger, SendLog writes rows
 * through the logger made there, and StopRecord drops it. They share one manager whose state may
 * change while a write is awaited.
 */
#include "devtools/records/play_record_manager.h"

#include "foundation/core/task_runner.h"
#include "host/core/log.h"

namespace devtools {

void PlayRecordManager::StartRecord(const std::string& sheetName) {
    IsActive = true;
    recordRow = 2;
    // Drops the previous logger at once, so no new row can go to the old sheet before CreateLogger
    // installs its own.
    solverResultLogger.Reset();
    foundation::TaskRunner::Instance().StartRoutine(CreateLogger(sheetName, SheetHeader));
}

void PlayRecordManager::StopRecord() {
    solverResultLogger.Reset();
    IsActive = false;
}

host::Task<> PlayRecordManager::CreateLogger(std::string sheetName, host::Ref<IBaseSheetData> header) {
    auto& manager = Instance();
    if (!manager.playRecordHandler) {
        host::LogWarning("PlayRecordManager", "no play-record handler: the recording writes nothing");
        co_return;
    }
    auto logger = host::MakeRef<SolverResultLogger>(manager.playRecordHandler->GetGoogleSheetId());
    manager.solverResultLogger = logger;
    co_await logger->Create(std::move(sheetName), std::move(header));
}

host::Task<> PlayRecordManager::SendLog(host::Ref<IBaseSheetData> result) {
    auto& manager = Instance();
    if (!manager.IsActive || !manager.solverResultLogger) co_return;
    // This reference keeps the logger alive through the wait, so a newer logger cannot reuse its
    // address and pass the comparison below.
    const host::Ref<SolverResultLogger> logger = manager.solverResultLogger;
    co_await logger->SetRow(manager.recordRow, 1, std::move(result));
    // The recording may have been stopped or restarted meanwhile: only its own writes count.
    auto& after = Instance();
    if (after.solverResultLogger.Get() == logger.Get()) ++after.recordRow;
}

}  // namespace devtools
