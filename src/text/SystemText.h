// Text in the forms the operating system takes: file system paths as UTF-8
// (how messages show a path, how SQLite and the host protocol take one), and
// on Windows UTF-16 as the API's wchar_t.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavo::text {

// The path as UTF-8, on every platform (string() would give the system's
// narrow code page on Windows).
std::string PathToUtf8(const std::filesystem::path& path);

// The path that the UTF-8 text names.
std::filesystem::path PathFromUtf8(std::string_view utf8);

#if defined(_WIN32)
// UTF-16 text as the Windows API's wchar_t, which has 16 bits there.
std::wstring ToWindowsWide(std::u16string_view text);
#endif

}  // namespace tavo::text
