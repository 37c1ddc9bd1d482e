#pragma once
// Damage done to a stored preferences file from outside, as a failing disk or another program
// would do it: bytes read and written whole, statements run on the file, a page's header flipped,
// and SQLite's own verdict on the result.

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test {

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Runs `sql` on the file; the error message, or empty on success.
inline std::string ExecuteSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open";
    } else {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? message : "failed";
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return error;
}

// "ok", or the first problem SQLite's integrity check finds.
inline std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// Page types of SQLite's b-trees, as the first byte of a page (after the file header on page 1).
inline constexpr char kIndexLeafPage = 0x0A;
inline constexpr char kTableLeafPage = 0x0D;

// Flips bits of the cell count of the middle one among the pages of `type` past the first page,
// leaving a file that SQLite still opens. False when the file has fewer than `atLeast` of them.
inline bool FlipPageHeader(const std::filesystem::path& file, char type, std::size_t atLeast = 1) {
    constexpr std::size_t kPage = 4096;
    std::string bytes = ReadBytes(file);
    std::vector<std::size_t> pages;
    for (std::size_t at = kPage; at + kPage <= bytes.size(); at += kPage)
        if (bytes[at] == type) pages.push_back(at);
    if (pages.size() < atLeast || pages.empty()) return false;
    const std::size_t page = pages[pages.size() / 2];
    bytes[page + 3] = static_cast<char>(bytes[page + 3] ^ 0x7F);
    bytes[page + 4] = static_cast<char>(bytes[page + 4] ^ 0xFF);
    WriteBytes(file, bytes);
    return true;
}

// Overwrites `from` with `to` (of the same length) inside the first page of `type` past the first
// page that holds it: a flipped bit that leaves every page well formed, which only a check that
// holds an index to its table can see. False when no such page holds `from`.
inline bool RewriteInPage(const std::filesystem::path& file, char type, const std::string& from,
                          const std::string& to) {
    constexpr std::size_t kPage = 4096;
    std::string bytes = ReadBytes(file);
    for (std::size_t at = kPage; at + kPage <= bytes.size(); at += kPage) {
        if (bytes[at] != type) continue;
        const std::size_t found = bytes.find(from, at);
        if (found == std::string::npos || found + from.size() > at + kPage) continue;
        bytes.replace(found, to.size(), to);
        WriteBytes(file, bytes);
        return true;
    }
    return false;
}

}  // namespace test
