// Any bytes may reach the conversions: a memo file, an imported file, a run of an RTF
// document in any code page it names. Decoding must never crash, never invent a control
// character, never yield more units than bytes, and code page 932 text must survive a write.

#include "platform/text/Cp932.h"
#include "platform/text/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::array codePages {932,  42,   65001, 1361, 936,  949, 950, 1250, 1251, 1252,  1253,
                                1254, 1255, 1256,  1257, 1258, 874, 437, 850,  866,  10000, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int codePage = codePages[data[0] % codePages.size()];
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));

    const QString text = TextCodec::decodeCodePage(bytes, codePage);
    check(text.size() <= bytes.size());
    check(text.count(QChar(u'\x1A')) == bytes.count('\x1A'));

    for (const TextEncoding encoding :
         {TextEncoding::Ansi, TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        const QString decoded = TextCodec::decode(bytes, encoding);
        const QByteArray encoded = TextCodec::encode(decoded, encoding);
        if (TextCodec::canEncode(decoded, encoding))
            check(TextCodec::decode(encoded, encoding) == decoded);
    }

    // Everything read from a code page 932 file is written back the same, except the
    // replacement characters for bad bytes.
    QString readable = Cp932::decode(bytes);
    readable.remove(QChar::ReplacementCharacter);
    check(TextCodec::canEncode(readable, TextEncoding::Ansi));
    check(Cp932::decode(Cp932::encode(readable)) == readable);
    return 0;
}
