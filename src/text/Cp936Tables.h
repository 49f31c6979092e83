// The code page 936 tables, generated at build time from ICU (see
// generator/Cp936TableGenerator.cpp) with the C runtime's corrections.
#pragma once

#include <cstdint>

namespace tavo::text::cp936 {

constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFE;
constexpr int kLeadCount = kLastLead - kFirstLead + 1;
constexpr int kTrailSpan = kLastTrail - kFirstTrail + 1;

constexpr bool IsLeadByte(unsigned char byte) { return byte >= kFirstLead && byte <= kLastLead; }
constexpr bool IsTrailByte(unsigned char byte) {
    return byte >= kFirstTrail && byte <= kLastTrail && byte != 0x7F;
}

// Indexed by (lead - 0x81) * kTrailSpan + (trail - 0x40); 0 where the trail byte is 0x7F.
extern const std::uint16_t kDoubleByteToUnit[kLeadCount * kTrailSpan];

// For each UTF-16 code unit: 0 when it has no form, a value below 0x100 for a
// single byte, otherwise the lead byte in the high and the trail byte in the low half.
extern const std::uint16_t kUnitToBytes[0x10000];

// Decodes a valid two-byte code.
inline char16_t DecodeDoubleByte(unsigned char lead, unsigned char trail) {
    return static_cast<char16_t>(
        kDoubleByteToUnit[(lead - kFirstLead) * kTrailSpan + (trail - kFirstTrail)]);
}

}  // namespace tavo::text::cp936
