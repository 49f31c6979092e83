// A process's figures from the Windows API: the memory counters, the handle
// count and the threads of a Toolhelp snapshot, which Wine provides as well.
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <tlhelp32.h>

#include "ProcessSample.h"

namespace tavo::soak {

namespace {

// The threads whose owner is the process; a snapshot holds every thread of
// the system, so it is the costliest of the figures.
std::optional<std::uint64_t> CountThreads(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::uint64_t count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

std::optional<ProcessSample> Sample(HANDLE process, DWORD processId) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    DWORD handles = 0;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                              sizeof memory) ||
        !GetProcessHandleCount(process, &handles)) {
        return std::nullopt;
    }
    const auto threads = CountThreads(processId);
    if (!threads) return std::nullopt;
    // Windows gives the private commit charge twice; an emulator that fills
    // only the older field is read from that one.
    const SIZE_T privateBytes =
        memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    return ProcessSample{memory.WorkingSetSize, privateBytes, handles, *threads};
}

}  // namespace

std::optional<ProcessSample> SampleProcess(long long processId) {
    const auto id = static_cast<DWORD>(processId);
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, id);
    if (process == nullptr) return std::nullopt;
    std::optional<ProcessSample> sample = Sample(process, id);
    // A process that has ended keeps its counters while a handle is open.
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) sample.reset();
    CloseHandle(process);
    return sample;
}

std::optional<ProcessSample> SampleThisProcess() {
    return Sample(GetCurrentProcess(), GetCurrentProcessId());
}

}  // namespace tavo::soak
