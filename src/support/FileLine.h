// The "FILE:LINE: what" message that every reader of a text file tells a
// problem with, and the line a byte offset lies on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavo::support {

// The line, from 1, of the byte at offset: the line feeds before it, plus
// one. An offset past the end counts the whole text.
std::size_t LineOfOffset(std::string_view text, std::size_t offset);

// "FILE:LINE: ", the file as UTF-8, for a message to follow.
std::string FileLinePrefix(const std::filesystem::path& file, std::size_t line);

// "FILE:LINE: what".
std::string FileLineMessage(const std::filesystem::path& file, std::size_t line,
                            std::string_view what);

}  // namespace tavo::support
