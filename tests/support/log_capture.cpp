#include "support/log_capture.h"

namespace test {

LogCapture::LogCapture() {
    previous_ =
        host::SetLogSink([this](host::LogLevel level, std::string_view category, std::string_view message) {
            lines_.push_back({level, std::string(category), std::string(message)});
        });
}

LogCapture::~LogCapture() {
    host::SetLogSink(std::move(previous_));
}

std::vector<LoggedLine> LogCapture::Errors() const {
    std::vector<LoggedLine> errors;
    for (const auto& line : lines_) {
        if (line.level >= host::LogLevel::Error && line.level != host::LogLevel::Silent)
            errors.push_back(line);
    }
    return errors;
}

bool LogCapture::Contains(const std::string& text) const {
    for (const auto& line : lines_) {
        if (line.message.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace test
