// The processor a Windows library file is built for, read from its PE header:
// a DLL loads only into a process of its own architecture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavo::startup {

inline constexpr std::uint16_t kPeMachineI386 = 0x014C;
inline constexpr std::uint16_t kPeMachineAmd64 = 0x8664;

// The machine field of the file's PE header; none for a file that is no PE
// file (no "MZ" at its start, no "PE\0\0" where its DOS header points) or
// that cannot be read. Plain bytes: it reads a DLL on any system.
[[nodiscard]] std::optional<std::uint16_t> PeMachineOf(const std::filesystem::path& file);

}  // namespace tavo::startup
