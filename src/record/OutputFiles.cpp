// The portable part of the output files: messages, folders and the whole
// file's rename; appending is each platform's own (posix/, win32/).
#include "OutputFiles.h"

#include <random>

#include "SystemText.h"

namespace tavo::record {

namespace fs = std::filesystem;

namespace {

// A name beside path that no other run picks: a kill may leave one behind,
// and two runners may write the same report at once.
fs::path TemporaryBeside(const fs::path& path) {
    static std::mt19937_64 generator{std::random_device{}()};
    constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix = ".part-";
    std::uint64_t bits = generator();
    for (int i = 0; i < 12; ++i, bits >>= 4) suffix += kDigits[bits & 0xF];
    fs::path name = ".";
    name += path.filename();
    name += suffix;
    fs::path temporary = path;
    temporary.replace_filename(name);
    return temporary;
}

std::error_code WriteNewFile(const fs::path& path, std::string_view contents) {
    AppendFile file;
    std::error_code error = file.open(path);
    if (!error) error = file.append(contents);
    const std::error_code closing = file.close();
    return error ? error : closing;
}

}  // namespace

std::string CannotWrite(std::string_view what, const fs::path& path, const std::error_code& error) {
    return "cannot write the " + std::string(what) + " " + text::PathToUtf8(path) + ": " +
           error.message();
}

std::error_code MakeParentFolders(const fs::path& path) {
    std::error_code error;
    const fs::path parent = path.parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);
    return error;
}

std::error_code ProbeWholeFile(const fs::path& path) {
    if (const std::error_code error = MakeParentFolders(path)) return error;
    std::error_code missing;  // a path with nothing there yet is no failure
    const fs::file_status status = fs::status(path, missing);
    std::error_code error;
    if (fs::is_directory(status)) return std::make_error_code(std::errc::is_a_directory);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        AppendFile file;
        error = file.open(path);
        const std::error_code closing = file.close();
        return error ? error : closing;
    }
    const fs::path target = fs::exists(status) ? fs::canonical(path, error) : path;
    if (error) return error;
    const fs::path temporary = TemporaryBeside(target);
    error = WriteNewFile(temporary, {});
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return error;
}

std::error_code WriteWholeFile(const fs::path& path, std::string_view contents) {
    if (const std::error_code error = MakeParentFolders(path)) return error;
    std::error_code missing;  // a path with nothing there yet is no failure
    const fs::file_status status = fs::status(path, missing);
    std::error_code error;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe: renaming would put a file where it was.
        return WriteNewFile(path, contents);
    }
    // Through a link, the file it names is replaced and the link stays.
    const fs::path target = fs::exists(status) ? fs::canonical(path, error) : path;
    if (error) return error;
    const fs::path temporary = TemporaryBeside(target);
    error = WriteNewFile(temporary, contents);
    if (!error && fs::exists(status)) {
        std::error_code ignored;
        fs::permissions(temporary, status.permissions(), ignored);
    }
    if (!error) fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return error;
}

}  // namespace tavo::record
