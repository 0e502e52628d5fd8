/*
 * Drives the program's real main window through its editing commands: undo, redo, cut, copy,
 * paste, copy-all, character size, the character count, the search window and pasting into
 * one-line fields. It also opens the version box. Each test writes its own ProgramFolder, starts
 * ProgramWindows on it and acts on TForm6 through menu actions, buttons or keys. It then compares
 * the editor's text, Modified flag, selection, scroll position and character sizes, and the
 * clipboard. Any box a command shows is scripted with expect before the command runs, and
 * dialogs.verify checks what was shown against that script.
 */
#include "platform/richedit/RichEdit.h"
#include "tests/support/EditorSizes.h"
#include "tests/support/ProgramWindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using Kind = ScriptedDialogs::Kind;

using FormAction = std::function<void(TForm6 &)>;
// Registers the std::function alias with the meta-type system, so QTest can use it as a column
// type and QFETCH can read it back.
Q_DECLARE_METATYPE(FormAction)

namespace {

// The memo "abcdef" as the Windows rich edit control writes it.
const QByteArray memo
    = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}"
      "\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 abcdef\\par\r\n}\r\n";

// The program with the one memo "m" loaded at start-up.
void startWithMemo(const ProgramFolder &folder, ProgramWindows &windows)
{
    // Both files are written before start, which loads them; the list holds one title per
    // CRLF-ended line, so "m" is the only memo.
    folder.write(u"list"_s, "m\r\n");
    folder.write(u"memo/m"_s, memo);
    windows.start();
}

// The selection is given as a start and a length; a length of 0 only moves the caret to start, as
// characterSizeReachesEmptyParagraphs relies on.
void select(TForm6 &f, int start, int length)
{
    f.RichEdit1->setSelStart(start);
    f.RichEdit1->setSelLength(length);
}

// Focus comes first so the key clicks reach the editor; they go in at the caret, which after start
// sits before "abcdef" (so "x" gives "xabcdef").
void type(TForm6 &f, const QString &keys)
{
    f.RichEdit1->setFocus();
    QTest::keyClicks(f.RichEdit1, keys);
}

} // namespace

// No state is shared between slots: each builds its own folder and windows, so rows can't leak
// memos or boxes into each other.
class TestEditingCommands : public QObject
{
    Q_OBJECT

private slots:
    void editorCommands_data();
    void editorCommands();
    void copyAllSelectsAndCopiesEverything_data();
    void copyAllSelectsAndCopiesEverything();
    void characterSizeSetsTheWholeMemo_data();
    void characterSizeSetsTheWholeMemo();
    void characterSizeReachesEmptyParagraphs_data();
    void characterSizeReachesEmptyParagraphs();
    void countCommand_data();
    void countCommand();
    void searchCommandShowsTheWindowAndKeepsItsState();
    void oneLineFieldsKeepTheFirstLineOfAPaste_data();
    void oneLineFieldsKeepTheFirstLineOfAPaste();
    void versionBox();
};

void TestEditingCommands::editorCommands_data()
{
    QTest::addColumn<FormAction>("prepare");
    QTest::addColumn<FormAction>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modified");
    // "-" in this column means the clipboard must be left as prepare left it.
    QTest::addColumn<QString>("clipboard");

    const FormAction undo = [](TForm6 &f) { f.N14->trigger(); };
    const FormAction redo = [](TForm6 &f) { f.N15->trigger(); };
    const FormAction none = [](TForm6 &) {};
    // Typing "x" and undoing it gives back the text as loaded, yet the flag stays set: undo
    // doesn't clear Modified.
    QTest::newRow("undo back to the saved text keeps Modified")
        << FormAction([](TForm6 &f) { type(f, u"x"_s); }) << undo << u"abcdef"_s << true << u"-"_s;
    // Modified is cleared by hand after typing, so only the undo itself can set it again.
    QTest::newRow("undo sets Modified") << FormAction([](TForm6 &f) {
        type(f, u"x"_s);
        f.RichEdit1->setModified(false);
    }) << undo << u"abcdef"_s << true << u"-"_s;
    QTest::newRow("redo sets Modified") << FormAction([](TForm6 &f) {
        type(f, u"x"_s);
        f.N14->trigger();
        f.RichEdit1->setModified(false);
    }) << redo << u"xabcdef"_s << true << u"-"_s;
    // A fresh load has nothing to undo or redo, so the text stays "abcdef" and the flag stays
    // clear.
    QTest::newRow("undo with an empty history: nothing")
        << none << undo << u"abcdef"_s << false << u"-"_s;
    QTest::newRow("redo with nothing undone: nothing")
        << none << redo << u"abcdef"_s << false << u"-"_s;
    QTest::newRow("cut moves the selection to the clipboard")
        << FormAction([](TForm6 &f) { select(f, 1, 2); })
        << FormAction([](TForm6 &f) { f.N17->trigger(); }) << u"adef"_s << true << u"bc"_s;
    QTest::newRow("cut with nothing selected: nothing")
        << none << FormAction([](TForm6 &f) { f.N17->trigger(); }) << u"abcdef"_s << false
        << u"-"_s;
    // The clipboard is set inside prepare, so the snapshot taken after it is "貼"; the selection
    // "bc" at 1..2 is replaced, giving "a貼def".
    QTest::newRow("paste replaces the selection") << FormAction([](TForm6 &f) {
        QApplication::clipboard()->setText(u"貼"_s);
        select(f, 1, 2);
    }) << FormAction([](TForm6 &f) { f.N18->trigger(); })
                                                  << u"a貼def"_s << true << u"貼"_s;
    QTest::newRow("copy selection leaves the text")
        << FormAction([](TForm6 &f) { select(f, 2, 3); })
        << FormAction([](TForm6 &f) { f.Button6->click(); }) << u"abcdef"_s << false << u"cde"_s;
    // Focus is in the title field, yet Ctrl+C copies the editor's selection "ab", not the title
    // "m".
    QTest::newRow("Ctrl+C in the title field copies the editor's selection")
        << FormAction([](TForm6 &f) {
               select(f, 0, 2);
               f.Edit1->setFocus();
           })
        << FormAction([](TForm6 &f) { QTest::keyClick(f.Edit1, Qt::Key_C, Qt::ControlModifier); })
        << u"abcdef"_s << false << u"ab"_s;
    QTest::newRow("Ctrl+X with nothing selected: nothing") << none << FormAction([](TForm6 &f) {
        QTest::keyClick(f.RichEdit1, Qt::Key_X, Qt::ControlModifier);
    }) << u"abcdef"_s << false << u"-"_s;
}

void TestEditingCommands::editorCommands()
{
    QFETCH(FormAction, prepare);
    QFETCH(FormAction, command);
    QFETCH(QString, text);
    QFETCH(bool, modified);
    QFETCH(QString, clipboard);

    ProgramFolder folder;
    ProgramWindows w(folder);
    startWithMemo(folder, w);
    TForm6 &f = *w.main();
    // A known clipboard value is set before prepare, so rows expecting no change have a fixed
    // value to compare against.
    QApplication::clipboard()->setText(u"-"_s);
    prepare(f);
    const QString clipboardBefore = QApplication::clipboard()->text();

    command(f);

    QCOMPARE(f.RichEdit1->text(), text);
    QCOMPARE(f.RichEdit1->modified(), modified);
    // Taken after prepare, the snapshot lets the paste row's own clipboard text count as
    // "unchanged".
    QCOMPARE(QApplication::clipboard()->text(), clipboard == u"-"_s ? clipboardBefore : clipboard);
    // No command may touch the title field.
    QCOMPARE(f.Edit1->text(), u"m"_s);
    QVERIFY(w.dialogs.verify()); // no command here shows a box
}

void TestEditingCommands::copyAllSelectsAndCopiesEverything_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("copied");

    QTest::newRow("a memo") << false << u"abcdef"_s;
    QTest::newRow("an empty editor still says so") << true << u"-"_s;
}

void TestEditingCommands::copyAllSelectsAndCopiesEverything()
{
    QFETCH(bool, empty);
    QFETCH(QString, copied);

    ProgramFolder folder;
    ProgramWindows w(folder);
    startWithMemo(folder, w);
    TForm6 &f = *w.main();
    if (empty)
        f.RichEdit1->clearMemo();
    select(f, 1, 1);
    QApplication::clipboard()->setText(u"-"_s);

    // The box is scripted before the click, because Button2 shows it while it runs.
    w.dialogs.expect(Kind::Information, u"コピーしました"_s);
    f.Button2->click();
    QVERIFY(w.dialogs.verify());
    // For an empty editor the clipboard keeps "-", though the box still says it copied.
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(f.RichEdit1->selStart(), 0);
    // Everything is selected from 0: six characters for "abcdef", none for an empty editor.
    QCOMPARE(f.RichEdit1->selLength(), empty ? 0 : 6);
    QVERIFY(!f.RichEdit1->modified());
}

void TestEditingCommands::characterSizeSetsTheWholeMemo_data()
{
    QTest::addColumn<FormAction>("command");
    QTest::addColumn<qreal>("points");

    QTest::newRow("8pt") << FormAction([](TForm6 &f) { f.N8pt1->trigger(); }) << 8.0;
    QTest::newRow("9ot") << FormAction([](TForm6 &f) { f.N9ot1->trigger(); }) << 9.0;
    QTest::newRow("10pt（デフォルト）")
        << FormAction([](TForm6 &f) { f.N10pt1->trigger(); }) << 10.0;
    QTest::newRow("11pt") << FormAction([](TForm6 &f) { f.N11pt1->trigger(); }) << 11.0;
    QTest::newRow("12pt") << FormAction([](TForm6 &f) { f.N12pt1->trigger(); }) << 12.0;
}

void TestEditingCommands::characterSizeSetsTheWholeMemo()
{
    QFETCH(FormAction, command);
    QFETCH(qreal, points);

    ProgramFolder folder;
    ProgramWindows w(folder);
    startWithMemo(folder, w);
    TForm6 &f = *w.main();
    // A memo long enough to scroll, in mixed sizes, scrolled to its end, part of it selected.
    f.RichEdit1->moveCursor(QTextCursor::End);
    for (int line = 0; line < 60; ++line)
        f.RichEdit1->insertPlainText(u"\nline"_s);
    select(f, 1, 3);
    f.RichEdit1->setSelectionSize(20);
    f.RichEdit1->moveCursor(QTextCursor::End);
    f.RichEdit1->ensureCursorVisible();
    QVERIFY(f.RichEdit1->verticalScrollBar()->value() > 0);
    // Modified is cleared so only the command can set it, and the selection at 2..4 is one the
    // command must collapse.
    f.RichEdit1->setModified(false);
    select(f, 2, 4);

    command(f);

    const QList<qreal> sizes = characterSizesOf(f.RichEdit1);
    // Every character's size is compared with a list of the same length holding only the chosen
    // size.
    QCOMPARE(sizes, QList<qreal>(sizes.size(), points));
    QCOMPARE(f.RichEdit1->selStart(), 0);
    QCOMPARE(f.RichEdit1->selLength(), 0);
    // Scrolled back to the top: the first line in view, at most the margin above it hidden.
    QVERIFY(f.RichEdit1->viewport()->rect().contains(f.RichEdit1->cursorRect()));
    QVERIFY(f.RichEdit1->verticalScrollBar()->value() <= f.RichEdit1->document()->documentMargin());
    QVERIFY(f.RichEdit1->modified());
    QVERIFY(w.dialogs.verify());
}

void TestEditingCommands::characterSizeReachesEmptyParagraphs_data()
{
    // In "\nabc\n\ndef": 0 is the empty first paragraph, 4 is the end of "abc", 5 is the empty
    // middle paragraph and 9 is the end.
    QTest::addColumn<int>("position"); // where the user types after the command, -1: the caret

    // The memo: an empty paragraph, "abc", an empty paragraph, "def".
    QTest::newRow("the caret, in the empty first paragraph") << -1;
    QTest::newRow("the empty first paragraph, caret moved there") << 0;
    QTest::newRow("an empty paragraph in the middle") << 5;
    QTest::newRow("the end of a paragraph with text") << 4;
    QTest::newRow("the end of the memo") << 9;
}

void TestEditingCommands::characterSizeReachesEmptyParagraphs()
{
    QFETCH(int, position);

    ProgramFolder folder;
    ProgramWindows w(folder);
    w.start();
    TForm6 &f = *w.main();
    f.RichEdit1->setFocus();
    f.RichEdit1->insertPlainText(u"\nabc\n\ndef"_s);

    // The size is set after the text is in; the "X" typed afterwards must also come out at 12, so
    // empty paragraphs and the caret's format must have been reached.
    f.N12pt1->trigger();
    if (position >= 0)
        select(f, position, 0);
    type(f, u"X"_s);

    const QList<qreal> sizes = characterSizesOf(f.RichEdit1);
    QCOMPARE(sizes, QList<qreal>(sizes.size(), 12.0));
    // Exactly one "X" ensures the select-then-type step inserted text once.
    QCOMPARE(f.RichEdit1->text().count(u'X'), 1);
}

void TestEditingCommands::countCommand_data()
{
    QTest::addColumn<FormAction>("fill");
    QTest::addColumn<QString>("box");

    // "⏎" is sent as Return and "↵" as Shift+Return; any other character is inserted as plain text
    // one at a time.
    auto typed = [](const QString &keys) {
        return FormAction([=](TForm6 &f) {
            for (const QChar c : keys) {
                if (c == u'⏎')
                    QTest::keyClick(f.RichEdit1, Qt::Key_Return);
                else if (c == u'↵')
                    QTest::keyClick(f.RichEdit1, Qt::Key_Return, Qt::ShiftModifier);
                else
                    f.RichEdit1->insertPlainText(c);
            }
        });
    };
    // Three kana plus "ab" make 5; the paragraph break isn't counted.
    QTest::newRow("あいう⏎ab → 5") << typed(u"あいう⏎ab"_s) << u"5文字です"_s;
    QTest::newRow("only line breaks → 0") << typed(u"⏎⏎⏎"_s) << u"0文字です"_s;
    QTest::newRow("one tab → 1") << typed(u"\t"_s) << u"1文字です"_s;
    // The emoji is one surrogate pair, so it counts as two UTF-16 code units.
    QTest::newRow("a surrogate pair → 2") << typed(u"😀"_s) << u"2文字です"_s;
    QTest::newRow("empty → 0") << typed(QString()) << u"0文字です"_s;
    QTest::newRow("a Shift+Enter line break counts 0") << typed(u"a↵b"_s) << u"2文字です"_s;
    // "a", the no-break space and "b" count as 3, so the space is counted like a letter.
    QTest::newRow("a no-break space counts 1") << typed(u"a\u00A0b"_s) << u"3文字です"_s;
    QTest::newRow("ten thousand, no separators")
        << FormAction([](TForm6 &f) { f.RichEdit1->insertPlainText(QString(10000, u'x')); })
        << u"10000文字です"_s;
}

void TestEditingCommands::countCommand()
{
    QFETCH(FormAction, fill);
    QFETCH(QString, box);

    ProgramFolder folder;
    ProgramWindows w(folder);
    w.start();
    TForm6 &f = *w.main();
    f.RichEdit1->setFocus();
    fill(f);

    // The expected count box is scripted before Button8 shows it.
    w.dialogs.expect(Kind::Information, box);
    f.Button8->click();
    QVERIFY(w.dialogs.verify());
}

void TestEditingCommands::searchCommandShowsTheWindowAndKeepsItsState()
{
    ProgramFolder folder;
    ProgramWindows w(folder);
    startWithMemo(folder, w);
    TForm6 &f = *w.main();
    TForm7 *search = w.search();
    QVERIFY(!search->isVisible());

    f.Button9->click();
    QVERIFY(search->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(search));
    // The search window's state is changed, including a disabled Button2, to show that showing it
    // again keeps every part of it.
    search->Edit1->setText(u"cd"_s);
    search->CheckBox1->setChecked(true);
    search->Button2->setEnabled(false);

    // Behind the main window, then Ctrl+F from the editor.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Ctrl+F from the editor must bring back the same search window, active and with its state
    // unchanged.
    QTest::keyClick(f.RichEdit1, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(search));
    QCOMPARE(search->Edit1->text(), u"cd"_s);
    QVERIFY(search->CheckBox1->isChecked());
    QVERIFY(!search->Button2->isEnabled());
    // The main window stays shown and enabled while the search window is up.
    QVERIFY(f.isVisible());
    QVERIFY(f.isEnabled());
    QVERIFY(w.dialogs.verify());
}

void TestEditingCommands::oneLineFieldsKeepTheFirstLineOfAPaste_data()
{
    QTest::addColumn<bool>("searchField");
    QTest::addColumn<bool>("byKey"); // Shift+Insert, else the context menu's paste
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected"); // the field held "xy", "x" selected or the caret at 1

    // Only the text before the first break (LF, CR LF, CR, U+2028 or U+2029) is kept: with "xy"
    // and the caret at 1, "ab\ncd" gives "xaby", and "\nab" adds nothing.
    const QList<std::tuple<const char *, QString, QString>> pastes {
        {"LF", u"ab\ncd"_s, u"xaby"_s},
        {"CR LF", u"ab\r\ncd\r\n"_s, u"xaby"_s},
        {"CR", u"ab\rcd"_s, u"xaby"_s},
        {"U+2028", u"ab\u2028cd"_s, u"xaby"_s},
        {"U+2029", u"ab\u2029cd"_s, u"xaby"_s},
        {"a break first: nothing", u"\nab"_s, u"xy"_s},
        {"one line: whole", u"a b"_s, u"xa by"_s},
    };
    // Every paste runs for both fields, and each field also gets a Shift+Insert row where "ab"
    // replaces the selected "x", giving "aby".
    for (const bool searchField : {false, true}) {
        for (const auto &[name, clipboard, expected] : pastes) {
            const QString field = searchField ? u"search field, "_s : u"title field, "_s;
            QTest::addRow("%s", qPrintable(field + QString::fromLatin1(name)))
                << searchField << false << clipboard << expected;
        }
        QTest::addRow("%s",
                      qPrintable((searchField ? u"search"_s : u"title"_s)
                                 + u" field, Shift+Insert over a selection"_s))
            << searchField << true << u"ab\ncd"_s << u"aby"_s;
    }
}

void TestEditingCommands::oneLineFieldsKeepTheFirstLineOfAPaste()
{
    QFETCH(bool, searchField);
    QFETCH(bool, byKey);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    ProgramFolder folder;
    ProgramWindows w(folder);
    w.start();
    // For the search field, the search window is shown and activated first so the field can take
    // focus.
    QLineEdit *field = searchField ? w.search()->Edit1 : w.main()->Edit1;
    if (searchField) {
        w.main()->Button9->click();
        QVERIFY(QTest::qWaitForWindowActive(w.search()));
    }
    field->setFocus();
    field->setText(u"xy"_s);
    QApplication::clipboard()->setText(clipboard);

    if (byKey) {
        field->setSelection(0, 1);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        field->setCursorPosition(1);
        field->paste();
    }

    QCOMPARE(field->text(), expected);
    // The caret ends just after the pasted text, before the final "y": 3 in "xaby", 2 in "aby", 1
    // in "xy".
    QCOMPARE(field->cursorPosition(), int(expected.size()) - 1);
    QVERIFY(w.dialogs.verify());
}

void TestEditingCommands::versionBox()
{
    ProgramFolder folder;
    ProgramWindows w(folder);
    w.start();
    // The version text is scripted as a question box; the checks below then read its caption and
    // buttons.
    w.dialogs.expect(Kind::Question, u"Pennroy / ver.1.5.1.0"_s);
    w.main()->N10->trigger();
    QVERIFY(w.dialogs.verify());
    // The last shown box is the one N10 opened, since start showed none that verify allowed.
    const ScriptedDialogs::Shown box = w.dialogs.shown().constLast();
    QCOMPARE(box.caption, u"情報"_s);
    QVERIFY(box.buttons == QList<DialogButton> {DialogButton::Ok});
}

QTEST_MAIN(TestEditingCommands)
#include "tst_editingcommands.moc"
