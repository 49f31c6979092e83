// A small RAII layer over SQLite: the connection, prepared statements whose
// parameters are always bound, and immediate transactions that roll back
// unless committed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tavo::simulator {

class DatabaseError : public std::runtime_error {
  public:
    DatabaseError(const std::string& what, bool busy) : std::runtime_error(what), m_busy(busy) {}
    // Another connection held the lock for longer than the busy timeout.
    [[nodiscard]] bool busy() const { return m_busy; }

  private:
    bool m_busy;
};

class Statement;

class Database {
  public:
    // Opens or creates the file (":memory:" for a private in-memory one).
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL that has no parameters: schema and pragmas only.
    void execute(const char* sql);
    // The statement for this SQL, prepared once per connection and reset
    // when the Statement goes; a second use while the first is alive gets a
    // statement of its own.
    [[nodiscard]] Statement prepare(std::string_view sql);
    [[noreturn]] void fail(int status, std::string_view doing) const;

    [[nodiscard]] sqlite3* handle() const { return m_handle; }

  private:
    friend class Statement;
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    void release(CachedStatement& cached);

    sqlite3* m_handle = nullptr;
    std::mutex m_statementsMutex;
    std::unordered_map<std::string, CachedStatement> m_statements;
};

class Statement {
  public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::optional<std::int64_t> value);
    Statement& bindNull(int index);

    // True while a row is available.
    [[nodiscard]] bool step();
    // Steps a statement that returns no row.
    void run();

    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInteger(int column) const;

  private:
    friend class Database;
    Statement(Database& database, Database::CachedStatement& cached);

    Database& m_database;
    sqlite3_stmt* m_statement = nullptr;
    Database::CachedStatement* m_cached = nullptr;  // null for a statement of its own
};

// BEGIN IMMEDIATE takes the write lock at once, so that a read made inside
// the transaction cannot be changed by another process before the write.
class Transaction {
  public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& m_database;
    bool m_open = true;
};

}  // namespace tavo::simulator
