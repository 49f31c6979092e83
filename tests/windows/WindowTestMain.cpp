// The window tests' entry: window_tests PROGRAM ARCHITECTURE [SCREENSHOT]
// after GoogleTest's own flags. PROGRAM is tavoRelixTester.exe, ARCHITECTURE
// the one its manifest must name, SCREENSHOT a .bmp file for the fresh window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "WindowDriver.h"

namespace {

std::wstring FromAnsi(const char* text) {
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length > 0 ? length - 1 : 0));
    return wide;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_tests PROGRAM ARCHITECTURE [SCREENSHOT]\n");
        return 2;
    }
    tavo::windows_test::SetProgram(
        {FromAnsi(argv[1]), argv[2], argc > 3 ? FromAnsi(argv[3]) : std::wstring()});
    return RUN_ALL_TESTS();
}
