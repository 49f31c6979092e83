// Messages that point at a line of a file.
#include "FileLine.h"

#include <algorithm>

#include "SystemText.h"

namespace tavo::support {

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

// Keeps every line feed's position in ascending order, so lineOf can binary-search instead of
// rescanning the text.
LineIndex::LineIndex(std::string_view text) {
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        m_lineFeeds.push_back(at);
    }
}

std::size_t LineIndex::lineOf(std::size_t offset) const {
    return 1 + static_cast<std::size_t>(
                   std::lower_bound(m_lineFeeds.begin(), m_lineFeeds.end(), offset) -
                   m_lineFeeds.begin());
}

// Gives "path:line: " with the path in UTF-8.
std::string FileLinePrefix(const std::filesystem::path& file, std::size_t line) {
    return text::PathToUtf8(file) + ":" + std::to_string(line) + ": ";
}

std::string FileLineMessage(const std::filesystem::path& file, std::size_t line,
                            std::string_view what) {
    return FileLinePrefix(file, line) + std::string(what);
}

}  // namespace tavo::support
