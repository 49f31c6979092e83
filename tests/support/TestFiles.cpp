// Temporary folders for tests.
#include "TestFiles.h"

#if defined(_WIN32)
#include <process.h>
// The Windows runtime names it _getpid, so this macro lets the one call below serve both
// platforms.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <atomic>
#include <fstream>
#include <sstream>

namespace tavo::test_support {

TemporaryFolder::TemporaryFolder() {
    // The counter is shared by every folder made in the process and is atomic, so folders made on
    // different threads still get different numbers.
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("tavo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Clears anything already at this path, so every test starts in an empty folder.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, error);
}

std::filesystem::path TemporaryFolder::write(const std::string& name,
                                             const std::string& bytes) const {
    auto file = m_path / name;
    // Makes any subfolders the name holds, so a name like "a/b.txt" can be written directly.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::filesystem::path BuildTreePath(const std::string& path) {
#if defined(_WIN32)
    // Only a path starting with '/' gets the drive; a relative or empty path comes back unchanged.
    if (!path.empty() && path.front() == '/') return std::filesystem::path("Z:" + path);
#endif
    return std::filesystem::path(path);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    // Binary mode hands back the bytes as stored, with no line endings rewritten.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace tavo::test_support
