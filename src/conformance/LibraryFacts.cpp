// Naming the file that was checked: where it is, how big, its digest and
// when it was last written.
#include <chrono>
#include <ctime>

#include "LibraryCheck.h"
#include "Sha256.h"
#include "WholeFile.h"

namespace tavo::conformance {

namespace {

// Reads the whole file into memory and hashes it in a single add; a file that cannot be read gives
// no digest at all, rather than the digest of no bytes.
std::optional<std::string> Digest(const std::filesystem::path& path) {
    const support::FileContents contents = support::ReadWholeFile(path);
    if (!contents) return std::nullopt;
    Sha256 digest;
    digest.add(*contents.bytes);
    return digest.hexDigest();
}

// The write time goes from the file clock to the system clock and is cut to whole seconds, so the
// text carries no fraction. Any failure on the way, from the filesystem, gmtime or strftime, gives
// no time instead of a wrong one.
std::optional<std::string> Modified(const std::filesystem::path& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written));
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
#if defined(_WIN32)
    if (gmtime_s(&utc, &time) != 0) return std::nullopt;
#else
    if (gmtime_r(&time, &utc) == nullptr) return std::nullopt;
#endif
    // 32 characters easily hold the 20 of "YYYY-MM-DDTHH:MM:SSZ" plus its terminator; strftime
    // returns 0 only when they do not fit.
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return std::nullopt;
    return text;
}

}  // namespace

LibraryFacts ReadLibraryFacts(const std::filesystem::path& path) {
    LibraryFacts facts;
    std::error_code error;
    // Where the path cannot be made absolute, the path as given is kept, so the report still names
    // something.
    facts.path = std::filesystem::absolute(path, error).lexically_normal();
    if (error) facts.path = path;
    // The same error_code is reused: each call overwrites it, so every fact below succeeds or
    // fails on its own and leaves only its field empty.
    const auto size = std::filesystem::file_size(facts.path, error);
    if (!error) facts.size = size;
    facts.sha256 = Digest(facts.path);
    facts.modified = Modified(facts.path);
    if (const auto resource = ReadVersionResource(facts.path)) {
        facts.fileVersion = resource->fileVersion;
        facts.productVersion = resource->productVersion;
    }
    return facts;
}

}  // namespace tavo::conformance
