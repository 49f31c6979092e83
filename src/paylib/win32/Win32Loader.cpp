// The Windows loader: the library by its full path, its dependencies only
// from its own folder and the system folder (never the current directory or
// the PATH), each entry by its ordinal.
#include <windows.h>

#include "LibraryLoader.h"

namespace tavo::paylib {

namespace {

std::string ToUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

// The system's own text for an error code, without its closing line break.
std::string SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return (message.empty() ? std::string("error") : ToUtf8(message)) + " (" +
           std::to_string(error) + ")";
}

class Win32Module final : public LoadedModule {
  public:
    explicit Win32Module(HMODULE module) : m_module(module) {}
    ~Win32Module() override { FreeLibrary(m_module); }
    Win32Module(const Win32Module&) = delete;
    Win32Module& operator=(const Win32Module&) = delete;

    void* findEntry(std::string_view /*name*/, int ordinal, std::string& reason) override {
        const FARPROC address = GetProcAddress(m_module, MAKEINTRESOURCEA(ordinal));
        if (address == nullptr) reason = SystemMessage(GetLastError());
        return reinterpret_cast<void*>(address);
    }

  private:
    HMODULE m_module;
};

class Win32Loader final : public LibraryLoader {
  public:
    std::unique_ptr<LoadedModule> load(const std::filesystem::path& path,
                                       std::string& reason) override {
        if (!path.is_absolute()) {
            reason = "the library path must be absolute";
            return nullptr;
        }
        const HMODULE module = LoadLibraryExW(
            path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) {
            reason = SystemMessage(GetLastError());
            return nullptr;
        }
        return std::make_unique<Win32Module>(module);
    }
};

}  // namespace

std::unique_ptr<LibraryLoader> MakeSystemLoader() {
    // Whatever the process loads later is searched for only in the
    // application's folder and the system folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    return std::make_unique<Win32Loader>();
}

}  // namespace tavo::paylib
