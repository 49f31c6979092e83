// A request of any bytes as the simulator receives it, at both widths: it is
// either read or refused, never anything else escaping, and a member read
// back holds no zero character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "IncomingRequest.h"
#include "Refusal.h"
#include "TextConversion.h"

namespace {

using tavo::simulator::IncomingRequest;
using tavo::simulator::Refusal;

constexpr std::size_t kMaxLength = 4096;

void ReadMembers(const IncomingRequest& request) {
    for (const char* member : {"devKey", "merchantId", "paymentAmount", "", "\xB6\xA9"}) {
        try {
            if (request.text(member).find('\0') != std::string::npos) std::abort();
            (void)request.identifier(member);
        } catch (const Refusal&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        ReadMembers(IncomingRequest::FromNarrow(bytes.c_str(), kMaxLength));
    } catch (const Refusal&) {
    }
    const std::u16string wide = tavo::text::FromUtf16LeBytes(bytes);
    try {
        ReadMembers(IncomingRequest::FromWide(wide.c_str(), kMaxLength));
    } catch (const Refusal&) {
    }
    return 0;
}
