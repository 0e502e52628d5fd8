/*
 * Tests TextCodec and ByteOrderMark with Qt data-driven slots: byte order mark detection and
 * writing, decoding and encoding in the four TextEncoding values, canEncode, decoding by numeric
 * code page, lead bytes per code page, and UTF-8 validation. The rows show that decode keeps a
 * leading mark as U+FEFF while encode never writes one, so the mark goes only through markOf. The
 * Ansi rows expect Japanese double-byte text such as 93 FA 96 7B for 日本. canEncode is checked
 * against a real encode-then-decode round trip, and isValidUtf8 against a decode-then-encode round
 * trip over every short byte sequence.
 */
#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextCodec.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets a QTest column hold std::optional<TextEncoding>, so a row can expect that no mark is found.
Q_DECLARE_METATYPE(std::optional<TextEncoding>)

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void detectMark_data();
    void detectMark();
    void markOf_data();
    void markOf();
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void canEncode_data();
    void canEncode();
    void decodeCodePage_data();
    void decodeCodePage();
    void isLeadByte_data();
    void isLeadByte();
    void isValidUtf8_data();
    void isValidUtf8();
    void isValidUtf8AgreesWithTheDecoder();
};

static QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
}

void TestTextCodec::detectMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<TextEncoding>>("encoding");

    // The empty optional used by every row that has no mark.
    const std::optional<TextEncoding> none;
    QTest::newRow("EF BB BF a → UTF-8") << "\xEF\xBB\xBF"
                                           "a"_ba
                                        << std::optional(TextEncoding::Utf8);
    QTest::newRow("EF BB BF alone → UTF-8")
        << "\xEF\xBB\xBF"_ba << std::optional(TextEncoding::Utf8);
    QTest::newRow("FF FE → UTF-16LE") << "\xFF\xFE"_ba << std::optional(TextEncoding::Utf16LE);
    // FF FE followed by two zero bytes is still reported as UTF-16LE.
    QTest::newRow("FF FE 00 00 → UTF-16LE")
        << "\xFF\xFE\0\0"_ba << std::optional(TextEncoding::Utf16LE);
    QTest::newRow("FE FF 00 61 → UTF-16BE")
        << "\xFE\xFF\x00\x61"_ba << std::optional(TextEncoding::Utf16BE);
    // A prefix of a mark is not a mark: EF BB needs BF after it.
    QTest::newRow("EF BB, shorter than the mark") << "\xEF\xBB"_ba << none;
    QTest::newRow("FF, shorter than the mark") << "\xFF"_ba << none;
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("EF BB 41") << "\xEF\xBB\x41"_ba << none;
    QTest::newRow("FE FE") << "\xFE\xFE"_ba << none;
    // Only the first bytes count; FF FE after "a" is not a mark.
    QTest::newRow("mark not at the start") << "a\xFF\xFE"_ba << none;
    QTest::newRow("Shift_JIS text") << "\x82\xA0"_ba << none;
}

void TestTextCodec::detectMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<TextEncoding>, encoding);
    // The three marks differ in their first byte, so both orders agree on every input.
    QCOMPARE(ByteOrderMark::detectListOrder(bytes), encoding);
    QCOMPARE(ByteOrderMark::detectEditorOrder(bytes), encoding);
}

void TestTextCodec::markOf_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("mark");

    // Ansi writes no mark, so markOf gives an empty array.
    QTest::newRow("Ansi has none") << TextEncoding::Ansi << QByteArray();
    QTest::newRow("UTF-8") << TextEncoding::Utf8 << "\xEF\xBB\xBF"_ba;
    QTest::newRow("UTF-16LE") << TextEncoding::Utf16LE << "\xFF\xFE"_ba;
    QTest::newRow("UTF-16BE") << TextEncoding::Utf16BE << "\xFE\xFF"_ba;
}

void TestTextCodec::markOf()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, mark);
    QCOMPARE(ByteOrderMark::markOf(encoding), mark);
}

void TestTextCodec::decode_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // 5C decodes to a backslash, as in the Cp932 table, and 93 FA 96 7B to 日本.
    QTest::newRow("Ansi: 93 FA 96 7B 5C")
        << TextEncoding::Ansi << "\x93\xFA\x96\x7B\x5C"_ba << u"日本\\"_s;
    // Ansi never guesses UTF-8: E3 81 pairs as one double-byte character U+7E3A, and the lone 82
    // left over becomes U+FFFD.
    QTest::newRow("Ansi: UTF-8 bytes are not taken for UTF-8")
        << TextEncoding::Ansi << "\xE3\x81\x82"_ba << u"\u7E3A\uFFFD"_s;
    // decode does not drop a leading mark: EF BB BF becomes U+FEFF in front of the a.
    QTest::newRow("UTF-8: mark kept") << TextEncoding::Utf8
                                      << "\xEF\xBB\xBF"
                                         "a"_ba
                                      << u"\uFEFFa"_s;
    // The four-byte sequence F0 9F 98 80 comes out as the surrogate pair for 😀.
    QTest::newRow("UTF-8: あ😀") << TextEncoding::Utf8 << "\xE3\x81\x82\xF0\x9F\x98\x80"_ba
                                << u"あ😀"_s;
    QTest::newRow("UTF-8: FF between letters") << TextEncoding::Utf8
                                               << "a\xFF"
                                                  "b"_ba
                                               << u"a\uFFFDb"_s;
    // E3 81 is an unfinished three-byte sequence, and each of its two bytes gets its own U+FFFD,
    // unlike the single U+FFFD Ansi gives for a cut pair.
    QTest::newRow("UTF-8: cut sequence at the end, a U+FFFD per byte")
        << TextEncoding::Utf8 << "a\xE3\x81"_ba << u"a\uFFFD\uFFFD"_s;
    QTest::newRow("UTF-16LE: mark kept")
        << TextEncoding::Utf16LE << "\xFF\xFE\x42\x30"_ba << u"\uFEFFあ"_s;
    // 61 00 makes one unit, "a"; the odd byte "b" left over becomes U+FFFD.
    QTest::newRow("UTF-16LE: odd byte at the end")
        << TextEncoding::Utf16LE << "a\0b"_ba << u"a\uFFFD"_s;
    // 00 D8 is the lone high surrogate D800 in little-endian order; it is passed through, not
    // replaced.
    QTest::newRow("UTF-16LE: lone surrogate passes")
        << TextEncoding::Utf16LE << "\x00\xD8"_ba << units({0xD800});
    QTest::newRow("UTF-16BE: あ") << TextEncoding::Utf16BE << "\x30\x42"_ba << u"あ"_s;
    // 00 61 is "a"; the trailing 00 has no partner and becomes U+FFFD.
    QTest::newRow("UTF-16BE: odd byte at the end")
        << TextEncoding::Utf16BE << "\0a\0"_ba << u"a\uFFFD"_s;
}

void TestTextCodec::decode()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextCodec::decode(bytes, encoding), text);
}

void TestTextCodec::encode_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // é has no code page 932 code and becomes "?", as in the Cp932 rows.
    QTest::newRow("Ansi: 日本é") << TextEncoding::Ansi << u"日本é"_s << "\x93\xFA\x96\x7B?"_ba;
    QTest::newRow("UTF-8: no mark written") << TextEncoding::Utf8 << u"あ"_s << "\xE3\x81\x82"_ba;
    // UTF-8 cannot carry a lone surrogate, so it is written as EF BF BD, the UTF-8 form of U+FFFD.
    QTest::newRow("UTF-8: lone surrogate")
        << TextEncoding::Utf8 << units({u'a', 0xDC00}) << "a\xEF\xBF\xBD"_ba;
    QTest::newRow("UTF-16LE: あ, no mark") << TextEncoding::Utf16LE << u"あ"_s << "\x42\x30"_ba;
    // UTF-16 writes any unit as it is, lone surrogates included, in the byte order asked: D800
    // becomes 00 D8 in little-endian.
    QTest::newRow("UTF-16LE: lone surrogate unchanged")
        << TextEncoding::Utf16LE << units({0xD800}) << "\x00\xD8"_ba;
    // 😀 is written as the pair D83D DE00, each unit high byte first.
    QTest::newRow("UTF-16BE: a😀") << TextEncoding::Utf16BE << u"a😀"_s
                                  << "\x00\x61\xD8\x3D\xDE\x00"_ba;
}

void TestTextCodec::encode()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TextCodec::encode(text, encoding), bytes);
}

void TestTextCodec::canEncode_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // Empty text can always be written.
    QTest::newRow("Ansi: empty") << TextEncoding::Ansi << QString() << true;
    // Every character here has a code, including the half-width ｱ, ①, and the backslash and tilde
    // bytes.
    QTest::newRow("Ansi: メモ ｱ ① \\ ~") << TextEncoding::Ansi << u"メモ ｱ ① \\ ~"_s << true;
    QTest::newRow("Ansi: é") << TextEncoding::Ansi << u"abé"_s << false;
    QTest::newRow("Ansi: U+301C") << TextEncoding::Ansi << u"\u301C"_s << false;
    QTest::newRow("Ansi: U+00A5") << TextEncoding::Ansi << u"\u00A5"_s << false;
    QTest::newRow("Ansi: 😀") << TextEncoding::Ansi << u"😀"_s << false;
    QTest::newRow("UTF-8: 😀é") << TextEncoding::Utf8 << u"😀é"_s << true;
    // A lone surrogate turns into U+FFFD in UTF-8, so text would be lost and canEncode is false; a
    // valid pair in front of a stray low surrogate does not change that.
    QTest::newRow("UTF-8: lone high surrogate")
        << TextEncoding::Utf8 << units({0xD83D, u'a'}) << false;
    QTest::newRow("UTF-8: pair, then lone low")
        << TextEncoding::Utf8 << units({0xD83D, 0xDE00, 0xDE00}) << false;
    // UTF-16 keeps lone surrogates unit for unit, so the answer is true.
    QTest::newRow("UTF-16LE: lone surrogate") << TextEncoding::Utf16LE << units({0xDC00}) << true;
    QTest::newRow("UTF-16BE: lone surrogate") << TextEncoding::Utf16BE << units({0xD800}) << true;
}

void TestTextCodec::canEncode()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(TextCodec::canEncode(text, encoding), expected);
    // The promise behind the answer: the text comes back exactly when nothing is lost.
    const QString back = TextCodec::decode(TextCodec::encode(text, encoding), encoding);
    QCOMPARE(back == text, expected);
}

void TestTextCodec::decodeCodePage_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Single-byte pages map each byte to one character by their own table, e.g. 80 is € in 1252.
    QTest::newRow("1252: 80 → €") << 1252 << "\x80"_ba << u"€"_s;
    QTest::newRow("1252: E9 → é") << 1252 << "caf\xE9"_ba << u"café"_s;
    QTest::newRow("1251: C0 E1 → Аб") << 1251 << "\xC0\xE1"_ba << u"Аб"_s;
    QTest::newRow("1250: 8A → Š") << 1250 << "\x8A"_ba << u"Š"_s;
    QTest::newRow("874: A1 → ก") << 874 << "\xA1"_ba << u"ก"_s;
    // 932 uses the same Windows table as Cp932: 81 60 gives U+FF5E and 87 40 gives ①.
    QTest::newRow("932: 81 60 87 40, Windows table")
        << 932 << "\x81\x60\x87\x40"_ba << u"\uFF5E\u2460"_s;
    QTest::newRow("936: D6 D0 → 中") << 936 << "\xD6\xD0"_ba << u"中"_s;
    // Other double-byte pages follow 932's rule for a lead byte with no valid trail: one U+FFFD,
    // then the next byte (CR here) decoded by itself.
    QTest::newRow("936: lone lead at the end") << 936 << "a\xD6"_ba << u"a\uFFFD"_s;
    QTest::newRow("936: lead before CR LF") << 936 << "\xD6\r\n"_ba << u"\uFFFD\r\n"_s;
    QTest::newRow("949: B0 A1 81 41 → 가갂") << 949 << "\xB0\xA1\x81\x41"_ba << u"가갂"_s;
    QTest::newRow("950: A4 A4 A1 45 → 中‧") << 950 << "\xA4\xA4\xA1\x45"_ba << u"中\u2027"_s;
    // 1361 is a double-byte page as well: 88 61 is one character.
    QTest::newRow("1361: 88 61 → 가") << 1361 << "\x88\x61"_ba << u"가"_s;
    QTest::newRow("1361: lone lead at the end") << 1361 << "a\x88"_ba << u"a\uFFFD"_s;
    QTest::newRow("437: B0 → ░, control bytes stay")
        << 437 << "\xB0\x1A\x1C\x7F"_ba << units({0x2591, 0x1A, 0x1C, 0x7F});
    QTest::newRow("850: 82 → é") << 850 << "\x82"_ba << u"é"_s;
    QTest::newRow("10000: 80 → Ä") << 10000 << "\x80"_ba << u"Ä"_s;
    QTest::newRow("65001: UTF-8") << 65001 << "\xE3\x81\x82"_ba << u"あ"_s;
    // Here a byte such as 41 or B7 becomes U+F000 plus the byte (U+F041, U+F0B7), while tab 09
    // stays U+0009.
    QTest::newRow("42: symbol font") << 42 << "\x41\xB7\x09"_ba << u"\uF041\uF0B7\t"_s;
    // An unknown page and page 0 both fall back to 1252: 80 gives € and E9 gives é.
    QTest::newRow("unknown 12345 → 1252") << 12345 << "\x80\xE9"_ba << u"€é"_s;
    QTest::newRow("0 → 1252") << 0 << "\x80"_ba << u"€"_s;
    // Empty input gives an empty string.
    QTest::newRow("empty") << 1251 << QByteArray() << QString();
}

void TestTextCodec::decodeCodePage()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextCodec::decodeCodePage(bytes, codePage), text);
}

void TestTextCodec::isLeadByte_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("lead");

    QTest::newRow("932: 81") << 932 << 0x81 << true;
    QTest::newRow("932: A1 katakana") << 932 << 0xA1 << false;
    QTest::newRow("932: E0") << 932 << 0xE0 << true;
    QTest::newRow("936: 81") << 936 << 0x81 << true;
    QTest::newRow("936: FE") << 936 << 0xFE << true;
    // For 936 the lead bytes run from 81 to FE, with 80 excluded.
    QTest::newRow("936: 80") << 936 << 0x80 << false;
    QTest::newRow("949: A1") << 949 << 0xA1 << true;
    // FF is not a lead byte in 950.
    QTest::newRow("950: FF") << 950 << 0xFF << false;
    // 1361's lead bytes have a gap: 84 and F9 lead, D4 does not.
    QTest::newRow("1361: 84") << 1361 << 0x84 << true;
    QTest::newRow("1361: D4") << 1361 << 0xD4 << false;
    QTest::newRow("1361: F9") << 1361 << 0xF9 << true;
    // A single-byte page and page 42 have no lead bytes, so 81 is false for both.
    QTest::newRow("1252: 81") << 1252 << 0x81 << false;
    QTest::newRow("42: 81") << 42 << 0x81 << false;
}

void TestTextCodec::isLeadByte()
{
    QFETCH(int, codePage);
    QFETCH(int, byte);
    QFETCH(bool, lead);
    QCOMPARE(TextCodec::isLeadByte(uchar(byte), codePage), lead);
}

void TestTextCodec::isValidUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII with CR LF") << "memo\r\nx"_ba << true;
    QTest::newRow("あい😀") << "\xE3\x81\x82\xE3\x81\x84\xF0\x9F\x98\x80"_ba << true;
    QTest::newRow("U+10FFFF") << "\xF4\x8F\xBF\xBF"_ba << true;
    QTest::newRow("Shift_JIS あい") << "\x82\xA0\x82\xA2"_ba << false;
    // Valid UTF-8 can still be Shift_JIS: C3 BD, which is half-width ﾃｽ there, is also ý in UTF-8,
    // so validity alone cannot tell the two apart.
    QTest::newRow("Shift_JIS half-width ﾃｽ: C3 BD is ý") << "\xC3\xBD"_ba << true;
    QTest::newRow("cut at the end") << "a\xE3\x81"_ba << false;
    QTest::newRow("stray continuation byte") << "\x80"_ba << false;
    // Overlong forms and encoded surrogates are rejected even though their bit patterns would
    // decode: C0 AF would be "/", ED A0 80 would be U+D800.
    QTest::newRow("overlong slash C0 AF") << "\xC0\xAF"_ba << false;
    QTest::newRow("overlong E0 80 AF") << "\xE0\x80\xAF"_ba << false;
    QTest::newRow("surrogate ED A0 80") << "\xED\xA0\x80"_ba << false;
    // F4 90 80 80 lies just past U+10FFFF, and any sequence with an F5 lead would too.
    QTest::newRow("beyond U+10FFFF") << "\xF4\x90\x80\x80"_ba << false;
    QTest::newRow("F5 lead") << "\xF5\x80\x80\x80"_ba << false;
    QTest::newRow("FF byte") << "a\xFF"_ba << false;
}

void TestTextCodec::isValidUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(TextCodec::isValidUtf8(bytes), valid);
}

void TestTextCodec::isValidUtf8AgreesWithTheDecoder()
{
    // Bytes are valid UTF-8 exactly when decoding and encoding again gives them back: the
    // decoder replaces whatever is malformed, and the encoder writes only the shortest form.
    const auto roundTrips = [](QByteArrayView bytes) {
        return TextCodec::encode(TextCodec::decode(bytes, TextEncoding::Utf8), TextEncoding::Utf8)
            == bytes;
    };
    const auto check = [&](QByteArrayView bytes) {
        if (TextCodec::isValidUtf8(bytes) != roundTrips(bytes))
            QFAIL(qPrintable(u"disagree on "_s
                             + QString::fromLatin1(bytes.toByteArray().toHex(' '))));
    };
    // b is reused: the three-byte loop rewrites only b[2] and keeps the two bytes set above it.
    char b[4];
    // Every sequence of two bytes, and of three after a lead byte.
    for (int i = 0; i < 0x10000; ++i) {
        // i runs over all 65536 byte pairs, high byte first, e.g. i = 0xE381 gives E3 81.
        b[0] = char(i >> 8);
        b[1] = char(i);
        check(QByteArrayView(b, 2));
        // Only first bytes C0 and up, the ones that can start a multi-byte sequence, get a third
        // byte: 64 × 256 × 256 = 4,194,304 three-byte checks.
        if (uchar(b[0]) < 0xC0)
            continue;
        for (int k = 0; k < 0x100; ++k) {
            b[2] = char(k);
            check(QByteArrayView(b, 3));
        }
    }
    // Four bytes: every lead and second byte, with continuation bytes and others behind.
    const char tails[] = {'\x80', '\xBF', '\x7F', '\xC0'};
    // F0 to F7 covers the four-byte leads and the F5–F7 leads no valid sequence uses: 8 × 256 × 4
    // × 4 = 32768 checks.
    for (int lead = 0xF0; lead <= 0xF7; ++lead) {
        for (int second = 0; second < 0x100; ++second) {
            for (char third : tails) {
                for (char fourth : tails) {
                    b[0] = char(lead);
                    b[1] = char(second);
                    b[2] = third;
                    b[3] = fourth;
                    check(QByteArrayView(b, 4));
                }
            }
        }
    }
}

QTEST_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
