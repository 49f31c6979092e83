// The simulated payment platform: payments, queries, refunds and revokes on
// the order store, as the entries of the library ask for them. Safe to call
// from several threads at once: each operation is one transaction under the
// platform's lock, and a waiting entry lets go of the lock while it sleeps.
#pragma once

#include <memory>
#include <mutex>

#include "AnswerDocument.h"
#include "IncomingRequest.h"
#include "OrderStore.h"
#include "SimClock.h"
#include "SimulatorConfig.h"

namespace tavo::simulator {

enum class Waiting { AnswerAtOnce, UntilSettled };

class PaymentPlatform {
  public:
    PaymentPlatform(SimulatorConfig config, std::unique_ptr<OrderStore> store, SimClock& clock);

    // Each throws Refusal for a request that it refuses, having changed
    // nothing, and DatabaseError when the store fails.
    AnswerDocument merchantScanPay(const IncomingRequest& request, Waiting waiting);
    AnswerDocument customerScanPay(const IncomingRequest& request, Waiting waiting);
    AnswerDocument orderQuery(const IncomingRequest& request);
    AnswerDocument refund(const IncomingRequest& request);
    AnswerDocument revoke(const IncomingRequest& request);

    [[nodiscard]] const SimulatorConfig& config() const { return m_config; }

  private:
    struct Caller {
        std::string organizationNo;
        std::string merchantId;
        std::string terminalId;
        std::string operId;
    };

    Caller authenticate(const IncomingRequest& request) const;
    AnswerDocument pay(const IncomingRequest& request, PaymentKind kind, Waiting waiting);
    // Moves a paying order whose moment has come to its settled state.
    bool settleIfDue(OrderRecord& order, std::int64_t now);
    AnswerDocument waitUntilSettled(OrderRecord order);
    AnswerDocument orderAnswer(const OrderRecord& order, ResultCode code, std::int64_t time);

    SimulatorConfig m_config;
    std::unique_ptr<OrderStore> m_store;
    SimClock& m_clock;
    std::mutex m_mutex;
};

}  // namespace tavo::simulator
