// The "FILE:LINE: what" message that every reader of a text file tells a
// problem with, and the line a byte offset lies on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::support {

// The line, from 1, of the byte at offset: the line feeds before it, plus
// one. An offset past the end counts the whole text.
std::size_t LineOfOffset(std::string_view text, std::size_t offset);

// The lines of one text, found in one pass: a reader that tells many
// problems of a large file looks each line up rather than counting from the
// start every time.
class LineIndex {
  public:
    explicit LineIndex(std::string_view text);
    // As LineOfOffset of the text it was made from.
    [[nodiscard]] std::size_t lineOf(std::size_t offset) const;

  private:
    std::vector<std::size_t> m_lineFeeds;  // where each line feed stands
};

// "FILE:LINE: ", the file as UTF-8, for a message to follow.
std::string FileLinePrefix(const std::filesystem::path& file, std::size_t line);

// "FILE:LINE: what".
std::string FileLineMessage(const std::filesystem::path& file, std::size_t line,
                            std::string_view what);

}  // namespace tavo::support
