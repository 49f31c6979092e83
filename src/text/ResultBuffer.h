// Where a conversion writes its result: into a caller's string, reusing its
// storage and never filling it first, or into a new string of exactly the
// result's size.
#pragma once

#include <cstddef>
#include <string>

#include "AsciiRuns.h"

namespace tavo::text::detail {

// Lets write(Char*) put at most bound characters into out and returns false,
// leaving out empty, when write gives kInvalid.
template <typename String, typename Write>
[[nodiscard]] bool WriteInto(String& out, std::size_t bound, Write&& write) {
    bool valid = true;
#if defined(__cpp_lib_string_resize_and_overwrite)
    out.resize_and_overwrite(bound, [&](typename String::value_type* data, std::size_t) {
        const std::size_t length = write(data);
        valid = length != kInvalid;
        return valid ? length : 0;
    });
#else
    out.resize(bound);
    const std::size_t length = write(out.data());
    valid = length != kInvalid;
    out.resize(valid ? length : 0);
#endif
    return valid;
}

// A new string holding write's result. A short result is written on the
// stack and copied once, so that its one allocation has the exact size; a
// long one is written in place, where the unused tail stays untouched pages.
template <typename String, typename Write>
String MakeResult(std::size_t bound, Write&& write) {
    using Char = typename String::value_type;
    constexpr std::size_t kStackChars = kStackBytes / sizeof(Char);
    if (bound <= kStackChars) {
        Char buffer[kStackChars];
        const std::size_t length = write(buffer);
        return length == kInvalid ? String() : String(buffer, length);
    }
    String out;
    static_cast<void>(WriteInto(out, bound, write));
    return out;
}

}  // namespace tavo::text::detail
