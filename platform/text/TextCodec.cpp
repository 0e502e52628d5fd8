#include "platform/text/TextCodec.h"

#include "platform/text/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace TextCodec {

namespace {

// Qt 6.4's ICU-backed converters must not be moved (the error callback then writes through a
// stale pointer), so every converter here is built where it is used and passed by reference.
constexpr auto DecoderFlags
    = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

QStringConverter::Encoding unicodeEncoding(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case TextEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case TextEncoding::Utf8:
    case TextEncoding::Ansi:
        break;
    }
    return QStringConverter::Utf8;
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            return true;
    }
    return false;
}

// The ICU name of each code page that ICU knows; empty for the others.
QByteArray icuName(int codePage)
{
    switch (codePage) {
    case 874:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        return "windows-" + QByteArray::number(codePage);
    case 437:
    case 737:
    case 775:
    case 850:
    case 852:
    case 855:
    case 857:
    case 858:
    case 860:
    case 861:
    case 862:
    case 863:
    case 864:
    case 865:
    case 866:
    case 869:
        return "IBM" + QByteArray::number(codePage);
    case 936:
        return QByteArrayLiteral("GBK");
    case 949:
        return QByteArrayLiteral("windows-949");
    case 950:
        return QByteArrayLiteral("windows-950");
    case 10000:
        return QByteArrayLiteral("macintosh");
    case 10006:
        return QByteArrayLiteral("x-mac-greek");
    case 10007:
        return QByteArrayLiteral("x-mac-cyrillic");
    case 10029:
        return QByteArrayLiteral("x-mac-centraleurroman");
    case 10081:
        return QByteArrayLiteral("x-mac-turkish");
    default:
        return {};
    }
}

bool isControlByte(char byte)
{
    return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F;
}

// ICU quietly drops a lead byte at the end of its input; Windows gives a replacement for it.
bool endsInLoneLead(QByteArrayView run, int codePage)
{
    qsizetype i = 0;
    while (i < run.size())
        i += isLeadByte(static_cast<unsigned char>(run[i]), codePage) ? 2 : 1;
    return i > run.size();
}

// Windows maps the control bytes of every code page to themselves, while ICU's IBM tables
// swap 1A, 1C and 7F, and some ICU tables write U+001A for a byte they cannot decode (most
// write U+FFFD). Control bytes never belong to a double-byte character, so they are copied
// and the runs between them are decoded, where any U+001A can only be a replacement.
QString decodeWithIcu(QStringDecoder &decoder, QByteArrayView bytes, int codePage)
{
    QString text;
    text.reserve(bytes.size());
    const auto decodeRun = [&](QByteArrayView run) {
        if (run.isEmpty())
            return;
        const bool loneLead = endsInLoneLead(run, codePage);
        if (loneLead)
            run.chop(1);
        const qsizetype from = text.size();
        text += QString(decoder(run));
        std::replace(text.begin() + from, text.end(), QChar(u'\x1A'),
                     QChar(QChar::ReplacementCharacter));
        if (loneLead)
            text += QChar::ReplacementCharacter;
    };
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (isControlByte(bytes[i])) {
            decodeRun(bytes.sliced(runStart, i - runStart));
            text += QLatin1Char(bytes[i]);
            runStart = i + 1;
        }
    }
    decodeRun(bytes.sliced(runStart));
    return text;
}

// ICU as built into Qt has no Johab (1361), the C library has; it lets us choose the
// replacement, one U+FFFD for each byte that starts no character.
std::optional<QString> decodeWithIconv(QByteArrayView bytes, const char *name)
{
    constexpr const char *HostUtf16
        = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    const iconv_t cd = iconv_open(HostUtf16, name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Each byte yields at most one unit, a character or a replacement.
    QString text(bytes.size(), Qt::Uninitialized);
    char *src = const_cast<char *>(bytes.data());
    size_t srcLeft = bytes.size();
    auto *const begin = reinterpret_cast<char16_t *>(text.data());
    char *dst = reinterpret_cast<char *>(begin);
    size_t dstLeft = text.size() * sizeof(char16_t);
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)
           && errno != E2BIG) {
        *reinterpret_cast<char16_t *>(dst) = u'\uFFFD';
        dst += sizeof(char16_t);
        dstLeft -= sizeof(char16_t);
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    text.truncate(reinterpret_cast<char16_t *>(dst) - begin);
    return text;
}

QString decodeSymbol(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.begin(), bytes.end(), text.begin(), [](char byte) {
        const auto b = static_cast<unsigned char>(byte);
        return QChar(b < 0x20 ? b : 0xF000 + b);
    });
    return text;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decodeWithIcu(decoder, bytes, 1252);
}

} // namespace

QString decode(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Ansi)
        return Cp932::decode(bytes);
    QStringDecoder decoder(unicodeEncoding(encoding), DecoderFlags);
    return decoder(bytes);
}

QByteArray encode(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Ansi)
        return Cp932::encode(text);
    QStringEncoder encoder(unicodeEncoding(encoding), QStringEncoder::Flag::Stateless);
    return encoder(text);
}

bool canEncode(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi: {
        char bytes[2];
        return std::all_of(text.begin(), text.end(), [&bytes](QChar unit) {
            return Cp932::encodeUnit(unit.unicode(), bytes) > 0;
        });
    }
    case TextEncoding::Utf8:
        return !hasLoneSurrogate(text);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        break;
    }
    return true;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const auto isTrail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in: the narrower
        // ranges after E0, ED, F0 and F4 shut out overlong forms, surrogates and U+110000 on.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        const unsigned char second = byteAt(i + 1);
        if (second < low || second > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (!isTrail(byteAt(i + k)))
                return false;
        }
        i += length;
    }
    return true;
}

QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    switch (codePage) {
    case AnsiCodePage:
        return Cp932::decode(bytes);
    case 42:
        return decodeSymbol(bytes);
    case 65001:
        return decode(bytes, TextEncoding::Utf8);
    case 1361:
        if (auto text = decodeWithIconv(bytes, "JOHAB"))
            return *text;
        return decodeWindows1252(bytes);
    default:
        break;
    }
    if (const QByteArray name = icuName(codePage); !name.isEmpty()) {
        QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid())
            return decodeWithIcu(decoder, bytes, codePage);
    }
    return decodeWindows1252(bytes);
}

bool isLeadByte(unsigned char byte, int codePage)
{
    switch (codePage) {
    case AnsiCodePage:
        return Cp932::isLeadByte(byte);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    case 1361:
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE)
            || (byte >= 0xE0 && byte <= 0xF9);
    default:
        return false;
    }
}

} // namespace TextCodec
