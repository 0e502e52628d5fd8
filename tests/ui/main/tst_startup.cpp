/*
 * Starts the main window against prepared program folders and checks what it shows, which boxes it
 * raises and what it writes. Most cases write files into a ProgramFolder, take a byte snapshot of
 * it, start ProgramWindows with any expected box scripted, and compare a one-line state built by
 * stateOf from the window with one that state builds from expected values. A second snapshot after
 * start-up must match the first, except for a list file rewritten with the titles shown. Other
 * cases build TForm6 directly on a nested temporary path, rerun through AsNobody with an
 * unreadable list file, load code page 932 RTF memos, and take in memos that the list does not
 * name.
 */
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/ListBox.h"
#include "store/ListFile.h"
#include "tests/platform/files/AsNobody.h"
#include "tests/support/EditorSizes.h"
#include "tests/support/ProgramWindows.h"
#include "tests/ui/main/CommandTexts.h"
#include "ui/UiTexts.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using Kind = ScriptedDialogs::Kind;
// Relative path → bytes.
using Files = QMap<QString, QByteArray>;

namespace {

// Every file below the folder with its bytes: what the start-up load must leave as it was.
Files snapshot(const QString &folder)
{
    Files files;
    // Hidden files count too, and Subdirectories takes in everything below the memo folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // A file that can't be opened is recorded as "?", so it still appears in the comparison
        // instead of dropping out.
        QFile file(it.next());
        files.insert(QDir(folder).relativeFilePath(file.fileName()),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return files;
}

// Folds the list, selection, title, body and modified flag into one string, so a single QCOMPARE
// failure shows all of them together; one title "alpha" with body "one\r\ntwo" gives
// "entries=[alpha] selected=0 title=alpha body=one\r\ntwo modified=no".
QString stateOf(const TForm6 *w)
{
    return u"entries=["_s + w->ListBox1->entries().join(u'|') + u"] selected="_s
        + QString::number(w->ListBox1->itemIndex()) + u" title="_s + w->Edit1->text() + u" body="_s
        + w->RichEdit1->text() + u" modified="_s + (w->RichEdit1->modified() ? u"yes"_s : u"no"_s);
}

// Builds the same format as stateOf from expected values; modified is fixed at no because start-up
// must leave the editor unmodified.
QString state(const QStringList &entries, int selected, const QString &title, const QString &body)
{
    return u"entries=["_s + entries.join(u'|') + u"] selected="_s + QString::number(selected)
        + u" title="_s + title + u" body="_s + body + u" modified=no"_s;
}

QByteArray rtfMemo(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil"
           "\\fcharset128 Tahoma;}}\r\n\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs20 "
        + body + "\\par\r\n}\r\n";
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void startStates_data();
    void startStates();
    void memoFolderMadeWithItsParents();
    void unreadableListFile_data();
    void unreadableListFile();
    void memoFolderFromWindows_data();
    void memoFolderFromWindows();
    void memoFolderTakenIn();
};

void TestStartup::startStates_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QString>("error"); // %1 is the program folder
    QTest::addColumn<QString>("state");

    const QByteArray alpha = rtfMemo("one\\par two");
    QTest::newRow("no list file, no memo folder")
        << Files {} << QStringList {} << QString() << state({}, -1, {}, {});
    QTest::newRow("empty list file")
        << Files {{u"list"_s, ""}} << QStringList {} << QString() << state({}, -1, {}, {});
    QTest::newRow("one title") << Files {{u"list"_s, "alpha\r\n"}, {u"memo/alpha"_s, alpha}}
                               << QStringList {} << QString()
                               << state({u"alpha"_s}, 0, u"alpha"_s, u"one\r\ntwo"_s);
    // gamma has no memo file yet stays listed; the unlisted orphan is appended after the listed
    // titles, and the first title is still the one loaded.
    QTest::newRow("three titles, the first one shown; a memo not listed taken in at the end")
        << Files {{u"list"_s, "alpha\r\nbeta\r\ngamma\r\n"},
                  {u"memo/alpha"_s, alpha},
                  {u"memo/beta"_s, rtfMemo("b")},
                  {u"memo/orphan"_s, rtfMemo("o")}}
        << QStringList {} << QString()
        << state({u"alpha"_s, u"beta"_s, u"gamma"_s, u"orphan"_s}, 0, u"alpha"_s, u"one\r\ntwo"_s);
    // Bytes without an RTF header are shown as plain text, braces included.
    QTest::newRow("first memo plain text")
        << Files {{u"list"_s, "alpha\r\n"}, {u"memo/alpha"_s, "plain {text}"}} << QStringList {}
        << QString() << state({u"alpha"_s}, 0, u"alpha"_s, u"plain {text}"_s);

    // A missing first memo raises one error naming its path; the list stays and its first row is
    // still selected, but the title and body stay empty.
    QTest::newRow("first memo file missing: one error, list kept")
        << Files {{u"list"_s, "alpha\r\nbeta\r\n"}, {u"memo/beta"_s, rtfMemo("b")}}
        << QStringList {} << openError(u"%1/memo/alpha"_s, fileNotFound())
        << state({u"alpha"_s, u"beta"_s}, 0, {}, {});
    QTest::newRow("list but no memo folder: the folder made, first memo missing")
        << Files {{u"list"_s, "alpha\r\n"}} << QStringList {}
        << openError(u"%1/memo/alpha"_s, fileNotFound()) << state({u"alpha"_s}, 0, {}, {});
    // With a folder occupying the list path there is no list to read, so memo/list is taken in as
    // an unlisted memo and loaded.
    QTest::newRow("directory named list: no list file, the memo folder's memo taken in")
        << Files {{u"memo/list"_s, rtfMemo("x")}} << QStringList {u"list"_s} << QString()
        << state({u"list"_s}, 0, u"list"_s, u"x"_s);
    // The empty title makes the memo path the memo folder itself, with a trailing slash, and
    // opening that is refused.
    QTest::newRow("list of one line break: empty title names the memo folder")
        << Files {{u"list"_s, "\r\n"}} << QStringList {} << openError(u"%1/memo/"_s, accessDenied())
        << state({QString()}, 0, {}, {});
    // A file occupying the memo folder's path leaves nothing listed and raises no box.
    QTest::newRow("a file named memo: nothing shown")
        << Files {{u"memo"_s, "not a folder"}} << QStringList {} << QString()
        << state({}, -1, {}, {});
}

void TestStartup::startStates()
{
    QFETCH(Files, files);
    QFETCH(QStringList, directories);
    QFETCH(QString, error);
    QFETCH(QString, state);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        folder.write(file.key(), file.value());
    for (const QString &directory : directories)
        QVERIFY(QDir(folder.path()).mkpath(directory));
    const Files before = snapshot(folder.path());

    ProgramWindows windows(folder);
    // Only a non-empty error is scripted; %1 is filled with this case's folder.
    if (!error.isEmpty())
        windows.dialogs.expect(Kind::Error, error.arg(folder.path()));
    // The box comes while the window is being made, before it is shown.
    windows.start(false);
    QVERIFY(windows.dialogs.verify());

    QCOMPARE(stateOf(windows.main()), state);
    // The memo folder exists afterwards in every row except the one whose file named memo occupies
    // its path.
    QCOMPARE(QFileInfo(folder.memoFolder()).isDir(), !files.contains(u"memo"_s));
    // Nothing is written at start-up but the list of the memos taken in from the memo folder:
    // the list file is made by the commands otherwise.
    Files expected = before;
    Files after = snapshot(folder.path());
    const QStringList shown = windows.main()->book().titles();
    // Shown titles that differ from the list file read before mean memos were taken in; the
    // rewritten list must then hold exactly the shown titles and is removed from both sides. The
    // after.contains check skips the row where list is a folder, which has no list entry in either
    // snapshot.
    if (shown != ListFile::parse(before.value(u"list"_s)).entries && after.contains(u"list"_s)) {
        QCOMPARE(ListFile::parse(after.take(u"list"_s)).entries, shown);
        expected.remove(u"list"_s);
    }
    // Every other file must come through byte for byte.
    QCOMPARE(after, expected);
}

// The program path sits two missing folders deep in a temporary folder; constructing the window
// must create both parents and an empty memo folder, and no list file or anything else.
void TestStartup::memoFolderMadeWithItsParents()
{
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    ScriptedDialogs dialogs;
    TForm6 window(dialogs, tmp.filePath(u"a/b/pennroy"_s));
    QVERIFY(QFileInfo(tmp.filePath(u"a/b/memo"_s)).isDir());
    QCOMPARE(QDir(tmp.filePath(u"a/b/memo"_s)).isEmpty(), true);
    QCOMPARE(QDir(tmp.filePath(u"a/b"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList {u"memo"_s});
    QCOMPARE(window.ListBox1->count(), 0);
}

void TestStartup::unreadableListFile_data()
{
    QTest::addColumn<int>("mode");
    // Owner write only, no read permission.
    QTest::newRow("list file the user may not read") << 0200;
}

void TestStartup::unreadableListFile()
{
    QFETCH(int, mode);

    // Runs in the child process AsNobody started: the failure handler is a no-op, so a box does
    // not fail the child, and each box shown is reported as "kind: text" together with the window
    // state.
    if (AsNobody::inChild()) {
        const QString folder = AsNobody::childFolder();
        ScriptedDialogs dialogs;
        QStringList boxes;
        dialogs.setFailureHandler([](const QString &) {});
        TForm6 window(dialogs, folder + u"/pennroy"_s);
        for (const ScriptedDialogs::Shown &box : dialogs.shown())
            boxes.append(kindName(box.kind) + u": "_s + box.text);
        AsNobody::report(boxes.join(u" ; "_s) + u" ; "_s + stateOf(&window));
        return;
    }
    // Skipped where AsNobody gives a reason why it can't run.
    if (const QString why = AsNobody::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));

    ProgramFolder program;
    QVERIFY(program.isValid());
    program.write(u"list"_s, "alpha\r\n");
    program.write(u"memo/alpha"_s, rtfMemo("a"));
    // Only the list file loses read permission; the program folder is opened to 0755 and both
    // folders are handed over by giveFolder.
    QVERIFY(::chmod(QFile::encodeName(program.listFile()).constData(), mode_t(mode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(program.path()).constData(), 0755) == 0);
    // The folders are the user's own; only the list file is not.
    QVERIFY(AsNobody::giveFolder(program.path()) && AsNobody::giveFolder(program.memoFolder()));

    QString log;
    const QString outcome = AsNobody::rerun(program.path(), &log);
    QVERIFY2(!outcome.isNull(), qPrintable(log));
    // Expects a single error box for the list file and an empty window with nothing selected.
    QCOMPARE(outcome,
             u"Error: "_s + openError(program.listFile(), accessDenied()) + u" ; "_s
                 + state({}, -1, {}, {}));
}

void TestStartup::memoFolderFromWindows_data()
{
    QTest::addColumn<QByteArray>("memo");
    QTest::addColumn<QList<qreal>>("sizes");

    // 予定表 and 2行目表 end in 表 (95 5C), 本 is 96 7B: trail bytes that are RTF specials.
    QTest::newRow("rich edit 2.0")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl"
                      "{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n\\viewkind4\\uc1\\pard\\lang1041\\f0"
                      "\\fs20\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'82\\'cc\\'83\\'81\\'83\\'82\\par\r\n"
                      "2\\'8d\\'73\\'96\\'da\\'95\\'5c\\par\r\n}\r\n")
        << QList<qreal> {10, 10};
    QTest::newRow("rich edit 10, generator and NUL, second line 12 pt")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932\\deff0\\nouicompat\\deflang1033\\deflangfe1041"
                      "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n{\\*\\generator Riched20 "
                      "10.0.19041}\\viewkind4\\uc1 \r\n\\pard\\f0\\fs20\\lang1041\\'93\\'fa\\'96"
                      "\\'7b\\'8c\\'ea\\'82\\'cc\\'83\\'81\\'83\\'82\\par\r\n\\fs24 2\\'8d\\'73"
                      "\\'96\\'da\\'95\\'5c\\par\r\n}\r\n")
            + QByteArray(1, '\0')
        << QList<qreal> {10, 12};
}

void TestStartup::memoFolderFromWindows()
{
    QFETCH(QByteArray, memo);
    QFETCH(QList<qreal>, sizes);

    // Written as raw bytes, so the file on disk holds exactly these bytes for the byte comparison
    // at the end.
    const QByteArray list = "\x97\x5c\x92\xe8\x95\x5c\r\n\x96\x7b\x92\x49\r\n";
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    folder.write(u"list"_s, list);
    folder.write(u"memo/予定表"_s, memo);
    ProgramWindows windows(folder);
    windows.start(false);

    TForm6 *w = windows.main();
    QCOMPARE(stateOf(w),
             state({u"予定表"_s, u"本棚"_s}, 0, u"予定表"_s, u"日本語のメモ\r\n2行目表"_s));
    // Font sizes per paragraph, in points: RTF \fs counts half-points, so \fs20 gives 10 and \fs24
    // gives 12.
    QCOMPARE(sizesOf(w->RichEdit1), sizes);

    // The list goes back in the code page it came in.
    windows.dialogs.expect(Kind::Question, u"終了します"_s, DialogButton::Yes);
    // Answering Yes to the quit question writes the list back.
    w->Button3Click();
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(folder.read(u"list"_s), list);
}

// Memos the list does not name, and a synchronising service's versions of memos: listed at
// the start, the count said once on a line a screen reader hears, the versions in one box;
// a file found later is told at the list write that takes it in.
void TestStartup::memoFolderTakenIn()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    folder.write(u"list"_s, "a\r\n");
    folder.write(u"memo/a"_s, "body of a");
    folder.write(u"memo/b"_s, "body of b");
    folder.write(u"memo/c"_s, "body of c");
    folder.write(u"memo/a.sync-conflict-20261218-020119-ABCDEF1"_s, "their a");
    folder.write(u"memo/b.sync-conflict-20261218-030000-ABCDEF1"_s, "their b");
    // Sets a fixed modification time, base plus the given seconds, so b is older than c whatever
    // moment the files were written.
    const auto setWritten = [&](const QString &name, int seconds) {
        QFile file(folder.memoFile(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'766'000'000 + seconds),
                                 QFileDevice::FileModificationTime));
    };
    setWritten(u"b"_s, 100);
    setWritten(u"c"_s, 200);
    // A conflict copy is listed under its memo's title followed by the time stamp taken from the
    // file name, reformatted.
    const QString versionOfA = u"a (2026-12-18 02.01.19)"_s;
    const QString versionOfB = u"b (2026-12-18 03.00.00)"_s;

    ProgramWindows windows(folder);
    // Both kept versions go in one Information box, one per line.
    windows.dialogs.expect(ScriptedDialogs::Kind::Information,
                           UiTexts::keptOtherVersion(u"a"_s, versionOfA) + u'\n'
                               + UiTexts::keptOtherVersion(u"b"_s, versionOfB));
    windows.start();
    QVERIFY(windows.dialogs.verify());
    TForm6 *form = windows.main();

    const QStringList titles {u"a"_s, versionOfA, u"b"_s, versionOfB, u"c"_s};
    QCOMPARE(form->ListBox1->entries(), titles);
    // The list file on disk is rewritten at start-up with all five titles.
    QCOMPARE(ListFile::read(folder.listFile()).entries, titles);
    QLabel *notice = form->FolderNotice;
    QVERIFY(notice->isVisible());
    // The count is 2, for b and c; the two conflict versions are listed but not counted.
    QCOMPARE(notice->text(), u"一覧になかったメモを 2 件見つけ、一覧の最後に加えました。"_s);
    QCOMPARE(notice->accessibleName(), notice->text());
    // Read in full below the memo list, which gives it room.
    QVERIFY2(notice->height() >= notice->heightForWidth(notice->width()),
             qPrintable(notice->text()));
    // The notice must lie clear of the memo list, not over it.
    QVERIFY(!notice->geometry().intersects(form->ListBox1->geometry()));

    // Told once: the next list write finds nothing more and shows no box.
    form->ListBox1->setItemIndex(0);
    // The first trigger after start-up finds nothing new, so no box is scripted and the entry
    // count stays at five.
    form->N32->trigger();
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->ListBox1->entries().size(), titles.size());

    // A memo a service brings later is listed, and told, at the next list write.
    folder.write(u"memo/d"_s, "body of d");
    form->ListBox1->setItemIndex(0);
    form->N32->trigger();
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->ListBox1->entries().constLast(), u"d"_s);
    QCOMPARE(notice->text(), u"一覧になかったメモを 1 件見つけ、一覧の最後に加えました。"_s);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
