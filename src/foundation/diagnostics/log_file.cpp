/*
 * Moves an earlier log file aside, opens a new one and writes messages to it before passing them
 * on to the console writer. The mutex keeps a line and its flush together when several threads
 * log.
 */
#include "foundation/diagnostics/log_file.h"

#include <fmt/format.h>

#include <chrono>
#include <system_error>

namespace foundation {

LogFileWriter::LogFileWriter(const std::filesystem::path& path) {
    std::error_code error;
    // The filesystem calls here report through `error` instead of throwing, so a folder or rename
    // that fails still leads on to fopen.
    std::filesystem::create_directories(path.parent_path(), error);
    if (std::filesystem::exists(path, error)) {
        std::filesystem::path previous = path;
        previous += ".previous";
        std::filesystem::rename(path, previous, error);
    }
    file_ = std::fopen(path.c_str(), "w");
}

LogFileWriter::~LogFileWriter() {
    if (file_) std::fclose(file_);
}

void LogFileWriter::Log(LogLevel level, std::string_view message) {
    if (file_) {
        const std::lock_guard lock(mutex_);
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - opened_;
        fmt::print(file_, "[{}] {:.3f} {}\n", ToPrefix(level), since.count(), message);
        std::fflush(file_);
    }
    ConsoleLogWriter::Log(level, message);
}

std::shared_ptr<LogFileWriter> LogFileWriter::Install(const std::filesystem::path& folder, bool showAll) {
    auto writer = std::make_shared<LogFileWriter>(folder / "glimmerfall.log");
    writer->ShowAll(showAll);
    Debugger::SetWriter(writer);
    return writer;
}

}  // namespace foundation
