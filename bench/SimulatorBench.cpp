// The simulator's order store beside bare SQLite making the same commits:
// a payment's serial number check and insert in one immediate transaction,
// with the store's pragmas (WAL, synchronous FULL, foreign keys) on a file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "Database.h"
#include "OrderStore.h"

namespace {

namespace fs = std::filesystem;
using namespace tavo::simulator;

// Removes the database and the -wal and -shm files that WAL mode leaves beside it, so each run
// starts on an empty store; it is called again at the end to clean up.
fs::path FreshFile(const char* name) {
    fs::path path = fs::temp_directory_path() / name;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
    return path;
}

// The serial makes merchantTradeSN and createdAtMs differ on each call, so the serial check never
// finds a match and each insert adds a new order.
OrderRecord Payment(std::int64_t serial) {
    OrderRecord order;
    order.organizationNo = "1001";
    order.merchantId = "100011";
    order.terminalId = "10001101";
    order.operId = "0001";
    order.merchantTradeSN = "100011012" + std::to_string(serial);
    order.payType = "WXPAY";
    order.paymentAmount = 100;
    order.orderAmount = 100;
    order.status = OrderStatus::Paid;
    order.paymentCodeLast4 = "0299";
    order.orderTitle = "order title";
    order.createdAtMs = 1500000000000 + serial;
    order.paidAtMs = order.createdAtMs;
    return order;
}

void SimulatorCommits(benchmark::State& state) {
    const fs::path path = FreshFile("tavo-bench-simulator.db");
    {
        // The inner scope closes the store before the files are removed below.
        OrderStore store(path.string());
        std::int64_t serial = 0;
        for (auto _ : state) {
            OrderRecord order = Payment(++serial);
            // The check and the insert share one immediate transaction that is committed on every
            // iteration, so each iteration pays one commit.
            Transaction transaction(store.database());
            if (store.serialUse(order.merchantId, order.merchantTradeSN) != SerialUse::None) {
                state.SkipWithError("serial number in use");
                break;
            }
            store.insertOrder(order);
            transaction.commit();
        }
    }
    // Items processed is the count of commits.
    state.SetItemsProcessed(state.iterations());
    FreshFile("tavo-bench-simulator.db");
}
// Real time is used because with synchronous FULL a commit waits on the disk, which CPU time would
// not show.
BENCHMARK(SimulatorCommits)
    ->Name("simulator/commits/ours")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same statements from C, prepared once, on a file with the same schema.
void BareSqliteCommits(benchmark::State& state) {
    const fs::path path = FreshFile("tavo-bench-bare.db");
    { OrderStore schema(path.string()); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        return statement;
    };
    // Each statement is prepared once and reset after each use, so the loop pays no parsing.
    sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = prepare("COMMIT");
    // Any row from the three tables means the serial is in use; LIMIT 1 stops at the first one.
    sqlite3_stmt* serialUse = prepare(
        "SELECT 1 FROM orders WHERE merchant_id = ?1 AND merchant_trade_sn = ?2 "
        "UNION ALL SELECT 2 FROM refunds WHERE merchant_id = ?1 AND merchant_trade_sn = ?2 "
        "UNION ALL SELECT 3 FROM revokes WHERE merchant_id = ?1 AND merchant_trade_sn = ?2 LIMIT "
        "1");
    // The next id is read inside the immediate transaction, which holds the write lock, so no
    // other writer can take the same id before the insert.
    sqlite3_stmt* nextId = prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM orders");
    sqlite3_stmt* insert = prepare(
        "INSERT INTO orders (id, platform_order_no, organization_no, merchant_id, terminal_id, "
        "oper_id, merchant_trade_sn, kind, pay_type, payment_amount, order_amount, "
        "refunded_amount, status, result_code, payment_code_last4, order_title, user_order_no, "
        "discount_comment, attachment, created_at_ms, settles_at_ms, settles_to, settle_code, "
        "paid_at_ms, closed_at_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
        "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25)");
    // SQLITE_TRANSIENT makes SQLite copy the text, which matters here because several bound values
    // are temporaries that are gone before the step.
    auto text = [](sqlite3_stmt* statement, int index, const std::string& value) {
        sqlite3_bind_text(statement, index, value.c_str(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
    };
    // Steps until there are no more rows, then resets; this serves BEGIN and COMMIT.
    auto run = [](sqlite3_stmt* statement) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
        }
        sqlite3_reset(statement);
    };
    std::int64_t serial = 0;
    for (auto _ : state) {
        const OrderRecord order = Payment(++serial);
        run(begin);
        text(serialUse, 1, order.merchantId);
        text(serialUse, 2, order.merchantTradeSN);
        if (sqlite3_step(serialUse) == SQLITE_ROW) state.SkipWithError("serial number in use");
        sqlite3_reset(serialUse);
        sqlite3_step(nextId);
        const std::int64_t id = sqlite3_column_int64(nextId, 0);
        sqlite3_reset(nextId);
        sqlite3_bind_int64(insert, 1, id);
        // The platform order number is "8", then the creation time, then the id: serial 1 with id
        // 1 gives "815000000000011".
        text(insert, 2, "8" + std::to_string(order.createdAtMs) + std::to_string(id));
        text(insert, 3, order.organizationNo);
        text(insert, 4, order.merchantId);
        text(insert, 5, order.terminalId);
        text(insert, 6, order.operId);
        text(insert, 7, order.merchantTradeSN);
        text(insert, 8, "MERCHANT_SCAN");
        text(insert, 9, order.payType);
        sqlite3_bind_int64(insert, 10, order.paymentAmount);
        sqlite3_bind_int64(insert, 11, order.orderAmount);
        sqlite3_bind_int64(insert, 12, 0);
        text(insert, 13, "PAID");
        text(insert, 14, "0000");
        text(insert, 15, order.paymentCodeLast4);
        text(insert, 16, order.orderTitle);
        text(insert, 17, order.userOrderNo);
        text(insert, 18, order.discountComment);
        text(insert, 19, order.attachment);
        sqlite3_bind_int64(insert, 20, order.createdAtMs);
        // settles_at_ms, like closed_at_ms below, stays null for a paid order.
        sqlite3_bind_null(insert, 21);
        text(insert, 22, "PAID");
        text(insert, 23, "0000");
        // Payment always sets paidAtMs, so dereferencing it here is defined.
        sqlite3_bind_int64(insert, 24, *order.paidAtMs);
        sqlite3_bind_null(insert, 25);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(insert);
        run(commit);
    }
    // The statements are finalised before the connection is closed.
    for (sqlite3_stmt* statement : {begin, commit, serialUse, nextId, insert})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
    FreshFile("tavo-bench-bare.db");
}
BENCHMARK(BareSqliteCommits)
    ->Name("simulator/commits/sqlite")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
