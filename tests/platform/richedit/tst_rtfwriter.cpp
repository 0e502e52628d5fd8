/*
 * Tests for RtfWriter. windowsShape compares the whole output of a Japanese memo byte for byte
 * with the rich-edit shape the reader tests accept. characters checks the escaping of single
 * characters inside the first paragraph, and two further slots check where format words are
 * written and that long font and colour tables come out whole. roundTrip builds seeded random
 * documents, writes them and reads them back with RtfReader, expecting the same text and the same
 * format runs. sized() builds every format these slots use, and firstParagraph() cuts the text of
 * the first paragraph out of the output.
 */
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "tests/platform/richedit/FormatRuns.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Only the family and the point size are set; every other attribute stays at its default, so runs
// differ only where a test changes them.
QTextCharFormat sized(qreal points, const QString &family = u"Tahoma"_s)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    return format;
}

// The RTF between the format words of the first run and the first paragraph mark.
QByteArray firstParagraph(const QByteArray &rtf)
{
    // Assumes the first run is 10 pt: the header writes \fs20 right after \pard\f0, and +5 skips
    // those five characters. Without \fs20, indexOf gives -1 and start becomes 4.
    const qsizetype start = rtf.indexOf("\\fs20") + 5;
    return rtf.mid(start, rtf.indexOf("\\par\r\n") - start);
}

} // namespace

class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void windowsShape();
    void characters_data();
    void characters();
    void formatWordsWhereTheFormatChanges();
    void longFontAndColourTables();
    void roundTrip_data();
    void roundTrip();
};

void TestRtfWriter::windowsShape()
{
    QTextDocument document;
    QTextCursor(&document).insertText(u"日本語のメモ\u20292行目"_s, sized(10));
    QCOMPARE(RtfWriter::write(&document),
             QByteArray("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl"
                        "{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20"
                        "\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'82\\'cc\\'83\\'81\\'83\\'82\\par\r\n"
                        "2\\'8d\\'73\\'96\\'da\\par\r\n}\r\n"));
}

void TestRtfWriter::characters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("rtf");

    // A delimiting space is written only where literal text follows a control word directly.
    QTest::newRow("ASCII literal after a delimiting space") << u"ab c"_s << QByteArray(" ab c");
    QTest::newRow("\\ { } escaped") << u"\\{}"_s << QByteArray("\\\\\\{\\}");
    QTest::newRow("tab and line break") << u"a\tb\u2028c"_s << QByteArray(" a\\tab b\\line c");
    QTest::newRow("trail bytes \\ { } as escapes")
        << u"表本マ"_s << QByteArray("\\'95\\'5c\\'96\\'7b\\'83\\'7d");
    QTest::newRow("half-width katakana, one byte") << u"ｱ"_s << QByteArray("\\'b1");
    QTest::newRow("U+FF5E is in code page 932") << u"\uFF5E"_s << QByteArray("\\'81\\'60");
    QTest::newRow("U+301C would come back as U+FF5E") << u"\u301C"_s << QByteArray("\\u12316?");
    QTest::newRow("surrogate pair, negative units") << u"😀"_s << QByteArray("\\u-10179?\\u-8704?");
    // After a fallback, literal text is preceded by {}, while an escape follows the ? directly.
    QTest::newRow("text after a fallback follows {}")
        << u"\u00A0x \u00A0\u3042"_s << QByteArray("\\u160?{}x \\u160?\\'82\\'a0");
    QTest::newRow("control character as a fallback") << u"a\u0001b"_s << QByteArray(" a\\u1?{}b");
}

void TestRtfWriter::characters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    QTextCursor(&document).insertText(text, sized(10));
    const QByteArray written = RtfWriter::write(&document);
    QCOMPARE(firstParagraph(written), rtf);
}

void TestRtfWriter::formatWordsWhereTheFormatChanges()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(u"a"_s, sized(10));
    // Its family name must reach the font table as code page 932 escapes.
    QTextCharFormat bold = sized(14, u"ＭＳ 明朝"_s);
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(255, 0, 0));
    cursor.insertText(u"b"_s, bold);
    cursor.insertText(u"c\u2029"_s, sized(10));
    cursor.insertText(u"d"_s, sized(10));
    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY2(rtf.contains("{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}"),
             rtf.constData());
    QVERIFY2(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}"), rtf.constData());
    // Format words appear only where the format changes: the switch back before c resets the font,
    // size, weight and colour, and d inherits them without any words.
    QVERIFY2(rtf.contains("\\pard\\f0\\fs20 a\\f1\\fs28\\b\\cf1 b\\f0\\fs20\\b0\\cf0 c\\par\r\n"
                          "d\\par\r\n}\r\n"),
             rtf.constData());
}

void TestRtfWriter::longFontAndColourTables()
{
    // Tables longer than those of an everyday memo still come first, whole, before the text.
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int i = 0; i < 60; ++i) {
        QTextCharFormat format = sized(10, u"書体%1"_s.arg(i));
        // Colour i is (i, 255 - i, 2i): i = 0 gives the first table entry 0,255,0, and i = 59
        // gives 59,196,118.
        format.setForeground(QColor(i, 255 - i, 2 * i));
        cursor.insertText(u"文%1"_s.arg(i), format);
    }
    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
                            "{\\fonttbl{\\f0\\fnil\\fcharset128 \\'8f\\'91\\'91\\'cc0;}"),
             rtf.constData());
    QVERIFY2(rtf.contains("{\\f59\\fnil\\fcharset128 \\'8f\\'91\\'91\\'cc59;}}\r\n"
                          "{\\colortbl ;\\red0\\green255\\blue0;"),
             rtf.constData());
    QVERIFY2(rtf.contains("\\red59\\green196\\blue118;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20\\cf1"
                          "\\'95\\'b6"),
             rtf.constData());
    // The last run uses \f59 but \cf60, because colour entry 0 is the empty automatic slot.
    QVERIFY2(rtf.endsWith("\\f59\\cf60\\'95\\'b659\\par\r\n}\r\n"), rtf.constData());
    QTextDocument back;
    QVERIFY(RtfReader::read(rtf, &back));
    QCOMPARE(back.toRawText(), document.toRawText());
    QCOMPARE(formatRuns(back), formatRuns(document));
}

void TestRtfWriter::roundTrip_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds 1 to 40 make any failing document reproducible.
    for (quint32 seed = 1; seed <= 40; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestRtfWriter::roundTrip()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Characters that have tripped RTF writers: trail bytes \ { }, characters code page 932
    // maps one way only, the no-break space, the line break inside a paragraph, pairs.
    const QString pieces[]
        = {u"あいう"_s, u"表ソ能"_s, u"本ボマ"_s, u"\u301C"_s, u"\uFF5E"_s,       u"\u00A0"_s,
           u"\t"_s,     u"\u2028"_s, u"😀"_s,      u"𠮷"_s,     u"abc "_s,         u"\\{}"_s,
           u"ｱｲ"_s,     u"é€"_s,     u"㎜ⅰ"_s,    u"\u2029"_s, u"\u2029\u2029"_s, u"x\u00ADy"_s};
    const QString families[] = {u"Tahoma"_s, u"ＭＳ ゴシック"_s};
    QTextDocument document;
    QTextCursor cursor(&document);
    // bounded(1, 40) gives 1 to 39 runs.
    const int runs = random.bounded(1, 40);
    for (int i = 0; i < runs; ++i) {
        QTextCharFormat format;
        format.setFontFamilies({families[random.bounded(2)]});
        // Two runs in three get a whole size from 8 to 12 pt; the rest get a half-point size from
        // 1 to 99.5 (2 to 199 halved).
        format.setFontPointSize(random.bounded(3) ? 8 + random.bounded(5)
                                                  : random.bounded(2, 200) / 2.0);
        format.setFontWeight(random.bounded(2) ? QFont::Bold : QFont::Normal);
        format.setFontItalic(random.bounded(2));
        format.setFontUnderline(random.bounded(2));
        format.setFontStrikeOut(random.bounded(2));
        QString text;
        // Each run joins 1 to 5 random pieces.
        for (int j = random.bounded(1, 6); j > 0; --j)
            text += pieces[random.bounded(int(std::size(pieces)))];
        cursor.insertText(text, format);
    }

    QTextDocument back;
    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY(RtfReader::read(rtf, &back));
    QCOMPARE(back.toRawText(), document.toRawText());
    QCOMPARE(formatRuns(back), formatRuns(document));
    // Line ends only after the font table, each paragraph mark and the closing brace: one
    // inside the text would be lost to the reader.
    QCOMPARE(rtf.count('\n'), document.blockCount() + 2);
    // The two counts are equal only if every LF comes right after a CR.
    QCOMPARE(rtf.count("\r\n"), document.blockCount() + 2);
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
