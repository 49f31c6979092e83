// Paths as UTF-8 text, and UTF-16 as the Windows API takes it.
#include "SystemText.h"

namespace tavo::text {

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

#if defined(_WIN32)
std::wstring ToWindowsWide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}
#endif

}  // namespace tavo::text
