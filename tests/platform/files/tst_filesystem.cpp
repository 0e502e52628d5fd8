/*
 * Tests FileSystem's whole-file reads and writes, new-file creation, renames, existence checks,
 * folder creation and reason texts, and FolderHandle's opening of the user's own folders, all on
 * real files in temporary folders. Each failure is caught by runOutcome as the PlatformError's
 * message. It is compared with the file-open or file-creation message built here from the full
 * path and a reason, and snapshot shows the folder's entries unchanged afterwards. Cases that need
 * another user or another file system run again in a child of the same binary: asNobody as the
 * user nobody through AsNobody, noUnnamedFiles with the NoUnnamedFiles library preloaded. Each
 * child reports a single "@@" line that the parent compares.
 */
#include "platform/files/FileSystem.h"
#include "platform/files/FolderHandle.h"
#include "platform/files/PlatformError.h"
#include "tests/platform/files/AsNobody.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Umask.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The tests keep their own copies of the texts so that a slip in the program's is caught.
const QString notFound = u"指定されたファイルが見つかりません。"_s;
const QString pathNotFound = u"指定されたパスが見つかりません。"_s;
const QString denied = u"アクセスが拒否されました。"_s;
const QString streamWriteFailed = u"ストリームへの書き込みに失敗しました"_s;

// The path stands unquoted, and the message ends in a space after the reason. Both must match the
// program's text exactly.
QString openError(const QString &path, const QString &reason)
{
    return u"ファイル "_s + path + u" は開けません。 "_s + reason + u" "_s;
}

// Unlike openError, the path is quoted and the reason follows directly, with no space at either
// end.
QString createError(const QString &path, const QString &reason)
{
    return u"ファイル \""_s + path + u"\" を作成できません。"_s + reason;
}

// A failed QVERIFY or QCOMPARE here returns from put only. The failure is recorded, but the
// calling test runs on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file compares as this marker, so a test can require that a file was
    // never created.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every entry below the folder with its content, to show that a failure changed nothing.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by bare name, one level deep: a subfolder shows as "<dir>", and changes inside it are
    // not seen.
    QMap<QString, QByteArray> entries;
    const QDir root(folder);
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &info : root.entryInfoList(filters)) {
        entries.insert(info.fileName(),
                       info.isDir() ? QByteArray("<dir>") : contentOf(info.filePath()));
    }
    return entries;
}

// "ok" when the step returns; otherwise the PlatformError's message. Any other exception passes
// through to the test.
QString runOutcome(const std::function<void()> &step)
{
    try {
        step();
        return u"ok"_s;
    } catch (const PlatformError &error) {
        return error.message();
    }
}

mode_t modeOf(const QString &path)
{
    // If stat fails the struct stays zeroed, so a missing file reads as mode 0.
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

// QTest runs slots in declaration order, so renameNew runs first, although it is defined last.
class TestFileSystem : public QObject
{
    Q_OBJECT

private slots:
    void renameNew_data();
    void renameNew();
    void readWholeFile_data();
    void readWholeFile();
    void writeWholeFile_data();
    void writeWholeFile();
    void symbolicLinkReplacedNotWrittenThrough_data();
    void symbolicLinkReplacedNotWrittenThrough();
    void newFileOnlyWhereNothingStands_data();
    void newFileOnlyWhereNothingStands();
    void noUnnamedFiles();
    void readRefusingLinks_data();
    void readRefusingLinks();
    void creationFailure_data();
    void creationFailure();
    void fullDisk_data();
    void fullDisk();
    void asNobody_data();
    void asNobody();
    void fileAndDirectoryTests_data();
    void fileAndDirectoryTests();
    void createAndDelete();
    void createdFoldersArePrivate_data();
    void createdFoldersArePrivate();
    void reasonText_data();
    void reasonText();
    void ownFolder_data();
    void ownFolder();
    void handleKeepsItsFolder_data();
    void handleKeepsItsFolder();
};

// The fixture holds the file "f" with the row's bytes and the directory "d".
void TestFileSystem::readWholeFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    // Each byte is i × 7 mod 251, so the values run through 0 to 250, NULs included. For example,
    // i = 36 gives 252 mod 251 = 1.
    QByteArray large(200000, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 % 251);
    QTest::newRow("200 000 bytes, NULs included → every byte") << large << u"f"_s << QString();
    QTest::newRow("empty file → no bytes") << QByteArray() << u"f"_s << QString();
    // The fixture always writes "f" with the row's content. Here the name read is another, so the
    // content is never compared.
    QTest::newRow("no such file → not found") << QByteArray("x") << u"missing"_s << notFound;
    QTest::newRow("no such folder → path not found")
        << QByteArray("x") << u"nofolder/f"_s << pathNotFound;
    QTest::newRow("a file used as folder → path not found")
        << QByteArray("x") << u"f/x"_s << pathNotFound;
    QTest::newRow("a directory → access denied") << QByteArray("x") << u"d"_s << denied;
}

void TestFileSystem::readWholeFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    put(tmp.filePath(u"f"_s), content);
    QVERIFY(QDir(tmp.path()).mkdir(u"d"_s));
    const QString path = tmp.path() + u'/' + name;

    QByteArray bytes;
    const QString outcome = runOutcome([&] { bytes = FileSystem::readWholeFile(path); });
    // An empty reason means success is expected. Otherwise the message must name the full path
    // with that reason.
    if (reason.isEmpty()) {
        QCOMPARE(outcome, u"ok"_s);
        QCOMPARE(bytes, content);
    } else {
        QCOMPARE(outcome, openError(path, reason));
    }
}

void TestFileSystem::writeWholeFile_data()
{
    QTest::addColumn<bool>("existing");
    // The same column sets the existing file's mode and is the mode required afterwards; for new
    // files it is 0600.
    QTest::addColumn<int>("mode"); // the existing file's, and what it has afterwards
    QTest::addColumn<int>("umask");
    QTest::addColumn<QByteArray>("bytes");

    // A new file is 0600 under every umask, 000 and 077 alike, so the program sets the mode
    // itself.
    QTest::newRow("new file, umask 022 → 0600") << false << 0600 << 022 << QByteArray("new\r\n");
    QTest::newRow("new file, umask 000 → 0600") << false << 0600 << 000 << QByteArray("new");
    QTest::newRow("new file, umask 077 → 0600") << false << 0600 << 077 << QByteArray("new");
    QTest::newRow("new empty file, umask 000 → 0600") << false << 0600 << 000 << QByteArray();
    QTest::newRow("0640 file → replaced, still 0640") << true << 0640 << 022 << QByteArray("new");
    QTest::newRow("0755 file → replaced, still 0755") << true << 0755 << 022 << QByteArray("new");
    // An existing file keeps its own mode even where the umask would narrow it.
    QTest::newRow("0644 file, umask 077 → still 0644") << true << 0644 << 077 << QByteArray("new");
    QTest::newRow("0666 file, umask 077 → still 0666") << true << 0666 << 077 << QByteArray("new");
    QTest::newRow("0444 file, written by root → replaced, still 0444")
        << true << 0444 << 022 << QByteArray("new");
    QTest::newRow("no bytes → empty file") << true << 0644 << 022 << QByteArray();
    QTest::newRow("100 000 bytes") << true << 0644 << 022 << QByteArray(100000, 'z');
}

void TestFileSystem::writeWholeFile()
{
    QFETCH(bool, existing);
    QFETCH(int, mode);
    QFETCH(int, umask);
    QFETCH(QByteArray, bytes);
    // Replacing a 0444 file succeeds only for root; other users skip the row.
    if (mode == 0444 && ::geteuid() != 0)
        QSKIP("only root may replace a read-only file");
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    if (existing) {
        put(path, "old content");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    }

    QString outcome;
    {
        // The umask applies only inside this block, around the write.
        const Umask scope {mode_t(umask)};
        outcome = runOutcome([&] { FileSystem::writeWholeFile(path, bytes); });
    }
    QCOMPARE(outcome, u"ok"_s);
    QCOMPARE(contentOf(path), bytes);
    QCOMPARE(modeOf(path), mode_t(mode));
    // Only "list" remains: no temporary or backup name is left beside it.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {u"list"_s});
}

// A name in a folder that others can write may be a link someone put there, to a file of the
// user's anywhere. The write replaces the link itself and leaves whatever it led to alone.
void TestFileSystem::symbolicLinkReplacedNotWrittenThrough_data()
{
    QTest::addColumn<bool>("dangling");

    QTest::newRow("link to a file of the user's") << false;
    QTest::newRow("dangling link: nothing made where it leads") << true;
}

void TestFileSystem::symbolicLinkReplacedNotWrittenThrough()
{
    QFETCH(bool, dangling);
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    QVERIFY2(tmp.isValid() && elsewhere.isValid(), qPrintable(tmp.errorString()));
    const QString target = elsewhere.filePath(u"authorized_keys"_s);
    const QString link = tmp.filePath(u"a"_s);
    if (!dangling)
        put(target, "the user's own");
    QVERIFY(QFile::link(target, link));
    // The linked-to folder is snapshotted before the write, to show afterwards that it was left
    // alone.
    const auto before = snapshot(elsewhere.path());

    QCOMPARE(runOutcome([&] { FileSystem::writeWholeFile(link, "memo"); }), u"ok"_s);

    // The target is unchanged and, for a dangling link, was not created.
    QCOMPARE(snapshot(elsewhere.path()), before);
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(contentOf(link), QByteArray("memo"));
    // The link has become a regular 0600 file holding the new bytes.
    QCOMPARE(modeOf(link), mode_t(0600));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {u"a"_s});
}

// A copy of a predictable name is made only where nothing stands: not over a file, not
// through a link someone put at that name, dangling or not.
void TestFileSystem::newFileOnlyWhereNothingStands_data()
{
    QTest::addColumn<QString>("standing"); // what stands at the name before
    QTest::addColumn<bool>("made");

    QTest::newRow("nothing → made, 0600") << u"nothing"_s << true;
    QTest::newRow("a file → left as it is") << u"file"_s << false;
    QTest::newRow("a link to a file elsewhere → neither written") << u"link"_s << false;
    QTest::newRow("a dangling link → nothing made where it leads") << u"dangling"_s << false;
}

void TestFileSystem::newFileOnlyWhereNothingStands()
{
    QFETCH(QString, standing);
    QFETCH(bool, made);
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    QVERIFY2(tmp.isValid() && elsewhere.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"a (2026-12-16 10.21.33)"_s);
    if (standing == u"file"_s)
        put(path, "there first");
    if (standing == u"link"_s)
        put(elsewhere.filePath(u"target"_s), "the user's own");
    if (standing == u"link"_s || standing == u"dangling"_s)
        QVERIFY(QFile::link(elsewhere.filePath(u"target"_s), path));
    const auto before = snapshot(tmp.path());
    const auto beforeElsewhere = snapshot(elsewhere.path());

    bool written = false;
    {
        // With umask 000, a 0600 result must come from the program, not from the umask.
        const Umask scope {000};
        // Finding something at the name is not an error: the outcome is "ok" and writeNewFile's
        // result tells whether a file was made.
        QCOMPARE(runOutcome([&] { written = FileSystem::writeNewFile(path, "copy"); }), u"ok"_s);
    }

    QCOMPARE(written, made);
    QCOMPARE(snapshot(elsewhere.path()), beforeElsewhere);
    if (made) {
        QCOMPARE(contentOf(path), QByteArray("copy"));
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {QFileInfo(path).fileName()});
    } else {
        // When nothing was made, the folder is exactly as before, including the link or file
        // standing at the name.
        QCOMPARE(snapshot(tmp.path()), before);
    }
}

// Where the file system has no unnamed files (network file systems), every new file is still
// created private: a user watching the folder never finds one open to others, not even for
// the moment before its mode is set. The test binary runs the writes again in a child that
// plays such a file system.
void TestFileSystem::noUnnamedFiles()
{
    const char *marker = "PENNROY_NO_UNNAMED_FILES_FOLDER";
    // The marker is set only in the child. Its branch does the writes under the preloaded library
    // and reports; the parent then checks the files.
    if (const QString folder = qEnvironmentVariable(marker); !folder.isEmpty()) {
        // The child tries an unnamed file itself. The report then begins "no unnamed files" only
        // if the preload really refuses them.
        const int unnamed
            = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // With umask 000, any file created without an explicit private mode would be created wide
        // and noted in the log.
        const Umask scope {000};
        const QString outcome = runOutcome([&] {
            FileSystem::writeWholeFile(folder + u"/new"_s, "new");
            FileSystem::writeWholeFile(folder + u"/old"_s, "replaced");
            FileSystem::writeNewFile(folder + u"/copy"_s, "copy");
        });
        AsNobody::report((unnamed < 0 ? u"no unnamed files, "_s : u"unnamed files, "_s) + outcome);
        // The child stops here, so it never starts a child of its own.
        return;
    }
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString folder = tmp.filePath(u"folder"_s);
    const QString log = tmp.filePath(u"wide"_s);
    QVERIFY(QDir().mkdir(folder));
    put(folder + u"/old"_s, "old");
    // The old file is made 0640, so the check below shows that replacing it kept that mode.
    QVERIFY(::chmod(QFile::encodeName(folder + u"/old"_s).constData(), 0640) == 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(marker), folder);
    environment.insert(u"PENNROY_WIDE_CREATIONS"_s, log);
    // Preloads the library whose path is given as PENNROY_NO_UNNAMED_FILES.
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(PENNROY_NO_UNNAMED_FILES));
    // The sanitizers' runtime would otherwise insist on being loaded first.
    environment.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0:verify_asan_link_order=0"_s);
    child.setProcessEnvironment(environment);
    // Passing the slot name runs only this test function in the child.
    child.start(QCoreApplication::applicationFilePath(), {u"noUnnamedFiles"_s});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // The "@@" line may follow other output, so it is searched for, and only the rest of its line
    // is compared.
    const qsizetype at = output.indexOf(u"@@"_s);
    QVERIFY2(at >= 0, qPrintable(output + QString::fromUtf8(child.readAllStandardError())));

    QCOMPARE(output.mid(at + 2).section(u'\n', 0, 0), u"no unnamed files, ok"_s);
    // The log file is created only when a wide creation is noted, so reading "<unreadable>" means
    // no file was ever created wide.
    QCOMPARE(contentOf(log), QByteArray("<unreadable>")); // no file was ever created wide
    QCOMPARE(contentOf(folder + u"/new"_s), QByteArray("new"));
    QCOMPARE(modeOf(folder + u"/new"_s), mode_t(0600));
    QCOMPARE(contentOf(folder + u"/old"_s), QByteArray("replaced"));
    QCOMPARE(modeOf(folder + u"/old"_s), mode_t(0640));
    QCOMPARE(contentOf(folder + u"/copy"_s), QByteArray("copy"));
    QCOMPARE(modeOf(folder + u"/copy"_s), mode_t(0600));
    // Exactly the three files remain, with no temporary names left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList {u"copy"_s, u"new"_s, u"old"_s}));
}

// A name others can write is read only as a regular file reached through no link.
void TestFileSystem::readRefusingLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("followed"); // bytes, or the reason of the open error
    QTest::addColumn<QString>("refused");

    QTest::newRow("a file") << u"f"_s << u"old"_s << u"old"_s;
    QTest::newRow("a link to a file") << u"link"_s << u"old"_s << denied;
    QTest::newRow("a dangling link") << u"dangling"_s << notFound << denied;
    // The fifo is read only with Refuse; with Follow it is not read at all.
    QTest::newRow("a fifo: not waited on") << u"fifo"_s << u"<not read>"_s << denied;
    QTest::newRow("a directory") << u"d"_s << denied << denied;
}

void TestFileSystem::readRefusingLinks()
{
    QFETCH(QString, name);
    QFETCH(QString, followed);
    QFETCH(QString, refused);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    put(tmp.filePath(u"f"_s), "old");
    QVERIFY(QDir(tmp.path()).mkdir(u"d"_s));
    QVERIFY(QFile::link(tmp.filePath(u"f"_s), tmp.filePath(u"link"_s)));
    QVERIFY(QFile::link(tmp.filePath(u"nowhere"_s), tmp.filePath(u"dangling"_s)));
    QVERIFY(::mkfifo(QFile::encodeName(tmp.filePath(u"fifo"_s)).constData(), 0600) == 0);
    const QString path = tmp.filePath(name);
    const auto read = [&](FileSystem::Links links) {
        QString bytes;
        const QString outcome = runOutcome(
            [&] { bytes = QString::fromLatin1(FileSystem::readWholeFile(path, links)); });
        // Bytes come back as Latin-1 text and errors as messages, so one QString compares either.
        return outcome == u"ok"_s ? bytes : outcome;
    };
    const auto expected = [&](const QString &shown) {
        // Wraps reason texts in the open-error message for this path and leaves file content as it
        // is.
        return shown == notFound || shown == denied ? openError(path, shown) : shown;
    };

    QCOMPARE(read(FileSystem::Links::Refuse), expected(refused));
    if (followed != u"<not read>"_s)
        QCOMPARE(read(FileSystem::Links::Follow), expected(followed));
    // With Refuse, fileExists is true for every row but the directory, including the link, the
    // dangling link and the fifo.
    QCOMPARE(FileSystem::fileExists(path, FileSystem::Links::Refuse), name != u"d"_s);
}

void TestFileSystem::creationFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a directory stands there → access denied") << u"d"_s << denied;
    QTest::newRow("the folder itself, \".\" → access denied") << u"."_s << denied;
    QTest::newRow("trailing separator → access denied") << u"d/"_s << denied;
    QTest::newRow("no such folder → path not found") << u"nofolder/f"_s << pathNotFound;
    QTest::newRow("a file used as folder → path not found") << u"f/x"_s << pathNotFound;
    // 256 single-byte characters exceed Linux's 255-byte limit on a name.
    QTest::newRow("a name of 256 bytes → too long")
        << QString(256, u'x') << u"ファイル名または拡張子が長すぎます。"_s;
    // 86 characters of three UTF-8 bytes each make 258 bytes, so the name is over the limit
    // although it has only 86 characters.
    QTest::newRow("a name of 86 three-byte characters → too long")
        << QString(86, u'あ') << u"ファイル名または拡張子が長すぎます。"_s;
}

void TestFileSystem::creationFailure()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    put(tmp.filePath(u"f"_s), "old");
    QVERIFY(QDir(tmp.path()).mkdir(u"d"_s));
    const auto before = snapshot(tmp.path());
    const QString path = tmp.path() + u'/' + name;

    const QString outcome = runOutcome([&] { FileSystem::writeWholeFile(path, "new"); });

    // Every row fails with the creation message for the full path and leaves the folder unchanged.
    QCOMPARE(outcome, createError(path, reason));
    QCOMPARE(snapshot(tmp.path()), before);
}

void TestFileSystem::fullDisk_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");

    // Writes under 16 KiB stay in Qt's buffer and fail at the flush; larger ones go
    // straight to the file and come back short.
    QTest::newRow("no room, 1 byte") << 0 << 1;
    // 5000 bytes stay under 16 KiB, so the failure comes at the flush, not at the write.
    QTest::newRow("1 000 bytes of room, 5 000 buffered") << 1000 << 5000;
    QTest::newRow("1 000 bytes of room, 50 000 unbuffered") << 1000 << 50000;
    // One byte over 16 KiB, so this write bypasses the buffer, with exactly that much room.
    QTest::newRow("16 384 bytes of room, 16 385") << 16384 << 16385;
    QTest::newRow("100 000 bytes of room, 300 000") << 100000 << 300000;
}

void TestFileSystem::fullDisk()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    // The old 3000 bytes already exceed some rows' limits. The limit binds only the bytes the
    // write is to add, and the old content must survive every row.
    const QByteArray old(3000, 'o');
    put(path, old);

    QString outcome;
    {
        // The file size limit applies only around the write, inside this block.
        const FileSizeLimit full {rlim_t(limit)};
        outcome = runOutcome([&] { FileSystem::writeWholeFile(path, QByteArray(size, 'n')); });
    }

    // Buffered and unbuffered failures alike give the same text.
    QCOMPARE(outcome, streamWriteFailed);
    QCOMPARE(contentOf(path), old);
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {u"list"_s});
}

// Root's files in a folder of the row's mode, used by nobody.
void TestFileSystem::asNobody_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    // For the "exists" step, this column holds the expected answer, "true" or "false".
    QTest::addColumn<QString>("reason"); // "" when the step succeeds
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("read a 0600 file → open error, access denied")
        << u"read"_s << 0777 << 0600 << denied << QByteArray("old");
    QTest::newRow("replace a 0444 file → creation error, unchanged")
        << u"write"_s << 0777 << 0444 << denied << QByteArray("old");
    QTest::newRow("new file in a 0555 folder → creation error")
        << u"write new"_s << 0555 << 0644 << denied << QByteArray("old");
    // In an unwritable folder no new file can be made, so a file writable by all is written in
    // place and takes the new bytes.
    QTest::newRow("0666 file in a 0555 folder → written in place")
        << u"write"_s << 0555 << 0666 << QString() << QByteArray("new");
    QTest::newRow("0444 file in a 0555 folder → creation error, unchanged")
        << u"write"_s << 0555 << 0444 << denied << QByteArray("old");
    // The exists step asks fileExists on the link. As nobody, a link to a 0600 file gives false
    // and one to a 0644 file gives true.
    QTest::newRow("link to a 0600 file → no file")
        << u"exists"_s << 0777 << 0600 << u"false"_s << QByteArray("old");
    QTest::newRow("link to a 0644 file → a file")
        << u"exists"_s << 0777 << 0644 << u"true"_s << QByteArray("old");
}

void TestFileSystem::asNobody()
{
    QFETCH(QString, step);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(QString, reason);
    QFETCH(QByteArray, after);

    // The child does only the step named by the row, on the folder in its environment, and reports
    // the outcome.
    if (AsNobody::inChild()) {
        const QString folder = AsNobody::childFolder();
        const QString file = folder + u"/list"_s;
        if (step == u"read"_s)
            AsNobody::report(runOutcome([&] { FileSystem::readWholeFile(file); }));
        else if (step == u"write"_s)
            AsNobody::report(runOutcome([&] { FileSystem::writeWholeFile(file, "new"); }));
        else if (step == u"write new"_s)
            AsNobody::report(
                runOutcome([&] { FileSystem::writeWholeFile(folder + u"/n"_s, "new"); }));
        else
            AsNobody::report(FileSystem::fileExists(folder + u"/link"_s) ? u"true"_s : u"false"_s);
        return;
    }
    // Skips with the reason AsNobody gives when the row can't run as nobody.
    if (const QString why = AsNobody::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString folder = tmp.filePath(u"folder"_s);
    const QString file = folder + u"/list"_s;
    QVERIFY(QDir().mkdir(folder));
    put(file, "old");
    QVERIFY(QFile::link(file, folder + u"/link"_s));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    // The temporary folder is opened to 0755 so that nobody can reach the folder inside it.
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);

    QString log;
    const QString outcome = AsNobody::rerun(folder, &log);

    // A null outcome means the child printed no "@@" line; its full output is then shown.
    QVERIFY2(!outcome.isNull(), qPrintable(log));
    if (step == u"read"_s)
        QCOMPARE(outcome, openError(file, reason));
    else if (step == u"write"_s)
        QCOMPARE(outcome, reason.isEmpty() ? u"ok"_s : createError(file, reason));
    else if (step == u"write new"_s)
        QCOMPARE(outcome, createError(folder + u"/n"_s, reason));
    else
        QCOMPARE(outcome, reason);
    QCOMPARE(contentOf(file), after);
    // The file keeps its content and mode after each attempt, whether or not the step succeeded.
    QCOMPARE(modeOf(file), mode_t(fileMode));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    // Only the link and the file remain: a failed or in-place write leaves no other name.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList {u"link"_s, u"list"_s}));
}

void TestFileSystem::fileAndDirectoryTests_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isDirectory");

    QTest::newRow("a file") << u"file"_s << true << false;
    QTest::newRow("an empty file") << u"empty"_s << true << false;
    QTest::newRow("a directory named list") << u"list"_s << false << true;
    QTest::newRow("a link to a file") << u"fileLink"_s << true << false;
    QTest::newRow("a link to a directory") << u"dirLink"_s << false << true;
    // Links are followed here: a link to a file counts as a file, a link to a directory as a
    // directory, and a dangling link as neither.
    QTest::newRow("a dangling link") << u"dangling"_s << false << false;
    QTest::newRow("nothing") << u"missing"_s << false << false;
    // A separator after a file's name makes both answers false.
    QTest::newRow("a file with a trailing separator") << u"file/"_s << false << false;
    // Gives tmp//list, and the doubled separator still finds the directory.
    QTest::newRow("a directory through a doubled separator") << u"/list"_s << false << true;
}

void TestFileSystem::fileAndDirectoryTests()
{
    QFETCH(QString, name);
    QFETCH(bool, isFile);
    QFETCH(bool, isDirectory);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    put(tmp.filePath(u"file"_s), "x");
    put(tmp.filePath(u"empty"_s), {});
    QVERIFY(QDir(tmp.path()).mkdir(u"list"_s));
    QVERIFY(QFile::link(tmp.filePath(u"file"_s), tmp.filePath(u"fileLink"_s)));
    QVERIFY(QFile::link(tmp.filePath(u"list"_s), tmp.filePath(u"dirLink"_s)));
    QVERIFY(QFile::link(tmp.filePath(u"gone"_s), tmp.filePath(u"dangling"_s)));
    const QString path = tmp.path() + u'/' + name;

    QCOMPARE(FileSystem::fileExists(path), isFile);
    QCOMPARE(FileSystem::directoryExists(path), isDirectory);
}

void TestFileSystem::createAndDelete()
{
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString nested = tmp.filePath(u"a/b/memo"_s);
    put(tmp.filePath(u"file"_s), "x");

    QVERIFY(FileSystem::createDirectories(nested));
    QVERIFY(QFileInfo(nested).isDir());
    // Creating a folder that already exists succeeds again.
    QVERIFY(FileSystem::createDirectories(nested));
    // Fails when a file stands where a parent folder is needed.
    QVERIFY(!FileSystem::createDirectories(tmp.filePath(u"file/memo"_s)));
    // Also fails when a file stands at the path itself.
    QVERIFY(!FileSystem::createDirectories(tmp.filePath(u"file"_s)));

    FileSystem::deleteFile(tmp.filePath(u"file"_s));
    QVERIFY(!QFileInfo::exists(tmp.filePath(u"file"_s)));
    // Deleting a file that is no longer there must not throw; this call runs outside runOutcome.
    FileSystem::deleteFile(tmp.filePath(u"file"_s));
    // deleteFile leaves a directory in place.
    FileSystem::deleteFile(nested);
    QVERIFY(QFileInfo(nested).isDir());
}

void TestFileSystem::createdFoldersArePrivate_data()
{
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 000") << 000;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 077") << 077;
    // 0177 takes the owner's execute bit away. The nested creation must still succeed, with every
    // new folder 0700.
    QTest::newRow("umask 177, which would leave the owner no way in") << 0177;
}

// Every folder made is 0700; one that was there keeps its mode.
void TestFileSystem::createdFoldersArePrivate()
{
    QFETCH(int, umask);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    QVERIFY(QDir(tmp.path()).mkdir(u"old"_s));
    QVERIFY(::chmod(QFile::encodeName(tmp.filePath(u"old"_s)).constData(), 0755) == 0);

    bool created = false;
    {
        const Umask scope {mode_t(umask)};
        created = FileSystem::createDirectories(tmp.filePath(u"old/a/memo"_s));
    }

    QVERIFY(created);
    // A folder that already existed keeps its 0755.
    QCOMPARE(modeOf(tmp.filePath(u"old"_s)), mode_t(0755));
    QCOMPARE(modeOf(tmp.filePath(u"old/a"_s)), mode_t(0700));
    QCOMPARE(modeOf(tmp.filePath(u"old/a/memo"_s)), mode_t(0700));
}

// Causes no test here can bring about for real.
void TestFileSystem::reasonText_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("text");

    QTest::newRow("ENOSPC") << ENOSPC << u"ディスクに十分な空き領域がありません。"_s;
    QTest::newRow("EFBIG") << EFBIG << u"ディスクに十分な空き領域がありません。"_s;
    QTest::newRow("EROFS") << EROFS << u"メディアは書き込み禁止になっています。"_s;
    QTest::newRow("EINVAL")
        << EINVAL
        << u"ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"_s;
    // A number without a text of the program's own falls back to the C library's English text.
    QTest::newRow("EBUSY → the C library's text") << EBUSY << u"Device or resource busy"_s;
}

void TestFileSystem::reasonText()
{
    QFETCH(int, errorNumber);
    QFETCH(QString, text);
    QCOMPARE(FileSystem::reasonText(errorNumber), text);
}

// A folder others can write into holds the user's own folders by name: only a folder of the
// user's, reached through no link at that name, is opened; anything else is refused before a
// name in it is looked at, and every operation through the refused handle fails with the
// reason of the folder, naming the file.
void TestFileSystem::ownFolder_data()
{
    QTest::addColumn<QString>("plant"); // what stands at "own"
    // 0 means the handle opens; otherwise the errno the handle must report.
    QTest::addColumn<int>("error"); // 0: opened

    QTest::newRow("the user's folder") << u"folder"_s << 0;
    QTest::newRow("a link to a folder") << u"link"_s << int(EACCES);
    QTest::newRow("a dangling link") << u"dangling"_s << int(EACCES);
    QTest::newRow("a link to itself") << u"loop"_s << int(EACCES);
    QTest::newRow("a file") << u"file"_s << int(ENOTDIR);
    // When nothing stands at the name, the error is ENOTDIR, not ENOENT.
    QTest::newRow("nothing") << QString() << int(ENOTDIR);
    QTest::newRow("someone else's folder") << u"foreign"_s << int(EACCES);
}

void TestFileSystem::ownFolder()
{
    QFETCH(QString, plant);
    QFETCH(int, error);
    const struct passwd *nobody = ::getpwnam("nobody");
    if (plant == u"foreign"_s && (::geteuid() != 0 || !nobody))
        QSKIP("giving a folder to another user needs root and the user nobody");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(QDir(tmp.path()).mkdir(u"target"_s));
    put(tmp.filePath(u"target/a"_s), "outside");
    const QString own = tmp.filePath(u"own"_s);
    if (plant == u"folder"_s || plant == u"foreign"_s) {
        QVERIFY(QDir(tmp.path()).mkdir(u"own"_s));
        put(own + u"/a"_s, "inside");
    }
    if (plant == u"foreign"_s)
        QVERIFY(::chown(QFile::encodeName(own).constData(), nobody->pw_uid, gid_t(-1)) == 0);
    else if (plant == u"link"_s)
        QVERIFY(QFile::link(tmp.filePath(u"target"_s), own));
    else if (plant == u"dangling"_s)
        QVERIFY(QFile::link(tmp.filePath(u"nowhere"_s), own));
    else if (plant == u"loop"_s)
        QVERIFY(QFile::link(own, own));
    else if (plant == u"file"_s)
        put(own, "a file");
    // A link planted at "own" leads to target, so target's snapshot shows that nothing went
    // through the refused handle.
    const auto before = snapshot(tmp.filePath(u"target"_s));

    // The same, whether opened by its path or by its name in its parent.
    const FolderHandle parent = FolderHandle::openOwn(tmp.path());
    QVERIFY(parent.isOpen());
    // Both ways of opening the folder, by path and by name in the opened parent, must behave
    // alike.
    for (const FolderHandle &handle : {FolderHandle::openOwn(own), parent.ownFolder(u"own"_s)}) {
        QCOMPARE(handle.isOpen(), error == 0);
        QCOMPARE(handle.error(), error);
        // The handle keeps its path even when refused, so the messages can name the file.
        QCOMPARE(handle.path(), own);
        const QString a = own + u"/a"_s;
        if (error == 0) {
            QCOMPARE(FileSystem::readWholeFile(handle, u"a"_s, FileSystem::Links::Refuse),
                     QByteArray("inside"));
            continue;
        }
        // The handle's error selects the reason in the messages: EACCES gives denied, and ENOTDIR
        // gives pathNotFound.
        const QString reason = error == EACCES ? denied : pathNotFound;
        QCOMPARE(runOutcome(
                     [&] { FileSystem::readWholeFile(handle, u"a"_s, FileSystem::Links::Refuse); }),
                 openError(a, reason));
        QCOMPARE(runOutcome([&] { FileSystem::writeWholeFile(handle, u"a"_s, "written"); }),
                 createError(a, reason));
        QCOMPARE(runOutcome([&] { FileSystem::writeNewFile(handle, u"b"_s, "written"); }),
                 createError(own + u"/b"_s, reason));
        // Through a refused handle, the checks, folder creation, listing and deletion fail
        // quietly, without throwing.
        QVERIFY(!FileSystem::fileExists(handle, u"a"_s));
        QVERIFY(!FileSystem::createFolder(handle, u"made"_s));
        QVERIFY(FileSystem::folderEntries(handle).isEmpty());
        FileSystem::deleteFile(handle, u"a"_s);
        QCOMPARE(snapshot(tmp.filePath(u"target"_s)), before);
    }
}

// Once open, a handle is the folder it opened: the folder renamed away and a link to another
// put at its name in the meantime steer nothing there.
void TestFileSystem::handleKeepsItsFolder_data()
{
    QTest::addColumn<QString>("operation");

    for (const char *operation :
         {"read", "replace", "create new", "exists", "delete", "list", "make folder"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void TestFileSystem::handleKeepsItsFolder()
{
    QFETCH(QString, operation);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(QDir(tmp.path()).mkpath(u"own"_s) && QDir(tmp.path()).mkpath(u"outside"_s));
    put(tmp.filePath(u"own/a"_s), "inside");
    put(tmp.filePath(u"outside/a"_s), "outside");
    put(tmp.filePath(u"outside/only outside"_s), "outside");
    const FolderHandle handle = FolderHandle::openOwn(tmp.filePath(u"own"_s));
    QVERIFY(handle.isOpen());
    // After the handle is opened, the folder is renamed away and a link to outside is put at its
    // old name.
    QVERIFY(QDir(tmp.path()).rename(u"own"_s, u"moved"_s));
    QVERIFY(QFile::link(tmp.filePath(u"outside"_s), tmp.filePath(u"own"_s)));
    const auto outside = snapshot(tmp.filePath(u"outside"_s));

    if (operation == u"read"_s) {
        QCOMPARE(FileSystem::readWholeFile(handle, u"a"_s, FileSystem::Links::Refuse),
                 QByteArray("inside"));
    } else if (operation == u"replace"_s) {
        FileSystem::writeWholeFile(handle, u"a"_s, "written");
        QCOMPARE(contentOf(tmp.filePath(u"moved/a"_s)), QByteArray("written"));
    } else if (operation == u"create new"_s) {
        QVERIFY(FileSystem::writeNewFile(handle, u"b"_s, "new"));
        QCOMPARE(contentOf(tmp.filePath(u"moved/b"_s)), QByteArray("new"));
    } else if (operation == u"exists"_s) {
        // "only outside" exists only in the linked folder, so false shows the handle did not go
        // through the name.
        QVERIFY(!FileSystem::fileExists(handle, u"only outside"_s));
        QVERIFY(FileSystem::fileExists(handle, u"a"_s));
    } else if (operation == u"delete"_s) {
        FileSystem::deleteFile(handle, u"a"_s);
        QVERIFY(!QFile::exists(tmp.filePath(u"moved/a"_s)));
    } else if (operation == u"list"_s) {
        const QList<FileSystem::FolderEntry> entries = FileSystem::folderEntries(handle);
        // Lists the renamed folder, which holds only "a".
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().name, u"a"_s);
    } else {
        QVERIFY(FileSystem::createFolder(handle, u"made"_s));
        QVERIFY(QFileInfo(tmp.filePath(u"moved/made"_s)).isDir());
        // Folders made through the handle are 0700 as well.
        QCOMPARE(modeOf(tmp.filePath(u"moved/made"_s)), mode_t(0700));
    }
    // For every operation, the folder behind the planted link is untouched.
    QCOMPARE(snapshot(tmp.filePath(u"outside"_s)), outside);
}

void TestFileSystem::renameNew_data()
{
    QTest::addColumn<bool>("intoAnotherFolder");
    QTest::addColumn<QString>("standing"); // what stands at the new name: none, file, dangling link
    QTest::addColumn<bool>("renamed");

    // Three cases each within one folder and into another, six rows in all.
    for (const bool another : {false, true}) {
        const char *where = another ? "into another folder" : "in its folder";
        QTest::addRow("%s, a free name", where) << another << u"none"_s << true;
        QTest::addRow("%s, a file there", where) << another << u"file"_s << false;
        QTest::addRow("%s, a dangling link there", where) << another << u"dangling link"_s << false;
    }
}

// Never over anything: a rename that would replace what stands at the name leaves both.
void TestFileSystem::renameNew()
{
    QFETCH(bool, intoAnotherFolder);
    QFETCH(QString, standing);
    QFETCH(bool, renamed);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString fromPath = tmp.path();
    const QString toPath = intoAnotherFolder ? tmp.path() + u"/other"_s : tmp.path();
    QVERIFY(QDir().mkpath(toPath));
    FileSystem::writeWholeFile(fromPath + u"/old"_s, "moved");
    if (standing == u"file")
        FileSystem::writeWholeFile(toPath + u"/new"_s, "standing");
    else if (standing == u"dangling link")
        QVERIFY(QFile::link(tmp.path() + u"/nothing"_s, toPath + u"/new"_s));

    const FolderHandle from = FolderHandle::open(fromPath);
    const FolderHandle to = FolderHandle::open(toPath);
    // Within one folder, the overload with a single handle is used.
    const bool result = intoAnotherFolder ? FileSystem::renameNew(from, u"old"_s, to, u"new"_s)
                                          : FileSystem::renameNew(from, u"old"_s, u"new"_s);
    QCOMPARE(result, renamed);
    // The old name is gone exactly when the rename happened.
    QCOMPARE(QFileInfo::exists(fromPath + u"/old"_s), !renamed);
    if (renamed) {
        QCOMPARE(FileSystem::readWholeFile(toPath + u"/new"_s), "moved"_ba);
    } else if (standing == u"file") {
        QCOMPARE(FileSystem::readWholeFile(toPath + u"/new"_s), "standing"_ba);
    } else {
        // A refused rename leaves the dangling link in place, still leading where it did.
        QVERIFY(QFileInfo(toPath + u"/new"_s).isSymLink());
        QCOMPARE(QFileInfo(toPath + u"/new"_s).symLinkTarget(), tmp.path() + u"/nothing"_s);
    }
}

QTEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
