/*
 * Recognises a byte-order mark at the start of some bytes by testing each encoding's mark, from
 * markOf, against the leading bytes in a caller-given order. The two public detectors differ only
 * in that order.
 */
#include "platform/text/ByteOrderMark.h"

#include <initializer_list>

namespace ByteOrderMark {

namespace {

// Returns the first encoding in the order whose mark the bytes begin with, or nothing. Bytes
// shorter than a mark never match that mark.
std::optional<TextEncoding> detect(QByteArrayView bytes, std::initializer_list<TextEncoding> order)
{
    for (const TextEncoding encoding : order) {
        if (bytes.startsWith(markOf(encoding)))
            return encoding;
    }
    return std::nullopt;
}

} // namespace

std::optional<TextEncoding> detectListOrder(QByteArrayView bytes)
{
    return detect(bytes, {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE});
}

std::optional<TextEncoding> detectEditorOrder(QByteArrayView bytes)
{
    return detect(bytes, {TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Utf8});
}

QByteArray markOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TextEncoding::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case TextEncoding::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case TextEncoding::Ansi:
        break;
    }
    // Ansi has no mark, so it gets an empty array. Passed to detect, it would match every input,
    // since any bytes start with an empty array; neither order lists it.
    return {};
}

} // namespace ByteOrderMark
