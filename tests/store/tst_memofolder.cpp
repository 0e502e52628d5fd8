#include "store/MemoFolder.h"
#include "store/StorageLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMemoFolder : public QObject
{
    Q_OBJECT

private slots:
    void locations_data();
    void locations();
    void memoPath_data();
    void memoPath();
};

void TestMemoFolder::locations_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("programDirectory");
    QTest::addColumn<QString>("memoFolder");
    QTest::addColumn<QString>("listFile");

    QTest::newRow("/opt/pennroy/pennroy") << u"/opt/pennroy/pennroy"_s << u"/opt/pennroy"_s
                                          << u"/opt/pennroy/memo"_s << u"/opt/pennroy/list"_s;
    QTest::newRow("in the root → doubled separators")
        << u"/pennroy"_s << u"/"_s << u"//memo"_s << u"//list"_s;
    QTest::newRow("spaces and kana kept as they are")
        << u"/home/a b/メモ帳/pennroy"_s << u"/home/a b/メモ帳"_s << u"/home/a b/メモ帳/memo"_s
        << u"/home/a b/メモ帳/list"_s;
}

void TestMemoFolder::locations()
{
    QFETCH(QString, executable);
    QFETCH(QString, programDirectory);
    QFETCH(QString, memoFolder);
    QFETCH(QString, listFile);

    QCOMPARE(StorageLocations::programDirectory(executable), programDirectory);
    QCOMPARE(StorageLocations::memoFolder(programDirectory), memoFolder);
    QCOMPARE(StorageLocations::listFile(programDirectory), listFile);
}

// The memo folder holds the files Memo, note, NOTE, Note2, note2x, abc, kept, kept., the
// directory Dir, a link Alias to Memo and a dangling link Gone.
void TestMemoFolder::memoPath_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");

    QTest::newRow("Memo, exact") << u"Memo"_s << u"Memo"_s << true;
    QTest::newRow("memo → Memo") << u"memo"_s << u"Memo"_s << true;
    QTest::newRow("MEMO → Memo") << u"MEMO"_s << u"Memo"_s << true;
    QTest::newRow("note, exact, over NOTE") << u"note"_s << u"note"_s << true;
    QTest::newRow("NOTE, exact, over note") << u"NOTE"_s << u"NOTE"_s << true;
    QTest::newRow("Note → NOTE, the least of NOTE and note") << u"Note"_s << u"NOTE"_s << true;
    QTest::newRow("note2 → Note2, not note2x") << u"note2"_s << u"Note2"_s << true;
    QTest::newRow("other → other, no file") << u"other"_s << u"other"_s << false;
    QTest::newRow("dir → the directory Dir, no file") << u"dir"_s << u"Dir"_s << false;
    QTest::newRow("alias → the link Alias") << u"alias"_s << u"Alias"_s << true;
    QTest::newRow("gone → the dangling link Gone, no file") << u"gone"_s << u"Gone"_s << false;
    QTest::newRow("no characters → the folder, no file") << QString() << QString() << false;
    QTest::newRow(".. → the program directory, no file") << u".."_s << u".."_s << false;
    // A folder made on the system that drops the dots and spaces a file name ends in.
    QTest::newRow("abc. → abc") << u"abc."_s << u"abc"_s << true;
    QTest::newRow("abc with two spaces → abc") << u"abc  "_s << u"abc"_s << true;
    QTest::newRow("abc. . → abc") << u"abc. ."_s << u"abc"_s << true;
    QTest::newRow("ABC. → abc, but for letter case") << u"ABC."_s << u"abc"_s << true;
    QTest::newRow("note. → note, exact, over NOTE") << u"note."_s << u"note"_s << true;
    QTest::newRow("Note. → NOTE, the least of NOTE and note") << u"Note."_s << u"NOTE"_s << true;
    QTest::newRow("kept. → kept., its own name over kept") << u"kept."_s << u"kept."_s << true;
    QTest::newRow("KEPT. → kept., letter case over the dropped dot")
        << u"KEPT."_s << u"kept."_s << true;
    QTest::newRow("dir. → dir., no file: a directory is no memo")
        << u"dir."_s << u"dir."_s << false;
    QTest::newRow("... → the memo folder's ..., no file") << u"..."_s << u"..."_s << false;
    QTest::newRow("a.bc → a.bc, no file: only the end is dropped")
        << u"a.bc"_s << u"a.bc"_s << false;
}

void TestMemoFolder::memoPath()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString folder = StorageLocations::memoFolder(tmp.path());
    QVERIFY(QDir().mkdir(folder));
    for (const QString &file : {u"Memo"_s, u"note"_s, u"NOTE"_s, u"Note2"_s, u"note2x"_s, u"abc"_s,
                                u"kept"_s, u"kept."_s}) {
        QFile memo(folder + u'/' + file);
        QVERIFY(memo.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder).mkdir(u"Dir"_s));
    QVERIFY(QFile::link(folder + u"/Memo"_s, folder + u"/Alias"_s));
    QVERIFY(QFile::link(folder + u"/nowhere"_s, folder + u"/Gone"_s));

    QCOMPARE(MemoFolder::memoPath(folder, title), folder + u'/' + name);
    QCOMPARE(MemoFolder::memoFileExists(folder, title), exists);
}

QTEST_MAIN(TestMemoFolder)
#include "tst_memofolder.moc"
