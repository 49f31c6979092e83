// The outcomes that test payment codes select, and customer-scan payments,
// through the console. Delays are either far longer than any test (the order
// stays paying) or a few milliseconds that a waiting entry sits out.
#include <gtest/gtest.h>

#include "SimulatorFixture.h"

namespace {

using tavo::simulator_test::ConsoleRun;
using tavo::simulator_test::SimulatorFixture;
using tavo::simulator_test::SimulatorTimings;

struct Answer {
    std::string code;
    std::string status;
};

Answer Of(const ConsoleRun& run, std::size_t press = 0) {
    if (press >= run.answers.size()) return {"(no answer)", run.out + run.err};
    return {run.answers[press].get("resultCode", "").asString(),
            run.answers[press].get("status", "").asString()};
}

TEST(PaymentOutcomes, TestPaymentCodesSelectTheOutcome) {
    SimulatorFixture sim;  // the customer never confirms within the test
    struct Case {
        const char* code;
        Answer first;  // merchantScanPay, at once
    };
    const Case kCases[] = {
        {"908172", {"0000", "PAID"}},         {"990001123456789012", {"2001", "FAILED"}},
        {"990002", {"2002", "FAILED"}},       {"990003000000", {"2003", "FAILED"}},
        {"990004111111", {"1002", "PAYING"}}, {"990005222222", {"1002", "PAYING"}},
        {"990006333333", {"1003", "PAYING"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        const ConsoleRun run =
            sim.console({"--set", std::string("1006=") + c.code, "merchantScanPay"});
        const Answer answer = Of(run);
        EXPECT_EQ(answer.code, c.first.code) << run.out;
        EXPECT_EQ(answer.status, c.first.status);
        // A query tells the same state; a declined order can be neither refunded nor revoked.
        const std::string order = run.answers.at(0)["platformOrderNo"].asString();
        EXPECT_EQ(Of(sim.console({"--set", "1008=" + order, "orderQueryA"})).status,
                  c.first.status);
        if (c.first.status == "FAILED") {
            EXPECT_EQ(Of(sim.console({"--set", "1008=" + order, "Refund"})).code, "5002");
        }
    }
    EXPECT_EQ(sim.count("SELECT COUNT(*) FROM orders"), 7);
}

TEST(PaymentOutcomes, TheSynchronousEntryWaitsForTheCustomersConfirmation) {
    SimulatorTimings timings;
    timings.confirmationDelayMs = 30;
    timings.timeoutSettleDelayMs = 30;
    SimulatorFixture sim(timings);
    struct Case {
        const char* code;
        Answer settled;
    };
    const Case kCases[] = {
        {"990004111111", {"0000", "PAID"}},
        {"990005222222", {"2004", "FAILED"}},
        // A time-out is the platform's answer; waiting would not change it.
        {"990006333333", {"1003", "PAYING"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        const ConsoleRun run =
            sim.console({"--set", std::string("1006=") + c.code, "merchantScanPaySyncA"});
        EXPECT_EQ(Of(run).code, c.settled.code) << run.out;
        EXPECT_EQ(Of(run).status, c.settled.status);
    }
}

TEST(PaymentOutcomes, ATimedOutPaymentIsPaidWhenQueriedLater) {
    SimulatorTimings timings;
    timings.timeoutSettleDelayMs = 0;
    SimulatorFixture sim(timings);
    // With no delay the payment is settled before its answer leaves.
    const ConsoleRun run = sim.console({"--set", "1006=990006333333", "merchantScanPay"});
    EXPECT_EQ(Of(run).status, "PAID");
    EXPECT_EQ(Of(run).code, "0000");
    EXPECT_NE(run.answers.at(0)["payTime"].asString(), "");
}

TEST(PaymentOutcomes, ACustomerScanPaymentShowsAQrCodeAndWaitsForTheCustomer) {
    SimulatorFixture sim;
    const ConsoleRun pending = sim.console({"customerScanPay", "customerScanPayA"});
    ASSERT_EQ(pending.answers.size(), 2u);
    for (std::size_t press = 0; press < 2; ++press) {
        EXPECT_EQ(Of(pending, press).code, "1001");
        EXPECT_EQ(Of(pending, press).status, "PAYING");
        const std::string order = pending.answers[press]["platformOrderNo"].asString();
        EXPECT_EQ(pending.answers[press]["qrCode"].asString(),
                  "https://pay.tavorelix.invalid/qr/" + order);
        EXPECT_FALSE(pending.answers[press].isMember("paymentCodeLast4"));
    }
    // A pending order cannot be refunded; revoking closes it for good.
    const std::string order = pending.answers[0]["platformOrderNo"].asString();
    const std::string serial = pending.answers[0]["merchantTradeSN"].asString();
    EXPECT_EQ(Of(sim.console({"--set", "1008=" + order, "RefundSyncA"})).code, "5002");
    const ConsoleRun revoked = sim.console({"--set", "1034=" + serial, "revokeSyncA"});
    EXPECT_EQ(Of(revoked).status, "CLOSED");
    EXPECT_EQ(revoked.answers.at(0)["reversedAmount"], "0");

    // The synchronous entry waits within its bound and then answers the pending state.
    SimulatorTimings bounded;
    bounded.syncWaitMs = 20;
    sim.writeConfig(bounded);
    EXPECT_EQ(Of(sim.console({"customerScanPaySyncA"})).code, "1001");

    // A customer who pays within the bound: the answer is the paid order.
    SimulatorTimings quick;
    quick.customerPayDelayMs = 30;
    sim.writeConfig(quick);
    const ConsoleRun paid = sim.console({"customerScanPaySyncA"});
    EXPECT_EQ(Of(paid).code, "0000") << paid.out;
    EXPECT_EQ(Of(paid).status, "PAID");
    EXPECT_EQ(Of(sim.console({"--set", "1008=" + order, "orderQuery"})).status, "CLOSED");
}

}  // namespace
