// The library host on Windows: CreateProcessW with a pipe each way, in a job
// object that ends it when the console's handle to the job closes, that is
// when the console ends, however it ends.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "HostProcess.h"
#include "SystemText.h"

namespace tavo::paylib {

namespace {

constexpr std::chrono::milliseconds kYieldingFor{2};

class Win32HostProcess final : public HostProcess {
  public:
    Win32HostProcess(HANDLE job, HANDLE process, HANDLE toHost, HANDLE fromHost)
        : m_job(job), m_process(process), m_toHost(toHost), m_fromHost(fromHost) {}
    ~Win32HostProcess() override {
        // The end of the stream asks the host to end; one that does not, soon, is ended.
        CloseHandle(m_toHost);
        if (WaitForSingleObject(m_process, 1000) == WAIT_TIMEOUT) stop();
        CloseHandle(m_fromHost);
        CloseHandle(m_process);
        CloseHandle(m_job);
    }
    Win32HostProcess(const Win32HostProcess&) = delete;
    Win32HostProcess& operator=(const Win32HostProcess&) = delete;

    bool send(std::string_view bytes) override {
        while (!bytes.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
            if (!WriteFile(m_toHost, bytes.data(), chunk, &written, nullptr) || written == 0)
                return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

    ReceiveStatus receive(std::string& buffer, std::chrono::milliseconds slice) override {
        // Anonymous pipes have no waiting read with a time limit, so the pipe
        // is looked at again and again over the slice: at first after a yield
        // only, then between short waits on the process. Waiting out the
        // whole slice at once took a quick answer only at the slice's end,
        // and timed a call of a fraction of a millisecond at the slice.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point begun = Clock::now();
        bool ended = false;
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(m_fromHost, nullptr, 0, nullptr, &available, nullptr)) {
                return ReceiveStatus::Ended;
            }
            if (available > 0) {
                std::string chunk(std::min<DWORD>(available, 1 << 20), '\0');
                DWORD got = 0;
                if (!ReadFile(m_fromHost, chunk.data(), static_cast<DWORD>(chunk.size()), &got,
                              nullptr) ||
                    got == 0) {
                    return ReceiveStatus::Ended;
                }
                buffer.append(chunk.data(), got);
                return ReceiveStatus::Data;
            }
            if (ended) return ReceiveStatus::Ended;
            const auto waited = Clock::now() - begun;
            const bool late = waited >= slice;
            // Yields for the first two milliseconds, where most answers come;
            // then waits of a sixteenth of the time waited (at least one
            // millisecond), which keep a slow call's timing within some 6 %.
            DWORD wait = 0;
            if (!late && waited >= kYieldingFor) {
                wait = static_cast<DWORD>(std::max<long long>(
                    1, std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() / 16));
            }
            if (!late && wait == 0) SwitchToThread();
            if (WaitForSingleObject(m_process, wait) != WAIT_TIMEOUT) {
                // The host has ended: what it wrote before is still in the pipe.
                ended = true;
                continue;
            }
            if (late) return ReceiveStatus::Waiting;
        }
    }

    void stop() override {
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) TerminateJobObject(m_job, 1);
    }

    bool hasEnded() override { return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }

    long long processId() const override { return GetProcessId(m_process); }

    ProcessEnd waitForEnd() override {
        WaitForSingleObject(m_process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return {EndKind::Exited, code};
    }

  private:
    HANDLE m_job;
    HANDLE m_process;
    HANDLE m_toHost;
    HANDLE m_fromHost;
};

// The host's ends of its pipes are inheritable from their making until the
// console closes its copies after CreateProcessW; a host started by another
// thread in between would inherit them too, and hold a pipe open after its
// own host ended, so that an ended host would never be seen to end. Hosts
// are started one at a time.
std::mutex& HostStarts() {
    static std::mutex starts;
    return starts;
}

std::string ErrorText(const char* what, DWORD error) {
    return std::string(what) + " (" + std::to_string(error) + ")";
}

}  // namespace

std::unique_ptr<HostProcess> StartHostProcess(const std::filesystem::path& program,
                                              std::string& reason) {
    const std::string shown = text::PathToUtf8(program);
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
        reason = "the host program " + shown + " is missing";
        return nullptr;
    }
    const std::lock_guard<std::mutex> starting(HostStarts());
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE hostIn = nullptr, toHost = nullptr, fromHost = nullptr, hostOut = nullptr;
    if (!CreatePipe(&hostIn, &toHost, &inheritable, 0) ||
        !CreatePipe(&fromHost, &hostOut, &inheritable, 0)) {
        reason = ErrorText("no pipe for the host", GetLastError());
        return nullptr;
    }
    // The console's ends stay with the console.
    SetHandleInformation(toHost, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromHost, HANDLE_FLAG_INHERIT, 0);

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (job != nullptr) {
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = hostIn;
    startup.hStdOutput = hostOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    CloseHandle(hostIn);
    CloseHandle(hostOut);
    if (!started) {
        reason = ErrorText(("the host program " + shown + " could not be started").c_str(), error);
        CloseHandle(toHost);
        CloseHandle(fromHost);
        if (job != nullptr) CloseHandle(job);
        return nullptr;
    }
    // In the job before it runs a single instruction of the library.
    if (job == nullptr || !AssignProcessToJobObject(job, process.hProcess)) {
        reason = ErrorText("the host could not be tied to the console", GetLastError());
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(toHost);
        CloseHandle(fromHost);
        if (job != nullptr) CloseHandle(job);
        return nullptr;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    return std::make_unique<Win32HostProcess>(job, process.hProcess, toHost, fromHost);
}

}  // namespace tavo::paylib
