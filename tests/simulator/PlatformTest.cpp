// The platform on a test clock: what the simulated customer does over time,
// the store's schema, the configuration and the amounts.
#include <gtest/gtest.h>

#include "Amounts.h"
#include "Database.h"
#include "OrderStore.h"
#include "PaymentPlatform.h"
#include "StyledWriter.h"
#include "TestFiles.h"

namespace {

using namespace tavo::simulator;

// Time moves only when someone sleeps.
class ManualClock final : public SimClock {
  public:
    // The time reads only what sleeps and advances have added, so the platform sees a clock that
    // stands still between calls, and every expected instant can be computed from the start value.
    std::int64_t nowMs() override { return m_now; }
    // A sleep by the code under test returns at once with the clock moved by exactly the amount
    // asked, so a waiting entry's elapsed time is the sum of its sleeps and a fifteen-second wait
    // costs the test nothing.
    void sleepForMs(std::int64_t milliseconds) override { m_now += milliseconds; }
    // Moves time from the test's side, for time that passes between calls rather than inside one.
    void advance(std::int64_t milliseconds) { m_now += milliseconds; }

  private:
    // A fixed start in the clock's milliseconds, repeated as a literal in
    // AConfirmationKeepsTheOrderPayingUntilItsMoment, so the two must change together.
    std::int64_t m_now = 1'505'721'600'045;
};

// One institution, merchant, operator and terminal, matching the identity that Request writes into
// every document. The tests below rely on the first, second, fourth and fifth timings as the
// customer's payment delay (5000 ms), the confirmation delay (8000 ms), the bound of a waiting
// entry (15000 ms) and its poll step (100 ms).
SimulatorConfig TestConfig() {
    SimulatorConfig config;
    config.institutions = {{"517", {{"800290000000457", "", {"000001"}, {{"95007268", "KEY"}}}}}};
    config.timings = {5000, 8000, 8000, 15000, 100};
    return config;
}

// The fixed identity goes in first and the caller's members after, so a member with the same key
// replaces an identity field.
std::string Request(const std::map<std::string, std::string>& members) {
    Json::Value document(Json::objectValue);
    for (const auto& [key, value] :
         std::map<std::string, std::string>{{"organizationNo", "517"},
                                            {"merchantId", "800290000000457"},
                                            {"terminalId", "95007268"},
                                            {"operId", "000001"},
                                            {"devKey", "KEY"}}) {
        document[key] = value;
    }
    for (const auto& [key, value] : members) document[key] = value;
    return tavo::request::ToStyledString(document);
}

// A merchant-scan payment of 50 under the given serial, whose payment code picks the outcome; the
// optional text fields are present but empty.
IncomingRequest Payment(const std::string& serial, const std::string& code) {
    return IncomingRequest::FromNarrow(Request({{"merchantTradeSN", serial},
                                                {"paymentAmount", "50"},
                                                {"orderAmount", "50"},
                                                {"paymentCode", code},
                                                {"payType", "YLPAY"},
                                                {"orderTitle", ""},
                                                {"userOrderNo", ""},
                                                {"discountComment", ""},
                                                {"attachment", ""}})
                                           .c_str(),
                                       1 << 20);
}

// queryCond holds either a merchant serial or a platform order number, as
// ARevokedPendingPaymentNeverSettles shows; the query's own serial is always "Q".
IncomingRequest Query(const std::string& condition) {
    return IncomingRequest::FromNarrow(
        Request({{"merchantTradeSN", "Q"}, {"queryCond", condition}}).c_str(), 1 << 20);
}

// Members are built in declaration order, so the folder and the clock exist before m_platform's
// constructor opens p.db in the folder and receives the clock; at the end they go in reverse
// order, so the platform is destroyed before the folder.
class Platform : public ::testing::Test {
  protected:
    Platform()
        : m_platform(TestConfig(),
                     std::make_unique<OrderStore>((m_folder.path() / "p.db").string()), m_clock) {}

    // Looks the order up by the serial given and returns only its status text.
    std::string status(const std::string& serial) {
        return m_platform.orderQuery(Query(serial)).member("status");
    }

    tavo::test_support::TemporaryFolder m_folder;
    ManualClock m_clock;
    PaymentPlatform m_platform;
};

TEST_F(Platform, AConfirmationKeepsTheOrderPayingUntilItsMoment) {
    const AnswerDocument answer =
        m_platform.merchantScanPay(Payment("C1", "990004000000"), Waiting::AnswerAtOnce);
    // With AnswerAtOnce the entry answers before the customer's confirmation, which TestConfig
    // puts 8000 ms after the payment.
    EXPECT_EQ(answer.member("resultCode"), "1002");
    // 7999 ms is one short of the confirmation delay, so the order must still be paying.
    m_clock.advance(7999);
    EXPECT_EQ(status("C1"), "PAYING");
    // The 8000th millisecond reaches the moment exactly: an order counts as settled when the clock
    // equals its confirmation time, not only after it.
    m_clock.advance(1);
    const AnswerDocument paid = m_platform.orderQuery(Query("C1"));
    EXPECT_EQ(paid.member("status"), "PAID");
    // Paid at the moment the customer confirmed, not when someone looked.
    EXPECT_EQ(paid.member("payTime"), LocalTimeText(1'505'721'600'045 + 8000));

    // A decline code follows the same delay; C2 starts at the start plus 8000, so it falls due at
    // the start plus 16000.
    m_platform.merchantScanPay(Payment("C2", "990005000000"), Waiting::AnswerAtOnce);
    m_clock.advance(8000);
    EXPECT_EQ(status("C2"), "FAILED");
    // The clock now stands at the start plus 16000, which is also C2's decline moment, so this
    // line holds whether closeTime is taken when the decline falls due or when the query runs.
    EXPECT_EQ(m_platform.orderQuery(Query("C2")).member("closeTime"),
              LocalTimeText(m_clock.nowMs()));
}

TEST_F(Platform, AWaitingEntrySitsOutTheCustomerWithinItsBound) {
    const std::int64_t before = m_clock.nowMs();
    // UntilSettled sleeps on the manual clock until the confirmation falls due, so the answer is
    // already the paid order.
    const AnswerDocument confirmed =
        m_platform.merchantScanPay(Payment("W1", "990004000000"), Waiting::UntilSettled);
    EXPECT_EQ(confirmed.member("status"), "PAID");
    EXPECT_EQ(confirmed.member("resultCode"), "0000");
    // The wait lasts at least the 8000 ms delay and overshoots it by at most one 100 ms poll step,
    // so 8100 ms is the latest it may end.
    EXPECT_GE(m_clock.nowMs() - before, 8000);
    EXPECT_LT(m_clock.nowMs() - before, 8000 + 100 + 1);

    // The customer of a customer-scan payment pays after five seconds.
    const std::int64_t start = m_clock.nowMs();
    // A customer-scan request carries no paymentCode; W2 waits for the customer's own payment,
    // which TestConfig puts 5000 ms away.
    const IncomingRequest scan = IncomingRequest::FromNarrow(Request({{"merchantTradeSN", "W2"},
                                                                      {"paymentAmount", "1"},
                                                                      {"orderAmount", "1"},
                                                                      {"payType", "WXPAY"},
                                                                      {"orderTitle", ""},
                                                                      {"userOrderNo", ""},
                                                                      {"discountComment", ""},
                                                                      {"attachment", ""}})
                                                                 .c_str(),
                                                             1 << 20);
    EXPECT_EQ(m_platform.customerScanPay(scan, Waiting::UntilSettled).member("status"), "PAID");
    EXPECT_GE(m_clock.nowMs() - start, 5000);

    // A customer slower than the bound: the pending state, once the bound has passed.
    PaymentPlatform slow(
        [] {
            SimulatorConfig config = TestConfig();
            config.timings.confirmationDelayMs = 60000;
            return config;
        }(),
        std::make_unique<OrderStore>((m_folder.path() / "slow.db").string()), m_clock);
    const std::int64_t slowStart = m_clock.nowMs();
    const AnswerDocument pending =
        slow.merchantScanPay(Payment("W3", "990004000000"), Waiting::UntilSettled);
    // The entry gives up at the bound and answers the pending state rather than an error.
    EXPECT_EQ(pending.member("status"), "PAYING");
    EXPECT_EQ(pending.member("resultCode"), "1002");
    EXPECT_GE(m_clock.nowMs() - slowStart, 15000);
}

TEST_F(Platform, ARevokedPendingPaymentNeverSettles) {
    // This code leaves the order paying; the revoke request has a serial of its own and names the
    // original one in merchantTSN.
    m_platform.merchantScanPay(Payment("R1", "990006000000"), Waiting::AnswerAtOnce);
    const AnswerDocument revoked = m_platform.revoke(IncomingRequest::FromNarrow(
        Request({{"merchantTradeSN", "R1-REVOKE"}, {"merchantTSN", "R1"}}).c_str(), 1 << 20));
    EXPECT_EQ(revoked.member("status"), "CLOSED");
    // An hour passes, far beyond every delay in TestConfig, and the revoked order stays closed
    // instead of settling late.
    m_clock.advance(3600000);
    EXPECT_EQ(status("R1"), "CLOSED");
    // A query by platform order number wins over one by serial number.
    const std::string order = revoked.member("platformOrderNo");
    // Querying by the platform order number finds the original order R1, not the revoke request.
    EXPECT_EQ(m_platform.orderQuery(Query(order)).member("merchantTradeSN"), "R1");
}

TEST(OrderStoreSchema, IsCreatedAtTheCurrentVersionAndKeptAcrossOpenings) {
    tavo::test_support::TemporaryFolder folder;
    const std::string path = (folder.path() / "s.db").string();
    ManualClock clock;
    {
        // The platform, and the store handed to it, is destroyed at the end of this block, so the
        // file is closed before it is opened again.
        PaymentPlatform platform(TestConfig(), std::make_unique<OrderStore>(path), clock);
        platform.merchantScanPay(Payment("S1", "908172"), Waiting::AnswerAtOnce);
    }
    OrderStore reopened(path);
    // The version is read from the reopened file, so it must have been written when the store
    // first created it.
    EXPECT_EQ(reopened.schemaVersion(), OrderStore::kSchemaVersion);
    EXPECT_TRUE(reopened.orderBySerial("800290000000457", "S1").has_value());
    // The journal mode is kept in the file, so wal here means the first opening set it and it
    // persisted across the reopen.
    Statement mode = reopened.database().prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
}

TEST(OrderStoreSchema, AStoreFromANewerSimulatorIsRefused) {
    tavo::test_support::TemporaryFolder folder;
    const std::string path = (folder.path() / "new.db").string();
    {
        // A plain Database writes a user_version above the current one before any OrderStore has
        // touched the file.
        Database database(path);
        database.execute("PRAGMA user_version = 99");
    }
    try {
        OrderStore store(path);
        // Reached only if the constructor returned; opening such a file must throw DatabaseError.
        FAIL() << "opened";
    } catch (const DatabaseError& error) {
        // The message names both versions; its "1" must change together with
        // OrderStore::kSchemaVersion.
        EXPECT_NE(
            std::string(error.what()).find("schema version 99, newer than this simulator's 1"),
            std::string::npos)
            << error.what();
    }
}

TEST(SimulatorConfiguration, EachProblemIsNamedWithoutTheKeys) {
    tavo::test_support::TemporaryFolder folder;
    struct Case {
        const char* text;
        const char* told;
    };
    // Of the three oversized numbers, 9223372036854775808 is one past the largest signed 64-bit
    // value, 1e19 is read as a double, and 17534014549229131092 still fits an unsigned 64-bit
    // number; each must be refused all the same.
    const Case kCases[] = {
        {"{", "is not valid JSON"},
        {"[]", "must be a JSON object"},
        {"{}", "needs \"institutions\", an array"},
        {"{\"institutions\": [{\"organizationNo\": \"\", \"merchants\": []}]}",
         "institutions[0] needs \"organizationNo\""},
        {"{\"institutions\": [{\"organizationNo\": \"1\", \"merchants\": [{\"merchantId\": \"2\", "
         "\"operators\": [], "
         "\"terminals\": [{\"devKey\": \"SECRET-KEY\"}]}]}]}",
         "institutions[0].merchants[0].terminals[0] needs \"terminalId\""},
        {"{\"institutions\": [{\"organizationNo\": \"1\", \"merchants\": [{\"merchantId\": \"2\", "
         "\"name\": [\"000001\"], \"operators\": [], \"terminals\": []}]}]}",
         "institutions[0].merchants[0]'s \"name\" must be a string"},
        {"{\"institutions\": [], \"syncWaitMs\": -1}",
         "\"syncWaitMs\" must be a whole number of milliseconds"},
        {"{\"institutions\": [], \"maxRequestBytes\": 10}",
         "\"maxRequestBytes\" must be a whole number from 1024"},
        // Whole numbers beyond a signed 64-bit number: JsonCpp holds them as an
        // unsigned number or a double.
        {"{\"institutions\": [], \"syncWaitMs\": 9223372036854775808}",
         "\"syncWaitMs\" must be a whole number of milliseconds"},
        {"{\"institutions\": [], \"customerPayDelayMs\": 1e19}",
         "\"customerPayDelayMs\" must be a whole number of milliseconds"},
        {"{\"institutions\": [], \"maxRequestBytes\": 17534014549229131092}",
         "\"maxRequestBytes\" must be a whole number from 1024"},
    };
    // Each text is written over the same config.json; loading must fail, name the file's path and
    // the specific problem, and never repeat a device key, which only the terminal case carries.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto path = folder.write("config.json", c.text);
        std::string problem;
        EXPECT_FALSE(LoadSimulatorConfig(path, problem).has_value());
        EXPECT_NE(problem.find(path.string()), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
        EXPECT_EQ(problem.find("SECRET-KEY"), std::string::npos);
    }
    std::string problem;
    // A missing file is a problem of its own, reported as unreadable rather than as bad JSON.
    EXPECT_FALSE(LoadSimulatorConfig(folder.path() / "missing.json", problem).has_value());
    EXPECT_NE(problem.find("cannot read"), std::string::npos);
}

// The shipped file holds the stand-in's test merchant (with a second
// terminal) and the merchant of the shipped profile "merchant-b", whose
// examples the pages show.
TEST(SimulatorConfiguration, TheShippedFileAcceptsTheTestIdentitiesAndNothingElse) {
    std::string problem;
    // The file is the one the build places beside the programs, not a copy written by the test.
    const auto config = LoadSimulatorConfig(
        std::filesystem::path(TAVO_BIN_DIR) / "tavoRelixSimulator.json", problem);
    ASSERT_TRUE(config.has_value()) << problem;
    const std::string key = "A7C3E19B5D28F04A6B9E3C71D5F0824E";
    const std::string keyB = "0000000000000000000000000000BEEF";
    struct Case {
        const char* organizationNo;
        const char* merchantId;
        const char* terminalId;
        const char* operId;
        std::string devKey;
        ResultCode expected;
    };
    // Each part is looked up under its parent: a merchant, terminal or operator that exists under
    // another institution or merchant is unknown here. A wrong terminal with a wrong key reports
    // UnknownTerminal, so the terminal is checked before the key, and the key must match in full:
    // 31 of its 32 characters, one character more, or none all fail.
    const Case kCases[] = {
        {"517", "800290000000457", "95007268", "000001", key, ResultCode::Success},
        {"517", "800290000000457", "95007270", "000001", key, ResultCode::Success},
        {"518", "800290000000999", "95007269", "000002", keyB, ResultCode::Success},
        {"519", "800290000000457", "95007268", "000001", key, ResultCode::UnknownInstitution},
        {"518", "800290000000457", "95007268", "000001", key, ResultCode::UnknownMerchant},
        {"517", "800290000000999", "95007269", "000002", keyB, ResultCode::UnknownMerchant},
        {"517", "800290000000458", "95007268", "000001", key, ResultCode::UnknownMerchant},
        {"517", "800290000000457", "95007269", "000001", key, ResultCode::UnknownTerminal},
        {"518", "800290000000999", "95007268", "000002", key, ResultCode::UnknownTerminal},
        {"517", "800290000000457", "95007268", "000002", key, ResultCode::UnknownOperator},
        {"518", "800290000000999", "95007269", "000001", keyB, ResultCode::UnknownOperator},
        {"518", "800290000000999", "95007269", "000002", key, ResultCode::DeviceKeyMismatch},
        {"517", "800290000000457", "95007270", "000001", keyB, ResultCode::DeviceKeyMismatch},
        {"517", "800290000000457", "95007268", "000001", key.substr(0, 31),
         ResultCode::DeviceKeyMismatch},
        {"517", "800290000000457", "95007268", "000001", key + "0", ResultCode::DeviceKeyMismatch},
        {"517", "800290000000457", "95007268", "000001", "", ResultCode::DeviceKeyMismatch},
    };
    for (const Case& c : kCases) {
        // The trace names the identity and the number that InfoOf gives the expected code.
        SCOPED_TRACE(std::string(c.organizationNo) + " " + c.merchantId + " " + c.terminalId + " " +
                     c.operId + " expects " + std::string(InfoOf(c.expected).number));
        EXPECT_EQ(config->check({c.organizationNo, c.merchantId, c.terminalId, c.operId, c.devKey}),
                  c.expected);
    }
}

TEST(Amounts, OnlyCanonicalWholeFenAreAccepted) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> fen;
    };
    // Accepted are plain decimal digits with no sign, point, space or leading zero, from 1 to
    // 999999999999, twelve digits; 0 and the thirteen-digit 1000000000000 fall outside, and a
    // full-width digit is not taken as a digit.
    const Case kCases[] = {
        {"1", 1},   {"2500", 2500}, {"999999999999", 999999999999},
        {"0", {}},  {"01", {}},     {"1.00", {}},
        {"+1", {}}, {"-1", {}},     {" 1", {}},
        {"1 ", {}}, {"", {}},       {"1000000000000", {}},
        {"１", {}},  // a full-width digit
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFen(c.text), c.fen);
    }
}

TEST(SimulatorConfigPlace, BesideTheLibraryWinsElseTheInstallationsSettingsFolder) {
    // The installed place is relative to the library's folder: from root/usr/lib plus one folder,
    // three steps up reach root, so the file is expected under root/etc in a folder of the same
    // name.
    const std::filesystem::path installed = "../../../etc/tavoRelixTester";
    tavo::test_support::TemporaryFolder root;
    const auto library = root.path() / "usr" / "lib" / "tavoRelixTester";
    const auto inEtc = root.path() / "etc" / "tavoRelixTester" / "tavoRelixSimulator.json";
    const auto beside = library / "tavoRelixSimulator.json";

    // Nothing there yet: the installed place, where a missing file belongs.
    EXPECT_EQ(ConfigPathOfLibraryIn(library, installed), inEtc);
    // A file in the installed place alone does not change the answer, which already pointed there.
    root.write("etc/tavoRelixTester/tavoRelixSimulator.json", "{}");
    EXPECT_EQ(ConfigPathOfLibraryIn(library, installed), inEtc);
    // A file beside the library wins once it exists.
    root.write("usr/lib/tavoRelixTester/tavoRelixSimulator.json", "{}");
    EXPECT_EQ(ConfigPathOfLibraryIn(library, installed), beside);
    // Without an installed place (the Windows zip), beside the library only.
    EXPECT_EQ(ConfigPathOfLibraryIn(root.path(), {}), root.path() / "tavoRelixSimulator.json");
}

}  // namespace
