// A shown editor that loads a long memo shows its start at once and lays out the rest in
// the background: a load that laid out everything would keep the window frozen for a
// quarter of a second per megabyte.

#include "platform/files/FileSystem.h"
#include "platform/richedit/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;

class TestLargeMemoLoad : public QObject
{
    Q_OBJECT

private slots:
    void loadLaysOutOnlyTheStart_data();
    void loadLaysOutOnlyTheStart();
    void firstShowLaysOutForOneWidth_data();
    void firstShowLaysOutForOneWidth();
    void newWidthLaysOutAgain();
};

namespace {

constexpr int Paragraphs = 3000;

QByteArray richEditMemo()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
                     "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs20 "_ba;
    for (int k = 0; k < Paragraphs; ++k)
        rtf += "\\'82\\'a0\\'82\\'a2\\'82\\'a4 line " + QByteArray::number(k) + "\\par\r\n";
    return rtf + "}\r\n";
}

QByteArray plainMemo()
{
    QByteArray text;
    for (int k = 0; k < Paragraphs; ++k)
        text += "\x82\xa0\x82\xa2\x82\xa4 line " + QByteArray::number(k) + "\r\n";
    return text;
}

QByteArray shortRichEditMemo(int paragraphs, int halfPoints)
{
    QByteArray rtf
        = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n"
          "\\viewkind4\\uc1\\pard\\f0\\fs"_ba
        + QByteArray::number(halfPoints) + ' ';
    for (int k = 0; k < paragraphs; ++k)
        rtf += "line " + QByteArray::number(k) + "\\par\r\n";
    return rtf + "}\r\n";
}

bool laidOut(const QTextBlock &block)
{
    return block.layout() && block.layout()->lineCount() > 0;
}

} // namespace

void TestLargeMemoLoad::loadLaysOutOnlyTheStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastLine");
    // The closing \par of RTF ends the last paragraph; a plain text's last CR LF starts one.
    QTest::newRow("RTF as rich edit writes it") << richEditMemo() << u"あいう line 2999"_s;
    QTest::newRow("plain text, code page 932") << plainMemo() << u""_s;
}

void TestLargeMemoLoad::loadLaysOutOnlyTheStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastLine);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath(u"memo"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    RichEdit editor;
    editor.resize(513, 442);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(u"a previous memo, scrolled to its end"_s.repeated(200));
    editor.moveCursor(QTextCursor::End);

    // How much of the memo the load itself laid out shows in the sizes the layout reports.
    qreal tallestDuringLoad = 0;
    const QMetaObject::Connection sizes
        = connect(editor.document()->documentLayout(),
                  &QAbstractTextDocumentLayout::documentSizeChanged, this, [&](const QSizeF &size) {
                      tallestDuringLoad = qMax(tallestDuringLoad, size.height());
                  });
    editor.loadFromStream(FileSystem::readWholeFile(path));
    disconnect(sizes);

    const QTextDocument *document = editor.document();
    QVERIFY(laidOut(document->firstBlock()));
    QCOMPARE(editor.textCursor().position(), 0);
    QCOMPARE(document->firstBlock().text(), u"あいう line 0"_s);
    QCOMPARE(document->lastBlock().text(), lastLine);

    // The rest follows in the background, and the view stays at the start.
    QTRY_VERIFY_WITH_TIMEOUT(laidOut(document->lastBlock()), 20'000);
    const qreal wholeHeight = document->documentLayout()->documentSize().height();
    QVERIFY2(
        tallestDuringLoad < wholeHeight / 2,
        qPrintable(u"the load laid out %1 of %2 pixels"_s.arg(tallestDuringLoad).arg(wholeHeight)));
    QCOMPARE(editor.verticalScrollBar()->value(), 0);
    QVERIFY(editor.verticalScrollBar()->maximum() > 0);
    QCOMPARE(editor.textCursor().position(), 0);
}

void TestLargeMemoLoad::firstShowLaysOutForOneWidth_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("scrollBar");
    QTest::newRow("long memo: the bar from the start") << richEditMemo() << true;
    QTest::newRow("three lines: no bar") << shortRichEditMemo(3, 20) << false;
    // More paragraphs than the editor has lines at the default size, yet they fit.
    QTest::newRow("60 lines at 1 pt: no bar") << shortRichEditMemo(60, 2) << false;
}

void TestLargeMemoLoad::firstShowLaysOutForOneWidth()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, scrollBar);
    RichEdit editor;
    editor.resize(513, 442);
    editor.loadFromStream(bytes);
    // The page widths the memo is laid out for again, from the first show on.
    QList<qreal> widths;
    connect(editor.document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, [&] { widths.append(editor.document()->pageSize().width()); });
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTRY_COMPARE(editor.verticalScrollBar()->isVisible(), scrollBar);
    const int width = editor.viewport()->width();
    QCOMPARE(width,
             editor.contentsRect().width()
                 - (scrollBar ? editor.verticalScrollBar()->sizeHint().width() : 0));
    // The load lays the memo out for the page it is shown on; a long memo is never laid out
    // for the wider page it would have without the bar.
    QCOMPARE(editor.document()->pageSize().width(), qreal(width));
    if (scrollBar) {
        for (const qreal laidOutFor : std::as_const(widths))
            QCOMPARE(laidOutFor, qreal(width));
    }
}

void TestLargeMemoLoad::newWidthLaysOutAgain()
{
    RichEdit editor;
    editor.resize(513, 442);
    editor.loadFromStream("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}}\\pard\\f0\\fs20 "
                          + QByteArray("words ").repeated(60) + "\\par}");
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QTextBlock paragraph = editor.document()->firstBlock();
    const int wideLines = paragraph.layout()->lineCount();
    QVERIFY(wideLines > 1);

    editor.resize(260, 442);
    QTRY_COMPARE(editor.document()->pageSize().width(), qreal(editor.viewport()->width()));
    QVERIFY(paragraph.layout()->lineCount() > wideLines);
    editor.resize(513, 442);
    QTRY_COMPARE(paragraph.layout()->lineCount(), wideLines);
}

QTEST_MAIN(TestLargeMemoLoad)
#include "tst_largememoload.moc"
