// Hanging, changing an answer after the entry returned, and a child process
// left behind.
#include "BrokenLibraryFaults.h"

#include <chrono>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <unistd.h>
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
