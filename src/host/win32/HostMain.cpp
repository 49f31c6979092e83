// tavoRelixHost.exe: the console's messages on standard input and output.
// The library gets standard error (or nothing) for its output and nothing
// for its input, so that nothing it prints or reads can disturb a message,
// and no error box of the system's waits for a click when it crashes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "CrashNotes.h"
#include "HostServer.h"

namespace {

class HandleChannel final : public tavo::host::HostChannel {
  public:
    HandleChannel(HANDLE input, HANDLE output) : m_input(input), m_output(output) {}

    bool read(std::string& buffer) override {
        char chunk[65536];
        DWORD got = 0;
        if (!ReadFile(m_input, chunk, sizeof chunk, &got, nullptr) || got == 0) return false;
        buffer.append(chunk, got);
        return true;
    }

    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            DWORD written = 0;
            const auto chunk =
                static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : 1u << 20);
            if (!WriteFile(m_output, bytes.data(), chunk, &written, nullptr) || written == 0)
                return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

  private:
    HANDLE m_input;
    HANDLE m_output;
};

HANDLE Private(DWORD which) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(which), GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

}  // namespace

int main() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    const HANDLE input = Private(STD_INPUT_HANDLE);
    const HANDLE output = Private(STD_OUTPUT_HANDLE);
    if (input == nullptr || output == nullptr) return tavo::host::kHostCannotWrite;

    // The C runtime's descriptors 0 and 1, and the standard handles, no longer
    // reach the console.
    const int nothingIn = _open("NUL", _O_RDONLY | _O_BINARY);
    if (nothingIn >= 0) _dup2(nothingIn, 0);
    const int errorOut = _fileno(stderr);
    const int elsewhere = errorOut >= 0 && _get_osfhandle(errorOut) != -1
                              ? errorOut
                              : _open("NUL", _O_WRONLY | _O_BINARY);
    if (elsewhere >= 0) _dup2(elsewhere, 1);
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(0)));
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));

    tavo::host::InstallCrashNotes(reinterpret_cast<std::intptr_t>(output));
    HandleChannel channel(input, output);
    return tavo::host::Serve(channel);
}
