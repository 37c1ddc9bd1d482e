#pragma once
// The services' one SQLite database: a write-ahead log, full sync (an answered write is on
// disk), a schema version in `PRAGMA user_version`, and statements with bound parameters only.
//
// Rules its callers rely on:
// - Every use goes through `Transaction` (a write: one at a time, under the store's lock) or
//   `Read` (a read: on a connection of its own, side by side with other reads and with the
//   write in progress, seeing what was committed when it began).
// - A read that tries to write fails with a `StoreError`; it never takes the write lock.
// - Nothing slow runs inside `Transaction`: hashing, file writes and waits belong before it or
//   after it, so that one slow call never holds up every other player's save.
// - Several processes may open one file: the schema is made and brought up to date inside one
//   write transaction, so two processes started together agree on it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace local_services::core {

// A value bound to a `?` of a statement.
using Param = std::variant<std::nullptr_t, std::int64_t, double, std::string_view>;

// One row of a query's answer, read by column index.
class Row {
  public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    double Real(int column) const;
    bool IsNull(int column) const;

  private:
    sqlite3_stmt* statement_;
};

// The database inside a transaction.
class Db {
  public:
    explicit Db(sqlite3* db, bool readOnly = false) : db_(db), readOnly_(readOnly) {}
    // Runs a statement; answers the number of rows it changed.
    int Run(std::string_view sql, std::initializer_list<Param> params = {});
    // Runs a query and hands each row to `each`.
    void Query(std::string_view sql, std::initializer_list<Param> params,
               const std::function<void(const Row&)>& each);
    // The first column of the first row, if there is a row.
    std::optional<std::string> QueryText(std::string_view sql, std::initializer_list<Param> params);
    std::optional<std::int64_t> QueryInt(std::string_view sql, std::initializer_list<Param> params);
    bool ReadOnly() const noexcept { return readOnly_; }

  private:
    sqlite3* db_;
    bool readOnly_;
};

// A database failure: the transaction is rolled back and the request answered as failed.
struct StoreError {
    std::string message;
    bool busy = false;  // another connection held the lock past the wait
};

class Store {
  public:
    // Opens (or makes) the database at `path` (":memory:" for one that lives with the process) and
    // brings its schema up to date: step i of `schema` makes version i + 1. Null, with the
    // reason, when the file cannot be opened or is of a newer schema than this program knows.
    static std::unique_ptr<Store> Open(const std::string& path, const std::vector<std::string>& schema,
                                       std::string* error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Runs `work` in one write transaction under the store's lock: committed when it returns,
    // rolled back when it throws (the exception goes on to the caller).
    template <class Work>
    auto Transaction(Work&& work) -> decltype(work(std::declval<Db&>())) {
        std::lock_guard lock(writeMutex_);
        return Run(writer_, false, std::forward<Work>(work));
    }

    // Runs `work` in one read transaction on a connection of its own; other reads and the write
    // in progress go on beside it.
    template <class Work>
    auto Read(Work&& work) -> decltype(work(std::declval<Db&>())) {
        if (!file_) {
            // A database in memory is one connection: its reads take their turn with the writes.
            std::lock_guard lock(writeMutex_);
            return Run(writer_, true, std::forward<Work>(work));
        }
        Reader reader(*this);
        return Run(reader.db, true, std::forward<Work>(work));
    }

    int SchemaVersion();

  private:
    Store(sqlite3* db, std::string path) : writer_(db), path_(std::move(path)), file_(path_ != ":memory:") {}

    template <class Work>
    auto Run(sqlite3* connection, bool readOnly, Work&& work) -> decltype(work(std::declval<Db&>())) {
        Begin(connection, readOnly);
        try {
            Db db(connection, readOnly);
            if constexpr (std::is_void_v<decltype(work(db))>) {
                work(db);
                Commit(connection);
            } else {
                auto result = work(db);
                Commit(connection);
                return result;
            }
        } catch (...) {
            Rollback(connection);
            throw;
        }
    }

    // A read connection borrowed from the pool for one read.
    struct Reader {
        explicit Reader(Store& store) : store(store), db(store.BorrowReader()) {}
        ~Reader() { store.ReturnReader(db); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        Store& store;
        sqlite3* db;
    };
    sqlite3* BorrowReader();
    void ReturnReader(sqlite3* db);

    static void Begin(sqlite3* db, bool readOnly);
    static void Commit(sqlite3* db);
    static void Rollback(sqlite3* db);

    sqlite3* writer_;
    std::string path_;
    bool file_;
    std::mutex writeMutex_;
    // Idle read connections: one is made for each read that finds none, so there are about as
    // many as reads run at once (one a worker thread at most).
    std::mutex readersMutex_;
    std::vector<sqlite3*> readers_;
};

}  // namespace local_services::core
