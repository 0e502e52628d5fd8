#include "drafts/DraftFile.h"
#include "drafts/DraftFolder.h"
#include "platform/files/PlatformError.h"
#include "tests/drafts/TemporaryStateHome.h"
#include "tests/support/Umask.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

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
    draft.firstLine = title;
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
    QCOMPARE(DraftFolder::stateFolder(), root);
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
        QCOMPARE(next.leftBehind()->draft, *DraftFile::parse(liveBytes));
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
    const QString torn = folder.drop(draftNamed(u"torn"_s));
    QFile file(folder.path() + u"/dropped/"_s + torn);
    QVERIFY(file.resize(file.size() - 1));
    QCOMPARE(titles(folder.dropped()), QStringList {u"good"_s});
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
