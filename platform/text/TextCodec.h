#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Conversions between bytes and UTF-16 text that never fail, as the system's own
// conversions do: invalid bytes decode to U+FFFD, and a character the encoding cannot
// hold is written as "?" (0x3F).
namespace TextCodec {

QString decode(QByteArrayView bytes, TextEncoding encoding);
QByteArray encode(QStringView text, TextEncoding encoding);
// True when encode() would write every character of the text so that it decodes back
// to the same character.
bool canEncode(QStringView text, TextEncoding encoding);

// Any Windows code page an RTF document may name (932 uses the same table as Ansi;
// 1252 is used for unknown code pages).
QString decodeCodePage(QByteArrayView bytes, int codePage);
// True when the byte is a lead byte of a double-byte character in that code page.
bool isLeadByte(unsigned char byte, int codePage);

} // namespace TextCodec
