#include "store/MemoFolder.h"
#include "store/MemoFolderScan.h"
#include "store/StorageLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The memo folder listed once: the same memo file for a title as the folder's own lookup, and
// the files no title opens that can be memos.
class TestMemoFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void memoNameAsTheLookup_data();
    void memoNameAsTheLookup();
    void unlistedFiles_data();
    void unlistedFiles();
};

namespace {

// Makes each entry in the memo folder: "name" a file, "name/" a folder, "name>target" a link.
void make(const QString &memoFolder, const QStringList &entries)
{
    QVERIFY(QDir().mkpath(memoFolder));
    for (const QString &entry : entries) {
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir(memoFolder).mkdir(entry.chopped(1)));
        } else if (const qsizetype arrow = entry.indexOf(u'>'); arrow > 0) {
            QVERIFY(QFile::link(entry.mid(arrow + 1), memoFolder + u'/' + entry.left(arrow)));
        } else {
            QFile file(memoFolder + u'/' + entry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry.toUtf8());
        }
    }
}

// Sets a file's time of last write, seconds after an hour of the day before.
void setWritten(const QString &path, int seconds)
{
    const timespec when {1'766'000'000 + seconds, 0};
    const timespec times[2] = {when, when};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
            == 0);
}

} // namespace

void TestMemoFolderScan::memoNameAsTheLookup_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("title");

    QTest::newRow("exact") << QStringList {u"a"_s, u"A"_s} << u"a"_s;
    QTest::newRow("letter case") << QStringList {u"Memo"_s} << u"memo"_s;
    QTest::newRow("least of two in letter case") << QStringList {u"mEmo"_s, u"MEMO"_s} << u"memo"_s;
    QTest::newRow("a folder in letter case") << QStringList {u"Memo/"_s} << u"memo"_s;
    QTest::newRow("a link in letter case is no memo") << QStringList {u"Memo>x"_s} << u"memo"_s;
    QTest::newRow("a dangling link at the exact name") << QStringList {u"memo>x"_s} << u"memo"_s;
    QTest::newRow("trailing dots dropped") << QStringList {u"memo"_s} << u"memo.."_s;
    QTest::newRow("trailing space dropped, letter case") << QStringList {u"MEMO"_s} << u"memo "_s;
    QTest::newRow("trailing dot, exact before letter case")
        << QStringList {u"MEMO"_s, u"memo"_s} << u"memo."_s;
    QTest::newRow("trailing dot, a folder stands for nothing")
        << QStringList {u"memo/"_s} << u"memo."_s;
    QTest::newRow("nothing there") << QStringList {u"b"_s} << u"a"_s;
    QTest::newRow("Japanese, full-width letters in case")
        << QStringList {u"ＭＥＭＯ"_s} << u"ｍｅｍｏ"_s;
}

void TestMemoFolderScan::memoNameAsTheLookup()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, title);

    QTemporaryDir dir;
    const QString memoFolder = dir.filePath(u"memo"_s);
    make(memoFolder, entries);
    const FolderHandle folder = StorageLocations::openMemoFolder(dir.path());

    const MemoFolderScan scan(folder);
    QCOMPARE(scan.memoName(title), MemoFolder::memoName(folder, title));
    QCOMPARE(scan.memoFileExists(title), MemoFolder::memoFileExists(folder, title));
}

void TestMemoFolderScan::unlistedFiles_data()
{
    QTest::addColumn<int>("others");

    QTest::newRow("a few files") << 0;
    // Unlisted memos written last, as many temporaries beside them: the files are asked after
    // in several batches at once.
    QTest::newRow("thousands of files") << 3000;
}

void TestMemoFolderScan::unlistedFiles()
{
    QFETCH(int, others);
    QTemporaryDir dir;
    const QString memoFolder = dir.filePath(u"memo"_s);
    // Listed: a, and b through its file's other letter case. The rest no title opens.
    make(memoFolder,
         {u"a"_s, u"B"_s, u"new"_s, u"older"_s, u"same time 2"_s, u"same time 1"_s, u"link>a"_s,
          u"dangling>nowhere"_s, u"folder/"_s, u"new.pennroy-Ab3xQ9"_s, u".syncthing.new.tmp"_s,
          u"~syncthing~new.tmp"_s, u".unison.new.tmp"_s, u"a?b"_s, u"big"_s});
    QVERIFY(::mkfifo(QFile::encodeName(memoFolder + u"/fifo"_s).constData(), 0600) == 0);
    // Larger than a memo may be: a sparse file costs no disk.
    QVERIFY(::truncate(QFile::encodeName(memoFolder + u"/big"_s).constData(),
                       MemoFolder::memoFileSizeLimit + 1)
            == 0);
    setWritten(memoFolder + u"/new"_s, 300);
    setWritten(memoFolder + u"/older"_s, 100);
    setWritten(memoFolder + u"/same time 2"_s, 200);
    setWritten(memoFolder + u"/same time 1"_s, 200);
    QStringList expected {u"older"_s, u"same time 1"_s, u"same time 2"_s, u"new"_s};
    for (int i = 0; i < others; ++i) {
        const QString memo = u"other %1"_s.arg(i, 4, 10, QChar(u'0'));
        make(memoFolder, {memo, memo + u".pennroy-Ab3xQ9"_s});
        setWritten(memoFolder + u'/' + memo, 400);
        expected.append(memo);
    }
    const FolderHandle folder = StorageLocations::openMemoFolder(dir.path());

    const QList<MemoFolderScan::Unlisted> unlisted
        = MemoFolderScan(folder).unlisted(folder, {u"a"_s, u"b"_s, u"gone"_s, u"a/../x"_s});

    QStringList names;
    for (const MemoFolderScan::Unlisted &file : unlisted)
        names.append(file.name);
    QCOMPARE(names, expected);
    QCOMPARE(unlisted.constFirst().modifiedMs, (1'766'000'000LL + 100) * 1000);
}

QTEST_GUILESS_MAIN(TestMemoFolderScan)
#include "tst_memofolderscan.moc"
