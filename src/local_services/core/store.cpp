#include "local_services/core/store.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <thread>

namespace local_services::core {
namespace {

// How long a statement waits for another process's write before it fails.
constexpr int kBusyMilliseconds = 5000;
// How often the log is copied back into the database file.
constexpr int kCheckpointMilliseconds = 200;

}  // namespace

// Prepared statements by their text. A statement in use is taken out, so a query that runs the
// same text again while its rows are read gets one of its own.
class StatementCache {
  public:
    StatementCache() = default;
    ~StatementCache() {
        for (auto& [sql, statement] : idle_)
            sqlite3_finalize(statement);
    }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3_stmt* Take(std::string_view sql) {
        const auto found = idle_.find(sql);
        if (found == idle_.end()) return nullptr;
        sqlite3_stmt* statement = found->second;
        idle_.erase(found);
        return statement;
    }
    void Give(std::string_view sql, sqlite3_stmt* statement) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (!idle_.emplace(std::string(sql), statement).second) sqlite3_finalize(statement);
    }

  private:
    std::map<std::string, sqlite3_stmt*, std::less<>> idle_;
};

namespace {

// A statement for one use: taken from its connection's cache (or made) and handed back after.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql, std::initializer_list<Param> params, bool readOnly,
              StatementCache* cache = nullptr)
        : db_(db), sql_(sql), cache_(cache) {
        if (cache_) statement_ = cache_->Take(sql);
        if (!statement_ &&
            sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                               cache_ ? SQLITE_PREPARE_PERSISTENT : 0, &statement_, nullptr) != SQLITE_OK)
            Fail();
        if (readOnly && !sqlite3_stmt_readonly(statement_)) {
            sqlite3_finalize(statement_);
            throw StoreError{"a read transaction may not write: " + std::string(sql)};
        }
        int index = 1;
        for (const Param& param : params) {
            int bound = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&param)) {
                bound = sqlite3_bind_int64(statement_, index, *number);
            } else if (const auto* real = std::get_if<double>(&param)) {
                bound = sqlite3_bind_double(statement_, index, *real);
            } else if (const auto* text = std::get_if<std::string_view>(&param)) {
                bound = sqlite3_bind_text(statement_, index, text->data(), static_cast<int>(text->size()),
                                          SQLITE_TRANSIENT);
            } else {
                bound = sqlite3_bind_null(statement_, index);
            }
            if (bound != SQLITE_OK) {
                StoreError error{sqlite3_errmsg(db_)};
                sqlite3_finalize(statement_);
                throw error;
            }
            ++index;
        }
    }
    ~Statement() {
        if (cache_)
            cache_->Give(sql_, statement_);
        else
            sqlite3_finalize(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row to read.
    bool Step() {
        const int stepped = sqlite3_step(statement_);
        if (stepped == SQLITE_ROW) return true;
        if (stepped != SQLITE_DONE) Fail();
        return false;
    }
    sqlite3_stmt* Handle() const { return statement_; }

  private:
    [[noreturn]] void Fail() const {
        throw StoreError{sqlite3_errmsg(db_), (sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY};
    }

    sqlite3* db_;
    std::string_view sql_;
    StatementCache* cache_;
    sqlite3_stmt* statement_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (const int failed = sqlite3_exec(db, sql, nullptr, nullptr, &message); failed != SQLITE_OK) {
        StoreError error{message ? message : sqlite3_errmsg(db), (failed & 0xff) == SQLITE_BUSY};
        sqlite3_free(message);
        throw error;
    }
}

}  // namespace

std::string Row::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::int64_t Row::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Row::Real(int column) const {
    return sqlite3_column_double(statement_, column);
}

bool Row::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int Db::Run(std::string_view sql, std::initializer_list<Param> params) {
    Statement statement(db_, sql, params, readOnly_, cache_);
    while (statement.Step()) {
    }
    return sqlite3_changes(db_);
}

void Db::Query(std::string_view sql, std::initializer_list<Param> params,
               const std::function<void(const Row&)>& each) {
    Statement statement(db_, sql, params, readOnly_, cache_);
    while (statement.Step())
        each(Row(statement.Handle()));
}

std::optional<std::string> Db::QueryText(std::string_view sql, std::initializer_list<Param> params) {
    Statement statement(db_, sql, params, readOnly_, cache_);
    if (!statement.Step()) return std::nullopt;
    return Row(statement.Handle()).Text(0);
}

std::optional<std::int64_t> Db::QueryInt(std::string_view sql, std::initializer_list<Param> params) {
    Statement statement(db_, sql, params, readOnly_, cache_);
    if (!statement.Step()) return std::nullopt;
    return Row(statement.Handle()).Int(0);
}

std::unique_ptr<Store> Store::Open(const std::string& path, const std::vector<std::string>& schema,
                                   std::string* error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (error) *error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    std::unique_ptr<Store> store(new Store(db, path));
    // A file that another process is making at this moment can answer "busy" without waiting
    // (while the log is set up or recovered): the setup is tried again until it gets its turn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
    for (;;) {
        try {
            Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
            // The version is read inside the write transaction that makes the steps: a second
            // process that opens the file at the same moment waits for this one and finds the
            // schema made.
            store->Transaction([&](Db&) {
                const int version = store->SchemaVersion();
                if (version > static_cast<int>(schema.size()))
                    throw StoreError{"made by a newer version of the services"};
                for (int step = version; step < static_cast<int>(schema.size()); ++step)
                    Exec(db, schema[static_cast<std::size_t>(step)].c_str());
                // PRAGMA takes no parameters; the number is our own.
                if (version < static_cast<int>(schema.size()))
                    Exec(db, ("PRAGMA user_version=" + std::to_string(schema.size())).c_str());
            });
            return store;
        } catch (const StoreError& failure) {
            if (!failure.busy || std::chrono::steady_clock::now() > deadline) {
                if (error) *error = path + ": " + failure.message;
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

Store::Connection::~Connection() {
    statements.reset();
    sqlite3_close(db);
}

Store::Store(sqlite3* db, std::string path)
    : writer_(db),
      writerStatements_(std::make_unique<StatementCache>()),
      path_(std::move(path)),
      file_(path_ != ":memory:"),
      writerThread_([this] { WriteBatches(); }) {
    if (file_) checkpointThread_ = std::thread([this] { Checkpoints(); });
}

void Store::Checkpoints() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    std::unique_lock lock(queueMutex_);
    while (!stopping_) {
        stopped_.wait_for(lock, std::chrono::milliseconds(kCheckpointMilliseconds));
        if (stopping_) break;
        lock.unlock();
        // A passive checkpoint takes no lock that a write or a read waits for. It copies most of
        // the log back beside the writes, so the checkpoint that the write filling the log runs
        // (and which lets the next write start the log afresh) finds little left to copy.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    sqlite3_close(db);
}

Store::~Store() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    stopped_.notify_all();
    writerThread_.join();
    if (checkpointThread_.joinable()) checkpointThread_.join();
    readers_.clear();
    writerStatements_.reset();
    sqlite3_close(writer_);
}

void Store::Wait(std::function<void(Db&)> work, bool readOnly) {
    // A write inside a write (on the writer's own thread) is a savepoint of the one in progress.
    if (std::this_thread::get_id() == writerThread_.get_id()) {
        Exec(writer_, "SAVEPOINT inner");
        try {
            Db db(writer_, readOnly, writerStatements_.get());
            work(db);
        } catch (...) {
            Exec(writer_, "ROLLBACK TO inner");
            Exec(writer_, "RELEASE inner");
            throw;
        }
        Exec(writer_, "RELEASE inner");
        return;
    }
    Pending pending{std::move(work), readOnly, nullptr, false};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&pending);
    queued_.notify_one();
    committed_.wait(lock, [&] { return pending.done; });
    if (pending.failure) std::rethrow_exception(pending.failure);
}

void Store::WriteBatches() {
    for (;;) {
        std::vector<Pending*> batch;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            batch.assign(queue_.begin(), queue_.end());
            queue_.clear();
        }
        RunBatch(batch);
        {
            std::lock_guard lock(queueMutex_);
            for (Pending* pending : batch)
                pending->done = true;
        }
        committed_.notify_all();
    }
}

// One transaction for the batch, a savepoint for each write in it, one commit for all.
void Store::RunBatch(std::vector<Pending*>& batch) {
    const auto failAll = [&](std::size_t from, std::size_t to, const StoreError& error) {
        for (std::size_t i = from; i < to; ++i)
            if (!batch[i]->failure) batch[i]->failure = std::make_exception_ptr(error);
    };
    std::size_t begun = 0;  // the first write of the open transaction
    try {
        Begin(writer_, false);
    } catch (const StoreError& error) {
        return failAll(0, batch.size(), error);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Pending& pending = *batch[i];
        try {
            Exec(writer_, "SAVEPOINT work");
            Db db(writer_, pending.readOnly, writerStatements_.get());
            pending.work(db);
            Exec(writer_, "RELEASE work");
            continue;
        } catch (...) {
            pending.failure = std::current_exception();
        }
        if (!sqlite3_get_autocommit(writer_)) {
            sqlite3_exec(writer_, "ROLLBACK TO work; RELEASE work", nullptr, nullptr, nullptr);
            continue;
        }
        // Some faults (a full disk, an I/O error) end the whole transaction: the writes before this
        // one went with it, and the rest begin a new one.
        failAll(begun, i, StoreError{"the transaction was rolled back"});
        begun = i + 1;
        try {
            Begin(writer_, false);
        } catch (const StoreError& error) {
            return failAll(begun, batch.size(), error);
        }
    }
    try {
        Commit(writer_);
    } catch (const StoreError& error) {
        Rollback(writer_);
        failAll(begun, batch.size(), error);
    }
}

int Store::SchemaVersion() {
    Statement statement(writer_, "PRAGMA user_version", {}, false);
    return statement.Step() ? static_cast<int>(Row(statement.Handle()).Int(0)) : 0;
}

std::unique_ptr<Store::Connection> Store::BorrowReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            auto connection = std::move(readers_.back());
            readers_.pop_back();
            return connection;
        }
    }
    auto connection = std::make_unique<Connection>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &connection->db, flags, nullptr) != SQLITE_OK)
        throw StoreError{connection->db ? sqlite3_errmsg(connection->db) : "cannot open a read connection"};
    sqlite3_busy_timeout(connection->db, kBusyMilliseconds);
    // There are about as many read connections as workers: each keeps a small cache of pages.
    sqlite3_exec(connection->db, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr);
    connection->statements = std::make_unique<StatementCache>();
    return connection;
}

void Store::ReturnReader(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(connection));
}

void Store::Begin(sqlite3* db, bool readOnly) {
    // A write takes the database's write lock at once, so it never fails half-way for another
    // process's write; a read takes its snapshot at its first statement.
    Exec(db, readOnly ? "BEGIN" : "BEGIN IMMEDIATE");
}

void Store::Commit(sqlite3* db) {
    Exec(db, "COMMIT");
}

void Store::Rollback(sqlite3* db) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace local_services::core
