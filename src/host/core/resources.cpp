/*
 * Turns a relative resource name into a file below a root folder and reads it whole, as text or as
 * bytes. Both loaders go through the same lookup, which refuses a malformed name before touching
 * the disk. A name without a file answers nullopt silently; a file that is found but cannot be
 * read is also logged.
 */
#include "host/core/resources.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "host/core/log.h"

namespace host {
namespace {

// A relative path of plain names: no root, no "..", no backslashes, no empty parts.
bool IsContainedPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // `<=` lets a trailing slash be seen: for "a/" the second round starts at 2, the size, and
    // finds an empty part.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return std::nullopt;
    // An empty file gives an empty string, not nullopt.
    return bytes;
}

}  // namespace

Resources::Resources() : root_(DefaultRoot()) {}

std::filesystem::path Resources::DefaultRoot() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the link the root is relative, so it depends on the working directory.
    if (error) return "content";
    return executable.parent_path() / "content";
}

std::optional<std::filesystem::path> Resources::Find(std::string_view path) const {
    if (!IsContainedPath(path)) return std::nullopt;
    const auto base = root_ / std::filesystem::path(path);
    for (std::string_view extension : kExtensions) {
        auto file = base;
        // Appended, not substituted: "a.b" with ".txt" becomes "a.b.txt". The first regular file
        // wins, so the order of kExtensions decides.
        file += extension;
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    auto file = Find(path);
    if (!file) return std::nullopt;
    auto text = ReadWhole(*file);
    if (!text) {
        LogError("Resources", "Could not read {}", file->string());
        return std::nullopt;
    }
    // Drops a UTF-8 byte order mark; LoadBytes keeps it.
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) const {
    auto file = Find(path);
    if (!file) return std::nullopt;
    auto bytes = ReadWhole(*file);
    if (!bytes) {
        LogError("Resources", "Could not read {}", file->string());
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace host
