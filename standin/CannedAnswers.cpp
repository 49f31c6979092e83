// Reading canned answers. The file names come from the entry table only,
// never from a request.
#include "CannedAnswers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavo::simulator {

Canned FindCannedAnswer(std::string_view entryName, std::string& bytes) {
    const char* folder = std::getenv("TAVORELIX_SIM_ANSWERS");
    if (folder == nullptr || *folder == '\0') return Canned::None;
    const std::filesystem::path base = std::filesystem::path(folder) / std::string(entryName);
    std::error_code error;
    if (std::filesystem::exists(base.string() + ".null", error)) return Canned::Null;
    std::ifstream file(base.string() + ".answer", std::ios::binary);
    if (!file) return Canned::None;
    std::ostringstream contents;
    contents << file.rdbuf();
    bytes = contents.str();
    return Canned::Answer;
}

std::u16string FromUtf16Le(const std::string& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return text;
}

}  // namespace tavo::simulator
