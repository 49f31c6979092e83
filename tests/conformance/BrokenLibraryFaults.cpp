// Hanging, changing an answer after the entry returned, and a child process
// left behind.
#include "BrokenLibraryFaults.h"

#include <chrono>
#include <string>
#include <thread>

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

// Where each leaked block is written last, so that no compiler sees a block
// that nothing reads and leaves its allocation out.
void* volatile g_lastLeak = nullptr;

// A leaked thread's stack is kept small: a thread per hundred calls must
// grow the thread count, not the memory by a stack's worth each.
constexpr unsigned long kLeakedStackBytes = 64 * 1024;

}  // namespace

void LeakMemory(unsigned long bytes) {
    void* block = std::malloc(bytes);
    if (block != nullptr) std::memset(block, 0x5A, bytes);
    g_lastLeak = block;
}

void SpinMicroseconds(unsigned long micros) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    while (std::chrono::steady_clock::now() < until) {
    }
}

#if defined(_WIN32)
void LeakHandle() { (void)CreateEventW(nullptr, TRUE, FALSE, nullptr); }

namespace {

DWORD WINAPI SleepForever(void*) {
    Sleep(INFINITE);
    return 0;
}

}  // namespace

void LeakThread() {
    HANDLE thread = CreateThread(nullptr, kLeakedStackBytes, SleepForever, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    // The thread lives on; its handle is not the leak being shown.
    if (thread != nullptr) CloseHandle(thread);
}
#else
void LeakHandle() { (void)open("/dev/null", O_RDONLY | O_CLOEXEC); }

void LeakThread() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kLeakedStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    (void)pthread_create(
        &thread, &attributes,
        [](void*) -> void* {
            for (;;) pause();
        },
        nullptr);
    pthread_attr_destroy(&attributes);
}
#endif

void HangForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

namespace {

// A fault a library commits on its own: not one a sanitizer should stop first.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

void CrashSoon() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WriteThroughNull();
    }).detach();
}

void ChangeSoon(char* where, char value) {
    std::thread([where, value] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        *where = value;
    }).detach();
}

#if !defined(_WIN32)
const char* StartLingeringChild() {
    static std::string answer;
    const pid_t child = fork();
    if (child == 0) {
        for (;;) pause();
    }
    answer = "{\"entry\" : \"getVersionA\", \"child\" : " + std::to_string(child) + "}";
    return answer.c_str();
}
#endif
