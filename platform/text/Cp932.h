#pragma once

#include "platform/text/Cp932Tables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 932 as Windows decodes it (Shift_JIS with the NEC and IBM extensions,
// 0x5C = U+005C, 0x8160 = U+FF5E), from a table built at compile time.
namespace Cp932 {

// Invalid bytes and a trailing lone lead byte decode to U+FFFD. A lead byte followed by a
// byte outside the trail range is U+FFFD alone, and the next byte is read on its own
// (81 30 gives U+FFFD "0"); an unassigned lead × trail pair is one U+FFFD.
QString decode(QByteArrayView bytes);
// Every character that has no code, or whose code would not decode back to it, becomes
// "?": a surrogate pair becomes one "?", a lone surrogate too.
QByteArray encode(QStringView text);
// The bytes of one BMP character (1 or 2, written to out), or 0 when it has none that
// decodes back to the same character. Inline: the RTF writer calls it for every character.
inline int encodeUnit(char16_t unit, char out[2])
{
    const std::uint16_t code = Cp932Tables::unitCode[unit];
    if (code == Cp932Tables::NoCode)
        return 0;
    if (code <= 0xFF) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code);
    return 2;
}
bool isLeadByte(unsigned char byte);

} // namespace Cp932
