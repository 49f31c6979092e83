// The thirteen request commands and the command table: what each reads, what
// it sends to which entry, and how the answer reaches the output box.
#include <gtest/gtest.h>

#include "Clock.h"
#include "ControlIds.h"
#include "FakePaymentLibrary.h"
#include "FormControls.h"
#include "FormInitialisation.h"
#include "JsonText.h"
#include "MemoryForm.h"
#include "TesterCommands.h"
#include "TextConversion.h"

namespace {

using namespace tavo;
using paylib::Entry;
namespace id = form::id;

// The order title as the narrow request carries it. Two copies of the title's repeated character
// come first, then the JSON escape for the backslash at index 2, then 125 more copies: the form's
// 128 characters.
const std::string kOrderTitleNarrow = "\xB6\xA9\xB6\xA9\\\\" + [] {
    std::string rest;
    for (int i = 0; i < 125; ++i) rest += "\xB6\xA9";
    return rest;
}();

// The worked example: the default form, merchantScanPay at 1505721600.045.
const std::string kWorkedExample =
    "{\n"
    "   \"attachment\" : \"null\\\\//\\\\\\\\\\\\\\\\34\\\\\\\\23423423\\\\\\\\\\\\\\\\\",\n"
    "   \"devKey\" : \"A7C3E19B5D28F04A6B9E3C71D5F0824E\",\n"
    "   \"discountComment\" : \"null\xB6\xA9\xB5\xA5\\\\//\\\\\",\n"
    "   \"merchantId\" : \"800290000000457\",\n"
    "   \"merchantTradeSN\" : \"950072682150572160045\",\n"
    "   \"operId\" : \"000001\",\n"
    "   \"orderAmount\" : \"1\",\n"
    "   \"orderTitle\" : \"" +
    kOrderTitleNarrow +
    "\",\n"
    "   \"organizationNo\" : \"517\",\n"
    "   \"payType\" : \"WXPAY\",\n"
    "   \"paymentAmount\" : \"1\",\n"
    "   \"paymentCode\" : \"908172\",\n"
    "   \"terminalId\" : \"95007268\",\n"
    "   \"userOrderNo\" : \"\"\n"
    "}\n";

// A form that notes which controls the command reads, in order.
class ReadTracingForm final : public form::TesterForm {
  public:
    // Holds the MemoryForm by reference, so the inner form must outlive this wrapper. Every call
    // is logged, then passed to it.
    explicit ReadTracingForm(form::MemoryForm& inner) : m_inner(inner) {}
    // Mutable so that the const getters can log. A bare id records a text read; the other entries
    // are "set id", "setA id", "checked id", "radio" and "box".
    mutable std::vector<std::string> reads;

    std::u16string GetDlgItemText(int controlId) const override {
        reads.push_back(std::to_string(controlId));
        return m_inner.GetDlgItemText(controlId);
    }
    void SetDlgItemText(int controlId, const std::u16string& text) override {
        reads.push_back("set " + std::to_string(controlId));
        m_inner.SetDlgItemText(controlId, text);
    }
    void SetDlgItemTextA(int controlId, const std::string& text) override {
        reads.push_back("setA " + std::to_string(controlId));
        m_inner.SetDlgItemTextA(controlId, text);
    }
    unsigned IsDlgButtonChecked(int controlId) const override {
        reads.push_back("checked " + std::to_string(controlId));
        return m_inner.IsDlgButtonChecked(controlId);
    }
    int GetCheckedRadioButton(int first, int last) const override {
        reads.push_back("radio");
        return m_inner.GetCheckedRadioButton(first, last);
    }
    // Commands must not change selections, so any call to these two fails the test at once.
    void CheckRadioButton(int, int, int) override {
        ADD_FAILURE() << "commands never check radio buttons";
    }
    void CheckDlgButton(int, unsigned) override {
        ADD_FAILURE() << "commands never tick the check box";
    }
    int AfxMessageBox(const std::u16string& text, unsigned type, unsigned help) override {
        reads.push_back("box");
        return m_inner.AfxMessageBox(text, type, help);
    }

  private:
    form::MemoryForm& m_inner;
};

// Each test starts from the initial form, a fake library that records calls, and a clock fixed at
// 1505721600 s plus 45, the time the worked example assumes.
class Commands : public ::testing::Test {
  protected:
    Commands() { form::InitialiseForm(m_form, {u"908172", u"A7C3E19B5D28F04A6B9E3C71D5F0824E"}); }

    // A fresh TesterCommands is built over the shared form, library and clock, and the command
    // runs through its member pointer. Anything one press leaves for the next lives only in those
    // three members.
    void press(const operations::CommandInfo& command) {
        operations::TesterCommands commands(m_form, m_library, m_clock);
        (commands.*(command.run))();
    }
    // Dereferences the lookup without a check, so the caption must name a command in the table.
    void press(std::string_view caption) { press(*operations::FindCommandByCaption(caption)); }

    // The request of the last call, as code page 936 text.
    std::string sentNarrow() const {
        // Converts wide requests to narrow text, so one expected string serves entries of both
        // widths.
        const auto& call = m_library.lastCall();
        return paylib::InfoOf(call.entry).width == paylib::TextWidth::Utf16
                   ? text::WideToNarrow(call.wideRequest)
                   : call.narrowRequest;
    }

    form::MemoryForm m_form;
    test_support::FakePaymentLibrary m_library;
    request::FixedClock m_clock{{1505721600, 45}};
};

// The same form sent through a wide entry and then a narrow one must give the same text. The
// generated serial number is also written back to the merchant order number box.
TEST_F(Commands, TheWorkedExampleGoesOutAlikeThroughBothWidths) {
    press("merchantScanPay");
    ASSERT_EQ(m_library.calls().size(), 1u);
    EXPECT_EQ(m_library.lastCall().entry, Entry::merchantScanPay);
    EXPECT_EQ(m_library.lastCall().wideRequest, text::NarrowToWide(kWorkedExample));
    EXPECT_EQ(text::WideToNarrow(m_library.lastCall().wideRequest), kWorkedExample);
    EXPECT_EQ(m_form.GetDlgItemText(id::kMerchantOrderNo), u"950072682150572160045");

    press("merchantScanPaySyncA");
    EXPECT_EQ(m_library.lastCall().entry, Entry::merchantScanPaySyncA);
    EXPECT_EQ(m_library.lastCall().narrowRequest, kWorkedExample);

    // A customer-scan payment is the same text without the payment code.
    std::string withoutCode = kWorkedExample;
    // Removes exactly the paymentCode line, with its comma and newline, so the rest stays byte for
    // byte equal.
    withoutCode.erase(withoutCode.find("   \"paymentCode\""),
                      std::string("   \"paymentCode\" : \"908172\",\n").size());
    for (const char* caption : {"customerScanPay", "customerScanPayA", "customerScanPaySyncA"}) {
        press(caption);
        EXPECT_EQ(sentNarrow(), withoutCode) << caption;
    }
}

// Members are listed in bytewise order because jsoncpp's getMemberNames returns sorted names,
// whatever order the request used.
struct CommandExpectation {
    std::string_view caption;
    std::vector<std::string> members;  // in bytewise order
    std::vector<std::string> reads;    // form operations, in order
};

// The five fields that every command reads as one unbroken run.
const std::vector<std::string> kCommonReads = {"1009", "1010", "1011", "1012", "1013"};
// The serial-number step: ask whether the automatic box is ticked, then write control 1030.
const std::vector<std::string> kSerialNumberReads = {"checked 1023", "set 1030"};

// Joins the parts in the order given.
std::vector<std::string> Reads(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One row per command, thirteen in all. The wide, narrow and synchronous variants of one operation
// share the same members and read order.
std::vector<CommandExpectation> Expectations() {
    const std::vector<std::string> merchantScan = {
        "attachment",    "devKey",      "discountComment", "merchantId",     "merchantTradeSN",
        "operId",        "orderAmount", "orderTitle",      "organizationNo", "payType",
        "paymentAmount", "paymentCode", "terminalId",      "userOrderNo"};
    std::vector<std::string> customerScan = merchantScan;
    // std::erase drops paymentCode and keeps the remaining names in order.
    std::erase(customerScan, "paymentCode");
    const std::vector<std::string> query = {"devKey",    "merchantId",     "merchantTradeSN",
                                            "operId",    "organizationNo", "queryCond",
                                            "terminalId"};
    const std::vector<std::string> refund = {"amount",          "devKey",    "merchantId",
                                             "merchantTradeSN", "operId",    "organizationNo",
                                             "platformOrderNo", "terminalId"};
    const std::vector<std::string> revoke = {"devKey",          "merchantId", "merchantTSN",
                                             "merchantTradeSN", "operId",     "organizationNo",
                                             "terminalId"};
    // Merchant and customer scans differ only in reading 1006, which the customer commands skip
    // along with the paymentCode member.
    const auto merchantReads =
        Reads({kCommonReads,
               {"1007", "1014", "1006", "radio", "1018", "1019", "1020", "1021"},
               kSerialNumberReads});
    const auto customerReads = Reads({kCommonReads,
                                      {"1007", "1014", "radio", "1018", "1019", "1020", "1021"},
                                      kSerialNumberReads});
    // Queries and refunds read 1008 before the common run; a refund also reads 1007, which
    // supplies its amount. Revokes read 1034 after the common run.
    const auto queryReads = Reads({{"1008"}, kCommonReads, kSerialNumberReads});
    const auto refundReads = Reads({{"1008"}, kCommonReads, {"1007"}, kSerialNumberReads});
    const auto revokeReads = Reads({kCommonReads, {"1034"}, kSerialNumberReads});
    return {
        {"merchantScanPay", merchantScan, merchantReads},
        {"merchantScanPaySyncA", merchantScan, merchantReads},
        {"customerScanPay", customerScan, customerReads},
        {"customerScanPayA", customerScan, customerReads},
        {"customerScanPaySyncA", customerScan, customerReads},
        {"orderQuery", query, queryReads},
        {"orderQueryA", query, queryReads},
        {"orderQuerySyncA", query, queryReads},
        {"Refund", refund, refundReads},
        {"RefundSyncA", refund, refundReads},
        {"revoke", revoke, revokeReads},
        {"revokeA", revoke, revokeReads},
        {"revokeSyncA", revoke, revokeReads},
    };
}

// For each row, the test checks four things. Both table lookups find the same entry. The form
// operations happen in exactly the listed order. One call reaches the row's entry. The request
// parses as strict JSON with exactly the listed members, all strings.
TEST_F(Commands, EachCommandReadsItsFieldsAndSendsItsMembersToItsEntry) {
    for (const CommandExpectation& expected : Expectations()) {
        SCOPED_TRACE(std::string(expected.caption));
        const operations::CommandInfo* command = operations::FindCommandByCaption(expected.caption);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(operations::FindCommandByButtonId(command->buttonId), command);

        ReadTracingForm tracing(m_form);
        operations::TesterCommands commands(tracing, m_library, m_clock);
        const std::size_t callsBefore = m_library.calls().size();
        (commands.*(command->run))();
        // The serial number is written back before the answer is shown.
        EXPECT_EQ(tracing.reads, Reads({expected.reads, {"set 1005"}}));
        ASSERT_EQ(m_library.calls().size(), callsBefore + 1);
        EXPECT_EQ(m_library.lastCall().entry, command->entry);

        // A strict parse; if it fails, the reader's error report is printed with the failure.
        const support::JsonReading reading = support::ReadJson(sentNarrow(), support::kStrictJson);
        ASSERT_TRUE(reading.value) << reading.error.report;
        const Json::Value& document = *reading.value;
        EXPECT_EQ(document.getMemberNames(), expected.members);
        for (const auto& name : document.getMemberNames())
            EXPECT_TRUE(document[name].isString()) << name;
        // The output box ends up holding the text the fake returns when no answer has been set for
        // the entry.
        EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), u"answer");
    }
}

// Every push button of the form but the two that close it runs exactly one
// command, the one whose caption it shows.
TEST_F(Commands, EveryCommandButtonOfTheFormRunsTheCommandOfItsCaption) {
    // Counts the push buttons other than OK and Cancel. Each one must map to a command whose
    // caption matches its own.
    std::size_t commandButtons = 0;
    for (const form::ControlInfo& control : form::FormControls()) {
        if (control.kind != form::ControlKind::PushButton || control.id == id::kOk ||
            control.id == id::kCancel) {
            continue;
        }
        ++commandButtons;
        SCOPED_TRACE(control.id);
        const operations::CommandInfo* command = operations::FindCommandByButtonId(control.id);
        ASSERT_NE(command, nullptr);
        // The caption is widened character by character, which matches only while captions are
        // ASCII.
        EXPECT_EQ(std::u16string(command->caption.begin(), command->caption.end()),
                  control.caption);
        EXPECT_EQ(operations::FindCommandByCaption(command->caption), command);
    }
    // Equal counts, with every button already matched, mean that no command in the table lacks a
    // button.
    EXPECT_EQ(operations::CommandTable().size(), commandButtons);
    EXPECT_EQ(operations::FindCommandByButtonId(id::kOk), nullptr);
    EXPECT_EQ(operations::FindCommandByCaption("OK"), nullptr);
}

// Fields go out exactly as typed. A negative amount with a currency sign passes through, empty
// fields become empty strings, and quotes and control characters come out as JSON escapes.
TEST_F(Commands, FieldsGoOutAsTyped) {
    m_form.SetDlgItemText(id::kPaymentAmount, u"-1.50元");
    m_form.SetDlgItemText(id::kOrderAmount, u"");
    m_form.SetDlgItemText(id::kUserOrderNo, u"line one\r\n\"two\"\t/x");
    m_form.SetDlgItemText(id::kPaymentCode, u"");
    press("merchantScanPaySyncA");
    const std::string sent = sentNarrow();
    // The amount's trailing character appears in its two-byte narrow form.
    EXPECT_NE(sent.find("   \"paymentAmount\" : \"-1.50\xD4\xAA\",\n"), std::string::npos);
    EXPECT_NE(sent.find("   \"orderAmount\" : \"\",\n"), std::string::npos);
    EXPECT_NE(sent.find("   \"paymentCode\" : \"\",\n"), std::string::npos);
    EXPECT_NE(sent.find("   \"userOrderNo\" : \"line one\\r\\n\\\"two\\\"\\t/x\"\n"),
              std::string::npos);

    // revokeA takes merchantTSN from the revoke order number box.
    m_form.SetDlgItemText(id::kRevokeMerchantOrderNo, u"950072682150572160045");
    m_form.SetDlgItemText(id::kPlatformOrderNo, u"");
    press("revokeA");
    EXPECT_NE(sentNarrow().find("   \"merchantTSN\" : \"950072682150572160045\",\n"),
              std::string::npos);
    // Refund sends the empty platform order number as it is, and takes its amount from the payment
    // amount field.
    press("Refund");
    EXPECT_NE(sentNarrow().find("   \"platformOrderNo\" : \"\",\n"), std::string::npos);
    EXPECT_NE(sentNarrow().find("   \"amount\" : \"-1.50\xD4\xAA\",\n"), std::string::npos);
}

// With no pay type checked, one message box is shown and the request simply lacks the payType
// member.
TEST_F(Commands, NoPaymentMethodWarnsOnceAndStillSends) {
    for (const int button : {id::kWxPay, id::kAliPay, id::kYlPay})
        m_form.CheckDlgButton(button, form::kUnchecked);
    press("customerScanPay");
    EXPECT_EQ(m_form.messageBoxes(), std::vector<std::u16string>{u"pay type not supported."});
    EXPECT_EQ(sentNarrow().find("payType"), std::string::npos);
    // Commands that send no payment method never warn.
    press("orderQuery");
    press("revokeSyncA");
    EXPECT_EQ(m_form.messageBoxes().size(), 1u);
}

// With the automatic box unticked, the typed serial is sent as merchantTradeSN and left in its
// box.
TEST_F(Commands, ManualSerialNumberIsSentAndWrittenBack) {
    m_form.CheckDlgButton(id::kAutoSerialNumber, form::kUnchecked);
    m_form.SetDlgItemText(id::kMerchantOrderNo, u"my-serial");
    m_form.SetDlgItemText(id::kRevokeMerchantOrderNo, u"my-serial");
    press("revoke");
    EXPECT_NE(sentNarrow().find(
                  "\"merchantTSN\" : \"my-serial\",\n   \"merchantTradeSN\" : \"my-serial\""),
              std::string::npos);
    EXPECT_EQ(m_form.GetDlgItemText(id::kMerchantOrderNo), u"my-serial");
    EXPECT_EQ(m_form.GetDlgItemText(id::kRevokeMerchantOrderNo), u"my-serial");
}

// Each answer replaces the output box rather than adding to it, and narrow answers are widened
// before they are shown.
TEST_F(Commands, AnswersReplaceTheOutputBox) {
    m_library.answerWide(Entry::orderQuery, u"第一\r\nfirst");
    m_library.answerNarrow(Entry::orderQueryA, "\xB6\xA9 second");
    press("orderQuery");
    EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), u"第一\r\nfirst");
    press("orderQueryA");
    EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), u"订 second");
    // A narrow answer that is not valid code page 936 widens to nothing.
    m_library.answerNarrow(Entry::orderQuerySyncA, "bad \xB6");
    press("orderQuerySyncA");
    EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), u"");
}

// The fake answers with a pointer into the request's own text. A pass shows that the command
// copies the answer before it releases the request.
TEST_F(Commands, ALibraryAnsweringFromTheRequestsStorageIsReadSafely) {
    // The request text must still be alive when the answer is copied.
    m_library.answerWithRequestStorage(Entry::Refund);
    m_library.answerWithRequestStorage(Entry::RefundSyncA);
    press("Refund");
    EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), m_library.lastCall().wideRequest);
    press("RefundSyncA");
    EXPECT_EQ(m_form.GetDlgItemText(id::kOutput),
              text::NarrowToWide(m_library.lastCall().narrowRequest));
}

// Each command calls only its own entry; a null answer reads as such, and
// the binding's reason why an entry cannot be called, which comes as UTF-8,
// is shown decoded, or in words of the console's own when it is not UTF-8.
TEST_F(Commands, EachCommandShowsNoAnswerAndItsOwnEntrysReasonInWords) {
    // Each command in the table is run against three fakes: one answering null, one whose entry is
    // unavailable with a UTF-8 reason, and one whose reason is not valid UTF-8.
    for (const auto& command : operations::CommandTable()) {
        const paylib::EntryInfo& info = paylib::InfoOf(command.entry);
        SCOPED_TRACE(std::string(info.name));

        test_support::FakePaymentLibrary library;
        library.answerNull(command.entry);
        operations::TesterCommands commands(m_form, library, m_clock);
        (commands.*(command.run))();
        ASSERT_EQ(library.calls().size(), 1u);
        EXPECT_EQ(library.lastCall().entry, command.entry);
        EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), u"the payment library returned no text.\n");

        const std::u16string name(info.name.begin(), info.name.end());
        // The ordinal's digits are converted through the UTF-8 path and unwrapped with value(),
        // which throws if the conversion fails.
        const std::u16string ordinal = text::Utf8ToUtf16(std::to_string(info.ordinal)).value();
        const std::u16string reason = name + u" (ordinal " + ordinal +
                                      u") cannot be called: the payment library /支付/x.so has "
                                      u"no such entry\n";
        test_support::FakePaymentLibrary missing;
        // The reason reaches the fake as UTF-8, including a non-ASCII path, and must appear in the
        // box decoded and otherwise unchanged.
        missing.makeUnavailable(command.entry, text::Utf16ToUtf8(reason));
        operations::TesterCommands withoutEntry(m_form, missing, m_clock);
        (withoutEntry.*(command.run))();
        EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), reason);

        test_support::FakePaymentLibrary garbled;
        // Invalid bytes make the whole reason give way to the fixed sentence expected below.
        garbled.makeUnavailable(command.entry, "cannot be called: \xFF\xFE\n");
        operations::TesterCommands withGarbledReason(m_form, garbled, m_clock);
        (withGarbledReason.*(command.run))();
        EXPECT_EQ(m_form.GetDlgItemText(id::kOutput), u"the payment library cannot be called.\n");
    }
}

}  // namespace
