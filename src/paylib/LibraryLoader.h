// The seam between the binding and the operating system's loader, so that a
// missing library or a missing entry can be made to happen in a test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tavo::paylib {

class LoadedModule {
  public:
    virtual ~LoadedModule() = default;
    // The entry's address, found by name on ELF systems and by ordinal on
    // Windows; null with reason (UTF-8) set when it is missing.
    virtual void* findEntry(std::string_view name, int ordinal, std::string& reason) = 0;
};

class LibraryLoader {
  public:
    virtual ~LibraryLoader() = default;
    // Null with reason set when the library cannot be loaded.
    virtual std::unique_ptr<LoadedModule> load(const std::filesystem::path& path,
                                               std::string& reason) = 0;
};

// The platform's loader: dlopen with an absolute path, or LoadLibraryExW
// restricted to the library's own folder and the system folder.
std::unique_ptr<LibraryLoader> MakeSystemLoader();

}  // namespace tavo::paylib
