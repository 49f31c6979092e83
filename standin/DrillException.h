// How the throw drill's exception reaches the caller of the entry, which the
// stand-in and the tests that expect its words both ask here.
#pragma once

namespace tavo::simulator {

// Whether the exception leaves the entry as itself, with its text. Where each
// module unwinds with a DWARF unwinder of its own (32-bit mingw-w64), no
// exception can leave this library's frames: there the drill ends the call
// as a Visual C++ library's uncaught exception does, whose code alone names
// it, and which ends the process that made the call.
#if defined(_WIN32) && !defined(__SEH__) && !defined(__USING_SJLJ_EXCEPTIONS__)
inline constexpr bool kDrillExceptionLeavesTheLibrary = false;
#else
inline constexpr bool kDrillExceptionLeavesTheLibrary = true;
#endif

}  // namespace tavo::simulator
