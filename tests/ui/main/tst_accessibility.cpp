/*
 * Checks what a screen reader gets from the program's windows and text fields through Qt's
 * accessibility interfaces. Each test starts the windows on a fresh ProgramFolder and queries a
 * widget's QAccessibleInterface. Window roles and names are checked first. Then every boundary
 * query on the line edits and the editor is compared with AccessibleTextItems, which serves as the
 * reference, and line and paragraph queries are checked across the line breaks of a multi-line
 * editor. The last tests cover selection and caret sync, edits with undo and read-only mode, and
 * the reported character attributes.
 */
#include "platform/richedit/RichEdit.h"
#include "platform/accessibility/AccessibleTextItems.h"
#include "tests/support/ProgramWindows.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>

using namespace Qt::Literals::StringLiterals;
using Item = AccessibleTextItems::Item;

// Lets Item be a column type in the data tables and be read back with QFETCH.
Q_DECLARE_METATYPE(Item)

namespace {

// The five boundary kinds each text query is asked with; NoBoundary is not among them.
constexpr QAccessible::TextBoundaryType boundaryTypes[] = {
    QAccessible::CharBoundary, QAccessible::WordBoundary,      QAccessible::SentenceBoundary,
    QAccessible::LineBoundary, QAccessible::ParagraphBoundary,
};

// Kana alone, bracketed, a space after kana, Latin mixed with kanji, a full-stop sentence break, a
// surrogate-pair emoji and the empty text, so each boundary kind meets its edge cases.
const QStringList texts = {
    u"買い物"_s,       u"「買い物」"_s, u"あいう えお"_s, u"a買い物 memo"_s,
    u"メモ。次の文"_s, u"😀絵文字"_s,    QString(),
};

// One query's reply: the range it reported through its out-parameters and the text it returned.
struct Answer
{
    int start;
    int end;
    QString text;
};

} // namespace

// The windows and fields as a screen reader meets them.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void windowsAreFramesWithTheirCaptions();
    void textFieldsAnswerEveryQuery_data();
    void textFieldsAnswerEveryQuery();
    void editorParagraphs_data();
    void editorParagraphs();
    void editorOffsetsAreItsCursorPositions();
    void editorEditsAsTheUserDoes();
    void editorAttributes();
};

// The search window is shown so that both windows are asked while they are up. The fixed captions
// are compared as well, so the name check cannot pass on two empty titles.
void TestAccessibility::windowsAreFramesWithTheirCaptions()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    windows.search()->show();

    for (QWidget *window :
         {static_cast<QWidget *>(windows.main()), static_cast<QWidget *>(windows.search())}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), window->windowTitle());
    }
    QCOMPARE(windows.main()->windowTitle(), u"Pennroy"_s);
    QCOMPARE(windows.search()->windowTitle(), u"文字検索"_s);
}

// The row tag doubles as the field key that the test function compares against.
void TestAccessibility::textFieldsAnswerEveryQuery_data()
{
    QTest::addColumn<QString>("field");
    for (const char *field : {"title field", "search field", "editor"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

void TestAccessibility::textFieldsAnswerEveryQuery()
{
    QFETCH(QString, field);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    // Two line edits and the rich editor: the main window's title field, the search window's
    // field, and the memo editor for any other key.
    QWidget *widget = field == u"title field"_s ? static_cast<QWidget *>(windows.main()->Edit1)
        : field == u"search field"_s            ? static_cast<QWidget *>(windows.search()->Edit1)
                                                : static_cast<QWidget *>(windows.main()->RichEdit1);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QAccessibleTextInterface *textInterface = accessible->textInterface();
    QVERIFY(textInterface);

    for (const QString &text : texts) {
        // Only the line edits are QLineEdit; the editor takes its text through setPlainText.
        if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
            lineEdit->setText(text);
        else
            windows.main()->RichEdit1->setPlainText(text);
        const int length = textInterface->characterCount();
        // The count is in UTF-16 units, like QString::size(): 😀絵文字 gives 5 because the emoji is a
        // surrogate pair.
        QCOMPARE(length, int(text.size()));
        // The caret in the text's middle, where -2 and offset 0 differ.
        const int caret = length / 2;
        textInterface->setCursorPosition(caret);
        QCOMPARE(textInterface->cursorPosition(), caret);
        // Every query at every offset and at the caret answers at once.
        QElapsedTimer clock;
        clock.start();
        for (const auto type : boundaryTypes) {
            // Runs from -2 (the caret) through -1 and every valid offset to one past the end; for
            // length 5 that is offsets -2..6, so nine offsets, five types and three queries give
            // 135 calls.
            for (int offset = -2; offset <= length + 1; ++offset) {
                // The query is passed in as a member-function pointer so the three queries share
                // one call. start and end are zeroed first, so a query that leaves them untouched
                // reads as 0..0.
                const auto ask = [&](auto query) {
                    Answer answer {0, 0, {}};
                    answer.text = (textInterface->*query)(offset, type, &answer.start, &answer.end);
                    return answer;
                };
                const Answer at = ask(&QAccessibleTextInterface::textAtOffset);
                const Answer before = ask(&QAccessibleTextInterface::textBeforeOffset);
                const Answer after = ask(&QAccessibleTextInterface::textAfterOffset);
                // Names the text, offset, boundary and all three reported ranges, so a failure
                // shows every reply at once.
                const QString where = u"%1 at %2, boundary %3: at %4..%5, before %6..%7, after "
                                      u"%8..%9"_s.arg(text)
                                          .arg(offset)
                                          .arg(int(type))
                                          .arg(at.start)
                                          .arg(at.end)
                                          .arg(before.start)
                                          .arg(before.end)
                                          .arg(after.start)
                                          .arg(after.end);
                // The text's own pieces, as AccessibleTextItems finds them in a one-line
                // text; -2 is the caret. Qt's editor failed this: a space after kana counted
                // to the word before it, the first and last items came back as the ones
                // before and after themselves, -2 wasn't the caret.
                const int position = offset == -2 ? caret : offset;
                const Item expectedAt = AccessibleTextItems::at(text, position, type);
                const Item expectedBefore = AccessibleTextItems::before(text, position, type);
                const Item expectedAfter = AccessibleTextItems::after(text, position, type);
                QVERIFY2((Item {at.start, at.end}) == expectedAt, qPrintable(where));
                QVERIFY2((Item {before.start, before.end}) == expectedBefore, qPrintable(where));
                QVERIFY2((Item {after.start, after.end}) == expectedAfter, qPrintable(where));
                // The returned text must be exactly the reported range; a negative start means no
                // item, where only an empty string is accepted.
                for (const Answer &answer : {at, before, after}) {
                    QCOMPARE(answer.text,
                             answer.start < 0 ? QString()
                                              : text.mid(answer.start, answer.end - answer.start));
                }
            }
        }
        // The time bound covers all queries for one text, so a slow query shows up as a failure
        // rather than a hang.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
}

// Each row gives a boundary, an offset and the at, before and after ranges expected in the
// three-line text that editorParagraphs loads.
void TestAccessibility::editorParagraphs_data()
{
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Item>("at");
    QTest::addColumn<Item>("before");
    QTest::addColumn<Item>("after");

    // In 買い物\nメモ\n次の文 (the '\n' at 3 and 6), a line and a paragraph end behind their
    // '\n'.
    for (const int boundary :
         {int(QAccessible::LineBoundary), int(QAccessible::ParagraphBoundary)}) {
        // The kind name is prefixed to each row tag so the line and paragraph rows stay distinct.
        const QByteArray kind = boundary == QAccessible::LineBoundary ? "line" : "paragraph";
        QTest::newRow((kind + ", the first").constData())
            << boundary << 1 << Item {0, 4} << Item {0, 0} << Item {4, 7};
        QTest::newRow((kind + ", at its '\\n'").constData())
            << boundary << 3 << Item {0, 4} << Item {0, 0} << Item {4, 7};
        QTest::newRow((kind + ", the middle").constData())
            << boundary << 4 << Item {4, 7} << Item {0, 4} << Item {7, 10};
        // The last line ends at 10 without a '\n'; the item after it is the empty range 10..10.
        QTest::newRow((kind + ", the last").constData())
            << boundary << 9 << Item {7, 10} << Item {4, 7} << Item {10, 10};
        QTest::newRow((kind + ", the end").constData())
            << boundary << 10 << Item {10, 10} << Item {4, 7} << Item {10, 10};
        // -1 answers exactly like offset 10, the end of the text.
        QTest::newRow((kind + ", -1 is the end").constData())
            << boundary << -1 << Item {10, 10} << Item {4, 7} << Item {10, 10};
        // The test puts the caret at 5, inside メモ, so -2 answers like offset 4.
        QTest::newRow((kind + ", -2 is the caret (5)").constData())
            << boundary << -2 << Item {4, 7} << Item {0, 4} << Item {7, 10};
    }
    // As a character, the '\n' is a one-unit item 3..4 of its own; at the caret 5 the item is
    // 5..6.
    const int character = QAccessible::CharBoundary;
    QTest::newRow("character, the '\\n'")
        << character << 3 << Item {3, 4} << Item {2, 3} << Item {4, 5};
    QTest::newRow("character, -2 is the caret (5)")
        << character << -2 << Item {5, 6} << Item {4, 5} << Item {6, 7};
}

void TestAccessibility::editorParagraphs()
{
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(Item, at);
    QFETCH(Item, before);
    QFETCH(Item, after);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    RichEdit *editor = windows.main()->RichEdit1;
    const QString text = u"買い物\nメモ\n次の文"_s;
    editor->setPlainText(text);
    QAccessibleTextInterface *textInterface
        = QAccessible::queryAccessibleInterface(editor)->textInterface();
    QVERIFY(textInterface);
    // Position 5 lies within the second line (4..7), which gives the -2 rows their expected
    // answers.
    textInterface->setCursorPosition(5);

    const auto type = QAccessible::TextBoundaryType(boundary);
    int start = 0;
    int end = 0;
    // Pairs each query's member pointer with its expected range from the row, so one loop checks
    // all three.
    const struct
    {
        QString (QAccessibleTextInterface::*query)(int, QAccessible::TextBoundaryType, int *,
                                                   int *) const;
        Item expected;
    } queries[] = {
        {&QAccessibleTextInterface::textAtOffset, at},
        {&QAccessibleTextInterface::textBeforeOffset, before},
        {&QAccessibleTextInterface::textAfterOffset, after},
    };
    for (const auto &query : queries) {
        // start and end carry over from the previous query; each call has to set them itself.
        const QString piece = (textInterface->*query.query)(offset, type, &start, &end);
        QCOMPARE((Item {start, end}), query.expected);
        QCOMPARE(piece, text.mid(start, end - start));
    }
}

// Offsets in the interface must be plain cursor positions in the editor: 買い物\nメモ\n😀絵 counts
// 3+1+2+1+2 = 10, with the emoji as two units.
void TestAccessibility::editorOffsetsAreItsCursorPositions()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    RichEdit *editor = windows.main()->RichEdit1;
    editor->setPlainText(u"買い物\nメモ\n😀絵"_s);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(editor);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().multiLine);
    QVERIFY(accessible->state().editable);
    QVERIFY(accessible->state().focusable);
    QCOMPARE(accessible->text(QAccessible::Value), u"買い物\nメモ\n😀絵"_s);
    QAccessibleTextInterface *textInterface = accessible->textInterface();
    QVERIFY(textInterface);
    QVERIFY(accessible->editableTextInterface());
    QCOMPARE(textInterface->characterCount(), 10);

    // A selection set through the interface is the editor's, and the other way round.
    textInterface->setSelection(0, 4, 6);
    QCOMPARE(editor->textCursor().selectedText(), u"メモ"_s);
    QCOMPARE(textInterface->text(4, 6), u"メモ"_s);
    // A selection of 3 from 7 covers 😀 (two units) and 絵, up to the end at 10.
    editor->setSelStart(7);
    editor->setSelLength(3);
    int start = 0;
    int end = 0;
    QCOMPARE(textInterface->selectionCount(), 1);
    textInterface->selection(0, &start, &end);
    QCOMPARE((Item {start, end}), (Item {7, 10}));
    QCOMPARE(textInterface->text(start, end), u"😀絵"_s);
    // After removal, addSelection must again reach the editor's own cursor.
    textInterface->removeSelection(0);
    QCOMPARE(textInterface->selectionCount(), 0);
    textInterface->addSelection(0, 3);
    QCOMPARE(editor->textCursor().selectedText(), u"買い物"_s);

    // The caret, its place on the screen and back.
    textInterface->setCursorPosition(5);
    QCOMPARE(editor->textCursor().position(), 5);
    QCOMPARE(textInterface->cursorPosition(), 5);
    const QRect rect = textInterface->characterRect(5);
    QVERIFY(rect.isValid());
    // A point one pixel inside the left edge of character 5, at half its height, has to map back
    // to offset 5.
    QCOMPARE(textInterface->offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), 5);
}

// Edits made through the editable interface must act like typing: they set the modified flag, each
// one undoes separately, and read-only mode blocks them.
void TestAccessibility::editorEditsAsTheUserDoes()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    RichEdit *editor = windows.main()->RichEdit1;
    editor->setPlainText(u"買い物\nメモ"_s);
    // Cleared so that the check after insertText shows it was the insertion that set the flag.
    editor->setModified(false);
    const QString loaded = editor->toPlainText();
    QAccessibleEditableTextInterface *editable
        = QAccessible::queryAccessibleInterface(editor)->editableTextInterface();
    QVERIFY(editable);

    editable->insertText(3, u"と"_s);
    QCOMPARE(editor->toPlainText(), u"買い物と\nメモ"_s);
    QVERIFY(editor->modified());
    // After と is inserted, メモ sits at 5..7 (買い物と plus '\n' is 5 units), which ノート replaces.
    editable->replaceText(5, 7, u"ノート"_s);
    QCOMPARE(editor->toPlainText(), u"買い物と\nノート"_s);
    editable->deleteText(0, 1);
    QCOMPARE(editor->toPlainText(), u"い物と\nノート"_s);
    // Each edit is one step of the editor's undo.
    editor->undo();
    editor->undo();
    editor->undo();
    QCOMPARE(editor->toPlainText(), loaded);

    // Read-only, the editor takes no edit.
    editor->setReadOnly(true);
    editable->insertText(0, u"x"_s);
    QCOMPARE(editor->toPlainText(), loaded);
}

void TestAccessibility::editorAttributes()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    RichEdit *editor = windows.main()->RichEdit1;
    editor->setPlainText(u"買い物メモ"_s);
    QTextCursor cursor(editor->document());
    // Positions 3..5 select メモ, so the formatted run is exactly 3..5.
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontFamilies({u"Noto Sans CJK JP"_s});
    format.setFontPointSize(14);
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    format.setFontUnderline(true);
    format.setForeground(QColor(255, 0, 0));
    cursor.mergeCharFormat(format);

    QAccessibleTextInterface *textInterface
        = QAccessible::queryAccessibleInterface(editor)->textInterface();
    QVERIFY(textInterface);
    int start = 0;
    int end = 0;
    // Offset 4 lies inside the formatted run, and the reported range has to span the whole run,
    // not just one character.
    const QString attributes = textInterface->attributes(4, &start, &end);
    QCOMPARE((Item {start, end}), (Item {3, 5}));
    for (const QString &pair :
         {u"font-family:\"Noto Sans CJK JP\";"_s, u"font-size:14pt;"_s, u"font-weight:bold;"_s,
          u"font-style:italic;"_s, u"text-underline-style:solid;"_s, u"color:rgb(255,0,0);"_s})
        QVERIFY2(attributes.contains(pair), qPrintable(attributes));
    // Offset 1 is in the plain run 0..3; it states normal weight and style outright but leaves out
    // any underline key.
    const QString plain = textInterface->attributes(1, &start, &end);
    QCOMPARE((Item {start, end}), (Item {0, 3}));
    QVERIFY2(plain.contains(u"font-weight:normal;"_s), qPrintable(plain));
    QVERIFY2(plain.contains(u"font-style:normal;"_s), qPrintable(plain));
    QVERIFY2(!plain.contains(u"text-underline-style"_s), qPrintable(plain));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
