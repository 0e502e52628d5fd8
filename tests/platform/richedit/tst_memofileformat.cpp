/*
 * Tests how memo bytes become a QTextDocument and how a document becomes bytes again.
 * MemoFileFormat::load picks a text encoding or RTF from the bytes, replaces the document's
 * contents, and returns the encoding it chose. It judges a memo file and a file from elsewhere
 * (Source::ImportedFile) by different rules, so each source has its own data table.
 * DocumentText::withCrLf and MemoFileFormat::exportBytes go the other way. The export test loads
 * its own output as an imported file, so the two directions are checked against each other.
 */
#include "platform/richedit/DocumentText.h"
#include "platform/richedit/MemoFileFormat.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// These declarations let TextEncoding and Source values be stored in QTest data columns and read
// back with QFETCH.
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(MemoFileFormat::Source)

namespace {

// The format that load gives to plain text; plainTextTakesTheDefaultFormat checks that every block
// carries its 10 points and its Tahoma family.
QTextCharFormat defaultFormat()
{
    QTextCharFormat format;
    format.setFontFamilies({u"Tahoma"_s});
    format.setFontPointSize(10);
    return format;
}

} // namespace

class TestMemoFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void importedFiles_data();
    void importedFiles();
    void plainTextTakesTheDefaultFormat();
    void withCrLf_data();
    void withCrLf();
    void exportBytes_data();
    void exportBytes();
};

void TestMemoFileFormat::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");

    // The expected text is the document's raw text, so each paragraph break appears as U+2029
    // whichever line end the bytes used.
    QTest::newRow("code page 932, CR LF")
        << QByteArray("\x82\xa0\x82\xa2\r\n\x82\xa4") << TextEncoding::Ansi << u"あい\u2029う"_s;
    QTest::newRow("UTF-8 with its mark, LF and CR")
        << QByteArray("\xEF\xBB\xBF\xE3\x81\x82\n\xE3\x81\x84\r\xE3\x81\x86") << TextEncoding::Utf8
        << u"あ\u2029い\u2029う"_s;
    QTest::newRow("UTF-16LE with its mark") << QByteArray("\xFF\xFE\x42\x30\r\0\n\0\x44\x30", 10)
                                            << TextEncoding::Utf16LE << u"あ\u2029い"_s;
    QTest::newRow("UTF-16BE with its mark") << QByteArray("\xFE\xFF\x30\x42\0\r\x30\x44", 8)
                                            << TextEncoding::Utf16BE << u"あ\u2029い"_s;
    QTest::newRow("empty file") << QByteArray() << TextEncoding::Ansi << QString();
    // Only a CR directly followed by LF pairs into one break: CR, then CR LF, then LF gives three
    // breaks.
    QTest::newRow("CR CR LF LF is three breaks")
        << QByteArray("a\r\r\n\nb") << TextEncoding::Ansi << u"a\u2029\u2029\u2029b"_s;
    QTest::newRow("trailing line end") << QByteArray("a\r\n") << TextEncoding::Ansi << u"a\u2029"_s;
    QTest::newRow("invalid byte replaced")
        << QByteArray("a\xFF\x62") << TextEncoding::Ansi << u"a\uFFFDb"_s;
    // With no mark, a memo file is read as code page 932 even when its bytes are valid UTF-8; the
    // importedFiles row for the same bytes reads UTF-8 instead.
    QTest::newRow("UTF-8 without a mark read as code page 932")
        << QByteArray("\xE3\x81\x82") << TextEncoding::Ansi << u"縺\uFFFD"_s;
    QTest::newRow("RTF memo file") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\par}")
                                   << TextEncoding::Ansi << u"あ"_s;
    // A byte-order mark wins over a leading {\rtf1: the RTF control words stay in the text as
    // characters.
    QTest::newRow("UTF-8 mark before RTF: the file is text")
        << QByteArray("\xEF\xBB\xBF{\\rtf1 a}") << TextEncoding::Utf8 << u"{\\rtf1 a}"_s;
    QTest::newRow("UTF-16LE mark, RTF is not recognised in it")
        << QByteArray("\xFF\xFE{\0}\0", 6) << TextEncoding::Utf16LE << u"{}"_s;
}

void TestMemoFileFormat::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QTextDocument document;
    // The document is filled first so that the test shows load replaces the old lines instead of
    // adding to them.
    document.setPlainText(u"old\nlines"_s);
    // Both the returned encoding and the resulting text are checked, so a row fails if either one
    // is wrong.
    QCOMPARE(MemoFileFormat::load(bytes, &document, defaultFormat()), encoding);
    QCOMPARE(document.toRawText(), text);
}

void TestMemoFileFormat::importedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");

    // Files as each system writes them; a memo file of the same bytes reads in code page 932.
    QTest::newRow("UTF-8 without a mark, as written here")
        << QByteArray("\xE8\xB2\xB7\xE3\x81\x84\xE7\x89\xA9\n\xE2\x91\xA0 x") << TextEncoding::Utf8
        << u"買い物\u2029① x"_s;
    QTest::newRow("UTF-8: the first byte is kept")
        << QByteArray("\xE3\x81\x82") << TextEncoding::Utf8 << u"あ"_s;
    QTest::newRow("code page 932, as Windows writes it")
        << QByteArray("\x94\x83\x82\xA2\x95\xA8\r\n\x87\x40") << TextEncoding::Ansi
        << u"買い物\u2029①"_s;
    QTest::newRow("code page 932 half-width ｱｲｳ: B1 is no UTF-8 lead")
        << QByteArray("\xB1\xB2\xB3") << TextEncoding::Ansi << u"ｱｲｳ"_s;
    // An imported file that is valid UTF-8 is taken as UTF-8, even where code page 932 would read
    // the same bytes as other characters.
    QTest::newRow("code page 932 ﾃｽ is valid UTF-8 (C3 BD): the UTF-8 rule reads ý")
        << QByteArray("\xC3\xBD") << TextEncoding::Utf8 << u"ý"_s;
    // A file that ends partway through a UTF-8 character is not valid UTF-8, so the importer falls
    // back to code page 932.
    QTest::newRow("UTF-8 cut inside its last character: code page 932")
        << QByteArray("a\xE3\x81") << TextEncoding::Ansi << u"a縺"_s;
    QTest::newRow("plain ASCII: UTF-8") << QByteArray("abc") << TextEncoding::Utf8 << u"abc"_s;
    // An empty imported file reports Utf8, whereas an empty memo file reports Ansi.
    QTest::newRow("empty file: UTF-8") << QByteArray() << TextEncoding::Utf8 << QString();
    QTest::newRow("UTF-8 with its mark: the mark decides, and is dropped")
        << QByteArray("\xEF\xBB\xBF\xE3\x81\x82") << TextEncoding::Utf8 << u"あ"_s;
    QTest::newRow("UTF-16LE with its mark, though its bytes are valid UTF-8")
        << QByteArray("\xFF\xFE\x61\x00", 4) << TextEncoding::Utf16LE << u"a"_s;
    // RTF is read as rich text from either source; only the encoding reported differs, Utf8 here
    // and Ansi in the memo-file row.
    QTest::newRow("RTF: rich text") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\par}")
                                    << TextEncoding::Utf8 << u"あ"_s;
}

void TestMemoFileFormat::importedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QTextDocument document;
    QCOMPARE(MemoFileFormat::load(bytes, &document, defaultFormat(),
                                  MemoFileFormat::Source::ImportedFile),
             encoding);
    QCOMPARE(document.toRawText(), text);
}

void TestMemoFileFormat::plainTextTakesTheDefaultFormat()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat big;
    big.setFontPointSize(30);
    // The 30-point x gives the document a format other than the default, so any format left over
    // after the load would show up in the checks below.
    cursor.insertText(u"x"_s, big);
    MemoFileFormat::load("a\r\nb", &document, defaultFormat());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextCharFormat format = block.begin().fragment().charFormat();
        QCOMPARE(format.fontPointSize(), 10.0);
        QCOMPARE(format.fontFamilies().toStringList(), QStringList {u"Tahoma"_s});
    }
}

// U+2028 (a line break) and U+2029 (a paragraph break) both become CR LF; a last paragraph that is
// empty still adds a CR LF at the end.
void TestMemoFileFormat::withCrLf_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraph and line breaks, NBSP kept")
        << u"a\u00A0b\u2028c\u2029d"_s << u"a\u00A0b\r\nc\r\nd"_s;
    QTest::newRow("empty last paragraph") << u"a\u2029"_s << u"a\r\n"_s;
    QTest::newRow("no breaks") << u"abc"_s << u"abc"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestMemoFileFormat::withCrLf()
{
    QFETCH(QString, raw);
    QFETCH(QString, text);
    QTextDocument document;
    QTextCursor(&document).insertText(raw);
    QCOMPARE(DocumentText::withCrLf(&document), text);
}

// The export writes UTF-8 with no mark and CR LF line ends. Characters that code page 932 cannot
// hold are still written as UTF-8.
void TestMemoFileFormat::exportBytes_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("UTF-8, no mark, CR LF, no break after the last line")
        << u"あ\u2029b\u2028c"_s << QByteArray("\xE3\x81\x82\r\nb\r\nc");
    QTest::newRow("what code page 932 cannot hold")
        << u"😀\u301Cé"_s << QByteArray("\xF0\x9F\x98\x80\xE3\x80\x9C\xC3\xA9");
    QTest::newRow("NBSP kept") << u"a\u00A0b"_s << QByteArray("a\xC2\xA0" "b");
    QTest::newRow("empty memo") << QString() << QByteArray();
}

void TestMemoFileFormat::exportBytes()
{
    QFETCH(QString, raw);
    QFETCH(QByteArray, bytes);
    QTextDocument document;
    QTextCursor(&document).insertText(raw);
    const QByteArray exported = MemoFileFormat::exportBytes(&document);
    QCOMPARE(exported, bytes);
    // Imported again, the export gives the same text.
    QTextDocument back;
    // Loading turns every CR LF into a paragraph break, so a U+2028 that was exported comes back
    // as U+2029; the expected text makes the same change.
    MemoFileFormat::load(exported, &back, defaultFormat(), MemoFileFormat::Source::ImportedFile);
    QCOMPARE(back.toRawText(), QString(raw).replace(u'\u2028', u'\u2029'));
}

QTEST_MAIN(TestMemoFileFormat)
#include "tst_memofileformat.moc"
