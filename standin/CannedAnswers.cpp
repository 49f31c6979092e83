// Reading canned answers. The file names come from the entry table only,
// never from a request.
#include "CannedAnswers.h"

#include <filesystem>

#include "Environment.h"
#include "WholeFile.h"

namespace tavo::simulator {

Canned FindCannedAnswer(std::string_view entryName, std::string& bytes) {
    const auto folder = PathFromEnvironment("TAVORELIX_SIM_ANSWERS");
    if (!folder) return Canned::None;
    const std::string name(entryName);
    std::error_code error;
    if (std::filesystem::exists(*folder / (name + ".null"), error)) return Canned::Null;
    const std::filesystem::path path = *folder / (name + ".answer");
    support::FileContents contents = support::ReadWholeFile(path);
    if (!contents) return Canned::None;
    bytes = *std::move(contents.bytes);
    return Canned::Answer;
}

}  // namespace tavo::simulator
