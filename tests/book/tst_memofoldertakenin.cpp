#include "book/MemoBook.h"
#include "store/ListFile.h"
#include "store/MemoFolder.h"
#include "tests/support/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The memo folder as the set of memos: what the memo book takes into its list from the files
// the list does not name, with real files, links and fifos in a temporary program folder.
class TestMemoFolderTakenIn : public QObject
{
    Q_OBJECT

private slots:
    void unlistedFilesAdoptedOldestFirst();
    void conflictCopies_data();
    void conflictCopies();
    void copyOfAnUnlistedMemo();
    void listVersions_data();
    void listVersions();
    void writeListTakesIn();
    void writtenMemoIsListed();
    void memoDeletedAfterItsWrite();
};

namespace {

constexpr qint64 dayBefore = 1'766'000'000;

// Sets a file's time of last write, seconds after a fixed moment.
void setWritten(const QString &path, int seconds)
{
    const timespec when {dayBefore + seconds, 0};
    const timespec times[2] = {when, when};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot set the time of %s", qPrintable(path));
}

// The title another version gets when the time is the file's: as the window shows it.
QString versionAt(const QString &title, int seconds, int attempt = 1)
{
    const QString mark
        = QDateTime::fromSecsSinceEpoch(dayBefore + seconds).toString(u"yyyy-MM-dd HH.mm.ss"_s);
    return title + u" ("_s + mark + (attempt > 1 ? u' ' + QString::number(attempt) : QString())
        + u')';
}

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
        restart();
    }
    void restart()
    {
        book = MemoBook(folder.path());
        book.makeMemoFolder();
        book.takeListFile(ListFile::read(book.listFilePath()));
    }
    QStringList listFile() const { return ListFile::read(book.listFilePath()).entries; }
};

// Files put into the memo folder: name and bytes.
using Files = QList<std::pair<QString, QByteArray>>;

} // namespace

void TestMemoFolderTakenIn::unlistedFilesAdoptedOldestFirst()
{
    Started s;
    s.folder.write(u"memo/newer"_s, "n");
    s.folder.write(u"memo/older"_s, "o");
    setWritten(s.folder.memoFile(u"newer"_s), 300);
    setWritten(s.folder.memoFile(u"older"_s), 100);
    // None of these is a memo: a link (to a memo and to nowhere), a fifo, a folder, a file
    // larger than the editor takes, a kill's pending file, services' temporaries.
    QVERIFY(QFile::link(s.folder.memoFile(u"a"_s), s.folder.memoFile(u"link"_s)));
    QVERIFY(QFile::link(u"nowhere"_s, s.folder.memoFile(u"dangling"_s)));
    QVERIFY(::mkfifo(QFile::encodeName(s.folder.memoFile(u"fifo"_s)).constData(), 0600) == 0);
    s.folder.write(u"memo/folder/inside"_s, "i");
    s.folder.write(u"memo/big"_s, "");
    QVERIFY(::truncate(QFile::encodeName(s.folder.memoFile(u"big"_s)).constData(),
                       MemoFolder::memoFileSizeLimit + 1)
            == 0);
    s.folder.write(u"memo/newer.pennroy-Xy12Z9"_s, "half of n");
    s.folder.write(u"memo/.syncthing.newer.tmp"_s, "t");
    s.folder.write(u"memo/.unison.newer.tmp"_s, "t");

    const MemoBook::TakenIn takenIn = s.book.takeInFolder();

    QCOMPARE(takenIn.adopted, (QStringList {u"older"_s, u"newer"_s}));
    QVERIFY(takenIn.copies.isEmpty());
    const QStringList all {u"a"_s, u"b"_s, u"older"_s, u"newer"_s};
    QCOMPARE(s.book.titles(), all);
    QCOMPARE(s.listFile(), all);
    // Taken in once: the next look finds nothing more, and writes nothing.
    const QByteArray written = s.folder.read(u"list"_s);
    s.folder.write(u"list"_s, written);
    QVERIFY(s.book.takeInFolder().adopted.isEmpty());
    s.restart();
    QVERIFY(s.book.takeInFolder().adopted.isEmpty());
    QCOMPARE(s.book.titles(), all);
}

void TestMemoFolderTakenIn::conflictCopies_data()
{
    // Before the look: files put into the memo folder (name and bytes; "@link" makes a link
    // that leads nowhere), written 500 seconds after the fixed moment, and titles listed after
    // a and b. After: the list, a's versions reported, the copies removed, the memo folder.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("alsoListed");
    QTest::addColumn<QStringList>("titlesAfter");
    QTest::addColumn<QStringList>("versionsOfA");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QStringList>("filesAfter");

    const QString named = u"a (2026-12-18 02.01.19)"_s;
    const QString numbered = u"a (2026-12-18 02.01.19 2)"_s;
    const QString fromFile = versionAt(u"a"_s, 500);
    const QString syncthing = u"a.sync-conflict-20261218-020119-ABCDEF1"_s;

    QTest::newRow("time from the name")
        << Files {{syncthing, "their a"}} << QStringList {} << QStringList {u"a"_s, named, u"b"_s}
        << QStringList {named} << 0 << QStringList {u"a"_s, named, u"b"_s};
    QTest::newRow("name with the day alone: the file's time")
        << Files {{u"a (conflict_on_2026-12-18)"_s, "their a"}} << QStringList {}
        << QStringList {u"a"_s, fromFile, u"b"_s} << QStringList {fromFile} << 0
        << QStringList {u"a"_s, fromFile, u"b"_s};
    QTest::newRow("case twin: a title of its own")
        << Files {{u"A"_s, "their a"}} << QStringList {} << QStringList {u"a"_s, fromFile, u"b"_s}
        << QStringList {fromFile} << 0 << QStringList {u"a"_s, fromFile, u"b"_s};
    QTest::newRow("the same bytes as the memo: removed")
        << Files {{u"a (conflicted copy 2026-12-18 020119)"_s, "body of a"}} << QStringList {}
        << QStringList {u"a"_s, u"b"_s} << QStringList {} << 1 << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("the same bytes as a version listed: removed")
        << Files {{named, "their a"}, {u"a (Taro's conflicted copy 2026-12-18)"_s, "their a"}}
        << QStringList {named} << QStringList {u"a"_s, u"b"_s, named} << QStringList {} << 1
        << QStringList {u"a"_s, named, u"b"_s};
    QTest::newRow("title listed: numbered")
        << Files {{named, "an older a"}, {syncthing, "their a"}} << QStringList {named}
        << QStringList {u"a"_s, numbered, u"b"_s, named} << QStringList {numbered} << 0
        << QStringList {u"a"_s, numbered, named, u"b"_s};
    QTest::newRow("a link at the title's name: numbered, the link left")
        << Files {{named, "@link"}, {syncthing, "their a"}} << QStringList {}
        << QStringList {u"a"_s, numbered, u"b"_s} << QStringList {numbered} << 0
        << QStringList {u"a"_s, numbered, u"b"_s};
}

void TestMemoFolderTakenIn::conflictCopies()
{
    QFETCH(Files, files);
    QFETCH(QStringList, alsoListed);
    QFETCH(QStringList, titlesAfter);
    QFETCH(QStringList, versionsOfA);
    QFETCH(int, duplicates);
    QFETCH(QStringList, filesAfter);

    Started s;
    for (const QString &title : alsoListed)
        s.book.append(title);
    if (!alsoListed.isEmpty())
        s.book.writeList();
    for (const auto &[name, bytes] : files) {
        if (bytes == "@link") {
            QVERIFY(QFile::link(u"nowhere"_s, s.folder.memoFile(name)));
            continue;
        }
        s.folder.write(u"memo/"_s + name, bytes);
        setWritten(s.folder.memoFile(name), 500);
    }

    const MemoBook::TakenIn takenIn = s.book.takeInFolder();

    QCOMPARE(s.book.titles(), titlesAfter);
    QCOMPARE(s.listFile(), titlesAfter);
    QVERIFY(takenIn.adopted.isEmpty());
    QStringList versions;
    for (const auto &[memo, version] : takenIn.copies) {
        QCOMPARE(memo, u"a"_s);
        versions.append(version);
    }
    QCOMPARE(versions, versionsOfA);
    QCOMPARE(takenIn.duplicatesRemoved, duplicates);
    QCOMPARE(s.folder.memoFiles(), filesAfter);
    // Each version holds what the service's copy held; a link stays a link.
    for (const QString &version : versionsOfA)
        QCOMPARE(s.folder.read(u"memo/"_s + version), QByteArray("their a"));
    for (const auto &[name, bytes] : files) {
        if (bytes == "@link")
            QVERIFY(QFileInfo(s.folder.memoFile(name)).isSymLink());
    }
}

void TestMemoFolderTakenIn::copyOfAnUnlistedMemo()
{
    // Both the memo and a service's copy of it came from another machine: the memo is taken
    // in at the end, its version right after it.
    Started s;
    s.folder.write(u"memo/c.txt"_s, "c");
    s.folder.write(u"memo/c.sync-conflict-20261218-020119-ABCDEF1.txt"_s, "other c");

    const MemoBook::TakenIn takenIn = s.book.takeInFolder();

    const QString version = u"c.txt (2026-12-18 02.01.19)"_s;
    QCOMPARE(takenIn.adopted, QStringList {u"c.txt"_s});
    QCOMPARE(takenIn.copies, (QList<std::pair<QString, QString>> {{u"c.txt"_s, version}}));
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s, u"c.txt"_s, version}));
    QCOMPARE(s.folder.read(u"memo/"_s + version), QByteArray("other c"));
}

void TestMemoFolderTakenIn::listVersions_data()
{
    // Another machine's list, found as the list file itself or as a service's copy of it
    // beside ours, and the memo files there are after it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("theirList");
    QTest::addColumn<QStringList>("memoFiles");
    QTest::addColumn<QStringList>("titlesAfter");

    const QStringList bc {u"b"_s, u"c"_s};
    for (const QString &name : {u"list"_s, u"list.sync-conflict-20261218-020119-ABCDEF1"_s,
                                u"list (conflict_on_2026-12-18)"_s}) {
        const QByteArray row = name.toUtf8() + ": ";
        QTest::newRow((row + "a title added there").constData())
            << name << QByteArray("a\r\nb\r\nc\r\n") << QStringList {u"a"_s, u"b"_s, u"c"_s}
            << QStringList {u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow((row + "a memo deleted there").constData())
            << name << QByteArray("b\r\n") << QStringList {u"b"_s} << QStringList {u"b"_s};
        QTest::newRow((row + "missing there, its file still here: kept in its place").constData())
            << name << QByteArray("b\r\nc\r\n") << QStringList {u"a"_s, u"b"_s, u"c"_s}
            << QStringList {u"a"_s, u"b"_s, u"c"_s};
    }
}

void TestMemoFolderTakenIn::listVersions()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, theirList);
    QFETCH(QStringList, memoFiles);
    QFETCH(QStringList, titlesAfter);

    Started s;
    QFile::remove(s.folder.memoFile(u"a"_s));
    QFile::remove(s.folder.memoFile(u"b"_s));
    for (const QString &memo : memoFiles)
        s.folder.write(u"memo/"_s + memo, memo.toUtf8());
    s.folder.write(name, theirList);

    s.book.writeList();

    QCOMPARE(s.book.titles(), titlesAfter);
    QCOMPARE(s.listFile(), titlesAfter);
    QVERIFY2(!s.folder.exists(name) || name == u"list"_s, "the list's copy is removed");
    QCOMPARE(s.book.takeUnreported().listMerged, name != u"list"_s);
}

void TestMemoFolderTakenIn::writeListTakesIn()
{
    // A list write takes in what the folder holds beyond the list, and keeps it to be told.
    Started s;
    s.folder.write(u"memo/c"_s, "c");

    s.book.moveMemo(0, 1); // a move writes the list at once

    QCOMPARE(s.listFile(), (QStringList {u"b"_s, u"a"_s, u"c"_s}));
    QCOMPARE(s.book.takeUnreported().adopted, QStringList {u"c"_s});
    QVERIFY(s.book.takeUnreported().isEmpty());
}

void TestMemoFolderTakenIn::writtenMemoIsListed()
{
    // A memo file stands that the list lacks; the user saves a memo of that title.
    Started s;
    s.folder.write(u"memo/c"_s, "their c");
    s.book.opened(u"c"_s, FileStamp::of("their c"));

    s.book.writeMemo(u"c"_s, "my c");
    s.book.writeList();

    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(s.listFile(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
    // Listed as written, not as found.
    QVERIFY(s.book.takeUnreported().adopted.isEmpty());
}

void TestMemoFolderTakenIn::memoDeletedAfterItsWrite()
{
    // Written (the new memo command lists nothing), then deleted before any list write: the
    // write does not bring it back.
    Started s;
    s.book.opened(u"a"_s, FileStamp::of("body of a"));
    s.book.writeMemo(u"a"_s, "my a");

    s.book.deleteMemo(0);

    QCOMPARE(s.book.titles(), QStringList {u"b"_s});
    QCOMPARE(s.listFile(), QStringList {u"b"_s});
}

QTEST_GUILESS_MAIN(TestMemoFolderTakenIn)
#include "tst_memofoldertakenin.moc"
