// The program's entry on Windows: the framework's start-up with the Win32
// back end and the resources linked into the program.
#include <string>
#include <vector>

#include "Resources.h"
#include "TextConversion.h"
#include "Win32WindowSystem.h"
#include "WinApp.h"

#include <windows.h>

#include <shellapi.h>

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return args;
    for (int i = 1; i < count; ++i) {
        args.push_back(tavo::text::Utf16ToUtf8(reinterpret_cast<const char16_t*>(words[i])));
    }
    LocalFree(words);
    return args;
}

// A GUI-subsystem program has no console of its own: the text goes to the
// standard output or error it was given (a pipe or a file), else to the
// console of the program that started it, if any.
void WriteOut(const std::string& text, DWORD stream) {
    HANDLE out = GetStdHandle(stream);
    bool attached = false;
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        attached = true;
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
    }
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        if (attached) CloseHandle(out);
    }
    if (attached) FreeConsole();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
    std::string answer;
    if (const auto status = tavo::framework::AnswerBeforeStart(Arguments(), answer)) {
        WriteOut(answer, *status == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
        return *status;
    }
    tavo::win32::Win32WindowSystem windowSystem(instance);
    return tavo::framework::AfxWinMain(windowSystem, &tavo::framework::ProgramResources());
}
