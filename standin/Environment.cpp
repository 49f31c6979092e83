// Reading paths from the environment.
#include "Environment.h"

#include <cstdlib>
#include <cstring>

namespace tavo::simulator {

std::optional<std::filesystem::path> PathFromEnvironment(const char* name) {
#if defined(_WIN32)
    // Each byte is widened on its own, which is exact for the ASCII names used here.
    const std::wstring wideName(name, name + std::strlen(name));
    // _wgetenv reads the UTF-16 environment, so path characters outside the ANSI code page
    // survive.
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return std::filesystem::path(value);
#else
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
#endif
}

}  // namespace tavo::simulator
