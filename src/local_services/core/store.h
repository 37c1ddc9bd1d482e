#pragma once
// The services' one SQLite database: a write-ahead log, full sync (an answered write is on
// disk), a schema version in `PRAGMA user_version`, and statements with bound parameters only.
//
// Rules its callers rely on:
// - Every use goes through `Transaction` (a write: one at a time, on the store's one write
//   connection) or `Read` (a read: on a connection of its own, side by side with other reads and
//   with the writes, seeing what was committed when it began).
// - Writes that arrive while one commits are committed together: each runs in a savepoint of its
//   own (a write that throws keeps nothing and leaves the others), and all of them wait for the
//   one sync to disk. `Transaction` returns only once its write is on disk.
// - A read that tries to write fails with a `StoreError`; it never takes the write lock.
// - Nothing slow runs inside `Transaction`: hashing, file writes and waits belong before it or
//   after it, so that one slow call never holds up every other player's save.
// - Several processes may open one file: the schema is made and brought up to date inside one
//   write transaction, so two processes started together agree on it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace local_services::core {

// The prepared statements of one connection, kept for the next use of the same text.
class StatementCache;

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
    explicit Db(sqlite3* db, bool readOnly = false, StatementCache* cache = nullptr)
        : db_(db), readOnly_(readOnly), cache_(cache) {}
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
    StatementCache* cache_;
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

    // Runs `work` as one write: committed (and on disk) when this returns, rolled back when it
    // throws (the exception goes on to the caller). A write inside a write is part of it.
    template <class Work>
    auto Transaction(Work&& work) -> decltype(work(std::declval<Db&>())) {
        return Submit(std::forward<Work>(work), false);
    }

    // Runs `work` in one read transaction on a connection of its own; other reads and the writes
    // go on beside it.
    template <class Work>
    auto Read(Work&& work) -> decltype(work(std::declval<Db&>())) {
        // A database in memory is one connection: its reads take their turn with the writes.
        if (!file_) return Submit(std::forward<Work>(work), true);
        Reader reader(*this);
        return Run(*reader.connection, true, std::forward<Work>(work));
    }

    int SchemaVersion();

  private:
    Store(sqlite3* db, std::string path);

    // A connection and its statements.
    struct Connection {
        sqlite3* db = nullptr;
        std::unique_ptr<StatementCache> statements;
        ~Connection();
    };

    // A write waiting for the writer, and what became of it.
    struct Pending {
        std::function<void(Db&)> work;
        bool readOnly = false;
        std::exception_ptr failure;
        bool done = false;
    };
    // Hands `work` to the writer and waits until its batch has committed.
    template <class Work>
    auto Submit(Work&& work, bool readOnly) -> decltype(work(std::declval<Db&>())) {
        using Result = decltype(work(std::declval<Db&>()));
        if constexpr (std::is_void_v<Result>) {
            Wait([&](Db& db) { work(db); }, readOnly);
        } else {
            std::optional<Result> result;
            Wait([&](Db& db) { result.emplace(work(db)); }, readOnly);
            return std::move(*result);
        }
    }
    void Wait(std::function<void(Db&)> work, bool readOnly);
    void WriteBatches();
    void RunBatch(std::vector<Pending*>& batch);

    template <class Work>
    auto Run(Connection& reader, bool readOnly, Work&& work) -> decltype(work(std::declval<Db&>())) {
        sqlite3* connection = reader.db;
        Begin(connection, readOnly);
        try {
            Db db(connection, readOnly, reader.statements.get());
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
        explicit Reader(Store& store) : store(store), connection(store.BorrowReader()) {}
        ~Reader() { store.ReturnReader(std::move(connection)); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        Store& store;
        std::unique_ptr<Connection> connection;
    };
    std::unique_ptr<Connection> BorrowReader();
    void ReturnReader(std::unique_ptr<Connection> connection);

    static void Begin(sqlite3* db, bool readOnly);
    static void Commit(sqlite3* db);
    static void Rollback(sqlite3* db);

    sqlite3* writer_;
    std::unique_ptr<StatementCache> writerStatements_;  // used by the writer thread alone
    std::string path_;
    bool file_;
    // The writes waiting for the writer thread, which alone uses the write connection.
    std::mutex queueMutex_;
    std::condition_variable queued_, committed_, stopped_;
    std::deque<Pending*> queue_;
    bool stopping_ = false;
    std::thread writerThread_;
    // Copies the log back into the database file beside the writes, so that the write that fills
    // the log waits for little.
    std::thread checkpointThread_;
    void Checkpoints();
    // Idle read connections: one is made for each read that finds none, so there are about as
    // many as reads run at once (one a worker thread at most).
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace local_services::core
