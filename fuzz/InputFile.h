// Gives a fuzz input to a reader that takes only a path: the bytes are
// written to a file of this process's own, rewritten for every input, so that
// the reader is fuzzed through the very way it opens and reads its files.
// On Linux the file is an anonymous one in memory, named by its descriptor
// (/proc/self/fd/N): a file on the disk costs each input a removal and a
// creation, which on a file system that discards freed blocks took more time
// than the reading itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tavo::fuzzing {

#if defined(__linux__)

class InputFile {
  public:
    explicit InputFile(std::string_view name)
        : m_descriptor(memfd_create(std::string(name).c_str(), MFD_CLOEXEC)),
          m_path("/proc/self/fd/" + std::to_string(m_descriptor)) {
        if (m_descriptor < 0) Stop("cannot make the fuzz input file");
    }
    ~InputFile() { (void)close(m_descriptor); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // A failed write would fuzz a stale file, so it ends the run.
    void write(std::string_view bytes) const {
        if (ftruncate(m_descriptor, 0) != 0) Stop("cannot empty the fuzz input file");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = pwrite(m_descriptor, bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(done));
            if (wrote <= 0) Stop("cannot write the fuzz input file");
            done += static_cast<std::size_t>(wrote);
        }
    }
    void write(const std::uint8_t* data, std::size_t size) const {
        write(std::string_view(reinterpret_cast<const char*>(data), size));
    }

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    [[noreturn]] static void Stop(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }

    int m_descriptor;
    std::filesystem::path m_path;
};

#else

class InputFile {
  public:
    // A random part in the name keeps apart the processes that replay one
    // target at once (ctest runs a target's two replays side by side).
    explicit InputFile(std::string_view name)
        : m_path(std::filesystem::temp_directory_path() /
                 ("tavo-fuzz-" + std::to_string(Nonce()) + "-" + std::string(name))) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // A failed write would fuzz a stale file, so it ends the run. The old
    // file is removed rather than cut to nothing: ext4 flushes a file that
    // is truncated and written again to the disk as it is closed, which
    // would make each input take milliseconds.
    void write(std::string_view bytes) const {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        std::ofstream out(m_path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write the fuzz input file\n");
            std::abort();
        }
    }
    void write(const std::uint8_t* data, std::size_t size) const {
        write(std::string_view(reinterpret_cast<const char*>(data), size));
    }

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    static std::uint64_t Nonce() {
        std::random_device device;
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ now;
    }

    std::filesystem::path m_path;
};

#endif

// The line a "FILE:LINE: what" message names, when message is one for file
// (given as the message writes it); 0 when it is not.
inline std::size_t LineNamed(const std::string& message, const std::string& file) {
    if (message.compare(0, file.size(), file) != 0 || message.size() <= file.size() ||
        message[file.size()] != ':') {
        return 0;
    }
    std::size_t at = file.size() + 1;
    std::size_t line = 0;
    while (at < message.size() && message[at] >= '0' && message[at] <= '9' && line < 100000000) {
        line = line * 10 + static_cast<std::size_t>(message[at++] - '0');
    }
    if (message.compare(at, 2, ": ") != 0) return 0;
    return line;
}

// How many lines a text has: one more than its line feeds.
inline std::size_t LinesOf(std::string_view text) {
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

}  // namespace tavo::fuzzing
