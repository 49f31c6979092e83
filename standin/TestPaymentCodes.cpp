// Looking up a payment code in the table of test codes.
#include "TestPaymentCodes.h"

namespace tavo::simulator {

const TestPaymentCode* FindTestPaymentCode(std::string_view paymentCode) {
    for (const TestPaymentCode& code : kTestPaymentCodes) {
        if (paymentCode.starts_with(code.prefix)) return &code;
    }
    return nullptr;
}

}  // namespace tavo::simulator
