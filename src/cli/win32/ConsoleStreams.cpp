// On Windows a console takes UTF-16 through WriteConsoleW: its code page,
// often 936 or 437, would otherwise turn the runner's UTF-8 into mojibake. A
// redirected stream is no console, and keeps the UTF-8 bytes.
#include <windows.h>

#include <iostream>
#include <memory>

#include "ConsoleText.h"

namespace tavo::cli {

namespace {

std::unique_ptr<Utf16ConsoleBuffer> ConsoleBufferFor(DWORD which) {
    HANDLE console = GetStdHandle(which);
    DWORD mode = 0;
    if (console == nullptr || console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode))
        return nullptr;
    return std::make_unique<Utf16ConsoleBuffer>([console](std::u16string_view text) {
        while (!text.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(text.size() < 8192 ? text.size() : 8192);
            if (!WriteConsoleW(console, text.data(), chunk, &written, nullptr) || written == 0)
                return false;
            text.remove_prefix(written);
        }
        return true;
    });
}

}  // namespace

void UseConsoleTextForStandardStreams() {
    // Never destroyed: the standard streams are flushed once more after
    // every static object has gone, and must find their buffers still there.
    static Utf16ConsoleBuffer* const out = ConsoleBufferFor(STD_OUTPUT_HANDLE).release();
    static Utf16ConsoleBuffer* const err = ConsoleBufferFor(STD_ERROR_HANDLE).release();
    if (out != nullptr) std::cout.rdbuf(out);
    if (err != nullptr) std::cerr.rdbuf(err);
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace tavo::cli
