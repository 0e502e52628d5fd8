/*
 * Converts between code page 932 bytes and UTF-16 through the generated Cp932Tables. decode walks
 * the bytes with leadRow, singleByte and doubleByte, encode looks each unit up in unitCode, and
 * isLeadByte exposes the decoder's lead test.
 */
#include "platform/text/Cp932.h"

#include "platform/text/Cp932Tables.h"

namespace Cp932 {

using namespace Cp932Tables;

QString decode(QByteArrayView bytes)
{
    // Each byte yields at most one unit, so one allocation holds the whole result.
    QString text(bytes.size(), Qt::Uninitialized);
    auto *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *dst = begin;
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = src + bytes.size();
    while (src != end) {
        // leadRow is -1 for a byte that stands alone and otherwise gives the doubleByte row of a
        // lead. A lead followed by 0x40 reads doubleByte[row][0].
        const int row = leadRow[*src];
        if (row < 0) {
            *dst++ = singleByte[*src++];
        } else if (end - src > 1 && isTrailByte(src[1])) {
            *dst++ = doubleByte[row][src[1] - FirstTrail];
            src += 2;
        } else {
            *dst++ = u'\uFFFD';
            ++src;
        }
    }
    // dst - begin counts the units written; two-byte characters leave the tail of the buffer
    // unused.
    text.truncate(dst - begin);
    return text;
}

QByteArray encode(QStringView text)
{
    // Each unit yields at most two bytes, so twice the length bounds the output.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *const begin = bytes.data();
    char *dst = begin;
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src != end) {
        const char16_t unit = *src++;
        if (QChar::isHighSurrogate(unit) && src != end && QChar::isLowSurrogate(*src))
            ++src; // one character, so one "?"
        // After the low surrogate is stepped over, the high surrogate still looks up NoCode,
        // because the generator leaves every surrogate unmapped, so the pair writes one "?".
        const std::uint16_t code = unitCode[unit];
        if (code == NoCode) {
            *dst++ = '?';
        } else {
            // Codes above 0xFF are lead << 8 | trail and are written lead first: 0x8260 writes 82,
            // then 60.
            if (code > 0xFF)
                *dst++ = static_cast<char>(code >> 8);
            *dst++ = static_cast<char>(code);
        }
    }
    bytes.truncate(dst - begin);
    return bytes;
}

bool isLeadByte(unsigned char byte)
{
    return leadRow[byte] >= 0;
}

} // namespace Cp932
