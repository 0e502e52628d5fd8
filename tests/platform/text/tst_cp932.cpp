/*
 * Checks the Cp932 code page 932 converter with Qt data-driven tests: each *_data slot fills a
 * table of rows, and its partner slot fetches one row at a time and compares decode, encode or
 * isLeadByte against it. Two exhaustive slots walk every UTF-16 unit and every one- or two-byte
 * code, tying encodeUnit, encode and decode together so that any character read in can be written
 * back. Rows cover where the Windows mapping wins over the JIS one, the extension and user-defined
 * areas, how malformed bytes become U+FFFD, and which characters fall back to "?".
 */
#include "platform/text/Cp932.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void everyUnitEncodesToItselfOrQuestionMark();
    void everyCodeDecodesBackFromItsCharacter();
    void isLeadByte_data();
    void isLeadByte();
};

static QString units(std::initializer_list<char16_t> list)
{
    // QChar wraps a single char16_t, so the list's storage is read directly as QChar units.
    return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
}

void TestCp932::decode_data()
{
    // Each row pairs input bytes with the exact QString decode must return, with one U+FFFD for
    // each bad character.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Where Windows and JIS differ, the Windows character.
    QTest::newRow("5C → backslash") << "\x5C"_ba << u"\\"_s;
    QTest::newRow("7E → tilde") << "\x7E"_ba << u"~"_s;
    // 81 60 gives the full-width tilde U+FF5E, not the wave dash U+301C; the encode rows show that
    // U+301C has no code at all.
    QTest::newRow("81 60 → U+FF5E") << "\x81\x60"_ba << u"\uFF5E"_s;
    QTest::newRow("81 5F → U+FF3C") << "\x81\x5F"_ba << u"\uFF3C"_s;
    QTest::newRow("81 61 → U+2225") << "\x81\x61"_ba << u"\u2225"_s;
    QTest::newRow("81 7C → U+FF0D") << "\x81\x7C"_ba << u"\uFF0D"_s;
    QTest::newRow("81 CA → U+FFE2") << "\x81\xCA"_ba << u"\uFFE2"_s;
    // NEC row 13, the NEC-selected and the IBM extensions, the user-defined area.
    QTest::newRow("87 40 → ①") << "\x87\x40"_ba << u"\u2460"_s;
    QTest::newRow("87 54 → Ⅰ") << "\x87\x54"_ba << u"\u2160"_s;
    QTest::newRow("87 8A → ㈱") << "\x87\x8A"_ba << u"\u3231"_s;
    QTest::newRow("ED 40 → 纊") << "\xED\x40"_ba << u"\u7E8A"_s;
    QTest::newRow("FA 40 → ⅰ") << "\xFA\x40"_ba << u"\u2170"_s;
    // FA 54 decodes to the same U+FFE2 as 81 CA; encode picks 81 CA, so this code does not
    // round-trip byte for byte.
    QTest::newRow("FA 54 → U+FFE2") << "\xFA\x54"_ba << u"\uFFE2"_s;
    QTest::newRow("FC 4B → 黑") << "\xFC\x4B"_ba << u"\u9ED1"_s;
    // F0 40 gives U+E000 and F9 FC gives U+E757, the two ends checked for the user-defined area.
    QTest::newRow("F0 40 → U+E000") << "\xF0\x40"_ba << u"\uE000"_s;
    QTest::newRow("F9 FC → U+E757") << "\xF9\xFC"_ba << u"\uE757"_s;
    // Ordinary text, a trail byte that is a backslash, half-width katakana.
    QTest::newRow("82 A0 82 A2 → あい") << "\x82\xA0\x82\xA2"_ba << u"あい"_s;
    // 5C as a trail byte stays inside its two-byte character; read as a backslash, it would split
    // ソ (83 5C) and 表 (95 5C).
    QTest::newRow("83 5C 95 5C → ソ表") << "\x83\x5C\x95\x5C"_ba << u"ソ表"_s;
    // B1 and DF are one byte each, so they give two characters, not one two-byte code.
    QTest::newRow("B1 DF → ｱﾟ") << "\xB1\xDF"_ba << u"\uFF71\uFF9F"_s;
    // Bytes below 0x20 and 7F come through as the same units, 1A and 1C included.
    QTest::newRow("control bytes stay")
        << "\x00\x09\x1A\x1C\x7F"_ba << units({0, 9, 0x1A, 0x1C, 0x7F});

    // Bytes that are no character.
    QTest::newRow("80") << "\x80"_ba << u"\uFFFD"_s;
    QTest::newRow("A0") << "\xA0"_ba << u"\uFFFD"_s;
    QTest::newRow("FD FE FF") << "\xFD\xFE\xFF"_ba << u"\uFFFD\uFFFD\uFFFD"_s;
    // A lead byte with nothing after it is not dropped; it yields U+FFFD.
    QTest::newRow("lone lead at the end") << "\x81"_ba << u"\uFFFD"_s;
    QTest::newRow("a, lone lead at the end") << "a\x81"_ba << u"a\uFFFD"_s;
    QTest::newRow("あ, lone lead at the end") << "\x82\xA0\x82"_ba << u"あ\uFFFD"_s;
    // A byte outside the trail range is not taken into the bad character.
    QTest::newRow("81 FF") << "\x81\xFF"_ba << u"\uFFFD\uFFFD"_s;
    // After a bad lead, the next byte is read afresh: 30 becomes "0", and CR LF survives, so a
    // stray lead cannot swallow a line break.
    QTest::newRow("81 30 → U+FFFD 0") << "\x81\x30"_ba << u"\uFFFD0"_s;
    QTest::newRow("81 7F → U+FFFD DEL") << "\x81\x7F"_ba << units({0xFFFD, 0x7F});
    QTest::newRow("81 CR LF") << "\x81\r\n"_ba << u"\uFFFD\r\n"_s;
    // 81 82 pairs as ≠ U+2260, which leaves A0 to decode alone to U+FFFD.
    QTest::newRow("81 82 A0 → ≠, A0") << "\x81\x82\xA0"_ba << u"\u2260\uFFFD"_s;
    // An unassigned code inside the trail range is one bad character.
    QTest::newRow("85 40 unassigned") << "\x85\x40"_ba << u"\uFFFD"_s;
    // EB 41 is consumed as one unassigned pair, so the b after it decodes normally.
    QTest::newRow("EB 41 unassigned, then b") << "\xEB\x41"
                                                 "b"_ba
                                              << u"\uFFFDb"_s;
}

void TestCp932::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Cp932::decode(bytes), text);
}

void TestCp932::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // 0x5C and 0x7E map back to themselves, matching the decode rows for 5C and 7E.
    QTest::newRow("ASCII with backslash and tilde") << u"a\\~\r\n"_s << "a\\~\r\n"_ba;
    QTest::newRow("U+FF5E → 81 60") << u"\uFF5E"_s << "\x81\x60"_ba;
    QTest::newRow("U+2225 → 81 61") << u"\u2225"_s << "\x81\x61"_ba;
    QTest::newRow("U+2460 → 87 40") << u"\u2460"_s << "\x87\x40"_ba;
    QTest::newRow("ｱ → B1") << u"\uFF71"_s << "\xB1"_ba;
    QTest::newRow("U+E000 → F0 40") << u"\uE000"_s << "\xF0\x40"_ba;
    // Characters with two codes take the one Windows writes.
    QTest::newRow("U+FFE2 → 81 CA, not FA 54") << u"\uFFE2"_s << "\x81\xCA"_ba;
    QTest::newRow("U+2252 → 81 E0, not 87 90") << u"\u2252"_s << "\x81\xE0"_ba;
    QTest::newRow("U+2235 → 81 E6, not 87 9A") << u"\u2235"_s << "\x81\xE6"_ba;
    // Here the FA codes win over the ED and EE ones: U+7E8A goes to FA 5C although ED 40 decodes
    // to it too.
    QTest::newRow("U+2170 → FA 40, not EE EF") << u"\u2170"_s << "\xFA\x40"_ba;
    QTest::newRow("U+7E8A → FA 5C, not ED 40") << u"\u7E8A"_s << "\xFA\x5C"_ba;
    // No code, or only a code that decodes to another character: "?".
    QTest::newRow("é") << u"\u00E9"_s << "?"_ba;
    QTest::newRow("U+301C") << u"\u301C"_s << "?"_ba;
    QTest::newRow("U+2016") << u"\u2016"_s << "?"_ba;
    QTest::newRow("U+2212") << u"\u2212"_s << "?"_ba;
    QTest::newRow("U+2014") << u"\u2014"_s << "?"_ba;
    QTest::newRow("U+203E") << u"\u203E"_s << "?"_ba;
    QTest::newRow("U+00A5") << u"\u00A5"_s << "?"_ba;
    QTest::newRow("U+00A2") << u"\u00A2"_s << "?"_ba;
    // Neither U+FEFF nor the replacement character U+FFFD is given a code.
    QTest::newRow("U+FEFF") << u"\uFEFF"_s << "?"_ba;
    QTest::newRow("U+FFFD") << u"\uFFFD"_s << "?"_ba;
    // A surrogate pair is one character, so 😀 becomes a single "?", not two.
    QTest::newRow("a😀b → a?b") << u"a😀b"_s << "a?b"_ba;
    QTest::newRow("lone high surrogate, x") << units({0xD83D, u'x'}) << "?x"_ba;
    QTest::newRow("lone low surrogate at the end") << units({u'x', 0xDE00}) << "x?"_ba;
    // The first high surrogate stands alone and the next two units pair, so three units give two
    // "?".
    QTest::newRow("two high surrogates, pair") << units({0xD83D, 0xD83D, 0xDE00}) << "??"_ba;
    // メ and モ become 83 81 and 83 82, ① becomes 87 40, and é becomes "?".
    QTest::newRow("mixed") << u"メモ①é"_s << "\x83\x81\x83\x82\x87\x40?"_ba;
}

void TestCp932::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Cp932::encode(text), bytes);
}

// Walks all 65536 UTF-16 units. Where encodeUnit writes no byte, encode must give "?"; otherwise
// the bytes it writes must decode back to the unit and equal encode's output for the one-unit
// string.
void TestCp932::everyUnitEncodesToItselfOrQuestionMark()
{
    for (uint u = 0; u <= 0xFFFF; ++u) {
        const auto unit = char16_t(u);
        const QString text(QChar {unit});
        // out holds at most the two bytes of one code.
        char out[2] = {};
        const int length = Cp932::encodeUnit(unit, out);
        const QByteArray bytes(out, length);
        const QByteArray written = Cp932::encode(text);
        if (length == 0) {
            // The failure message names the unit as four hex digits, e.g. U+00e9.
            QVERIFY2(written == "?", qPrintable(u"U+%1"_s.arg(u, 4, 16, QChar(u'0'))));
            continue;
        }
        QVERIFY2(Cp932::decode(bytes) == text && written == bytes,
                 qPrintable(u"U+%1 → %2"_s.arg(u, 4, 16, QChar(u'0'))
                                .arg(QLatin1StringView(bytes.toHex(' ')))));
    }
}

void TestCp932::everyCodeDecodesBackFromItsCharacter()
{
    // Every code that is a character must be writable again, so that a memo read from a
    // code page 932 file loses nothing when it is written back.
    QList<QByteArray> codes;
    // Builds every candidate code: each non-lead byte alone, and each lead byte followed by each
    // of the 256 trail bytes.
    for (int first = 0; first < 256; ++first) {
        if (!Cp932::isLeadByte(uchar(first))) {
            codes.append(QByteArray(1, char(first)));
            continue;
        }
        for (int trail = 0; trail < 256; ++trail)
            codes.append(QByteArray(1, char(first)) + char(trail));
    }
    int characters = 0;
    for (const QByteArray &code : std::as_const(codes)) {
        const QString text = Cp932::decode(code);
        // Skips inputs that decode to more than one unit (a bad lead followed by another byte) or
        // to U+FFFD.
        if (text.size() != 1 || text == u"\uFFFD"_s)
            continue;
        ++characters;
        // Encoding may pick a different code for the character (FA 54 is written as 81 CA), so the
        // check compares characters, not bytes.
        QVERIFY2(Cp932::decode(Cp932::encode(text)) == text,
                 qPrintable(u"%1 → U+%2 is not written back"_s.arg(
                     QLatin1StringView(code.toHex(' ')), QString::number(text[0].unicode(), 16))));
    }
    // Guards the loop itself: the table has thousands of characters.
    QVERIFY2(characters > 9000, qPrintable(QString::number(characters)));
}

// The rows probe the ends of the lead ranges 81–9F and E0–FC; A1–DF are single-byte katakana, and
// 80, A0 and FD lie outside both.
void TestCp932::isLeadByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("lead");

    QTest::newRow("41") << 0x41 << false;
    QTest::newRow("80") << 0x80 << false;
    QTest::newRow("81") << 0x81 << true;
    // 85 counts as a lead byte even though its row is unassigned, so decode takes the following
    // byte along with it.
    QTest::newRow("85 (unassigned row)") << 0x85 << true;
    QTest::newRow("9F") << 0x9F << true;
    QTest::newRow("A0") << 0xA0 << false;
    QTest::newRow("A1 katakana") << 0xA1 << false;
    QTest::newRow("DF katakana") << 0xDF << false;
    QTest::newRow("E0") << 0xE0 << true;
    QTest::newRow("F0 user-defined") << 0xF0 << true;
    QTest::newRow("FC") << 0xFC << true;
    QTest::newRow("FD") << 0xFD << false;
}

void TestCp932::isLeadByte()
{
    QFETCH(int, byte);
    QFETCH(bool, lead);
    QCOMPARE(Cp932::isLeadByte(uchar(byte)), lead);
}

QTEST_MAIN(TestCp932)
#include "tst_cp932.moc"
