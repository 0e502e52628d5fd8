#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Conversions between bytes and UTF-16 text that never fail, as the system's own
// conversions do: invalid bytes decode to U+FFFD, a character that code page 932 cannot
// hold is written as "?" (0x3F), and a lone surrogate becomes U+FFFD in UTF-8. UTF-16
// passes every unit unchanged. decode() keeps a byte-order mark: callers strip it.
namespace TextCodec {

QString decode(QByteArrayView bytes, TextEncoding encoding);
QByteArray encode(QStringView text, TextEncoding encoding);
// True when encode() would write every character of the text so that it decodes back
// to the same character.
bool canEncode(QStringView text, TextEncoding encoding);
// True when the bytes are well-formed UTF-8 throughout: no stray or missing continuation
// byte, no overlong form, no surrogate and nothing beyond U+10FFFF. Empty bytes are.
bool isValidUtf8(QByteArrayView bytes);

// Any Windows code page an RTF document may name (932 uses the same table as Ansi;
// 1252 is used for unknown code pages, 42 is the symbol font's U+F020..U+F0FF).
QString decodeCodePage(QByteArrayView bytes, int codePage);
// True when the byte is a lead byte of a double-byte character in that code page.
bool isLeadByte(unsigned char byte, int codePage);

} // namespace TextCodec
