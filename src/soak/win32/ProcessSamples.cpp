// A process's figures from the Windows API: the memory counters, the handle
// count and the threads of a Toolhelp snapshot, which Wine provides as well.
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <vector>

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

// One entry of the system's handle list, SystemExtendedHandleInformation's
// layout, which winternl.h leaves out; its process number is full width.
struct SystemHandleEntry {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};

struct SystemHandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    SystemHandleEntry entries[1];
};

constexpr auto kSystemExtendedHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(64);
constexpr auto kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

using QuerySystemInformation = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);

// The handles of the process in the system's list of every open handle.
// Wine answers GetProcessHandleCount with 0 for every process, yet keeps
// this list; on Windows it is the costlier way, so it is asked only when the
// count reads 0, which a running process with its own handles never does.
std::optional<std::uint64_t> CountListedHandles(DWORD processId) {
    static const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return std::nullopt;
    std::vector<unsigned char> buffer(256 * 1024);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status = query(kSystemExtendedHandleInformation, buffer.data(),
                                      static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch && buffer.size() < 256U * 1024 * 1024) {
            // Handles come and go between two calls: leave room for more.
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 64 * 1024));
            continue;
        }
        if (status < 0) return std::nullopt;
        break;
    }
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    std::uint64_t count = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i) {
        if (list->entries[i].processId == processId) ++count;
    }
    return count;
}

// The open handles of the process; nothing when the system gives no count.
std::optional<std::uint64_t> CountHandles(HANDLE process, DWORD processId) {
    DWORD handles = 0;
    if (GetProcessHandleCount(process, &handles) && handles != 0) return handles;
    const auto listed = CountListedHandles(processId);
    if (listed && *listed != 0) return listed;
    return std::nullopt;
}

std::optional<ProcessSample> Sample(HANDLE process, DWORD processId) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                              sizeof memory)) {
        return std::nullopt;
    }
    const auto threads = CountThreads(processId);
    if (!threads) return std::nullopt;
    const auto handles = CountHandles(process, processId);
    // Windows gives the private commit charge twice; an emulator that fills
    // only the older field is read from that one.
    const SIZE_T privateBytes =
        memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    return ProcessSample{memory.WorkingSetSize, privateBytes, handles.value_or(0), *threads,
                         handles.has_value()};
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
