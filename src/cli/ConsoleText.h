// The runner's UTF-8 output as a console shows it: a Windows console takes
// UTF-16 (so that Chinese answers read right whatever its code page), a
// file or a pipe the UTF-8 bytes as they are.
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace tavo::cli {

// A stream buffer that hands whole UTF-8 characters on as UTF-16: a
// character split between two writes waits for its last byte. Bytes that are
// no UTF-8 are handed on as U+FFFD each.
class Utf16ConsoleBuffer final : public std::streambuf {
  public:
    using Writer = std::function<bool(std::u16string_view)>;
    explicit Utf16ConsoleBuffer(Writer write) : m_write(std::move(write)) {}
    ~Utf16ConsoleBuffer() override;
    Utf16ConsoleBuffer(const Utf16ConsoleBuffer&) = delete;
    Utf16ConsoleBuffer& operator=(const Utf16ConsoleBuffer&) = delete;

  protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type overflow(int_type byte) override;
    int sync() override;

  private:
    // Writes every whole character held; false when the writer failed.
    bool flushWhole();

    Writer m_write;
    std::string m_pending;
    bool m_failed = false;
};

// Where standard output or standard error is a console, points std::cout or
// std::cerr at it through a Utf16ConsoleBuffer; elsewhere (and on systems
// whose consoles take UTF-8) leaves them as they are.
void UseConsoleTextForStandardStreams();

// Whether standard error is a terminal or a console, where a soak's
// progress line is rewritten in place rather than added to.
[[nodiscard]] bool StandardErrorIsTerminal();

}  // namespace tavo::cli
