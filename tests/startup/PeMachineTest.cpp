// Telling a Windows library's processor from its file, and the host chosen
// for it: every way a header can be cut short or point astray reads as no PE
// file, which the default host then loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ConsoleStartup.h"
#include "PeMachine.h"
#include "TestFiles.h"

namespace {

using tavo::startup::kPeMachineAmd64;
using tavo::startup::kPeMachineI386;
using tavo::startup::PeMachineOf;
using tavo::test_support::BuildTreePath;
using tavo::test_support::TemporaryFolder;

// Writes the low `bytes` bytes of value, least significant first: 0x118 with four bytes gives 18
// 01 00 00, which is how the DOS header stores the PE offset.
std::string LittleEndian(std::uint32_t value, std::size_t bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// A DOS header pointing at peOffset, and from there the signature and the
// machine field as given.
std::string PeFile(std::uint32_t peOffset, const std::string& signature,
                   const std::string& machine) {
    // Sixty-four zero bytes stand for the DOS header; only the MZ mark and the four-byte PE offset
    // at 0x3C are filled in.
    std::string bytes(64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes.replace(0x3C, 4, LittleEndian(peOffset, 4));
    // Zeros pad the file out to peOffset so the signature starts exactly there: with 0x118 the
    // file grows from 64 to 280 bytes, while 0x40 needs no padding.
    if (bytes.size() < peOffset) bytes.resize(peOffset, '\0');
    return bytes + signature + machine;
}

// The explicit length of four keeps the two NUL bytes, which building from a plain C string would
// drop.
const std::string kPe("PE\0\0", 4);

struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::uint16_t> machine;
};

TEST(PeMachine, IsTheMachineFieldAfterTheSignatureTheDosHeaderPointsAt) {
    // Each case pairs a file's bytes with the machine expected from it; a header cut short or
    // pointing outside the file, or a wrong mark or signature, must all give no machine rather
    // than a wrong one.
    const Case cases[] = {
        {"i386", PeFile(0x40, kPe, LittleEndian(kPeMachineI386, 2)), kPeMachineI386},
        {"amd64", PeFile(0x40, kPe, LittleEndian(kPeMachineAmd64, 2)), kPeMachineAmd64},
        {"header further in", PeFile(0x118, kPe, LittleEndian(kPeMachineAmd64, 2)),
         kPeMachineAmd64},
        {"another machine", PeFile(0x40, kPe, LittleEndian(0xAA64, 2)), std::uint16_t{0xAA64}},
        {"no MZ",
         "\x7F"
         "ELF" +
             std::string(60, '\0'),
         std::nullopt},
        {"shorter than a DOS header", "MZ" + std::string(20, '\0'), std::nullopt},
        {"signature past the end", PeFile(0x40, "", ""), std::nullopt},
        {"pointer past the end",
         PeFile(0x40, kPe, LittleEndian(kPeMachineI386, 2))
             .replace(0x3C, 4, LittleEndian(0x7FFFFFF0, 4)),
         std::nullopt},
        {"another signature", PeFile(0x40, std::string("PX\0\0", 4), LittleEndian(0x14C, 2)),
         std::nullopt},
        {"signature without its zeros", PeFile(0x40, "PE  ", LittleEndian(0x14C, 2)), std::nullopt},
        {"machine cut short", PeFile(0x40, kPe, "\x4C"), std::nullopt},
    };
    // Every case is written under the same file name and read back at once, so each result comes
    // from that case's bytes.
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeMachineOf(folder.write("library.dll", c.bytes)), c.machine);
    }
    // A path with no file behind it also reads as no machine.
    EXPECT_EQ(PeMachineOf(folder.path() / "missing.dll"), std::nullopt);
}

TEST(PeMachine, OfTheBuiltStandInIsThisBuildsOwnOnWindowsAndNoneElsewhere) {
    const auto machine = PeMachineOf(BuildTreePath(TAVO_STANDIN_LIBRARY));
#if defined(_WIN32)
    EXPECT_EQ(machine, sizeof(void*) == 8 ? kPeMachineAmd64 : kPeMachineI386);
#else
    EXPECT_EQ(machine, std::nullopt);
#endif
}

// Only Windows has a host of each architecture; elsewhere any file is loaded
// by the one host.
TEST(HostProgramFor, ALibraryOfTheOtherArchitectureGetsTheHostOfItsOwn) {
    TemporaryFolder folder;
    const auto i386 = folder.write("i386.dll", PeFile(0x40, kPe, LittleEndian(kPeMachineI386, 2)));
    const auto amd64 =
        folder.write("amd64.dll", PeFile(0x40, kPe, LittleEndian(kPeMachineAmd64, 2)));
    const auto neither = folder.write("text.dll", "not a library");
    const auto host = tavo::startup::DefaultHostProgram();
#if defined(_WIN32)
    // The console's own width decides which architecture counts as "other": that library gets the
    // named host, and its own architecture keeps the default.
    const bool consoleIs64Bit = sizeof(void*) == 8;
    EXPECT_EQ(tavo::startup::HostProgramFor(i386).filename(),
              consoleIs64Bit ? "tavoRelixHost-i686.exe" : host.filename());
    EXPECT_EQ(tavo::startup::HostProgramFor(amd64).filename(),
              consoleIs64Bit ? host.filename() : "tavoRelixHost-x86_64.exe");
#else
    // Elsewhere the PE machine does not pick the host, so both libraries get the default.
    EXPECT_EQ(tavo::startup::HostProgramFor(i386), host);
    EXPECT_EQ(tavo::startup::HostProgramFor(amd64), host);
#endif
    // A file that is not PE falls back to the default host on every platform.
    EXPECT_EQ(tavo::startup::HostProgramFor(neither), host);
}

}  // namespace
