#include "drafts/DraftFile.h"
#include "drafts/DraftFolder.h"
#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/files/UserFolders.h"
#include "tests/drafts/TemporaryStateHome.h"
#include "tests/drafts/WithoutFileAccessOverride.h"
#include "tests/support/Umask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Every test gets a state folder and a program folder of its own.
class TestDraftFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void location_data();
    void location();
    void modesAndNothingInTheProgramFolder();
    void oneRunOwnsTheFolder();
    void leftBehind_data();
    void leftBehind();
    void droppedNewestFirst();
    void tornDroppedDraftsAreSkipped();
    void retention_data();
    void retention();
    void failuresThrow();
    void linkAtTheFolderIsRefused();
    void hugeLiveDraftIsSkipped();
    void readOnlyFolderKeepsNoDrafts();
    void leftoversOfAKillGo();
    void noCopies_data();
    void noCopies();
    void listingReadsHeadersOnly();
    void draftsOfTheFirstVersionStillRead();
    void removeAll();
    void stateFolderOthersCouldSwap_data();
    void stateFolderOthersCouldSwap();

private:
    std::unique_ptr<TemporaryStateHome> m_home;
};

namespace {

Draft draftNamed(const QString &title)
{
    Draft draft;
    draft.title = title;
    draft.body = "{\\rtf1 "_ba + title.toUtf8() + "\\par\r\n}\r\n"_ba;
    draft.savedAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    draft.preview = title;
    return draft;
}

QStringList titles(const QList<DroppedDraft> &drafts)
{
    QStringList result;
    for (const DroppedDraft &dropped : drafts)
        result.append(dropped.draft.title);
    return result;
}

int modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// Whether the user's primary group is named as the user and names no one else.
bool primaryGroupIsPrivate()
{
    const struct passwd *user = ::getpwuid(::getuid());
    const struct group *group = ::getgrgid(::getgid());
    if (!user || !group || std::strcmp(user->pw_name, group->gr_name) != 0)
        return false;
    for (char **member = group->gr_mem; member && *member; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    }
    return true;
}

QStringList everythingIn(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

} // namespace

void TestDraftFolder::init()
{
    m_home = std::make_unique<TemporaryStateHome>();
    QVERIFY(m_home->isValid());
}

void TestDraftFolder::cleanup()
{
    m_home.reset();
}

void TestDraftFolder::location_data()
{
    QTest::addColumn<QString>("stateHome"); // "<tmp>" is this test's state folder
    QTest::addColumn<bool>("underStateHome");

    QTest::newRow("XDG_STATE_HOME absolute") << u"<tmp>"_s << true;
    QTest::newRow("XDG_STATE_HOME relative: the home's") << u"relative/state"_s << false;
    QTest::newRow("XDG_STATE_HOME empty: the home's") << QString() << false;
}

void TestDraftFolder::location()
{
    QFETCH(QString, stateHome);
    QFETCH(bool, underStateHome);
    qputenv("XDG_STATE_HOME",
            QFile::encodeName(stateHome == u"<tmp>"_s ? m_home->statePath() : stateHome));

    // Not HOME, which su may leave pointing at another user's home: the user database's.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home->programPath()));
    const auto restoreHome = qScopeGuard([&home] { qputenv("HOME", home); });
    QString root = m_home->statePath();
    if (!underStateHome) {
        const struct passwd *entry = ::getpwuid(::getuid());
        QVERIFY(entry);
        root = QFile::decodeName(entry->pw_dir) + u"/.local/state"_s;
    }
    QCOMPARE(UserFolders::stateHome(), root);
    const QString a = DraftFolder::folderFor(m_home->programPath());
    QVERIFY2(a.startsWith(root + u"/pennroy/"_s), qPrintable(a));
    // Spelt another way, the same program folder has the same drafts.
    QCOMPARE(DraftFolder::folderFor(m_home->programPath() + u"/."_s), a);
    QCOMPARE(DraftFolder::folderFor(m_home->programPath() + u"/sub/.."_s), a);
    // Another program folder, even of the same name elsewhere, has its own.
    QTemporaryDir other;
    QVERIFY(QDir(other.path()).mkdir(QFileInfo(m_home->programPath()).fileName()));
    const QString b
        = DraftFolder::folderFor(other.path() + u'/' + QFileInfo(m_home->programPath()).fileName());
    QVERIFY(b != a);
    QCOMPARE(QFileInfo(b).path(), QFileInfo(a).path());
}

void TestDraftFolder::modesAndNothingInTheProgramFolder()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    folder.writeLive(draftNamed(u"live"_s));
    folder.drop(draftNamed(u"dropped"_s));

    QCOMPARE(modeOf(m_home->statePath() + u"/pennroy"_s), 0700);
    QCOMPARE(modeOf(folder.path()), 0700);
    QCOMPARE(modeOf(folder.path() + u"/dropped"_s), 0700);
    const QStringList files = everythingIn(folder.path());
    QVERIFY(files.size() >= 4); // lock, live, dropped/, one dropped draft
    for (const QString &path : files) {
        if (QFileInfo(path).isFile())
            QCOMPARE(modeOf(path), 0600);
    }
    QCOMPARE(everythingIn(m_home->programPath()), QStringList());
}

void TestDraftFolder::oneRunOwnsTheFolder()
{
    auto first = std::make_unique<DraftFolder>(m_home->programPath());
    QVERIFY(first->claim());
    QVERIFY(first->claim()); // again: still this run's
    first->writeLive(draftNamed(u"first's"_s));

    // A second run on the same program folder while the first runs.
    DraftFolder second(m_home->programPath());
    QVERIFY(!second.claim());
    QVERIFY(!second.leftBehind());
    second.writeLive(draftNamed(u"second's"_s));
    second.dropLive();
    QVERIFY(second.drop(draftNamed(u"second's dropped"_s)).isEmpty());
    QCOMPARE(titles(first->dropped()), QStringList());
    first->dropLive();
    QCOMPARE(titles(first->dropped()), QStringList {u"first's"_s});

    // A run on another program folder has drafts of its own meanwhile.
    QTemporaryDir otherProgram;
    DraftFolder other(otherProgram.path());
    QVERIFY(other.claim());
    QVERIFY(other.path() != first->path());

    // The first run ends cleanly; a new run finds nothing left behind.
    first.reset();
    DraftFolder third(m_home->programPath());
    QVERIFY(third.claim());
    QVERIFY(!third.leftBehind());
}

void TestDraftFolder::leftBehind_data()
{
    QTest::addColumn<QByteArray>("liveBytes"); // empty: no live draft
    QTest::addColumn<bool>("offered");

    QTest::newRow("none") << QByteArray() << false;
    QTest::newRow("a whole draft") << DraftFile::serialize(draftNamed(u"書きかけ"_s)) << true;
    QTest::newRow("a torn draft") << DraftFile::serialize(draftNamed(u"書きかけ"_s)).chopped(5)
                                  << false;
}

void TestDraftFolder::leftBehind()
{
    QFETCH(QByteArray, liveBytes);
    QFETCH(bool, offered);
    {
        // A run that crashed: its live draft stays.
        DraftFolder crashed(m_home->programPath());
        QVERIFY(crashed.claim());
        if (!liveBytes.isEmpty()) {
            QFile live(crashed.path() + u"/live.draft"_s);
            QVERIFY(live.open(QIODevice::WriteOnly));
            live.write(liveBytes);
        }
    }
    DraftFolder next(m_home->programPath());
    QVERIFY(next.claim());
    QCOMPARE(bool(next.leftBehind()), offered);
    // Whatever the user answers, the left-behind draft is kept among the dropped ones, and
    // the live name is free for this run's own draft.
    QVERIFY(!QFileInfo::exists(next.path() + u"/live.draft"_s));
    if (offered) {
        Draft expected = *DraftFile::parse(liveBytes);
        expected.cause = DropCause::Crash;
        QCOMPARE(next.leftBehind()->draft, expected);
        const QList<DroppedDraft> dropped = next.dropped();
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().id, next.leftBehind()->id);
        next.removeDropped(next.leftBehind()->id);
    }
    QCOMPARE(next.dropped().size(), 0);
}

void TestDraftFolder::droppedNewestFirst()
{
    DraftFolder folder(m_home->programPath());
    QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // The same millisecond twice: the order still holds.
    folder.setClock([&now] { return now; });
    QVERIFY(folder.claim());
    folder.drop(draftNamed(u"one"_s));
    folder.writeLive(draftNamed(u"two"_s));
    folder.dropLive();
    folder.dropLive(); // no live draft any more: nothing
    now = now.addMSecs(1);
    const QString three = folder.drop(draftNamed(u"three"_s));
    now = now.addSecs(3600);
    folder.writeLive(draftNamed(u"four"_s));
    folder.dropLive();
    QCOMPARE(titles(folder.dropped()), (QStringList {u"four"_s, u"three"_s, u"two"_s, u"one"_s}));
    folder.removeDropped(three);
    folder.removeDropped(u"../live.draft"_s); // not a dropped draft's name: nothing
    QCOMPARE(titles(folder.dropped()), (QStringList {u"four"_s, u"two"_s, u"one"_s}));
}

void TestDraftFolder::tornDroppedDraftsAreSkipped()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    folder.drop(draftNamed(u"good"_s));
    // Torn in its header: not listed. Torn in its body: listed from its header, but opening it
    // reads it whole and refuses it.
    const QString tornHeader = folder.drop(draftNamed(u"torn header"_s));
    const QString tornBody = folder.drop(draftNamed(u"torn body"_s));
    QFile header(folder.path() + u"/dropped/"_s + tornHeader);
    QVERIFY(header.resize(40));
    QFile body(folder.path() + u"/dropped/"_s + tornBody);
    QVERIFY(body.resize(body.size() - 1));
    QCOMPARE(titles(folder.dropped()), (QStringList {u"torn body"_s, u"good"_s}));
    QVERIFY_THROWS_EXCEPTION(PlatformError, folder.droppedDraft(tornBody));
}

void TestDraftFolder::retention_data()
{
    QTest::addColumn<int>("old"); // dropped 40 days ago, before the recent ones
    QTest::addColumn<int>("recent"); // dropped within the last day
    QTest::addColumn<int>("keptOld");

    // Delete only what is both beyond the newest 100 and older than 30 days.
    QTest::newRow("100 old: all kept") << 100 << 0 << 100;
    QTest::newRow("103 old: the 3 oldest go") << 103 << 0 << 100;
    QTest::newRow("5 old behind 100 recent: they go") << 5 << 100 << 0;
    QTest::newRow("5 old behind 98 recent: 2 kept") << 5 << 98 << 2;
    QTest::newRow("120 recent, none old: all kept") << 0 << 120 << 0;
}

void TestDraftFolder::retention()
{
    QFETCH(int, old);
    QFETCH(int, recent);
    QFETCH(int, keptOld);

    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    QDateTime clock = now.addDays(-40);
    {
        DraftFolder folder(m_home->programPath());
        folder.setClock([&clock] { return clock; });
        QVERIFY(folder.claim());
        for (int i = 0; i < old; ++i) {
            clock = clock.addSecs(1);
            folder.drop(draftNamed(u"old %1"_s.arg(i)));
        }
        clock = now.addDays(-1);
        for (int i = 0; i < recent; ++i) {
            clock = clock.addSecs(1);
            folder.drop(draftNamed(u"recent %1"_s.arg(i)));
        }
    }
    // The next start, today, lets go of what is beyond both limits.
    DraftFolder folder(m_home->programPath());
    folder.setClock([&now] { return now; });
    QVERIFY(folder.claim());
    const QStringList kept = titles(folder.dropped());
    QStringList expected;
    for (int i = recent - 1; i >= 0; --i)
        expected.append(u"recent %1"_s.arg(i));
    for (int i = old - 1; i >= old - keptOld; --i)
        expected.append(u"old %1"_s.arg(i));
    QCOMPARE(kept, expected);
}

void TestDraftFolder::failuresThrow()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    // A folder at the live name: the atomic replace can't rename over it.
    QVERIFY(QDir().mkpath(folder.path() + u"/live.draft/x"_s));
    QVERIFY_THROWS_EXCEPTION(PlatformError, folder.writeLive(draftNamed(u"a"_s)));
    // A file where dropped/ should be.
    QFile blocker(folder.path() + u"/dropped"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(PlatformError, folder.drop(draftNamed(u"b"_s)));
    QCOMPARE(folder.dropped().size(), 0);

    // No state folder that can be made: no claim, and nothing throws.
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocker.fileName()));
    DraftFolder nowhere(m_home->programPath());
    QVERIFY(!nowhere.claim());
    nowhere.writeLive(draftNamed(u"c"_s));
    QCOMPARE(nowhere.dropped().size(), 0);
}

void TestDraftFolder::linkAtTheFolderIsRefused()
{
    // Whatever a link there leads to, drafts don't go through it.
    QTemporaryDir elsewhere;
    const QString path = DraftFolder::folderFor(m_home->programPath());
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(QFile::link(elsewhere.path(), path));
    DraftFolder folder(m_home->programPath());
    QVERIFY(!folder.claim());
    folder.writeLive(draftNamed(u"a"_s));
    QCOMPARE(everythingIn(elsewhere.path()), QStringList());

    // Nor at the dropped drafts' folder of a folder this run owns.
    QVERIFY(QFile::remove(path));
    DraftFolder owned(m_home->programPath());
    QVERIFY(owned.claim());
    QDir(path + u"/dropped"_s).removeRecursively();
    QVERIFY(QFile::link(elsewhere.path(), path + u"/dropped"_s));
    QVERIFY_THROWS_EXCEPTION(PlatformError, owned.drop(draftNamed(u"b"_s)));
    QCOMPARE(everythingIn(elsewhere.path()), QStringList());
}

void TestDraftFolder::hugeLiveDraftIsSkipped()
{
    // A live draft far beyond what the editor can hold, as a hostile or broken file may be:
    // 64 GiB, sparse. The claim neither reads it into memory nor fails: it says why, keeps the
    // file out of the way, and the folder is this run's as ever.
    const QString path = DraftFolder::folderFor(m_home->programPath());
    QVERIFY(QDir().mkpath(path));
    QFile live(path + u"/live.draft"_s);
    QVERIFY(live.open(QIODevice::WriteOnly));
    if (!live.resize(qint64(64) << 30))
        QSKIP("the file system here has no sparse files");
    live.close();

    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    QVERIFY(!folder.leftBehind());
    QCOMPARE(folder.leftBehindProblem(), u"ストリームからの読み込みに失敗しました"_s);
    QVERIFY(!QFileInfo::exists(path + u"/live.draft"_s));
    // Listed it is not (its header is no draft's), and this run's drafts go on.
    QCOMPARE(folder.dropped().size(), 0);
    folder.writeLive(draftNamed(u"mine"_s));
    folder.dropLive();
    QCOMPARE(titles(folder.dropped()), QStringList {u"mine"_s});
}

void TestDraftFolder::readOnlyFolderKeepsNoDrafts()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    folder.writeLive(draftNamed(u"good"_s));
    const QString live = folder.path() + u"/live.draft"_s;
    const QByteArray good = DraftFile::serialize(draftNamed(u"good"_s));
    QCOMPARE(FileSystem::readWholeFile(live), good);

    // The folder takes no new file, while the live draft itself could still be written: it
    // is never written in place, where a kill would tear the one good draft.
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0500) == 0);
    const auto writable
        = qScopeGuard([&folder] { ::chmod(QFile::encodeName(folder.path()).constData(), 0700); });
    {
        WithoutFileAccessOverride asUser;
        QVERIFY(asUser.isActive());
        QVERIFY_THROWS_EXCEPTION(PlatformError, folder.writeLive(draftNamed(u"newer"_s)));
    }
    QCOMPARE(FileSystem::readWholeFile(live), good);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList {u"live.draft"_s, u"lock"_s}));
}

void TestDraftFolder::leftoversOfAKillGo()
{
    // What a kill leaves on its way to a name: the live draft's pending files (the name, a dot
    // and six letters or digits, or the short form), a dropped draft's. Anything else stays.
    const QString path = DraftFolder::folderFor(m_home->programPath());
    QVERIFY(QDir().mkpath(path + u"/dropped"_s));
    const QString keptName = u"20260501T120000000-0000.draft"_s;
    const QStringList leftovers {u"live.draft.Ab3dE9"_s, u".pennroy.x9Y8z7"_s,
                                 u"dropped/"_s + keptName + u".Qw3rT5"_s,
                                 u"dropped/.pennroy.a1b2c3"_s};
    const QStringList others {u"live.draft.notes"_s, u"dropped/"_s + keptName,
                              u"dropped/readme.txt"_s};
    for (const QString &name : leftovers + others) {
        QFile file(path + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name == u"dropped/"_s + keptName ? DraftFile::serialize(draftNamed(u"x"_s))
                                                    : QByteArray("partial"));
    }

    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    for (const QString &name : leftovers)
        QVERIFY2(!QFileInfo::exists(path + u'/' + name), qPrintable(name));
    for (const QString &name : others)
        QVERIFY2(QFileInfo::exists(path + u'/' + name), qPrintable(name));
}

void TestDraftFolder::noCopies_data()
{
    // Drops one after another, each a draft (title, body) kept directly or through the live
    // draft; the memo folder holds memo a ("body").
    QTest::addColumn<QStringList>("steps"); // "drop|live title body", "deleted title body"
    QTest::addColumn<QStringList>("listed"); // titles, newest first

    QTest::newRow("the same changes dropped twice")
        << QStringList {u"drop a changed"_s, u"drop a changed"_s} << QStringList {u"a"_s};
    QTest::newRow("through the live draft twice")
        << QStringList {u"live a changed"_s, u"live a changed"_s} << QStringList {u"a"_s};
    QTest::newRow("once each way")
        << QStringList {u"drop a changed"_s, u"live a changed"_s} << QStringList {u"a"_s};
    QTest::newRow("what the memo file holds")
        << QStringList {u"drop a body"_s, u"live a body"_s} << QStringList {};
    QTest::newRow("same body, another title")
        << QStringList {u"drop a changed"_s, u"drop b changed"_s} << QStringList {u"b"_s, u"a"_s};
    QTest::newRow("changed again")
        << QStringList {u"drop a changed"_s, u"drop a again"_s} << QStringList {u"a"_s, u"a"_s};
    QTest::newRow("a deleted memo is kept though its file still holds it")
        << QStringList {u"deleted a body"_s} << QStringList {u"a"_s};
}

void TestDraftFolder::noCopies()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);

    QVERIFY(QDir().mkpath(m_home->programPath() + u"/memo"_s));
    QFile memo(m_home->programPath() + u"/memo/a"_s);
    QVERIFY(memo.open(QIODevice::WriteOnly) && memo.write("body") == 4);
    memo.close();

    DraftFolder folder(m_home->programPath());
    QDateTime clock(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    folder.setClock([&clock] { return clock = clock.addSecs(1); });
    QVERIFY(folder.claim());
    for (const QString &step : std::as_const(steps)) {
        const QStringList parts = step.split(u' ');
        Draft draft;
        draft.title = parts[1];
        draft.readFrom = parts[1];
        draft.body = parts.mid(2).join(u' ').toUtf8();
        if (parts[0] == u"live"_s) {
            folder.writeLive(draft);
            folder.dropLive(DropCause::Switch);
            QVERIFY(!QFileInfo::exists(folder.path() + u"/live.draft"_s));
        } else {
            draft.cause = parts[0] == u"deleted"_s ? DropCause::DeletedMemo : DropCause::Switch;
            folder.drop(draft);
        }
    }
    QCOMPARE(titles(folder.dropped()), listed);
}

void TestDraftFolder::listingReadsHeadersOnly()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    Draft draft = draftNamed(u"long"_s);
    draft.body = QByteArray(4 << 20, 'x');
    draft.cause = DropCause::Import;
    draft.preview = QString(1000, u'長');
    const QString id = folder.drop(draft);

    // The body damaged: the list, which reads only the header, still shows the draft with
    // what the header says; opening it reads it whole and finds the damage.
    QFile file(folder.path() + u"/dropped/"_s + id);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(file.size() - 10) && file.write("y") == 1);
    file.close();
    const QList<DroppedDraft> listed = folder.dropped();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().id, id);
    QCOMPARE(listed.first().draft.title, u"long"_s);
    QCOMPARE(listed.first().draft.cause, DropCause::Import);
    QCOMPARE(listed.first().draft.savedAt, draft.savedAt);
    QCOMPARE(listed.first().bodySize, draft.body.size());
    QVERIFY(listed.first().draft.body.isEmpty());
    // The first line is kept short in the header, however long the memo's.
    QCOMPARE(listed.first().draft.preview, QString(200, u'長'));
    QVERIFY_THROWS_EXCEPTION(PlatformError, folder.droppedDraft(id));

    // An intact one opens whole.
    const QString intact = folder.drop(draftNamed(u"short"_s));
    QCOMPARE(folder.droppedDraft(intact).body, draftNamed(u"short"_s).body);

    // One grown to 64 GiB behind its header (sparse): listed at once, as nothing past the
    // header is read; a whole read would refuse it, or run out of memory.
    QFile grown(folder.path() + u"/dropped/"_s + intact);
    if (!grown.resize(qint64(64) << 30))
        QSKIP("the file system here has no sparse files");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(titles(folder.dropped()), (QStringList {u"short"_s, u"long"_s}));
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY_THROWS_EXCEPTION(PlatformError, folder.droppedDraft(intact));
}

namespace {

// A draft file as the first version wrote it: every field with its length, the body among
// them, and one SHA-256 of all before it at the end.
QByteArray firstVersionFile(const Draft &draft)
{
    QByteArray out("PNRYDRFT\0\0\0\1", 12);
    auto field = [&out](const QByteArray &bytes) {
        char length[4];
        qToBigEndian(quint32(bytes.size()), length);
        out.append(length, 4);
        out.append(bytes);
    };
    QByteArray time(8, '\0');
    qToBigEndian(qint64(draft.savedAt.toMSecsSinceEpoch()), time.data());
    field(draft.title.toUtf8());
    field(draft.body);
    field(draft.readFrom.toUtf8());
    field(draft.readStamp.toBytes());
    field(time);
    field(draft.preview.toUtf8());
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
    return out;
}

} // namespace

void TestDraftFolder::draftsOfTheFirstVersionStillRead()
{
    // Users have drafts an earlier run wrote: listed, opened and offered after a crash.
    Draft old = draftNamed(u"以前の"_s);
    old.readFrom = u"以前の"_s;
    const QString path = DraftFolder::folderFor(m_home->programPath());
    QVERIFY(QDir().mkpath(path + u"/dropped"_s));
    const QString id = u"20260401T100000000-0000.draft"_s;
    for (const QString &name : {u"dropped/"_s + id, u"live.draft"_s}) {
        QFile file(path + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(firstVersionFile(name == u"live.draft"_s ? draftNamed(u"crashed"_s) : old));
    }
    QCOMPARE(*DraftFile::parse(firstVersionFile(old)), old);

    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    QVERIFY(folder.leftBehind());
    QCOMPARE(folder.leftBehind()->draft.title, u"crashed"_s);
    QCOMPARE(folder.leftBehind()->draft.body, draftNamed(u"crashed"_s).body);
    const QList<DroppedDraft> listed = folder.dropped();
    QCOMPARE(titles(listed), (QStringList {u"crashed"_s, u"以前の"_s}));
    QCOMPARE(listed.last().bodySize, old.body.size());
    QCOMPARE(listed.last().draft.cause, DropCause::Unknown);
    QCOMPARE(folder.droppedDraft(id), old);
}

void TestDraftFolder::removeAll()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    folder.drop(draftNamed(u"one"_s));
    folder.drop(draftNamed(u"two"_s));
    folder.writeLive(draftNamed(u"live"_s));
    QFile other(folder.path() + u"/dropped/notes.txt"_s);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    folder.removeAllDropped();
    QCOMPARE(folder.dropped().size(), 0);
    // Only dropped drafts go: the live draft and what is no draft stay.
    QVERIFY(QFileInfo::exists(folder.path() + u"/live.draft"_s));
    QVERIFY(other.exists());
}

void TestDraftFolder::stateFolderOthersCouldSwap_data()
{
    // XDG_STATE_HOME is <tmp>/<above>/deeper/state; what <above> is ("missing", made by the
    // claim; a mode; "nobody's"; a link to a folder of a mode), and whether drafts are kept.
    QTest::addColumn<QString>("above");
    QTest::addColumn<bool>("kept");

    QTest::newRow("missing, umask 000: every folder made 0700") << u"missing"_s << true;
    QTest::newRow("0755 of the user") << u"0755"_s << true;
    QTest::newRow("open to all, sticky as /tmp") << u"1777"_s << true;
    QTest::newRow("open to all → refused") << u"0777"_s << false;
    QTest::newRow("open to a group of others → refused") << u"0770 nogroup"_s << false;
    // Where each user has a group of their own, the user's folders are written by that group.
    QTest::newRow("open to the user's private group") << u"0770 own group"_s << true;
    QTest::newRow("another user's → refused") << u"nobody's"_s << false;
    // A link on the way is followed, as /home may be one: what counts is where it leads.
    QTest::newRow("a link to a folder of the user's 0755") << u"link to 0755"_s << true;
    QTest::newRow("a link to a folder open to all → refused") << u"link to 0777"_s << false;
}

// Drafts hold what is typed: where another user could swap the drafts folder, or one above
// it, for one of their own, nothing is written.
void TestDraftFolder::stateFolderOthersCouldSwap()
{
    QFETCH(QString, above);
    QFETCH(bool, kept);
    if ((above == u"nobody's"_s || above.endsWith(u"nogroup"_s)) && ::geteuid() != 0)
        QSKIP("needs root to give a folder to another user or group");
    if (above.endsWith(u"own group"_s) && !primaryGroupIsPrivate())
        QSKIP("the user's primary group is not a group of the user's own");
    const QString shared = m_home->statePath() + u"/shared"_s;
    const QString state = shared + u"/deeper/state"_s;
    QTemporaryDir elsewhere;
    if (above.startsWith(u"link to "_s)) {
        QVERIFY(QFile::link(elsewhere.path(), shared));
        above = above.mid(8);
        QVERIFY(::chmod(QFile::encodeName(elsewhere.path()).constData(),
                        mode_t(above.toInt(nullptr, 8)))
                == 0);
    } else if (above != u"missing"_s) {
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(),
                        above == u"nobody's"_s ? 0755 : mode_t(above.left(4).toInt(nullptr, 8)))
                == 0);
        if (above == u"nobody's"_s)
            QVERIFY(::chown(QFile::encodeName(shared).constData(), 65534, 65534) == 0);
        if (above.endsWith(u"nogroup"_s))
            QVERIFY(::chown(QFile::encodeName(shared).constData(), uid_t(-1), 65534) == 0);
    }
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));

    DraftFolder folder(m_home->programPath());
    {
        const Umask scope {000};
        QCOMPARE(folder.claim(), kept);
    }
    folder.writeLive(draftNamed(u"typed"_s));
    QCOMPARE(QFileInfo::exists(folder.path() + u"/live.draft"_s), kept);
    if (kept) {
        folder.drop(draftNamed(u"dropped"_s));
        // Each folder the claim made, from the first missing one down, and what it made in them.
        QStringList made {folder.path(), folder.path() + u"/dropped"_s, state + u"/pennroy"_s,
                          state, shared + u"/deeper"_s};
        if (above == u"missing"_s)
            made.append(shared);
        for (const QString &path : std::as_const(made))
            QVERIFY2(modeOf(path) == 0700, qPrintable(path));
        for (const QString &path : everythingIn(folder.path())) {
            if (QFileInfo(path).isFile())
                QVERIFY2(modeOf(path) == 0600, qPrintable(path));
        }
    }
}

QTEST_GUILESS_MAIN(TestDraftFolder)
#include "tst_draftfolder.moc"
