#pragma once
// The services' one SQLite database: a write-ahead log, full sync (an answered write is on
// disk), a schema version in `PRAGMA user_version`, and statements with bound parameters only.
// Every use goes through `Transaction`, which holds the store's lock, so the server's threads
// never interleave their writes.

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
    explicit Db(sqlite3* db) : db_(db) {}
    // Runs a statement; answers the number of rows it changed.
    int Run(std::string_view sql, std::initializer_list<Param> params = {});
    // Runs a query and hands each row to `each`.
    void Query(std::string_view sql, std::initializer_list<Param> params,
               const std::function<void(const Row&)>& each);
    // The first column of the first row, if there is a row.
    std::optional<std::string> QueryText(std::string_view sql, std::initializer_list<Param> params);
    std::optional<std::int64_t> QueryInt(std::string_view sql, std::initializer_list<Param> params);

  private:
    sqlite3* db_;
};

// A database failure: the transaction is rolled back and the request answered as failed.
struct StoreError {
    std::string message;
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

    // Runs `work` in one transaction under the store's lock: committed when it returns, rolled
    // back when it throws (the exception goes on to the caller).
    template <class Work>
    auto Transaction(Work&& work) -> decltype(work(std::declval<Db&>())) {
        std::lock_guard lock(mutex_);
        Begin();
        try {
            Db db(db_);
            if constexpr (std::is_void_v<decltype(work(db))>) {
                work(db);
                Commit();
            } else {
                auto result = work(db);
                Commit();
                return result;
            }
        } catch (...) {
            Rollback();
            throw;
        }
    }

    int SchemaVersion();

  private:
    explicit Store(sqlite3* db) : db_(db) {}
    void Begin();
    void Commit();
    void Rollback();

    sqlite3* db_;
    std::mutex mutex_;
};

}  // namespace local_services::core
