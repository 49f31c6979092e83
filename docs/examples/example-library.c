/* A payment library of the smallest kind the console can drive: each of the
 * fifteen entries answers one fixed JSON document that names the entry, in
 * the entry's own text width.
 *
 * Linux:   cc -std=c11 -shared -fPIC -o libexample.so example-library.c
 * Windows: i686-w64-mingw32-gcc -std=c11 -shared -o example.dll example-library.c \
 *              example-library.def -Wl,--enable-stdcall-fixup
 *          (x86_64-w64-mingw32-gcc likewise); the .def file exports the
 *          entries by ordinal only, which is how the console binds them there.
 * Then:    tavoRelixCli --library "$PWD/libexample.so" getVersion merchantScanPay
 */
#include <stddef.h>

#if defined(_WIN32)
/* UTF-16 text is wchar_t on Windows, where it has 16 bits. */
typedef wchar_t WideChar;
#define WIDE(text) L"" text
#define EXPORT
#if defined(_WIN64)
#define CALL
#else
/* 32-bit Windows: callee pops its argument, as the Windows API does. */
#define CALL __stdcall
#endif
#else
/* Elsewhere wchar_t has 32 bits, so UTF-16 is char16_t; there is only one
 * calling convention, and the console finds the entries by name. */
#include <uchar.h>
typedef char16_t WideChar;
#define WIDE(text) u"" text
#define EXPORT __attribute__((visibility("default")))
#define CALL
#endif

/* The answers live in static storage: never null, never freed by the
 * console, never inside the request's storage, and still there when the
 * console copies them right after the call. "成功" (success) is U+6210
 * U+529F in UTF-16 and B3 C9 B9 A6 in code page 936. */
#define WIDE_ANSWER(entry) \
    WIDE("{\"entry\":\"" entry "\",\"resultCode\":\"0000\",\"resultMsg\":\"\u6210\u529f\"}")
#define NARROW_ANSWER(entry) \
    "{\"entry\":\"" entry "\",\"resultCode\":\"0000\",\"resultMsg\":\"\xB3\xC9\xB9\xA6\"}"

/* The version entries take no argument. */
EXPORT const WideChar* CALL getVersion(void) { return WIDE_ANSWER("getVersion"); }
EXPORT const char* CALL getVersionA(void) { return NARROW_ANSWER("getVersionA"); }

/* The request is the console's to own and valid only during the call: read
 * it there or copy it, never keep the pointer. These answers ignore it. */
#define WIDE_ENTRY(name)                                        \
    EXPORT const WideChar* CALL name(const WideChar* request) { \
        (void)request;                                          \
        return WIDE_ANSWER(#name);                              \
    }
#define NARROW_ENTRY(name)                              \
    EXPORT const char* CALL name(const char* request) { \
        (void)request;                                  \
        return NARROW_ANSWER(#name);                    \
    }

WIDE_ENTRY(merchantScanPay)
WIDE_ENTRY(customerScanPay)
WIDE_ENTRY(orderQuery)
WIDE_ENTRY(Refund)
WIDE_ENTRY(revoke)
NARROW_ENTRY(customerScanPayA)
NARROW_ENTRY(orderQueryA)
NARROW_ENTRY(revokeA)
NARROW_ENTRY(merchantScanPaySyncA)
NARROW_ENTRY(customerScanPaySyncA)
NARROW_ENTRY(orderQuerySyncA)
NARROW_ENTRY(RefundSyncA)
NARROW_ENTRY(revokeSyncA)
