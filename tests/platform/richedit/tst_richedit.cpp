/*
 * Tests RichEdit, the memo editor, through its public calls and simulated user input. It covers
 * the modified flag after each kind of edit, the reset a load performs, and selection positions in
 * which a line break counts once although text() shows it as CR LF. It also checks selection
 * painting as the keyboard focus moves, copy and paste through RTF, HTML and plain text, the frame
 * drawn at several screen scales, and the accessible interface. Many data rows carry an
 * EditorAction, a function that the test function applies to an editor it sets up itself. Copy and
 * paste go through the application's global clipboard, so each paste test first puts its own data
 * there.
 */
#include "platform/richedit/RichEdit.h"

#include "platform/accessibility/TextEditAccessible.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using EditorAction = std::function<void(RichEdit &)>;
// Registering EditorAction lets a std::function be stored in a data column; the rows hold lambdas,
// and QFETCH returns them for the test function to call.
Q_DECLARE_METATYPE(EditorAction)

namespace {

// A memo as the Windows rich edit control writes it, "あいう" then "abc" in 10 points.
const QByteArray memo = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
                        "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n"
                        "\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs20 \\'82\\'a0\\'82\\'a2\\'82\\'a4"
                        "\\par\r\nabc\\par\r\n}\r\n";
// The text that text() gives for the memo: paragraphs are joined by CR LF, and there is no CR LF
// after abc even though the RTF ends that paragraph with \par.
const QString memoText = u"あいう\r\nabc"_s;

void selectAll(RichEdit &e)
{
    e.selectAll();
}

void setClipboardText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

// The size of every character, in points.
QList<qreal> sizesOf(const RichEdit &editor)
{
    QList<qreal> sizes;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The size is added once for each character of a fragment. A paragraph break is not
            // part of any fragment, so it adds nothing: small大⏎mid gives 5 + 1 + 3 = 9 sizes.
            for (int k = 0; k < fragment.length(); ++k)
                sizes.append(fragment.charFormat().font().pointSizeF());
        }
    }
    return sizes;
}

} // namespace

// An editor of a class of its own, as a window might make to add to it.
class DerivedEditor : public RichEdit
{
    Q_OBJECT
};

class TestRichEdit : public QObject
{
    Q_OBJECT

private slots:
    void modifiedFlag_data();
    void modifiedFlag();
    void loadResetsFormatAndHistory();
    void positionsCountEachLineBreakOnce_data();
    void positionsCountEachLineBreakOnce();
    void selectionPaintedAsThePlatformDoes_data();
    void selectionPaintedAsThePlatformDoes();
    void copyPutsRtfAndSizesSurviveAPaste_data();
    void copyPutsRtfAndSizesSurviveAPaste();
    void pasteTakesRtfFromAnotherProgram();
    void pasteKeepsOnlyWhatAMemoHolds_data();
    void pasteKeepsOnlyWhatAMemoHolds();
    void frameWholeAtEveryScale_data();
    void frameWholeAtEveryScale();
    void screenReaderGetsTheEditorsInterface();
};

void TestRichEdit::modifiedFlag_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<EditorAction>("action");
    QTest::addColumn<bool>("after");
    QTest::addColumn<QString>("text");

    // After a load the caret is at position 0, so the typed x goes in front of the memo.
    const auto type = [](RichEdit &e) { QTest::keyClicks(&e, u"x"_s); };
    QTest::newRow("typing sets it") << false << EditorAction(type) << true << u"xあいう\r\nabc"_s;
    // Positions 0 to 3 cover あいう, so the cut leaves only the break and abc.
    QTest::newRow("cut of a selection sets it") << false << EditorAction([](RichEdit &e) {
        e.setSelStart(0);
        e.setSelLength(3);
        e.cut();
    }) << true << u"\r\nabc"_s;
    QTest::newRow("cut with nothing selected leaves it")
        << false << EditorAction([](RichEdit &e) { e.cut(); }) << false << memoText;
    QTest::newRow("copy leaves it") << false << EditorAction([](RichEdit &e) {
        selectAll(e);
        e.copy();
    }) << false << memoText;
    QTest::newRow("paste sets it") << false << EditorAction([](RichEdit &e) {
        setClipboardText(u"p"_s);
        e.paste();
    }) << true << u"pあいう\r\nabc"_s;
    // An undo sets the flag even when the flag was cleared just before it. The next row shows that
    // an undo which returns to the loaded text also leaves the flag set.
    QTest::newRow("undo sets it") << false << EditorAction([=](RichEdit &e) {
        type(e);
        e.setModified(false);
        e.undo();
    }) << true << memoText;
    QTest::newRow("undo back to the loaded text keeps it")
        << false << EditorAction([=](RichEdit &e) {
               type(e);
               e.undo();
           })
        << true << memoText;
    QTest::newRow("redo sets it") << false << EditorAction([=](RichEdit &e) {
        type(e);
        e.undo();
        e.setModified(false);
        e.redo();
    }) << true << u"xあいう\r\nabc"_s;
    // Ctrl+Shift+Z is the desktop's redo key, Ctrl+Y the one users of other systems know.
    for (const QKeyCombination &key :
         {QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
          QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)}) {
        // Each row is named by its key sequence's text, so the two rows get different names.
        QTest::addRow("%s redoes", qPrintable(QKeySequence(key).toString()))
            << false << EditorAction([=](RichEdit &e) {
                   type(e);
                   e.undo();
                   e.setModified(false);
                   QTest::keyClick(&e, key.key(), key.keyboardModifiers());
               })
            << true << u"xあいう\r\nabc"_s;
    }
    // An input method's composition is not the memo's text until it is committed.
    const auto compose = [](RichEdit &e, const QString &preedit, const QString &commit) {
        // The first event starts a composition that shows the preedit text. The second event has
        // an empty preedit and so ends the composition, inserting the commit string, or nothing
        // when that string is empty, which is how a cancel is sent.
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(&e, &composing);
        QInputMethodEvent done;
        done.setCommitString(commit);
        QApplication::sendEvent(&e, &done);
    };
    QTest::newRow("a cancelled composition leaves it")
        << false << EditorAction([=](RichEdit &e) { compose(e, u"にほんご"_s, QString()); })
        << false << memoText;
    QTest::newRow("a committed composition sets it")
        << false << EditorAction([=](RichEdit &e) { compose(e, u"にほんご"_s, u"日本語"_s); })
        << true << u"日本語あいう\r\nabc"_s;
    // Starting a composition replaces the selection, so the flag is set and あいう is gone even
    // though the composition is then cancelled.
    QTest::newRow("a composition over a selection sets it")
        << false << EditorAction([=](RichEdit &e) {
               e.setSelStart(0);
               e.setSelLength(3);
               compose(e, u"にほんご"_s, QString());
           })
        << true << u"\r\nabc"_s;
    QTest::newRow("a size change sets it") << false << EditorAction([](RichEdit &e) {
        selectAll(e);
        e.setSelectionSize(12);
    }) << true << memoText;
    QTest::newRow("undo with no history leaves it")
        << false << EditorAction([](RichEdit &e) { e.undo(); }) << false << memoText;
    // A load leaves the flag as it was, whether set or clear; only clearMemo() in the next row
    // clears it.
    QTest::newRow("loading leaves it set")
        << true << EditorAction([](RichEdit &e) { e.loadFromStream(memo); }) << true << memoText;
    QTest::newRow("loading leaves it clear")
        << false << EditorAction([](RichEdit &e) { e.loadFromStream(memo); }) << false << memoText;
    QTest::newRow("clearMemo() clears it")
        << true << EditorAction([](RichEdit &e) { e.clearMemo(); }) << false << QString();
}

// QTextEdit's own clear() would count the emptying as the user's change; the editor offers
// only clearMemo().
template<typename Editor> constexpr bool offersClear = requires(Editor &editor)
{
    // The requires-expression is true when clear() can be called on the type, so the static_assert
    // stops the build if RichEdit makes clear() callable.
    editor.clear();
};
static_assert(!offersClear<RichEdit>);

void TestRichEdit::modifiedFlag()
{
    QFETCH(bool, before);
    QFETCH(EditorAction, action);
    QFETCH(bool, after);
    QFETCH(QString, text);

    // Every row starts from a freshly loaded memo. The load is checked to leave the flag clear
    // before the row's starting value is set.
    RichEdit editor;
    editor.loadFromStream(memo);
    QVERIFY(!editor.modified());
    QCOMPARE(editor.text(), memoText);
    editor.setModified(before);

    action(editor);

    QCOMPARE(editor.modified(), after);
    QCOMPARE(editor.text(), text);
}

void TestRichEdit::loadResetsFormatAndHistory()
{
    RichEdit editor;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    // The caret's format becomes bold at 20 points, so the typed word old carries that format; the
    // checks below show that the load drops both the format and the undo history.
    editor.mergeCurrentCharFormat(bold);
    QTest::keyClicks(&editor, u"old"_s);
    QVERIFY(editor.document()->isUndoAvailable());

    editor.loadFromStream(memo);

    QVERIFY(!editor.document()->isUndoAvailable());
    // With the history gone, undo has nothing to undo and the memo stays as loaded.
    editor.undo();
    QCOMPARE(editor.text(), memoText);
    // What the user types next takes the memo's format, not the caret's before the load.
    QTest::keyClicks(&editor, u"n"_s);
    QCOMPARE(editor.text(), u"n"_s + memoText);
    const QList<qreal> sizes = sizesOf(editor);
    QCOMPARE(sizes, QList<qreal>(sizes.size(), 10.0));
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Normal));
    }
}

void TestRichEdit::positionsCountEachLineBreakOnce_data()
{
    QTest::addColumn<EditorAction>("fill");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");

    // The keys are split on |. Return, or Shift+Return, is pressed before each piece once the
    // document holds text; an empty document's characterCount() is 1. For a||b this types a, then
    // a break, then another break, then b.
    auto typed = [](const QString &keys, bool shiftEnter) {
        return EditorAction([=](RichEdit &e) {
            for (const QString &line : keys.split(u'|')) {
                if (e.document()->characterCount() > 1)
                    QTest::keyClick(&e, Qt::Key_Return,
                                    shiftEnter ? Qt::ShiftModifier : Qt::NoModifier);
                QTest::keyClicks(&e, line);
            }
        });
    };
    // ab starts at position 2: one for x and one for the break, although text() shows the break as
    // the two characters CR LF.
    QTest::newRow("paragraph break: x⏎ab, ab at 2")
        << typed(u"x|ab"_s, false) << u"x\r\nab"_s << 2 << 2 << u"ab"_s;
    QTest::newRow("Shift+Enter line break: x↵ab, ab at 2")
        << typed(u"x|ab"_s, true) << u"x\r\nab"_s << 2 << 2 << u"ab"_s;
    QTest::newRow("selection across a break: b⏎c is 3 long")
        << typed(u"ab|cd"_s, false) << u"ab\r\ncd"_s << 1 << 3 << u"b\r\nc"_s;
    QTest::newRow("two breaks in a row")
        << typed(u"a||b"_s, false) << u"a\r\n\r\nb"_s << 3 << 1 << u"b"_s;
    // The emoji is a surrogate pair, so it takes two positions, one per UTF-16 unit.
    QTest::newRow("surrogate pair counts 2")
        << EditorAction([](RichEdit &e) { e.insertPlainText(u"😀ab"_s); }) << u"😀ab"_s << 2 << 2
        << u"ab"_s;
    QTest::newRow("no-break space is kept")
        << EditorAction([](RichEdit &e) { e.insertPlainText(u"a\u00A0b"_s); }) << u"a\u00A0b"_s << 1
        << 1 << u"\u00A0"_s;
    // A length that reaches past the end is cut off at the end: from position 1 in ab, only b is
    // selected.
    QTest::newRow("length past the end stops at the end")
        << typed(u"ab"_s, false) << u"ab"_s << 1 << 9 << u"b"_s;
}

void TestRichEdit::positionsCountEachLineBreakOnce()
{
    QFETCH(EditorAction, fill);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);

    RichEdit editor;
    fill(editor);
    QCOMPARE(editor.text(), text);

    editor.setSelStart(start);
    QCOMPARE(editor.selStart(), start);
    QCOMPARE(editor.selLength(), 0);
    editor.setSelLength(length);
    QCOMPARE(editor.selStart(), start);
    // The expected length counts each CR LF once: b CR LF c has 4 characters and a length of 3.
    QCOMPARE(editor.selLength(), int(selected.size() - selected.count(u"\r\n"_s)));
    editor.copy();
    // The clipboard's plain text ends its lines with LF, so they are turned into CR LF before the
    // comparison.
    QCOMPARE(QApplication::clipboard()->text().replace(u"\n"_s, u"\r\n"_s), selected);
}

// Where the keyboard goes while "abc" is selected in the editor, and which colours the editor
// then paints the selection in (none: not painted).
enum class SelectionShown { Active, Inactive, None };
Q_DECLARE_METATYPE(SelectionShown)

void TestRichEdit::selectionPaintedAsThePlatformDoes_data()
{
    QTest::addColumn<EditorAction>("moveFocus");
    QTest::addColumn<SelectionShown>("shown");

    // Both helpers find widgets by the object names that the test function gives them.
    const auto window = [](RichEdit &e) { return e.window(); };
    const auto otherWindow
        = [](RichEdit &e) { return e.window()->findChild<QWidget *>(u"otherWindow"_s); };
    QTest::newRow("the editor has the keyboard")
        << EditorAction([](RichEdit &e) { e.setFocus(); }) << SelectionShown::Active;
    QTest::newRow("another control of its window has it") << EditorAction([window](RichEdit &e) {
        window(e)->findChild<QLineEdit *>(u"other"_s)->setFocus();
    }) << SelectionShown::None;
    QTest::newRow("another window has it") << EditorAction([otherWindow](RichEdit &e) {
        otherWindow(e)->activateWindow();
        // On failure, QVERIFY returns from this lambda rather than from the test function, but the
        // failure is still recorded.
        QVERIFY(QTest::qWaitForWindowActive(otherWindow(e)));
    }) << SelectionShown::Inactive;
    QTest::newRow("another window has it, the focus moves inside the editor's")
        << EditorAction([window, otherWindow](RichEdit &e) {
               otherWindow(e)->activateWindow();
               // The row waits until the editor's window is really inactive before moving the
               // focus, so the focus change happens while another window holds the keyboard.
               QTRY_VERIFY(!e.window()->isActiveWindow());
               window(e)->findChild<QLineEdit *>(u"other"_s)->setFocus();
           })
        << SelectionShown::None;
    QTest::newRow("another window has it, the focus comes back to the editor")
        << EditorAction([window, otherWindow](RichEdit &e) {
               window(e)->findChild<QLineEdit *>(u"other"_s)->setFocus();
               otherWindow(e)->activateWindow();
               QTRY_VERIFY(!e.window()->isActiveWindow());
               e.setFocus();
           })
        << SelectionShown::Inactive;
}

void TestRichEdit::selectionPaintedAsThePlatformDoes()
{
    QFETCH(EditorAction, moveFocus);
    QFETCH(SelectionShown, shown);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    other->setObjectName(u"other"_s);
    auto *editor = new RichEdit(&window);
    layout->addWidget(other);
    layout->addWidget(editor);
    // The other window is the first's child only so that the rows can find it.
    auto *otherWindow = new QLineEdit(&window);
    otherWindow->setObjectName(u"otherWindow"_s);
    // The Qt::Window flag makes the line edit a top-level window of its own, despite its parent.
    otherWindow->setWindowFlags(Qt::Window);
    editor->setPlainText(u"abc"_s);
    editor->selectAll();
    window.show();
    otherWindow->show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());

    moveFocus(*editor);
    // Processing pending events delivers the focus and activation changes before the picture is
    // taken. The selection length check shows that the selection itself survived, so any change in
    // painting comes from the focus alone.
    QCoreApplication::processEvents();
    QCOMPARE(editor->selLength(), 3);

    const QImage picture = editor->viewport()->grab().toImage();
    // The search looks for an exact match of the colour, pixel by pixel across the whole viewport.
    const auto holds = [&picture](const QColor &colour) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    // A default-constructed QPalette holds the application's standard colours, which are what the
    // platform paints a selection in.
    const QPalette standard;
    const bool active = shown == SelectionShown::Active;
    const QColor highlight
        = standard.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    QCOMPARE(holds(highlight), shown != SelectionShown::None);
    // When no selection should be painted, the inactive highlight must be absent as well, so the
    // selection appears in neither colour.
    if (shown == SelectionShown::None)
        QVERIFY(!holds(standard.color(QPalette::Inactive, QPalette::Highlight)));
}

// Start and length are positions in which a break counts once. The source memo is small in 8
// points followed by 大 in 20 points, then mid in 12 points; RTF \fs gives sizes in half points, so
// \fs16 is 8 points.
void TestRichEdit::copyPutsRtfAndSizesSurviveAPaste_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qreal>>("sizes");

    QTest::newRow("whole memo: no break added")
        << 0 << 10 << u"small大\r\nmid"_s << QList<qreal> {8, 8, 8, 8, 8, 20, 12, 12, 12};
    // Positions 5 and 6 are 大 and the break after it. The paste keeps that break, but sizesOf
    // lists only 大, at 20 points.
    QTest::newRow("大⏎: the break it ends with is kept")
        << 5 << 2 << u"大\r\n"_s << QList<qreal> {20};
    QTest::newRow("ll大⏎m: sizes of both lines")
        << 3 << 5 << u"ll大\r\nm"_s << QList<qreal> {8, 8, 20, 12};
}

void TestRichEdit::copyPutsRtfAndSizesSurviveAPaste()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, text);
    QFETCH(QList<qreal>, sizes);

    RichEdit source;
    source.loadFromStream("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}"
                          "\\pard\\f0\\fs16 small\\fs40 \\'91\\'e5\\par\r\n\\fs24 mid\\par\r\n}");
    source.setSelStart(start);
    source.setSelLength(length);
    source.copy();

    const QMimeData *copied = QApplication::clipboard()->mimeData();
    // A copy offers RTF alongside the plain text; the pasting editor in this test reads it from
    // the global clipboard.
    QVERIFY(copied->formats().contains(u"text/rtf"_s));
    QVERIFY(copied->data(u"text/rtf"_s).startsWith("{\\rtf1"));
    QCOMPARE(copied->text().replace(u"\n"_s, u"\r\n"_s), text);

    RichEdit target;
    target.paste();
    QCOMPARE(target.text(), text);
    QCOMPARE(sizesOf(target), sizes);
}

void TestRichEdit::pasteTakesRtfFromAnotherProgram()
{
    // As a word processor puts it: RTF beside a plain text that differs, so we see which one
    // the editor took.
    auto *data = new QMimeData;
    // Per the expected result, \fs28 gives 14 points. After \b0 the first space only ends the
    // control word, so the pasted text is 日本, a space and text: 7 characters.
    data->setData(u"text/rtf"_s,
                  "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\froman\\fcharset128 "
                  "\\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\\viewkind4\\uc1\\pard\\f0\\fs28 "
                  "\\b \\'93\\'fa\\'96\\'7b\\b0  text\\par\r\n}");
    data->setText(u"plain"_s);
    QApplication::clipboard()->setMimeData(data);

    RichEdit editor;
    editor.paste();
    // A pasted selection keeps the paragraph break that ends it.
    QCOMPARE(editor.text(), u"日本 text\r\n"_s);
    QCOMPARE(sizesOf(editor), QList<qreal>(7, 14.0));
    QTextCursor cursor(editor.document());
    // A cursor's charFormat() is that of the character before it: position 1 checks 日, which is
    // bold, and position 4 checks t, which is not.
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    cursor.setPosition(4);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    QVERIFY(editor.modified());
}

void TestRichEdit::pasteKeepsOnlyWhatAMemoHolds_data()
{
    QTest::addColumn<QString>("html"); // null: the clipboard has only the text
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("boldAt"); // a character that stays bold, -1 for none

    // Each row's plain text differs from its HTML, so the expected result shows that the HTML was
    // used.
    QTest::newRow("table: cells by tabs, rows by line breaks")
        << u"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"_s
        << u"a b c d"_s << u"a\tb\r\nc\td"_s << -1;
    QTest::newRow("text around a table")
        << u"<p>top</p><table><tr><td>a</td><td>b</td></tr></table><p>bottom</p>"_s << u"x"_s
        << u"top\r\na\tb\r\nbottom"_s << -1;
    // The merged cell leaves an empty second cell, hence the tab after wide; the two paragraphs of
    // one cell are joined by a space.
    QTest::newRow("merged cell and a cell of two paragraphs")
        << u"<table><tr><td colspan=2>wide</td></tr><tr><td><p>x</p><p>y</p></td><td>z</td></tr>"
           "</table>"_s
        << u"x"_s << u"wide\t\r\nx y\tz"_s << -1;
    QTest::newRow("nested list: one item a line")
        << u"<ul><li>one</li><li>two<ul><li>inner</li></ul></li></ul><ol><li>three</li></ol>"_s
        << u"x"_s << u"one\r\ntwo\r\ninner\r\nthree"_s << -1;
    // The spaces on either side of an image stay, giving two spaces in a row, while a paragraph
    // that held only an image adds no empty line.
    QTest::newRow("images left out, a line of only an image too")
        << u"<p>before <img src=\"x.png\"> after</p><p><img src=\"y.png\"></p><p>end</p>"_s
        << u"x"_s << u"before  after\r\nend"_s << -1;
    // As Chromium puts a copied table on the clipboard.
    QTest::newRow("browser: meta charset, table with bold header")
        << u"<meta charset='utf-8'><table style=\"border-collapse: collapse;\"><tbody><tr>"
           "<td><b>名前</b></td><td>値</td></tr><tr><td>x</td><td>1</td></tr></tbody></table>"_s
        << u"名前\t値\nx\t1"_s << u"名前\t値\r\nx\t1"_s << 0;
    // As Firefox puts a selection on the clipboard.
    QTest::newRow("browser: fragment markers, a link and a list")
        << u"<html><body>\n<!--StartFragment--><p>Hello <b>world</b> <a href=\"https://example."
           "org/\">link</a></p><ul><li>a</li><li>b</li></ul><!--EndFragment-->\n</body>\n"
           "</html>"_s
        << u"x"_s << u"Hello world link\r\na\r\nb"_s << 6;
    // With the HTML null, only text is put on the clipboard; U+FFFC, U+FDD0 and U+FDD1 must be
    // dropped from it.
    QTest::newRow("plain text: object characters left out")
        << QString() << u"a\uFFFCb\uFDD0c\uFDD1d"_s << u"abcd"_s << -1;
}

void TestRichEdit::pasteKeepsOnlyWhatAMemoHolds()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QFETCH(QString, expected);
    QFETCH(int, boldAt);

    auto *data = new QMimeData;
    if (!html.isNull())
        data->setHtml(html);
    data->setText(plain);
    QApplication::clipboard()->setMimeData(data);

    RichEdit editor;
    editor.paste();

    QCOMPARE(editor.text(), expected);
    const QString raw = editor.document()->toRawText();
    for (const QChar object : {QChar(0xFFFC), QChar(0xFDD0), QChar(0xFDD1)})
        QVERIFY2(!raw.contains(object), qPrintable(QString::number(object.unicode(), 16)));
    // No tables, which would appear as child frames, and no lists remain after a paste.
    QVERIFY(editor.document()->rootFrame()->childFrames().isEmpty());
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        QVERIFY(!block.textList());
    if (boldAt >= 0) {
        QTextCursor cursor(editor.document());
        // boldAt + 1 puts the cursor just after that character; for example, boldAt 6 checks the w
        // of world.
        cursor.setPosition(boldAt + 1);
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    }

    // Saved and read back, the memo has the same text.
    RichEdit reloaded;
    // fileBytes() feeds a fresh editor, so the pasted text must survive a save and a reload.
    reloaded.loadFromStream(editor.fileBytes());
    QCOMPARE(reloaded.text(), expected);
}

void TestRichEdit::frameWholeAtEveryScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("100%") << 1.0;
    QTest::newRow("125%") << 1.25;
    QTest::newRow("150%") << 1.5;
    QTest::newRow("200%") << 2.0;
}

// Each side of the frame shows its line, at least one device pixel of it and as many as the
// scale gives a logical pixel, where the viewport doesn't cover it.
void TestRichEdit::frameWholeAtEveryScale()
{
    QFETCH(qreal, scale);
    RichEdit editor;
    editor.resize(513, 442);
    editor.setPlainText(u"text"_s);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // The image is sized in device pixels, and its device pixel ratio makes render() paint in
    // logical pixels at the given scale.
    QImage image((QSizeF(editor.size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    // The black fill makes any pixel that render() left unpainted show up against the frame and
    // the page.
    image.fill(Qt::black);
    editor.render(&image);

    const QRgb line = editor.frameColor().rgb();
    // The line is one device pixel thick at 100%, 125% and 150%, and two at 200%.
    const int thickness = qMax(1, int(scale));
    const int midX = image.width() / 2;
    const int midY = image.height() / 2;
    for (int i = 0; i < thickness; ++i) {
        QCOMPARE(image.pixel(midX, i), line);
        QCOMPARE(image.pixel(midX, image.height() - 1 - i), line);
        QCOMPARE(image.pixel(i, midY), line);
        QCOMPARE(image.pixel(image.width() - 1 - i, midY), line);
    }
    // Inside the line, the page.
    QCOMPARE(image.pixel(midX, int(scale * 2) + 1), editor.palette().color(QPalette::Base).rgb());
}

// The editor brings its own accessible interface, with no window around it to install any,
// and an editor of a class derived from it gets the same.
void TestRichEdit::screenReaderGetsTheEditorsInterface()
{
    RichEdit editor;
    DerivedEditor derived;
    QTextEdit plain;
    // The dynamic_cast succeeds only when the interface returned is the editor's own type.
    QVERIFY(dynamic_cast<TextEditAccessible *>(QAccessible::queryAccessibleInterface(&editor)));
    QVERIFY(dynamic_cast<TextEditAccessible *>(QAccessible::queryAccessibleInterface(&derived)));
    // Qt's own text edits keep Qt's interface.
    QAccessibleInterface *plainAccessible = QAccessible::queryAccessibleInterface(&plain);
    QVERIFY(plainAccessible);
    QVERIFY(!dynamic_cast<TextEditAccessible *>(plainAccessible));
}

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
