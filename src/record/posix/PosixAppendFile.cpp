// Appending on POSIX: one write(2) per piece on a descriptor opened O_APPEND.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "OutputFiles.h"

namespace tavo::record {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

AppendFile::~AppendFile() { (void)close(); }

std::error_code AppendFile::open(const std::filesystem::path& path) {
    (void)close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return LastError();
    m_handle = fd;
    return {};
}

std::error_code AppendFile::append(std::string_view bytes) {
    if (!isOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(m_handle), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code AppendFile::close() {
    if (!isOpen()) return {};
    const int fd = static_cast<int>(m_handle);
    m_handle = kClosed;
    // The descriptor is gone even when close fails; it is never retried.
    return ::close(fd) == 0 ? std::error_code() : LastError();
}

}  // namespace tavo::record
