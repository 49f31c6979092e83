// The serial number and the members every request shares.
#include <gtest/gtest.h>

#include "ControlIds.h"
#include "FormInitialisation.h"
#include "MemoryForm.h"
#include "RequestDocument.h"
#include "StyledWriter.h"
#include "TextConversion.h"

namespace {

using namespace tavo;
using request::ClockReading;
using request::FixedClock;

// The serial is the terminal id, a literal "2", the epoch seconds and the millisecond without zero
// padding. For example, "95007268" + "2" + "1505721600" + "45" gives "950072682150572160045", and
// at the epoch with terminal "T" it is "T" + "2" + "0" + "0".
TEST(MakeMerchantTradeSN, ComposesTerminalTwoSecondsAndMillisecondUnpadded) {
    struct Case {
        const char* name;
        std::string terminal;
        ClockReading clock;
        std::string serial;
    };
    // The code page 936 row shows that the terminal id is copied as raw bytes, not converted.
    const Case kCases[] = {
        {"the worked example", "95007268", {1505721600, 45}, "950072682150572160045"},
        {"at 0 ms one digit", "95007268", {1505721600, 0}, "95007268215057216000"},
        {"below 10 ms", "95007268", {1505721600, 7}, "95007268215057216007"},
        {"at 100 ms", "95007268", {1505721600, 100}, "9500726821505721600100"},
        {"at 999 ms", "1", {1, 999}, "121999"},
        {"an empty terminal id", "", {1505721600, 45}, "2150572160045"},
        {"the epoch", "T", {0, 0}, "T200"},
        {"a terminal id in code page 936",
         "\xB6\xA9",
         {10, 5},
         "\xB6\xA9"
         "2105"},
    };
    // With no settings the form leaves the automatic serial box checked, which every row here
    // relies on to get a composed serial.
    form::MemoryForm form;
    form::InitialiseForm(form, {});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(c.clock);
        EXPECT_EQ(request::MakeMerchantTradeSN(form, clock, c.terminal), c.serial);
    }
}

// With the automatic box unchecked, the order number field goes out as typed, empty or not. A
// character with no code page 936 form, superscript two here, is sent as empty, and the field is
// rewritten with what was sent.
TEST(MakeMerchantTradeSN, ManualModeSendsTheFieldWhateverItHolds) {
    form::MemoryForm form;
    form::InitialiseForm(form, {});
    form.CheckDlgButton(form::id::kAutoSerialNumber, form::kUnchecked);
    FixedClock clock({1505721600, 45});
    for (const std::u16string& text :
         {std::u16string(u""), std::u16string(u"SN-订 1"), std::u16string(u"\u00B2")}) {
        form.SetDlgItemText(form::id::kMerchantOrderNo, text);
        request::LongTexts longTexts;
        Json::Value document;
        request::StoreCommonMembers(document, form, longTexts);
        request::StoreMerchantTradeSN(document, form, clock);
        // Text without a code page 936 form goes out empty, and so comes back.
        const std::u16string sent = text == u"\u00B2" ? u"" : text;
        EXPECT_EQ(tavo::text::NarrowToWide(document["merchantTradeSN"].asString()), sent);
        EXPECT_EQ(form.GetDlgItemText(form::id::kMerchantOrderNo), sent);
    }
}

// A clock that keeps serial numbers distinct waits at each reading; a
// manual serial number must not wait, so the clock is not read at all.
TEST(MakeMerchantTradeSN, ReadsTheClockOnlyForAnAutomaticSerialNumber) {
    // Counts reads so the test can show that the manual path never touches the clock.
    class CountingClock final : public request::Clock {
      public:
        ClockReading now() override {
            ++reads;
            return {1505721600, 45};
        }
        int reads = 0;
    };
    form::MemoryForm form;
    form::InitialiseForm(form, {});
    CountingClock clock;
    form.CheckDlgButton(form::id::kAutoSerialNumber, form::kUnchecked);
    (void)request::MakeMerchantTradeSN(form, clock, "95007268");
    EXPECT_EQ(clock.reads, 0);
    form.CheckDlgButton(form::id::kAutoSerialNumber, form::kChecked);
    EXPECT_EQ(request::MakeMerchantTradeSN(form, clock, "95007268"), "950072682150572160045");
    EXPECT_EQ(clock.reads, 1);
}

// The terminal id comes from what StoreCommonMembers already put in the document, so editing the
// field afterwards does not change the serial. The serial is also echoed into the order number
// field.
TEST(StoreMerchantTradeSN, UsesTheStoredTerminalIdAndEchoesIntoTheField) {
    form::MemoryForm form;
    form::InitialiseForm(form, {});
    FixedClock clock({1505721600, 45});
    request::LongTexts longTexts;
    Json::Value document;
    request::StoreCommonMembers(document, form, longTexts);
    form.SetDlgItemText(form::id::kTerminalId, u"changed after storing");
    request::StoreMerchantTradeSN(document, form, clock);
    EXPECT_EQ(document["merchantTradeSN"].asString(), "950072682150572160045");
    EXPECT_EQ(form.GetDlgItemText(form::id::kMerchantOrderNo), u"950072682150572160045");
}

// Each of the three radio buttons maps to its pay type. With none checked, the member is left out
// and exactly one message box is shown.
TEST(StorePayType, MapsTheCheckedButtonAndWarnsWhenNoneIs) {
    const std::pair<int, const char*> kButtons[] = {
        {form::id::kWxPay, "WXPAY"}, {form::id::kAliPay, "ALIPAY"}, {form::id::kYlPay, "YLPAY"}};
    for (const auto& [button, payType] : kButtons) {
        form::MemoryForm form;
        form.CheckRadioButton(form::id::kFirstPayType, form::id::kLastPayType, button);
        Json::Value document;
        request::StorePayType(document, form);
        EXPECT_EQ(document["payType"].asString(), payType);
        EXPECT_TRUE(form.messageBoxes().empty());
    }
    form::MemoryForm form;
    // Made an object up front so that isMember can be asked even though nothing is stored.
    Json::Value document(Json::objectValue);
    request::StorePayType(document, form);
    EXPECT_FALSE(document.isMember("payType"));
    EXPECT_EQ(form.messageBoxes(), std::vector<std::u16string>{u"pay type not supported."});
}

// A blank form still yields all five common members, each an empty string, and getMemberNames
// lists them in sorted order.
TEST(StoreCommonMembers, StoresEmptyFieldsAsEmptyStrings) {
    form::MemoryForm form;
    request::LongTexts longTexts;
    Json::Value document;
    request::StoreCommonMembers(document, form, longTexts);
    EXPECT_EQ(document.getMemberNames(),
              (std::vector<std::string>{"devKey", "merchantId", "operId", "organizationNo",
                                        "terminalId"}));
    for (const auto& name : document.getMemberNames()) EXPECT_EQ(document[name], Json::Value(""));
}

// Repeats of 1, 20000 and 200000 give both short and long texts. The quote and backslash check
// that escaping comes out the same either way.
TEST(LongTexts, AMemberOfAnyLengthReadsAndWritesAsTheFieldConverted) {
    // Short texts are copied, long ones referred to; the document cannot tell.
    for (const std::size_t repeats : {std::size_t{1}, std::size_t{20000}, std::size_t{200000}}) {
        std::u16string text;
        for (std::size_t i = 0; i < repeats; ++i) text += u"订单 a\"\\";
        form::MemoryForm form;
        form.SetDlgItemText(form::id::kOrderTitle, text);
        request::LongTexts longTexts;
        Json::Value document(Json::objectValue);
        request::StoreField(document, request::key::kOrderTitle, form, form::id::kOrderTitle,
                            longTexts);
        // The copy must read the same text as the original.
        const Json::Value copied = document;  // a copy refers to the same held text
        const std::string narrow = tavo::text::WideToNarrow(text);
        EXPECT_EQ(document[request::key::kOrderTitle].asString(), narrow);
        EXPECT_EQ(copied[request::key::kOrderTitle].asString(), narrow);
        Json::Value owned(Json::objectValue);
        owned[request::key::kOrderTitle] = narrow;
        // The styled output of the stored member must match, byte for byte, that of a plainly
        // owned string holding the converted text.
        EXPECT_EQ(request::ToStyledString(document), request::ToStyledString(owned));
    }
}

}  // namespace
