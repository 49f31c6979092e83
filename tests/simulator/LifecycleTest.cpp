// Orders through the console, each step a console process of its own, so
// that every step also shows that the state outlives the process.
#include <gtest/gtest.h>

#include "SimulatorFixture.h"

namespace {

using tavo::simulator_test::ConsoleRun;
using tavo::simulator_test::SimulatorFixture;

// An index past the answers or a missing key gives a marker string. A wrong press then fails as a
// readable mismatch instead of an out-of-range access.
std::string Member(const ConsoleRun& run, std::size_t press, const char* key) {
    if (press >= run.answers.size()) return "(no answer " + std::to_string(press) + ")";
    return run.answers[press].get(key, "(missing)").asString();
}

// Each test starts with a fresh simulator. Every console call runs as a separate process, so the
// checks read state that outlived the earlier process.
class Lifecycle : public ::testing::Test {
  protected:
    // Both helpers count rows straight from the simulator's database.
    std::int64_t orders() const { return m_sim.count("SELECT COUNT(*) FROM orders"); }
    std::int64_t refunds() const { return m_sim.count("SELECT COUNT(*) FROM refunds"); }

    // A merchant-scan payment of the amount, with a serial number of our own.
    ConsoleRun pay(const std::string& serial, const std::string& amount = "100",
                   const std::string& command = "merchantScanPay") const {
        // "--auto-sn off" keeps the console from choosing its own serial. The same amount is set
        // for 1007 and 1014, which the bad-request cases show are paymentAmount and orderAmount,
        // so the payment is never above the order.
        return m_sim.console({"--auto-sn", "off", "--set", "1030=" + serial, "--set",
                              "1007=" + amount, "--set", "1014=" + amount, command});
    }

    SimulatorFixture m_sim;
};

TEST_F(Lifecycle, AnOrderIsPaidQueriedRefundedRevokedAndQueriedAgain) {
    const ConsoleRun paid = pay("SN-PAY-1");
    ASSERT_EQ(paid.status, 0) << paid.err;
    EXPECT_EQ(Member(paid, 0, "resultCode"), "0000") << paid.out;
    EXPECT_EQ(Member(paid, 0, "status"), "PAID");
    EXPECT_EQ(Member(paid, 0, "entry"), "merchantScanPay");
    EXPECT_EQ(Member(paid, 0, "paymentCodeLast4"), "8172");
    const std::string order = Member(paid, 0, "platformOrderNo");
    // A platform order number is always 18 characters.
    ASSERT_EQ(order.size(), 18u);

    // The three query entries all find it, by platform order number.
    const ConsoleRun queried =
        m_sim.console({"--set", "1008=" + order, "orderQuery", "orderQueryA", "orderQuerySyncA"});
    ASSERT_EQ(queried.answers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Member(queried, i, "resultCode"), "0000");
        EXPECT_EQ(Member(queried, i, "status"), "PAID");
        EXPECT_EQ(Member(queried, i, "merchantTradeSN"), "SN-PAY-1");
        EXPECT_EQ(Member(queried, i, "paymentAmount"), "100");
    }

    // A partial refund, then one for more than is left, which changes nothing.
    const ConsoleRun refunded =
        m_sim.console({"--set", "1008=" + order, "--set", "1007=30", "Refund"});
    EXPECT_EQ(Member(refunded, 0, "resultCode"), "0000") << refunded.out;
    EXPECT_EQ(Member(refunded, 0, "status"), "PARTIAL_REFUND");
    EXPECT_EQ(Member(refunded, 0, "refundedAmount"), "30");
    EXPECT_EQ(Member(refunded, 0, "refundableAmount"), "70");
    const ConsoleRun tooMuch =
        m_sim.console({"--set", "1008=" + order, "--set", "1007=80", "RefundSyncA"});
    EXPECT_EQ(Member(tooMuch, 0, "resultCode"), "5003");
    EXPECT_NE(Member(tooMuch, 0, "resultMsg").find("refundable 70 fen"), std::string::npos);
    EXPECT_EQ(refunds(), 1);

    // Revoking the payment reverses what is left of it.
    const ConsoleRun revoked = m_sim.console({"--set", "1034=SN-PAY-1", "revokeA"});
    EXPECT_EQ(Member(revoked, 0, "resultCode"), "0000") << revoked.out;
    EXPECT_EQ(Member(revoked, 0, "status"), "REVERSED");
    EXPECT_EQ(Member(revoked, 0, "reversedAmount"), "70");
    EXPECT_EQ(Member(revoked, 0, "merchantTSN"), "SN-PAY-1");

    // Queried by its merchant trade serial number, the order tells the whole story.
    const ConsoleRun after = m_sim.console({"--set", "1008=SN-PAY-1", "orderQueryA"});
    const Json::Value& answer = after.answers.at(0);
    EXPECT_EQ(answer["status"], "REVERSED");
    // 100 is the 30 refunded plus the 70 reversed, which leaves 0 refundable.
    EXPECT_EQ(answer["refundedAmount"], "100");
    EXPECT_EQ(answer["refundableAmount"], "0");
    ASSERT_EQ(answer["refunds"].size(), 1u);
    EXPECT_EQ(answer["refunds"][0]["amount"], "30");
    EXPECT_EQ(answer["revoke"]["reversedAmount"], "70");
    EXPECT_EQ(orders(), 1);

    // No refund after a revoke.
    const ConsoleRun late = m_sim.console({"--set", "1008=" + order, "--set", "1007=1", "Refund"});
    // Once an order is reversed, even a 1-fen refund is refused with 5004.
    EXPECT_EQ(Member(late, 0, "resultCode"), "5004");
}

// A serial that repeats returns what its first request made, across separate processes. When the
// same serial arrives with different content, the code is 5005.
TEST_F(Lifecycle, TheSameSerialNumberPaysRefundsAndRevokesOnce) {
    const ConsoleRun first = pay("SN-TWICE");
    const ConsoleRun second = pay("SN-TWICE", "100", "merchantScanPaySyncA");
    EXPECT_EQ(Member(second, 0, "resultCode"), "1004") << second.out;
    EXPECT_EQ(Member(second, 0, "platformOrderNo"), Member(first, 0, "platformOrderNo"));
    EXPECT_EQ(Member(second, 0, "status"), "PAID");
    // Even with another amount, the existing order is answered and nothing charged.
    const ConsoleRun third = pay("SN-TWICE", "999");
    EXPECT_EQ(Member(third, 0, "resultCode"), "1004");
    EXPECT_EQ(Member(third, 0, "paymentAmount"), "100");
    EXPECT_EQ(orders(), 1);

    const std::string order = Member(first, 0, "platformOrderNo");
    const std::vector<std::string> refund{"--auto-sn",      "off",     "--set",
                                          "1030=SN-REFUND", "--set",   "1008=" + order,
                                          "--set",          "1007=40", "RefundSyncA"};
    const ConsoleRun refundOnce = m_sim.console(refund);
    const ConsoleRun refundAgain = m_sim.console(refund);
    EXPECT_EQ(Member(refundOnce, 0, "resultCode"), "0000");
    // The whole console output of the repeat matches the first, not just the result code.
    EXPECT_EQ(refundAgain.out, refundOnce.out);
    EXPECT_EQ(refunds(), 1);
    EXPECT_EQ(m_sim.count("SELECT refunded_amount FROM orders"), 40);
    // The serial number of that refund cannot name another refund.
    std::vector<std::string> other = refund;
    // Index 7 is "1007=40". Same serial, different amount: 5005.
    other[7] = "1007=41";
    EXPECT_EQ(Member(m_sim.console(other), 0, "resultCode"), "5005");
    // Nor can a payment's serial number serve a refund.
    other[3] = "1030=SN-TWICE";
    EXPECT_EQ(Member(m_sim.console(other), 0, "resultCode"), "5005");

    const std::vector<std::string> revoke{"--auto-sn", "off",           "--set", "1030=SN-REVOKE",
                                          "--set",     "1034=SN-TWICE", "revoke"};
    const ConsoleRun revokeOnce = m_sim.console(revoke);
    // 60 is what remains of the 100 after the 40-fen refund.
    EXPECT_EQ(Member(revokeOnce, 0, "reversedAmount"), "60") << revokeOnce.out;
    EXPECT_EQ(m_sim.console(revoke).out, revokeOnce.out);
    // A revoke with a serial number of its own answers the revoke already made.
    const ConsoleRun fresh = m_sim.console({"--set", "1034=SN-TWICE", "revoke"});
    EXPECT_EQ(Member(fresh, 0, "revokeNo"), Member(revokeOnce, 0, "revokeNo"));
    EXPECT_EQ(Member(fresh, 0, "merchantTradeSN"), "SN-REVOKE");
    EXPECT_EQ(m_sim.count("SELECT COUNT(*) FROM revokes"), 1);
}

TEST_F(Lifecycle, ABadRequestGetsItsOwnCodeAndChangesNothing) {
    ASSERT_EQ(Member(pay("SN-KEEP"), 0, "resultCode"), "0000");
    // The order number is fetched by serial, so the last case can refund a real order with a bad
    // amount.
    const std::string order =
        Member(m_sim.console({"--set", "1008=SN-KEEP", "orderQuery"}), 0, "platformOrderNo");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* code;
        const char* told;  // a part of resultMsg
    };
    // Each case changes one field of an otherwise valid request and expects a code plus a piece of
    // the message.
    const Case kCases[] = {
        {"wrong device key",
         {"--set", "1013=00000000000000000000000000000000", "merchantScanPay"},
         "4005",
         "terminal \"95007268\""},
        {"another terminal's key",
         {"--set", std::string("1013=") + tavo::simulator_test::kOtherDevKey, "merchantScanPay"},
         "4005",
         "device key"},
        {"unknown institution", {"--set", "1009=999", "merchantScanPay"}, "4001", "\"999\""},
        {"unknown merchant", {"--set", "1010=1", "orderQuery"}, "4002", "\"1\""},
        {"unknown terminal", {"--set", "1011=1", "Refund"}, "4003", "\"1\""},
        {"unknown operator", {"--set", "1012=9", "revoke"}, "4004", "\"9\""},
        {"decimal amount",
         {"--set", "1007=1.00", "merchantScanPay"},
         "3008",
         "paymentAmount is \"1.00\""},
        {"zero amount", {"--set", "1014=0", "customerScanPayA"}, "3008", "orderAmount is \"0\""},
        {"negative amount",
         {"--set", "1007=-5", "merchantScanPaySyncA"},
         "3008",
         "whole number of fen"},
        {"empty amount", {"--set", "1007=", "customerScanPay"}, "3008", "paymentAmount is \"\""},
        {"payment above order", {"--set", "1007=2", "merchantScanPay"}, "3009", "2 > 1"},
        {"short payment code",
         {"--set", "1006=12345", "merchantScanPay"},
         "3010",
         "got 5 characters"},
        {"letters in the code",
         {"--set", "1006=12345a", "merchantScanPay"},
         "3010",
         "not all digits"},
        {"no payment method",
         {"--pay-type", "none", "merchantScanPay"},
         "3005",
         "missing member: payType"},
        {"empty serial number",
         {"--auto-sn", "off", "--set", "1030=", "customerScanPaySyncA"},
         "3007",
         "merchantTradeSN is empty"},
        {"unknown order",
         {"--set", "1008=820000000000000099", "orderQueryA"},
         "5001",
         "820000000000000099"},
        {"refund of an unknown order", {"--set", "1008=nope", "RefundSyncA"}, "5001", "\"nope\""},
        {"revoke of an unknown payment",
         {"--set", "1034=nope", "revokeSyncA"},
         "5001",
         "merchantTSN \"nope\""},
        {"refund of a bad amount",
         {"--set", "1008=" + order, "--set", "1007=abc", "Refund"},
         "3008",
         "amount is \"abc\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ConsoleRun run = m_sim.console(c.args);
        ASSERT_EQ(run.answers.size(), 1u) << run.out << run.err;
        EXPECT_EQ(Member(run, 0, "resultCode"), c.code) << run.out;
        EXPECT_NE(Member(run, 0, "resultMsg").find(c.told), std::string::npos) << run.out;
        // The single order from the first payment must remain, and no refund may appear after any
        // case.
        EXPECT_EQ(orders(), 1);
        EXPECT_EQ(refunds(), 0);
    }
}

// Even with "--show-secrets", the full payment code, the device key and a rejected key must not
// appear in the console output or in the database file.
TEST_F(Lifecycle, NeitherTheDeviceKeyNorThePaymentCodeIsKeptOrAnswered) {
    const std::string code = "134567890123456789";
    const ConsoleRun paid =
        m_sim.console({"--show-secrets", "--set", "1006=" + code, "merchantScanPay"});
    // Only the last four digits of the payment code are answered.
    EXPECT_EQ(Member(paid, 0, "paymentCodeLast4"), "6789");
    const ConsoleRun refused =
        m_sim.console({"--show-secrets", "--set", "1013=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                       "merchantScanPaySyncA"});
    EXPECT_EQ(Member(refused, 0, "resultCode"), "4005");
    for (const std::string& secret :
         {code, std::string(tavo::simulator_test::kDevKey), std::string(32, 'F')}) {
        EXPECT_EQ(paid.out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(refused.out.find(secret), std::string::npos) << secret;
        // The "-wal" companion file is read too, since the database may still hold recent writes
        // there.
        for (const char* suffix : {"", "-wal"}) {
            const std::string bytes =
                tavo::test_support::ReadFileBytes(m_sim.database().string() + suffix);
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << suffix;
        }
    }
}

}  // namespace
