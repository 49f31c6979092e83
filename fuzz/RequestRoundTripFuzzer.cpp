// Round trip of a request: arbitrary field texts, composed and written in the
// styled form, read back byte by byte, must give every member exactly the
// field's code page 936 text, whatever bytes it holds (a 0x5C trail byte,
// quotes, control characters, line breaks).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Clock.h"
#include "ControlIds.h"
#include "FakePaymentLibrary.h"
#include "FieldTextsInput.h"
#include "FormInitialisation.h"
#include "JsonText.h"
#include "MemoryForm.h"
#include "TesterCommands.h"
#include "TextConversion.h"

namespace {

using namespace tavo;

// The fields a merchant-scan payment reads, with their members.
constexpr std::pair<int, const char*> kFields[] = {
    {form::id::kOrganizationNo, "organizationNo"},
    {form::id::kMerchantId, "merchantId"},
    {form::id::kTerminalId, "terminalId"},
    {form::id::kOperId, "operId"},
    {form::id::kDevKey, "devKey"},
    {form::id::kPaymentAmount, "paymentAmount"},
    {form::id::kOrderAmount, "orderAmount"},
    {form::id::kPaymentCode, "paymentCode"},
    {form::id::kOrderTitle, "orderTitle"},
    {form::id::kUserOrderNo, "userOrderNo"},
    {form::id::kDiscountComment, "discountComment"},
    {form::id::kAttachment, "attachment"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    form::MemoryForm form;
    form::InitialiseForm(form, {});
    fuzzing::SetFieldTexts(
        form, kFields, [](const auto& field) { return field.first; }, data, size);
    test_support::FakePaymentLibrary library;
    request::FixedClock clock({1505721600, 45});
    operations::TesterCommands(form, library, clock).merchantScanPaySyncA();

    const support::JsonReading reading =
        support::ReadJson(library.lastCall().narrowRequest, support::kStrictJson);
    if (!reading.value) std::abort();
    const Json::Value& document = *reading.value;
    for (const auto& [controlId, key] : kFields) {
        if (document[key].asString() != text::WideToNarrow(form.GetDlgItemText(controlId)))
            std::abort();
    }
    return 0;
}
