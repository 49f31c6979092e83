// What the stand-in asks of the system it runs on, answered once in posix/ and
// once in win32/: where its own library file lies, and how the throw drill's
// exception leaves it.
#pragma once

#include <filesystem>
#include <optional>

namespace tavo::simulator {

// The folder of this library's file, wherever the console loaded it from;
// none when the system does not tell.
std::optional<std::filesystem::path> ThisLibraryFolder();

// Lets the throw drill's exception out of the entry, where the caller sees it
// as a C++ exception; where none can leave (kDrillExceptionLeavesTheLibrary),
// ends the call with a Visual C++ exception's code. Called in its handler.
[[noreturn]] void LetDrillExceptionOut();

}  // namespace tavo::simulator
