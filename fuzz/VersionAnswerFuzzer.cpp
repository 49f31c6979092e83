// A version answer of any bytes, from the narrow entry and (as UTF-16) from
// the wide one, on its way to the output box: the box shows the failure
// text exactly when the answer is no document, and is never empty.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Clock.h"
#include "ControlIds.h"
#include "FakePaymentLibrary.h"
#include "FormInitialisation.h"
#include "MemoryForm.h"
#include "TesterCommands.h"
#include "TextConversion.h"
#include "VersionDocument.h"

namespace {

using namespace tavo;

bool Readable(const std::string& text) {
    Json::Value value;
    return operations::ParseLenientlyAsCallersDo(text, value);
}

void CheckBox(const form::MemoryForm& form, const std::string& answer) {
    const std::u16string shown = form.GetDlgItemText(form::id::kOutput);
    if (shown.empty()) std::abort();
    const bool failed = shown == text::DecodeNarrowForDisplay(operations::kParseFailedText);
    if (failed == Readable(answer)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The library's answer ends at its first zero, as the console reads it.
    const std::string narrow(data, std::find(data, data + size, 0));
    const std::u16string wide =
        text::FromUtf16LeBytes(std::string_view(reinterpret_cast<const char*>(data), size)).c_str();
    test_support::FakePaymentLibrary library;
    library.answerNarrow(paylib::Entry::getVersionA, narrow);
    library.answerWide(paylib::Entry::getVersion, wide);
    request::FixedClock clock({1505721600, 45});

    form::MemoryForm form;
    form::InitialiseForm(form, {});
    operations::TesterCommands commands(form, library, clock);
    commands.getVersionA();
    CheckBox(form, narrow);
    commands.getVersion();
    // The UTF-16 answer is read as its code page 936 form.
    CheckBox(form, text::WideToNarrow(wide));
    return 0;
}
