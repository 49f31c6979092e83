// The serial number ledger on Linux: an ordinary file under flock(2), which
// excludes other processes and other opens of the same file alike.
#include "SerialLedgerFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "SystemText.h"

namespace tavo::request {

namespace {

class PosixSerialLedgerFile final : public SerialLedgerFile {
  public:
    explicit PosixSerialLedgerFile(int descriptor) : m_descriptor(descriptor) {}
    ~PosixSerialLedgerFile() override { close(m_descriptor); }
    PosixSerialLedgerFile(const PosixSerialLedgerFile&) = delete;
    PosixSerialLedgerFile& operator=(const PosixSerialLedgerFile&) = delete;

    bool lock() override {
        while (flock(m_descriptor, LOCK_EX) != 0) {
            if (errno != EINTR) return false;
        }
        return true;
    }
    void unlock() override { flock(m_descriptor, LOCK_UN); }

    std::optional<std::string> read() override {
        std::string contents;
        char chunk[4096];
        for (off_t at = 0;;) {
            const ssize_t got = pread(m_descriptor, chunk, sizeof chunk, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::nullopt;
            if (got == 0) return contents;
            contents.append(chunk, static_cast<std::size_t>(got));
            at += got;
        }
    }

    bool replace(std::string_view contents) override {
        if (ftruncate(m_descriptor, 0) != 0) return false;
        for (off_t at = 0; !contents.empty();) {
            const ssize_t put = pwrite(m_descriptor, contents.data(), contents.size(), at);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            contents.remove_prefix(static_cast<std::size_t>(put));
            at += put;
        }
        return true;
    }

  private:
    int m_descriptor;
};

std::optional<std::filesystem::path> FolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::unique_ptr<SerialLedgerFile> OpenLedgerFile(const std::filesystem::path& path,
                                                 std::string& reason) {
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        reason = "cannot open " + text::PathToUtf8(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PosixSerialLedgerFile>(descriptor);
}

// The cache folder rather than the runtime one: a session without
// XDG_RUNTIME_DIR (xvfb-run, ssh, cron) gets one made up by whichever
// program asks first, so two consoles of one user could see two.
std::optional<std::filesystem::path> DefaultSerialLedgerPath() {
    std::optional<std::filesystem::path> folder = FolderFromEnvironment("XDG_CACHE_HOME");
    if (!folder) {
        if (auto home = FolderFromEnvironment("HOME")) folder = *home / ".cache";
    }
    if (!folder) return std::nullopt;
    return *folder / "tavoRelixTester" / "serial-numbers";
}

}  // namespace tavo::request
