#include "book/MemoFolderWatcher.h"
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The watcher on a real folder: what another program does there is told, once per burst, and
// the watch lasts through files and folders replaced.
class TestMemoFolderWatcher : public QObject
{
    Q_OBJECT

private slots:
    void toldOnce_data();
    void toldOnce();
    void burstToldOnce();
    void memoFolderMadeAgain();
    void replacedThenWrittenInPlace_data();
    void replacedThenWrittenInPlace();
};

namespace {

constexpr auto quiet = 100ms;

using Change = std::function<void(const ProgramFolder &)>;

// The file's bytes rewritten where it stands, as an editor may save.
void rewriteInPlace(const ProgramFolder &folder, const QString &relative, const QByteArray &bytes)
{
    QFile file(folder.path() + u'/' + relative);
    if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size())
        qFatal("cannot rewrite %s", qPrintable(relative));
}

// The folder with a list and the memos a and b.
const ProgramFolder &filled(const ProgramFolder &folder)
{
    folder.write(u"list"_s, "a\r\nb\r\n");
    folder.write(u"memo/a"_s, "body of a");
    folder.write(u"memo/b"_s, "body of b");
    return folder;
}

// That folder watched, with a short quiet period, and what the watcher tells.
struct Watched
{
    Watched()
        : watcher(filled(folder).path())
    {
        watcher.setQuietPeriod(quiet);
    }
    // The editor now holds the memo of that title, as the memo book tells the watcher.
    void open(const QString &title)
    {
        const QByteArray body = "body of " + title.toUtf8();
        watcher.openedSaved({title, FileStamp::of(body), false}, body);
    }

    ProgramFolder folder;
    MemoFolderWatcher watcher;
    QSignalSpy spy {&watcher, &MemoFolderWatcher::changed};
};

// Waits for the spy's signals to reach count, then as long again as a quiet period takes
// twice: none may follow.
bool toldExactly(QSignalSpy &spy, int count)
{
    if (!QTest::qWaitFor([&] { return spy.size() >= count; }, 5000))
        return false;
    QTest::qWait(int(2 * quiet.count()));
    return spy.size() == count;
}

} // namespace

Q_DECLARE_METATYPE(Change)

void TestMemoFolderWatcher::toldOnce_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("memo replaced")
        << Change([](const ProgramFolder &folder) { folder.replace(u"memo/a"_s, "their a"); });
    QTest::newRow("memo added") << Change(
        [](const ProgramFolder &folder) { folder.replace(u"memo/c"_s, "their c"); });
    QTest::newRow("memo deleted") << Change(
        [](const ProgramFolder &folder) { QFile::remove(folder.memoFile(u"b"_s)); });
    QTest::newRow("list replaced")
        << Change([](const ProgramFolder &folder) { folder.replace(u"list"_s, "b\r\na\r\n"); });
    QTest::newRow("list rewritten in place") << Change(
        [](const ProgramFolder &folder) { rewriteInPlace(folder, u"list"_s, "b\r\na\r\n"); });
    QTest::newRow("open memo rewritten in place") << Change(
        [](const ProgramFolder &folder) { rewriteInPlace(folder, u"memo/a"_s, "their a"); });
}

void TestMemoFolderWatcher::toldOnce()
{
    QFETCH(Change, change);
    Watched s;
    QVERIFY(s.folder.isValid());
    s.open(u"a"_s);

    change(s.folder);

    QVERIFY(toldExactly(s.spy, 1));
}

void TestMemoFolderWatcher::burstToldOnce()
{
    // A service bringing many files in at once: one look, after the last of them.
    Watched s;
    QVERIFY(s.folder.isValid());
    // Long beside the gaps between the files, however late a busy machine runs the test.
    constexpr auto burstQuiet = 4 * quiet;
    s.watcher.setQuietPeriod(burstQuiet);

    for (int n = 0; n < 8; ++n) {
        s.folder.replace(u"memo/m"_s + QString::number(n), "their memo");
        QTest::qWait(int(burstQuiet.count() / 8));
    }
    QCOMPARE(s.spy.size(), 0);

    QVERIFY(toldExactly(s.spy, 1));
}

void TestMemoFolderWatcher::memoFolderMadeAgain()
{
    // The memo folder deleted and made anew (a service restoring it): its changes are still
    // told.
    Watched s;
    QVERIFY(s.folder.isValid());

    QVERIFY(QDir(s.folder.memoFolder()).removeRecursively());
    QVERIFY(toldExactly(s.spy, 1));
    QVERIFY(QDir().mkdir(s.folder.memoFolder()));
    QVERIFY(toldExactly(s.spy, 2));

    s.folder.replace(u"memo/a"_s, "their a");
    QVERIFY(toldExactly(s.spy, 3));
}

void TestMemoFolderWatcher::replacedThenWrittenInPlace_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("list") << u"list"_s;
    QTest::newRow("open memo") << u"memo/b"_s;
}

void TestMemoFolderWatcher::replacedThenWrittenInPlace()
{
    // A file replaced by a rename is a new file: a writer that then rewrites it in place,
    // which changes no folder, is still told.
    QFETCH(QString, file);
    Watched s;
    QVERIFY(s.folder.isValid());
    // Another memo opened first: the watch follows the editor.
    s.open(u"a"_s);
    s.open(u"b"_s);

    s.folder.replace(file, "b\r\na\r\n");
    QVERIFY(toldExactly(s.spy, 1));
    rewriteInPlace(s.folder, file, "a\r\nb\r\n");
    QVERIFY(toldExactly(s.spy, 2));
}

QTEST_GUILESS_MAIN(TestMemoFolderWatcher)
#include "tst_memofolderwatcher.moc"
