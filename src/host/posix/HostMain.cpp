// tavoRelixHost on Linux: the console's messages on standard input and
// output. The library gets standard error for its output and nothing for its
// input, so that nothing it prints or reads can disturb a message.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "CrashNotes.h"
#include "HostServer.h"

namespace {

class DescriptorChannel final : public tavo::host::HostChannel {
  public:
    DescriptorChannel(int input, int output) : m_input(input), m_output(output) {}

    // Reads straight into the buffer's room: a request of many megabytes
    // is not copied through a chunk on the way.
    bool read(std::string& buffer) override {
        constexpr std::size_t kLeastRoom = 65536;
        const std::size_t held = buffer.size();
        const std::size_t room = std::max(kLeastRoom, buffer.capacity() - held);
        ssize_t got = 0;
        buffer.resize_and_overwrite(held + room, [&](char* bytes, std::size_t) {
            do {
                got = ::read(m_input, bytes + held, room);
            } while (got < 0 && errno == EINTR);
            return held + static_cast<std::size_t>(std::max<ssize_t>(got, 0));
        });
        return got > 0;
    }

    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_output, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

  private:
    int m_input;
    int m_output;
};

// The console names its pid: the host is killed when the console's thread
// that started it ends, so that it never outlives the console. A console
// that ended before the signal was asked for has left the host to another
// parent, which the pid tells; the host then ends at once.
bool FollowsTheConsole(int argc, char** argv) {
    if (argc < 2) return true;  // started by hand
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return std::to_string(getppid()) == argv[1];
}

}  // namespace

int main(int argc, char** argv) {
    if (!FollowsTheConsole(argc, argv)) return 127;
    const int input = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (input < 0 || output < 0) return tavo::host::kHostCannotWrite;
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    tavo::host::InstallCrashNotes(output);
    DescriptorChannel channel(input, output);
    return tavo::host::Serve(channel);
}
