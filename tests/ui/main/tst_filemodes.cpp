/*
 * Checks the permission bits of every file and folder the program makes or replaces, under umask
 * 000 and 077. Each row sets up the program folder with known modes, enters the umask scope,
 * starts the windows, optionally edits and titles the memo, scripts the expected dialogs and runs
 * one command. It then compares the dialogs shown and the sorted "path mode" listing of everything
 * under the folder with the row's expectation. Arrangement picks the starting files, arrange makes
 * them and modesBelow reads the result.
 */
#include "tests/support/Umask.h"
#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace CommandFixture;

namespace {

// What stands in the program folder before the start.
enum class Arrangement {
    Empty, // nothing: the start-up makes the memo folder
    Memos, // memo folder 0755 with memos a and b 0644, the list file 0644
    MemosListGone, // as Memos, but the list file is removed once it has been read
    MemosAndExport, // as Memos, and out.txt 0644 beside them
};

// Returns true only when chmod succeeds; QFile::encodeName turns the path into the local 8-bit
// form that the system call takes.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The modes are set with chmod after the files are written, and chmod does not go through the
// umask, so the starting modes are exact whatever umask the test process has. MemosListGone is set
// up as Memos here; its list file is removed only after start-up.
bool arrange(const ProgramFolder &folder, Arrangement arrangement)
{
    if (arrangement == Arrangement::Empty)
        return true;
    putMemos(folder, {u"a"_s, u"b"_s});
    // The && chain stops at the first failing chmod and makes the result false.
    bool done = setMode(folder.memoFolder(), 0755) && setMode(folder.listFile(), 0644)
        && setMode(folder.memoFile(u"a"_s), 0644) && setMode(folder.memoFile(u"b"_s), 0644);
    if (arrangement == Arrangement::MemosAndExport) {
        folder.write(u"out.txt"_s, "old export");
        done = done && setMode(folder.path() + u"/out.txt"_s, 0644);
    }
    return done;
}

// Every entry below the program folder with its mode, "path mode" in octal, sorted.
QStringList modesBelow(const QString &root)
{
    QStringList modes;
    // Hidden adds dot entries and Subdirectories recurses, so no file the program writes escapes
    // the listing; NoDotAndDotDot leaves out . and ...
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // lstat reports a symlink's own mode, not the mode of its target.
        struct stat status
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &status);
        // The path is made relative to the root, and 07777 keeps the permission and set-id/sticky
        // bits but drops the file type; a directory with st_mode 040755 gives "/memo 0755", and
        // mode 600 is padded to "0600".
        modes.append(path.mid(root.size()) + u' '
                     + QString::number(status.st_mode & 07777, 8).rightJustified(4, u'0'));
    }
    // Sorting makes the listing independent of the order the directory iteration yields entries.
    modes.sort();
    return modes;
}

} // namespace

Q_DECLARE_METATYPE(Arrangement)

// Memos are private notes: what the program makes anew is its user's alone, whatever the
// umask, and what it replaces keeps the mode it had.
class TestFileModes : public QObject
{
    Q_OBJECT

private slots:
    void modesAfterEachWrite_data();
    void modesAfterEachWrite();
};

void TestFileModes::modesAfterEachWrite_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<Command>("command");
    QTest::addColumn<Arrangement>("arrangement");
    QTest::addColumn<QString>("title"); // put into the title field after the memo is edited
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QStringList>("modes");

    // The modes arranged by Memos, expected to stay as they are when a command replaces existing
    // files.
    const QStringList kept {u"/list 0644"_s, u"/memo 0755"_s, u"/memo/a 0644"_s, u"/memo/b 0644"_s};
    // Adds one entry and sorts again to match modesBelow's order, e.g. "/memo/n 0600" lands after
    // "/memo/b 0644".
    const auto keptAnd = [&](const QString &entry) {
        QStringList modes = kept + QStringList {entry};
        modes.sort();
        return modes;
    };

    // The same 0600 and 0700 are expected under both masks, so a row passes only if the created
    // modes do not follow the umask.
    for (const int umask : {000, 077}) {
        // Octal, width 3, zero-padded: 077 gives " (umask 077)" and 000 gives " (umask 000)".
        const QString mask = u" (umask %1)"_s.arg(umask, 3, 8, QChar(u'0'));
        // Returns the row's QTestData so the caller streams the remaining columns onto it.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromUtf8(name) + mask)) << umask;
        };
        // A null title means the memo is neither edited nor titled before the command.
        row("start-up makes the memo folder 0700")
            << Command::StartUp << Arrangement::Empty << QString() << QList<Box>()
            << QStringList {u"/memo 0700"_s};
        row("save: a new memo and the first list file, 0600")
            << Command::Save << Arrangement::Empty << u"n"_s << QList {info(savingAs(u"n"_s))}
            << QStringList {u"/list 0600"_s, u"/memo 0700"_s, u"/memo/n 0600"_s};
        row("save over a memo: memo and list keep 0644")
            << Command::Save << Arrangement::Memos << u"a"_s
            << QList {info(savingAs(u"a"_s)), warning(askOverwriteTitle(), Yes)} << kept;
        row("overwrite with a new title: the memo 0600, the list keeps 0644")
            << Command::Overwrite << Arrangement::Memos << u"n"_s
            << QList {warning(askOverwrite(), Yes), info(overwritten())}
            << keptAnd(u"/memo/n 0600"_s);
        row("overwrite the open memo: it keeps 0644")
            << Command::Overwrite << Arrangement::Memos << u"a"_s
            << QList {warning(askOverwrite(), Yes), info(overwritten())} << kept;
        row("switch saving under a new title: the memo 0600, the list keeps 0644")
            << Command::Switch << Arrangement::Memos << u"n"_s
            << QList {confirmation(askSave(), Yes)} << keptAnd(u"/memo/n 0600"_s);
        row("switch saving the open memo: it keeps 0644")
            << Command::Switch << Arrangement::Memos << u"a"_s
            << QList {confirmation(askSave(), Yes)} << kept;
        row("new memo saving the current one under a new title: 0600")
            << Command::NewMemo << Arrangement::Memos << u"n"_s
            << QList {confirmation(askSaveCurrent(), Yes)} << keptAnd(u"/memo/n 0600"_s);
        row("delete: the list keeps 0644")
            << Command::Delete << Arrangement::Memos << u"a"_s
            << QList {warning(askDelete(u"b"_s), Yes)}
            << QStringList {u"/list 0644"_s, u"/memo 0755"_s, u"/memo/a 0644"_s};
        // The list file is read at start-up and then removed, so the delete has to write it anew.
        row("delete with the list file gone: written anew 0600")
            << Command::Delete << Arrangement::MemosListGone << u"a"_s
            << QList {warning(askDelete(u"b"_s), Yes)}
            << QStringList {u"/list 0600"_s, u"/memo 0755"_s, u"/memo/a 0644"_s};
        row("export to a new file: 0600") << Command::Export << Arrangement::Memos << u"a"_s
                                          << QList {saveDialog(u"a.txt"_s, u"<root>/out.txt"_s),
                                                    info(exported()), warning(askRemove(), No)}
                                          << keptAnd(u"/out.txt 0600"_s);
        row("export over a file: it keeps 0644")
            << Command::Export << Arrangement::MemosAndExport << u"a"_s
            << QList {saveDialog(u"a.txt"_s, u"<root>/out.txt"_s), warning(askOverwriteFile(), Yes),
                      info(exported()), warning(askRemove(), No)}
            << keptAnd(u"/out.txt 0644"_s);
    }
}

void TestFileModes::modesAfterEachWrite()
{
    QFETCH(int, umask);
    QFETCH(Command, command);
    QFETCH(Arrangement, arrangement);
    QFETCH(QString, title);
    QFETCH(QList<Box>, boxes);
    QFETCH(QStringList, modes);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(arrange(folder, arrangement));
    // The umask is entered after arrange and before start-up, so the start-up and the command run
    // under it but the arranged files do not.
    const Umask scope {mode_t(umask)};
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    // Removed only after start, once the program has read the list file.
    if (arrangement == Arrangement::MemosListGone)
        QVERIFY(QFile::remove(folder.listFile()));
    if (!title.isNull()) {
        typeIntoMemo(form->RichEdit1, edits);
        form->Edit1->setText(title);
    }
    // Item index 1 is memo b, the memo named in the delete warning.
    if (command == Command::Delete)
        form->ListBox1->setItemIndex(1);
    boxes = resolve(boxes, folder);
    expect(windows.dialogs, boxes);

    run(form, command);

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    // The whole listing is compared, so an extra or missing file fails the row as much as a wrong
    // mode.
    QCOMPARE(modesBelow(folder.path()), modes);
}

QTEST_MAIN(TestFileModes)
#include "tst_filemodes.moc"
