// An abort on Windows ends the process with status 3, the same as exit(3):
// the host notes it first, from the C runtime's SIGABRT handler. A stack
// overflow is noted too, from a vectored handler with stack kept for it,
// since not every system ends such a process with 0xC00000FD.
#include "CrashNotes.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "HostProtocol.h"

namespace tavo::host {

namespace {

HANDLE g_output = nullptr;
const std::string* g_abortNote = nullptr;
const std::string* g_stackNote = nullptr;

void Write(const std::string* note) {
    if (note == nullptr) return;
    DWORD written = 0;
    WriteFile(g_output, note->data(), static_cast<DWORD>(note->size()), &written, nullptr);
}

void OnAbort(int /*signal*/) {
    Write(g_abortNote);
    _exit(3);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    Write(g_stackNote);
    TerminateProcess(GetCurrentProcess(), EXCEPTION_STACK_OVERFLOW);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Any other exception the library leaves unhandled ends the host at once
// with its code, which the console turns into words; without this the
// system would first offer the crash to a debugger (Wine starts winedbg,
// which under a display waits for someone to close its dialog).
LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashNotes(std::intptr_t output) {
    g_output = reinterpret_cast<HANDLE>(output);
    static const std::string abortNote = paylib::host::EncodeFrame(
        paylib::host::AnswerMessage{paylib::host::AnswerKind::Fault, "abort"});
    static const std::string stackNote = paylib::host::EncodeFrame(
        paylib::host::AnswerMessage{paylib::host::AnswerKind::Fault, "stack overflow"});
    g_abortNote = &abortNote;
    g_stackNote = &stackNote;
    std::signal(SIGABRT, OnAbort);
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    AddVectoredExceptionHandler(1, OnException);
    SetUnhandledExceptionFilter(OnUnhandled);
}

}  // namespace tavo::host
