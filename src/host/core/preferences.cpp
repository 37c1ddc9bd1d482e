#include "host/core/preferences.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "host/core/app.h"
#include "host/core/log.h"

namespace host {
namespace {

constexpr std::string_view kPrefsCategory = "Preferences";

// One connection, closed on every exit.
struct PrefsDatabase {
    sqlite3* db = nullptr;
    PrefsDatabase() = default;
    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;
    ~PrefsDatabase() { Close(); }
    void Close() {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    int Open(const std::filesystem::path& path, int flags) {
        int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            sqlite3_extended_result_codes(db, 0);
        }
        return rc;
    }
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

struct PrefsStatement {
    sqlite3_stmt* statement = nullptr;
    PrefsStatement() = default;
    PrefsStatement(const PrefsStatement&) = delete;
    PrefsStatement& operator=(const PrefsStatement&) = delete;
    ~PrefsStatement() { Finalize(); }
    void Finalize() {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
};

bool IsUnreadable(int rc) {
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    auto result = path;
    result += suffix;
    return result;
}

}  // namespace

std::filesystem::path DataFolder(const AppOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative setting.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / options.name;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / options.name;
}

std::filesystem::path DataFolder() {
    return DataFolder(App::Exists() ? App::Get().Options() : AppOptions{});
}

Preferences::Preferences() : Preferences(DataFolder() / "preferences.sqlite") {
    saveOnExit_ = true;
    if (!App::Exists()) return;
    appEvents_ += App::Get().onPause.Connect([this](bool paused) {
        if (paused) Save();
    });
    appEvents_ += App::Get().onQuit.Connect([this] { Save(); });
}

Preferences::Preferences(std::filesystem::path path) : path_(std::move(path)) {
    Load();
}

Preferences::~Preferences() {
    holds_ = 0;
    if (saveOnExit_) Save();
}

namespace {

// SQLite's integrity check, which also holds each index to its table (a row missing from the key's
// index would let a later save store the key twice): "ok", or the first problem it found. An error
// code when it cannot run. The file is small, so the whole check costs little.
int IntegrityCheck(PrefsDatabase& database, std::string& problem) {
    PrefsStatement check;
    int rc = sqlite3_prepare_v2(database.db, "PRAGMA integrity_check(1)", -1, &check.statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(check.statement);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.statement, 0));
        if (!text || std::string_view(text) != "ok") problem = text ? text : "no answer";
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Adds the rows that `sql` reads to `values`, counting those of no kind a preference has.
template <class Values>
int ReadRows(PrefsDatabase& database, const char* sql, Values& values, int& skipped) {
    PrefsStatement select;
    int rc = sqlite3_prepare_v2(database.db, sql, -1, &select.statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select.statement)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.statement, 0));
        const int type = sqlite3_column_type(select.statement, 1);
        if (!key || type == SQLITE_BLOB || type == SQLITE_NULL) {
            // Nothing this store writes: the key reads as absent, the row stays in the file.
            ++skipped;
            continue;
        }
        // A row found by an earlier scan keeps what that scan read.
        if (values.contains(std::string_view(key))) continue;
        switch (type) {
            case SQLITE_INTEGER:
                values[key] = static_cast<std::int64_t>(sqlite3_column_int64(select.statement, 1));
                break;
            case SQLITE_FLOAT:
                values[key] = sqlite3_column_double(select.statement, 1);
                break;
            default:
                values[key] =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(select.statement, 1)),
                                static_cast<std::size_t>(sqlite3_column_bytes(select.statement, 1)));
                break;
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A name beside the store that no file has yet.
std::filesystem::path FreeAsideName(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path aside = WithSuffix(path, ".unreadable");
    for (int n = 2; std::filesystem::exists(aside, error); ++n) {
        aside = WithSuffix(path, fmt::format(".unreadable-{}", n));
    }
    return aside;
}

}  // namespace

namespace {

// Left beside the store after its first commit: a folder that has it has held saved preferences,
// so a store missing from it later was lost, not never made.
std::filesystem::path HeldMark(const std::filesystem::path& path) {
    return WithSuffix(path, ".held");
}

}  // namespace

void Preferences::Load() {
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) {
        if (std::filesystem::exists(HeldMark(path_), error)) {
            damaged_ = true;
            LogError(
                kPrefsCategory,
                "Stored preferences in {} are gone, though this folder held them; starting from defaults",
                path_.string());
        }
        return;
    }

    // Read-write, so that SQLite can roll back a save that was cut short.
    PrefsDatabase database;
    int rc = database.Open(path_, SQLITE_OPEN_READWRITE);
    // Why the file cannot be kept as it stands; empty while it can.
    std::string damage;
    if (rc == SQLITE_OK) {
        // Flipped bits that SQLite can still read past are found here, before a save carries
        // them on.
        rc = IntegrityCheck(database, damage);
        if (!damage.empty()) damage = fmt::format("it fails its check: {}", damage);
    }
    int skipped = 0;
    if (rc == SQLITE_OK) {
        rc = ReadRows(database, "SELECT key, value FROM preferences", values_, skipped);
        // No table at all (an empty file, say): the file holds none of our preferences.
        if (rc == SQLITE_ERROR) {
            damage = "it holds no preferences table";
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK && !IsUnreadable(rc)) {
        const std::string reason = database.Message();
        database.Close();
        values_.clear();
        // Busy, locked or unreachable: the file may be fine, so leave it alone and keep changes in memory.
        canSave_ = false;
        LogError(kPrefsCategory,
                 "Stored preferences in {} could not be opened ({}); changes will not be saved",
                 path_.string(), reason);
        return;
    }
    if (IsUnreadable(rc)) damage = database.Message();
    if (!damage.empty() && database.db) {
        // Rows past a damaged page may still be reached from the key index or from the table's
        // other end; every row that reads is kept.
        (void)ReadRows(database, "SELECT key, value FROM preferences ORDER BY key", values_, skipped);
        (void)ReadRows(database, "SELECT key, value FROM preferences ORDER BY rowid DESC", values_, skipped);
    }
    database.Close();

    if (damage.empty()) {
        if (skipped > 0) {
            // Values of no kind the game writes: a copy of the file keeps them, the keys read as
            // absent, and the rows leave the live file, so the next start finds nothing to copy.
            damaged_ = true;
            const auto aside = FreeAsideName(path_);
            std::filesystem::copy_file(path_, aside, error);
            if (error) {
                LogError(kPrefsCategory,
                         "{} stored values in {} are of no kind a preference has; the file could not be "
                         "copied aside ({}), so they stay in it and their keys read as absent",
                         skipped, path_.string(), error.message());
                return;
            }
            PrefsDatabase live;
            const bool removed =
                live.Open(path_, SQLITE_OPEN_READWRITE) == SQLITE_OK &&
                live.Exec("DELETE FROM preferences WHERE key IS NULL OR typeof(value) IN ('blob', 'null')") ==
                    SQLITE_OK;
            LogError(kPrefsCategory,
                     "{} stored values in {} are of no kind a preference has; the file is copied to {}{}",
                     skipped, path_.string(), aside.string(),
                     removed ? " and they are removed from it"
                             : fmt::format(", and they could not be removed ({})", live.Message()));
        }
        return;
    }

    // Set the file aside, with its journal, under a name that is free; never write over it.
    damaged_ = true;
    const auto aside = FreeAsideName(path_);
    std::filesystem::rename(path_, aside, error);
    if (error) {
        canSave_ = false;
        values_.clear();
        LogError(kPrefsCategory,
                 "Stored preferences in {} could not be read ({}) nor set aside ({}); starting from "
                 "defaults, and the file is left untouched",
                 path_.string(), damage, error.message());
        return;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        auto side = WithSuffix(path_, suffix);
        if (std::filesystem::exists(side, ignored))
            std::filesystem::rename(side, WithSuffix(aside, suffix), ignored);
    }
    // What was recovered goes into the new file with the next save.
    for (const auto& [key, value] : values_)
        dirty_[key] = true;
    if (values_.empty()) {
        LogError(kPrefsCategory,
                 "Stored preferences in {} could not be read ({}); set aside as {}, starting from defaults",
                 path_.string(), damage, aside.string());
    } else {
        LogError(kPrefsCategory,
                 "Stored preferences in {} could not be read whole ({}); set aside as {}, {} values "
                 "recovered and the rest from defaults",
                 path_.string(), damage, aside.string(), values_.size());
    }
}

std::optional<Preferences::Kind> Preferences::KindOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<Kind>(it->second.index());
}

std::string Preferences::AsText(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                return value;
            } else {
                return fmt::format("{}", value);
            }
        },
        it->second);
}

int Preferences::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* value = std::get_if<std::int64_t>(&it->second);
    return value ? static_cast<int>(*value) : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* value = std::get_if<double>(&it->second);
    return value ? static_cast<float>(*value) : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::move(fallback);
}

void Preferences::Set(std::string_view key, Stored value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second == value) {
        return;
    } else {
        it->second = std::move(value);
    }
    dirty_[std::string(key)] = true;
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, std::int64_t{value});
}
void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, double{value});
}
void Preferences::SetString(std::string_view key, std::string value) {
    Set(key, std::move(value));
}

bool Preferences::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_[std::string(key)] = true;
}

void Preferences::DeleteAll() {
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

void Preferences::SetCommitGate(std::function<bool(int commit)> gate) {
    commitGate_ = std::move(gate);
    commits_ = 0;
}

void Preferences::Release() {
    if (--holds_ == 0) Save();
}

bool Preferences::Save() {
    // A store whose process is taken as killed writes nothing more.
    if (abandoned_) return false;
    if (holds_ > 0) return true;
    return Write();
}

bool Preferences::Write() {
    if (!canSave_) {
        // Logged once, when the file could not be opened; each save still tells its listeners.
        onSaveFailed.Emit("the stored file could not be opened");
        return false;
    }
    if (!clearAll_ && dirty_.empty()) return true;

    auto fail = [&](std::string_view step, const std::string& reason) {
        LogError(kPrefsCategory, "Could not save preferences to {} ({}: {})", path_.string(), step, reason);
        onSaveFailed.Emit(reason);
        return false;
    };
    std::error_code error;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), error);
    if (error) return fail("making the folder", error.message());

    PrefsDatabase database;
    if (database.Open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
        return fail("opening", database.Message());
    }
    if (database.Exec("PRAGMA synchronous=FULL;"
                      "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY NOT NULL, value);"
                      "BEGIN IMMEDIATE") != SQLITE_OK) {
        return fail("starting", database.Message());
    }
    // On any failure the transaction rolls back as the connection closes.
    if (clearAll_ && database.Exec("DELETE FROM preferences") != SQLITE_OK) {
        return fail("clearing", database.Message());
    }
    PrefsStatement upsert, remove;
    if (sqlite3_prepare_v2(database.db, "INSERT OR REPLACE INTO preferences(key, value) VALUES(?1, ?2)", -1,
                           &upsert.statement, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(database.db, "DELETE FROM preferences WHERE key = ?1", -1, &remove.statement,
                           nullptr) != SQLITE_OK) {
        return fail("preparing", database.Message());
    }
    for (const auto& [key, changed] : dirty_) {
        auto it = values_.find(key);
        sqlite3_stmt* statement = it == values_.end() ? remove.statement : upsert.statement;
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::int64_t>) {
                        sqlite3_bind_int64(statement, 2, value);
                    } else if constexpr (std::is_same_v<T, double>) {
                        sqlite3_bind_double(statement, 2, value);
                    } else {
                        sqlite3_bind_text(statement, 2, value.data(), static_cast<int>(value.size()),
                                          SQLITE_STATIC);
                    }
                },
                it->second);
        }
        if (sqlite3_step(statement) != SQLITE_DONE) return fail("writing", database.Message());
    }
    if (commitGate_ && !commitGate_(commits_ + 1)) {
        // Left uncommitted, as a kill here would leave it: the transaction rolls back as the
        // connection closes.
        abandoned_ = true;
        return false;
    }
    if (database.Exec("COMMIT") != SQLITE_OK) return fail("committing", database.Message());
    ++commits_;
    if (!heldMarked_) {
        // Once, after the first commit: it only has to exist.
        if (!std::filesystem::exists(HeldMark(path_), error)) std::ofstream(HeldMark(path_)).put('\n');
        heldMarked_ = true;
    }
    dirty_.clear();
    clearAll_ = false;
    return true;
}

}  // namespace host
