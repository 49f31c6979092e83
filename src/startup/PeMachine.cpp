// Reading the machine field of a PE header.
#include "PeMachine.h"

#include <fstream>

namespace tavo::startup {

std::optional<std::uint16_t> PeMachineOf(const std::filesystem::path& file) {
    // The machine field comes right after the "PE\0\0" signature, which lies
    // where the DOS header's last field (at 0x3C) points.
    std::ifstream stream(file, std::ios::binary);
    unsigned char dos[64] = {};
    if (!stream.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    const std::uint32_t peOffset =
        dos[0x3C] | dos[0x3D] << 8 | dos[0x3E] << 16 | static_cast<std::uint32_t>(dos[0x3F]) << 24;
    unsigned char header[6] = {};
    if (!stream.seekg(peOffset) || !stream.read(reinterpret_cast<char*>(header), sizeof header) ||
        header[0] != 'P' || header[1] != 'E' || header[2] != 0 || header[3] != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(header[4] | header[5] << 8);
}

}  // namespace tavo::startup
