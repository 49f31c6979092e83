// The simulated payment platform: payments, queries, refunds and revokes on
// the order store, as the entries of the library ask for them. Safe to call
// from several threads at once: each operation is one transaction under the
// platform's lock, and a waiting entry lets go of the lock while it sleeps.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "AnswerDocument.h"
#include "IncomingRequest.h"
#include "OrderStore.h"
#include "SimClock.h"
#include "SimulatorConfig.h"
#include "TestPaymentCodes.h"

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

    // A payment as its request asks for it, before the platform has chosen its outcome.
    struct NewPayment {
        OrderRecord order;
        const TestPaymentCode* testCode = nullptr;  // the test code it pays with, if any
    };

    Caller authenticate(const IncomingRequest& request) const;
    AnswerDocument pay(const IncomingRequest& request, PaymentKind kind, Waiting waiting);
    // Checks the request and reads the payment; throws Refusal for a bad one.
    NewPayment readPayment(const IncomingRequest& request, PaymentKind kind) const;
    // The answer when the merchant's serial number is taken by this payment
    // already, nothing when it is free; throws Refusal when something else took it.
    std::optional<AnswerDocument> answerRepeatedPayment(const OrderRecord& order, std::int64_t now);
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
