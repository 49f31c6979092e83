// Gives a fuzz input to a reader that takes only a path: the bytes are
// written to a file of this process's own, rewritten for every input, so that
// the reader is fuzzed through the very way it opens and reads its files.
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

namespace tavo::fuzzing {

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
