// Masking a request: whatever the field texts, the masked request keeps the
// real one's length and layout, every member but the device key and the
// payment code reads back unchanged, and those two read back as stars only.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Clock.h"
#include "ControlIds.h"
#include "FakePaymentLibrary.h"
#include "FieldTextsInput.h"
#include "FormInitialisation.h"
#include "JsonText.h"
#include "MemoryForm.h"
#include "SecretMasker.h"
#include "TesterCommands.h"
#include "TextConversion.h"

namespace {

using namespace tavo;

// The fields the input fills: the two secrets and the texts around them.
constexpr int kFields[] = {form::id::kDevKey,     form::id::kPaymentCode, form::id::kOrderTitle,
                           form::id::kAttachment, form::id::kOperId,      form::id::kPaymentAmount};

Json::Value Parse(const std::string& text) {
    support::JsonReading reading = support::ReadJson(text, support::kStrictJson);
    if (!reading.value) std::abort();
    return *std::move(reading.value);
}

bool AllStars(const std::string& text) { return text.find_first_not_of('*') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    form::MemoryForm form;
    form::InitialiseForm(form, {});
    fuzzing::SetFieldTexts(
        form, kFields, [](int controlId) { return controlId; }, data, size);
    test_support::FakePaymentLibrary library;
    request::FixedClock clock({1505721600, 45});
    operations::TesterCommands commands(form, library, clock);
    commands.merchantScanPaySyncA();
    commands.merchantScanPay();
    const std::string narrow = library.calls().at(0).narrowRequest;
    const std::u16string wide = library.calls().at(1).wideRequest;

    const record::SecretMasker masker(
        {form.GetDlgItemText(form::id::kDevKey), form.GetDlgItemText(form::id::kPaymentCode)},
        record::SecretDisplay::Masked);
    const std::string maskedNarrow = masker.maskRequest(narrow);
    const std::u16string maskedWide = masker.maskRequest(wide);
    if (maskedNarrow.size() != narrow.size() || maskedWide.size() != wide.size()) std::abort();
    // Outside the secret members the UTF-16 request is still the narrow one
    // widened. (A narrow text holding 0xFF, from U+F8F5, has no strict UTF-16
    // form, and the UTF-16 request then goes out empty.)
    const Json::Value wideMasked =
        wide.empty() ? Parse(narrow) : Parse(text::WideToNarrow(maskedWide));

    const Json::Value real = Parse(narrow);
    const Json::Value masked = Parse(maskedNarrow);
    if (real.getMemberNames() != masked.getMemberNames()) std::abort();
    for (const std::string& key : real.getMemberNames()) {
        const bool secret = key == "devKey" || key == "paymentCode";
        const bool wideHolds = wide.empty() || (secret ? AllStars(wideMasked[key].asString())
                                                       : wideMasked[key] == real[key]);
        if (!wideHolds || (secret ? !AllStars(masked[key].asString()) : masked[key] != real[key])) {
            std::abort();
        }
    }
    return 0;
}
