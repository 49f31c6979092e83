// The store's schema, its migrations and its queries. SQL text is fixed
// here; every value from a request reaches SQLite as a bound parameter.
#include "OrderStore.h"

#include <array>
#include <cstdio>

#include "SimClock.h"

namespace tavo::simulator {

namespace {

// Migration n takes the schema from version n to n + 1. Append only: a file
// written by an older simulator is brought forward step by step.
constexpr std::array<const char*, OrderStore::kSchemaVersion> kMigrations{{
    R"sql(
CREATE TABLE orders (
    id                 INTEGER PRIMARY KEY,
    platform_order_no  TEXT NOT NULL UNIQUE,
    organization_no    TEXT NOT NULL,
    merchant_id        TEXT NOT NULL,
    terminal_id        TEXT NOT NULL,
    oper_id            TEXT NOT NULL,
    merchant_trade_sn  TEXT NOT NULL,
    kind               TEXT NOT NULL CHECK (kind IN ('MERCHANT_SCAN', 'CUSTOMER_SCAN')),
    pay_type           TEXT NOT NULL,
    payment_amount     INTEGER NOT NULL CHECK (payment_amount > 0),
    order_amount       INTEGER NOT NULL CHECK (order_amount >= payment_amount),
    refunded_amount    INTEGER NOT NULL DEFAULT 0
                       CHECK (refunded_amount >= 0 AND refunded_amount <= payment_amount),
    status             TEXT NOT NULL,
    result_code        TEXT NOT NULL,
    payment_code_last4 TEXT NOT NULL,
    order_title        TEXT NOT NULL,
    user_order_no      TEXT NOT NULL,
    discount_comment   TEXT NOT NULL,
    attachment         TEXT NOT NULL,
    created_at_ms      INTEGER NOT NULL,
    settles_at_ms      INTEGER,
    settles_to         TEXT NOT NULL,
    settle_code        TEXT NOT NULL,
    paid_at_ms         INTEGER,
    closed_at_ms       INTEGER,
    UNIQUE (merchant_id, merchant_trade_sn)
);
CREATE TABLE refunds (
    id                 INTEGER PRIMARY KEY,
    refund_no          TEXT NOT NULL UNIQUE,
    order_id           INTEGER NOT NULL REFERENCES orders (id),
    merchant_id        TEXT NOT NULL,
    merchant_trade_sn  TEXT NOT NULL,
    amount             INTEGER NOT NULL CHECK (amount > 0),
    refunded_after     INTEGER NOT NULL,
    status_after       TEXT NOT NULL,
    created_at_ms      INTEGER NOT NULL,
    UNIQUE (merchant_id, merchant_trade_sn)
);
CREATE INDEX refunds_by_order ON refunds (order_id);
CREATE TABLE revokes (
    id                 INTEGER PRIMARY KEY,
    revoke_no          TEXT NOT NULL UNIQUE,
    order_id           INTEGER NOT NULL UNIQUE REFERENCES orders (id),
    merchant_id        TEXT NOT NULL,
    merchant_trade_sn  TEXT NOT NULL,
    merchant_tsn       TEXT NOT NULL,
    reversed_amount    INTEGER NOT NULL,
    status_after       TEXT NOT NULL,
    created_at_ms      INTEGER NOT NULL,
    UNIQUE (merchant_id, merchant_trade_sn)
);
)sql",
}};

// Column order matters three times over: ReadOrder reads by index, insertOrder binds ?1 to ?25 by
// position, and the INSERT lists these names. A column that is added or moved must change all
// three. For example, status is the 13th name, so it is read at index 12 and bound as ?13.
constexpr const char* kOrderColumns =
    "id, platform_order_no, organization_no, merchant_id, terminal_id, oper_id, merchant_trade_sn, "
    "kind, pay_type, payment_amount, order_amount, refunded_amount, status, result_code, "
    "payment_code_last4, order_title, user_order_no, discount_comment, attachment, "
    "created_at_ms, settles_at_ms, settles_to, settle_code, paid_at_ms, closed_at_ms";

// A refund's and a revoke's table: alike but for the name, the column of
// the platform's number, and the two columns of their own (6 and 7 in
// their rows).
struct FollowUpTable {
    const char* name;
    char numberKind;  // the digit that starts its platform numbers
    const char* numberColumn;
    // Listed in the order they take indexes 6 and 7 of the select and parameters ?6 and ?7 of the
    // insert.
    std::array<const char*, 2> ownColumns;
};

// Refund numbers start with '6', revoke numbers with '7' and order numbers with '8' (see
// insertOrder), so the three kinds of platform number never share a first digit.
constexpr FollowUpTable kRefunds{"refunds", '6', "refund_no", {"amount", "refunded_after"}};
constexpr FollowUpTable kRevokes{"revokes", '7', "revoke_no", {"merchant_tsn", "reversed_amount"}};

// Its rows that meet the condition on t (the table) and o (the order), each
// with the order's number, as ReadFollowUp reads them.
std::string SelectFollowUps(const FollowUpTable& table, const char* condition) {
    // The SQL is built only from the constants above and fixed condition text; request values come
    // in later as ?1 and ?2. The join supplies the order's platform_order_no, which the follow-up
    // tables do not store themselves.
    return std::string("SELECT t.id, t.") + table.numberColumn +
           ", t.order_id, o.platform_order_no, t.merchant_id, t.merchant_trade_sn, t." +
           table.ownColumns[0] + ", t." + table.ownColumns[1] +
           ", t.status_after, t.created_at_ms FROM " + table.name +
           " t JOIN orders o ON o.id = t.order_id WHERE " + condition;
}

std::string InsertFollowUp(const FollowUpTable& table) {
    // ?6 and ?7 belong to the table's own columns; WriteFollowUp leaves them to its bindOwn
    // callback.
    return std::string("INSERT INTO ") + table.name + " (id, " + table.numberColumn +
           ", order_id, merchant_id, merchant_trade_sn, " + table.ownColumns[0] + ", " +
           table.ownColumns[1] +
           ", status_after, created_at_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
}

// Numbers that the platform hands out: a digit for the kind, the UTC day,
// and the row id, so that they sort and never repeat within one store.
std::string PlatformNumber(char kind, std::int64_t id, std::int64_t createdAtMs) {
    // The id is zero-padded to nine digits. For example, an order with id 42 gets '8', then the
    // day's digits, then 000000042.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%09lld", static_cast<long long>(id));
    return std::string(1, kind) + UtcDateDigits(createdAtMs) + digits;
}

// A status name that the program does not know means the stored file is not what this code wrote,
// so it throws DatabaseError instead of picking a status.
OrderStatus StatusColumn(const Statement& row, int column) {
    const auto status = StatusFromName(row.text(column));
    if (!status)
        throw DatabaseError("database: unknown order status \"" + row.text(column) + "\"", false);
    return *status;
}

// Result codes are stored as their number text (InfoOf(...).number in insertOrder) and mapped back
// here; an unknown one throws like an unknown status.
ResultCode CodeColumn(const Statement& row, int column) {
    const auto code = ResultCodeFromNumber(row.text(column));
    if (!code)
        throw DatabaseError("database: unknown result code \"" + row.text(column) + "\"", false);
    return *code;
}

OrderRecord ReadOrder(const Statement& row) {
    OrderRecord order;
    order.id = row.integer(0);
    order.platformOrderNo = row.text(1);
    order.organizationNo = row.text(2);
    order.merchantId = row.text(3);
    order.terminalId = row.text(4);
    order.operId = row.text(5);
    order.merchantTradeSN = row.text(6);
    // Any text other than CUSTOMER_SCAN reads as MerchantScan; the table's CHECK admits only these
    // two names.
    order.kind =
        row.text(7) == "CUSTOMER_SCAN" ? PaymentKind::CustomerScan : PaymentKind::MerchantScan;
    order.payType = row.text(8);
    order.paymentAmount = row.integer(9);
    order.orderAmount = row.integer(10);
    order.refundedAmount = row.integer(11);
    order.status = StatusColumn(row, 12);
    order.resultCode = CodeColumn(row, 13);
    order.paymentCodeLast4 = row.text(14);
    order.orderTitle = row.text(15);
    order.userOrderNo = row.text(16);
    order.discountComment = row.text(17);
    order.attachment = row.text(18);
    order.createdAtMs = row.integer(19);
    // settles_at_ms, paid_at_ms and closed_at_ms may be NULL and come back as empty optionals.
    order.settlesAtMs = row.optionalInteger(20);
    // settles_to and settle_code are NOT NULL, so every order carries the status and code it would
    // settle to, even one that never settles.
    order.settlesTo = StatusColumn(row, 21);
    order.settleCode = CodeColumn(row, 22);
    order.paidAtMs = row.optionalInteger(23);
    order.closedAtMs = row.optionalInteger(24);
    return order;
}

// A refund row and a revoke row hold the same columns in the same places
// but for 6 and 7, which each reads itself: the id, the platform's number
// for it, the order's id and number, the merchant and its serial number,
// and at 8 and 9 the order's status after it and when it was made.
template <typename Record>
Record ReadFollowUp(const Statement& row, std::string Record::*platformNumber) {
    // platformNumber picks refundNo or revokeNo, the one shared field whose name differs between
    // the two record types.
    Record record;
    record.id = row.integer(0);
    record.*platformNumber = row.text(1);
    record.orderId = row.integer(2);
    record.platformOrderNo = row.text(3);
    record.merchantId = row.text(4);
    record.merchantTradeSN = row.text(5);
    record.statusAfter = StatusColumn(row, 8);
    record.createdAtMs = row.integer(9);
    return record;
}

RefundRecord ReadRefund(const Statement& row) {
    // Reads 6 and 7 in kRefunds.ownColumns order: amount, then refunded_after.
    RefundRecord refund = ReadFollowUp(row, &RefundRecord::refundNo);
    refund.amount = row.integer(6);
    refund.refundedAfter = row.integer(7);
    return refund;
}

RevokeRecord ReadRevoke(const Statement& row) {
    RevokeRecord revoke = ReadFollowUp(row, &RevokeRecord::revokeNo);
    // Reads 6 and 7 in kRevokes.ownColumns order: merchant_tsn as text, then reversed_amount as an
    // integer.
    revoke.merchantTSN = row.text(6);
    revoke.reversedAmount = row.integer(7);
    return revoke;
}

template <typename Record>
std::optional<Record> FollowUpBySerial(Database& database, const FollowUpTable& table,
                                       Record (*read)(const Statement&),
                                       const std::string& merchantId,
                                       const std::string& merchantTradeSN) {
    // Each follow-up table has UNIQUE (merchant_id, merchant_trade_sn), so at most one row matches
    // and one step is enough.
    Statement statement =
        database.prepare(SelectFollowUps(table, "t.merchant_id = ?1 AND t.merchant_trade_sn = ?2"));
    statement.bind(1, merchantId).bind(2, merchantTradeSN);
    if (!statement.step()) return std::nullopt;
    return read(statement);
}

// Writes the columns a refund and a revoke share; bindOwn binds 6 and 7.
template <typename Record, typename BindOwn>
void WriteFollowUp(Database& database, const FollowUpTable& table, const Record& record,
                   const std::string& platformNumber, BindOwn bindOwn) {
    Statement statement = database.prepare(InsertFollowUp(table));
    statement.bind(1, record.id)
        .bind(2, platformNumber)
        .bind(3, record.orderId)
        .bind(4, record.merchantId)
        .bind(5, record.merchantTradeSN);
    // The callback binds 6 and 7 between the shared binds, so every parameter is bound before run.
    bindOwn(statement);
    // statusAfter is stored by name, as an order's status is, so StatusColumn can read it back.
    statement.bind(8, StatusName(record.statusAfter)).bind(9, record.createdAtMs);
    statement.run();
}

// Reads only the first row. Every caller filters on a unique key (id, platform_order_no, or
// merchant plus serial), so there is at most one row.
std::optional<OrderRecord> FirstOrder(Statement& statement) {
    if (!statement.step()) return std::nullopt;
    return ReadOrder(statement);
}

}  // namespace

OrderStore::OrderStore(const std::string& path) : m_database(path) {
    // WAL lets readers in other processes go on while one process writes;
    // FULL makes each commit reach the disk before the answer leaves. An
    // in-memory store answers "memory" to the first pragma, which is fine.
    m_database.execute("PRAGMA journal_mode = WAL");
    m_database.execute("PRAGMA synchronous = FULL");
    m_database.execute("PRAGMA foreign_keys = ON");
    migrate();
}

int OrderStore::schemaVersion() {
    Statement statement = m_database.prepare("PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

void OrderStore::migrate() {
    // A file from a newer simulator is refused rather than opened, so this code never reads or
    // writes a schema it has no migration for.
    if (schemaVersion() > kSchemaVersion) {
        throw DatabaseError("the database has schema version " + std::to_string(schemaVersion()) +
                                ", newer than this simulator's " + std::to_string(kSchemaVersion),
                            false);
    }
    // Each pass applies one migration and sets user_version in the same transaction, so the file
    // moves one whole version at a time. For example, a file at version 0 with kSchemaVersion 1
    // runs kMigrations[0] once and ends at version 1.
    while (schemaVersion() < kSchemaVersion) {
        Transaction transaction(m_database);
        // Another process may have migrated between the check and the lock.
        const int version = schemaVersion();
        if (version >= kSchemaVersion) break;
        // version is below kSchemaVersion here, and kSchemaVersion is the size of kMigrations.
        m_database.execute(kMigrations[static_cast<std::size_t>(version)]);
        // PRAGMA takes no parameters; the number is this program's own constant.
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(version + 1);
        m_database.execute(setVersion.c_str());
        transaction.commit();
    }
}

// The query must yield one integer in its first column; 1 is the fallback when it yields no row.
std::int64_t OrderStore::nextId(const char* sql) {
    Statement statement = m_database.prepare(sql);
    return statement.step() ? statement.integer(0) : 1;
}

// The filter includes the merchant, so an order number that belongs to another merchant finds
// nothing.
std::optional<OrderRecord> OrderStore::orderByPlatformNo(const std::string& merchantId,
                                                         const std::string& platformOrderNo) {
    Statement statement =
        m_database.prepare(std::string("SELECT ") + kOrderColumns +
                           " FROM orders WHERE merchant_id = ?1 AND platform_order_no = ?2");
    statement.bind(1, merchantId).bind(2, platformOrderNo);
    return FirstOrder(statement);
}

std::optional<OrderRecord> OrderStore::orderBySerial(const std::string& merchantId,
                                                     const std::string& merchantTradeSN) {
    Statement statement =
        m_database.prepare(std::string("SELECT ") + kOrderColumns +
                           " FROM orders WHERE merchant_id = ?1 AND merchant_trade_sn = ?2");
    statement.bind(1, merchantId).bind(2, merchantTradeSN);
    return FirstOrder(statement);
}

// There is no merchant filter here; callers pass ids taken from rows they have already found.
std::optional<OrderRecord> OrderStore::orderById(std::int64_t id) {
    Statement statement =
        m_database.prepare(std::string("SELECT ") + kOrderColumns + " FROM orders WHERE id = ?1");
    statement.bind(1, id);
    return FirstOrder(statement);
}

void OrderStore::insertOrder(OrderRecord& order) {
    // The id is taken from MAX(id) + 1 before the insert because the platform number below is
    // built from it. The read and the insert need the caller's one transaction, or another writer
    // could take the same id between them.
    order.id = nextId("SELECT COALESCE(MAX(id), 0) + 1 FROM orders");
    // createdAtMs must be set before this call, since it supplies the day digits.
    order.platformOrderNo = PlatformNumber('8', order.id, order.createdAtMs);
    Statement statement = m_database.prepare(std::string("INSERT INTO orders (") + kOrderColumns +
                                             ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                             "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
                                             "?19, ?20, ?21, ?22, ?23, ?24, ?25)");
    // The table's CHECKs apply here: paymentAmount must be above 0 and orderAmount at least
    // paymentAmount, or the insert fails.
    statement.bind(1, order.id)
        .bind(2, order.platformOrderNo)
        .bind(3, order.organizationNo)
        .bind(4, order.merchantId)
        .bind(5, order.terminalId)
        .bind(6, order.operId)
        .bind(7, order.merchantTradeSN)
        .bind(8, order.kind == PaymentKind::CustomerScan ? "CUSTOMER_SCAN" : "MERCHANT_SCAN")
        .bind(9, order.payType)
        .bind(10, order.paymentAmount)
        .bind(11, order.orderAmount)
        .bind(12, order.refundedAmount)
        .bind(13, StatusName(order.status))
        .bind(14, InfoOf(order.resultCode).number)
        .bind(15, order.paymentCodeLast4)
        .bind(16, order.orderTitle)
        .bind(17, order.userOrderNo)
        .bind(18, order.discountComment)
        .bind(19, order.attachment)
        .bind(20, order.createdAtMs)
        .bind(21, order.settlesAtMs)
        .bind(22, StatusName(order.settlesTo))
        .bind(23, InfoOf(order.settleCode).number)
        .bind(24, order.paidAtMs)
        .bind(25, order.closedAtMs);
    statement.run();
}

void OrderStore::updateOrder(const OrderRecord& order) {
    // Identity, ordered and paid amounts, texts, settles_to and settle_code are never rewritten,
    // so they keep the values the order was created with.
    Statement statement = m_database.prepare(
        "UPDATE orders SET refunded_amount = ?2, status = ?3, result_code = ?4, settles_at_ms = "
        "?5, "
        "paid_at_ms = ?6, closed_at_ms = ?7 WHERE id = ?1");
    statement.bind(1, order.id)
        .bind(2, order.refundedAmount)
        .bind(3, StatusName(order.status))
        .bind(4, InfoOf(order.resultCode).number)
        .bind(5, order.settlesAtMs)
        .bind(6, order.paidAtMs)
        .bind(7, order.closedAtMs);
    statement.run();
}

std::vector<RefundRecord> OrderStore::refundsOf(std::int64_t orderId) {
    Statement statement =
        m_database.prepare(SelectFollowUps(kRefunds, "t.order_id = ?1 ORDER BY t.id"));
    statement.bind(1, orderId);
    std::vector<RefundRecord> refunds;
    while (statement.step()) refunds.push_back(ReadRefund(statement));
    return refunds;
}

std::optional<RefundRecord> OrderStore::refundBySerial(const std::string& merchantId,
                                                       const std::string& merchantTradeSN) {
    return FollowUpBySerial(m_database, kRefunds, ReadRefund, merchantId, merchantTradeSN);
}

void OrderStore::insertRefund(RefundRecord& refund) {
    refund.id = nextId("SELECT COALESCE(MAX(id), 0) + 1 FROM refunds");
    // The refund's own id goes into its number, and createdAtMs must already be set for the day
    // digits.
    refund.refundNo = PlatformNumber(kRefunds.numberKind, refund.id, refund.createdAtMs);
    // The lambda captures refund by reference, so it binds the same record that WriteFollowUp
    // writes.
    WriteFollowUp(m_database, kRefunds, refund, refund.refundNo, [&](Statement& statement) {
        statement.bind(6, refund.amount).bind(7, refund.refundedAfter);
    });
}

std::optional<RevokeRecord> OrderStore::revokeOf(std::int64_t orderId) {
    // revokes.order_id is UNIQUE, so an order has at most one revoke and a single step is enough.
    Statement statement = m_database.prepare(SelectFollowUps(kRevokes, "t.order_id = ?1"));
    statement.bind(1, orderId);
    if (!statement.step()) return std::nullopt;
    return ReadRevoke(statement);
}

std::optional<RevokeRecord> OrderStore::revokeBySerial(const std::string& merchantId,
                                                       const std::string& merchantTradeSN) {
    return FollowUpBySerial(m_database, kRevokes, ReadRevoke, merchantId, merchantTradeSN);
}

void OrderStore::insertRevoke(RevokeRecord& revoke) {
    revoke.id = nextId("SELECT COALESCE(MAX(id), 0) + 1 FROM revokes");
    revoke.revokeNo = PlatformNumber(kRevokes.numberKind, revoke.id, revoke.createdAtMs);
    WriteFollowUp(m_database, kRevokes, revoke, revoke.revokeNo, [&](Statement& statement) {
        statement.bind(6, revoke.merchantTSN).bind(7, revoke.reversedAmount);
    });
}

SerialUse OrderStore::serialUse(const std::string& merchantId, const std::string& merchantTradeSN) {
    // Each table keeps a serial unique on its own, but no constraint spans the three tables. This
    // query, which stops at the first hit, is what lets callers keep one serial to one transaction
    // of any kind.
    Statement statement = m_database.prepare(
        "SELECT 1 FROM orders WHERE merchant_id = ?1 AND merchant_trade_sn = ?2 "
        "UNION ALL SELECT 2 FROM refunds WHERE merchant_id = ?1 AND merchant_trade_sn = ?2 "
        "UNION ALL SELECT 3 FROM revokes WHERE merchant_id = ?1 AND merchant_trade_sn = ?2 LIMIT "
        "1");
    statement.bind(1, merchantId).bind(2, merchantTradeSN);
    if (!statement.step()) return SerialUse::None;
    // The query yields only 1, 2 or 3, so the default case is a revoke.
    switch (statement.integer(0)) {
        case 1:
            return SerialUse::Payment;
        case 2:
            return SerialUse::Refund;
        default:
            return SerialUse::Revoke;
    }
}

}  // namespace tavo::simulator
