// The start-up reads done ahead on a thread of their own answer exactly as reading the files
// when asked would, failures included, and fall back to reading when asked for anything the
// thread did not read.

#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/richedit/RichEdit.h"
#include "store/ListFile.h"
#include "tests/support/ProgramFolder.h"
#include "ui/main/StartUpReader.h"

#include <QTest>
#include <QTextDocument>
#include <QThread>

#include <functional>

using namespace Qt::StringLiterals;

class TestStartUpReader : public QObject
{
    Q_OBJECT

private slots:
    void readsAheadWhatTheStartReads();
    void failuresAreTheReadsOwn_data();
    void failuresAreTheReadsOwn();
    void readsWhatTheThreadDidNot();
};

namespace {

const QByteArray memoBytes = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 "
                             "Tahoma;}}\\pard\\f0\\fs20 \\'82\\'a0 one\\par}";

QString memoText(const MemoDocument &memo)
{
    return memo.document->toPlainText();
}

// The message of the PlatformError the call throws; empty when it throws none.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

} // namespace

void TestStartUpReader::readsAheadWhatTheStartReads()
{
    const ProgramFolder folder;
    folder.write(u"list"_s, "\x82\xa0\r\nbeta\r\n");
    folder.write(u"memo/\u3042"_s, memoBytes);

    StartUpReader reader(folder.path());
    const ListFile::Content list = reader.list(folder.path());
    QCOMPARE(list.entries, (QStringList {u"\u3042"_s, u"beta"_s}));
    QCOMPARE(list.encoding, TextEncoding::Ansi);
    const MemoDocument memo = reader.memo(folder.path(), u"\u3042"_s);
    QCOMPARE(memoText(memo), u"\u3042 one"_s);
    // Built on the thread, handed over to the one that asked.
    QCOMPARE(memo.document->thread(), QThread::currentThread());
    QVERIFY(!memo.document->isUndoAvailable());
}

void TestStartUpReader::failuresAreTheReadsOwn_data()
{
    QTest::addColumn<bool>("listIsFolder");
    QTest::newRow("list file is a folder") << true;
    QTest::newRow("first memo missing") << false;
}

void TestStartUpReader::failuresAreTheReadsOwn()
{
    QFETCH(bool, listIsFolder);
    const ProgramFolder folder;
    if (listIsFolder)
        FileSystem::createDirectories(folder.listFile());
    else
        folder.write(u"list"_s, "alpha\r\n");
    FileSystem::createDirectories(folder.memoFolder());

    StartUpReader reader(folder.path());
    const QString listFailure = failureOf([&] { reader.list(folder.path()); });
    QCOMPARE(listFailure, failureOf([&] { ListFile::read(folder.listFile()); }));
    const QString memo = folder.memoFile(u"alpha"_s);
    const QString memoFailure = failureOf([&] { reader.memo(folder.path(), u"alpha"_s); });
    QCOMPARE(memoFailure, failureOf([&] { FileSystem::readWholeFile(memo); }));
    QCOMPARE(listIsFolder, !listFailure.isEmpty());
    QVERIFY(!memoFailure.isEmpty());
}

void TestStartUpReader::readsWhatTheThreadDidNot()
{
    // No memo folder when the thread looked; every answer given once.
    const ProgramFolder folder;
    folder.write(u"list"_s, "alpha\r\n");
    StartUpReader reader(folder.path());
    QCOMPARE(reader.list(folder.path()).entries, QStringList {u"alpha"_s});

    folder.write(u"list"_s, "beta\r\n");
    folder.write(u"memo/alpha"_s, memoBytes);
    folder.write(u"memo/beta"_s, "plain");
    QCOMPARE(reader.list(folder.path()).entries, QStringList {u"beta"_s});
    QCOMPARE(memoText(reader.memo(folder.path(), u"alpha"_s)), u"\u3042 one"_s);
    QCOMPARE(memoText(reader.memo(folder.path(), u"beta"_s)), u"plain"_s);

    // A memo the thread read, asked for after the reads were finished, is read again.
    StartUpReader finished(folder.path());
    folder.write(u"memo/beta"_s, "changed");
    finished.finish();
    QCOMPARE(memoText(finished.memo(folder.path(), u"beta"_s)), u"changed"_s);
}

QTEST_MAIN(TestStartUpReader)
#include "tst_startupreader.moc"
