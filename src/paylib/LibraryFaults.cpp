// The words for every way a library call can fail to come back, in one table.
#include "LibraryFaults.h"

#include <array>
#include <cstdio>
#include <string_view>

#if !defined(_WIN32)
#include <csignal>
#endif

namespace tavo::paylib {

namespace {

struct EndWords {
    EndKind kind;
    std::uint32_t code;
    std::string_view words;
};

// The signals that end a process on ELF systems, and the exception codes with
// which Windows ends one. Windows has no signals; its abort() ends with exit
// status 3 unless the host turns it into STATUS_FATAL_APP_EXIT.
constexpr std::array kEndWords {
#if !defined(_WIN32)
    EndWords{EndKind::Signalled, SIGSEGV, "segmentation fault"},
        EndWords{EndKind::Signalled, SIGABRT, "abort"},
        EndWords{EndKind::Signalled, SIGBUS, "bus error"},
        EndWords{EndKind::Signalled, SIGFPE, "arithmetic exception"},
        EndWords{EndKind::Signalled, SIGILL, "illegal instruction"},
        EndWords{EndKind::Signalled, SIGTRAP, "trace or breakpoint trap"},
        EndWords{EndKind::Signalled, SIGSYS, "bad system call"},
        EndWords{EndKind::Signalled, SIGKILL, "killed"},
        EndWords{EndKind::Signalled, SIGTERM, "terminated"},
        EndWords{EndKind::Signalled, SIGPIPE, "broken pipe"},
#endif
        EndWords{EndKind::Exited, 0xC0000005u, "access violation"},
        EndWords{EndKind::Exited, 0xC00000FDu, "stack overflow"},
        EndWords{EndKind::Exited, 0x40000015u, "abort"},
        EndWords{EndKind::Exited, 0xC0000409u, "stack buffer overrun (fail fast)"},
        EndWords{EndKind::Exited, 0xC000001Du, "illegal instruction"},
        EndWords{EndKind::Exited, 0xC0000094u, "integer division by zero"},
        EndWords{EndKind::Exited, 0xC0000095u, "integer overflow"},
        EndWords{EndKind::Exited, 0x80000003u, "breakpoint"},
        EndWords{EndKind::Exited, 0xC0000006u, "in-page error"},
        EndWords{EndKind::Exited, 0xC0000374u, "heap corruption"},
        EndWords{EndKind::Exited, 0xC0000420u, "assertion failure"},
        // The exception code of a C++ exception thrown by code that Visual
        // C++ built, as libraries for Windows are, when nothing catches it.
        EndWords{EndKind::Exited, 0xE06D7363u, "a C++ exception left the entry"},
};

}  // namespace

std::string DescribeProcessEnd(const ProcessEnd& end) {
    for (const EndWords& row : kEndWords) {
        if (row.kind == end.kind && row.code == end.code) return std::string(row.words);
    }
    if (end.kind == EndKind::Signalled) return "signal " + std::to_string(end.code);
    // Windows exit codes with the top bits set are NTSTATUS values, best read in hex.
    if (end.code >= 0xC0000000u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(end.code));
        return std::string("exception ") + hex;
    }
    return "the library ended the process with status " + std::to_string(end.code);
}

std::string DescribeTimeOut(std::chrono::seconds allowed) {
    return "no answer within " + std::to_string(allowed.count()) +
           (allowed.count() == 1 ? " second" : " seconds") +
           " (callTimeoutSeconds): the library was stopped";
}

std::string DescribeException(const char* what) {
    std::string words = "a C++ exception left the entry";
    // The library's own text may be in any encoding: printable ASCII alone is kept.
    std::string shown;
    for (const char* c = what; c != nullptr && *c != '\0' && shown.size() < 200; ++c) {
        if (*c >= 0x20 && *c < 0x7F) shown += *c;
    }
    if (!shown.empty()) words += " (" + shown + ")";
    return words;
}

std::string FaultLine(Entry entry, const std::string& words, std::chrono::microseconds ran) {
    const EntryInfo& info = InfoOf(entry);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(ran.count()) / 1e6);
    return std::string(info.name) + " (ordinal " + std::to_string(info.ordinal) +
           ") failed in the payment library: " + words + ", after " + seconds + " s.\n";
}

}  // namespace tavo::paylib
