// Every command that writes, run against a disk that takes no more bytes: a file-size limit
// at the lengths that matter, and a small file system that is really full. The command
// reports the failure, stops where it must, leaves every old byte in place, and works again
// once there is room.

#include "platform/richedit/MemoFileFormat.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/ListBox.h"
#include "store/ListFile.h"
#include "tests/stress/FolderState.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ProgramWindows.h"
#include "ui/main/Unit6.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Kind = ScriptedDialogs::Kind;

enum class Fault { LimitZero, LimitOne, LimitHalf, LimitAllButOne, DiskFull, NoInodeLeft };
Q_DECLARE_METATYPE(Fault)

namespace {

const QString writeFailed = u"ストリームへの書き込みに失敗しました"_s;

QString createFailed(const QString &path)
{
    return u"ファイル \""_s + path
        + u"\" を作成できません。ディスクに十分な空き領域がありません。"_s;
}

bool onSmallFileSystem(Fault fault)
{
    return fault == Fault::DiskFull || fault == Fault::NoInodeLeft;
}

// A 64 KiB tmpfs with few inodes, mounted over the program folder, that the test fills up
// to the page or the inode. Mounted in the test's own mount namespace.
class SmallFileSystem
{
public:
    static constexpr qint64 PageSize = 4096;

    explicit SmallFileSystem(const QString &where)
        : m_root(where)
    {
        if (::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0,
                    "size=64k,nr_inodes=48")
            != 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        else
            m_mounted = QDir().mkpath(fillFolder());
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

    // Takes every page but freePages.
    bool fillSpace(int freePages)
    {
        QFile filler(fillFolder() + u"/space"_s);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(PageSize, 'f');
        while (filler.write(page) == PageSize) { }
        const qint64 whole = filler.size() / PageSize * PageSize;
        return whole >= freePages * PageSize && filler.resize(whole - freePages * PageSize);
    }
    // Takes every inode but freeInodes.
    bool fillInodes(int freeInodes)
    {
        QStringList made;
        for (int n = 0;; ++n) {
            const QString name = fillFolder() + u"/inode%1"_s.arg(n);
            const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                break;
            ::close(fd);
            made.append(name);
        }
        if (made.size() < freeInodes)
            return false;
        for (int n = 0; n < freeInodes; ++n)
            QFile::remove(made.takeLast());
        return true;
    }
    // A second name for the file, so that deleting it frees none of its pages. (tmpfs counts
    // an inode per name, so the deletion still frees one of those.)
    bool pin(const QString &path)
    {
        return ::link(QFile::encodeName(path).constData(),
                      QFile::encodeName(fillFolder() + u"/pinned"_s).constData())
            == 0;
    }
    // Makes room again.
    void drain() { QDir(fillFolder()).removeRecursively(); }

private:
    QString fillFolder() const { return m_root + u"/fill"_s; }

    QString m_root;
    QString m_error;
    bool m_mounted = false;
};

// The program folder with the memos a, b and c, a list that names them and enough further
// titles that it outweighs a short memo several times, and the two windows on it.
class Program
{
public:
    explicit Program(Fault fault, const QString &noMountReason)
        : m_fault(fault)
    {
        if (!m_folder.isValid()) {
            m_skipReason = u"no temporary folder"_s;
            return;
        }
        if (onSmallFileSystem(fault)) {
            if (!noMountReason.isEmpty()) {
                m_skipReason = noMountReason;
                return;
            }
            m_fileSystem = std::make_unique<SmallFileSystem>(m_folder.path());
            if (!m_fileSystem->isMounted()) {
                m_skipReason = u"cannot mount a small tmpfs: "_s + m_fileSystem->error();
                return;
            }
        }
        QStringList entries = {u"a"_s, u"b"_s, u"c"_s};
        for (int n = 0; n < 700; ++n)
            entries.append(u"entry-%1"_s.arg(n, 3, 10, QLatin1Char('0')));
        m_folder.write(u"list"_s, ListFile::serialize(entries, std::nullopt).bytes);
        for (const QString &title : {u"a"_s, u"b"_s, u"c"_s})
            m_folder.write(u"memo/"_s + title, u"memo %1\r\n"_s.arg(title).toUtf8());
        m_windows = std::make_unique<ProgramWindows>(m_folder);
        m_windows->start();
    }

    QString skipReason() const { return m_skipReason; }
    const ProgramFolder &folder() const { return m_folder; }
    TForm6 *main() const { return m_windows->main(); }
    ScriptedDialogs &dialogs() { return m_windows->dialogs; }

    // A user's edit: a body of a few RTF kilobytes or of a few hundred bytes.
    void typeBody(bool shortBody)
    {
        QString body = u"短いメモ"_s;
        if (!shortBody) {
            body.clear();
            for (int line = 0; line < 60; ++line)
                body += u"行 %1: 日本語の本文と ASCII text.\n"_s.arg(line);
        }
        main()->RichEdit1->setPlainText(body);
        main()->RichEdit1->textCursor().insertText(u"。"_s);
    }
    QByteArray memoBytes() const { return RtfWriter::write(main()->RichEdit1->document()); }
    QByteArray listBytes(const QStringList &entries) const
    {
        return ListFile::serialize(entries, main()->book().listFile().encoding()).bytes;
    }

    // Sets the fault up so that the write of failingSize bytes fails, after the command's
    // earlier write (earlierSize bytes, a new file when earlierCreates) went through.
    // False when the fault can't be set up that way.
    [[nodiscard]] bool arm(qint64 failingSize, qint64 earlierSize, bool earlierCreates)
    {
        const bool second = earlierSize > 0;
        switch (m_fault) {
        case Fault::LimitZero:
            m_limit = 0;
            break;
        case Fault::LimitOne:
            m_limit = 1;
            break;
        case Fault::LimitHalf:
            m_limit = failingSize / 2;
            break;
        case Fault::LimitAllButOne:
            m_limit = failingSize - 1;
            break;
        case Fault::DiskFull:
            // One page left lets a short first write through and stops a longer second one.
            if (second
                && (earlierSize > SmallFileSystem::PageSize
                    || failingSize <= SmallFileSystem::PageSize))
                return false;
            return m_fileSystem->fillSpace(second ? 1 : 0);
        case Fault::NoInodeLeft:
            if (second && !earlierCreates)
                return false;
            return m_fileSystem->fillInodes(second ? 1 : 0);
        }
        // The limit must let the earlier write through.
        return !second || m_limit > earlierSize;
    }

    // Keeps a memo file that the command deletes from making room on the small file system.
    bool pin(const QString &relative)
    {
        return !m_fileSystem || m_fileSystem->pin(m_folder.path() + u'/' + relative);
    }

    // Runs the command with the fault in force.
    void run(const std::function<void()> &command)
    {
        if (onSmallFileSystem(m_fault)) {
            command();
            return;
        }
        const FileSizeLimit limit(m_limit);
        command();
    }
    void lift()
    {
        if (m_fileSystem)
            m_fileSystem->drain();
    }

    // The message the failed write of the file shows.
    QString failure(const QString &path) const
    {
        return m_fault == Fault::NoInodeLeft ? createFailed(path) : writeFailed;
    }

    FolderState::Snapshot files() const { return FolderState::take(m_folder.path()); }

private:
    Fault m_fault;
    ProgramFolder m_folder;
    std::unique_ptr<SmallFileSystem> m_fileSystem; // unmounted before the folder goes
    std::unique_ptr<ProgramWindows> m_windows;
    qint64 m_limit = 0;
    QString m_skipReason;
};

// Empty when the folder holds exactly the expected files, else what differs.
QString differences(const FolderState::Snapshot &expected, const FolderState::Snapshot &found)
{
    QStringList lines;
    QSet<QString> files;
    for (const auto *state : {&expected, &found})
        for (auto it = state->cbegin(); it != state->cend(); ++it)
            files.insert(it.key());
    for (const QString &file : std::as_const(files)) {
        const QByteArray want = expected.value(file, FolderState::absent());
        const QByteArray have = found.value(file, FolderState::absent());
        if (want != have)
            lines.append(u"%1: expected %2, found %3"_s.arg(file, QString::fromLatin1(want),
                                                            QString::fromLatin1(have)));
    }
    return lines.join(u"; "_s);
}

QStringList without(QStringList entries, const QString &title)
{
    entries.removeAll(title);
    return entries;
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void saveNew_data() { rows(u"memo"_s, u"list"_s, true); }
    void saveNew();
    void saveOverwrite_data() { rows(u"memo"_s, u"list"_s, false); }
    void saveOverwrite();
    void overwrite_data() { rows(u"memo"_s, u"list"_s, false); }
    void overwrite();
    void switchWithSave_data() { rows(u"memo"_s, u"list"_s, true); }
    void switchWithSave();
    void newMemoWithSave_data() { rows(u"memo"_s); }
    void newMemoWithSave();
    void deleteMemo_data() { rows(u"list"_s, {}, false, true); }
    void deleteMemo();
    void exportText_data();
    void exportText();
    void exitWithYes_data() { rows(u"list"_s); }
    void exitWithYes();
    void closeButtonWithYes_data() { rows(u"list"_s); }
    void closeButtonWithYes();
    void fullStateFolder();

private:
    // One row per fault on the command's first write, and the faults that can let the
    // first write through and stop the second. A write after a deletion always finds the
    // inode the deletion freed: it gets no inode row.
    static void rows(const QString &first, const QString &second = {}, bool firstCreates = false,
                     bool lastAfterDeletion = false);
    void overwriteB(bool save);
    void exitWritesList(bool exitCommand);

    QString m_noMount;
};

void TestFullDisk::initTestCase()
{
    // The small file systems are mounted where only this process sees them, and vanish
    // with it even when a test crashes.
    if (::geteuid() != 0)
        m_noMount = u"mounting a tmpfs needs root"_s;
    else if (::unshare(CLONE_NEWNS) != 0)
        m_noMount = u"no mount namespace of its own: "_s + QString::fromLocal8Bit(strerror(errno));
    else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        m_noMount = u"mounts can't be made private: "_s + QString::fromLocal8Bit(strerror(errno));
}

void TestFullDisk::rows(const QString &first, const QString &second, bool firstCreates,
                        bool lastAfterDeletion)
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("second");
    const QList<std::pair<const char *, Fault>> faults = {
        {"limit 0 bytes", Fault::LimitZero},
        {"limit 1 byte", Fault::LimitOne},
        {"limit half the file", Fault::LimitHalf},
        {"limit the file less 1 byte", Fault::LimitAllButOne},
        {"full file system", Fault::DiskFull},
        {"no inode left", Fault::NoInodeLeft},
    };
    for (const auto &[name, fault] : faults) {
        if (second.isEmpty() && lastAfterDeletion && fault == Fault::NoInodeLeft)
            continue;
        QTest::addRow("%s: %s", qPrintable(first), name) << fault << false;
    }
    if (second.isEmpty())
        return;
    for (const auto &[name, fault] : faults) {
        if (fault == Fault::LimitZero || fault == Fault::LimitOne
            || (fault == Fault::NoInodeLeft && (!firstCreates || lastAfterDeletion)))
            continue;
        QTest::addRow("%s: %s", qPrintable(second), name) << fault << true;
    }
}

void TestFullDisk::saveNew()
{
    QFETCH(Fault, fault);
    QFETCH(bool, second);
    Program program(fault, m_noMount);
    if (!program.skipReason().isEmpty())
        QSKIP(qPrintable(program.skipReason()));
    TForm6 *w = program.main();
    const QString title = u"新しいメモ"_s;
    const QStringList entriesBefore = w->ListBox1->entries();
    w->Edit1->setText(title);
    program.typeBody(second);
    const QByteArray memo = program.memoBytes();
    const QByteArray list = program.listBytes(entriesBefore + QStringList {title});
    QVERIFY(program.arm(second ? list.size() : memo.size(), second ? memo.size() : 0, true));
    FolderState::Snapshot expected = program.files();

    program.dialogs().expect(Kind::Information, u"「新しいメモ」として保存します"_s);
    program.dialogs().expect(
        Kind::Error,
        program.failure(second ? program.folder().listFile() : program.folder().memoFile(title)));
    program.run([w] { w->Button1->click(); });
    QVERIFY(program.dialogs().verify());

    if (second) {
        // The memo is saved and listed; the list file gets it with its next write.
        expected.insert(u"memo/"_s + title, FolderState::fingerprint(memo));
        QCOMPARE(w->ListBox1->entries(), entriesBefore + QStringList {title});
        QCOMPARE(w->ListBox1->itemIndex(), entriesBefore.size());
    } else {
        // No entry names a memo whose file could not be written; the new title had none,
        // so nothing is selected.
        QCOMPARE(w->ListBox1->entries(), entriesBefore);
        QCOMPARE(w->ListBox1->itemIndex(), -1);
    }
    QCOMPARE(differences(expected, program.files()), QString());
    QVERIFY(w->RichEdit1->modified());

    program.lift();
    program.dialogs().expect(Kind::Information, u"「新しいメモ」として保存します"_s);
    if (second)
        program.dialogs().expect(Kind::Question, u"同名タイトルが存在します。上書きしますか？"_s,
                                 DialogButton::Yes);
    w->Button1->click();
    QVERIFY(program.dialogs().verify());
    QCOMPARE(program.folder().read(u"memo/"_s + title), memo);
    QCOMPARE(program.folder().read(u"list"_s), list);
}

void TestFullDisk::saveOverwrite()
{
    overwriteB(true);
}

void TestFullDisk::overwrite()
{
    overwriteB(false);
}

// Writes a changed "b" over its memo with the save or the overwrite command, both of which
// write the memo and then the list.
void TestFullDisk::overwriteB(bool save)
{
    QFETCH(Fault, fault);
    QFETCH(bool, second);
    Program program(fault, m_noMount);
    if (!program.skipReason().isEmpty())
        QSKIP(qPrintable(program.skipReason()));
    TForm6 *w = program.main();
    QPushButton *button = save ? w->Button1 : w->Button7;
    const QStringList entries = w->ListBox1->entries();
    w->Edit1->setText(u"b"_s);
    program.typeBody(second);
    const QByteArray memo = program.memoBytes();
    const QByteArray list = program.listBytes(entries);
    QVERIFY(program.arm(second ? list.size() : memo.size(), second ? memo.size() : 0, false));
    FolderState::Snapshot expected = program.files();

    auto confirm = [&] {
        if (save) {
            program.dialogs().expect(Kind::Information, u"「b」として保存します"_s);
            program.dialogs().expect(
                Kind::Question, u"同名タイトルが存在します。上書きしますか？"_s, DialogButton::Yes);
        } else {
            program.dialogs().expect(Kind::Question, u"上書きします。よろしいですか？"_s,
                                     DialogButton::Yes);
        }
    };
    confirm();
    program.dialogs().expect(
        Kind::Error,
        program.failure(second ? program.folder().listFile() : program.folder().memoFile(u"b"_s)));
    program.run([button] { button->click(); });
    QVERIFY(program.dialogs().verify()); // and no "上書き保存しました"

    if (second)
        expected.insert(u"memo/b"_s, FolderState::fingerprint(memo));
    QCOMPARE(differences(expected, program.files()), QString());
    QCOMPARE(w->ListBox1->entries(), entries);
    QCOMPARE(w->ListBox1->itemIndex(), 1); // moved to b before the write
    QVERIFY(w->RichEdit1->modified());

    program.lift();
    confirm();
    if (!save)
        program.dialogs().expect(Kind::Information, u"上書き保存しました"_s);
    button->click();
    QVERIFY(program.dialogs().verify());
    QCOMPARE(program.folder().read(u"memo/b"_s), memo);
    QCOMPARE(program.folder().read(u"list"_s), list);
}

void TestFullDisk::switchWithSave()
{
    QFETCH(Fault, fault);
    QFETCH(bool, second);
    Program program(fault, m_noMount);
    if (!program.skipReason().isEmpty())
        QSKIP(qPrintable(program.skipReason()));
    TForm6 *w = program.main();
    const QString title = u"新しいメモ"_s;
    const QStringList entriesBefore = w->ListBox1->entries();
    w->Edit1->setText(title);
    program.typeBody(second);
    const QString body = w->RichEdit1->text();
    const QByteArray memo = program.memoBytes();
    const QByteArray list = program.listBytes(entriesBefore + QStringList {title});
    QVERIFY(program.arm(second ? list.size() : memo.size(), second ? memo.size() : 0, true));
    FolderState::Snapshot expected = program.files();
    const QByteArray listOnDisk = program.folder().read(u"list"_s);
    auto pickB = [w] {
        ListBox *list = w->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(1).center());
    };

    program.dialogs().expect(Kind::Question, u"メモが変更されています。保存しますか？"_s,
                             DialogButton::Yes);
    program.dialogs().expect(
        Kind::Error,
        program.failure(second ? program.folder().listFile() : program.folder().memoFile(title)));
    program.run(pickB);
    QVERIFY(program.dialogs().verify());

    // Nothing is loaded: the memo being left stays in the window, still unsaved.
    if (second)
        expected.insert(u"memo/"_s + title, FolderState::fingerprint(memo));
    QCOMPARE(differences(expected, program.files()), QString());
    QCOMPARE(w->ListBox1->entries(), second ? entriesBefore + QStringList {title} : entriesBefore);
    QCOMPARE(w->ListBox1->itemIndex(), 1);
    QCOMPARE(w->Edit1->text(), title);
    QCOMPARE(w->RichEdit1->text(), body);
    QVERIFY(w->RichEdit1->modified());

    program.lift();
    program.dialogs().expect(Kind::Question, u"メモが変更されています。保存しますか？"_s,
                             DialogButton::Yes);
    pickB();
    QVERIFY(program.dialogs().verify());
    QCOMPARE(program.folder().read(u"memo/"_s + title), memo);
    // The memo file exists by now, so the second try writes no list.
    QCOMPARE(program.folder().read(u"list"_s), second ? listOnDisk : list);
    QCOMPARE(w->Edit1->text(), u"b"_s);
    QVERIFY(!w->RichEdit1->modified());
}

void TestFullDisk::newMemoWithSave()
{
    QFETCH(Fault, fault);
    Program program(fault, m_noMount);
    if (!program.skipReason().isEmpty())
        QSKIP(qPrintable(program.skipReason()));
    TForm6 *w = program.main();
    QCOMPARE(w->Edit1->text(), u"a"_s);
    program.typeBody(false);
    const QString body = w->RichEdit1->text();
    const QByteArray memo = program.memoBytes();
    QVERIFY(program.arm(memo.size(), 0, false));
    const FolderState::Snapshot expected = program.files();

    program.dialogs().expect(
        Kind::Question, u"メモが変更されています。現在のメモを保存しますか？"_s, DialogButton::Yes);
    program.dialogs().expect(Kind::Error, program.failure(program.folder().memoFile(u"a"_s)));
    program.run([w] { w->Button5->click(); });
    QVERIFY(program.dialogs().verify());

    QCOMPARE(differences(expected, program.files()), QString());
    QCOMPARE(w->Edit1->text(), u"a"_s);
    QCOMPARE(w->RichEdit1->text(), body);
    QVERIFY(w->RichEdit1->modified());

    program.lift();
    program.dialogs().expect(
        Kind::Question, u"メモが変更されています。現在のメモを保存しますか？"_s, DialogButton::Yes);
    w->Button5->click();
    QVERIFY(program.dialogs().verify());
    QCOMPARE(program.folder().read(u"memo/a"_s), memo);
    QVERIFY(w->Edit1->text().isEmpty());
    QVERIFY(w->RichEdit1->text().isEmpty());
    QVERIFY(!w->RichEdit1->modified());
}

void TestFullDisk::deleteMemo()
{
    QFETCH(Fault, fault);
    Program program(fault, m_noMount);
    if (!program.skipReason().isEmpty())
        QSKIP(qPrintable(program.skipReason()));
    TForm6 *w = program.main();
    const QStringList remaining = without(w->ListBox1->entries(), u"b"_s);
    const QByteArray list = program.listBytes(remaining);
    const QString shown = w->RichEdit1->text();
    w->ListBox1->setItemIndex(1);
    QVERIFY(program.pin(u"memo/b"_s));
    QVERIFY(program.arm(list.size(), 0, false));
    FolderState::Snapshot expected = program.files();

    program.dialogs().expect(Kind::Question, u"\"b\"を削除します。よろしいですか？"_s,
                             DialogButton::Yes);
    program.dialogs().expect(Kind::Error, program.failure(program.folder().listFile()));
    program.run([w] { w->Button4->click(); });
    QVERIFY(program.dialogs().verify());

    // The entry and its memo file are gone; the window is not cleared.
    expected.remove(u"memo/b"_s);
    QCOMPARE(differences(expected, program.files()), QString());
    QCOMPARE(w->ListBox1->entries(), remaining);
    QCOMPARE(w->ListBox1->itemIndex(), -1);
    QCOMPARE(w->Edit1->text(), u"a"_s);
    QCOMPARE(w->RichEdit1->text(), shown);

    program.lift();
    program.dialogs().expect(Kind::Question, u"\"\"を削除します。よろしいですか？"_s,
                             DialogButton::Yes);
    w->Button4->click();
    QVERIFY(program.dialogs().verify());
    QCOMPARE(program.folder().read(u"list"_s), list);
    QVERIFY(w->Edit1->text().isEmpty());
}

void TestFullDisk::exportText_data()
{
    rows(u"existing export"_s, u"list after removal"_s, true, true);
    QTest::newRow("new export: limit half the file") << Fault::LimitHalf << false;
    QTest::newRow("new export: full file system") << Fault::DiskFull << false;
    QTest::newRow("new export: no inode left") << Fault::NoInodeLeft << false;
}

void TestFullDisk::exportText()
{
    QFETCH(Fault, fault);
    QFETCH(bool, second);
    const bool exists = QByteArray(QTest::currentDataTag()).startsWith("existing");
    Program program(fault, m_noMount);
    if (!program.skipReason().isEmpty())
        QSKIP(qPrintable(program.skipReason()));
    TForm6 *w = program.main();
    const QString target = program.folder().path() + u"/書き出し.txt"_s;
    if (exists)
        program.folder().write(u"書き出し.txt"_s, "old export\r\n");
    const QStringList entries = w->ListBox1->entries();
    program.typeBody(second);
    const QString body = w->RichEdit1->text();
    const QByteArray exported = MemoFileFormat::exportBytes(w->RichEdit1->document());
    const QByteArray list = program.listBytes(without(entries, u"a"_s));
    QVERIFY(program.pin(u"memo/a"_s));
    QVERIFY(
        program.arm(second ? list.size() : exported.size(), second ? exported.size() : 0, true));
    FolderState::Snapshot expected = program.files();

    program.dialogs().expectSave(target);
    if (exists)
        program.dialogs().expect(Kind::Question, u"同名ファイルが存在します。上書きしますか？"_s,
                                 DialogButton::Yes);
    if (second) {
        program.dialogs().expect(Kind::Information, u"書き出し完了"_s);
        program.dialogs().expect(Kind::Question, u"メモリストから削除しますか？"_s,
                                 DialogButton::Yes);
    }
    program.dialogs().expect(Kind::Error,
                             program.failure(second ? program.folder().listFile() : target));
    program.run([w] { w->N29->trigger(); });
    QVERIFY(program.dialogs().verify());

    QVERIFY(!w->RichEdit1->plainTextMode());
    QCOMPARE(w->Edit1->text(), u"a"_s);
    QCOMPARE(w->RichEdit1->text(), body);
    if (second) {
        expected.insert(u"書き出し.txt"_s, FolderState::fingerprint(exported));
        expected.remove(u"memo/a"_s);
        QCOMPARE(w->ListBox1->entries(), without(entries, u"a"_s));
        QCOMPARE(w->ListBox1->itemIndex(), -1);
    } else {
        QCOMPARE(w->ListBox1->entries(), entries);
        QCOMPARE(w->ListBox1->itemIndex(), 0);
    }
    QCOMPARE(differences(expected, program.files()), QString());

    program.lift();
    if (second) // the failed removal left nothing selected
        w->ListBox1->setItemIndex(0);
    program.dialogs().expectSave(target);
    if (exists || second)
        program.dialogs().expect(Kind::Question, u"同名ファイルが存在します。上書きしますか？"_s,
                                 DialogButton::Yes);
    program.dialogs().expect(Kind::Information, u"書き出し完了"_s);
    program.dialogs().expect(Kind::Question, u"メモリストから削除しますか？"_s,
                             second ? DialogButton::Yes : DialogButton::No);
    w->N29->trigger();
    QVERIFY(program.dialogs().verify());
    QCOMPARE(program.folder().read(u"書き出し.txt"_s), exported);
    if (second)
        QCOMPARE(program.folder().read(u"list"_s),
                 program.listBytes(without(without(entries, u"a"_s), u"b"_s)));
}

void TestFullDisk::exitWithYes()
{
    exitWritesList(true);
}

void TestFullDisk::closeButtonWithYes()
{
    exitWritesList(false);
}

// A way out answered "yes" writes the list last; when that write fails the program stays.
// The exit command ends the program itself; the close button closes the window, which ends it.
void TestFullDisk::exitWritesList(bool exitCommand)
{
    const Kind kind = exitCommand ? Kind::Question : Kind::SystemBox;
    const QString question = exitCommand ? u"終了します"_s : u"終了しますか？"_s;
    auto press = [exitCommand](TForm6 *w) {
        if (exitCommand)
            w->Button3->click();
        else
            w->framePress(HTCLOSE);
    };
    QFETCH(Fault, fault);
    Program program(fault, m_noMount);
    if (!program.skipReason().isEmpty())
        QSKIP(qPrintable(program.skipReason()));
    TForm6 *w = program.main();
    w->N32->trigger(); // a moves below b
    const QStringList moved = w->ListBox1->entries();
    QCOMPARE(moved.mid(0, 2), (QStringList {u"b"_s, u"a"_s}));
    const QByteArray list = program.listBytes(moved);
    QVERIFY(program.arm(list.size(), 0, false));
    const FolderState::Snapshot expected = program.files();
    QSignalSpy terminated(w, &TForm6::terminated);

    program.dialogs().expect(kind, question, DialogButton::Yes);
    program.dialogs().expect(Kind::Error, program.failure(program.folder().listFile()));
    program.run([&] { press(w); });
    QVERIFY(program.dialogs().verify());

    QCOMPARE(differences(expected, program.files()), QString());
    QCOMPARE(terminated.count(), 0);
    QVERIFY(w->isVisible());
    QCOMPARE(w->ListBox1->entries(), moved);

    program.lift();
    program.dialogs().expect(kind, question, DialogButton::Yes);
    press(w);
    QVERIFY(program.dialogs().verify());
    QCOMPARE(program.folder().read(u"list"_s), list);
    if (exitCommand)
        QCOMPARE(terminated.count(), 1);
    else
        QVERIFY(!w->isVisible());
}

void TestFullDisk::fullStateFolder()
{
    // The state folder is on a file system that is full: no draft can be written. Editing,
    // saving and leaving go on; the window says so once, with no box.
    if (!m_noMount.isEmpty())
        QSKIP(qPrintable(m_noMount));
    QTemporaryDir state;
    SmallFileSystem disk(state.path());
    QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
    QVERIFY(disk.fillSpace(0));
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", stateHome); });

    ProgramFolder folder;
    folder.write(u"list"_s, "a\r\n");
    folder.write(u"memo/a"_s, "body of a");
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *w = windows.main();
    w->RichEdit1->setFocus();
    w->RichEdit1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->RichEdit1, u" typed"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w->DraftsNotice->isVisible(), 5000);
    QCOMPARE(w->DraftsNotice->text(), u"変更の控えを保存できません"_s);
    QTest::keyClicks(w->RichEdit1, u" more"_s);
    QTest::qWait(1500);
    QCOMPARE(windows.dialogs.shown().size(), 0);

    windows.dialogs.expect(Kind::Question, u"上書きします。よろしいですか？"_s, DialogButton::Yes)
        .expect(Kind::Information, u"上書き保存しました"_s);
    w->Button7->click();
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(folder.read(u"memo/a"_s), w->RichEdit1->fileBytes());

    QSignalSpy terminated(w, &TForm6::terminated);
    windows.dialogs.expect(Kind::Question, u"終了します"_s, DialogButton::Yes)
        .expect(Kind::Question, u"メモが変更されています。保存しますか？"_s, DialogButton::Cancel);
    w->Button3->click();
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(terminated.count(), 1);
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
