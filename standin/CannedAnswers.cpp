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
    const std::filesystem::path path = *folder / (name + ".answer");
    std::ifstream file(path, std::ios::binary);
    if (!file) return Canned::None;
    // One read at the file's size and one byte more, which finds its end; a
    // file that grows meanwhile is read on to its end.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    bytes.resize(error ? 0 : static_cast<std::size_t>(size) + 1);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (!file.eof() && !file.bad()) {
        std::ostringstream rest;
        rest << file.rdbuf();
        bytes += rest.str();
    }
    return Canned::Answer;
}

}  // namespace tavo::simulator
