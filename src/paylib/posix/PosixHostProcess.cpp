// The library host on Linux: spawned with one socket pair as its
// standard input and output, a parent-death signal so that it never
// outlives the console, and a process group of its own, so that whatever the
// library starts ends with the host.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "HostProcess.h"
#include "SystemText.h"

namespace tavo::paylib {

namespace {

class PosixHostProcess final : public HostProcess {
  public:
    PosixHostProcess(pid_t pid, int socket) : m_pid(pid), m_socket(socket) {}
    ~PosixHostProcess() override {
        // The end of the stream asks the host to end; one that does not, soon, is ended.
        shutdown(m_socket, SHUT_WR);
        awaitExit(std::chrono::seconds(1));
        if (!m_reaped) {
            stop();
            (void)waitForEnd();
        }
        // The library's own children, which outlive the host otherwise.
        endGroup();
        close(m_socket);
    }
    PosixHostProcess(const PosixHostProcess&) = delete;
    PosixHostProcess& operator=(const PosixHostProcess&) = delete;

    bool send(std::string_view bytes) override {
        while (!bytes.empty()) {
            // A socket rather than a pipe, so that a host that has died gives
            // EPIPE here instead of a SIGPIPE that would end the console.
            const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    ReceiveStatus receive(std::string& buffer, std::chrono::milliseconds slice) override {
        pollfd ready{m_socket, POLLIN, 0};
        const int count = poll(&ready, 1, static_cast<int>(slice.count()));
        if (count == 0 || (count < 0 && errno == EINTR)) return ReceiveStatus::Waiting;
        if (count < 0) return ReceiveStatus::Ended;
        char chunk[65536];
        const ssize_t got = recv(m_socket, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReceiveStatus::Waiting;
        if (got <= 0) return ReceiveStatus::Ended;
        buffer.append(chunk, static_cast<std::size_t>(got));
        return ReceiveStatus::Data;
    }

    void stop() override {
        if (!m_reaped) endGroup();
    }

    long long processId() const override { return m_pid; }

    bool hasEnded() override {
        if (m_reaped) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_reaped = true;
        m_end = EndOf(status);
        return true;
    }

    ProcessEnd waitForEnd() override {
        if (!m_reaped) {
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_reaped = true;
            m_end = EndOf(status);
        }
        return m_end;
    }

  private:
    // The host leads its group, so the group's id is its pid; the group
    // outlives the host for as long as a child of the library lives in it.
    void endGroup() const { kill(-m_pid, SIGKILL); }

    // Waits up to the limit for the host to exit by itself, and reaps it.
    // A process descriptor becomes readable the moment the process ends, so
    // a host that exits at once costs no fixed sleep; where the kernel has
    // none (before Linux 5.3), short naps stand in.
    void awaitExit(std::chrono::milliseconds limit) {
        const auto reap = [this] {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
            m_reaped = true;
            m_end = EndOf(status);
            return true;
        };
        // A host reaped already (one that crashed) has nothing left to wait
        // for: waiting on it would only sleep out the limit.
        if (m_reaped || reap()) return;
        const int process = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
        if (process >= 0) {
            pollfd ended{process, POLLIN, 0};
            while (poll(&ended, 1, static_cast<int>(limit.count())) < 0 && errno == EINTR) {
            }
            close(process);
            (void)reap();
            return;
        }
        constexpr auto kNap = std::chrono::microseconds(500);
        for (auto waited = kNap; waited <= limit && !reap(); waited += kNap) {
            std::this_thread::sleep_for(kNap);
        }
    }

    static ProcessEnd EndOf(int status) {
        return WIFSIGNALED(status)
                   ? ProcessEnd{EndKind::Signalled, static_cast<std::uint32_t>(WTERMSIG(status))}
                   : ProcessEnd{EndKind::Exited, static_cast<std::uint32_t>(WEXITSTATUS(status))};
    }

    pid_t m_pid;
    int m_socket;
    bool m_reaped = false;
    ProcessEnd m_end;
};

}  // namespace

std::unique_ptr<HostProcess> StartHostProcess(const std::filesystem::path& program,
                                              std::string& reason) {
    if (access(program.c_str(), X_OK) != 0) {
        reason = "the host program " + text::PathToUtf8(program) +
                 " cannot be run: " + std::strerror(errno);
        return nullptr;
    }
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        reason = std::string("no socket pair for the host: ") + std::strerror(errno);
        return nullptr;
    }
    // Spawned, not forked: a fork copies the console's page tables and then
    // faults on every page either process writes, which costs more than
    // starting the host on a virtual machine. The host asks for its
    // parent-death signal itself and is told the console's pid, so that a
    // console that ended before it asked is noticed (HostMain.cpp).
    const std::string path = program.string();
    std::string parent = std::to_string(getpid());
    char* const argv[] = {const_cast<char*>(path.c_str()), parent.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its socket as its standard input and output, and no other descriptor
    // of the console's reaches the library; a group of its own.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        reason = std::string("the host could not be started: ") + std::strerror(failed);
        close(sockets[0]);
        close(sockets[1]);
        return nullptr;
    }
    // posix_spawn returns once the host runs its program, in its group.
    close(sockets[1]);
    return std::make_unique<PosixHostProcess>(pid, sockets[0]);
}

}  // namespace tavo::paylib
