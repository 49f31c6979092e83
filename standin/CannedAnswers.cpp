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

}  // namespace tavo::simulator
