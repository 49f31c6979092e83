// Appending on Windows: one WriteFile per piece on a handle opened for
// appending only, which puts each write at the end of the file.
#include <windows.h>

#include "OutputFiles.h"

namespace tavo::record {

namespace {

std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE HandleOf(std::intptr_t handle) {
    // A HANDLE is kept in an integer so that the portable header needs no windows.h.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

AppendFile::~AppendFile() { (void)close(); }

std::error_code AppendFile::open(const std::filesystem::path& path) {
    (void)close();
    const HANDLE handle = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

std::error_code AppendFile::append(std::string_view bytes) {
    if (!isOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
    while (!bytes.empty()) {
        const DWORD piece =
            bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(HandleOf(m_handle), bytes.data(), piece, &written, nullptr))
            return LastError();
        if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code AppendFile::close() {
    if (!isOpen()) return {};
    const HANDLE handle = HandleOf(m_handle);
    m_handle = kClosed;
    return CloseHandle(handle) ? std::error_code() : LastError();
}

}  // namespace tavo::record
