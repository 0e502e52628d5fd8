#include "platform/richedit/DocumentText.h"
#include "platform/richedit/MemoFileFormat.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)

namespace {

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
    QTest::newRow("CR CR LF LF is three breaks")
        << QByteArray("a\r\r\n\nb") << TextEncoding::Ansi << u"a\u2029\u2029\u2029b"_s;
    QTest::newRow("trailing line end") << QByteArray("a\r\n") << TextEncoding::Ansi << u"a\u2029"_s;
    QTest::newRow("invalid byte replaced")
        << QByteArray("a\xFF\x62") << TextEncoding::Ansi << u"a\uFFFDb"_s;
    QTest::newRow("UTF-8 without a mark read as code page 932")
        << QByteArray("\xE3\x81\x82") << TextEncoding::Ansi << u"縺\uFFFD"_s;
    QTest::newRow("RTF memo file") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\par}")
                                   << TextEncoding::Ansi << u"あ"_s;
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
    document.setPlainText(u"old\nlines"_s);
    QCOMPARE(MemoFileFormat::load(bytes, &document, defaultFormat()), encoding);
    QCOMPARE(document.toRawText(), text);
}

void TestMemoFileFormat::plainTextTakesTheDefaultFormat()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat big;
    big.setFontPointSize(30);
    cursor.insertText(u"x"_s, big);
    MemoFileFormat::load("a\r\nb", &document, defaultFormat());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextCharFormat format = block.begin().fragment().charFormat();
        QCOMPARE(format.fontPointSize(), 10.0);
        QCOMPARE(format.fontFamilies().toStringList(), QStringList {u"Tahoma"_s});
    }
}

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

void TestMemoFileFormat::exportBytes_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("code page 932, no mark, no break after the last line")
        << u"あ\u2029b\u2028c"_s << TextEncoding::Ansi << QByteArray("\x82\xa0\r\nb\r\nc");
    QTest::newRow("UTF-8 with its mark")
        << u"あ\u2029b"_s << TextEncoding::Utf8 << QByteArray("\xEF\xBB\xBF\xE3\x81\x82\r\nb");
    QTest::newRow("UTF-16LE with its mark")
        << u"あ\u2029"_s << TextEncoding::Utf16LE << QByteArray("\xFF\xFE\x42\x30\r\0\n\0", 8);
    QTest::newRow("UTF-16BE with its mark")
        << u"あ"_s << TextEncoding::Utf16BE << QByteArray("\xFE\xFF\x30\x42");
    QTest::newRow("code page 932 cannot hold it: UTF-8 instead")
        << u"あ😀"_s << TextEncoding::Ansi << QByteArray("\xEF\xBB\xBF\xE3\x81\x82\xF0\x9F\x98\x80");
    QTest::newRow("U+301C would come back changed: UTF-8 instead")
        << u"\u301C"_s << TextEncoding::Ansi << QByteArray("\xEF\xBB\xBF\xE3\x80\x9C");
    QTest::newRow("empty memo") << QString() << TextEncoding::Ansi << QByteArray();
}

void TestMemoFileFormat::exportBytes()
{
    QFETCH(QString, raw);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QTextDocument document;
    QTextCursor(&document).insertText(raw);
    QCOMPARE(MemoFileFormat::exportBytes(&document, encoding), bytes);
}

QTEST_MAIN(TestMemoFileFormat)
#include "tst_memofileformat.moc"
