// The fifteen exported entries of the library; each hands its call on.
#include "EntryAnswers.h"

#if defined(_WIN32)
// Only C linkage is added here, so the entry names stay unmangled and the .def file can list them
// as written.
#define TAVORELIX_EXPORT extern "C"  // exported by ordinal through the .def file
#else
// Default visibility keeps each entry in the dynamic symbol table even when the rest of the
// library is built with hidden visibility.
#define TAVORELIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using tavo::paylib::Entry;
using tavo::paylib::WideChar;
using tavo::simulator::AnswerNarrow;
using tavo::simulator::AnswerWide;

// getVersion reads no request, so AnswerWide gets nullptr as its request; the caller receives
// whatever UTF-16 pointer AnswerWide returns.
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL getVersion() {
    return AnswerWide(Entry::getVersion, nullptr);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL merchantScanPay(const WideChar* request) {
    return AnswerWide(Entry::merchantScanPay, request);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL customerScanPay(const WideChar* request) {
    return AnswerWide(Entry::customerScanPay, request);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL orderQuery(const WideChar* request) {
    return AnswerWide(Entry::orderQuery, request);
}
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL Refund(const WideChar* request) {
    return AnswerWide(Entry::Refund, request);
}
#if defined(_WIN32)
// On Windows, revoke has no clash and is defined under its exported name directly.
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL revoke(const WideChar* request) {
    return AnswerWide(Entry::revoke, request);
}
#else
// The C library declares a revoke() of its own; the entry gets its exported
// name through an assembler label instead.
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL
RevokeEntry(const WideChar* request) __asm__("revoke");
// The definition repeats the declaration above, whose label gives it the symbol revoke; inside
// this library the function is called RevokeEntry.
TAVORELIX_EXPORT const WideChar* TAVORELIX_CALL RevokeEntry(const WideChar* request) {
    return AnswerWide(Entry::revoke, request);
}
#endif
// The narrow entries take and return char text through AnswerNarrow. merchantScanPay and Refund
// have no plain narrow form, only a Sync one.
TAVORELIX_EXPORT const char* TAVORELIX_CALL getVersionA() {
    return AnswerNarrow(Entry::getVersionA, nullptr);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL customerScanPayA(const char* request) {
    return AnswerNarrow(Entry::customerScanPayA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL orderQueryA(const char* request) {
    return AnswerNarrow(Entry::orderQueryA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL revokeA(const char* request) {
    return AnswerNarrow(Entry::revokeA, request);
}
// Each Sync entry differs from its plain counterpart only in the Entry tag that it passes on.
TAVORELIX_EXPORT const char* TAVORELIX_CALL merchantScanPaySyncA(const char* request) {
    return AnswerNarrow(Entry::merchantScanPaySyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL customerScanPaySyncA(const char* request) {
    return AnswerNarrow(Entry::customerScanPaySyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL orderQuerySyncA(const char* request) {
    return AnswerNarrow(Entry::orderQuerySyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL RefundSyncA(const char* request) {
    return AnswerNarrow(Entry::RefundSyncA, request);
}
TAVORELIX_EXPORT const char* TAVORELIX_CALL revokeSyncA(const char* request) {
    return AnswerNarrow(Entry::revokeSyncA, request);
}
