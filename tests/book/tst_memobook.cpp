#include "book/MemoBook.h"
#include "book/OpenMemoObserver.h"
#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "store/FileStamp.h"
#include "tests/platform/files/AsNobody.h"
#include "tests/support/ProgramFolder.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The memo book's decisions without a window: which other version is kept and under which
// title, where its entry goes, which titles are refused, what a delete may touch, and that a
// memo it wrote stays listed. The windows' tests keep what only a window shows.
class TestMemoBook : public QObject
{
    Q_OBJECT

private slots:
    void keepOtherVersion_data();
    void keepOtherVersion();
    void copyTakesAFreeName();
    void copyEntryPlace_data();
    void copyEntryPlace();
    void writtenMemoStaysListed();
    void sameBytesKeepNoCopy_data();
    void sameBytesKeepNoCopy();
    void refresh_data();
    void refresh();
    void refreshIgnoresOwnWrites();
    void refreshedListIsTheNextBase();
    void titleWaitsForItsFile();
    void takenOutThereAfterTheLook();
    void titleRules_data();
    void titleRules();
    void importedTitle_data();
    void importedTitle();
    void deleteStaysInTheMemoFolder_data();
    void deleteStaysInTheMemoFolder();
    void memoFolderNotTheUsers_data();
    void memoFolderNotTheUsers();
    void memoFolderSwappedWhileWriting();
    void wholeCommands_data();
    void wholeCommands();
    void observerHearsWhatIsOpen();
};

namespace {

// The memos a and b listed, with their files; the book started on them.
struct Started
{
    ProgramFolder folder;
    MemoBook book;

    Started()
    {
        folder.write(u"list"_s, "a\r\nb\r\n");
        folder.write(u"memo/a"_s, "body of a");
        folder.write(u"memo/b"_s, "body of b");
        book = MemoBook(folder.path());
        book.makeMemoFolder();
        book.takeListFile(ListFile::read(book.listFilePath()));
    }

    // The editor shows the memo read from the title's file as it is now.
    void open(const QString &title) { book.opened(title, FileStamp::of(book.readMemo(title))); }
};

// Every file below the folder, links as where they lead, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path.mid(folder.size()),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return files;
}

// The user's other files, outside the program folder: a folder of the user's and the home
// folder, which a planted "memo" leads to. Each holds a file named as a memo.
struct Outside
{
    QTemporaryDir folder;
    QTemporaryDir home;

    Outside()
    {
        for (const QTemporaryDir *dir : {&folder, &home}) {
            QFile a(dir->filePath(u"a"_s));
            if (!a.open(QIODevice::WriteOnly) || a.write("the user's own a") != 16)
                qFatal("cannot write the user's file");
        }
    }
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> all = filesBelow(folder.path());
        for (auto it = all.begin(); it != all.end(); ++it)
            it.value().prepend("folder:");
        const QMap<QString, QByteArray> inHome = filesBelow(home.path());
        for (auto it = inHome.begin(); it != inHome.end(); ++it)
            all.insert(u"home"_s + it.key(), it.value());
        return all;
    }
};

// The user id of nobody; -1 when there is no such user.
uid_t nobody()
{
    const struct passwd *entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : uid_t(-1);
}

// Puts at the program folder's "memo" what the plant names: a link that leads nowhere, to a
// folder of the user's, to the home folder (relative, as one made on another machine would
// be), or a folder of another user's with a memo a in it. False when it can't.
bool plantMemoFolder(const ProgramFolder &folder, const Outside &outside, const QString &plant)
{
    const QString memo = folder.memoFolder();
    if (plant == u"someone else's folder"_s) {
        folder.write(u"memo/a"_s, "their a");
        return ::chown(QFile::encodeName(memo).constData(), nobody(), gid_t(-1)) == 0;
    }
    if (!QDir(memo).removeRecursively())
        return false;
    if (plant == u"a dangling link"_s)
        return QFile::link(outside.folder.filePath(u"nowhere"_s), memo);
    if (plant == u"a link to a folder of the user's"_s)
        return QFile::link(outside.folder.path(), memo);
    const QString relative = QDir(folder.path()).relativeFilePath(outside.home.path());
    return ::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(memo).constData())
        == 0;
}

// The message of the PlatformError the call throws; empty when it throws none.
template<typename Call> QString failureOf(Call call)
{
    try {
        call();
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

QString copyTitle(const QString &title, const QString &file, int n = 1)
{
    const QString mark = QFileInfo(file).lastModified().toString(u"yyyy-MM-dd HH.mm.ss"_s);
    return title + u" ("_s + mark + (n > 1 ? u' ' + QString::number(n) : QString()) + u')';
}

// The memo commands as the window calls them.
enum class Command {
    SaveNew,
    Overwrite,
    SaveBeingLeft,
    SaveBeforeNew,
    Delete,
    Move,
    Import,
    Export
};

// Whoever follows the book, as what it heard in order.
struct RecordingObserver : OpenMemoObserver
{
    QStringList heard;

    void openedSaved(const OpenMemo &memo, const QByteArray &bytes) override
    {
        heard.append(u"opened "_s + (memo.isNew ? u"new"_s : memo.title) + u' '
                     + QString::fromUtf8(bytes));
    }
    void openedUnsaved(const OpenMemo &memo, const QString &droppedId) override
    {
        heard.append(u"unsaved "_s + (memo.isNew ? u"new"_s : memo.title) + u' ' + droppedId);
    }
    void saved(const OpenMemo &memo) override
    {
        heard.append(u"saved "_s + memo.title + u' '
                     + (memo.stamp == FileStamp::of("edited") ? u"as edited"_s : u"?"_s));
    }
};

// The memos a and b listed, with their files, in the folder; a fault put there, and the book
// started on them, the editor holding a (or a new memo), its bytes "edited". Runs the command
// and says, in one line, what it did, what the book told on the way, the titles after and
// the failure; the folder's path reads <root>, another version's copy <copy>.
QString perform(const QString &root, Command command, const QString &argument, const QString &fault)
{
    MemoBook book(root);
    book.takeListFile(ListFile::read(book.listFilePath()));
    if (fault == u"new memo"_s || fault == u"their c"_s)
        book.openedNew();
    else
        book.opened(u"a"_s, FileStamp::of(book.readMemo(u"a"_s)));
    const auto put = [&](const QString &relative, const QByteArray &bytes) {
        QFile file(root + u'/' + relative);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(relative));
    };
    if (fault == u"their c"_s)
        put(u"memo/c"_s, "their c");
    else if (fault == u"their a"_s)
        put(u"memo/a"_s, "their a");
    else if (fault == u"a folder at c"_s)
        QDir(root).mkpath(u"memo/c/in it"_s);
    RecordingObserver observer;
    book.addObserver(&observer);

    MemoBook::MemoSource memo;
    memo.bytes = [&] {
        observer.heard.append(u"bytes taken"_s);
        return QByteArray("edited");
    };
    memo.keptOtherVersion = [&](const QString &copy) {
        observer.heard.append(u"kept "_s + copy + u" listed "_s
                              + QString::number(book.indexOf(copy)));
    };
    MemoBook::Outcome outcome;
    QString error;
    try {
        switch (command) {
        case Command::SaveNew:
            outcome = book.saveNew(argument, memo);
            break;
        case Command::Overwrite:
            outcome = book.overwrite(argument, memo);
            break;
        case Command::SaveBeingLeft:
            outcome = book.saveBeingLeft(argument, memo);
            break;
        case Command::SaveBeforeNew:
            outcome = book.saveBeforeNew(argument, memo);
            break;
        case Command::Delete:
            outcome = book.deleteMemo(argument.toInt());
            break;
        case Command::Move:
            outcome = book.moveMemo(argument.section(u' ', 0, 0).toInt(),
                                    argument.section(u' ', 1, 1).toInt());
            break;
        case Command::Import: {
            const MemoBook::Imported imported = MemoBook::importFile(root + u'/' + argument);
            observer.heard.append(u"imported "_s + imported.title + u' '
                                  + QString::fromUtf8(imported.bytes));
            break;
        }
        case Command::Export:
            MemoBook::exportFile(root + u'/' + argument, "edited");
            break;
        }
    } catch (const PlatformError &failure) {
        error = failure.message();
    }

    const int refused = int(outcome.refused);
    QString line = u"written: "_s + outcome.written + u"; kept: "_s
        + outcome.keptAs.value_or(QString()) + u"; listed: "_s + outcome.listed + u"; removed: "_s
        + outcome.removed + u"; list written: "_s + (outcome.listWritten ? u"yes"_s : u"no"_s)
        + u"; refused: "_s + QString::number(refused) + u"; heard: "_s
        + observer.heard.join(u", "_s) + u"; titles: "_s + book.titles().join(u'|')
        + u"; failure: "_s + error;
    if (outcome.keptAs)
        line.replace(*outcome.keptAs, u"<copy>"_s);
    return line.replace(root, u"<root>"_s);
}

// The program folder's files but the list, as "path=bytes", the copy of another version named
// <copy>.
QStringList filesOf(const ProgramFolder &folder)
{
    QStringList files;
    const QMap<QString, QByteArray> all = filesBelow(folder.path());
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key() == u"/list"_s || QFileInfo(folder.path() + it.key()).isDir())
            continue;
        QString name = it.key().mid(1);
        if (name.contains(u" ("_s))
            name = name.left(name.indexOf(u" ("_s)) + u" <copy>"_s;
        files.append(name + u'=' + QString::fromUtf8(it.value()));
    }
    return files;
}

} // namespace

void TestMemoBook::keepOtherVersion_data()
{
    QTest::addColumn<QString>("opened"); // the memo the editor read; empty for a new memo
    QTest::addColumn<QString>("elsewhere"); // what another program did to memo/a since
    QTest::addColumn<bool>("overwriteConfirmed");
    QTest::addColumn<bool>("kept");

    QTest::newRow("a read, unchanged: nothing kept") << u"a"_s << u""_s << false << false;
    QTest::newRow("a read, rewritten elsewhere: kept") << u"a"_s << u"rewrite"_s << false << true;
    QTest::newRow("a read, rewritten, confirmed: still kept")
        << u"a"_s << u"rewrite"_s << true << true;
    QTest::newRow("A read (letter case), rewritten: kept")
        << u"A"_s << u"rewrite"_s << false << true;
    QTest::newRow("a read, deleted elsewhere: nothing to keep")
        << u"a"_s << u"delete"_s << false << false;
    QTest::newRow("a read, a link there now: written over")
        << u"a"_s << u"link"_s << false << false;
    QTest::newRow("b read, saved as a: the save's own question")
        << u"b"_s << u"rewrite"_s << false << false;
    QTest::newRow("new memo over a: kept") << u""_s << u""_s << false << true;
    QTest::newRow("new memo over a, confirmed: the user's choice")
        << u""_s << u""_s << true << false;
}

void TestMemoBook::keepOtherVersion()
{
    QFETCH(QString, opened);
    QFETCH(QString, elsewhere);
    QFETCH(bool, overwriteConfirmed);
    QFETCH(bool, kept);

    Started s;
    if (opened.isEmpty())
        s.book.openedNew();
    else
        s.open(opened);
    const QString file = s.folder.memoFile(u"a"_s);
    if (elsewhere == u"rewrite"_s)
        s.folder.write(u"memo/a"_s, "their version of a");
    else if (elsewhere == u"delete"_s)
        QVERIFY(QFile::remove(file));
    else if (elsewhere == u"link"_s)
        QVERIFY(QFile::remove(file) && QFile::link(s.folder.memoFile(u"b"_s), file));
    const QByteArray other = s.folder.read(u"memo/a"_s);
    const QString expectedCopy = copyTitle(u"a"_s, file);

    const std::optional<QString> copy = s.book.keepOtherVersion(u"a"_s, overwriteConfirmed);

    QCOMPARE(copy.has_value(), kept);
    if (kept) {
        QCOMPARE(*copy, expectedCopy);
        QCOMPARE(s.folder.read(u"memo/"_s + *copy), other);
        QCOMPARE(s.book.titles(), (QStringList {u"a"_s, *copy, u"b"_s}));
        QCOMPARE(s.folder.read(u"list"_s), (u"a\r\n"_s + *copy + u"\r\nb\r\n"_s).toUtf8());
    } else {
        QCOMPARE(s.folder.memoFiles().size(), elsewhere == u"delete"_s ? 1 : 2);
        QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));
    }
}

void TestMemoBook::copyTakesAFreeName()
{
    // The copy's name is foreseeable: one taken by a listed title, a file, or a dangling link
    // someone planted is passed over, and the link's target is never made.
    Started s;
    s.open(u"a"_s);
    s.folder.write(u"memo/a"_s, "their version of a");
    const QString file = s.folder.memoFile(u"a"_s);
    const QString target = s.folder.path() + u"/planted-target"_s;
    QVERIFY(QFile::link(target, s.folder.memoFile(copyTitle(u"a"_s, file))));
    s.folder.write(u"memo/"_s + copyTitle(u"a"_s, file, 2), "someone's file");
    s.book.append(copyTitle(u"a"_s, file, 3));

    const std::optional<QString> copy = s.book.keepOtherVersion(u"a"_s, false);

    QCOMPARE(copy, copyTitle(u"a"_s, file, 4));
    QCOMPARE(s.folder.read(u"memo/"_s + *copy), QByteArray("their version of a"));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(s.folder.read(u"memo/"_s + copyTitle(u"a"_s, file, 2)), QByteArray("someone's file"));
}

void TestMemoBook::copyEntryPlace_data()
{
    QTest::addColumn<bool>("listedHere"); // c is in this program's list
    QTest::addColumn<QByteArray>("theirList"); // the list file another program wrote since
    QTest::addColumn<QStringList>("titlesAfter"); // with C for the copy

    QTest::newRow("listed here: after its entry")
        << true << QByteArray("a\r\nb\r\nc\r\n") << QStringList {u"a"_s, u"b"_s, u"c"_s, u"C"_s};
    QTest::newRow("listed only there: the merge brings it first, the copy follows it")
        << false << QByteArray("a\r\nc\r\nb\r\n") << QStringList {u"a"_s, u"b"_s, u"c"_s, u"C"_s};
    QTest::newRow("listed nowhere: its file taken in at the end, the copy follows it")
        << false << QByteArray("a\r\nb\r\n") << QStringList {u"a"_s, u"b"_s, u"c"_s, u"C"_s};
}

void TestMemoBook::copyEntryPlace()
{
    QFETCH(bool, listedHere);
    QFETCH(QByteArray, theirList);
    QFETCH(QStringList, titlesAfter);

    // The user saves a new memo as c over a file another program made.
    Started s;
    if (listedHere) {
        s.book.append(u"c"_s);
        s.book.writeList();
    }
    s.folder.write(u"memo/c"_s, "their c");
    s.folder.write(u"list"_s, theirList);
    s.book.openedNew();

    const std::optional<QString> copy = s.book.keepOtherVersion(u"c"_s, false);

    QVERIFY(copy);
    titlesAfter.replace(titlesAfter.indexOf(u"C"_s), *copy);
    QCOMPARE(s.book.titles(), titlesAfter);
    QCOMPARE(ListFile::read(s.book.listFilePath()).entries, titlesAfter);
}

void TestMemoBook::writtenMemoStaysListed()
{
    // Another program takes a out of the list file after this one wrote a's memo: the user's
    // save is the newer intent, so a stays listed, once, in its place. A memo not written since
    // goes as the other program said once its file is gone too.
    Started s;
    s.open(u"a"_s);
    s.book.writeMemo(u"a"_s, "saved a");
    s.folder.write(u"list"_s, "b\r\n");
    s.book.writeList();
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));
    QCOMPARE(s.book.openMemo().title, u"a"_s);
    QCOMPARE(s.book.openMemo().stamp, FileStamp::of("saved a"));

    s.folder.write(u"list"_s, "b\r\n");
    QVERIFY(QFile::remove(s.folder.memoFile(u"a"_s)));
    s.book.writeList();
    QCOMPARE(s.book.titles(), QStringList {u"b"_s});
}

void TestMemoBook::sameBytesKeepNoCopy_data()
{
    QTest::addColumn<QString>("opened"); // empty for a new memo
    QTest::addColumn<QByteArray>("there"); // memo/a as another program left it
    QTest::addColumn<QByteArray>("writing");
    QTest::addColumn<bool>("kept");

    QTest::newRow("a read, the same edit made there")
        << u"a"_s << QByteArray("edited a") << QByteArray("edited a") << false;
    QTest::newRow("a read, another edit made there")
        << u"a"_s << QByteArray("their a") << QByteArray("edited a") << true;
    QTest::newRow("new memo holding what a holds")
        << u""_s << QByteArray("body of a") << QByteArray("body of a") << false;
    QTest::newRow("new memo over another a")
        << u""_s << QByteArray("body of a") << QByteArray("another a") << true;
}

void TestMemoBook::sameBytesKeepNoCopy()
{
    QFETCH(QString, opened);
    QFETCH(QByteArray, there);
    QFETCH(QByteArray, writing);
    QFETCH(bool, kept);

    Started s;
    if (opened.isEmpty())
        s.book.openedNew();
    else
        s.open(opened);
    s.folder.write(u"memo/a"_s, there);

    const std::optional<QString> copy = s.book.keepOtherVersion(u"a"_s, false, writing);

    QCOMPARE(copy.has_value(), kept);
    QCOMPARE(s.folder.memoFiles().size(), kept ? 3 : 2);
    QCOMPARE(s.book.titles().size(), kept ? 3 : 2);
}

namespace {

// Writes a file below the folder as a synchronising service does: a new file renamed over
// the name.
void replaceElsewhere(const ProgramFolder &folder, const QString &relative, const QByteArray &bytes)
{
    folder.write(relative + u".syncing"_s, bytes);
    const QByteArray from = QFile::encodeName(folder.path() + u'/' + relative + u".syncing"_s);
    const QByteArray to = QFile::encodeName(folder.path() + u'/' + relative);
    if (::rename(from.constData(), to.constData()) != 0)
        qFatal("cannot rename over %s", to.constData());
}

} // namespace

// The book started on a and b, a open; then another program changes the folder.
void TestMemoBook::refresh_data()
{
    QTest::addColumn<QByteArray>("theirList"); // null: the list file left as it is
    QTest::addColumn<QStringList>("written"); // memo files written there
    QTest::addColumn<QStringList>("deleted"); // memo files deleted there
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<bool>("openChanged");
    QTest::addColumn<bool>("openGone");

    const QStringList none;
    QTest::newRow("nothing") << QByteArray() << none << none << QStringList {u"a"_s, u"b"_s} << none
                             << false << false;
    QTest::newRow("list rewritten there, a memo added")
        << QByteArray("c\r\nb\r\na\r\n") << QStringList {u"c"_s} << none
        << QStringList {u"a"_s, u"b"_s, u"c"_s} << none << false << false;
    QTest::newRow("list names a memo whose file is still to come")
        << QByteArray("a\r\nb\r\nc\r\n") << none << none << QStringList {u"a"_s, u"b"_s, u"c"_s}
        << none << false << false;
    QTest::newRow("memo deleted there, list still naming it")
        << QByteArray() << none << QStringList {u"b"_s} << QStringList {u"a"_s}
        << QStringList {u"b"_s} << false << false;
    QTest::newRow("memo deleted there with its entry")
        << QByteArray("a\r\n") << none << QStringList {u"b"_s} << QStringList {u"a"_s}
        << QStringList {u"b"_s} << false << false;
    QTest::newRow("entry taken out there, its file kept: still listed")
        << QByteArray("a\r\n") << none << none << QStringList {u"a"_s, u"b"_s} << none << false
        << false;
    QTest::newRow("their list lost ours: our memo kept in its place, theirs added")
        << QByteArray("a\r\nd\r\n") << QStringList {u"d"_s} << none
        << QStringList {u"a"_s, u"b"_s, u"d"_s} << none << false << false;
    QTest::newRow("open memo replaced") << QByteArray() << QStringList {u"a"_s} << none
                                        << QStringList {u"a"_s, u"b"_s} << none << true << false;
    QTest::newRow("open memo replaced by the same bytes")
        << QByteArray() << QStringList {u"b"_s} << none << QStringList {u"a"_s, u"b"_s} << none
        << false << false;
    QTest::newRow("open memo deleted")
        << QByteArray() << none << QStringList {u"a"_s} << QStringList {u"b"_s}
        << QStringList {u"a"_s} << false << true;
}

void TestMemoBook::refresh()
{
    QFETCH(QByteArray, theirList);
    QFETCH(QStringList, written);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, removed);
    QFETCH(bool, openChanged);
    QFETCH(bool, openGone);

    Started s;
    s.open(u"a"_s);
    for (const QString &title : written) {
        // b's row writes b's own bytes again: a rename, and nothing changed.
        replaceElsewhere(s.folder, u"memo/"_s + title,
                         title == u"b"_s ? QByteArray("body of b") : "their " + title.toUtf8());
    }
    for (const QString &title : deleted)
        QVERIFY(QFile::remove(s.folder.memoFile(title)));
    if (!theirList.isNull())
        replaceElsewhere(s.folder, u"list"_s, theirList);
    const QByteArray listBefore = s.folder.read(u"list"_s);

    const MemoBook::Refreshed refreshed = s.book.refresh();

    QCOMPARE(s.book.titles(), titles);
    QCOMPARE(refreshed.titlesChanged, titles != QStringList({u"a"_s, u"b"_s}));
    QCOMPARE(refreshed.removed, removed);
    QCOMPARE(refreshed.openMemoChanged, openChanged);
    QCOMPARE(refreshed.openMemoGone, openGone);
    // A look writes nothing: two programs looking at each other's writes never write back.
    QCOMPARE(s.folder.read(u"list"_s), listBefore);
    // Each change is told once.
    QVERIFY(!s.book.refresh().anything());
}

void TestMemoBook::refreshIgnoresOwnWrites()
{
    // Everything the commands write: a memo saved, a memo added, the list reordered and
    // written, a memo deleted.
    Started s;
    s.open(u"a"_s);
    s.book.writeMemo(u"a"_s, "saved a");
    s.book.append(u"c"_s);
    s.book.writeMemo(u"c"_s, "new c");
    s.book.moveMemo(2, 0);
    s.book.deleteMemo(s.book.indexOf(u"b"_s));

    QVERIFY(!s.book.refresh().anything());
    QCOMPARE(s.book.titles(), (QStringList {u"c"_s, u"a"_s}));
}

void TestMemoBook::refreshedListIsTheNextBase()
{
    // After a look has taken in their list, the next write merges only what changes after it:
    // the user's save stays listed against the list that dropped it, and their later delete
    // of the same memo still deletes it.
    Started s;
    s.open(u"a"_s);
    s.book.writeMemo(u"b"_s, "saved b");
    replaceElsewhere(s.folder, u"list"_s, "a\r\nd\r\n");
    s.folder.write(u"memo/d"_s, "their d");

    QVERIFY(s.book.refresh().titlesChanged);
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s, u"d"_s}));
    s.book.moveMemo(2, 0);
    QCOMPARE(s.folder.read(u"list"_s), QByteArray("d\r\na\r\nb\r\n"));

    // Their delete of b: its file and its entry.
    QVERIFY(QFile::remove(s.folder.memoFile(u"b"_s)));
    replaceElsewhere(s.folder, u"list"_s, "d\r\na\r\n");
    QVERIFY(s.book.refresh().titlesChanged);
    QCOMPARE(s.book.titles(), (QStringList {u"d"_s, u"a"_s}));
}

void TestMemoBook::titleWaitsForItsFile()
{
    // Their list comes before c's file: c stays listed through any number of looks, and once
    // its file has come, its delete there takes it out.
    Started s;
    replaceElsewhere(s.folder, u"list"_s, "a\r\nb\r\nc\r\n");
    QVERIFY(s.book.refresh().titlesChanged);
    QVERIFY(!s.book.refresh().anything());
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));

    s.folder.write(u"memo/c"_s, "their c");
    QVERIFY(!s.book.refresh().anything());
    QVERIFY(QFile::remove(s.folder.memoFile(u"c"_s)));
    QCOMPARE(s.book.refresh().removed, QStringList {u"c"_s});
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));
}

void TestMemoBook::takenOutThereAfterTheLook()
{
    // Their list drops b while b's file stays (a conflict lost our list): b stays. Once b's
    // file is gone there too, b leaves, and is told as deleted.
    Started s;
    s.book.writeMemo(u"b"_s, "saved b");
    replaceElsewhere(s.folder, u"list"_s, "a\r\n");
    s.book.refresh();
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));
    s.book.refresh();
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));

    QVERIFY(QFile::remove(s.folder.memoFile(u"b"_s)));
    const MemoBook::Refreshed refreshed = s.book.refresh();

    QCOMPARE(s.book.titles(), QStringList {u"a"_s});
    QCOMPARE(refreshed.removed, QStringList {u"b"_s});
}

void TestMemoBook::titleRules_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<MemoBook::TitleProblem>("problem");
    QTest::addColumn<bool>("namesFile");

    using P = MemoBook::TitleProblem;
    QTest::newRow("plain") << u"買い物"_s << P::None << true;
    QTest::newRow("empty") << QString() << P::Empty << false;
    QTest::newRow("a path") << u"../secret"_s << P::NotAFileName << false;
    QTest::newRow("backslash") << u"a\\b"_s << P::NotAFileName << false;
    QTest::newRow("a control character") << u"a\tb"_s << P::NotAFileName << false;
    QTest::newRow("question mark") << u"why?"_s << P::NotAFileName << false;
    QTest::newRow("dot: a folder's name") << u"."_s << P::None << false;
    QTest::newRow("dot dot") << u".."_s << P::None << false;
    QTest::newRow("three dots") << u"..."_s << P::None << true;
}

void TestMemoBook::titleRules()
{
    QFETCH(QString, title);
    QFETCH(MemoBook::TitleProblem, problem);
    QFETCH(bool, namesFile);

    QCOMPARE(MemoBook::checkTitle(title), problem);
    QCOMPARE(MemoBook::canNameFile(title), namesFile);
}

void TestMemoBook::importedTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("extension dropped") << u"/home/u/notes.txt"_s << u"notes"_s;
    QTest::newRow("only the last extension") << u"/home/u/a.b.txt"_s << u"a.b"_s;
    QTest::newRow("no extension") << u"/home/u/README"_s << u"README"_s;
    QTest::newRow("a dotted folder is not an extension") << u"/home/u.d/notes"_s << u"notes"_s;
    QTest::newRow("a hidden file has an empty title") << u"/home/u/.profile"_s << QString();
}

void TestMemoBook::importedTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(MemoBook::titleOfImportedFile(path), title);
}

void TestMemoBook::deleteStaysInTheMemoFolder_data()
{
    QTest::addColumn<QString>("listed"); // the title a list made elsewhere holds
    QTest::addColumn<QString>("victim"); // a file outside the memo folder it names

    QTest::newRow("a relative path") << u"../secret"_s << u"secret"_s;
    QTest::newRow("the program folder itself") << u".."_s << u"secret"_s;
    QTest::newRow("the memo folder itself") << u"."_s << u"secret"_s;
}

void TestMemoBook::deleteStaysInTheMemoFolder()
{
    QFETCH(QString, listed);
    QFETCH(QString, victim);

    ProgramFolder folder;
    folder.write(u"list"_s, "a\r\n" + listed.toUtf8() + "\r\n");
    folder.write(u"memo/a"_s, "body of a");
    folder.write(victim, "not a memo");
    MemoBook book(folder.path());
    book.makeMemoFolder();
    book.takeListFile(ListFile::read(book.listFilePath()));

    book.deleteMemo(1);

    QCOMPARE(book.titles(), QStringList {u"a"_s});
    QCOMPARE(folder.read(u"list"_s), QByteArray("a\r\n"));
    QCOMPARE(folder.read(victim), QByteArray("not a memo"));
    QCOMPARE(folder.memoFiles(), QStringList {u"a"_s});

    // A memo's own file goes with its entry.
    book.deleteMemo(0);
    QVERIFY(book.titles().isEmpty());
    QVERIFY(folder.memoFiles().isEmpty());
}

// Anyone who can write the program folder can put something else at "memo": a link to the
// user's files, or a folder they own and fill with links at will. No operation of the book
// reads, writes, copies or deletes anything through it; each reads or writes nothing and
// fails as a memo file that can't be opened or created does.
void TestMemoBook::memoFolderNotTheUsers_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("operation");

    for (const QString &plant :
         {u"a dangling link"_s, u"a link to a folder of the user's"_s,
          u"a relative link to the home folder"_s, u"someone else's folder"_s}) {
        for (const QString &operation :
             {u"read"_s, u"save"_s, u"overwrite"_s, u"delete"_s, u"keep the other version"_s}) {
            // A link that leads nowhere has nothing to delete or copy; its reads and writes
            // must still fail as refused, not as through a missing folder.
            if (plant == u"a dangling link"_s
                && (operation == u"delete"_s || operation == u"keep the other version"_s))
                continue;
            QTest::addRow("%s: %s", qPrintable(plant), qPrintable(operation)) << plant << operation;
        }
    }
}

void TestMemoBook::memoFolderNotTheUsers()
{
    QFETCH(QString, plant);
    QFETCH(QString, operation);
    if (plant == u"someone else's folder"_s && (::geteuid() != 0 || nobody() == uid_t(-1)))
        QSKIP("giving a folder to another user needs root and the user nobody");
    Started s;
    Outside outside;
    QVERIFY(s.folder.isValid() && outside.folder.isValid() && outside.home.isValid());
    s.open(u"a"_s);
    QVERIFY(plantMemoFolder(s.folder, outside, plant));
    const QMap<QString, QByteArray> before = outside.files();
    const QMap<QString, QByteArray> memoBefore = filesBelow(s.folder.memoFolder());
    const QString memoA = s.folder.memoFolder() + u"/a"_s;
    const QString cantOpen = FileSystem::openErrorMessage(memoA, EACCES);
    const QString cantCreate = FileSystem::createErrorMessage(memoA, EACCES);

    if (operation == u"read"_s) {
        QVERIFY(!s.book.memoExists(u"a"_s));
        QCOMPARE(failureOf([&] { s.book.readMemo(u"a"_s); }), cantOpen);
    } else if (operation == u"save"_s) {
        s.book.openedNew();
        QCOMPARE(failureOf([&] { s.book.writeMemo(u"a"_s, "saved a"); }), cantCreate);
    } else if (operation == u"overwrite"_s) {
        QVERIFY(!s.book.keepOtherVersion(u"a"_s, true));
        QCOMPARE(failureOf([&] { s.book.writeMemo(u"a"_s, "saved a"); }), cantCreate);
    } else if (operation == u"delete"_s) {
        s.book.deleteMemo(0);
        QCOMPARE(s.book.titles(), QStringList {u"b"_s});
    } else {
        // The editor's a was read before the plant: what stands there now looks changed.
        QVERIFY(!s.book.keepOtherVersion(u"a"_s, false));
        QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));
    }

    QCOMPARE(outside.files(), before);
    QCOMPARE(filesBelow(s.folder.memoFolder()), memoBefore);
    if (plant != u"someone else's folder"_s)
        QVERIFY(QFileInfo(s.folder.memoFolder()).isSymLink());
}

// "memo" swapped for a link to the user's folder and back, again and again, while memos are
// saved, overwritten, read and deleted: whatever the moment, nothing goes through the link.
// Each operation either works on the memo folder or fails.
void TestMemoBook::memoFolderSwappedWhileWriting()
{
    Started s;
    Outside outside;
    QVERIFY(s.folder.isValid() && outside.folder.isValid());
    const QMap<QString, QByteArray> before = outside.files();
    const QByteArray memo = QFile::encodeName(s.folder.memoFolder());
    const QByteArray link = QFile::encodeName(s.folder.path() + u"/planted"_s);
    QVERIFY(::symlink(QFile::encodeName(outside.folder.path()).constData(), link.constData()) == 0);

    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        // A pause of its own length after each swap, so that operations meet both folders and
        // the moment of the swap itself.
        for (unsigned pause = 0; !stop; pause = (pause * 7 + 13) % 400) {
            if (::renameat2(AT_FDCWD, memo.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE)
                == 0)
                ++swaps;
            ::usleep(pause);
        }
    });
    int worked = 0;
    int failed = 0;
    const auto attempt
        = [&](const auto &operation) { (failureOf(operation).isEmpty() ? worked : failed) += 1; };
    QElapsedTimer running;
    running.start();
    for (int round = 0; running.elapsed() < 1000; ++round) {
        const QByteArray bytes = QByteArray::number(round);
        attempt([&] {
            s.book.openedNew();
            s.book.keepOtherVersion(u"a"_s, false);
        });
        attempt([&] { s.book.writeMemo(u"a"_s, "saved " + bytes); });
        attempt([&] { s.book.keepOtherVersion(u"a"_s, true); });
        attempt([&] { s.book.writeMemo(u"a"_s, "overwritten " + bytes); });
        attempt([&] { s.book.readMemo(u"a"_s); });
        attempt([&] { s.book.writeMemo(u"b"_s, "b " + bytes); });
        attempt([&] { s.book.deleteMemo(int(s.book.titles().indexOf(u"b"_s))); });
        s.book.append(u"b"_s);
    }
    stop = true;
    swapper.join();

    qInfo("%d operations worked, %d failed, %d swaps", worked, failed, int(swaps));
    QVERIFY2(worked > 0 && failed > 0 && swaps > 100, "the folder was not swapped under them");
    QCOMPARE(outside.files(), before);
}

// Each whole command on a folder with the memos a and b, the editor holding a: what it writes,
// lists, keeps, refuses, what it tells on the way and where a real fault stops it. A read-only
// memo folder or list file binds only a user other than root: such rows run as nobody.
void TestMemoBook::wholeCommands_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("did");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("list");

    const QString untouched = u"written: ; kept: ; listed: ; removed: ; list written: no; "_s
                              u"refused: 0; heard: ; titles: a|b; failure: "_s;
    const QStringList ab {u"memo/a=body of a"_s, u"memo/b=body of b"_s};
    const QStringList abc = ab + QStringList {u"memo/c=edited"_s};
    const QByteArray listAB = "a\r\nb\r\n";
    const QByteArray listABC = "a\r\nb\r\nc\r\n";
    const QString cantCreateC = FileSystem::createErrorMessage(u"<root>/memo/c"_s, EACCES);
    const QString cantWriteList = FileSystem::createErrorMessage(u"<root>/list"_s, EACCES);

    QTest::newRow("save new: listed at the end, written, the list file written")
        << Command::SaveNew << u"c"_s << QString()
        << u"written: c; kept: ; listed: c; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, saved c as edited; titles: a|b|c; failure: "_s
        << abc << listABC;
    QTest::newRow("save new over a file another program made: kept first, after the entry")
        << Command::SaveNew << u"c"_s << u"their c"_s
        << u"written: c; kept: <copy>; listed: c; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, kept <copy> listed 3, saved c as edited; "
           "titles: a|b|c|<copy>; failure: "_s
        << abc + QStringList {u"memo/c <copy>=their c"_s} << QByteArray();
    QTest::newRow("save new, a folder at the memo's name: the entry taken out again")
        << Command::SaveNew << u"c"_s << u"a folder at c"_s
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 0; "
           "heard: bytes taken; titles: a|b; failure: "_s
            + FileSystem::createErrorMessage(u"<root>/memo/c"_s, EISDIR)
        << ab << listAB;
    QTest::newRow("save new, read-only memo folder: the entry taken out again")
        << Command::SaveNew << u"c"_s << u"read-only memo folder"_s
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 0; "
           "heard: bytes taken; titles: a|b; failure: "_s
            + cantCreateC
        << ab << listAB;
    QTest::newRow("save new, read-only list file: written, still listed here")
        << Command::SaveNew << u"c"_s << u"read-only list file"_s
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 0; "
           "heard: bytes taken, saved c as edited; titles: a|b|c; failure: "_s
            + cantWriteList
        << abc << listAB;
    QTest::newRow("save new, a title with a path: refused, nothing done")
        << Command::SaveNew << u"../c"_s << QString()
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 2; heard: ; "
           "titles: a|b; failure: "_s
        << ab << listAB;
    QTest::newRow("save new, no title: refused")
        << Command::SaveNew << QString() << QString()
        << untouched.chopped(0).replace(u"refused: 0"_s, u"refused: 1"_s) << ab << listAB;
    QTest::newRow("overwrite a: written, the list file written")
        << Command::Overwrite << u"a"_s << QString()
        << u"written: a; kept: ; listed: ; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, saved a as edited; titles: a|b; failure: "_s
        << QStringList {u"memo/a=edited"_s, u"memo/b=body of b"_s} << listAB;
    QTest::newRow("overwrite a, rewritten elsewhere since read: that version kept first")
        << Command::Overwrite << u"a"_s << u"their a"_s
        << u"written: a; kept: <copy>; listed: ; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, kept <copy> listed 1, saved a as edited; "
           "titles: a|<copy>|b; failure: "_s
        << QStringList {u"memo/a=edited"_s, u"memo/a <copy>=their a"_s, u"memo/b=body of b"_s}
        << QByteArray();
    QTest::newRow("overwrite a new memo over b: the user agreed, nothing kept")
        << Command::Overwrite << u"b"_s << u"new memo"_s
        << u"written: b; kept: ; listed: ; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, saved b as edited; titles: a|b; failure: "_s
        << QStringList {u"memo/a=body of a"_s, u"memo/b=edited"_s} << listAB;
    QTest::newRow("overwrite, read-only memo folder: a file the user may write, written in place")
        << Command::Overwrite << u"a"_s << u"read-only memo folder"_s
        << u"written: a; kept: ; listed: ; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, saved a as edited; titles: a|b; failure: "_s
        << QStringList {u"memo/a=edited"_s, u"memo/b=body of b"_s} << listAB;
    QTest::newRow("leaving, a title without a file: written, listed, the list file written")
        << Command::SaveBeingLeft << u"c"_s << QString()
        << u"written: c; kept: ; listed: c; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, saved c as edited; titles: a|b|c; failure: "_s
        << abc << listABC;
    QTest::newRow("leaving under a listed title: written, the list file left")
        << Command::SaveBeingLeft << u"b"_s << QString()
        << u"written: b; kept: ; listed: ; removed: ; list written: no; refused: 0; "
           "heard: bytes taken, saved b as edited; titles: a|b; failure: "_s
        << QStringList {u"memo/a=body of a"_s, u"memo/b=edited"_s} << listAB;
    QTest::newRow("leaving, read-only list file: written and listed here, the file as it was")
        << Command::SaveBeingLeft << u"c"_s << u"read-only list file"_s
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 0; "
           "heard: bytes taken, saved c as edited; titles: a|b|c; failure: "_s
            + cantWriteList
        << abc << listAB;
    QTest::newRow("leaving, read-only memo folder: nothing written or listed")
        << Command::SaveBeingLeft << u"c"_s << u"read-only memo folder"_s
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 0; "
           "heard: bytes taken; titles: a|b; failure: "_s
            + cantCreateC
        << ab << listAB;
    QTest::newRow("before a new memo, a title without a file: its file only, not listed")
        << Command::SaveBeforeNew << u"c"_s << QString()
        << u"written: c; kept: ; listed: ; removed: ; list written: no; refused: 0; "
           "heard: bytes taken, saved c as edited; titles: a|b; failure: "_s
        << abc << listAB;
    // The list write that lists the copy takes in the file it stands beside, so the memo
    // written there is listed too.
    QTest::newRow("before a new memo, over a file another program made: kept, listed")
        << Command::SaveBeforeNew << u"c"_s << u"their c"_s
        << u"written: c; kept: <copy>; listed: ; removed: ; list written: yes; refused: 0; "
           "heard: bytes taken, kept <copy> listed 3, saved c as edited; "
           "titles: a|b|c|<copy>; failure: "_s
        << abc + QStringList {u"memo/c <copy>=their c"_s} << QByteArray();
    QTest::newRow("delete b: its file and entry gone, the list file written")
        << Command::Delete << u"1"_s << QString()
        << u"written: ; kept: ; listed: ; removed: b; list written: yes; refused: 0; heard: ; "
           "titles: a; failure: "_s
        << QStringList {u"memo/a=body of a"_s} << QByteArray("a\r\n");
    // The file that stays is still a memo: the list write takes it in again.
    QTest::newRow("delete b, read-only memo folder: the file stays, and so does its entry")
        << Command::Delete << u"1"_s << u"read-only memo folder"_s
        << u"written: ; kept: ; listed: ; removed: b; list written: yes; refused: 0; heard: ; "
           "titles: a|b; failure: "_s
        << ab << QByteArray("a\r\nb\r\n");
    QTest::newRow("delete b, read-only list file: its file gone, the list file as it was")
        << Command::Delete << u"1"_s << u"read-only list file"_s
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 0; heard: ; "
           "titles: a; failure: "_s
            + cantWriteList
        << QStringList {u"memo/a=body of a"_s} << listAB;
    QTest::newRow("move b up: the order written at once")
        << Command::Move << u"1 0"_s << QString()
        << u"written: ; kept: ; listed: ; removed: ; list written: yes; refused: 0; heard: ; "
           "titles: b|a; failure: "_s
        << ab << QByteArray("b\r\na\r\n");
    QTest::newRow("move b past the end: nothing")
        << Command::Move << u"1 2"_s << QString() << untouched << ab << listAB;
    QTest::newRow("move, read-only list file: moved here, the list file as it was")
        << Command::Move << u"1 0"_s << u"read-only list file"_s
        << u"written: ; kept: ; listed: ; removed: ; list written: no; refused: 0; heard: ; "
           "titles: b|a; failure: "_s
            + cantWriteList
        << ab << listAB;
    QTest::newRow("import: the title and the bytes, nothing written")
        << Command::Import << u"memo/b"_s << QString()
        << untouched.chopped(0).replace(u"heard: "_s, u"heard: imported b body of b"_s) << ab
        << listAB;
    QTest::newRow("import of a missing file: the open error")
        << Command::Import << u"gone.txt"_s << QString()
        << untouched + FileSystem::openErrorMessage(u"<root>/gone.txt"_s, ENOENT) << ab << listAB;
    QTest::newRow("export: the file written, the memos untouched")
        << Command::Export << u"out.txt"_s << QString() << untouched
        << ab + QStringList {u"out.txt=edited"_s} << listAB;
}

void TestMemoBook::wholeCommands()
{
    QFETCH(Command, command);
    QFETCH(QString, argument);
    QFETCH(QString, fault);
    QFETCH(QString, did);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, list);

    const bool asNobody = fault.startsWith(u"read-only"_s);
    if (AsNobody::inChild())
        return AsNobody::report(perform(AsNobody::childFolder(), command, argument, fault));
    if (asNobody) {
        if (const QString why = AsNobody::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    folder.write(u"list"_s, "a\r\nb\r\n");
    folder.write(u"memo/a"_s, "body of a");
    folder.write(u"memo/b"_s, "body of b");

    QString line;
    if (asNobody) {
        // nobody owns the folders and may read and write the memos, the list as well, but
        // not what the fault names.
        const auto mode = [](const QString &path, mode_t bits) {
            return ::chmod(QFile::encodeName(path).constData(), bits) == 0;
        };
        bool ready = AsNobody::giveFolder(folder.path())
            && AsNobody::giveFolder(folder.memoFolder()) && mode(folder.path(), 0755)
            && mode(folder.listFile(), 0666);
        for (const QString &name : folder.memoFiles())
            ready = ready && mode(folder.memoFile(name), 0666);
        ready = ready
            && (fault == u"read-only memo folder"_s ? mode(folder.memoFolder(), 0555)
                                                    : mode(folder.listFile(), 0444));
        QVERIFY(ready);
        QString log;
        line = AsNobody::rerun(folder.path(), &log);
        QVERIFY2(!line.isNull(), qPrintable(log));
    } else {
        line = perform(folder.path(), command, argument, fault);
    }

    QCOMPARE(line, did);
    QCOMPARE(filesOf(folder), files);
    // A list with a copy of another version in it names a time: read from the book's line.
    if (list.isNull()) {
        const QString titles = did.section(u"titles: "_s, 1).section(u';', 0, 0);
        QStringList entries = ListFile::read(folder.listFile()).entries;
        for (QString &entry : entries) {
            if (entry.contains(u" ("_s))
                entry = u"<copy>"_s;
        }
        QCOMPARE(entries.join(u'|'), titles);
    } else {
        QCOMPARE(folder.read(u"list"_s), list);
    }
}

// What the editor holds reaches whoever follows the book as the book learns it: a memo file
// with its bytes, a new memo, a draft with the file it was read from and where it came from.
void TestMemoBook::observerHearsWhatIsOpen()
{
    Started s;
    RecordingObserver observer;
    s.book.addObserver(&observer);

    s.book.opened(u"a"_s, FileStamp::of("body of a"), "body of a");
    s.book.openedNew();
    s.book.openedDraftOf(u"b"_s, FileStamp::of("body of b"), u"dropped-1"_s);
    QCOMPARE(s.book.openMemo().title, u"b"_s);
    QCOMPARE(s.book.openMemo().stamp, FileStamp::of("body of b"));
    QVERIFY(!s.book.openMemo().isNew);
    s.book.openedDraftOf(QString(), FileStamp(), u"dropped-2"_s);
    QVERIFY(s.book.openMemo().isNew);
    s.book.writeMemo(u"c"_s, "edited");

    QCOMPARE(observer.heard,
             (QStringList {u"opened a body of a"_s, u"opened new "_s, u"unsaved b dropped-1"_s,
                           u"unsaved new dropped-2"_s, u"saved c as edited"_s}));
    QCOMPARE(s.book.openMemo().title, u"c"_s);
}

QTEST_GUILESS_MAIN(TestMemoBook)
#include "tst_memobook.moc"
