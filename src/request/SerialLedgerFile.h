// The file in which the console's processes on one machine record the last
// millisecond each terminal's serial number was made from, and its lock.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::request {

class SerialLedgerFile {
  public:
    virtual ~SerialLedgerFile() = default;

    // Holds the file's lock against every other process (and every other
    // open of the file) until unlock(); the contents are then read and
    // replaced whole.
    [[nodiscard]] virtual bool lock() = 0;
    virtual void unlock() = 0;
    [[nodiscard]] virtual std::optional<std::string> read() = 0;
    [[nodiscard]] virtual bool replace(std::string_view contents) = 0;
};

// Opens (creating it and its folder when needed) the ledger at path; null,
// with the reason, when it cannot.
std::unique_ptr<SerialLedgerFile> OpenSerialLedger(const std::filesystem::path& path,
                                                   std::string& reason);

// The platform's part of it: the file itself, in a folder that exists.
std::unique_ptr<SerialLedgerFile> OpenLedgerFile(const std::filesystem::path& path,
                                                 std::string& reason);

// Where the user's processes share the ledger: the cache folder on Linux
// ($XDG_CACHE_HOME, else ~/.cache), the local application data folder on
// Windows; nothing when the environment names neither.
std::optional<std::filesystem::path> DefaultSerialLedgerPath();

}  // namespace tavo::request
