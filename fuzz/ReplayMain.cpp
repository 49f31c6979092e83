// Runs a fuzz target without libFuzzer, so that any compiler can: each file
// named on the command line is one input, and each folder gives all of its
// files; with none, a fixed set of generated inputs (seeded, so every run is
// the same) is replayed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void ReplayFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The files of a folder, in name order so that a failure repeats alike.
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::size_t replayed = 0;
        for (int i = 1; i < argc; ++i) {
            const std::filesystem::path path(argv[i]);
            if (!std::filesystem::exists(path)) {
                std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
                return 1;
            }
            const auto files =
                std::filesystem::is_directory(path) ? FilesOf(path) : std::vector{path};
            for (const auto& file : files) ReplayFile(file);
            replayed += files.size();
        }
        if (replayed == 0) {
            std::fputs("no inputs to replay\n", stderr);
            return 1;
        }
        std::printf("replayed %zu inputs\n", replayed);
        return 0;
    }
    // Code units drawn mostly from the characters that matter to quoting and
    // to code page 936: ASCII controls, quote, backslash, Chinese with a 0x5C
    // trail byte, and anything at all now and then.
    const std::uint16_t kInteresting[] = {0x0001, 0x0008, 0x0009, 0x000A, 0x000D, 0x001F,
                                          0x0022, 0x002F, 0x005C, 0x007F, 0x4E57, 0x8BA2,
                                          0x20AC, 0xE000, 0xF8F5, 0xFF1A};
    std::mt19937 random(936);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> input;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) {
            const std::uint16_t unit = random() % 4 == 0
                                           ? static_cast<std::uint16_t>(random())
                                           : kInteresting[random() % std::size(kInteresting)];
            input.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            input.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::puts("replayed 2000 generated inputs");
    return 0;
}
