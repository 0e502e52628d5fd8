/*
 * Tests for RtfReader. Each data-driven slot pair reads the rows' bytes with RtfReader::read into
 * a fresh QTextDocument and compares either the raw text or the formatRuns summary with the row's
 * expectation. In the raw text, U+2029 ends a paragraph and U+2028 is a line break. memo() wraps a
 * body in the fixed rich-edit header, so character rows only vary the text. The remaining slots
 * check three things: input that is not RTF returns false and leaves the document alone, very deep
 * nesting is read without importing the skipped groups, and insert splices at a cursor.
 */
#include "platform/richedit/RtfReader.h"
#include "tests/platform/richedit/FormatRuns.h"

#include <QFont>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// What the Windows rich edit control writes before the text of a Japanese memo.
const QByteArray header
    = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
      "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";

// Keeps the NUL bytes of a literal.
template<size_t N> QByteArray bytes(const char (&literal)[N])
{
    // N - 1 drops only the literal's terminating NUL; the length comes from the array size, so
    // NULs inside the literal are kept, which QByteArray(const char *) would cut at.
    return QByteArray(literal, N - 1);
}

// The header has already opened the outer group and set \f0 (a charset 128 font) and \fs20, so a
// memo body is read as 10 pt Tahoma in code page 932; the appended brace closes that outer group.
QByteArray memo(const QByteArray &body)
{
    return header + body + "}\r\n";
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void formats_data();
    void formats();
    void refusesWhatIsNotRtf_data();
    void refusesWhatIsNotRtf();
    void survivesHostileNesting();
    void insertKeepsTheLastParagraphMark();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // Two paragraphs only: the trailing \par of each memo row adds no third paragraph.
    const QString memoText = u"日本語のメモ\u20292行目"_s;
    QTest::newRow("rich edit 2.0 memo, 本 has trail {")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl"
                      "{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n\\viewkind4\\uc1\\pard\\lang1041\\f0"
                      "\\fs20\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'82\\'cc\\'83\\'81\\'83\\'82\\par\r\n"
                      "2\\'8d\\'73\\'96\\'da\\par\r\n}\r\n")
        << memoText;
    // bytes() keeps the NUL so the junk after it reaches the reader; the expected text shows
    // nothing after the header group's closing brace is read.
    QTest::newRow("rich edit 10 memo with generator, NUL after the end")
        << bytes("{\\rtf1\\ansi\\ansicpg932\\deff0\\nouicompat\\deflang1033\\deflangfe1041"
                 "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n{\\*\\generator Riched20 "
                 "10.0.19041}\\viewkind4\\uc1 \r\n\\pard\\f0\\fs20\\lang1041\\'93\\'fa\\'96"
                 "\\'7b\\'8c\\'ea\\'82\\'cc\\'83\\'81\\'83\\'82\\par\r\n2\\'8d\\'73\\'96\\'da"
                 "\\par\r\n}\r\n\0junk{\\par x}")
        << memoText;

    // Code pages: the current font's charset decides, not \ansicpg alone.
    QTest::newRow("charset 128 font in a 1252 document")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset128 Arial "
                      "Unicode MS;}}\\f0\\'92\\'86\\'9a\\'a0}")
        << u"中國"_s;
    // Only the group's \f1 carries \fcharset204, and that decides the code page for its escapes
    // despite \ansicpg1252.
    QTest::newRow("charset 204 is 1251")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Times;}{\\f1\\fswiss"
                      "\\fcharset204 Arial;}}{\\f1 \\'d3\\'e2\\'e0\\'e6\\'e0\\'e5\\'ec\\'fb\\'e9 "
                      "\\'ea\\'eb\\'e8\\'e5\\'ed\\'f2!}}")
        << u"Уважаемый клиент!"_s;
    // Each \f switch changes the code page mid-paragraph: f0 is charset 128, f2 charset 134, and
    // back again.
    QTest::newRow("GBK font between code page 932 runs")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset128 MS PGothic;}"
                      "{\\f2\\fnil\\fcharset134 SimSun;}}\\f0\\'92\\'86\\'95\\'b6\\f2\\'a1\\'a3"
                      "\\f0\\'82\\'a0}")
        << u"中文。あ"_s;
    QTest::newRow("charset 0 is 1252 in a 932 document") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\f0\\'e9}")
                                                         << u"é"_s;
    // No \ansicpg at all; the \f6 inside the group still selects charset 128 for the escapes.
    QTest::newRow("no \\ansicpg, \\deff1, charset 128 font inside a group")
        << QByteArray("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\froman Times;}{\\f6\\fmodern"
                      "\\fcharset128 MS Gothic;}}{\\dbch\\f6 \\'83\\'5d\\'83\\'8b\\'83\\'51\\'81"
                      "\\'69\\'82\\'66\\'82\\'67\\'82\\'70\\'81\\'6a}}")
        << u"ゾルゲ（ＧＨＱ）"_s;
    // \deff3 decides the code page for escapes that come before any \f word.
    QTest::newRow("\\'hh before any \\f uses the \\deff font")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff3{\\fonttbl{\\f3\\fnil\\fcharset128 "
                      "Tahoma;}}\\'82\\'a0}")
        << u"あ"_s;
    QTest::newRow("\\mac document code page") << QByteArray("{\\rtf1\\mac \\'8e}") << u"é"_s;
    QTest::newRow("\\pca document code page") << QByteArray("{\\rtf1\\pca \\'82}") << u"é"_s;
    QTest::newRow("\\cpg in the font entry")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1251 X;}}\\f0\\'c0}") << u"А"_s;

    // Double-byte characters in every shape they arrive in.
    QTest::newRow("two escapes per character") << memo("\\'82\\'a0\\'82\\'a2") << u"あい"_s;
    // Every trail byte here equals the ASCII code of \, { or }, so a pair must be joined from its
    // lead before the trail could be taken as syntax.
    QTest::newRow("trail bytes \\ { }")
        << memo("\\'95\\'5c\\'83\\'5c\\'94\\'5c\\'97\\'5c\\'8f\\'5c\\'90\\'5c\\'8d\\'5c\\'96"
                "\\'7b\\'83\\'7b\\'83\\'7d")
        << u"表ソ能予十申構本ボマ"_s;
    // The lead byte arrives as an escape and the trail as a literal ASCII letter.
    QTest::newRow("escaped lead, literal trail") << memo("\\'83e\\'83X\\'83g") << u"テスト"_s;
    QTest::newRow("escaped lead, \\\\ as trail") << memo("\\'95\\\\") << u"表"_s;
    // Raw high bytes pair with the raw byte after them even when that byte is \, { or }.
    QTest::newRow("raw bytes, trails \\ { }")
        << memo("\x95\\\x83\\\x96{\x83{\x83}") << u"表ソ本ボマ"_s;
    // CR LF between the halves is skipped and the pair still joins.
    QTest::newRow("CR LF between the halves") << memo("\\'82\r\n\\'a0") << u"あ"_s;
    QTest::newRow("raw halves around CR LF") << memo("\x82\r\n\xa0") << u"あ"_s;
    QTest::newRow("half-width katakana are single bytes") << memo("\\'b1\\'b2\\'b3") << u"ｱｲｳ"_s;
    QTest::newRow("Windows-only codes") << memo("\\'87\\'6f\\'81\\'60\\'fa\\'40") << u"㎜\uFF5Eⅰ"_s;
    // A lead followed by a control word or a group becomes U+FFFD, and the word or group is still
    // read.
    QTest::newRow("lone lead before \\par") << memo("\\'82\\par x") << u"\uFFFD\u2029x"_s;
    QTest::newRow("lone lead before a group") << memo("\\'82{x}") << u"\uFFFDx"_s;
    // A page of escapes, one single-byte character first so pairs straddle any boundary
    // inside the run; the last lead's trail comes as a raw byte, and \\ after it is itself.
    QTest::newRow("long run of escapes, raw trail after it")
        << memo("\\'b1" + QByteArray("\\'82\\'a0").repeated(300) + "\\'82\x95\\\\")
        << u"ｱ"_s + u"あ"_s.repeated(300) + u"ｕ\\"_s;

    // \uN and the fallback that follows it.
    QTest::newRow("\\uN?") << memo("\\u12354?\\u12356?") << u"あい"_s;
    // N is a signed 16-bit value: -225 + 65536 = 65311 = U+FF1F, so both spellings give the same
    // character.
    QTest::newRow("negative and above 32767") << memo("\\u-225?\\u65311?") << u"\uFF1F\uFF1F"_s;
    // -10179 + 65536 = 0xD83D and -8704 + 65536 = 0xDE00, a high and a low surrogate that join
    // into one code point.
    QTest::newRow("surrogate pair") << memo("\\u-10179?\\u-8704?") << u"😀"_s;
    QTest::newRow("lone high surrogate, \\uc0")
        << memo("\\uc0 hi \\u-10240  here") << u"hi \uFFFD here"_s;
    // A high surrogate still pending at the end of the input becomes U+FFFD.
    QTest::newRow("high surrogate ends the document")
        << QByteArray("{\\rtf1 a\\u-10179}") << u"a\uFFFD"_s;
    QTest::newRow("lone low surrogate") << memo("a\\u-8704?b") << u"a\uFFFDb"_s;
    // Text between the halves breaks the pair, so each half becomes its own U+FFFD.
    QTest::newRow("high surrogate then text") << memo("\\u-10179?x\\u-8704?") << u"\uFFFDx\uFFFD"_s;
    QTest::newRow("\\uc2 skips both escapes") << memo("\\uc2\\u24180\\'94\\'4e abc") << u"年 abc"_s;
    QTest::newRow("\\uc0 skips nothing") << memo("\\uc0\\u12354 x") << u"あx"_s;
    QTest::newRow("delimiter space is not counted") << memo("\\u12354  x") << u"あx"_s;
    QTest::newRow("\\uc is scoped by the group") << memo("{\\uc2 A}\\u233?B") << u"AéB"_s;
    // The closing brace ends the skip early, so x is not taken as the fallback.
    QTest::newRow("brace ends the skip") << memo("{\\u12354}x") << u"あx"_s;
    QTest::newRow("escape as fallback") << memo("\\uc1\\u12354\\'3f") << u"あ"_s;
    QTest::newRow("control word counts as one skipped character")
        << memo("\\uc2\\u12354\\par\\par x") << u"あx"_s;
    QTest::newRow("\\bin and its data count as one skipped character")
        << memo("\\u12354\\bin3 }{\\x") << u"あx"_s;
    QTest::newRow("\\upr takes the \\ud branch")
        << memo("\\upr{ab}{\\*\\ud{\\u12478?\\u12523?}}") << u"ゾル"_s;
    QTest::newRow("short hex escape") << memo("x\\u345\\'3?x") << u"xř?x"_s;

    // Destinations and binary data.
    QTest::newRow("\\bin data that looks like RTF")
        << QByteArray("{\\rtf1{\\*\\shprslt\\bin24 }{\\par MUST NOT IMPORT}}}text}") << u"text"_s;
    QTest::newRow("unknown ignorable destination") << memo("{\\*\\foo junk}ok") << u"ok"_s;
    // Without \* an unknown word is ignored and the text of its group is kept.
    QTest::newRow("unknown word keeps the text") << memo("{\\foo junk}ok") << u"junkok"_s;
    QTest::newRow("picture") << memo("{\\pict\\wmetafile8\\picw10\\pich10 0100090000}ok")
                             << u"ok"_s;
    QTest::newRow("hyperlink field keeps its result")
        << memo("{\\field{\\*\\fldinst{HYPERLINK \"http://x\"}}{\\fldrslt{\\ul\\cf1 http://x}}}")
        << u"http://x"_s;
    QTest::newRow("field instruction without \\*")
        << memo("{\\field{\\fldinst PAGE}{\\fldrslt 7}}") << u"7"_s;
    // The pre-rendered bullet in \pntext is dropped, so only the paragraph text remains.
    QTest::newRow("bullet text regenerated from \\pn")
        << memo("\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'B7}}Bullet\\par")
        << u"Bullet"_s;
    QTest::newRow("object keeps its result")
        << memo("{\\object\\objemb{\\*\\objdata 0102}{\\result {x}y}}z") << u"xyz"_s;
    QTest::newRow("skipped destinations")
        << memo("{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\header H}{\\footer F}"
                "{\\listtext 1.}a")
        << u"a"_s;
    QTest::newRow("info title in code page 932 stays out")
        << memo("{\\info{\\title \\'83\\'5e}}a") << u"a"_s;

    // Breaks and symbols.
    QTest::newRow("last \\par adds no paragraph")
        << QByteArray("{\\rtf1 A\\par B\\par}") << u"A\u2029B"_s;
    // The first \par breaks the paragraph, and the last adds none, which leaves one empty
    // paragraph.
    QTest::newRow("two closing \\par leave one empty paragraph")
        << QByteArray("{\\rtf1 A\\par\\par}") << u"A\u2029"_s;
    QTest::newRow("no \\par at all") << QByteArray("{\\rtf1 A}") << u"A"_s;
    // Format words and empty groups after the last \par do not open a new paragraph.
    QTest::newRow("last \\par followed by formatting only")
        << QByteArray("{\\rtf1 A\\par\\fs40\\b{\\i }\r\n}") << u"A"_s;
    QTest::newRow("\\line") << QByteArray("{\\rtf1 A\\line B\\par}") << u"A\u2028B"_s;
    QTest::newRow("\\tab and raw TAB") << QByteArray("{\\rtf1 a\\tab b\tc}") << u"a\tb\tc"_s;
    // A backslash followed by CR or by LF acts as \par.
    QTest::newRow("backslash CR is \\par")
        << QByteArray("{\\rtf1 A\\\rB\\\nC}") << u"A\u2029B\u2029C"_s;
    QTest::newRow("raw CR LF ignored") << QByteArray("{\\rtf1 ab\r\ncd}") << u"abcd"_s;
    QTest::newRow("control symbols")
        << QByteArray("{\\rtf1 a\\{b\\}c\\\\d\\~e\\_f\\-g}") << u"a{b}c\\d\u00A0e\u2011f\u00ADg"_s;
    // As read here, \page, \sect and \row each end a paragraph and \cell becomes a tab.
    QTest::newRow("page, sect, row and cell")
        << QByteArray("{\\rtf1 a\\page b\\sect c\\cell d\\row e}")
        << u"a\u2029b\u2029c\td\u2029e"_s;
    QTest::newRow("named symbols")
        << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"
                      "\\emspace\\enspace\\qmspace\\zwj\\zwnj\\ltrmark\\rtlmark}")
        << u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u2003\u2002\u2005\u200D\u200C\u200E"
           "\u200F"_s;
    // The NUL byte inside the text is read as a space.
    QTest::newRow("NUL in text is a space")
        << bytes("{\\rtf1\\ansi{Th\0is is a test}}") << u"Th is is a test"_s;
    // Escaped CR and LF bytes are not skipped like raw ones; each ends a paragraph.
    QTest::newRow("escaped CR LF are paragraph breaks")
        << QByteArray("{\\rtf1 a\\'0d\\'0ab}") << u"a\u2029\u2029b"_s;
    // Reading stops when the first top-level group closes.
    QTest::newRow("everything after the header group ignored")
        << QByteArray("{\\rtf1 a}b{\\rtf1 c}") << u"a"_s;
    QTest::newRow("\\urtf header") << QByteArray("{\\urtf1 Test}") << u"Test"_s;
    // Input that ends inside open groups is still accepted with the text read so far.
    QTest::newRow("unclosed groups end with the bytes") << QByteArray("{\\rtf1 a{\\b b") << u"ab"_s;
    QTest::newRow("empty document") << QByteArray("{\\rtf1}") << QString();
    QTest::newRow("huge parameters clamp")
        << QByteArray("{\\rtf1 \\fs99999999999999999999 \\u99999999999999999999?a\\bin-5 b}")
        << u"\uFFFFab"_s;
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument document;
    // read must return true for every row, including the empty document.
    QVERIFY(RtfReader::read(rtf, &document));
    QCOMPARE(document.toRawText(), text);
}

void TestRtfReader::formats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("runs");

    // \fs counts half points: \fs20 gives 10 and \fs17 gives 8.5; \fs0 falls back to the 12 pt
    // default instead of size zero.
    QTest::newRow("size in half points, default 12 pt")
        << QByteArray("{\\rtf1 a\\fs20 bb\\fs17 c\\fs0 d}") << u"- 12×1, - 10×2, - 8.5×1, - 12×1"_s;
    // The counts show that paragraph marks add nothing to a run's length.
    QTest::newRow("sizes of a two-line memo") << memo("\\'82\\'a0\\par\\fs28 xy\\par\\fs16 z\\par")
                                              << u"Tahoma 10×1, Tahoma 14×2, Tahoma 8×1"_s;
    // Each closing brace restores the format that was in force at its opening brace.
    QTest::newRow("groups restore the outer format")
        << QByteArray("{\\rtf1 {\\b b{\\i I}B}x}") << u"- 12 b×1, - 12 b i×1, - 12 b×1, - 12×1"_s;
    QTest::newRow("\\b0, \\ulnone, \\strike0 and \\plain")
        << QByteArray("{\\rtf1 \\b\\ul\\strike\\i a\\b0 b\\ulnone c\\strike0 d\\plain e}")
        << u"- 12 b i u s×1, - 12 i u s×1, - 12 i s×1, - 12 i×1, - 12×1"_s;
    // \plain goes back to 12 pt and the \deff font f1, not to f0.
    QTest::newRow("\\plain resets the size and font to \\deff")
        << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f0\\fs40 a\\plain b}")
        << u"A 20×1, B 12×1"_s;
    // Entry 0 of the colour table is empty, so \cf1 is red; \cf0 and the out-of-range \cf9 both
    // leave the colour automatic, merging c and d into one run.
    QTest::newRow("colour table, \\cf0 is automatic")
        << QByteArray("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                      "\\cf2 a\\cf1 b\\cf0 c\\cf9 d}")
        << u"- 12 #0000ff×1, - 12 #ff0000×1, - 12×2"_s;
    // Font names are decoded in the code page of the font's own charset.
    QTest::newRow("font name in code page 932")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82"
                      "\\'72 \\'96\\'be\\'92\\'a9;}}\\f0 a}")
        << u"ＭＳ 明朝 12×1"_s;
    // Entries without groups follow each other, each ended by its semicolon.
    QTest::newRow("font table without entry groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fnil Monospaced;\\f1\\fnil Tahoma;}\\f1 a\\f0 b}")
        << u"Tahoma 12×1, Monospaced 12×1"_s;
    // The text in \fname and \falt groups stays out of the family name.
    QTest::newRow("\\fname and \\falt groups")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset238{\\*\\fname Arial;}Arial CE;}"
                      "{\\f6 MS Gothic{\\*\\falt MS ????};}}\\f0 a\\f6 b}")
        << u"Arial CE 12×1, MS Gothic 12×1"_s;
    // a, U+2028, b form one run of length 2, so the line break is not counted.
    QTest::newRow("line break takes no place in a run")
        << QByteArray("{\\rtf1\\fs30 a\\line b}") << u"- 15×2"_s;
}

void TestRtfReader::formats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, runs);
    QTextDocument document;
    QVERIFY(RtfReader::read(rtf, &document));
    QCOMPARE(formatRuns(document), runs);
}

void TestRtfReader::refusesWhatIsNotRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain text") << QByteArray("RichEdit1");
    QTest::newRow("group without header") << QByteArray("{{\\colortbl;}}");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("space before the header") << QByteArray(" {\\rtf1 a}");
    QTest::newRow("UTF-8 mark before the header") << QByteArray("\xEF\xBB\xBF{\\rtf1 a}");
    QTest::newRow("header cut short") << QByteArray("{\\rt");
}

void TestRtfReader::refusesWhatIsNotRtf()
{
    QFETCH(QByteArray, bytes);
    QTextDocument document;
    document.setPlainText(u"before"_s);
    // A false result must leave the existing content untouched, which the next comparison checks.
    QVERIFY(!RtfReader::read(bytes, &document));
    QCOMPARE(document.toRawText(), u"before"_s);
}

void TestRtfReader::survivesHostileNesting()
{
    // Groups past the depth limit are skipped, however many there are.
    const int depth = 1'000'000;
    QByteArray rtf = "{\\rtf1 a";
    // One million nested groups around x: the expected text shows x is skipped and reading resumes
    // once the groups close.
    rtf += QByteArray(depth, '{') + "x" + QByteArray(depth, '}') + "b}";
    QTextDocument document;
    QVERIFY(RtfReader::read(rtf, &document));
    QCOMPARE(document.toRawText(), u"ab"_s);

    QByteArray shallow = "{\\rtf1 a" + QByteArray(100, '{') + "x" + QByteArray(100, '}') + "b}";
    // One hundred levels are within the limit, so x is read; reading into the same document
    // replaces its earlier content.
    QVERIFY(RtfReader::read(shallow, &document));
    QCOMPARE(document.toRawText(), u"axb"_s);
}

void TestRtfReader::insertKeepsTheLastParagraphMark()
{
    QTextDocument document;
    document.setPlainText(u"12"_s);
    QTextCursor cursor(&document);
    // Position 1 lies between '1' and '2'.
    cursor.setPosition(1);
    // Unlike read, insert keeps the final \par as a paragraph mark, so '2' ends up in a paragraph
    // of its own.
    QVERIFY(RtfReader::insert("{\\rtf1 a\\par b\\par}", cursor));
    QCOMPARE(document.toRawText(), u"1a\u2029b\u20292"_s);
    QVERIFY(!RtfReader::insert("plain", cursor));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
