// The payment library's fifteen entry points: their C signatures, and one
// table of ordinal, name and text width that the binding, the stand-in
// library and the command table share.
#pragma once

#include <array>
#include <optional>
#include <string_view>

// The calling convention of every entry, written once. On 32-bit Windows
// the library uses __stdcall, the convention of the Windows API and the one
// that other languages' foreign-function layers assume for a DLL (callee
// pops its argument). Elsewhere there is only one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define TAVORELIX_CALL __stdcall
#else
#define TAVORELIX_CALL
#endif

namespace tavo::paylib {

// UTF-16 text crosses the boundary as wchar_t on Windows (16 bits there) and
// as char16_t elsewhere, where wchar_t has 32 bits.
#if defined(_WIN32)
using WideChar = wchar_t;
#else
using WideChar = char16_t;
#endif
static_assert(sizeof(WideChar) == 2);

// The same UTF-16 code units seen as the console's char16_t and as the
// boundary's WideChar.
inline const WideChar* AsWideChars(const char16_t* text) {
    return reinterpret_cast<const WideChar*>(text);
}
inline const char16_t* AsChar16(const WideChar* text) {
    return reinterpret_cast<const char16_t*>(text);
}

using WideVersionEntry = const WideChar*(TAVORELIX_CALL*)();
using NarrowVersionEntry = const char*(TAVORELIX_CALL*)();
using WideRequestEntry = const WideChar*(TAVORELIX_CALL*)(const WideChar* request);
using NarrowRequestEntry = const char*(TAVORELIX_CALL*)(const char* request);

enum class Entry {
    getVersion,
    merchantScanPay,
    customerScanPay,
    orderQuery,
    Refund,
    revoke,
    getVersionA,
    customerScanPayA,
    orderQueryA,
    revokeA,
    merchantScanPaySyncA,
    customerScanPaySyncA,
    orderQuerySyncA,
    RefundSyncA,
    revokeSyncA,
};

enum class TextWidth { Utf16, Narrow };
enum class Argument { None, Request };

struct EntryInfo {
    Entry entry;
    int ordinal;
    std::string_view name;
    TextWidth width;
    Argument argument;
};

inline constexpr std::array<EntryInfo, 15> kEntries{{
    {Entry::getVersion, 2, "getVersion", TextWidth::Utf16, Argument::None},
    {Entry::merchantScanPay, 3, "merchantScanPay", TextWidth::Utf16, Argument::Request},
    {Entry::customerScanPay, 4, "customerScanPay", TextWidth::Utf16, Argument::Request},
    {Entry::orderQuery, 5, "orderQuery", TextWidth::Utf16, Argument::Request},
    {Entry::Refund, 6, "Refund", TextWidth::Utf16, Argument::Request},
    {Entry::revoke, 7, "revoke", TextWidth::Utf16, Argument::Request},
    {Entry::getVersionA, 22, "getVersionA", TextWidth::Narrow, Argument::None},
    {Entry::customerScanPayA, 24, "customerScanPayA", TextWidth::Narrow, Argument::Request},
    {Entry::orderQueryA, 25, "orderQueryA", TextWidth::Narrow, Argument::Request},
    {Entry::revokeA, 27, "revokeA", TextWidth::Narrow, Argument::Request},
    {Entry::merchantScanPaySyncA, 43, "merchantScanPaySyncA", TextWidth::Narrow, Argument::Request},
    {Entry::customerScanPaySyncA, 44, "customerScanPaySyncA", TextWidth::Narrow, Argument::Request},
    {Entry::orderQuerySyncA, 45, "orderQuerySyncA", TextWidth::Narrow, Argument::Request},
    {Entry::RefundSyncA, 46, "RefundSyncA", TextWidth::Narrow, Argument::Request},
    {Entry::revokeSyncA, 47, "revokeSyncA", TextWidth::Narrow, Argument::Request},
}};

constexpr const EntryInfo& InfoOf(Entry entry) { return kEntries[static_cast<std::size_t>(entry)]; }

static_assert(
    [] {
        for (std::size_t i = 0; i < kEntries.size(); ++i) {
            if (static_cast<std::size_t>(kEntries[i].entry) != i) return false;
        }
        return true;
    }(),
    "kEntries is indexed by Entry");

std::optional<Entry> FindEntryByName(std::string_view name);

}  // namespace tavo::paylib
