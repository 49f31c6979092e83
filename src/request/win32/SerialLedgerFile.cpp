// The serial number ledger on Windows: a file shared for reading and writing,
// held with LockFileEx, which excludes other processes and other handles of
// the same file alike.
#include "SerialLedgerFile.h"

#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "SystemText.h"

namespace tavo::request {

namespace {

class Win32SerialLedgerFile final : public SerialLedgerFile {
  public:
    explicit Win32SerialLedgerFile(HANDLE file) : m_file(file) {}
    ~Win32SerialLedgerFile() override { CloseHandle(m_file); }
    Win32SerialLedgerFile(const Win32SerialLedgerFile&) = delete;
    Win32SerialLedgerFile& operator=(const Win32SerialLedgerFile&) = delete;

    bool lock() override {
        OVERLAPPED whole{};
        // Locks from offset 0 (the zeroed OVERLAPPED) for MAXDWORD low and high bytes, so the lock
        // covers the file at any size, bytes past its end included; without
        // LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is granted.
        return LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
    }
    void unlock() override {
        OVERLAPPED whole{};
        // Releases exactly the range lock() took, which UnlockFileEx requires; a failure here is
        // ignored.
        UnlockFileEx(m_file, 0, MAXDWORD, MAXDWORD, &whole);
    }

    std::optional<std::string> read() override {
        // Rewinds first, because the handle's file pointer is left wherever the last read or write
        // stopped.
        if (SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
            return std::nullopt;
        std::string contents;
        char chunk[4096];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(m_file, chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
            // A successful read of zero bytes marks the end of the file.
            if (got == 0) return contents;
            contents.append(chunk, got);
        }
    }

    bool replace(std::string_view contents) override {
        // Moving to offset 0 and then setting the end of file empties it, so a shorter new text
        // leaves no tail of the old one.
        if (SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
            !SetEndOfFile(m_file))
            return false;
        while (!contents.empty()) {
            DWORD put = 0;
            if (!WriteFile(m_file, contents.data(), static_cast<DWORD>(contents.size()), &put,
                           nullptr) ||
                put == 0)
                return false;
            contents.remove_prefix(put);
        }
        return true;
    }

  private:
    HANDLE m_file;
};

}  // namespace

std::unique_ptr<SerialLedgerFile> OpenLedgerFile(const std::filesystem::path& path,
                                                 std::string& reason) {
    // Sharing read and write lets every console open the file at once; exclusion comes only from
    // lock(). OPEN_ALWAYS creates the file when missing, but not its folder.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = "cannot open " + text::PathToUtf8(path) + ": " +
                 std::system_category().message(static_cast<int>(GetLastError()));
        return nullptr;
    }
    return std::make_unique<Win32SerialLedgerFile>(file);
}

std::optional<std::filesystem::path> DefaultSerialLedgerPath() {
    // The environment's text as UTF-16, so a user name in any script holds.
    const wchar_t* folder = _wgetenv(L"LOCALAPPDATA");
    // An empty variable counts as unset, so TEMP is tried next.
    if (folder == nullptr || *folder == L'\0') folder = _wgetenv(L"TEMP");
    if (folder == nullptr || *folder == L'\0') return std::nullopt;
    return std::filesystem::path(folder) / L"tavoRelixTester" / L"serial-numbers";
}

}  // namespace tavo::request
