/*
 * Drives the main window's new-memo, switch, save and overwrite commands from table rows. For each
 * row it checks the boxes shown in order with their scripted answers, the window's list,
 * selection, title, text and modified flag, and the program folder's files against a snapshot
 * taken just before the command. A row can arrange faults first: a folder standing where a memo
 * file goes, a listed title without a file, a file the list lacks, or a size limit held only while
 * the command runs. newMemo, saveMemo and overwriteMemo share check. The switch, the refused
 * titles, the read-only list file and the repeated save each build their own run.
 */
#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"

#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;
using namespace CommandFixture;

namespace {

// The faults a row may set up before the window starts.
struct Faults
{
    // Empty means no such fault. arrange puts a folder at this title's memo file, which rows use
    // to make the create of that file fail.
    QString folderAt; // a folder stands where this title's memo file goes
    // Removed after putMemos has written it, so it takes effect only for a, b or c.
    QString missing; // this listed title has no memo file
    // a memo file whose title the list lacks, put there once the window is up (as a
    // synchronising service brings one: a file there at the start is listed then)
    QString unlisted;
};

// Runs before any window starts, so the start-up load sees the result. unlisted is left to check,
// which writes it once the window is up.
void arrange(const ProgramFolder &folder, const Faults &faults)
{
    putMemos(folder, abc);
    if (!faults.missing.isEmpty())
        QFile::remove(folder.memoFile(faults.missing));
    if (!faults.folderAt.isEmpty())
        putFolderAt(folder, faults.folderAt);
}

} // namespace

// QtTest calls each slot once per row of its _data table and fetches the columns by name and type.
// The addColumn and QFETCH pairs must therefore agree.
class TestSaveCommands : public QObject
{
    Q_OBJECT

private slots:
    void newMemo_data();
    void newMemo();
    void switchMemo_data();
    void switchMemo();
    void saveMemo_data();
    void saveMemo();
    void overwriteMemo_data();
    void overwriteMemo();
    void titlesNeverLeaveTheMemoFolder_data();
    void titlesNeverLeaveTheMemoFolder();
    void readOnlyListFile_data();
    void readOnlyListFile();
    void savedMemoStaysModified();

private:
    // Runs a row: starts the windows on the arranged folder, sets the title field, types
    // the edits, selects selectRow, runs the command with the scripted boxes, and checks
    // the boxes, the window and the files.
    void check(Command command, const Faults &faults, const QString &title, bool edited,
               int selectRow, bool fullDisk, const QList<Box> &boxes, WindowState expected,
               const QString &written, const QStringList &list);
};

// Builds a fresh program folder for each row, so rows share neither files nor window state.
void TestSaveCommands::check(Command command, const Faults &faults, const QString &title,
                             bool edited, int selectRow, bool fullDisk, const QList<Box> &rowBoxes,
                             WindowState expected, const QString &written, const QStringList &list)
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    arrange(folder, faults);
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    // Confirms the start-up load listed a, b and c, selected a and shows its body. A failure here
    // points at the arrangement, not the command.
    QCOMPARE(stateOf(form), (WindowState {{u"a"_s, u"b"_s, u"c"_s}, 0, u"a"_s, u"body of a"_s}));
    // Written after start so the list read at start-up lacks this title. The body follows the
    // "body of " form the start-up state shows for a.
    if (!faults.unlisted.isEmpty())
        folder.write(u"memo/"_s + faults.unlisted, "body of " + faults.unlisted.toLatin1());

    // Rows pass -1 for no selection. This lets them test where a failed save moves it, for example
    // from -1 to 1.
    form->ListBox1->setItemIndex(selectRow);
    // Placeholder titles such as <root>/outside are resolved against this folder, as are the boxes
    // and the expected title below.
    form->Edit1->setText(resolve(title, folder));
    if (edited)
        typeIntoMemo(form->RichEdit1, edits);
    // Taken after the typed edits and the unlisted file, so fileProblems judges only what the
    // command itself changed.
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    // Resolved once and used both for expect and for the shown comparison, so both sides carry the
    // same paths.
    const QList<Box> boxes = resolve(rowBoxes, folder);
    expect(windows.dialogs, boxes);

    {
        // The limit exists only inside this block. It is built just before run and destroyed right
        // after, so the snapshot and the checks below read the folder without it.
        std::optional<FileSizeLimit> limit;
        if (fullDisk) {
            limit.emplace(8);
            // If the limit did not take hold, the write would succeed and a disk-full row would
            // fail for the wrong reason. So it is checked before the command.
            QVERIFY(limit->isActive());
        }
        run(form, command);
    }

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    expected.title = resolve(expected.title, folder);
    QCOMPARE(stateOf(form), expected);
    // written names the one memo file allowed to change, and it must hold editedA; empty means
    // none may change. list is the expected list file. An empty report means the files are as the
    // row says.
    const QString problems = fileProblems(before, snapshot(folder.path()), written, editedA, list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// cleared picks the expected window. True means title, text and modified flag end empty; false
// means the window keeps what it had before the command.
void TestSaveCommands::newMemo_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("cleared");

    const QString createB = createError(u"<memo>/b"_s, accessDenied());
    // Without edits no confirmation comes. The empty written column means no memo file may change.
    QTest::newRow("no edits: no question, emptied at once")
        << u"a"_s << false << Faults() << false << QList<Box>() << QString() << true;
    QTest::newRow("edited, Yes: written under the title field's title")
        << u"b"_s << true << Faults() << false << QList {confirmation(askSaveCurrent(), Yes)}
        << u"b"_s << true;
    // The title is in no list, yet only its file is written: newMemo passes unchangedList for
    // every row, so new memo never appends a title.
    QTest::newRow("edited, Yes, unlisted title: its file only, list untouched")
        << u"new"_s << true << Faults() << false << QList {confirmation(askSaveCurrent(), Yes)}
        << u"new"_s << true;
    QTest::newRow("edited, Cancel: the edits are dropped")
        << u"a"_s << true << Faults() << false << QList {confirmation(askSaveCurrent(), Cancel)}
        << QString() << true;
    // After Yes, an empty title gives the enterTitle box alone and keeps the title, the edits and
    // the modified flag.
    QTest::newRow("edited, Yes, empty title: only the box")
        << QString() << true << Faults() << false
        << QList {confirmation(askSaveCurrent(), Yes), info(enterTitle())} << QString() << false;
    // Faults {u"b"_s, {}, {}} fills folderAt, the first member, so a folder stands where memo b
    // goes and its create fails with access denied.
    QTest::newRow("edited, Yes, a folder where the file goes: nothing cleared")
        << u"b"_s << true << Faults {u"b"_s, {}, {}} << false
        << QList {confirmation(askSaveCurrent(), Yes), error(createB)} << QString() << false;
    // The active limit makes the write fail. The empty written column makes fileProblems demand
    // that b's old file stay byte for byte.
    QTest::newRow("edited, Yes, disk full: nothing cleared, old file whole")
        << u"b"_s << true << Faults() << true
        << QList {confirmation(askSaveCurrent(), Yes), error(streamWriteFailed())} << QString()
        << false;
}

void TestSaveCommands::newMemo()
{
    QFETCH(QString, title);
    QFETCH(bool, edited);
    QFETCH(Faults, faults);
    QFETCH(bool, fullDisk);
    QFETCH(QList<Box>, boxes);
    QFETCH(QString, written);
    QFETCH(bool, cleared);

    // The selection stays whatever happens; the list file is never written.
    WindowState expected {
        {u"a"_s, u"b"_s, u"c"_s}, 0, title, edited ? editedA : u"body of a"_s, edited};
    if (cleared)
        expected = {{u"a"_s, u"b"_s, u"c"_s}, 0, QString(), QString(), false};
    // Every row starts on entry 0 and expects the list file unchanged.
    check(Command::NewMemo, faults, title, edited, 0, fullDisk, boxes, expected, written,
          unchangedList());
}

void TestSaveCommands::switchMemo_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("pickRow");
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<WindowState>("expected");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("list");

    // The state after b loads cleanly: its body shown and the modified flag down.
    const WindowState bLoaded {abc, 1, u"b"_s, u"body of b"_s, false};
    // The picked row 1 stays selected even though memo a and its edits stay in the editor.
    const WindowState aKept {abc, 1, u"a"_s, editedA, true};
    const Faults none;

    QTest::newRow("no edits: the picked memo loads, nothing asked")
        << u"a"_s << false << 1 << none << false << QList<Box>() << bLoaded << QString()
        << unchangedList();
    // A change to the title field alone does not count as an edit. No question comes, and b's load
    // replaces the typed title.
    QTest::newRow("only the title changed: no question, the typed title is lost")
        << u"typed"_s << false << 1 << none << false << QList<Box>() << bLoaded << QString()
        << unchangedList();
    QTest::newRow("edited, Cancel: the picked memo loads, the edits are gone")
        << u"a"_s << true << 1 << none << false << QList {confirmation(askSave(), Cancel)}
        << bLoaded << QString() << unchangedList();
    QTest::newRow("edited, Yes: the memo left is written, not the picked one")
        << u"a"_s << true << 1 << none << false << QList {confirmation(askSave(), Yes)} << bLoaded
        << u"a"_s << unchangedList();
    // The new title is appended as a fourth entry and the list file is rewritten. The selection
    // still stays on the picked row 1 and b loads.
    QTest::newRow("edited, Yes, a title typed anew: appended, list written, picked loads")
        << u"new"_s << true << 1 << none << false << QList {confirmation(askSave(), Yes)}
        << WindowState {abc + QStringList {u"new"_s}, 1, u"b"_s, u"body of b"_s, false} << u"new"_s
        << (abc + QStringList {u"new"_s});
    QTest::newRow("edited, Yes, empty title: only the box, the memo left stays")
        << QString() << true << 1 << none << false
        << QList {confirmation(askSave(), Yes), info(enterTitle())}
        << WindowState {abc, 1, QString(), editedA, true} << QString() << unchangedList();
    // Picking the selected entry 0 again still asks. Cancel reloads a from its file and drops the
    // edits.
    QTest::newRow("edited, the selected entry again, Cancel: reloaded from its file")
        << u"a"_s << true << 0 << none << false << QList {confirmation(askSave(), Cancel)}
        << WindowState {abc, 0, u"a"_s, u"body of a"_s, false} << QString() << unchangedList();
    // After Yes, the reload shows editedA, the text just written, and the modified flag drops.
    QTest::newRow("edited, the selected entry again, Yes: written, then reloaded")
        << u"a"_s << true << 0 << none << false << QList {confirmation(askSave(), Yes)}
        << WindowState {abc, 0, u"a"_s, editedA, false} << u"a"_s << unchangedList();
    // Faults {{}, u"b"_s, {}} fills missing, so b's file is gone. Although Cancel was chosen, a's
    // edits stay because b's load fails with fileNotFound.
    QTest::newRow("picked memo has no file: open error, the memo left stays")
        << u"a"_s << true << 1 << Faults {{}, u"b"_s, {}} << false
        << QList {confirmation(askSave(), Cancel), error(openError(u"<memo>/b"_s, fileNotFound()))}
        << aKept << QString() << unchangedList();
    QTest::newRow("edited, Yes, a folder where a new memo's file goes: nothing appended")
        << u"new"_s << true << 1 << Faults {u"new"_s, {}, {}} << false
        << QList {confirmation(askSave(), Yes), error(createError(u"<memo>/new"_s, accessDenied()))}
        << WindowState {abc, 1, u"new"_s, editedA, true} << QString() << unchangedList();
    // The write of a fails under the limit, so b is not loaded and a's old file must stay whole.
    QTest::newRow("edited, Yes, disk full: nothing loaded, old file whole")
        << u"a"_s << true << 1 << none << true
        << QList {confirmation(askSave(), Yes), error(streamWriteFailed())} << aKept << QString()
        << unchangedList();
}

// Kept apart from check: the picked row goes to run, no selection or title resolve is set up, and
// the start-up state is not checked.
void TestSaveCommands::switchMemo()
{
    QFETCH(QString, title);
    QFETCH(bool, edited);
    QFETCH(int, pickRow);
    QFETCH(Faults, faults);
    QFETCH(bool, fullDisk);
    QFETCH(QList<Box>, boxes);
    QFETCH(WindowState, expected);
    QFETCH(QString, written);
    QFETCH(QStringList, list);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    arrange(folder, faults);
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    form->Edit1->setText(title);
    if (edited)
        typeIntoMemo(form->RichEdit1, edits);
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    expect(windows.dialogs, resolve(boxes, folder));

    {
        std::optional<FileSizeLimit> limit;
        if (fullDisk)
            limit.emplace(8);
        // The row to pick is passed to run, and the switch's question follows from that pick.
        run(form, Command::Switch, pickRow);
    }

    QCOMPARE(windows.dialogs.shown(), shownOf(resolve(boxes, folder)));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(stateOf(form), expected);
    const QString problems = fileProblems(before, snapshot(folder.path()), written, editedA, list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestSaveCommands::saveMemo_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<WindowState>("expected");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("list");

    // Every save row expects editedA with the modified flag still set. A save does not clear the
    // flag, as savedMemoStaysModified also shows.
    const auto state = [&](const QStringList &entries, int index, const QString &title) {
        return WindowState {entries, index, title, editedA, true};
    };
    const Faults none;

    // The new title becomes entry 3 and is selected; both the memo file and the list file are
    // written.
    QTest::newRow("new title: appended, selected, written, list written")
        << u"new"_s << 0 << none << false << QList {info(savingAs(u"new"_s))}
        << state(abc + QStringList {u"new"_s}, 3, u"new"_s) << u"new"_s
        << (abc + QStringList {u"new"_s});
    QTest::newRow("title of one space: a title like any other")
        << u" "_s << 0 << none << false << QList {info(savingAs(u" "_s))}
        << state(abc + QStringList {u" "_s}, 3, u" "_s) << u" "_s << (abc + QStringList {u" "_s});
    QTest::newRow("existing title, Yes: replaced, selected, list written")
        << u"b"_s << 0 << none << false
        << QList {info(savingAs(u"b"_s)), warning(askOverwriteTitle(), Yes)}
        << state(abc, 1, u"b"_s) << u"b"_s << abc;
    // B matches the listed b regardless of letter case. The title field keeps B, but the file
    // written is memo b and no entry is added.
    QTest::newRow("existing title in other letter case, Yes: the same memo file")
        << u"B"_s << 0 << none << false
        << QList {info(savingAs(u"B"_s)), warning(askOverwriteTitle(), Yes)}
        << state(abc, 1, u"B"_s) << u"b"_s << abc;
    // No leaves the selection at the row's 0 and writes nothing.
    QTest::newRow("existing title, No: nothing changes")
        << u"b"_s << 0 << none << false
        << QList {info(savingAs(u"b"_s)), warning(askOverwriteTitle(), No)} << state(abc, 0, u"b"_s)
        << QString() << unchangedList();
    // Faults {{}, {}, u"x"_s} fills unlisted. Because x's file exists, the overwrite question
    // comes; x is then appended to the list, yet index -1 shows nothing is selected.
    QTest::newRow("memo file the list lacks, Yes: replaced and listed, nothing selected")
        << u"x"_s << 0 << Faults {{}, {}, u"x"_s} << false
        << QList {info(savingAs(u"x"_s)), warning(askOverwriteTitle(), Yes)}
        << state(abc + QStringList {u"x"_s}, -1, u"x"_s) << u"x"_s << (abc + QStringList {u"x"_s});
    // b is listed but has no file, so nothing asks about replacing it. A second b entry is
    // appended, and the first b at index 1 is selected.
    QTest::newRow("listed title without a file: a second entry, the first one selected")
        << u"b"_s << 0 << Faults {{}, u"b"_s, {}} << false << QList {info(savingAs(u"b"_s))}
        << state(abc + QStringList {u"b"_s}, 1, u"b"_s) << u"b"_s << (abc + QStringList {u"b"_s});
    // For save, noTitle is the only box. Overwrite asks its question first, as its own empty-title
    // row shows.
    QTest::newRow("empty title: only the box")
        << QString() << 0 << none << false << QList {info(noTitle())} << state(abc, 0, QString())
        << QString() << unchangedList();
    // Starting at row 1, the failed create removes the appended entry and leaves index -1.
    QTest::newRow("new title, a folder where its file goes: entry out, nothing selected")
        << u"new"_s << 1 << Faults {u"new"_s, {}, {}} << false
        << QList {info(savingAs(u"new"_s)), error(createError(u"<memo>/new"_s, accessDenied()))}
        << state(abc, -1, u"new"_s) << QString() << unchangedList();
    // Starting from no selection, the selection moves to the listed b at 1 before the create
    // fails. The appended duplicate is removed.
    QTest::newRow("listed title, a folder where its file goes: appended entry out, first selected")
        << u"b"_s << -1 << Faults {u"b"_s, {}, {}} << false
        << QList {info(savingAs(u"b"_s)), error(createError(u"<memo>/b"_s, accessDenied()))}
        << state(abc, 1, u"b"_s) << QString() << unchangedList();
    // Starting at row 2, the write fails under the limit. The entry is removed, the selection ends
    // at -1, and no partial file of new may remain.
    QTest::newRow("new title, disk full: entry out, nothing selected, no file left behind")
        << u"new"_s << 2 << none << true
        << QList {info(savingAs(u"new"_s)), error(streamWriteFailed())} << state(abc, -1, u"new"_s)
        << QString() << unchangedList();
    QTest::newRow("existing title, Yes, disk full: selected, old file whole")
        << u"b"_s << 0 << none << true
        << QList {info(savingAs(u"b"_s)), warning(askOverwriteTitle(), Yes),
                  error(streamWriteFailed())}
        << state(abc, 1, u"b"_s) << QString() << unchangedList();
}

// Save rows always type the edits first.
void TestSaveCommands::saveMemo()
{
    QFETCH(QString, title);
    QFETCH(int, selectRow);
    QFETCH(Faults, faults);
    QFETCH(bool, fullDisk);
    QFETCH(QList<Box>, boxes);
    QFETCH(WindowState, expected);
    QFETCH(QString, written);
    QFETCH(QStringList, list);
    check(Command::Save, faults, title, true, selectRow, fullDisk, boxes, expected, written, list);
}

void TestSaveCommands::overwriteMemo_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<WindowState>("expected");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("list");

    const auto state = [&](const QStringList &entries, int index, const QString &title) {
        return WindowState {entries, index, title, editedA, true};
    };
    const Faults none;
    // Overwrite asks before it looks at the title, so every row starts with this box, answered Yes
    // except in the first row.
    const Box yes = warning(askOverwrite(), Yes);

    QTest::newRow("No: nothing changes")
        << u"b"_s << 0 << none << false << QList {warning(askOverwrite(), No)}
        << state(abc, 0, u"b"_s) << QString() << unchangedList();
    // After the write, the overwritten box closes the command.
    QTest::newRow("new title: appended, selected, written, then the box")
        << u"new"_s << 0 << none << false << QList {yes, info(overwritten())}
        << state(abc + QStringList {u"new"_s}, 3, u"new"_s) << u"new"_s
        << (abc + QStringList {u"new"_s});
    // The first question covers the listed c, so no askOverwriteTitle follows. The selection moves
    // from 0 to 2.
    QTest::newRow("listed title: selected and replaced without another question")
        << u"c"_s << 0 << none << false << QList {yes, info(overwritten())} << state(abc, 2, u"c"_s)
        << u"c"_s << abc;
    QTest::newRow("memo file the list lacks: replaced and listed, nothing selected")
        << u"x"_s << 0 << Faults {{}, {}, u"x"_s} << false << QList {yes, info(overwritten())}
        << state(abc + QStringList {u"x"_s}, -1, u"x"_s) << u"x"_s << (abc + QStringList {u"x"_s});
    // Unlike save, the question comes before the empty title is refused.
    QTest::newRow("empty title: only the box")
        << QString() << 0 << none << false << QList {yes, info(noTitle())}
        << state(abc, 0, QString()) << QString() << unchangedList();
    QTest::newRow("new title, a folder where its file goes: entry out, nothing selected")
        << u"new"_s << 1 << Faults {u"new"_s, {}, {}} << false
        << QList {yes, error(createError(u"<memo>/new"_s, accessDenied()))}
        << state(abc, -1, u"new"_s) << QString() << unchangedList();
    QTest::newRow("listed title, a folder where its file goes: appended entry out, first selected")
        << u"b"_s << -1 << Faults {u"b"_s, {}, {}} << false
        << QList {yes, error(createError(u"<memo>/b"_s, accessDenied()))} << state(abc, 1, u"b"_s)
        << QString() << unchangedList();
    // Index 2 shows the selection moved to c before the write failed under the limit.
    QTest::newRow("listed title, disk full: selection already moved, old file whole")
        << u"c"_s << 0 << none << true << QList {yes, error(streamWriteFailed())}
        << state(abc, 2, u"c"_s) << QString() << unchangedList();
}

void TestSaveCommands::overwriteMemo()
{
    QFETCH(QString, title);
    QFETCH(int, selectRow);
    QFETCH(Faults, faults);
    QFETCH(bool, fullDisk);
    QFETCH(QList<Box>, boxes);
    QFETCH(WindowState, expected);
    QFETCH(QString, written);
    QFETCH(QStringList, list);
    check(Command::Overwrite, faults, title, true, selectRow, fullDisk, boxes, expected, written,
          list);
}

void TestSaveCommands::titlesNeverLeaveTheMemoFolder_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("refusal"); // the box after the command's own question, if any

    // Titles that name a place outside the memo folder or that no file can take.
    const QString longName = QString(100, QChar(0x3042)); // 300 bytes as a file name
    // Each pair holds a title and its refusal text. Separators, the colon and the <root> path give
    // notAFileName. "." and ".." reach the create and fail with access denied, and the long name
    // fails with nameTooLong.
    const QList<std::pair<QString, QString>> titles {
        {u"../list"_s, notAFileName(u"../list"_s)},
        {u"../outside"_s, notAFileName(u"../outside"_s)},
        {u"a/b"_s, notAFileName(u"a/b"_s)},
        {u"<root>/outside"_s, notAFileName(u"<root>/outside"_s)},
        {u"a\\b"_s, notAFileName(u"a\\b"_s)},
        {u"..\\list"_s, notAFileName(u"..\\list"_s)},
        {u"a:b"_s, notAFileName(u"a:b"_s)},
        {u".."_s, createError(u"<memo>/.."_s, accessDenied())},
        {u"."_s, createError(u"<memo>/."_s, accessDenied())},
        {longName, createError(u"<memo>/"_s + longName, nameTooLong())},
    };
    // The four commands times the ten titles make forty rows.
    const QList<std::pair<Command, QString>> commands {{Command::NewMemo, u"new memo"_s},
                                                       {Command::Switch, u"switch"_s},
                                                       {Command::Save, u"save"_s},
                                                       {Command::Overwrite, u"overwrite"_s}};
    for (const auto &[command, commandName] : commands) {
        for (const auto &[title, refusal] : titles) {
            // The 100-character title is swapped for a short phrase in the row name so the name
            // stays readable.
            const QString name
                = commandName + u", "_s + (title == longName ? u"a name of 300 bytes"_s : title);
            QTest::newRow(qPrintable(name)) << command << title << refusal;
        }
    }
}

void TestSaveCommands::titlesNeverLeaveTheMemoFolder()
{
    QFETCH(Command, command);
    QFETCH(QString, title);
    QFETCH(QString, refusal);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    arrange(folder, {});
    // A real file at the program folder's top level, so ../outside names something that exists.
    // Any write through that title would show in the snapshot.
    folder.write(u"outside"_s, "outside");
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    form->Edit1->setText(resolve(title, folder));
    typeIntoMemo(form->RichEdit1, edits);
    const QMap<QString, QByteArray> before = snapshot(folder.path());

    // Refusals whose text opens with 「 are shown as info boxes. The others, the create errors, are
    // shown as error boxes.
    const bool forbidden = refusal.startsWith(u"「"_s);
    const Box refused = forbidden ? info(refusal) : error(refusal);
    QList<Box> boxes;
    // Each command's own question, answered Yes, comes before the refusal. Save shows savingAs
    // only for titles that pass the name check.
    if (command == Command::NewMemo)
        boxes = {confirmation(askSaveCurrent(), Yes), refused};
    else if (command == Command::Switch)
        boxes = {confirmation(askSave(), Yes), refused};
    else if (command == Command::Save)
        boxes = forbidden ? QList {refused} : QList {info(savingAs(title)), refused};
    else
        boxes = {warning(askOverwrite(), Yes), refused};
    boxes = resolve(boxes, folder);
    expect(windows.dialogs, boxes);

    run(form, command);

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    // Nothing was saved: the switch leaves the picked entry selected and loads nothing; a
    // failed write of an appended title leaves the title's entry selected, here none.
    const int selected = command == Command::Switch                                 ? 1
        : (command == Command::Save || command == Command::Overwrite) && !forbidden ? -1
                                                                                    : 0;
    QCOMPARE(
        stateOf(form),
        (WindowState {{u"a"_s, u"b"_s, u"c"_s}, selected, resolve(title, folder), editedA, true}));
    // Not even the list file may differ from the snapshot.
    const QString changes = differences(before, snapshot(folder.path()));
    QVERIFY2(changes.isEmpty(), qPrintable(changes));
}

void TestSaveCommands::readOnlyListFile_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<WindowState>("expected");

    const QStringList withNew {u"a"_s, u"b"_s, u"c"_s, u"new"_s};
    // The list file is locked so the child's create of it fails with access denied.
    const Box refused = error(createError(u"<root>/list"_s, accessDenied()));
    QTest::newRow("save, new title: memo written, entry kept, list file as it was")
        << Command::Save << QList {info(savingAs(u"new"_s)), refused}
        << WindowState {withNew, 3, u"new"_s, editedA, true};
    // The failed list write means the overwritten box never comes.
    QTest::newRow("overwrite, new title: no closing box")
        << Command::Overwrite << QList {warning(askOverwrite(), Yes), refused}
        << WindowState {withNew, 3, u"new"_s, editedA, true};
    // The switch appends new and moves the selection to the picked row 1, but b is not loaded.
    QTest::newRow("switch, Yes, new title: appended, the picked memo not loaded")
        << Command::Switch << QList {confirmation(askSave(), Yes), refused}
        << WindowState {withNew, 1, u"new"_s, editedA, true};
}

void TestSaveCommands::readOnlyListFile()
{
    QFETCH(Command, command);
    QFETCH(QList<Box>, boxes);
    QFETCH(WindowState, expected);

    // The slot runs twice. In the parent it prepares the folder and reruns the test as a child; in
    // the child this branch drives a window on the child's folder and reports.
    if (AsNobody::inChild()) {
        const QString root = AsNobody::childFolder();
        ScriptedDialogs dialogs;
        // The failure handler is emptied, so a box mismatch is not acted on in the child. It shows
        // up in the reported outcome, which the parent compares.
        dialogs.setFailureHandler([](const QString &) {});
        expect(dialogs, resolve(boxes, root));
        TForm6 form(dialogs, root + u"/pennroy"_s);
        form.show();
        // If the window never shows, a reason text is reported instead of an outcome, and the
        // parent's comparison fails on it.
        if (!QTest::qWaitForWindowExposed(&form))
            return AsNobody::report(u"the window was not shown"_s);
        form.Edit1->setText(u"new"_s);
        typeIntoMemo(form.RichEdit1, edits);
        run(&form, command);
        return AsNobody::report(outcomeOf(dialogs.shown(), stateOf(&form)));
    }
    // Skips with the given reason where the child run can't be arranged.
    if (const QString why = AsNobody::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    arrange(folder, {});
    QVERIFY(lockListFileFromNobody(folder));
    const QMap<QString, QByteArray> before = snapshot(folder.path());

    QString log;
    // The outcome comes back as text. A null outcome means the child gave none, and the log then
    // tells why.
    const QString outcome = AsNobody::rerun(folder.path(), &log);

    QVERIFY2(!outcome.isNull(), qPrintable(log));
    // outcomeOf puts both sides into the same text form, so the boxes and the window state are
    // compared at once.
    QCOMPARE(outcome, outcomeOf(shownOf(resolve(boxes, folder)), expected));
    // Memo new must be written with editedA even though the list file stays as it was.
    const QString problems
        = fileProblems(before, snapshot(folder.path()), u"new"_s, editedA, unchangedList());
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestSaveCommands::savedMemoStaysModified()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    arrange(folder, {});
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    form->Edit1->setText(u"new"_s);
    typeIntoMemo(form->RichEdit1, edits);

    // Saved twice, then left without an edit in between: each step still sees a change.
    const QList<Box> boxes {info(savingAs(u"new"_s)), info(savingAs(u"new"_s)),
                            warning(askOverwriteTitle(), No), confirmation(askSave(), Cancel)};
    expect(windows.dialogs, boxes);
    // The first save appends new and writes it, with only the savingAs box.
    form->Button1->click();
    // new now has a file, so askOverwriteTitle follows savingAs. No leaves the written file as it
    // is.
    form->Button1->click();
    // The modified flag is still set, so the switch asks to save. Cancel lets b load and clears
    // the flag, as the final state shows.
    pick(form->ListBox1, 1);

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(stateOf(form),
             (WindowState {{u"a"_s, u"b"_s, u"c"_s, u"new"_s}, 1, u"b"_s, u"body of b"_s, false}));
}

QTEST_MAIN(TestSaveCommands)
#include "tst_savecommands.moc"
