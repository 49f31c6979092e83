// A stack overflow on Linux: a segmentation fault whose address lies at the
// low end of the main thread's stack, seen from an alternate signal stack.
#include "CrashNotes.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "HostProtocol.h"

namespace tavo::host {

namespace {

int g_output = -1;
const std::string* g_note = nullptr;  // made before any fault, written from the handler
std::uintptr_t g_stackLow = 0;

// The guard page and a margin around it: a frame that overruns the stack
// faults up to its own size below the limit.
constexpr std::uintptr_t kNearLimit = 256 * 1024;

void OnSegmentationFault(int signal, siginfo_t* info, void* /*context*/) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (g_note != nullptr && address + kNearLimit >= g_stackLow &&
        address < g_stackLow + kNearLimit) {
        const char* bytes = g_note->data();
        std::size_t left = g_note->size();
        while (left > 0) {
            const ssize_t written = write(g_output, bytes, left);
            if (written <= 0) break;
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    // The fault happens again on return and ends the host as it would have.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
}

}  // namespace

void InstallCrashNotes(std::intptr_t output) {
    g_output = static_cast<int>(output);
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* stack = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attributes, &stack, &size);
    pthread_attr_destroy(&attributes);
    g_stackLow = reinterpret_cast<std::uintptr_t>(stack);

    static const std::string note = paylib::host::EncodeFrame(
        paylib::host::AnswerMessage{paylib::host::AnswerKind::Fault, "stack overflow"});
    g_note = &note;

    static char alternate[64 * 1024];
    stack_t altStack{};
    altStack.ss_sp = alternate;
    altStack.ss_size = sizeof alternate;
    if (sigaltstack(&altStack, nullptr) != 0) return;
    struct sigaction action {};
    action.sa_sigaction = OnSegmentationFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

}  // namespace tavo::host
