// The simulator's store: orders, refunds and revokes in one SQLite file, under
// a versioned schema that is migrated forward when the file is opened. Every
// call runs inside the caller's Transaction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "Records.h"

namespace tavo::simulator {

// Which kind of transaction a merchant's serial number already names.
enum class SerialUse { None, Payment, Refund, Revoke };

class OrderStore {
  public:
    // The schema version that this simulator writes.
    static constexpr int kSchemaVersion = 1;

    // Opens the file, turns on write-ahead logging and migrates the schema.
    // Throws DatabaseError, also for a file of a newer schema version.
    explicit OrderStore(const std::string& path);

    [[nodiscard]] Database& database() { return m_database; }
    [[nodiscard]] int schemaVersion();

    [[nodiscard]] std::optional<OrderRecord> orderByPlatformNo(const std::string& merchantId,
                                                               const std::string& platformOrderNo);
    [[nodiscard]] std::optional<OrderRecord> orderBySerial(const std::string& merchantId,
                                                           const std::string& merchantTradeSN);
    [[nodiscard]] std::optional<OrderRecord> orderById(std::int64_t id);
    // Gives the order its id and platform order number and stores it.
    void insertOrder(OrderRecord& order);
    // Stores the order's changeable part: status, amounts refunded, settling, times.
    void updateOrder(const OrderRecord& order);

    [[nodiscard]] std::vector<RefundRecord> refundsOf(std::int64_t orderId);
    [[nodiscard]] std::optional<RefundRecord> refundBySerial(const std::string& merchantId,
                                                             const std::string& merchantTradeSN);
    void insertRefund(RefundRecord& refund);

    [[nodiscard]] std::optional<RevokeRecord> revokeOf(std::int64_t orderId);
    [[nodiscard]] std::optional<RevokeRecord> revokeBySerial(const std::string& merchantId,
                                                             const std::string& merchantTradeSN);
    void insertRevoke(RevokeRecord& revoke);

    [[nodiscard]] SerialUse serialUse(const std::string& merchantId,
                                      const std::string& merchantTradeSN);

  private:
    void migrate();
    [[nodiscard]] std::int64_t nextId(const char* sql);

    Database m_database;
};

}  // namespace tavo::simulator
