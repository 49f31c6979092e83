// The library's entries called directly, as a console other than ours might
// call them: whatever arrives gets an answer, answers keep to their storage
// rules, and several threads at once lose or double nothing.
#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <set>
#include <thread>

#include "DynamicPaymentLibrary.h"
#include "SimulatorFixture.h"
#include "StyledWriter.h"
#include "TextConversion.h"

namespace {

using namespace tavo::paylib;
using tavo::simulator_test::SimulatorFixture;

// The shared library every Entries test loads, found under the build's binary folder given at
// compile time.
const std::filesystem::path kLibrary = std::filesystem::path(TAVO_BIN_DIR) / "libtavoRelix.so";

// A request as the console composes it: code page 936 members, styled.
std::string Styled(const std::map<std::string, std::string>& members) {
    // Every member becomes a JSON string. A request that needs a member of another type is built
    // here first and its text is edited afterwards, as the "a number for a string" case does.
    Json::Value document(Json::objectValue);
    for (const auto& [key, value] : members) document[key] = value;
    return tavo::request::ToStyledString(document);
}

// These six members go into every request. Only the serial changes, so a test can keep each call
// apart or repeat one on purpose.
std::map<std::string, std::string> Identity(const std::string& serial) {
    return {{"organizationNo", "517"},
            {"merchantId", "800290000000457"},
            {"terminalId", "95007268"},
            {"operId", "000001"},
            {"devKey", tavo::simulator_test::kDevKey},
            {"merchantTradeSN", serial}};
}

// std::map::insert never replaces a key that is already there. None of these keys is in Identity,
// so all eight are added. The amounts are equal, so the payment is never above the order.
std::string Payment(const std::string& serial, const std::string& title = "title") {
    auto members = Identity(serial);
    members.insert({{"paymentAmount", "10"},
                    {"orderAmount", "10"},
                    {"paymentCode", "908172"},
                    {"payType", "ALIPAY"},
                    {"orderTitle", title},
                    {"userOrderNo", ""},
                    {"discountComment", ""},
                    {"attachment", ""}});
    return Styled(members);
}

// A refund names the order by its platform order number and gives the amount in fen as a string.
std::string Refund(const std::string& serial, const std::string& order, const std::string& amount) {
    auto members = Identity(serial);
    members.insert({{"platformOrderNo", order}, {"amount", amount}});
    return Styled(members);
}

// A null answer becomes a visible "(null)" value. The caller has already recorded the null as a
// failed expectation.
Json::Value ParseNarrow(const char* answer) {
    if (answer == nullptr) return Json::Value("(null)");
    // The narrow answer is code page 936; the test reads it as UTF-8.
    return tavo::simulator_test::ParseBox(
        tavo::text::Utf16ToUtf8(tavo::text::NarrowToWide(answer)));
}

// The UTF-16 answer is converted to UTF-8 before parsing, the same way the narrow path ends.
Json::Value ParseWide(const WideChar* answer) {
    if (answer == nullptr) return Json::Value("(null)");
    return tavo::simulator_test::ParseBox(tavo::text::Utf16ToUtf8(AsChar16(answer)));
}

// Each test gets its own simulator, loader and loaded library. Members are built in declaration
// order: the simulator first, then the loader, then the library.
class Entries : public ::testing::Test {
  protected:
    // m_library is built from *m_loader. This works only because m_loader is declared above it and
    // so exists first.
    Entries() : m_loader(MakeSystemLoader()), m_library(kLibrary, *m_loader) {
        m_sim.useInThisProcess();
    }

    // Failures are recorded with EXPECT rather than ASSERT, so a table-driven test goes on to its
    // next case and still gets a parsed value back.
    Json::Value narrow(Entry entry, const std::string& request) {
        const NarrowAnswer answer = m_library.callNarrow(entry, request.c_str());
        EXPECT_TRUE(answer.called()) << answer.unavailable;
        EXPECT_NE(answer.text, nullptr);
        return ParseNarrow(answer.text);
    }

    // The UTF-16 counterpart of narrow, used for the entries whose names lack the A suffix.
    Json::Value wide(Entry entry, const std::u16string& request) {
        const WideAnswer answer = m_library.callWide(entry, AsWideChars(request.c_str()));
        EXPECT_TRUE(answer.called()) << answer.unavailable;
        EXPECT_NE(answer.text, nullptr);
        return ParseWide(answer.text);
    }

    SimulatorFixture m_sim;
    std::unique_ptr<LibraryLoader> m_loader;
    DynamicPaymentLibrary m_library;
};

// Every malformed request must get a result code and a message, from each of three narrow entries,
// and none may create an order.
TEST_F(Entries, WhateverArrivesGetsAnAnswerThatNamesTheProblem) {
    auto nonString = Identity("SN");
    std::string numbered = Styled(nonString);
    // This swaps the five characters "517", quotes included, for a bare 517, which turns
    // organizationNo into a JSON number. It is the only quoted "517" in the text.
    numbered.replace(numbered.find("\"517\""), 5, "517");
    struct Case {
        const char* name;
        std::string request;
        const char* code;
        const char* told;
    };
    // Each case gives the expected resultCode and a piece of resultMsg. An empty piece matches any
    // message, because find("") returns 0.
    const Case kCases[] = {
        {"not JSON", "hello", "3003", "Syntax error"},
        {"empty", "", "3003", ""},
        {"an array", "[1, 2]", "3004", ""},
        {"a lone string", "\"text\"", "3004", ""},
        {"a number", "42", "3004", ""},
        {"an empty object", "{}", "3005", "organizationNo"},
        {"a number for a string", numbered, "3006", "organizationNo"},
        {"only the common members", Styled(Identity("SN")), "3005", "missing member: "},
        {"invalid code page 936", "{\"a\" : \"\x81\x7F\"}", "3001", "invalid byte sequence"},
        {"a zero character", "{\"organizationNo\" : \"5\\u00007\"}", "3007", "zero character"},
        {"an object for a string", "{\"organizationNo\" : {}}", "3006", "organizationNo"},
        {"a key given twice", "{\"devKey\" : \"a\", \"devKey\" : \"b\"}", "3003", "Duplicate key"},
        {"nested too deep", std::string(100000, '['), "3003", "stackLimit"},
        {"text after the object", "{} {}", "3003", ""},
        {"64 MiB", std::string(64u << 20, ' ') + "{}", "3002", "more than 1048576 bytes"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Payment, query and revoke entries must validate alike, so every case runs through all
        // three.
        for (const Entry entry :
             {Entry::merchantScanPaySyncA, Entry::orderQueryA, Entry::revokeSyncA}) {
            const Json::Value answer = narrow(entry, c.request);
            EXPECT_EQ(answer["resultCode"], c.code) << answer.toStyledString();
            EXPECT_NE(answer["resultMsg"].asString().find(c.told), std::string::npos)
                << answer["resultMsg"];
        }
    }
    // None of the 45 calls above may leave an order behind.
    EXPECT_EQ(m_sim.count("SELECT COUNT(*) FROM orders"), 0);
}

TEST_F(Entries, AUtf16RequestMustHaveACodePage936Form) {
    // The valid request is the narrow one converted, so it is known to have a code page 936 form.
    const std::u16string valid = tavo::text::NarrowToWide(Payment("SN-WIDE"));
    struct Case {
        const char* name;
        std::u16string request;
        const char* code;
    };
    const Case kCases[] = {
        {"an unpaired surrogate", u"{\"a\" : \"\xD800\"}", "3001"},
        {"a character beyond code page 936", u"{\"a\" : \"\U0001F600\"}", "3001"},
        {"64 MiB", std::u16string(32u << 20, u' ') + u"{}", "3002"},
        {"not JSON", u"payment please", "3003"},
        {"a valid payment", valid, "0000"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Only the wide payment entry is checked here. A valid request must still reach "0000".
        EXPECT_EQ(wide(Entry::merchantScanPay, c.request)["resultCode"], c.code);
    }
}

TEST_F(Entries, ACharacterWhoseSecondByteIsABackslashComesBackWhole) {
    // 乗 is 0x81 0x5C in code page 936; the styled request doubles its 0x5C.
    const std::string title = "\x81\x5C and \\";
    // The title's own backslash is escaped too, so the request carries two doubled backslashes.
    const std::string request = Payment("SN-5C", title);
    ASSERT_NE(request.find("\x81\x5C\x5C"), std::string::npos);

    const Json::Value wideAnswer = wide(Entry::merchantScanPay, tavo::text::NarrowToWide(request));
    // The wide answer must give back exactly the title that was sent, with one backslash at its
    // end.
    EXPECT_EQ(wideAnswer["orderTitle"], "乗 and \\");

    // The narrow answer is styled the same way: read byte by byte, the bytes come back.
    const NarrowAnswer answer = m_library.callNarrow(Entry::merchantScanPaySyncA, request.c_str());
    ASSERT_NE(answer.text, nullptr);
    EXPECT_NE(std::string(answer.text).find("\"orderTitle\" : \"\x81\x5C\x5C and \\\\\""),
              std::string::npos);
}

// An answer's storage belongs neither to the request nor to other threads: it must keep its text
// while the request is wiped and while another thread makes calls.
TEST_F(Entries, AnAnswerOutlivesItsArgumentUntilTheThreadCallsAgain) {
    std::string request = Payment("SN-KEEP");
    const NarrowAnswer first = m_library.callNarrow(Entry::merchantScanPaySyncA, request.c_str());
    ASSERT_NE(first.text, nullptr);
    // The text is copied now so that any later change to the answer would show.
    const std::string copy = first.text;
    // Never in the argument's storage: overwriting and freeing it changes nothing.
    EXPECT_TRUE(first.text < request.data() || first.text > request.data() + request.size());
    // The request is first overwritten and then released. If the answer pointed into it, the
    // comparison at the end would fail.
    std::fill(request.begin(), request.end(), 'x');
    request = std::string();
    // Calls on another thread leave this thread's answer alone.
    std::thread other([this] {
        // The "{}" request fails validation, but each call still produces an answer on that other
        // thread.
        for (int i = 0; i < 5; ++i) narrow(Entry::orderQueryA, "{}");
        (void)m_library.callWide(Entry::getVersion, nullptr);
    });
    other.join();
    EXPECT_EQ(std::string(first.text), copy);

    // The same checks repeat for a UTF-16 request and answer.
    std::u16string wideRequest = tavo::text::NarrowToWide(Payment("SN-KEEP-WIDE"));
    const WideAnswer second =
        m_library.callWide(Entry::merchantScanPay, AsWideChars(wideRequest.c_str()));
    ASSERT_NE(second.text, nullptr);
    const std::u16string wideCopy = AsChar16(second.text);
    const auto* begin = AsWideChars(wideRequest.data());
    EXPECT_TRUE(second.text < begin || second.text > begin + wideRequest.size());
    wideRequest.assign(wideRequest.size(), u'x');
    wideRequest = std::u16string();
    EXPECT_EQ(std::u16string(AsChar16(second.text)), wideCopy);
}

TEST_F(Entries, AConfigurationThatCannotBeReadIsAnsweredAndNamed) {
    // The file has an institution without merchants. The message must name both the file and the
    // exact member.
    const auto broken =
        m_sim.folder().write("broken.json", "{\"institutions\": [{\"organizationNo\": \"517\"}]}");
    // The variable is set after the library is loaded, so the test relies on the configuration
    // being looked up when a call is made.
    setenv("TAVORELIX_SIM_CONFIG", broken.c_str(), 1);
    Json::Value answer = narrow(Entry::orderQueryA, "{}");
    EXPECT_EQ(answer["resultCode"], "9001");
    EXPECT_NE(answer["resultMsg"].asString().find(broken.string() +
                                                  ": institutions[0] needs \"merchants\""),
              std::string::npos)
        << answer["resultMsg"];
    // A configuration file that does not exist gives the same 9001 code.
    setenv("TAVORELIX_SIM_CONFIG", (m_sim.folder().path() / "none.json").c_str(), 1);
    EXPECT_EQ(narrow(Entry::orderQueryA, "{}")["resultCode"], "9001");
    // The version needs neither configuration nor database.
    EXPECT_EQ(ParseWide(m_library.callWide(Entry::getVersion, nullptr).text)["name"],
              "tavoRelix payment platform simulator");
}

// Eight threads each pay, refund and query twelve times, which is 96 of each. The database must
// show exactly 96 orders, 96 refunds and 288 fen refunded.
TEST_F(Entries, ThreadsAtOnceLoseAndDoubleNothing) {
    constexpr int kThreads = 8;
    constexpr int kPaymentsEach = 12;
    std::vector<std::vector<std::string>> orders(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes only its own inner vector. orders was sized before any thread
        // started, so no lock is needed.
        threads.emplace_back([this, t, &orders] {
            for (int i = 0; i < kPaymentsEach; ++i) {
                const std::string serial = "T" + std::to_string(t) + "-" + std::to_string(i);
                // Even-numbered payments use the narrow entry and odd ones the wide entry, so both
                // paths run at the same time.
                const Json::Value paid =
                    i % 2 == 0
                        ? narrow(Entry::merchantScanPaySyncA, Payment(serial))
                        : wide(Entry::merchantScanPay, tavo::text::NarrowToWide(Payment(serial)));
                EXPECT_EQ(paid["resultCode"], "0000");
                const std::string order = paid["platformOrderNo"].asString();
                orders[static_cast<std::size_t>(t)].push_back(order);
                const Json::Value refunded =
                    narrow(Entry::RefundSyncA, Refund("R" + serial, order, "3"));
                EXPECT_EQ(refunded["refundedAmount"], "3");
                EXPECT_EQ(narrow(Entry::orderQuerySyncA, Styled([&] {
                                     auto members = Identity("Q" + serial);
                                     // The query finds the order by the payment's serial through
                                     // queryCond, under a serial of its own.
                                     members["queryCond"] = serial;
                                     return members;
                                 }()))["platformOrderNo"],
                          order);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> distinct;
    for (const auto& list : orders) distinct.insert(list.begin(), list.end());
    // The set removes duplicates. Its size equals 96 only if no two payments share an order
    // number.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPaymentsEach));
    EXPECT_EQ(m_sim.count("SELECT COUNT(*) FROM orders"), kThreads * kPaymentsEach);
    EXPECT_EQ(m_sim.count("SELECT COUNT(*) FROM refunds"), kThreads * kPaymentsEach);
    EXPECT_EQ(m_sim.count("SELECT SUM(refunded_amount) FROM orders"), 3 * kThreads * kPaymentsEach);
}

TEST_F(Entries, ThreadsRacingWithOneSerialNumberMakeOneOrderAndOneRefund) {
    constexpr int kThreads = 8;
    // One barrier serves two phases. All threads pay at once, and only when every payment has
    // returned do they all refund at once.
    std::barrier start(kThreads);
    std::vector<Json::Value> payments(kThreads);
    std::vector<Json::Value> refunds(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            payments[static_cast<std::size_t>(t)] =
                narrow(Entry::merchantScanPaySyncA, Payment("SAME"));
            const std::string order =
                payments[static_cast<std::size_t>(t)]["platformOrderNo"].asString();
            start.arrive_and_wait();
            refunds[static_cast<std::size_t>(t)] =
                narrow(Entry::RefundSyncA, Refund("SAME-REFUND", order, "4"));
        });
    }
    for (auto& thread : threads) thread.join();
    // Exactly one payment is new. The rest must answer 1004 with the same order number.
    const auto fresh =
        std::count_if(payments.begin(), payments.end(),
                      [](const Json::Value& answer) { return answer["resultCode"] == "0000"; });
    EXPECT_EQ(fresh, 1);
    for (const Json::Value& payment : payments) {
        EXPECT_TRUE(payment["resultCode"] == "0000" || payment["resultCode"] == "1004") << payment;
        EXPECT_EQ(payment["platformOrderNo"], payments[0]["platformOrderNo"]);
    }
    // The eight refunds share one serial and one order, so every answer must be identical, while
    // only one refund of 4 fen is stored.
    for (const Json::Value& refund : refunds) EXPECT_EQ(refund, refunds[0]);
    EXPECT_EQ(m_sim.count("SELECT COUNT(*) FROM orders"), 1);
    EXPECT_EQ(m_sim.count("SELECT COUNT(*) FROM refunds"), 1);
    EXPECT_EQ(m_sim.count("SELECT refunded_amount FROM orders"), 4);
}

}  // namespace
