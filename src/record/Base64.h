// Base64 (RFC 4648, with padding) for the transcript's byte members.
#pragma once

#include <string>
#include <string_view>

namespace tavo::record {

std::string EncodeBase64(std::string_view bytes);

}  // namespace tavo::record
