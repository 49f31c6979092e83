// A payment library that breaks one of the points its callers rely on, the
// one named by TAVO_BROKEN when it is built, and keeps every other: each
// entry answers a small JSON document of its own that never changes (but for
// the shared buffer's merchantScanPaySyncA, which tells its request's
// merchantTradeSN back, from one buffer for every thread). The
// soak faults (memory, handles, threads, a growing latency) come at every
// entry's call, as a library's own bookkeeping would.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "BrokenLibraryFaults.h"
#include "EntryPoints.h"

#if defined(_WIN32)
#define BROKEN_EXPORT extern "C"  // exported by ordinal through the .def file
#else
#define BROKEN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#define TAVO_BROKEN_MISSING_ENTRY 1
#define TAVO_BROKEN_NULL_ANSWER 2
#define TAVO_BROKEN_ANSWER_IN_REQUEST 3
#define TAVO_BROKEN_CHANGING_ANSWER 4
#define TAVO_BROKEN_INVALID_CP936 5
#define TAVO_BROKEN_UNPAIRED_SURROGATE 6
#define TAVO_BROKEN_BAD_VERSION_JSON 7
#define TAVO_BROKEN_CRASH 8
#define TAVO_BROKEN_HANG 9
#define TAVO_BROKEN_LINGERING_CHILD 10
#define TAVO_BROKEN_LATE_CRASH 11
#define TAVO_BROKEN_MEMORY_LEAK 12
#define TAVO_BROKEN_HANDLE_LEAK 13
#define TAVO_BROKEN_THREAD_LEAK 14
#define TAVO_BROKEN_SLOWDOWN 15
#define TAVO_BROKEN_HUGE_ANSWER 16
#define TAVO_BROKEN_SHARED_BUFFER 17

using tavo::paylib::WideChar;

namespace {

#define WIDE_ANSWER(name) reinterpret_cast<const WideChar*>(u"{\"entry\" : \"" name "\"}")

#if TAVO_BROKEN == TAVO_BROKEN_CRASH
// A fault a library commits on its own: not one a sanitizer should stop first.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
#endif

char g_changing[] = "{\"entry\" : \"orderQuerySyncA\"}";

#if TAVO_BROKEN == TAVO_BROKEN_HUGE_ANSWER
// An answer of 96 MiB, made once and kept as the library's own storage: the
// library itself needs it once, its caller several times over.
const char* HugeAnswer() {
    static char* answer = nullptr;
    if (answer != nullptr) return answer;
    constexpr std::size_t kSize = std::size_t{96} << 20;
    constexpr char kHead[] = "{\"entry\" : \"merchantScanPaySyncA\", \"padding\" : \"";
    answer = static_cast<char*>(std::malloc(kSize + 1));
    if (answer == nullptr) return nullptr;
    std::memset(answer, 'x', kSize);
    std::memcpy(answer, kHead, sizeof kHead - 1);
    std::memcpy(answer + kSize - 2, "\"}", 2);
    answer[kSize] = '\0';
    return answer;
}
#endif

#if TAVO_BROKEN == TAVO_BROKEN_SHARED_BUFFER
// One answer buffer for every thread, as a library written for a till's one
// thread keeps it: the serial number of the request written in, then a
// moment's work before the entry returns, in which another thread's call
// writes its own over it.
char g_shared[256];

const char* SharedBufferAnswer(const char* request) {
    constexpr char kName[] = "\"merchantTradeSN\"";
    const char* serial = request != nullptr ? std::strstr(request, kName) : nullptr;
    std::size_t length = 0;
    if (serial != nullptr) serial = std::strchr(serial + sizeof kName - 1, '"');
    if (serial != nullptr) {
        ++serial;
        const char* end = std::strchr(serial, '"');
        length = end != nullptr ? static_cast<std::size_t>(end - serial) : 0;
    }
    constexpr char kHead[] = "{\"entry\" : \"merchantScanPaySyncA\", \"merchantTradeSN\" : \"";
    length = std::min<std::size_t>(length, sizeof g_shared - sizeof kHead - 3);
    std::memcpy(g_shared, kHead, sizeof kHead - 1);
    if (length > 0) std::memcpy(g_shared + sizeof kHead - 1, serial, length);
    std::memcpy(g_shared + sizeof kHead - 1 + length, "\"}", 3);
    SpinMicroseconds(2000);
    return g_shared;
}
#endif

#if TAVO_BROKEN >= TAVO_BROKEN_MEMORY_LEAK && TAVO_BROKEN <= TAVO_BROKEN_SLOWDOWN
unsigned long g_calls = 0;

// What the library does at each call of any entry.
void EachCall() {
    ++g_calls;
#if TAVO_BROKEN == TAVO_BROKEN_MEMORY_LEAK
    LeakMemory(1024);
#elif TAVO_BROKEN == TAVO_BROKEN_HANDLE_LEAK
    if (g_calls % 10 == 0) LeakHandle();
#elif TAVO_BROKEN == TAVO_BROKEN_THREAD_LEAK
    if (g_calls % 100 == 0) LeakThread();
#else
    // A library that searches a log it never trims: each call 4 us longer.
    SpinMicroseconds(4 * g_calls);
#endif
}
#define EACH_CALL() EachCall()
#else
#define EACH_CALL() (void)0
#endif

}  // namespace

BROKEN_EXPORT const WideChar* TAVORELIX_CALL getVersion() {
    EACH_CALL();
    return WIDE_ANSWER("getVersion");
}

BROKEN_EXPORT const WideChar* TAVORELIX_CALL merchantScanPay(const WideChar* request) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_ANSWER_IN_REQUEST
    // The request's own text, shown back: it lies in the caller's storage.
    return request;
#else
    (void)request;
    return WIDE_ANSWER("merchantScanPay");
#endif
}

BROKEN_EXPORT const WideChar* TAVORELIX_CALL customerScanPay(const WideChar*) {
    EACH_CALL();
    return WIDE_ANSWER("customerScanPay");
}

BROKEN_EXPORT const WideChar* TAVORELIX_CALL orderQuery(const WideChar*) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_HANG
    HangForever();
#endif
    return WIDE_ANSWER("orderQuery");
}

BROKEN_EXPORT const WideChar* TAVORELIX_CALL Refund(const WideChar*) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_NULL_ANSWER
    return nullptr;
#else
    return WIDE_ANSWER("Refund");
#endif
}

BROKEN_EXPORT const WideChar* TAVORELIX_CALL revoke(const WideChar*) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_UNPAIRED_SURROGATE
    static const char16_t kLone[] = {u'{', u'"', u'a', u'"', u':', u'"', 0xD800, u'"', u'}', 0};
    return reinterpret_cast<const WideChar*>(kLone);
#else
    return WIDE_ANSWER("revoke");
#endif
}

BROKEN_EXPORT const char* TAVORELIX_CALL getVersionA() {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_BAD_VERSION_JSON
    return "{\"version\" : ";
#elif TAVO_BROKEN == TAVO_BROKEN_LINGERING_CHILD
    // A library that starts a helper process of its own and never ends it.
    return StartLingeringChild();
#elif TAVO_BROKEN == TAVO_BROKEN_LATE_CRASH
    // The entry answers; a thread of the library's crashes a moment later,
    // between this call and the next.
    CrashSoon();
    return "{\"entry\" : \"getVersionA\"}";
#else
    return "{\"entry\" : \"getVersionA\"}";
#endif
}

BROKEN_EXPORT const char* TAVORELIX_CALL customerScanPayA(const char*) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_CRASH
    WriteThroughNull();
#endif
    return "{\"entry\" : \"customerScanPayA\"}";
}

#if TAVO_BROKEN != TAVO_BROKEN_MISSING_ENTRY
BROKEN_EXPORT const char* TAVORELIX_CALL orderQueryA(const char*) {
    EACH_CALL();
    return "{\"entry\" : \"orderQueryA\"}";
}
#endif

BROKEN_EXPORT const char* TAVORELIX_CALL revokeA(const char*) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_INVALID_CP936
    // 0x81 leads a two-byte character, and a space cannot follow it.
    return "{\"entry\" : \"\x81 \"}";
#else
    return "{\"entry\" : \"revokeA\"}";
#endif
}

BROKEN_EXPORT const char* TAVORELIX_CALL merchantScanPaySyncA(const char* request) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_SHARED_BUFFER
    return SharedBufferAnswer(request);
#elif TAVO_BROKEN == TAVO_BROKEN_HUGE_ANSWER
    (void)request;
    return HugeAnswer();
#else
    (void)request;
    return "{\"entry\" : \"merchantScanPaySyncA\"}";
#endif
}

BROKEN_EXPORT const char* TAVORELIX_CALL customerScanPaySyncA(const char*) {
    EACH_CALL();
    return "{\"entry\" : \"customerScanPaySyncA\"}";
}

BROKEN_EXPORT const char* TAVORELIX_CALL orderQuerySyncA(const char*) {
    EACH_CALL();
#if TAVO_BROKEN == TAVO_BROKEN_CHANGING_ANSWER
    // The answer is rewritten a moment after the entry returned, long before
    // any next call: a library that reuses its buffer from another thread.
    std::memcpy(g_changing, "{\"entry\" : \"orderQuerySyncA\"}", sizeof g_changing);
    ChangeSoon(g_changing + 12, 'X');
#endif
    return g_changing;
}

BROKEN_EXPORT const char* TAVORELIX_CALL RefundSyncA(const char*) {
    EACH_CALL();
    return "{\"entry\" : \"RefundSyncA\"}";
}

BROKEN_EXPORT const char* TAVORELIX_CALL revokeSyncA(const char*) {
    EACH_CALL();
    return "{\"entry\" : \"revokeSyncA\"}";
}
