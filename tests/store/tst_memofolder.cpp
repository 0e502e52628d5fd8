#include "platform/files/PlatformError.h"
#include "store/MemoFolder.h"
#include "store/StorageLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestMemoFolder : public QObject
{
    Q_OBJECT

private slots:
    void locations_data();
    void locations();
    void memoPath_data();
    void memoPath();
    void readMemo_data();
    void readMemo();
    void readStopsAtTheSizeLimit();
    void foldersOthersCanPlant_data();
    void foldersOthersCanPlant();
};

namespace {

const QString notFound = u"指定されたファイルが見つかりません。"_s;
const QString denied = u"アクセスが拒否されました。"_s;

QString openError(const QString &path, const QString &reason)
{
    return u"ファイル "_s + path + u" は開けません。 "_s + reason + u" "_s;
}

// The bytes of the title's memo in the program folder, or the message of the error thrown.
QString readOutcome(const QString &programFolder, const QString &title)
{
    try {
        return QString::fromLatin1(
            MemoFolder::readMemo(StorageLocations::openMemoFolder(programFolder), title));
    } catch (const PlatformError &error) {
        return error.message();
    }
}

} // namespace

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
    // A link is never a memo of another name; at its own name it is a file that can't be opened.
    QTest::newRow("alias → alias, no file: not the link Alias")
        << u"alias"_s << u"alias"_s << false;
    QTest::newRow("gone → gone, no file: not the dangling link Gone")
        << u"gone"_s << u"gone"_s << false;
    QTest::newRow("Alias → the link itself") << u"Alias"_s << u"Alias"_s << true;
    QTest::newRow("Gone → the dangling link itself") << u"Gone"_s << u"Gone"_s << true;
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

    const FolderHandle memoFolder = StorageLocations::openMemoFolder(tmp.path());
    QCOMPARE(MemoFolder::memoName(memoFolder, title), name);
    QCOMPARE(memoFolder.pathOf(name), folder + u'/' + name);
    QCOMPARE(MemoFolder::memoFileExists(memoFolder, title), exists);
}

// Others can write the memo folder and the list: a title from the list may hold a path, and a
// name in the folder may be a link or no file at all. Only a regular file of the folder, named
// by a title that can name one, is read.
void TestMemoFolder::readMemo_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown"); // the bytes read, or the error's reason

    QTest::newRow("a memo → its bytes") << u"memo"_s << u"memo's own"_s;
    QTest::newRow("link to a file outside → refused") << u"link"_s << denied;
    QTest::newRow("dangling link → refused") << u"dangling"_s << denied;
    QTest::newRow("link to /dev/zero → refused") << u"zero"_s << denied;
    QTest::newRow("fifo → refused, without waiting for a writer") << u"fifo"_s << denied;
    QTest::newRow("folder → refused") << u"folder"_s << denied;
    QTest::newRow("../outside → not found, nothing read") << u"../outside"_s << notFound;
    QTest::newRow("absolute path → not found") << u"/outside"_s << notFound;
    QTest::newRow("a title with a backslash → not found") << u"a\\b"_s << notFound;
    QTest::newRow(". → not found") << u"."_s << notFound;
    QTest::newRow(".. → not found") << u".."_s << notFound;
    QTest::newRow("no characters → the folder itself, refused") << QString() << denied;
}

void TestMemoFolder::readMemo()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString folder = StorageLocations::memoFolder(tmp.path());
    QVERIFY(QDir().mkdir(folder));
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(put(folder + u"/memo"_s, "memo's own"));
    QVERIFY(put(tmp.path() + u"/outside"_s, "secret"));
    QVERIFY(QFile::link(tmp.path() + u"/outside"_s, folder + u"/link"_s));
    QVERIFY(QFile::link(tmp.path() + u"/nowhere"_s, folder + u"/dangling"_s));
    QVERIFY(QFile::link(u"/dev/zero"_s, folder + u"/zero"_s));
    QVERIFY(::mkfifo(QFile::encodeName(folder + u"/fifo"_s).constData(), 0600) == 0);
    QVERIFY(QDir(folder).mkdir(u"folder"_s));
    QVERIFY(put(folder + u"/a\\b"_s, "a file of that very name"));

    const QString path = folder + u'/' + title;
    const QString expected = shown == notFound || shown == denied ? openError(path, shown) : shown;
    QCOMPARE(readOutcome(tmp.path(), title), expected);
}

// Whatever size the file claims and however far it goes: a sparse file longer than any memo
// is refused before a byte is read.
void TestMemoFolder::readStopsAtTheSizeLimit()
{
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    QVERIFY(QDir(tmp.path()).mkdir(u"memo"_s));
    QFile huge(tmp.filePath(u"memo/huge"_s));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(MemoFolder::memoFileSizeLimit + 1));
    huge.close();

    QCOMPARE(readOutcome(tmp.path(), u"huge"_s), u"ストリームからの読み込みに失敗しました"_s);
}

// The memo folder and the program folder are the user's own, reached through no link at
// their own names: what someone else put there is read as no memo folder at all. The folders
// on the way to the program folder are the user's choice, links included.
void TestMemoFolder::foldersOthersCanPlant_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("readable");

    QTest::newRow("memo: a link to a folder outside") << u"memo link"_s << false;
    QTest::newRow("memo: a dangling link") << u"memo dangling"_s << false;
    QTest::newRow("memo: someone else's folder") << u"memo foreign"_s << false;
    QTest::newRow("the program folder: a link") << u"program link"_s << false;
    QTest::newRow("the program folder: someone else's") << u"program foreign"_s << false;
    QTest::newRow("a link on the way to the program folder: followed") << u"way link"_s << true;
}

void TestMemoFolder::foldersOthersCanPlant()
{
    QFETCH(QString, plant);
    QFETCH(bool, readable);
    const struct passwd *nobody = ::getpwnam("nobody");
    if (plant.endsWith(u" foreign"_s) && (::geteuid() != 0 || !nobody))
        QSKIP("giving a folder to another user needs root and the user nobody");
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // The user's files outside, and the program folder the user chose.
    QVERIFY(QDir(tmp.path()).mkpath(u"outside/memo"_s));
    QVERIFY(put(tmp.filePath(u"outside/memo/a"_s), "outside"));
    QVERIFY(QDir(tmp.path()).mkpath(u"real/program/memo"_s));
    QVERIFY(put(tmp.filePath(u"real/program/memo/a"_s), "memo a"));
    QString program = tmp.filePath(u"real/program"_s);
    const auto link = [&](const QString &target, const QString &at) {
        return QDir(at).removeRecursively() && QFile::link(target, at);
    };
    const auto giveAway = [&](const QString &at) {
        return ::chown(QFile::encodeName(at).constData(), nobody->pw_uid, gid_t(-1)) == 0;
    };
    if (plant == u"memo link"_s)
        QVERIFY(link(tmp.filePath(u"outside/memo"_s), program + u"/memo"_s));
    else if (plant == u"memo dangling"_s)
        QVERIFY(link(tmp.filePath(u"nowhere"_s), program + u"/memo"_s));
    else if (plant == u"memo foreign"_s)
        QVERIFY(giveAway(program + u"/memo"_s));
    else if (plant == u"program foreign"_s)
        QVERIFY(giveAway(program));
    else if (plant == u"program link"_s)
        QVERIFY(QFile::link(tmp.filePath(u"outside"_s), program = tmp.filePath(u"program"_s)));
    else if (plant == u"way link"_s)
        QVERIFY(QFile::link(tmp.filePath(u"real"_s), tmp.filePath(u"way"_s)));
    if (plant == u"way link"_s)
        program = tmp.filePath(u"way/program"_s);

    const FolderHandle memoFolder = StorageLocations::openMemoFolder(program);
    QCOMPARE(memoFolder.isOpen(), readable);
    QCOMPARE(memoFolder.path(), program + u"/memo"_s);
    QCOMPARE(MemoFolder::memoFileExists(memoFolder, u"a"_s), readable);
    QCOMPARE(readOutcome(program, u"a"_s),
             readable ? u"memo a"_s : openError(program + u"/memo/a"_s, denied));
}

QTEST_MAIN(TestMemoFolder)
#include "tst_memofolder.moc"
