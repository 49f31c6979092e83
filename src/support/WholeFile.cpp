// Reading a whole file through the C library, whose errno tells why it failed.
#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tavo::support {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { (void)std::fclose(file); }
};

std::FILE* OpenForReading(const std::filesystem::path& path) {
#if defined(_WIN32)
    // The wide form: the narrow one would take the path in the ANSI code page.
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

FileContents Failure(int error, const char* otherwise) {
    return {std::nullopt, error != 0 ? std::string(std::strerror(error)) : otherwise};
}

}  // namespace

FileContents ReadWholeFile(const std::filesystem::path& path) {
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(OpenForReading(path));
    if (!file) return Failure(errno, "cannot be opened");
    // The reads below fill room of their own, so a buffer of the C library's
    // would only be one more copy (and one more allocation per file).
    (void)std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, error) : 0;
    constexpr std::size_t kFirstStep = 64 * 1024;
    std::string contents;
    // Room made without being filled first: the read writes it.
    const auto makeRoom = [&contents](std::size_t room) {
        contents.resize_and_overwrite(room, [room](char*, std::size_t) { return room; });
    };
    // A regular file whose size is known is read into room for one byte
    // more, which the read finds at its end; the step is for files that do
    // not tell their size (a pipe, a file of /proc), and for one that grows.
    makeRoom(!regular || error || size == 0 ? kFirstStep : static_cast<std::size_t>(size) + 1);
    std::size_t length = 0;
    for (;;) {
        errno = 0;
        length += std::fread(contents.data() + length, 1, contents.size() - length, file.get());
        if (std::ferror(file.get()) != 0) return Failure(errno, "cannot be read");
        if (std::feof(file.get()) != 0) break;
        makeRoom(contents.size() * 2);
    }
    contents.resize(length);
    if (length == 0 && !(regular && !error && size == 0))
        return {std::nullopt, "nothing could be read from it"};
    return {std::move(contents), {}};
}

}  // namespace tavo::support
