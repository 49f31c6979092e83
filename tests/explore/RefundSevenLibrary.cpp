// The stand-in library with one fault that no hand-written plan thought of:
// it crashes on the second refund of an order when the amount ends in 7.
// Every entry passes on to the stand-in, loaded beside it; only Refund
// looks at its request first.
#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <string>

#include "EntryPoints.h"

#define SEVEN_EXPORT extern "C" __attribute__((visibility("default")))

using tavo::paylib::WideChar;

namespace {

void* StandIn() {
    static void* const library = [] {
        void* handle = dlopen(TAVO_STANDIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) std::abort();
        return handle;
    }();
    return library;
}

template <typename Entry>
Entry Find(const char* name) {
    void* const symbol = dlsym(StandIn(), name);
    if (symbol == nullptr) std::abort();
    return reinterpret_cast<Entry>(symbol);
}

// The text of a request's member: "name" : "text".
std::u16string Member(const char16_t* request, const std::u16string& name) {
    const std::u16string text(request);
    const std::size_t key = text.find(u"\"" + name + u"\"");
    if (key == std::u16string::npos) return {};
    const std::size_t open = text.find(u'"', text.find(u':', key) + 1);
    const std::size_t close = text.find(u'"', open + 1);
    if (open == std::u16string::npos || close == std::u16string::npos) return {};
    return text.substr(open + 1, close - open - 1);
}

// A fault a library commits on its own: not one a sanitizer should stop first.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

#define PASS_WIDE(name)                                                         \
    SEVEN_EXPORT const WideChar* TAVORELIX_CALL name(const WideChar* request) { \
        static const auto entry = Find<tavo::paylib::WideRequestEntry>(#name);  \
        return entry(request);                                                  \
    }
#define PASS_NARROW(name)                                                        \
    SEVEN_EXPORT const char* TAVORELIX_CALL name(const char* request) {          \
        static const auto entry = Find<tavo::paylib::NarrowRequestEntry>(#name); \
        return entry(request);                                                   \
    }

SEVEN_EXPORT const WideChar* TAVORELIX_CALL getVersion() {
    static const auto entry = Find<tavo::paylib::WideVersionEntry>("getVersion");
    return entry();
}
SEVEN_EXPORT const char* TAVORELIX_CALL getVersionA() {
    static const auto entry = Find<tavo::paylib::NarrowVersionEntry>("getVersionA");
    return entry();
}
PASS_WIDE(merchantScanPay)
PASS_WIDE(customerScanPay)
PASS_WIDE(orderQuery)
PASS_WIDE(revoke)
PASS_NARROW(customerScanPayA)
PASS_NARROW(orderQueryA)
PASS_NARROW(revokeA)
PASS_NARROW(merchantScanPaySyncA)
PASS_NARROW(customerScanPaySyncA)
PASS_NARROW(orderQuerySyncA)
PASS_NARROW(RefundSyncA)
PASS_NARROW(revokeSyncA)

SEVEN_EXPORT const WideChar* TAVORELIX_CALL Refund(const WideChar* request) {
    static const auto entry = Find<tavo::paylib::WideRequestEntry>("Refund");
    static std::map<std::u16string, int> refunds;  // of each order, in this process
    if (request != nullptr) {
        const char16_t* text = tavo::paylib::AsChar16(request);
        const std::u16string amount = Member(text, u"amount");
        const int refund = ++refunds[Member(text, u"platformOrderNo")];
        if (refund == 2 && !amount.empty() && amount.back() == u'7') WriteThroughNull();
    }
    return entry(request);
}
