// Reading canned answers. The file names come from the entry table only,
// never from a request.
#include "CannedAnswers.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Environment.h"

namespace tavo::simulator {

Canned FindCannedAnswer(std::string_view entryName, std::string& bytes) {
    const auto folder = PathFromEnvironment("TAVORELIX_SIM_ANSWERS");
    if (!folder) return Canned::None;
    const std::string name(entryName);
    std::error_code error;
    if (std::filesystem::exists(*folder / (name + ".null"), error)) return Canned::Null;
    std::ifstream file(*folder / (name + ".answer"), std::ios::binary);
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
