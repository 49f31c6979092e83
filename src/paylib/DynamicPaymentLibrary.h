// The payment library bound from a shared library file.
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "LibraryLoader.h"
#include "PaymentLibrary.h"

namespace tavo::paylib {

class DynamicPaymentLibrary final : public PaymentLibrary {
  public:
    // Loads the library and binds every entry it has. A failure is kept, not
    // thrown: each call of an entry that could not be bound says why.
    DynamicPaymentLibrary(std::filesystem::path path, LibraryLoader& loader);

    // Empty when the library loaded; else the loader's reason (UTF-8).
    [[nodiscard]] const std::string& loadFailure() const { return m_loadFailure; }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    WideAnswer callWide(Entry entry, const WideChar* request) override;
    NarrowAnswer callNarrow(Entry entry, const char* request) override;

  private:
    [[nodiscard]] std::string unavailableText(Entry entry) const;

    std::filesystem::path m_path;
    std::unique_ptr<LoadedModule> m_module;
    std::string m_loadFailure;
    std::array<void*, kEntries.size()> m_addresses{};
    std::array<std::string, kEntries.size()> m_entryFailures;
};

}  // namespace tavo::paylib
