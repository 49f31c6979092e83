// Hanging, and changing an answer after the entry returned.
#include "BrokenLibraryFaults.h"

#include <chrono>
#include <thread>

void HangForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void ChangeSoon(char* where, char value) {
    std::thread([where, value] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        *where = value;
    }).detach();
}
