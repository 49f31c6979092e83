// Writing the files a run leaves behind so that nothing is lost unseen: a
// piece appended in one system write, a whole file put in place by a rename,
// and every failure with the system's reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tavo::record {

// "cannot write the WHAT PATH: REASON", the path as UTF-8.
std::string CannotWrite(std::string_view what, const std::filesystem::path& path,
                        const std::error_code& error);

// The folders above path, made where missing, so that an output file may
// name a folder a fresh checkout does not have yet.
std::error_code MakeParentFolders(const std::filesystem::path& path);

// Whether WriteWholeFile could put a file at path: its folders are made and
// a file is created beside it and removed again; an existing file there is
// left as it is, so that a run killed later still leaves the old report.
std::error_code ProbeWholeFile(const std::filesystem::path& path);

// contents as the whole file at path, written beside it and renamed over it,
// so that a reader, a kill or a full disk leaves the old file or the new one
// and never a part. A path that is no regular file (a device, a pipe) cannot
// be replaced and is written in place.
std::error_code WriteWholeFile(const std::filesystem::path& path, std::string_view contents);

// A file appended to, each piece in one system write (write, WriteFile): a
// stream's buffer could split a line, and a kill then leave half of it.
class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens path for appending, created when missing.
    std::error_code open(const std::filesystem::path& path);
    [[nodiscard]] bool isOpen() const { return m_handle != kClosed; }
    // All of bytes at the end of the file; a write that the system takes only
    // in part (a full disk) goes on until it fails.
    std::error_code append(std::string_view bytes);
    // The system's close, whose failure (a file system that writes late)
    // loses what was appended.
    std::error_code close();

  private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t m_handle = kClosed;  // a file descriptor, or a Windows HANDLE
};

}  // namespace tavo::record
