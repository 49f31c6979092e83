// Reading a whole file into memory, with the system's reason when it cannot
// be read: the one reader for every file the programs take in whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavo::support {

// A file's bytes, or the reason there are none.
struct FileContents {
    std::optional<std::string> bytes;
    // The system's words for the failure ("No such file or directory"), for a
    // message that names the file; empty when the bytes were read.
    std::string failure;

    explicit operator bool() const { return bytes.has_value(); }
};

// Every byte of the file, NULs included. A regular file is read in one call
// into a buffer of its size and one byte more, the byte that shows its end; a
// pipe, a FIFO or a file that grows meanwhile goes on in doubling steps.
// Nothing read from anything but an empty regular file is a failure, so a
// folder or an empty pipe never passes for an empty file.
[[nodiscard]] FileContents ReadWholeFile(const std::filesystem::path& path);

}  // namespace tavo::support
