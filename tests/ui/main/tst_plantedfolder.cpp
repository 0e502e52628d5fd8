// A memo folder that other people and machines can write: whatever they put into memo/ and
// the list (links to the user's files, names that are paths, devices and fifos) is data. It
// never makes the program show, overwrite or create a file outside the program folder.

#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"
#include "ui/search/Unit7.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace CommandFixture;

namespace {

// The user's own files outside the program folder, which a planted name points at.
class Elsewhere
{
public:
    Elsewhere()
    {
        write(u"secret"_s, "the user's secret");
        write(u"authorized_keys"_s, "ssh-ed25519 the user's key");
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString path() const { return m_dir.path(); }
    QMap<QString, QByteArray> files() const { return snapshot(m_dir.path()); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the user's own file");
    }

private:
    QTemporaryDir m_dir;
};

// Puts a link at the program folder's "memo", which stands there no longer: one that leads
// nowhere, to the user's folder, or to it by a relative path (as the user's home would be
// reached from a synchronised folder on another machine).
bool plantMemoFolder(const ProgramFolder &folder, const Elsewhere &elsewhere, const QString &plant)
{
    const QString memo = folder.memoFolder();
    if (!QDir(memo).removeRecursively())
        return false;
    if (plant == u"dangling"_s)
        return QFile::link(elsewhere.path(u"nowhere"_s), memo);
    if (plant == u"absolute"_s)
        return QFile::link(elsewhere.path(), memo);
    const QString relative = QDir(folder.path()).relativeFilePath(elsewhere.path());
    return ::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(memo).constData())
        == 0;
}

// Plants a link at the memo file of the title.
bool plantLink(const ProgramFolder &folder, const QString &title, const QString &target)
{
    QFile::remove(folder.memoFile(title));
    return QFile::link(target, folder.memoFile(title));
}

// The list file naming the titles, one a line.
void writeList(const ProgramFolder &folder, const QStringList &titles)
{
    folder.write(u"list"_s, titles.join(u"\r\n"_s).toUtf8() + "\r\n");
}

bool isLink(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

class TestPlantedFolder : public QObject
{
    Q_OBJECT

private slots:
    void startUpOverAPlantedFirstMemo_data();
    void startUpOverAPlantedFirstMemo();
    void pickOfAPlantedMemo_data();
    void pickOfAPlantedMemo();
    void walkStopsAtATitleThatIsAPath();
    void saveReplacesAPlantedLink_data();
    void saveReplacesAPlantedLink();
    void otherVersionNeverKeptThroughAPlantedName_data();
    void otherVersionNeverKeptThroughAPlantedName();
    void savedMemoStaysListed_data();
    void savedMemoStaysListed();
    void deleteAfterOurSaveStillDeletes();
    void exportFollowsTheLinkTheUserChose();
    void memoFolderIsAPlantedLink_data();
    void memoFolderIsAPlantedLink();
};

// The list's first title names what the start-up load reads: nothing outside is shown, no
// device is read until memory runs out, no fifo keeps the window from coming up.
void TestPlantedFolder::startUpOverAPlantedFirstMemo_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("plant"); // what stands at memo/<first>: "link", "zero", "fifo"
    QTest::addColumn<QString>("reason");

    QTest::newRow("../secret: not found") << u"../secret"_s << QString() << fileNotFound();
    QTest::newRow("an absolute path: not found") << u"<secret>"_s << QString() << fileNotFound();
    QTest::newRow("a link to the user's file") << u"a"_s << u"link"_s << accessDenied();
    QTest::newRow("a link to /dev/zero") << u"a"_s << u"zero"_s << accessDenied();
    QTest::newRow("a fifo") << u"a"_s << u"fifo"_s << accessDenied();
}

void TestPlantedFolder::startUpOverAPlantedFirstMemo()
{
    QFETCH(QString, first);
    QFETCH(QString, plant);
    QFETCH(QString, reason);
    ProgramFolder folder;
    Elsewhere elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    putMemos(folder, {u"b"_s});
    first.replace(u"<secret>"_s, elsewhere.path(u"secret"_s));
    folder.write(u"secret"_s, "the program folder's own secret");
    if (plant == u"link"_s)
        QVERIFY(plantLink(folder, first, elsewhere.path(u"secret"_s)));
    else if (plant == u"zero"_s)
        QVERIFY(plantLink(folder, first, u"/dev/zero"_s));
    else if (plant == u"fifo"_s)
        QVERIFY(::mkfifo(QFile::encodeName(folder.memoFile(first)).constData(), 0600) == 0);
    writeList(folder, {first, u"b"_s});
    const auto before = elsewhere.files();

    ProgramWindows windows(folder);
    expect(windows.dialogs, {error(openError(folder.memoFolder() + u'/' + first, reason))});
    QElapsedTimer started;
    started.start();
    windows.start();

    QVERIFY(windows.dialogs.verify());
    QVERIFY2(started.elapsed() < 10000, "the start-up load hung on what stands there");
    const WindowState expected {{first, u"b"_s}, 0, QString(), QString(), false, false};
    QCOMPARE(stateOf(windows.main()), expected);
    QCOMPARE(elsewhere.files(), before);
}

// A click on a title that is a path or a planted name shows the open error and nothing of
// what it points at; the next click on a real memo works as always.
void TestPlantedFolder::pickOfAPlantedMemo_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("reason");

    QTest::newRow("../secret") << u"../secret"_s << false << fileNotFound();
    QTest::newRow("..") << u".."_s << false << fileNotFound();
    QTest::newRow("a link to the user's file") << u"l"_s << true << accessDenied();
}

void TestPlantedFolder::pickOfAPlantedMemo()
{
    QFETCH(QString, title);
    QFETCH(bool, link);
    QFETCH(QString, reason);
    ProgramFolder folder;
    Elsewhere elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    putMemos(folder, abc);
    folder.write(u"secret"_s, "the program folder's own secret");
    if (link)
        QVERIFY(plantLink(folder, title, elsewhere.path(u"secret"_s)));
    writeList(folder, {u"a"_s, title, u"b"_s});
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    expect(windows.dialogs, {error(openError(folder.memoFolder() + u'/' + title, reason))});

    pick(form->ListBox1, 1);

    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->RichEdit1->text(), u"body of a"_s);
    pick(form->ListBox1, 2);
    QCOMPARE(form->RichEdit1->text(), u"body of b"_s);
    QVERIFY(windows.dialogs.verify());
}

// The all-memo walk reads every title in turn: one that is a path stops it as a memo that
// can't be read does, and what it points at is never searched or shown.
void TestPlantedFolder::walkStopsAtATitleThatIsAPath()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, abc);
    folder.write(u"secret"_s, "needle in the program folder's own file");
    writeList(folder, {u"a"_s, u"../secret"_s, u"b"_s});
    ProgramWindows windows(folder);
    windows.start();
    TForm7 *search = windows.search();
    windows.main()->Button9->click();
    search->Edit1->setText(u"needle"_s);
    search->CheckBox1->setChecked(true);
    expect(windows.dialogs,
           {error(openError(folder.memoFolder() + u"/../secret"_s, fileNotFound()))});

    search->Button1->click();

    QVERIFY(windows.dialogs.verify());
    QCOMPARE(windows.main()->ListBox1->itemIndex(), 1);
    QVERIFY(!windows.main()->RichEdit1->text().contains(u"needle"_s));
}

// A save over a planted link replaces the link with the memo, in memo/; the file it led to,
// or the place a dangling one pointed at, stays as it was.
void TestPlantedFolder::saveReplacesAPlantedLink_data()
{
    QTest::addColumn<QString>("target"); // in Elsewhere
    QTest::addColumn<Command>("command");
    QTest::addColumn<QList<Box>>("boxes");

    QTest::newRow("save over a link to the user's file")
        << u"authorized_keys"_s << Command::Save
        << QList {info(savingAs(u"a"_s)), warning(askOverwriteTitle(), Yes)};
    QTest::newRow("overwrite through a dangling link")
        << u"created"_s << Command::Overwrite
        << QList {warning(askOverwrite(), Yes), info(overwritten())};
}

void TestPlantedFolder::saveReplacesAPlantedLink()
{
    QFETCH(QString, target);
    QFETCH(Command, command);
    QFETCH(QList<Box>, boxes);
    StartedOnAbc started(true);
    Elsewhere elsewhere;
    QVERIFY(started.folder.isValid() && elsewhere.isValid());
    const ProgramFolder &folder = started.folder;
    ScriptedDialogs &dialogs = started.windows.dialogs;
    TForm6 *form = started.form();
    QVERIFY(plantLink(folder, u"a"_s, elsewhere.path(target)));
    const auto before = elsewhere.files();
    expect(dialogs, boxes);

    run(form, command);

    QCOMPARE(dialogs.shown(), shownOf(boxes));
    QVERIFY(dialogs.verify());
    QCOMPARE(elsewhere.files(), before);
    QVERIFY(!isLink(folder.memoFile(u"a"_s)));
    QCOMPARE(textOf(folder.read(u"memo/a"_s)), editedA);
    QCOMPARE(form->ListBox1->entries(), abc);
}

// The copy of another machine's version has a name anyone can foresee (title and that
// version's time). A link planted there is neither written through nor replaced: the copy
// takes the next free name.
void TestPlantedFolder::otherVersionNeverKeptThroughAPlantedName_data()
{
    QTest::addColumn<QString>("target"); // in Elsewhere

    QTest::newRow("a link to the user's file") << u"authorized_keys"_s;
    QTest::newRow("a dangling link to where a file of the user's would go") << u"new_keys"_s;
}

void TestPlantedFolder::otherVersionNeverKeptThroughAPlantedName()
{
    QFETCH(QString, target);
    StartedOnAbc started(true);
    Elsewhere elsewhere;
    QVERIFY(started.folder.isValid() && elsewhere.isValid());
    const ProgramFolder &folder = started.folder;
    ScriptedDialogs &dialogs = started.windows.dialogs;
    TForm6 *form = started.form();
    folder.write(u"memo/a"_s, "written elsewhere");
    const QDateTime otherTime(QDate(2026, 12, 16), QTime(10, 21, 33));
    QFile other(folder.memoFile(u"a"_s));
    QVERIFY(other.open(QIODevice::ReadWrite)
            && other.setFileTime(otherTime, QFileDevice::FileModificationTime));
    other.close();
    const QString foreseen = u"a (2026-12-16 10.21.33)"_s;
    const QString next = u"a (2026-12-16 10.21.33 2)"_s;
    QVERIFY(plantLink(folder, foreseen, elsewhere.path(target)));
    const auto before = elsewhere.files();
    const QList<Box> boxes {warning(askOverwrite(), Yes),
                            info(u"「a」は他の場所で変更されていました。その内容を「"_s + next
                                 + u"」として残しました。"_s),
                            info(overwritten())};
    expect(dialogs, boxes);

    form->Button7->click();

    QCOMPARE(dialogs.shown(), shownOf(boxes));
    QVERIFY(dialogs.verify());
    QCOMPARE(elsewhere.files(), before);
    QVERIFY(isLink(folder.memoFile(foreseen)));
    QCOMPARE(folder.read(u"memo/"_s + next), QByteArray("written elsewhere"));
    QCOMPARE(textOf(folder.read(u"memo/a"_s)), editedA);
    QCOMPARE(form->ListBox1->entries(), (QStringList {u"a"_s, next, u"b"_s, u"c"_s}));
}

// Another machine deletes memo a (its file and its title) while a is open here and changed;
// then a is saved here. The file is written again, and the list names it once: the save is
// the newer intent, and a memo on disk in no list is lost to the user.
void TestPlantedFolder::savedMemoStaysListed_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<int>("itemIndex");

    QTest::newRow("save") << Command::Save << QList {info(savingAs(u"a"_s))} << 0;
    QTest::newRow("overwrite") << Command::Overwrite
                               << QList {warning(askOverwrite(), Yes), info(overwritten())} << 0;
    QTest::newRow("switch to b, saving a")
        << Command::Switch << QList {confirmation(askSave(), Yes)} << 1;
}

void TestPlantedFolder::savedMemoStaysListed()
{
    QFETCH(Command, command);
    QFETCH(QList<Box>, boxes);
    QFETCH(int, itemIndex);
    StartedOnAbc started(true);
    QVERIFY(started.folder.isValid());
    const ProgramFolder &folder = started.folder;
    ScriptedDialogs &dialogs = started.windows.dialogs;
    TForm6 *form = started.form();
    QVERIFY(QFile::remove(folder.memoFile(u"a"_s)));
    writeList(folder, {u"b"_s, u"c"_s});
    expect(dialogs, boxes);

    run(form, command);

    QCOMPARE(dialogs.shown(), shownOf(boxes));
    QVERIFY(dialogs.verify());
    QCOMPARE(textOf(folder.read(u"memo/a"_s)), editedA);
    QCOMPARE(form->ListBox1->entries(), abc);
    QCOMPARE(form->ListBox1->itemIndex(), itemIndex);
    QCOMPARE(folder.read(u"list"_s), listBytes(abc));

    // A later save finds the file and the title: asked about, listed still once.
    form->ListBox1->setItemIndex(0);
    form->Edit1->setText(u"a"_s);
    expect(dialogs, {warning(askOverwrite(), Yes), info(overwritten())});
    form->Button7->click();
    QVERIFY(dialogs.verify());
    QCOMPARE(folder.read(u"list"_s), listBytes(abc));
}

// The other order: a is saved here, then the other machine deletes it. The delete is the newer
// intent: the next list write here drops a, and its file stays gone.
void TestPlantedFolder::deleteAfterOurSaveStillDeletes()
{
    StartedOnAbc started(true);
    QVERIFY(started.folder.isValid());
    const ProgramFolder &folder = started.folder;
    ScriptedDialogs &dialogs = started.windows.dialogs;
    TForm6 *form = started.form();
    expect(dialogs, {warning(askOverwrite(), Yes), info(overwritten())});
    form->Button7->click();
    QVERIFY(QFile::remove(folder.memoFile(u"a"_s)));
    writeList(folder, {u"b"_s, u"c"_s});

    form->ListBox1->setItemIndex(2);
    form->N31->trigger();

    QVERIFY(dialogs.verify());
    QCOMPARE(form->ListBox1->entries(), (QStringList {u"c"_s, u"b"_s}));
    QCOMPARE(folder.read(u"list"_s), listBytes({u"c"_s, u"b"_s}));
    QVERIFY(!folder.exists(u"memo/a"_s));
}

// A link the user chose in the dialog leads where the user meant: the export writes the file
// it leads to, as chosen, and the link stays. (A link someone puts at the chosen name after the
// choice is replaced, not followed: the write renames its file over the name.)
void TestPlantedFolder::exportFollowsTheLinkTheUserChose()
{
    StartedOnAbc started(false);
    Elsewhere elsewhere;
    QVERIFY(started.folder.isValid() && elsewhere.isValid());
    const ProgramFolder &folder = started.folder;
    ScriptedDialogs &dialogs = started.windows.dialogs;
    TForm6 *form = started.form();
    form->ListBox1->setItemIndex(0);
    const QString chosen = folder.path() + u"/a.txt"_s;
    QVERIFY(QFile::link(elsewhere.path(u"secret"_s), chosen));
    const QList<Box> boxes {saveDialog(u"a.txt"_s, chosen), warning(askOverwriteFile(), Yes),
                            info(exported()), warning(askRemove(), No)};
    expect(dialogs, boxes);

    form->N29->trigger();

    QCOMPARE(dialogs.shown(), shownOf(boxes));
    QVERIFY(dialogs.verify());
    QVERIFY(isLink(chosen));
    QCOMPARE(QFile(elsewhere.path(u"secret"_s)).size(), qint64(QByteArray("body of a").size()));
}

// Whoever can write the program folder can put a link at "memo" itself, to the user's home
// say, whose files are named like memos. Nothing there is shown, searched, written, copied
// into or deleted: where the user acted, the box of a memo file that can't be opened or
// created shows, and the window goes on as after any such failure.
void TestPlantedFolder::memoFolderIsAPlantedLink_data()
{
    QTest::addColumn<QString>("plant"); // dangling, absolute, relative
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QString>("title"); // the title field after the command

    const Box cantOpenA = error(openError(u"<memo>/a"_s, accessDenied()));
    const Box cantOpenB = error(openError(u"<memo>/b"_s, accessDenied()));
    const Box cantCreateA = error(createError(u"<memo>/a"_s, accessDenied()));
    for (const QString &plant : {u"dangling"_s, u"absolute"_s, u"relative"_s}) {
        const auto row = [&](const char *command) {
            return &(QTest::addRow("%s link: %s", qPrintable(plant), command)
                     << plant << QString::fromLatin1(command));
        };
        *row("start-up") << QList {cantOpenA} << QString();
        *row("switch") << QList {cantOpenB} << u"a"_s;
        *row("switch, saving a") << QList {confirmation(askSave(), Yes), cantCreateA} << u"a"_s;
        *row("save") << QList {info(savingAs(u"a"_s)), cantCreateA} << u"a"_s;
        // A memo the editor read, rewritten elsewhere: the overwrite would keep that version.
        *row("overwrite, keeping the other version")
            << QList {warning(askOverwrite(), Yes), cantCreateA} << u"a"_s;
        // The walk stops at the first memo, a, which the editor still shows.
        *row("search all memos") << QList {cantOpenA} << u"a"_s;
        // A link that leads nowhere has nothing to delete.
        if (plant != u"dangling"_s)
            *row("delete") << QList {warning(askDelete(u"b"_s), Yes)} << QString();
    }
}

void TestPlantedFolder::memoFolderIsAPlantedLink()
{
    QFETCH(QString, plant);
    QFETCH(QString, command);
    QFETCH(QList<Box>, boxes);
    QFETCH(QString, title);
    ProgramFolder folder;
    Elsewhere elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    putMemos(folder, abc);
    for (const QString &name : abc)
        elsewhere.write(name, "the user's own " + name.toLatin1() + " with the needle");
    const auto before = elsewhere.files();
    ProgramWindows windows(folder);
    if (command == u"start-up"_s)
        QVERIFY(plantMemoFolder(folder, elsewhere, plant));
    else
        windows.start();
    TForm6 *form = windows.main();
    ScriptedDialogs &dialogs = windows.dialogs;
    expect(dialogs, resolve(boxes, folder));

    if (command == u"start-up"_s) {
        windows.start();
        form = windows.main();
    } else {
        if (command != u"switch"_s && command != u"delete"_s && command != u"search all memos"_s)
            typeIntoMemo(form->RichEdit1, edits);
        QVERIFY(plantMemoFolder(folder, elsewhere, plant));
    }
    if (command == u"switch"_s || command == u"switch, saving a"_s) {
        pick(form->ListBox1, 1);
    } else if (command == u"save"_s) {
        form->Button1->click();
    } else if (command == u"overwrite, keeping the other version"_s) {
        form->Button7->click();
    } else if (command == u"delete"_s) {
        form->ListBox1->setItemIndex(1);
        form->Button4->click();
    } else if (command == u"search all memos"_s) {
        TForm7 *search = windows.search();
        form->Button9->click();
        search->Edit1->setText(u"needle"_s);
        search->CheckBox1->setChecked(true);
        search->Button1->click();
    }

    QCOMPARE(dialogs.shown(), shownOf(resolve(boxes, folder)));
    QVERIFY(dialogs.verify());
    QCOMPARE(elsewhere.files(), before);
    QVERIFY(!form->RichEdit1->text().contains(u"needle"_s));
    QCOMPARE(form->Edit1->text(), title);
    // The link stays: the program neither follows nor replaces it.
    QVERIFY(isLink(folder.memoFolder()));
    const QStringList listed = command == u"delete"_s ? QStringList {u"a"_s, u"c"_s} : abc;
    QCOMPARE(form->ListBox1->entries(), listed);
}

QTEST_MAIN(TestPlantedFolder)
#include "tst_plantedfolder.moc"
