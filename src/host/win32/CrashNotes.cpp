// An abort on Windows ends the process with status 3, the same as exit(3):
// the host notes it first, from the C runtime's SIGABRT handler.
#include "CrashNotes.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "HostProtocol.h"

namespace tavo::host {

namespace {

HANDLE g_output = nullptr;
const std::string* g_note = nullptr;

void OnAbort(int /*signal*/) {
    if (g_note != nullptr) {
        DWORD written = 0;
        WriteFile(g_output, g_note->data(), static_cast<DWORD>(g_note->size()), &written, nullptr);
    }
    _exit(3);
}

}  // namespace

void InstallCrashNotes(std::intptr_t output) {
    g_output = reinterpret_cast<HANDLE>(output);
    static const std::string note = paylib::host::EncodeFrame(
        paylib::host::AnswerMessage{paylib::host::AnswerKind::Fault, "abort"});
    g_note = &note;
    std::signal(SIGABRT, OnAbort);
}

}  // namespace tavo::host
