#pragma once

#include <cstdint>

// The code page 932 tables behind Cp932. They are written at build time by
// Cp932TableGenerator from the C library's "CP932" converter, which decodes every code the
// way Windows does, so nothing has to be computed when the program starts.
namespace Cp932Tables {

inline constexpr unsigned char FirstTrail = 0x40;
inline constexpr unsigned char LastTrail = 0xFC;
inline constexpr int TrailCount = LastTrail - FirstTrail + 1;
// Marks a UTF-16 unit that has no code decoding back to it.
inline constexpr std::uint16_t NoCode = 0xFFFF;

// 0x7F lies inside the trail range but never follows a lead byte.
constexpr bool isTrailByte(unsigned char byte)
{
    return byte >= FirstTrail && byte <= LastTrail && byte != 0x7F;
}

// The character of each byte on its own; U+FFFD for bytes that are no character.
extern const char16_t singleByte[256];
// The row of doubleByte for a lead byte, -1 for every other byte.
extern const std::int8_t leadRow[256];
// The character of lead × trail; U+FFFD for an unassigned code.
extern const char16_t doubleByte[][TrailCount];
// The code of each UTF-16 unit: a single byte, lead << 8 | trail, or NoCode.
extern const std::uint16_t unitCode[0x10000];

} // namespace Cp932Tables
