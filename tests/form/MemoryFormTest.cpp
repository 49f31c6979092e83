// The form's initial state, the order in which it is set up, and the form
// operations' semantics on the in-memory form.
#include <gtest/gtest.h>

#include <variant>

#include "ControlIds.h"
#include "FormInitialisation.h"
#include "MemoryForm.h"

namespace {

using namespace tavo::form;

// Builds the form as the dialog shows it on start, passing the two settings that become the
// payment code and the developer key; every test that calls it compares fields against those two
// values.
MemoryForm FreshForm() {
    MemoryForm form;
    InitialiseForm(form, {u"908172", u"A7C3E19B5D28F04A6B9E3C71D5F0824E"});
    return form;
}

// Checks each field's starting text. The doubled backslashes in the C++ literals make these hard
// to read by eye, so the two longest texts also get their lengths checked below.
TEST(InitialForm, HoldsTheShippedTexts) {
    const MemoryForm form = FreshForm();
    const std::pair<int, std::u16string> kTexts[] = {
        {id::kOutput, u""},
        {id::kPaymentCode, u"908172"},
        {id::kPaymentAmount, u"1"},
        {id::kPlatformOrderNo, u"2017071375200299"},
        {id::kOrganizationNo, u"517"},
        {id::kMerchantId, u"800290000000457"},
        {id::kTerminalId, u"95007268"},
        {id::kOperId, u"000001"},
        {id::kDevKey, u"A7C3E19B5D28F04A6B9E3C71D5F0824E"},
        {id::kOrderAmount, u"1"},
        {id::kUserOrderNo, u""},
        {id::kDiscountComment, u"null订单\\//\\"},
        {id::kAttachment, u"null\\//\\\\\\\\34\\\\23423423\\\\\\\\"},
        {id::kMerchantOrderNo, u""},
        {id::kRevokeMerchantOrderNo, u""},
    };
    // SCOPED_TRACE tags any failure with the control id, so a mismatch names the field rather than
    // only the loop.
    for (const auto& [controlId, text] : kTexts) {
        SCOPED_TRACE(controlId);
        EXPECT_EQ(form.GetDlgItemText(controlId), text);
    }
    // The lengths pin the backslash counts. The discount comment is 4 letters, 2 Chinese
    // characters, then backslash, slash, slash, backslash: 10. The attachment is 4 + 1 + 2 + 4 + 2
    // + 2 + 8 + 4 = 27.
    EXPECT_EQ(form.GetDlgItemText(id::kDiscountComment).size(), 10u);
    EXPECT_EQ(form.GetDlgItemText(id::kAttachment).size(), 27u);
    // The first pay-type radio button starts selected and the automatic serial number box starts
    // ticked.
    EXPECT_EQ(form.GetCheckedRadioButton(id::kFirstPayType, id::kLastPayType), id::kWxPay);
    EXPECT_EQ(form.IsDlgButtonChecked(id::kAutoSerialNumber), kChecked);
}

// The title has 128 characters, all alike except a backslash at index 2. ASSERT stops at the first
// wrong index, and the index is streamed into the failure message.
TEST(InitialForm, OrderTitleHasABackslashThird) {
    const std::u16string title = FreshForm().GetDlgItemText(id::kOrderTitle);
    ASSERT_EQ(title.size(), 128u);
    EXPECT_EQ(title[2], u'\\');
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (i != 2) {
            ASSERT_EQ(title[i], u'订') << i;
        }
    }
}

// With no settings, the two fields that settings fill stay empty instead of taking a built-in
// default.
TEST(InitialForm, AbsentSettingsLeaveTheirFieldsEmpty) {
    MemoryForm form;
    InitialiseForm(form, {});
    EXPECT_EQ(form.GetDlgItemText(id::kPaymentCode), u"");
    EXPECT_EQ(form.GetDlgItemText(id::kDevKey), u"");
}

// Notes each form operation, to see the set-up order.
class RecordingForm final : public TesterForm {
  public:
    // Each entry has one of these forms: "text <id>", "textA <id>", "radio <first>-<last>
    // <checked>" or "check <id> <state>". Reads are not recorded, and the getters return empty or
    // zero.
    std::vector<std::string> steps;

    std::u16string GetDlgItemText(int) const override { return {}; }
    void SetDlgItemText(int id, const std::u16string&) override {
        steps.push_back("text " + std::to_string(id));
    }
    void SetDlgItemTextA(int id, const std::string&) override {
        steps.push_back("textA " + std::to_string(id));
    }
    unsigned IsDlgButtonChecked(int) const override { return 0; }
    int GetCheckedRadioButton(int, int) const override { return 0; }
    void CheckRadioButton(int first, int last, int check) override {
        steps.push_back("radio " + std::to_string(first) + "-" + std::to_string(last) + " " +
                        std::to_string(check));
    }
    void CheckDlgButton(int id, unsigned state) override {
        steps.push_back("check " + std::to_string(id) + " " + std::to_string(state));
    }
    // Answers any message box as if OK were pressed, so set-up never waits on one.
    int AfxMessageBox(const std::u16string&, unsigned, unsigned) override { return kIdOkPressed; }
};

// The expected list is the exact sequence of writes, so an added, dropped or reordered step fails.
// No narrow write appears, so set-up writes wide texts only.
TEST(InitialForm, IsSetUpInTheDialogsOrder) {
    RecordingForm form;
    InitialiseForm(form, {u"1", u"2"});
    const std::vector<std::string> expected = {
        "text 1006", "text 1007", "text 1014", "text 1008",    "radio 1015-1017 1015",
        "text 1010", "text 1009", "text 1011", "text 1012",    "text 1013",
        "text 1018", "text 1020", "text 1021", "check 1023 1",
    };
    EXPECT_EQ(form.steps, expected);
}

// Setting "previous" first shows that a write replaces the old text instead of appending to it.
// The texts cover empty, CR LF, a surrogate pair and 100000 characters.
TEST(MemoryForm, TextsComeBackUnchangedAndReplaceTheOldOnes) {
    MemoryForm form = FreshForm();
    const std::u16string kTexts[] = {u"", u"x", u"line\r\nbreak", u"订\U0001F600",
                                     std::u16string(100000, u'z')};
    for (const int controlId :
         {id::kOutput, id::kPaymentCode, id::kDevKey, id::kOrderTitle, id::kMerchantOrderNo}) {
        for (const auto& text : kTexts) {
            form.SetDlgItemText(controlId, u"previous");
            form.SetDlgItemText(controlId, text);
            ASSERT_EQ(form.GetDlgItemText(controlId), text) << controlId;
        }
    }
}

// A zero inside the text ends it, for both the wide and the narrow setter: "ab\0cd" reads back as
// "ab".
TEST(MemoryForm, ZeroTerminatedTextStopsAtItsZero) {
    MemoryForm form;
    form.SetDlgItemText(id::kOutput, std::u16string(u"ab\0cd", 5));
    EXPECT_EQ(form.GetDlgItemText(id::kOutput), u"ab");
    form.SetDlgItemTextA(id::kOutput, std::string("xy\0z", 4));
    EXPECT_EQ(form.GetDlgItemText(id::kOutput), u"xy");
}

// Byte 0 is left out of the loop because it would end the text. Every other ASCII byte widens to
// the same code unit.
TEST(MemoryForm, NarrowAsciiTextReadsAsTheSameCharacters) {
    MemoryForm form;
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
    form.SetDlgItemTextA(id::kOutput, ascii);
    EXPECT_EQ(form.GetDlgItemText(id::kOutput), std::u16string(ascii.begin(), ascii.end()));
    // Three bytes: a complete two-byte sequence, then a lone lead byte. They read back as two
    // characters, the second being '?'.
    form.SetDlgItemTextA(id::kOutput, "\xB6\xA9\xB6");
    EXPECT_EQ(form.GetDlgItemText(id::kOutput), u"订?");
}

// Writes to ids that have no control are dropped, and reads of them return empty text and
// unchecked.
TEST(MemoryForm, IdentifiersWithoutAControlReadEmptyAndIgnoreWrites) {
    MemoryForm form = FreshForm();
    for (const int unknown : {0, -1, 999, 1035, 4000}) {
        form.SetDlgItemText(unknown, u"x");
        form.CheckDlgButton(unknown, kChecked);
        EXPECT_EQ(form.GetDlgItemText(unknown), u"");
        EXPECT_EQ(form.IsDlgButtonChecked(unknown), kUnchecked);
    }
    // A text field has no check state.
    form.CheckDlgButton(id::kOutput, kChecked);
    // Checking a text field leaves it unchecked.
    EXPECT_EQ(form.IsDlgButtonChecked(id::kOutput), kUnchecked);
    // Buttons read as their captions.
    EXPECT_EQ(form.GetDlgItemText(id::kMerchantScanPaySyncA), u"merchantScanPaySyncA");
}

// Checking one radio button in the range clears the one that was checked before.
TEST(MemoryForm, RadioButtonsCheckOneAndClearTheOthers) {
    MemoryForm form = FreshForm();
    form.CheckRadioButton(id::kFirstPayType, id::kLastPayType, id::kYlPay);
    EXPECT_EQ(form.GetCheckedRadioButton(id::kFirstPayType, id::kLastPayType), id::kYlPay);
    EXPECT_EQ(form.IsDlgButtonChecked(id::kWxPay), kUnchecked);

    // The model allows none checked; then the first of two checked wins.
    for (const int button : {id::kWxPay, id::kAliPay, id::kYlPay})
        form.CheckDlgButton(button, kUnchecked);
    // GetCheckedRadioButton returns 0 when no button in the range is checked.
    EXPECT_EQ(form.GetCheckedRadioButton(id::kFirstPayType, id::kLastPayType), 0);
    form.CheckDlgButton(id::kYlPay, kChecked);
    form.CheckDlgButton(id::kAliPay, kChecked);
    // CheckDlgButton does not clear the others, so two buttons end up checked. The lookup returns
    // the one it meets first in the range.
    EXPECT_EQ(form.GetCheckedRadioButton(id::kFirstPayType, id::kLastPayType), id::kAliPay);
}

// The observer sees each text as it is shown, the form keeps them in a list, and the call returns
// kIdOkPressed.
TEST(MemoryForm, MessageBoxesAreRecordedAndAnsweredWithOk) {
    MemoryForm form;
    std::vector<std::u16string> seen;
    form.setMessageBoxObserver([&](const std::u16string& text) { seen.push_back(text); });
    EXPECT_EQ(form.AfxMessageBox(u"pay type not supported.", kMbOk, 0), kIdOkPressed);
    EXPECT_EQ(form.messageBoxes(), std::vector<std::u16string>{u"pay type not supported."});
    EXPECT_EQ(seen, form.messageBoxes());
}

}  // namespace
