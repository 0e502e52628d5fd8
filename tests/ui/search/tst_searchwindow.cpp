/*
 * Drives the search window TForm7 against memos written into a temporary program folder, and
 * checks the selections, boxes and search state it leaves. Memos are built as RTF, as code page
 * 932 plain text or as UTF-8 with a byte order mark; writeProgram writes them with a list in the
 * same order, and breakMemos turns chosen memo files into folders after start-up so that later
 * reads fail. StepByStepSearch replays the all-memos walk by loading each memo into the editor in
 * turn. One test runs that model and the real buttons on two identical folders and compares
 * everything left behind through EndState. Other tests check layout, stepping within one memo,
 * widget change counts, the busy cursor and presses on the window frame.
 */
#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/richedit/RichEdit.h"
#include "platform/text/Cp932.h"
#include "platform/widgets/BusyScope.h"
#include "platform/widgets/HandlerGuard.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/ListBox.h"
#include "search/SearchPrimitives.h"
#include "tests/support/ProgramWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using Kind = ScriptedDialogs::Kind;
using namespace std::chrono_literals;

namespace {

// A memo of the test's program folder. A broken memo is readable at start-up and turned
// into a folder right after, so that reading it fails during a search.
struct Memo
{
    QString title;
    QByteArray bytes;
    // Read only by breakMemos and readError; the bytes are still written, so start-up reads the
    // memo normally.
    bool broken = false;
};
using Memos = QList<Memo>;

// A memo body as the Windows rich edit control writes it: code page 932 bytes as hex
// escapes, one \par per line break and one closing the text.
// Characters outside the code page go as \uN? with the unit as a signed number.
QByteArray rtf(const QString &text)
{
    QByteArray body;
    for (const QChar unit : text) {
        const char16_t u = unit.unicode();
        char bytes[2];
        const int length = u < 0x80 ? 0 : Cp932::encodeUnit(u, bytes);
        // Tested before the ASCII branch because a line break is itself below 0x80.
        if (u == u'\n')
            body += "\\par\r\n";
        else if (u == u'\\' || u == u'{' || u == u'}')
            body += '\\' + QByteArray(1, char(u));
        else if (u < 0x80)
            body += char(u);
        else if (length == 0)
            body += "\\u" + QByteArray::number(qint16(u)) + '?';
        else
            for (int k = 0; k < length; ++k)
                body += "\\'" + QByteArray::number(uchar(bytes[k]), 16).rightJustified(2, '0');
    }
    return "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil"
           "\\fcharset128 Tahoma;}}\r\n\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs20 "
        + body + "\\par\r\n}\r\n";
}

Memo memo(const QString &title, const QString &text)
{
    return {title, rtf(text)};
}
Memo plainMemo(const QString &title, const QString &text)
{
    // Raw code page 932 bytes with no RTF header.
    return {title, Cp932::encode(text)};
}
Memo utf8Memo(const QString &title, const QString &text)
{
    // The three bytes are the UTF-8 byte order mark.
    return {title, "\xEF\xBB\xBF" + text.toUtf8()};
}
Memo brokenMemo(const QString &title)
{
    // The content is valid, so start-up still reads it; only breakMemos makes it unreadable.
    return {title, rtf(u"壊れる前"_s), true};
}

// Titles go into the list in code page 932 with CRLF, in memo order; with no memos no list file is
// written at all.
void writeProgram(const ProgramFolder &folder, const Memos &memos)
{
    QByteArray list;
    for (const Memo &m : memos) {
        list += Cp932::encode(m.title) + "\r\n";
        folder.write(u"memo/"_s + m.title, m.bytes);
    }
    if (!memos.isEmpty())
        folder.write(u"list"_s, list);
}

void breakMemos(const ProgramFolder &folder, const Memos &memos)
{
    for (const Memo &m : memos) {
        if (m.broken) {
            QVERIFY(QFile::remove(folder.memoFile(m.title)));
            QVERIFY(QDir().mkpath(folder.memoFile(m.title)));
        }
    }
}

// The message the platform gives for the memo that can't be read.
QString readError(const ProgramFolder &folder, const Memos &memos)
{
    for (const Memo &m : memos) {
        if (!m.broken)
            continue;
        try {
            FileSystem::readWholeFile(folder.memoFile(m.title));
        } catch (const PlatformError &error) {
            return error.message();
        }
    }
    return {};
}

// The memo walk as the search window's steps read, loading every memo it passes into the
// editor. It keeps its own search state and works on the windows of another program folder
// holding the same memos.
class StepByStepSearch
{
public:
    StepByStepSearch(ProgramWindows &windows, const ProgramFolder &folder)
        : m_w(windows)
        , m_folder(folder)
    {
    }

    // i is the 1-based position of the current match (the selection starts at i − 1), counter
    // counts occurrences, and lc is the list row the walk is on; they mirror form->searchState().
    int i = 0, counter = 0, offset = 0, lc = 0;
    QString fn;

    // A step runs only while its button is enabled, as a click on a disabled button does nothing;
    // anything it throws goes to the HandlerGuard of the windows' dialogs.
    void click(QChar button)
    {
        HandlerGuard(m_w.dialogs).run([&] {
            if (button == u'1' && search()->Button1->isEnabled())
                execute();
            else if (button == u'2' && search()->Button2->isEnabled())
                findNext();
        });
    }

private:
    TForm7 *search() const { return m_w.search(); }
    RichEdit *editor() const { return m_w.main()->RichEdit1; }
    ListBox *list() const { return m_w.main()->ListBox1; }
    QString searchText() const { return search()->Edit1->text(); }

    void loadSelected()
    {
        // fn is set before the read, so a failing read still leaves the title it tried.
        fn = list()->entry(list()->itemIndex());
        // Reads the memo straight from the folder; a broken memo throws here and ends the whole
        // step.
        editor()->loadFromStream(FileSystem::readWholeFile(m_folder.memoFile(fn)));
        m_w.main()->Edit1->setText(fn);
    }
    void count()
    {
        // Counts on the text with line breaks collapsed; as the x⏎ab row shows, a line break then
        // counts as one position.
        CountOccurrences(searchText(), CollapseLineBreaks(editor()->text()), i, counter);
    }
    void pickAndShow()
    {
        // Searches from the end of the current selection, and the match then becomes the new
        // selection.
        i = FindAfterSelection(searchText(), CollapseLineBreaks(editor()->text()),
                               editor()->selStart() + editor()->selLength(), offset);
        m_w.main()->show();
        m_w.main()->raise();
        m_w.main()->activateWindow();
        editor()->setFocus();
        editor()->setSelStart(i - 1);
        editor()->setSelLength(int(searchText().size()));
    }
    void endSearch()
    {
        // offset and fn are not reset here.
        i = counter = lc = 0;
        search()->Edit1->clear();
        search()->Button1->setEnabled(true);
        search()->Button2->setEnabled(false);
        search()->close();
    }

    void execute()
    {
        search()->Button2->setEnabled(true);
        search()->Button1->setEnabled(false);
        list()->setFocus();
        list()->setItemIndex(0);
        lc = 0;
        // setItemIndex only keeps itemIndex equal to lc while a row exists there; stepping past
        // the last row breaks that equality and ends the loop with the not-found box. An empty
        // list fails the test at once, matching the "empty memo list" row.
        while (list()->itemIndex() == lc) {
            loadSelected();
            i = 0;
            count();
            if (counter > 0) {
                pickAndShow();
                return;
            }
            ++lc;
            list()->setItemIndex(list()->itemIndex() + 1);
        }
        m_w.dialogs.showMessage(u'"' + searchText() + u"\"は見つかりませんでした"_s);
        search()->close();
        search()->Button1->setEnabled(true);
    }

    void findNext()
    {
        for (;;) {
            // A row the user picked meanwhile no longer matches lc, so the walk ends with the
            // ended box.
            if (list()->itemIndex() != lc) {
                endSearch();
                m_w.dialogs.showMessage(u"検索終了"_s);
                return;
            }
            count();
            if (counter > 0) {
                pickAndShow();
                return;
            }
            ++lc;
            list()->setItemIndex(list()->itemIndex() + 1);
            // Stepping past the last row leaves a negative index; the walk ends here without
            // reading any memo again.
            if (list()->itemIndex() < 0) {
                endSearch();
                m_w.dialogs.showMessage(u"検索終了"_s);
                return;
            }
            loadSelected();
        }
    }

    // Held by reference, so the windows and folder must outlive the model.
    ProgramWindows &m_w;
    const ProgramFolder &m_folder;
};

// Everything a search leaves behind that the user or the next command can observe.
struct EndState
{
    // HTML is compared rather than plain text, so formatting left by loading counts too.
    QString html;
    int selStart = 0, selLength = 0;
    bool modified = false, undoAvailable = false, editorFocused = false;
    QString title;
    int listIndex = 0;
    // −1 when the editor reports no encoding.
    int encoding = -1;
    QString fn;
    int lc = 0, i = 0, counter = 0, offset = 0;
    bool button1 = false, button2 = false, searchVisible = false;
    QString searchField;
    // Box descriptions with the folder path replaced, since each run uses its own folder.
    QStringList boxes;
};

// QCOMPARE returns at the first difference, so a differing box list is reported before any widget
// difference.
void compareEndStates(const EndState &actual, const EndState &expected)
{
    QCOMPARE(actual.boxes, expected.boxes);
    QCOMPARE(actual.title, expected.title);
    QCOMPARE(actual.html, expected.html);
    QCOMPARE(actual.selStart, expected.selStart);
    QCOMPARE(actual.selLength, expected.selLength);
    QCOMPARE(actual.modified, expected.modified);
    QCOMPARE(actual.undoAvailable, expected.undoAvailable);
    QCOMPARE(actual.editorFocused, expected.editorFocused);
    QCOMPARE(actual.listIndex, expected.listIndex);
    QCOMPARE(actual.encoding, expected.encoding);
    QCOMPARE(actual.fn, expected.fn);
    QCOMPARE(actual.lc, expected.lc);
    QCOMPARE(actual.i, expected.i);
    QCOMPARE(actual.counter, expected.counter);
    QCOMPARE(actual.offset, expected.offset);
    QCOMPARE(actual.button1, expected.button1);
    QCOMPARE(actual.button2, expected.button2);
    QCOMPARE(actual.searchVisible, expected.searchVisible);
    QCOMPARE(actual.searchField, expected.searchField);
}

// Where a step leaves the editor's selection; a box instead when the step shows one.
struct Step
{
    // With a non-empty box the step expects that box and the selection is not checked.
    enum Action { Execute, FindNext, CaretTo } action;
    int selStart = 0; // or the caret position for CaretTo
    int selLength = 0;
    QString box;
};
using Steps = QList<Step>;

Step execute(int start, int length)
{
    return {Step::Execute, start, length, {}};
}
Step findNext(int start, int length)
{
    return {Step::FindNext, start, length, {}};
}
Step caretTo(int position)
{
    return {Step::CaretTo, position, 0, {}};
}
Step executeShows(const QString &box)
{
    return {Step::Execute, 0, 0, box};
}
Step findNextShows(const QString &box)
{
    return {Step::FindNext, 0, 0, box};
}

struct Buttons
{
    // The enabled states expected for Button1 and Button2 at the end.
    bool button1, button2;
};

} // namespace

// Lets QTest data columns and QFETCH hold these types.
Q_DECLARE_METATYPE(Memos)
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Buttons)

class TestSearchWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowAndControlsAsDesigned();
    void emptySearchTextChangesNothing();
    void currentMemoSteps_data();
    void currentMemoSteps();
    void memoWalkLeavesWhatLoadingEachMemoLeaves_data();
    void memoWalkLeavesWhatLoadingEachMemoLeaves();
    void walkSelectsTheMatchInTheThirdMemo();
    void walkPastTheLastMemoReadsNoMemoAgain();
    void pickingAnotherMemoEndsTheWalk();
    void walkChangesTheWidgetsOnceWhereItStopped();
    void longWalkIsShownBusyAndRunsNoCommandInside();
    void framePress_data();
    void framePress();

private:
    static EndState capture(ProgramWindows &w, const ProgramFolder &folder,
                            const StepByStepSearch *model);
    static void expectSearchState(TForm7 *form, int i, int counter, int lc);
};

EndState TestSearchWindow::capture(ProgramWindows &w, const ProgramFolder &folder,
                                   const StepByStepSearch *model)
{
    RichEdit *editor = w.main()->RichEdit1;
    TForm7 *form = w.search();
    EndState s;
    s.html = editor->document()->toHtml();
    s.selStart = editor->selStart();
    s.selLength = editor->selLength();
    s.modified = editor->modified();
    s.undoAvailable = editor->document()->isUndoAvailable();
    s.editorFocused = editor->hasFocus();
    s.title = w.main()->Edit1->text();
    s.listIndex = w.main()->ListBox1->itemIndex();
    s.encoding = editor->encoding() ? int(*editor->encoding()) : -1;
    // With no model, the search state is read from the window; with one, from the model.
    s.fn = model ? model->fn : form->searchState().fn;
    s.lc = model ? model->lc : form->searchState().lc;
    s.i = model ? model->i : form->searchState().i;
    s.counter = model ? model->counter : form->searchState().counter;
    s.offset = model ? model->offset : form->searchState().offset;
    s.button1 = form->Button1->isEnabled();
    s.button2 = form->Button2->isEnabled();
    s.searchVisible = form->isVisible();
    s.searchField = form->Edit1->text();
    for (const ScriptedDialogs::Shown &box : w.dialogs.shown())
        s.boxes.append(describe(box).replace(folder.path(), u"<folder>"_s));
    return s;
}

void TestSearchWindow::expectSearchState(TForm7 *form, int i, int counter, int lc)
{
    QCOMPARE(form->searchState().i, i);
    QCOMPARE(form->searchState().counter, counter);
    QCOMPARE(form->searchState().lc, lc);
}

// Button9 opens the search window; geometries are in client-area pixels, and both buttons start
// enabled with an all-zero search state.
void TestSearchWindow::windowAndControlsAsDesigned()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows w(folder);
    w.start();
    TForm7 *form = w.search();

    QVERIFY(!form->isVisible());
    QCOMPARE(form->windowTitle(), u"文字検索"_s);
    w.main()->Button9->click();
    QVERIFY(form->isVisible());
    QCOMPARE(form->clientArea()->size(), QSize(334, 94));

    struct Control
    {
        QWidget *widget;
        QRect geometry;
        QString caption;
    };
    const QList<Control> controls = {
        {form->Label1, {8, 12, 48, 13}, u"検索文字"_s},
        {form->Edit1, {62, 8, 264, 21}, {}},
        {form->CheckBox1, {62, 35, 264, 17}, u"全てのメモから検索する"_s},
        {form->Button1, {116, 58, 94, 25}, u"検索実行"_s},
        {form->Button2, {237, 58, 89, 25}, u"次を検索"_s},
    };
    for (const Control &c : controls) {
        QCOMPARE(c.widget->parentWidget(), form->clientArea());
        QCOMPARE(c.widget->geometry(), c.geometry);
        if (auto *label = qobject_cast<QLabel *>(c.widget))
            QCOMPARE(label->text(), c.caption);
        else if (auto *button = qobject_cast<QAbstractButton *>(c.widget))
            QCOMPARE(button->text(), c.caption);
    }

    // Tab order: search field, check box, execute, find next.
    QCOMPARE(form->Edit1->nextInFocusChain(), form->CheckBox1);
    QCOMPARE(form->CheckBox1->nextInFocusChain(), form->Button1);
    QCOMPARE(form->Button1->nextInFocusChain(), form->Button2);

    QVERIFY(form->Edit1->text().isEmpty());
    QVERIFY(!form->CheckBox1->isChecked());
    QVERIFY(form->Button1->isEnabled());
    QVERIFY(form->Button2->isEnabled());
    expectSearchState(form, 0, 0, 0);
    QVERIFY(w.dialogs.verify());
}

// Run once per check box state: the empty-text box must leave the window open, both buttons
// enabled, the state zero and the first memo still shown.
void TestSearchWindow::emptySearchTextChangesNothing()
{
    for (const bool allMemos : {false, true}) {
        ProgramFolder folder;
        writeProgram(folder, {memo(u"a"_s, u"abc"_s), memo(u"b"_s, u"abc"_s)});
        ProgramWindows w(folder);
        w.start();
        TForm7 *form = w.search();
        w.main()->Button9->click();
        form->CheckBox1->setChecked(allMemos);

        w.dialogs.expect(Kind::Information, u"検索文字がありません"_s);
        form->Button1->click();

        QVERIFY(form->isVisible());
        QVERIFY(form->Button1->isEnabled());
        QVERIFY(form->Button2->isEnabled());
        expectSearchState(form, 0, 0, 0);
        QCOMPARE(w.main()->ListBox1->itemIndex(), 0);
        QCOMPARE(w.main()->Edit1->text(), u"a"_s);
        QVERIFY(w.dialogs.verify());
    }
}

void TestSearchWindow::currentMemoSteps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("field");

    const QString ended = u"検索終了"_s;
    // Execute searches from the start of the memo, ignoring caret 4; three matches at 0, 3 and 6
    // are selected, and the fourth press ends the search, hides the window and empties the field.
    QTest::newRow("three occurrences, caret behind the first → 1st, 2nd, 3rd, ended")
        << u"ab-ab-ab"_s << 4 << u"ab"_s
        << Steps {execute(0, 2), findNext(3, 2), findNext(6, 2), findNextShows(ended)}
        << Buttons {true, false} << false << QString();
    // The selection never moves off 0, so find next keeps selecting it and the search never ends.
    QTest::newRow("aaa / aa: every find next selects the first again, never ends")
        << u"aaa"_s << 0 << u"aa"_s
        << Steps {execute(0, 2), findNext(0, 2), findNext(0, 2), findNext(0, 2)}
        << Buttons {false, true} << true << u"aa"_s;
    QTest::newRow("x⏎ab: ab at 2, length 2") << u"x\nab"_s << 0 << u"ab"_s << Steps {execute(2, 2)}
                                             << Buttons {false, true} << true << u"ab"_s;
    // The emoji is two UTF-16 units, so "ab" starts at 2.
    QTest::newRow("surrogate pair before the match counts 2")
        << u"😀ab"_s << 0 << u"ab"_s << Steps {execute(2, 2)} << Buttons {false, true} << true
        << u"ab"_s;
    QTest::newRow("caret moved behind the last, find next wraps to the first")
        << u"ab-ab-ab"_s << 0 << u"ab"_s
        << Steps {execute(0, 2), caretTo(8), findNext(0, 2), findNext(3, 2)}
        << Buttons {false, true} << true << u"ab"_s;
    QTest::newRow("not found: quoted text, hidden, field emptied, both enabled")
        << u"abc"_s << 0 << u"xyz"_s << Steps {executeShows(u"\"xyz\"は見つかりませんでした"_s)}
        << Buttons {true, true} << false << QString();
    // In "ab-ab-ab" the matches start at 0, 3 and 6; caret 4 lies inside the second, so find next
    // picks 6.
    QTest::newRow("find next first after start-up: from the caret, buttons stay")
        << u"ab-ab-ab"_s << 4 << u"ab"_s << Steps {findNext(6, 2)} << Buttons {true, true} << true
        << u"ab"_s;
    // Caret 7 is at the end of "ab-ab-x", behind both matches, so find next wraps to 0.
    QTest::newRow("find next first, caret behind every match: the first")
        << u"ab-ab-x"_s << 7 << u"ab"_s << Steps {findNext(0, 2)} << Buttons {true, true} << true
        << u"ab"_s;
    QTest::newRow("find next first, nothing found: ended")
        << u"abc"_s << 0 << u"xyz"_s << Steps {findNextShows(ended)} << Buttons {true, false}
        << false << QString();
    QTest::newRow("find next with an empty search text: ended")
        << u"abc"_s << 0 << QString() << Steps {findNextShows(ended)} << Buttons {true, false}
        << false << QString();
}

// A single memo with the check box off, so every step stays in that memo.
void TestSearchWindow::currentMemoSteps()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, searchText);
    QFETCH(Steps, steps);
    QFETCH(Buttons, buttons);
    QFETCH(bool, visible);
    QFETCH(QString, field);

    ProgramFolder folder;
    writeProgram(folder, {memo(u"m"_s, text)});
    ProgramWindows w(folder);
    w.start();
    TForm7 *form = w.search();
    RichEdit *editor = w.main()->RichEdit1;
    editor->setSelStart(caret);
    w.main()->Button9->click();
    form->Edit1->setText(searchText);

    for (const Step &step : steps) {
        if (step.action == Step::CaretTo) {
            editor->setSelStart(step.selStart);
            continue;
        }
        if (!step.box.isEmpty())
            w.dialogs.expect(Kind::Information, step.box);
        (step.action == Step::Execute ? form->Button1 : form->Button2)->click();
        QVERIFY(w.dialogs.verify());
        if (step.box.isEmpty()) {
            QCOMPARE(editor->selStart(), step.selStart);
            QCOMPARE(editor->selLength(), step.selLength);
            QVERIFY(editor->hasFocus());
        }
    }
    QCOMPARE(form->Button1->isEnabled(), buttons.button1);
    QCOMPARE(form->Button2->isEnabled(), buttons.button2);
    QCOMPARE(form->isVisible(), visible);
    QCOMPARE(form->Edit1->text(), field);
    if (!visible)
        expectSearchState(form, 0, 0, 0);
    // Searching must leave the memo text as loaded, with CRLF line breaks, and unmodified.
    QCOMPARE(editor->text(), QString(text).replace(u"\n"_s, u"\r\n"_s));
    QVERIFY(!editor->modified());
}

void TestSearchWindow::memoWalkLeavesWhatLoadingEachMemoLeaves_data()
{
    QTest::addColumn<Memos>("memos");
    QTest::addColumn<QString>("typed"); // unsaved edits made before the search
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("clicks"); // 1 = execute search, 2 = find next
    QTest::addColumn<QStringList>("boxes"); // "!" = the read error of the broken memo

    // c holds the needle twice, withNeedle once, and a and b not at all.
    const QString ne = u"針"_s;
    const QString notFound = u"\"針\"は見つかりませんでした"_s;
    const QString ended = u"検索終了"_s;
    const Memo a = memo(u"一"_s, u"最初のメモ\nここにはない"_s);
    const Memo b = memo(u"二"_s, u"二番目"_s);
    const Memo c = memo(u"三"_s, u"三番目\n針と針"_s);
    const Memo withNeedle = memo(u"針あり"_s, u"ここに針"_s);

    QTest::newRow("match in the 1st memo")
        << Memos {withNeedle, b, c} << QString() << ne << u"1"_s << QStringList();
    QTest::newRow("match in the 2nd memo")
        << Memos {a, withNeedle, b} << QString() << ne << u"1"_s << QStringList();
    QTest::newRow("match in the 3rd memo")
        << Memos {a, b, c} << QString() << ne << u"1"_s << QStringList();
    QTest::newRow("no match") << Memos {a, b} << QString() << ne << u"1"_s
                              << QStringList {notFound};
    QTest::newRow("no match, then a second execute walks again from the first")
        << Memos {a, b} << QString() << ne << u"11"_s << QStringList {notFound, notFound};
    QTest::newRow("empty memo list")
        << Memos {} << QString() << ne << u"1"_s << QStringList {notFound};
    QTest::newRow("unreadable first memo")
        << Memos {brokenMemo(u"壊"_s), c} << QString() << ne << u"1"_s << QStringList {u"!"_s};
    QTest::newRow("unreadable middle memo")
        << Memos {a, brokenMemo(u"壊"_s), c} << QString() << ne << u"1"_s << QStringList {u"!"_s};
    QTest::newRow("unsaved edits, match in the 2nd")
        << Memos {a, withNeedle} << u"zz"_s << ne << u"1"_s << QStringList();
    QTest::newRow("unsaved edits, no match")
        << Memos {a, b} << u"zz"_s << ne << u"1"_s << QStringList {notFound};
    QTest::newRow("plain-text memo read last after a UTF-8 one")
        << Memos {utf8Memo(u"u"_s, u"ユー"_s), plainMemo(u"p"_s, u"平文"_s)} << QString() << ne
        << u"1"_s << QStringList {notFound};
    QTest::newRow("UTF-8-marked memo read last")
        << Memos {a, utf8Memo(u"u"_s, u"ユー"_s)} << QString() << ne << u"1"_s
        << QStringList {notFound};
    QTest::newRow("unreadable memo after a UTF-8 one")
        << Memos {a, utf8Memo(u"u"_s, u"ユー"_s), brokenMemo(u"壊"_s)} << QString() << ne << u"1"_s
        << QStringList {u"!"_s};
    QTest::newRow("find next steps on into the following memos")
        << Memos {withNeedle, a, b, c} << QString() << ne << u"122"_s << QStringList();
    QTest::newRow("find next past the last memo: ended")
        << Memos {withNeedle, a, c, b} << QString() << ne << u"1222"_s << QStringList {ended};
    QTest::newRow("find next into an unreadable memo")
        << Memos {withNeedle, a, brokenMemo(u"壊"_s), c} << QString() << ne << u"12"_s
        << QStringList {u"!"_s};
    QTest::newRow("find next first after start-up walks from the first title")
        << Memos {a, b, c} << u"zz"_s << ne << u"2"_s << QStringList();
}

void TestSearchWindow::memoWalkLeavesWhatLoadingEachMemoLeaves()
{
    QFETCH(Memos, memos);
    QFETCH(QString, typed);
    QFETCH(QString, searchText);
    QFETCH(QString, clicks);
    QFETCH(QStringList, boxes);

    // Both runs start alike: the first memo loaded, unsaved edits typed, the window open.
    auto run = [&](bool stepByStep) {
        ProgramFolder folder;
        writeProgram(folder, memos);
        ProgramWindows w(folder);
        w.start();
        // Broken after start-up, so start-up reads the original bytes and only the walk fails.
        breakMemos(folder, memos);
        if (!typed.isEmpty())
            QTest::keyClicks(w.main()->RichEdit1, typed);
        TForm7 *form = w.search();
        w.main()->Button9->click();
        form->Edit1->setText(searchText);
        // Checked, so Button1 walks over all memos.
        form->CheckBox1->setChecked(true);
        for (const QString &box : boxes) {
            if (box == u"!"_s)
                w.dialogs.expect(Kind::Error, readError(folder, memos));
            else
                w.dialogs.expect(Kind::Information, box);
        }

        // Created in both runs but clicked only in the step-by-step run; capture reads its state
        // only then.
        StepByStepSearch model(w, folder);
        for (const QChar button : clicks) {
            if (stepByStep)
                model.click(button);
            else
                (button == u'1' ? form->Button1 : form->Button2)->click();
        }
        w.dialogs.verify();
        return capture(w, folder, stepByStep ? &model : nullptr);
    };

    // The model run gives the expected state; a failure inside either run stops the comparison.
    const EndState expected = run(true);
    if (QTest::currentTestFailed())
        return;
    const EndState actual = run(false);
    if (QTest::currentTestFailed())
        return;
    compareEndStates(actual, expected);
}

// With the line break collapsed, "さん\n針と針" puts the first 針 at 3, so the selection starts at 3 and
// i is 4; the next one, after と, is at 5.
void TestSearchWindow::walkSelectsTheMatchInTheThirdMemo()
{
    ProgramFolder folder;
    writeProgram(
        folder,
        {memo(u"一"_s, u"いち"_s), memo(u"二"_s, u"に"_s), memo(u"三"_s, u"さん\n針と針"_s)});
    ProgramWindows w(folder);
    w.start();
    TForm7 *form = w.search();
    w.main()->Button9->click();
    form->Edit1->setText(u"針"_s);
    form->CheckBox1->setChecked(true);
    form->Button1->click();

    RichEdit *editor = w.main()->RichEdit1;
    QCOMPARE(w.main()->ListBox1->itemIndex(), 2);
    QCOMPARE(w.main()->Edit1->text(), u"三"_s);
    QCOMPARE(editor->text(), u"さん\r\n針と針"_s);
    QCOMPARE(editor->selStart(), 3);
    QCOMPARE(editor->selLength(), 1);
    QVERIFY(editor->hasFocus());
    QVERIFY(!form->Button1->isEnabled());
    QVERIFY(form->Button2->isEnabled());
    QVERIFY(form->isVisible());
    QCOMPARE(form->searchState().lc, 2);
    QCOMPARE(form->searchState().i, 4);

    form->Button2->click();
    QCOMPARE(editor->selStart(), 5);
    QVERIFY(w.dialogs.verify());
}

void TestSearchWindow::walkPastTheLastMemoReadsNoMemoAgain()
{
    // The last memo is the one with the matches; once shown it can no longer be read, so
    // reading it again would show an error box.
    const Memos memos {memo(u"一"_s, u"いち"_s), memo(u"二"_s, u"針と針"_s)};
    ProgramFolder folder;
    writeProgram(folder, memos);
    ProgramWindows w(folder);
    w.start();
    TForm7 *form = w.search();
    w.main()->Button9->click();
    form->Edit1->setText(u"針"_s);
    form->CheckBox1->setChecked(true);
    form->Button1->click();
    QCOMPARE(w.main()->ListBox1->itemIndex(), 1);
    // Breaks 二 only after the walk has shown it.
    breakMemos(folder, {{u"二"_s, {}, true}});

    form->Button2->click();
    // In "針と針" the second match is at 2.
    QCOMPARE(w.main()->RichEdit1->selStart(), 2);
    w.dialogs.expect(Kind::Information, u"検索終了"_s);
    form->Button2->click();
    QVERIFY(w.dialogs.verify());
    QVERIFY(!form->isVisible());
    QVERIFY(form->Button1->isEnabled());
    QVERIFY(!form->Button2->isEnabled());
    QVERIFY(form->Edit1->text().isEmpty());
    expectSearchState(form, 0, 0, 0);
    // The ended walk leaves the last memo's title in place.
    QCOMPARE(w.main()->Edit1->text(), u"二"_s);
}

void TestSearchWindow::pickingAnotherMemoEndsTheWalk()
{
    ProgramFolder folder;
    writeProgram(folder, {memo(u"一"_s, u"針"_s), memo(u"二"_s, u"針と針"_s)});
    ProgramWindows w(folder);
    w.start();
    TForm7 *form = w.search();
    w.main()->Button9->click();
    form->Edit1->setText(u"針"_s);
    form->CheckBox1->setChecked(true);
    form->Button1->click();
    QCOMPARE(w.main()->ListBox1->itemIndex(), 0);

    // The user's click on the second title switches to it.
    ListBox *list = w.main()->ListBox1;
    // A click on the second title loads it, so the list row no longer equals the walk's lc.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(1).center());
    QCOMPARE(list->itemIndex(), 1);
    QCOMPARE(w.main()->RichEdit1->text(), u"針と針"_s);

    w.dialogs.expect(Kind::Information, u"検索終了"_s);
    form->Button2->click();
    QVERIFY(w.dialogs.verify());
    QVERIFY(!form->isVisible());
    QVERIFY(!form->Button2->isEnabled());
    // The memo loaded by the click has no selection, and the ended walk does not set one.
    QCOMPARE(w.main()->RichEdit1->selLength(), 0);
}

void TestSearchWindow::walkChangesTheWidgetsOnceWhereItStopped()
{
    // Every selection or text change of a widget is painted and, with a screen reader
    // running, told to the accessibility bus: the walk over thirty memos changes the
    // widgets no more often than the walk over three, and the last selection names the memo
    // where it stopped.
    QList<int> changes;
    for (const int count : {3, 30}) {
        Memos memos;
        for (int k = 0; k < count; ++k)
            memos.append(memo(QString::number(k), k == count - 1 ? u"ここに針"_s : u"なし"_s));
        ProgramFolder folder;
        writeProgram(folder, memos);
        ProgramWindows w(folder);
        w.start();
        TForm7 *form = w.search();
        w.main()->Button9->click();
        form->Edit1->setText(u"針"_s);
        form->CheckBox1->setChecked(true);

        QItemSelectionModel *selection = w.main()->ListBox1->selectionModel();
        QSignalSpy selected(selection, &QItemSelectionModel::selectionChanged);
        QSignalSpy current(selection, &QItemSelectionModel::currentChanged);
        QSignalSpy titles(w.main()->Edit1, &QLineEdit::textChanged);
        QSignalSpy texts(w.main()->RichEdit1->document(), &QTextDocument::contentsChanged);
        form->Button1->click();

        QCOMPARE(w.main()->ListBox1->itemIndex(), count - 1);
        QVERIFY(!current.isEmpty());
        QCOMPARE(current.last().at(0).value<QModelIndex>().row(), count - 1);
        // The title changes only once, when the walk stops.
        QCOMPARE(titles.size(), 1);
        changes.append(int(selected.size() + current.size() + texts.size()));
    }
    // Spies on selection, current row and document content must count the same for 3 and 30 memos.
    QCOMPARE(changes.at(1), changes.at(0));
}

void TestSearchWindow::longWalkIsShownBusyAndRunsNoCommandInside()
{
    ProgramFolder folder;
    writeProgram(
        folder,
        {memo(u"一"_s, u"いち"_s), memo(u"二"_s, u"に"_s), memo(u"三"_s, u"さん\n針と針"_s)});
    ProgramWindows w(folder);
    w.start();
    TForm7 *form = w.search();
    RichEdit *editor = w.main()->RichEdit1;
    w.main()->Button9->click();
    form->Edit1->setText(u"針"_s);
    form->CheckBox1->setChecked(true);

    // Every walk counts as long; a timer comes while the walk lets the windows paint.
    BusyScope::setShowAfter(0ms);
    // Sets the delay back to 200 ms however the test ends.
    const auto restore = qScopeGuard([] { BusyScope::setShowAfter(200ms); });
    struct Seen
    {
        bool busyCursor;
        int listIndex;
        QString title;
    };
    std::optional<Seen> seen;
    QTimer::singleShot(0, form, [&] {
        const QCursor *cursor = QApplication::overrideCursor();
        seen = Seen {cursor && cursor->shape() == Qt::WaitCursor, w.main()->ListBox1->itemIndex(),
                     w.main()->Edit1->text()};
        // Find next, pressed through the accessibility bus in the middle of the walk.
        form->Button2->click();
    });
    form->Button1->click();

    QVERIFY(seen);
    QVERIFY(seen->busyCursor);
    // Nothing of the walk reached the widgets before its end.
    QCOMPARE(seen->listIndex, 0);
    QCOMPARE(seen->title, u"一"_s);
    QVERIFY(!QApplication::overrideCursor());
    // After the walk, the third memo is selected with its first match at 3.
    QCOMPARE(w.main()->ListBox1->itemIndex(), 2);
    QCOMPARE(editor->selStart(), 3);
    // The press runs once the walk is over, as find next from the match shown.
    QCoreApplication::processEvents();
    // The deferred press selected the second match, at 5, in the same memo.
    QCOMPARE(editor->selStart(), 5);
    QCOMPARE(form->searchState().lc, 2);
    QVERIFY(w.dialogs.verify());
}

void TestSearchWindow::framePress_data()
{
    QTest::addColumn<int>("hitTest");
    QTest::addColumn<bool>("ends");

    // Only the close button ends the search; the other hit tests leave the window as it was.
    QTest::newRow("close → ended on the press") << HTCLOSE << true;
    QTest::newRow("caption → nothing") << HTCAPTION << false;
    QTest::newRow("minimise → nothing") << HTMINBUTTON << false;
    QTest::newRow("maximise → nothing") << HTMAXBUTTON << false;
    QTest::newRow("icon → nothing") << HTSYSMENU << false;
    QTest::newRow("border → nothing") << HTBOTTOMRIGHT << false;
}

void TestSearchWindow::framePress()
{
    QFETCH(int, hitTest);
    QFETCH(bool, ends);

    ProgramFolder folder;
    writeProgram(folder, {memo(u"m"_s, u"ab-ab"_s)});
    ProgramWindows w(folder);
    w.start();
    TForm7 *form = w.search();
    w.main()->Button9->click();
    form->Edit1->setText(u"ab"_s);
    form->Button1->click();
    // After execute in "ab-ab" the match is at 1, counted twice, on row 0.
    QCOMPARE(form->searchState().i, 1);
    const QRect geometry = form->geometry();

    // framePress returns false for every hit test here.
    QVERIFY(!form->framePress(hitTest));

    QCOMPARE(form->isVisible(), !ends);
    QCOMPARE(form->isMinimized(), false);
    QCOMPARE(form->isMaximized(), false);
    QCOMPARE(form->geometry(), geometry);
    QCOMPARE(form->Edit1->text(), ends ? QString() : u"ab"_s);
    QCOMPARE(form->Button1->isEnabled(), ends);
    QCOMPARE(form->Button2->isEnabled(), !ends);
    // A press that ends the search zeroes the state; otherwise i 1, counter 2 and lc 0 stay.
    expectSearchState(form, ends ? 0 : 1, ends ? 0 : 2, 0);
    QVERIFY(w.dialogs.verify());
}

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
