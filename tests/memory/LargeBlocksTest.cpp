// The programs' operator new: a large block is advised for huge pages, a
// small one is left to the C library alone, and both are ordinary memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The flags of the mapping that holds address, from /proc/self/smaps.
std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

bool HugePagesExist() {
    return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
}

TEST(LargeBlocks, AreAdvisedForHugePagesAndSmallOnesAreNot) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own operator new serves this build";
#endif
    if (!HugePagesExist()) GTEST_SKIP() << "this kernel lends no huge pages";
    constexpr std::size_t kLarge = std::size_t{16} << 20;
    const std::unique_ptr<char[]> large(new char[kLarge]);
    // The block is ordinary memory from end to end.
    for (std::size_t at = 0; at < kLarge; at += 4096) large[at] = static_cast<char>(at >> 12);
    large[kLarge - 1] = 'z';
    EXPECT_EQ(large[kLarge - 1], 'z');
    // The middle of the block lies in a whole huge page, advised ("hg").
    EXPECT_NE(MappingFlags(large.get() + kLarge / 2).find(" hg"), std::string::npos)
        << MappingFlags(large.get() + kLarge / 2);
    const std::unique_ptr<char[]> small(new char[4096]);
    EXPECT_EQ(MappingFlags(small.get()).find(" hg"), std::string::npos)
        << MappingFlags(small.get());
}

}  // namespace
