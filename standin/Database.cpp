// The SQLite layer.
#include "Database.h"

#include <sqlite3.h>

namespace tavo::simulator {

namespace {

// How long a statement waits for another connection's lock before giving up with SQLITE_BUSY;
// after that wait, the DatabaseError it throws reports busy().
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

Database::Database(const std::string& path) {
    // FULLMUTEX lets several threads share this one connection, with SQLite serialising their
    // calls.
    const int status = sqlite3_open_v2(
        path.c_str(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    // A failed open can still leave a handle: its message is more precise than the code's, and the
    // handle must be closed before the throw, since the destructor does not run for a constructor
    // that throws.
    if (status != SQLITE_OK) {
        const std::string message =
            m_handle != nullptr ? sqlite3_errmsg(m_handle) : sqlite3_errstr(status);
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw DatabaseError("cannot open the database " + path + ": " + message, false);
    }
    // With extended codes on, the primary code is the low byte, which is why execute and fail
    // compare status & 0xFF.
    sqlite3_extended_result_codes(m_handle, 1);
    sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
}

Database::~Database() {
    // Cached statements are finalized here, because they are never finalized when a Statement
    // goes.
    for (auto& [sql, cached] : m_statements) sqlite3_finalize(cached.statement);
    sqlite3_close_v2(m_handle);
}

void Database::execute(const char* sql) {
    char* message = nullptr;
    const int status = sqlite3_exec(m_handle, sql, nullptr, nullptr, &message);
    if (status != SQLITE_OK) {
        // sqlite3_exec allocates message only on some failures; it is copied before sqlite3_free
        // releases it.
        const std::string text = message != nullptr ? message : sqlite3_errstr(status);
        sqlite3_free(message);
        throw DatabaseError("database: " + text, (status & 0xFF) == SQLITE_BUSY);
    }
}

Statement Database::prepare(std::string_view sql) {
    std::unique_lock lock(m_statementsMutex);
    // The cache is keyed by the exact SQL text, so the same query spelt differently is prepared
    // again. The mutex guards both the map and every inUse flag.
    auto found = m_statements.find(std::string(sql));
    if (found == m_statements.end()) {
        sqlite3_stmt* statement = nullptr;
        const int status = sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()),
                                              &statement, nullptr);
        if (status != SQLITE_OK) fail(status, "prepare");
        found = m_statements.emplace(std::string(sql), CachedStatement{statement, false}).first;
    }
    // Another live Statement holds the cached one. The lock is dropped first because the fresh
    // statement is prepared without the cache and is finalized when it goes.
    if (found->second.inUse) {
        lock.unlock();
        return Statement(*this, sql);
    }
    found->second.inUse = true;
    return Statement(*this, found->second);
}

// Only the flag needs the lock. While inUse is set, no other thread touches the statement, so
// reset and clear_bindings can run unlocked.
void Database::release(CachedStatement& cached) {
    // Reset and unbound, the statement holds no lock and no caller's text.
    sqlite3_reset(cached.statement);
    sqlite3_clear_bindings(cached.statement);
    const std::lock_guard lock(m_statementsMutex);
    cached.inUse = false;
}

void Database::fail(int status, std::string_view doing) const {
    throw DatabaseError("database: " + std::string(doing) + ": " + sqlite3_errmsg(m_handle),
                        (status & 0xFF) == SQLITE_BUSY || (status & 0xFF) == SQLITE_LOCKED);
}

Statement::Statement(Database& database, std::string_view sql) : m_database(database) {
    const int status = sqlite3_prepare_v2(database.handle(), sql.data(),
                                          static_cast<int>(sql.size()), &m_statement, nullptr);
    if (status != SQLITE_OK) database.fail(status, "prepare");
}

Statement::Statement(Database& database, Database::CachedStatement& cached)
    : m_database(database), m_statement(cached.statement), m_cached(&cached) {}

Statement::~Statement() {
    if (m_cached != nullptr) {
        m_database.release(*m_cached);
    } else {
        sqlite3_finalize(m_statement);
    }
}

Statement::Statement(Statement&& other) noexcept
    : m_database(other.m_database), m_statement(other.m_statement), m_cached(other.m_cached) {
    // With both pointers null, the moved-from object's destructor finalizes a null statement,
    // which SQLite ignores, and never releases the cached one twice.
    other.m_statement = nullptr;
    other.m_cached = nullptr;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
    const int status = sqlite3_bind_text64(m_statement, index, text.data(), text.size(),
                                           SQLITE_TRANSIENT, SQLITE_UTF8);
    if (status != SQLITE_OK) m_database.fail(status, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    const int status = sqlite3_bind_int64(m_statement, index, value);
    if (status != SQLITE_OK) m_database.fail(status, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::optional<std::int64_t> value) {
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index) {
    const int status = sqlite3_bind_null(m_statement, index);
    if (status != SQLITE_OK) m_database.fail(status, "bind");
    return *this;
}

bool Statement::step() {
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    // Any status other than ROW or DONE throws. A lock held past the busy timeout is reported as
    // busy.
    m_database.fail(status, "step");
}

void Statement::run() {
    while (step()) {
    }
}

std::string Statement::text(int column) const {
    // A NULL column comes back as an empty string. column_text is read before column_bytes so that
    // the length matches the converted text, and embedded zero bytes are kept.
    const auto* bytes = sqlite3_column_text(m_statement, column);
    if (bytes == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::int64_t Statement::integer(int column) const {
    // A NULL column reads as 0; optionalInteger is the way to tell the two apart.
    return sqlite3_column_int64(m_statement, column);
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) return std::nullopt;
    return integer(column);
}

Transaction::Transaction(Database& database) : m_database(database) {
    m_database.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Errors are ignored so that the destructor cannot throw during unwinding.
    if (m_open) sqlite3_exec(m_database.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    // If COMMIT throws, m_open stays true and the destructor rolls back.
    m_database.execute("COMMIT");
    m_open = false;
}

}  // namespace tavo::simulator
