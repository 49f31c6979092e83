// The conversions through the Windows C runtime in the "chs" locale, made and
// freed on every call. Where the runtime would write a best-fit look-alike
// (such as "2" for U+00B2), the conversion fails as a whole instead, so that
// both platforms give the same result for every code unit.
#include <windows.h>

#include <locale.h>
#include <stdlib.h>

#include "TextConversion.h"

namespace tavo::text {

namespace {

constexpr UINT kCodePage936 = 936;

std::size_t LengthBeforeZero(const std::u16string& text) {
    const auto zero = text.find(u'\0');
    return zero == std::u16string::npos ? text.size() : zero;
}

// True when every code unit has a code page 936 form of its own.
bool HasExactForm(const wchar_t* wide, std::size_t length) {
    if (length == 0) return true;
    BOOL usedDefault = FALSE;
    const int size =
        WideCharToMultiByte(kCodePage936, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(length),
                            nullptr, 0, nullptr, &usedDefault);
    return size > 0 && !usedDefault;
}

}  // namespace

std::string WideToNarrow(const std::u16string& wide) {
    const std::size_t length = LengthBeforeZero(wide);
    const std::wstring input(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(length));
    std::string buffer(2 * length + 1, '\0');
    _locale_t locale = _create_locale(LC_ALL, "chs");
    if (locale == nullptr) {
        // The plain "C" locale: each code unit up to 255 as that byte.
        for (std::size_t i = 0; i < length; ++i) {
            if (input[i] > 0xFF) return {};
            buffer[i] = static_cast<char>(input[i]);
        }
        return std::string(buffer.c_str());
    }
    if (HasExactForm(input.c_str(), length)) {
        std::size_t converted = 0;
        _wcstombs_s_l(&converted, buffer.data(), buffer.size(), input.c_str(), _TRUNCATE, locale);
    } else {
        buffer[0] = '\0';
    }
    _free_locale(locale);
    return std::string(buffer.c_str());
}

std::u16string NarrowToWide(const std::string& narrow) {
    const std::size_t length =
        narrow.find('\0') == std::string::npos ? narrow.size() : narrow.find('\0');
    const std::string input = narrow.substr(0, length);
    std::wstring buffer(2 * length + 2, L'\0');
    _locale_t locale = _create_locale(LC_ALL, "chs");
    if (locale == nullptr) {
        for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<unsigned char>(input[i]);
    } else {
        std::size_t converted = 0;
        _mbstowcs_s_l(&converted, buffer.data(), buffer.size(), input.c_str(), _TRUNCATE, locale);
        _free_locale(locale);
    }
    const std::wstring result(buffer.c_str());
    return std::u16string(result.begin(), result.end());
}

// The runtime converts whole strings only, so these go through copies.
void WideToNarrow(std::u16string_view wide, std::string& narrow) {
    narrow = WideToNarrow(std::u16string(wide));
}

void NarrowToWide(std::string_view narrow, std::u16string& wide) {
    wide = NarrowToWide(std::string(narrow));
}

}  // namespace tavo::text
