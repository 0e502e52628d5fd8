/*
 * Tests the list commands: delete, move up and down, export, import, and what happens when the
 * list file cannot be written. Each data row sets up a memo folder, scripts every box it expects
 * with expect(), drives one command through the main window, then checks the boxes shown, the
 * window state and a before/after snapshot of the folder. The helpers above the class shape that
 * folder: a folder put where a file should be, bytes placed at a path, typed lines.
 * readOnlyListFile runs twice, once here and once as another user through AsNobody, and compares
 * the child's reported outcome with the expected one.
 */
#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"

#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;
using namespace CommandFixture;

namespace {

// Marks a row's file that should be a folder.
const QByteArray folderMark = "<folder>";

// Puts a folder where the list file goes, once the list has been read.
bool putFolderAtListFile(const ProgramFolder &folder)
{
    // The && stops at a failed remove, so no folder is made then; callers wrap the call in QVERIFY
    // so that either failure ends the row. Once a folder stands at the list file's path, any later
    // write of the list fails, which is how the listIsFolder rows get the access-denied box.
    return QFile::remove(folder.listFile()) && QDir().mkpath(folder.listFile());
}

// Three cases: folderMark makes a directory, a null QByteArray creates nothing, and any other
// content, including an empty but non-null array, becomes a file with exactly those bytes.
void putAt(const QString &path, const QByteArray &content)
{
    // Checked first, so a row whose content is "<folder>" gets a directory rather than a file
    // holding that text; importText's "a folder chosen" row relies on this.
    if (content == folderMark) {
        QDir().mkpath(path);
    } else if (!content.isNull()) {
        QFile file(path);
        // Comparing the written count with the size also catches a short write; qFatal stops the
        // whole process, because a half-made setup would make every later check meaningless.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

// Types the text at the end of the memo; each LF is a press of Enter.
void typeLines(RichEdit *editor, const QString &text)
{
    // For example " edited\nsecond" becomes " edited", Enter, "second", and exportMemo then
    // expects the editor to hold "body of a edited\r\nsecond". Text without an LF is a single
    // piece with no Enter.
    const QStringList lines = text.split(u'\n');
    for (qsizetype k = 0; k < lines.size(); ++k) {
        // Enter comes before each piece after the first, so a trailing LF ends in an Enter
        // followed by typing an empty piece.
        if (k > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        typeIntoMemo(editor, lines[k]);
    }
}

// Strips the one line break an export may write after its last line.
QByteArray withoutFinalBreak(QByteArray bytes)
{
    // Only one CR LF is removed: "x\r\n\r\n" comes back as "x\r\n", so an export that wrote an
    // extra blank line still fails the comparison. Bytes without that ending, and a null array,
    // are returned unchanged.
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    return bytes;
}

} // namespace

// Each slot with a _data partner runs once per row that the partner adds.
class TestListCommands : public QObject
{
    Q_OBJECT

private slots:
    void deleteMemo_data();
    void deleteMemo();
    void deleteStaysInsideTheMemoFolder_data();
    void deleteStaysInsideTheMemoFolder();
    void moveEntry_data();
    void moveEntry();
    void exportMemo_data();
    void exportMemo();
    void exportIsUtf8WhateverWasRead_data();
    void exportIsUtf8WhateverWasRead();
    void importText_data();
    void importText();
    void readOnlyListFile_data();
    void readOnlyListFile();
};

void TestListCommands::deleteMemo_data()
{
    // The row selected before the delete; -1 means no selection.
    QTest::addColumn<int>("selectRow");
    // The name of a memo whose file is replaced by a folder before the window starts; empty for
    // none.
    QTest::addColumn<QString>("folderAt");
    QTest::addColumn<bool>("listIsFolder");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<WindowState>("expected");
    // The memo whose file must be gone afterwards; empty when no memo file may vanish.
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QStringList>("list");

    // With row 1 (b) selected the title field and editor still show a with the typed edits, so
    // these rows can tell the selected entry apart from the title field.
    const WindowState untouched {abc, 1, u"a"_s, editedA, true};
    const WindowState cleared {{u"a"_s, u"c"_s}, -1, QString(), QString(), false};
    QTest::newRow("Yes: the selected entry and its file go, not the title field's; cleared")
        << 1 << QString() << false << QList {warning(askDelete(u"b"_s), Yes)} << cleared << u"b"_s
        << QStringList {u"a"_s, u"c"_s};
    QTest::newRow("No: nothing changes")
        << 1 << QString() << false << QList {warning(askDelete(u"b"_s), No)} << untouched
        << QString() << unchangedList();
    // With nothing selected the question names an empty title; Yes still writes the list and
    // clears the editor, yet no file is removed.
    QTest::newRow("nothing selected, Yes: no file goes, list written, cleared")
        << -1 << QString() << false << QList {warning(askDelete(QString()), Yes)}
        << WindowState {abc, -1, QString(), QString(), false} << QString() << abc;
    QTest::newRow("a folder stands at the memo file: it stays, the entry goes")
        << 1 << u"b"_s << false << QList {warning(askDelete(u"b"_s), Yes)} << cleared << QString()
        << QStringList {u"a"_s, u"c"_s};
    // The refused list write leaves the entry and b's file gone while the title and edits stay;
    // the expected list is unchangedList() because the list file never changed.
    QTest::newRow("list file cannot be written: entry and file gone, window kept")
        << 1 << QString() << true
        << QList {warning(askDelete(u"b"_s), Yes),
                  error(createError(u"<root>/list"_s, accessDenied()))}
        << WindowState {{u"a"_s, u"c"_s}, -1, u"a"_s, editedA, true} << u"b"_s << unchangedList();
}

void TestListCommands::deleteMemo()
{
    QFETCH(int, selectRow);
    QFETCH(QString, folderAt);
    QFETCH(bool, listIsFolder);
    QFETCH(QList<Box>, boxes);
    QFETCH(WindowState, expected);
    QFETCH(QString, gone);
    QFETCH(QStringList, list);

    bool folderPut = true;
    // The setup runs inside a lambda, and a QVERIFY there would only return from the lambda, so
    // its result is carried out in folderPut and checked once the constructor has returned.
    StartedOnAbc started(false, [&](const ProgramFolder &folder) {
        if (!folderAt.isEmpty())
            folderPut = putFolderAt(folder, folderAt);
    });
    const ProgramFolder &folder = started.folder;
    QVERIFY(folder.isValid());
    ProgramWindows &windows = started.windows;
    TForm6 *form = started.form();
    QVERIFY(folderPut);
    // The folder is put at the list file after start-up so that the start can read the list first;
    // only later writes fail.
    if (listIsFolder)
        QVERIFY(putFolderAtListFile(folder));
    // The row is selected first and then typed into, so the window holds unsaved edits whatever
    // the command does to the selection.
    form->ListBox1->setItemIndex(selectRow);
    typeIntoMemo(form->RichEdit1, u" edited"_s);
    QMap<QString, QByteArray> before = snapshot(folder.path());
    // The boxes are resolved against this folder before scripting, so their "<root>" paths can
    // match what the window shows.
    boxes = resolve(boxes, folder);
    expect(windows.dialogs, boxes);

    form->Button4->click();

    // Both the boxes actually shown, in order, and the scripted expectations are checked, so an
    // extra, missing or reordered box fails the row.
    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(stateOf(form), expected);
    QMap<QString, QByteArray> after = snapshot(folder.path());
    // The gone memo has to be in the before snapshot and absent after; it is dropped from before
    // so that fileProblems compares all remaining files as unchanged. For the Yes row, gone is "b"
    // and "/memo/b" leaves before.
    if (!gone.isEmpty()) {
        QVERIFY(before.remove(u"/memo/"_s + gone));
        QVERIFY(!after.contains(u"/memo/"_s + gone));
    }
    // fileProblems compares the two snapshots, expecting the list file to hold the given list, for
    // example {a, c} after deleting b.
    const QString problems = fileProblems(before, after, QString(), QString(), list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestListCommands::deleteStaysInsideTheMemoFolder_data()
{
    // A title read from the list file, which the delete turns into a path under the memo folder.
    QTest::addColumn<QString>("title");

    // Titles a list file made elsewhere may hold; each names something outside.
    QTest::newRow("../outside") << u"../outside"_s;
    // Walks into the real "sub" folder made in the test and then climbs two levels, ending beside
    // the memo folder.
    QTest::newRow("sub/../../outside") << u"sub/../../outside"_s;
    // "<root>" is replaced with the folder path by resolve in the test, making this an absolute
    // path to the outside file.
    QTest::newRow("absolute path") << u"<root>/outside"_s;
    QTest::newRow("..") << u".."_s;
    QTest::newRow(".") << u"."_s;
}

void TestListCommands::deleteStaysInsideTheMemoFolder()
{
    QFETCH(QString, title);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, {u"a"_s});
    // A real folder named sub in the memo folder, so "sub/../../outside" passes through an
    // existing folder rather than failing on a missing one.
    QDir().mkpath(folder.memoFile(u"sub"_s));
    // The file that the hostile titles point at; the snapshot comparison fails if it is deleted.
    folder.write(u"outside"_s, "outside");
    title = resolve(title, folder);
    // The list is written with LF endings and holds a, then the hostile title at row 1.
    folder.write(u"list"_s, "a\n" + title.toLatin1() + '\n');
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    // Row 1 is the hostile title, so the delete is aimed at it.
    form->ListBox1->setItemIndex(1);
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    expect(windows.dialogs, {warning(askDelete(title), Yes)});

    form->Button4->click();

    QVERIFY(windows.dialogs.verify());
    // The entry leaves the window even though its file must stay: only a remains, nothing is
    // selected and the editor is cleared.
    QCOMPARE(stateOf(form), (WindowState {{u"a"_s}, -1, QString(), QString(), false}));
    // Every file, outside included, must be as before, apart from the list, which now holds only
    // a.
    const QString problems
        = fileProblems(before, snapshot(folder.path()), QString(), QString(), {u"a"_s});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestListCommands::moveEntry_data()
{
    // true triggers N31 and false triggers N32 in moveEntry.
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<bool>("listIsFolder");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<QStringList>("list");

    // Five memos so that the middle row has neighbours on both sides. For example, up on index 2
    // (c) swaps it with b, giving a, c, b, d, e.
    const QStringList five {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    const QStringList acbde {u"a"_s, u"c"_s, u"b"_s, u"d"_s, u"e"_s};
    const QList<Box> none;
    QTest::newRow("up on the third of five: second, nothing selected, list written")
        << true << 2 << false << none << acbde << -1 << acbde;
    QTest::newRow("up on the last")
        << true << 4 << false << none << QStringList {u"a"_s, u"b"_s, u"c"_s, u"e"_s, u"d"_s} << -1
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"e"_s, u"d"_s};
    QTest::newRow("down on the third of five: fourth, nothing selected, list written")
        << false << 2 << false << none << QStringList {u"a"_s, u"b"_s, u"d"_s, u"c"_s, u"e"_s} << -1
        << QStringList {u"a"_s, u"b"_s, u"d"_s, u"c"_s, u"e"_s};
    QTest::newRow("down on the first")
        << false << 0 << false << none << QStringList {u"b"_s, u"a"_s, u"c"_s, u"d"_s, u"e"_s} << -1
        << QStringList {u"b"_s, u"a"_s, u"c"_s, u"d"_s, u"e"_s};
    // At an end, or with no selection, an info box appears, nothing moves, and the selection index
    // stays as it was.
    QTest::newRow("up on the first: the box, nothing moves")
        << true << 0 << false << QList {info(u"最上段です"_s)} << five << 0 << unchangedList();
    QTest::newRow("down on the last: the box, nothing moves")
        << false << 4 << false << QList {info(u"最下段です"_s)} << five << 4 << unchangedList();
    QTest::newRow("up with nothing selected: the box, nothing moves")
        << true << -1 << false << QList {info(noMemoSelected())} << five << -1 << unchangedList();
    QTest::newRow("down with nothing selected: the box, nothing moves")
        << false << -1 << false << QList {info(noMemoSelected())} << five << -1 << unchangedList();
    // The window's order changes even though the list write is refused, so the entries are the
    // moved ones while the list file stays unchanged.
    QTest::newRow("list file cannot be written: the error box, the entry moved all the same")
        << true << 2 << true << QList {error(createError(u"<root>/list"_s, accessDenied()))}
        << acbde << -1 << unchangedList();
}

void TestListCommands::moveEntry()
{
    QFETCH(bool, up);
    QFETCH(int, selectRow);
    QFETCH(bool, listIsFolder);
    QFETCH(QList<Box>, boxes);
    QFETCH(QStringList, entries);
    QFETCH(int, itemIndex);
    QFETCH(QStringList, list);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    // Five memo files, without StartedOnAbc, so the list has two rows on each side of the middle.
    putMemos(folder, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    // As in deleteMemo, the list is blocked only after start-up has read it.
    if (listIsFolder)
        QVERIFY(putFolderAtListFile(folder));
    form->ListBox1->setItemIndex(selectRow);
    // Edits typed after selecting show that a move leaves the editor alone: the expected state
    // always has title a, editedA and edited true.
    typeIntoMemo(form->RichEdit1, u" edited"_s);
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    boxes = resolve(boxes, folder);
    expect(windows.dialogs, boxes);

    (up ? form->N31 : form->N32)->trigger();

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    // The editor still shows the memo it showed.
    QCOMPARE(stateOf(form), (WindowState {entries, itemIndex, u"a"_s, editedA, true}));
    // Both a good move and a blocked one are checked through fileProblems, against the expected
    // list contents.
    const QString problems
        = fileProblems(before, snapshot(folder.path()), QString(), QString(), list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestListCommands::exportMemo_data()
{
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("typed");
    // Bytes put at out.txt before start-up: null for no file, folderMark for a folder.
    QTest::addColumn<QByteArray>("existing");
    // When true, a FileSizeLimit is held while the export runs.
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<bool>("listIsFolder");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QByteArray>("exportFile");
    QTest::addColumn<WindowState>("expected");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QStringList>("list");

    // The save dialog proposes a.txt and is answered with this path; after the export every row
    // reads the result from "/out.txt".
    const QString out = u"<root>/out.txt"_s;
    const Box chosen = saveDialog(u"a.txt"_s, out);
    // keep and remove differ only in the answer to the question of removing the memo after export.
    const QList<Box> keep {chosen, info(exported()), warning(askRemove(), No)};
    const QList<Box> remove {chosen, info(exported()), warning(askRemove(), Yes)};
    const WindowState untouched {abc, 0, u"a"_s, editedA, true};
    const WindowState cleared {{u"b"_s, u"c"_s}, -1, QString(), QString(), false};
    const QString edited = u" edited"_s;
    const QByteArray none;

    // With no selection the export stops at the info box, before any save dialog.
    QTest::newRow("nothing selected: the box, no dialog")
        << -1 << u"a"_s << edited << none << false << false << QList {info(noMemoSelected())}
        << none << WindowState {abc, -1, u"a"_s, editedA, true} << QString() << unchangedList();
    QTest::newRow("dialog cancelled: nothing changes")
        << 0 << u"a"_s << edited << none << false << false
        << QList {saveDialog(u"a.txt"_s, QString())} << none << untouched << QString()
        << unchangedList();
    // An empty title field gives the proposal ".txt", so the proposed name is the title field's
    // text plus ".txt".
    QTest::newRow("empty title field: .txt proposed")
        << 0 << QString() << edited << none << false << false
        << QList {saveDialog(u".txt"_s, QString())} << none
        << WindowState {abc, 0, QString(), editedA, true} << QString() << unchangedList();
    QTest::newRow("new file, kept in the list: the edits written")
        << 0 << u"a"_s << edited << none << false << false << keep << QByteArray("body of a edited")
        << untouched << QString() << unchangedList();
    QTest::newRow("new file, removed: memo gone, the edits only in the export")
        << 0 << u"a"_s << edited << none << false << false << remove
        << QByteArray("body of a edited") << cleared << u"a"_s << QStringList {u"b"_s, u"c"_s};
    // The title field still says a while row 1 (b) is selected: the name and the content come from
    // the title and the editor, but Yes removes b, the selected memo.
    QTest::newRow("title field names another memo: proposed from it, the selected one removed")
        << 1 << u"a"_s << edited << none << false << false
        << QList {chosen, info(exported()), warning(askRemove(), Yes)}
        << QByteArray("body of a edited")
        << WindowState {{u"a"_s, u"c"_s}, -1, QString(), QString(), false} << u"b"_s
        << QStringList {u"a"_s, u"c"_s};
    // No to overwriting leaves the old bytes and asks nothing more.
    QTest::newRow("existing file, No: nothing written")
        << 0 << u"a"_s << edited << QByteArray("old") << false << false
        << QList {chosen, warning(askOverwriteFile(), No)} << QByteArray("old") << untouched
        << QString() << unchangedList();
    QTest::newRow("existing file, Yes: replaced")
        << 0 << u"a"_s << edited << QByteArray("old") << false << false
        << QList {chosen, warning(askOverwriteFile(), Yes), info(exported()),
                  warning(askRemove(), No)}
        << QByteArray("body of a edited") << untouched << QString() << unchangedList();
    // Each Enter in the editor is written as CR LF in the export.
    QTest::newRow("two lines: CR LF between them")
        << 0 << u"a"_s << u" edited\nsecond"_s << none << false << false << keep
        << QByteArray("body of a edited\r\nsecond")
        << WindowState {abc, 0, u"a"_s, u"body of a edited\r\nsecond"_s, true} << QString()
        << unchangedList();
    QTest::newRow("Japanese text: UTF-8 without a mark")
        << 0 << u"a"_s << u" あ"_s << none << false << false << keep
        << QByteArray("body of a \xe3\x81\x82")
        << WindowState {abc, 0, u"a"_s, u"body of a あ"_s, true} << QString() << unchangedList();
    // Even a character that code page 932 cannot hold is exported as UTF-8.
    QTest::newRow("a character code page 932 lacks: UTF-8 without a mark too")
        << 0 << u"a"_s << u" 한"_s << none << false << false << keep
        << QByteArray("body of a \xed\x95\x9c")
        << WindowState {abc, 0, u"a"_s, u"body of a 한"_s, true} << QString() << unchangedList();
    // A folder at out.txt gives the create error and ends the command; the folder is still there
    // afterwards.
    QTest::newRow("a folder at the chosen path: the error, no more boxes")
        << 0 << u"a"_s << edited << folderMark << false << false
        << QList {chosen, error(createError(out, accessDenied()))} << folderMark << untouched
        << QString() << unchangedList();
    // Under the size limit the write fails with streamWriteFailed and exportFile is null, so no
    // out.txt may remain.
    QTest::newRow("disk full: the error, no file left")
        << 0 << u"a"_s << edited << none << true << false
        << QList {chosen, error(streamWriteFailed())} << none << untouched << QString()
        << unchangedList();
    // The removal's list write is refused: the entry leaves the window and a's memo file is gone,
    // but the title and edits stay in the editor.
    QTest::newRow("list file cannot be written on removal: entry and memo gone, window kept")
        << 0 << u"a"_s << edited << none << false << true
        << (remove + QList {error(createError(u"<root>/list"_s, accessDenied()))})
        << QByteArray("body of a edited")
        << WindowState {{u"b"_s, u"c"_s}, -1, u"a"_s, editedA, true} << u"a"_s << unchangedList();
}

void TestListCommands::exportMemo()
{
    QFETCH(int, selectRow);
    QFETCH(QString, title);
    QFETCH(QString, typed);
    QFETCH(QByteArray, existing);
    QFETCH(bool, fullDisk);
    QFETCH(bool, listIsFolder);
    QFETCH(QList<Box>, boxes);
    QFETCH(QByteArray, exportFile);
    QFETCH(WindowState, expected);
    QFETCH(QString, gone);
    QFETCH(QStringList, list);

    // out.txt is placed before the window starts, so any existing file or folder is there when the
    // save dialog answers.
    StartedOnAbc started(false, [&](const ProgramFolder &folder) {
        putAt(folder.path() + u"/out.txt"_s, existing);
    });
    const ProgramFolder &folder = started.folder;
    QVERIFY(folder.isValid());
    ProgramWindows &windows = started.windows;
    TForm6 *form = started.form();
    if (listIsFolder)
        QVERIFY(putFolderAtListFile(folder));
    form->ListBox1->setItemIndex(selectRow);
    form->Edit1->setText(title);
    typeLines(form->RichEdit1, typed);
    // The editor's encoding is recorded before the export and compared after it, so exporting must
    // not change it, whether or not the export succeeded.
    const std::optional<TextEncoding> encoding = form->RichEdit1->encoding();
    QMap<QString, QByteArray> before = snapshot(folder.path());
    boxes = resolve(boxes, folder);
    expect(windows.dialogs, boxes);

    {
        // The limit exists only inside these braces, so it covers the export alone and is lifted
        // before the checks and the next save.
        std::optional<FileSizeLimit> limit;
        if (fullDisk)
            limit.emplace(8);
        form->N29->trigger();
    }

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(stateOf(form), expected);
    QCOMPARE(form->RichEdit1->encoding(), encoding);
    QMap<QString, QByteArray> after = snapshot(folder.path());
    // out.txt is taken out of both snapshots: before drops it, and after.take removes it once
    // compared.
    before.remove(u"/out.txt"_s);
    // Whether out.txt exists follows exportFile: a null exportFile means no file may be left, as
    // in the cancel, No and disk-full rows.
    QCOMPARE(after.contains(u"/out.txt"_s), !exportFile.isNull());
    // When there is no file, take gives a null array, which withoutFinalBreak returns unchanged to
    // compare with the null exportFile.
    QCOMPARE(withoutFinalBreak(after.take(u"/out.txt"_s)), exportFile);
    if (!gone.isEmpty()) {
        QVERIFY(before.remove(u"/memo/"_s + gone));
        QVERIFY(!after.contains(u"/memo/"_s + gone));
    }
    const QString problems = fileProblems(before, after, QString(), QString(), list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    // Whatever way the export ended, the next save writes a memo body again.
    form->Edit1->setText(u"next"_s);
    QList<Box> next {info(savingAs(u"next"_s))};
    // The list is still blocked in listIsFolder rows, so this save also gets the create error box.
    if (listIsFolder)
        next.append(resolve(QList {error(createError(u"<root>/list"_s, accessDenied()))}, folder));
    expect(windows.dialogs, next);
    form->Button1->click();
    QVERIFY(windows.dialogs.verify());
    // isRtf checks the saved bytes, so a save written as UTF-8 text fails here.
    QVERIFY(isRtf(folder.read(u"memo/next"_s)));
}

void TestListCommands::exportIsUtf8WhateverWasRead_data()
{
    // The bytes of in.txt to import first; null means no import is done.
    QTest::addColumn<QByteArray>("imported");
    QTest::addColumn<bool>("readMemoAfter");
    QTest::addColumn<QByteArray>("exportFile");

    const QByteArray utf8 = "\xe3\x81\x82\xe2\x91\xa0"; // あ①
    // With no import, the export writes the RTF memo's text as plain bytes, with no RTF code.
    QTest::newRow("after the start-up read of an RTF memo")
        << QByteArray() << false << QByteArray("body of a");
    QTest::newRow("after a code page 932 import")
        << QByteArray("\x82\xa0\x87\x40") << false << utf8;
    QTest::newRow("after a UTF-8 import without a mark") << utf8 << false << utf8;
    // A byte order mark read on import is not written back: every import row expects the same bare
    // UTF-8.
    QTest::newRow("after a UTF-8 import with its mark: no mark")
        << QByteArray("\xef\xbb\xbf") + utf8 << false << utf8;
    QTest::newRow("after a UTF-16 BE import")
        << QByteArray("\xfe\xff\x30\x42\x24\x60", 6) << false << utf8;
    QTest::newRow("after a UTF-16 LE import")
        << QByteArray("\xff\xfe\x42\x30\x60\x24", 6) << false << utf8;
    // Reading memo b after the import replaces the editor's text, so the export holds b's body and
    // is proposed as b.txt.
    QTest::newRow("after an import, then a memo read")
        << QByteArray("\xef\xbb\xbf") + utf8 << true << QByteArray("body of b");
}

void TestListCommands::exportIsUtf8WhateverWasRead()
{
    QFETCH(QByteArray, imported);
    QFETCH(bool, readMemoAfter);
    QFETCH(QByteArray, exportFile);

    StartedOnAbc started(false,
                         [&](const ProgramFolder &folder) { folder.write(u"in.txt"_s, imported); });
    const ProgramFolder &folder = started.folder;
    QVERIFY(folder.isValid());
    ProgramWindows &windows = started.windows;
    TForm6 *form = started.form();

    QList<Box> boxes;
    QString proposed = u"a.txt"_s;
    // An import adds the open dialog, and the proposed export name then comes from the imported
    // file's name.
    if (!imported.isNull()) {
        boxes.append(openDialog(u"<root>/in.txt"_s));
        proposed = u"in.txt"_s;
    }
    if (readMemoAfter) {
        // The imported text counts as changed: leaving it asks first.
        boxes.append(confirmation(u"メモが変更されています。保存しますか？"_s, Cancel));
        proposed = u"b.txt"_s;
    }
    // Every row ends with the export: the save dialog at out.txt, the exported box, and No to
    // removing the memo.
    boxes += QList<Box> {saveDialog(proposed, u"<root>/out.txt"_s), info(exported()),
                         warning(askRemove(), No)};
    boxes = resolve(boxes, folder);
    expect(windows.dialogs, boxes);

    // The order matters: import, then the optional pick of row 1, then the export, matching the
    // order of the scripted boxes.
    if (!imported.isNull())
        form->N33->trigger();
    if (readMemoAfter)
        pick(form->ListBox1, 1);
    form->N29->trigger();

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(withoutFinalBreak(folder.read(u"out.txt"_s)), exportFile);
}

void TestListCommands::importText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<WindowState>("expected");

    // After a successful import row 1 stays selected, the title field becomes the file's name
    // without its last extension, and the editor counts as edited.
    const auto loaded = [](const QString &title, const QString &text) {
        return WindowState {abc, 1, title, text, true};
    };
    const auto chosen = [](const QString &name) { return openDialog(u"<root>/in/"_s + name); };
    // Only the last dot's part is dropped: "report.final.txt" gives "report.final", README has
    // nothing to drop, and ".notes" leaves an empty title.
    QTest::newRow("report.final.txt: the title drops the last extension only")
        << u"report.final.txt"_s << QByteArray("imported") << QList {chosen(u"report.final.txt"_s)}
        << loaded(u"report.final"_s, u"imported"_s);
    QTest::newRow("README: the whole name")
        << u"README"_s << QByteArray("imported") << QList {chosen(u"README"_s)}
        << loaded(u"README"_s, u"imported"_s);
    QTest::newRow(".notes: an empty title")
        << u".notes"_s << QByteArray("imported") << QList {chosen(u".notes"_s)}
        << loaded(QString(), u"imported"_s);
    QTest::newRow("UTF-8 with its mark")
        << u"u.txt"_s << QByteArray("\xef\xbb\xbf\xe3\x81\x82\r\nx") << QList {chosen(u"u.txt"_s)}
        << loaded(u"u"_s, u"あ\r\nx"_s);
    QTest::newRow("UTF-16 LE with its mark")
        << u"u.txt"_s << QByteArray("\xff\xfe\x42\x30", 4) << QList {chosen(u"u.txt"_s)}
        << loaded(u"u"_s, u"あ"_s);
    QTest::newRow("no mark, not valid UTF-8: code page 932")
        << u"s.txt"_s << QByteArray("\x94\x83\x82\xa2\x95\xa8") << QList {chosen(u"s.txt"_s)}
        << loaded(u"s"_s, u"買い物"_s);
    // An LF alone in the file comes into the editor as CR LF.
    QTest::newRow("no mark, valid UTF-8: UTF-8")
        << u"u.txt"_s << QByteArray("\xe8\xb2\xb7\xe3\x81\x84\xe7\x89\xa9\nx")
        << QList {chosen(u"u.txt"_s)} << loaded(u"u"_s, u"買い物\r\nx"_s);
    QTest::newRow("RTF: read as rich text, not as its code")
        << u"r.rtf"_s << QByteArray("{\\rtf1\\ansi{\\b bold}\\par next}")
        << QList {chosen(u"r.rtf"_s)} << loaded(u"r"_s, u"bold\r\nnext"_s);
    // Cancelling keeps the title a and the typed edits.
    QTest::newRow("cancelled: nothing changes")
        << u"x.txt"_s << QByteArray("imported") << QList {openDialog(QString())}
        << WindowState {abc, 1, u"a"_s, editedA, true};
    // A failed open clears the editor and its edited flag but leaves the title field as it was.
    QTest::newRow("missing file: open error, editor cleared, title kept")
        << u"gone.txt"_s << QByteArray()
        << QList {chosen(u"gone.txt"_s), error(openError(u"<root>/in/gone.txt"_s, fileNotFound()))}
        << WindowState {abc, 1, u"a"_s, QString(), false};
    QTest::newRow("a folder chosen: open error, editor cleared, title kept")
        << u"dir.txt"_s << folderMark
        << QList {chosen(u"dir.txt"_s), error(openError(u"<root>/in/dir.txt"_s, accessDenied()))}
        << WindowState {abc, 1, u"a"_s, QString(), false};
}

void TestListCommands::importText()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QList<Box>, boxes);
    QFETCH(WindowState, expected);

    StartedOnAbc started(false, [&](const ProgramFolder &folder) {
        // The in folder is made before start-up; putAt with a null content leaves no file in it,
        // which gives the missing-file row.
        QDir().mkpath(folder.path() + u"/in"_s);
        putAt(folder.path() + u"/in/"_s + name, content);
    });
    const ProgramFolder &folder = started.folder;
    QVERIFY(folder.isValid());
    ProgramWindows &windows = started.windows;
    TForm6 *form = started.form();
    form->ListBox1->setItemIndex(1);
    typeIntoMemo(form->RichEdit1, u" edited"_s);
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    boxes = resolve(boxes, folder);
    expect(windows.dialogs, boxes);

    form->N33->trigger();

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(stateOf(form), expected);
    // Import writes nothing, so the folder must match its before snapshot exactly, whatever the
    // row.
    const QString changes = differences(before, snapshot(folder.path()));
    QVERIFY2(changes.isEmpty(), qPrintable(changes));
}

void TestListCommands::readOnlyListFile_data()
{
    QTest::addColumn<bool>("viaExport");
    QTest::addColumn<QList<Box>>("boxes");

    // The same refusal box ends both rows, after the delete or after the export's removal.
    const Box refused = error(createError(u"<root>/list"_s, accessDenied()));
    QTest::newRow("delete: entry and memo file gone, window kept")
        << false << QList {warning(askDelete(u"b"_s), Yes), refused};
    QTest::newRow("export, removed: entry and memo file gone, window kept, rich text again")
        << true
        << QList {saveDialog(u"a.txt"_s, u"<root>/out.txt"_s), info(exported()),
                  warning(askRemove(), Yes), refused};
}

void TestListCommands::readOnlyListFile()
{
    QFETCH(bool, viaExport);
    QFETCH(QList<Box>, boxes);

    // In the child run, started as the other user, the window is built directly over the child's
    // folder, the command is triggered and the outcome is reported back; the function returns
    // before the parent's part.
    if (AsNobody::inChild()) {
        const QString root = AsNobody::childFolder();
        ScriptedDialogs dialogs;
        // Failures are ignored in the child, so a wrong box shows up only in the reported outcome,
        // which the parent compares.
        dialogs.setFailureHandler([](const QString &) {});
        expect(dialogs, resolve(boxes, root));
        TForm6 form(dialogs, root + u"/pennroy"_s);
        form.ListBox1->setItemIndex(1);
        (viaExport ? form.N29 : form.N5)->trigger();
        return AsNobody::report(outcomeOf(dialogs.shown(), stateOf(&form)));
    }
    // A non-empty reason to skip means the run as another user cannot be done here.
    if (const QString why = AsNobody::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, abc);
    // The list file is locked against the user that the child runs as, so the child's write of the
    // list is refused.
    QVERIFY(lockListFileFromNobody(folder));
    QMap<QString, QByteArray> before = snapshot(folder.path());

    QString log;
    // The test reruns itself in the child; log collects its output, shown if no outcome comes
    // back.
    const QString outcome = AsNobody::rerun(folder.path(), &log);

    QVERIFY2(!outcome.isNull(), qPrintable(log));
    // The child types nothing, so the editor keeps a's saved body and is not edited; b's entry is
    // gone and nothing is selected.
    const WindowState expected {{u"a"_s, u"c"_s}, -1, u"a"_s, u"body of a"_s, false};
    QCOMPARE(outcome, outcomeOf(shownOf(resolve(boxes, folder)), expected));
    QMap<QString, QByteArray> after = snapshot(folder.path());
    // Both rows remove b's memo file even though the list write is refused.
    QVERIFY(before.remove(u"/memo/b"_s));
    // The export row leaves out.txt holding a's body, taken out so that the rest compares as
    // unchanged.
    if (viaExport)
        QCOMPARE(after.take(u"/out.txt"_s), QByteArray("body of a"));
    const QString problems = fileProblems(before, after, QString(), QString(), unchangedList());
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"
