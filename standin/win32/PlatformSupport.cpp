// The stand-in on Windows: the library's file as the module that holds this
// code names it, and the drill's exception let out, or raised as a Visual C++
// library's uncaught exception where no C++ exception can leave.
#include <windows.h>

#include <string>

#include "DrillException.h"
#include "PlatformSupport.h"

namespace tavo::simulator {

std::optional<std::filesystem::path> ThisLibraryFolder() {
    HMODULE module = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ThisLibraryFolder), &module)) {
        std::wstring file(32768, L'\0');
        const DWORD length =
            GetModuleFileNameW(module, file.data(), static_cast<DWORD>(file.size()));
        if (length > 0 && length < file.size()) {
            file.resize(length);
            return std::filesystem::path(file).parent_path();
        }
    }
    return std::nullopt;
}

void LetDrillExceptionOut() {
    if constexpr (!kDrillExceptionLeavesTheLibrary) {
        constexpr DWORD kVisualCppException = 0xE06D7363;  // "msc"
        RaiseException(kVisualCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    throw;
}

}  // namespace tavo::simulator
