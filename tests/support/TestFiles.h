// A fresh temporary folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace tavo::test_support {

class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // Writes bytes to a file in the folder and gives its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path m_path;
};

std::string ReadFileBytes(const std::filesystem::path& path);

// A path of the build tree as the test program sees it. Under Wine the build
// machine's root is drive Z:, so "/work/x" becomes "Z:/work/x".
std::filesystem::path BuildTreePath(const std::string& path);

}  // namespace tavo::test_support
