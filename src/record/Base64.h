// Base64 (RFC 4648, with padding) for the transcript's byte members.
#pragma once

#include <string>
#include <string_view>

namespace tavo::record {

std::string EncodeBase64(std::string_view bytes);

// Appends the encoding to out, so that a long member is encoded straight
// into the line that holds it rather than into a string of its own.
void AppendBase64(std::string& out, std::string_view bytes);

// The same for UTF-16 code units taken as little-endian bytes, without
// holding those bytes whole.
void AppendBase64OfUtf16Le(std::string& out, std::u16string_view units);

// The length of the encoding of that many bytes.
constexpr std::size_t Base64Size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

}  // namespace tavo::record
