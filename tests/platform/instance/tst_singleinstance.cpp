#include "platform/instance/SingleInstance.h"
#include "tests/platform/files/AsNobody.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Outcome = SingleInstance::Outcome;

Q_DECLARE_METATYPE(SingleInstance::Outcome)

namespace {

// A process of the test binary itself that runs the current row's child part: as the user
// nobody or as the same user, with the folder given.
const char *sameUserVariable = "PENNROY_INSTANCE_CHILD_FOLDER";

struct stat statusOf(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QString rowArgument()
{
    return QString::fromLatin1(QTest::currentTestFunction()) + u':'
        + QString::fromUtf8(QTest::currentDataTag());
}

// Starts the current row again in a child; asNobody switches to the user nobody first.
void startChild(QProcess &child, const QString &folder, bool asNobody)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (asNobody) {
        environment.insert(QString::fromLatin1(AsNobody::variable()), folder);
        child.setProcessEnvironment(environment);
        child.start(u"setpriv"_s,
                    {u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s,
                     QCoreApplication::applicationFilePath(), rowArgument()});
    } else {
        environment.insert(QString::fromLatin1(sameUserVariable), folder);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {rowArgument()});
    }
}

// The first line the child reports ("@@..."), waiting with the event loop running.
QString nextReport(QProcess &child, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith(u"@@"_s))
                return line.mid(2);
        }
        if (child.state() == QProcess::NotRunning && !child.canReadLine())
            break;
        QTest::qWait(20);
    }
    return u"<no report: "_s + QString::fromUtf8(child.readAllStandardError()) + u'>';
}

void stopChild(QProcess &child)
{
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(10000);
    }
}

// A later start of the program, on a thread of its own so that the running one (this
// thread) answers it.
Outcome startElsewhere(const QString &programFolder, const QByteArray &activationToken = {})
{
    std::future<Outcome> outcome = std::async(std::launch::async, [programFolder, activationToken] {
        SingleInstance later(programFolder);
        return later.start(activationToken);
    });
    while (outcome.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return outcome.get();
}

// Keeps the child alive, answering whoever connects, until it is killed.
[[noreturn]] void serveForever(QLocalServer &server, const QByteArray &answer)
{
    QObject::connect(&server, &QLocalServer::newConnection, [&server, answer] {
        while (QLocalSocket *connection = server.nextPendingConnection()) {
            connection->waitForReadyRead(1000);
            connection->write(answer);
            connection->flush();
        }
    });
    for (;;)
        QTest::qWait(1000);
}

// A socket file nothing listens on any more, as a killed program leaves it.
bool bindAndAbandon(const QString &path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (descriptor < 0 || size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), native.size() + 1);
    const bool bound
        = ::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound;
}

// The runtime folder for one test: XDG_RUNTIME_DIR points at a private folder of its own,
// TMPDIR and XDG_CACHE_HOME at others, and all go back as they were.
class RuntimeFixture
{
public:
    RuntimeFixture()
        : m_oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
        , m_oldTemp(qgetenv("TMPDIR"))
        , m_oldCache(qgetenv("XDG_CACHE_HOME"))
        , m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        , m_hadTemp(qEnvironmentVariableIsSet("TMPDIR"))
        , m_hadCache(qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache()));
    }
    ~RuntimeFixture()
    {
        restore("XDG_RUNTIME_DIR", m_hadRuntime, m_oldRuntime);
        restore("TMPDIR", m_hadTemp, m_oldTemp);
        restore("XDG_CACHE_HOME", m_hadCache, m_oldCache);
    }
    bool isValid() const { return m_runtime.isValid() && m_temp.isValid() && m_home.isValid(); }
    QString runtime() const { return m_longRuntime.isEmpty() ? m_runtime.path() : m_longRuntime; }
    // XDG_RUNTIME_DIR becomes a private folder whose path is this long, deep in the runtime
    // folder, as a runtime or cache folder may be below a deep home or build folder.
    bool useRuntimeOfLength(qsizetype length)
    {
        QString path = m_runtime.path();
        while (path.size() < length) {
            // Names of up to 60 letters; never one shorter than 10 left for the last.
            const qsizetype left = length - path.size() - 1;
            const qsizetype name = left <= 60 ? left : std::min<qsizetype>(60, left - 10);
            if (name < 1)
                return false;
            path += u'/' + QString(name, u'r');
            if (!QDir().mkdir(path) || !setMode(path, 0700))
                return false;
        }
        m_longRuntime = path;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
        return path.size() == length;
    }
    QString temp() const { return m_temp.path(); }
    // Not there yet: the program makes it, as a first start makes ~/.cache.
    QString cache() const { return m_home.path() + u"/.cache"_s; }
    QString programFolder() const { return m_temp.path(); }

private:
    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_temp;
    QTemporaryDir m_home;
    QString m_longRuntime;
    QByteArray m_oldRuntime;
    QByteArray m_oldTemp;
    QByteArray m_oldCache;
    bool m_hadRuntime;
    bool m_hadTemp;
    bool m_hadCache;
};

// The rows of a test that runs in the fixture's runtime folder and again in one whose path
// is far longer than a local socket's address holds (107 bytes).
void addRuntimeLengthRows()
{
    QTest::addColumn<int>("runtimeLength"); // 0: the fixture's own
    QTest::newRow("runtime folder of the test's own") << 0;
    QTest::newRow("runtime folder with a 200-character path") << 200;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void runtimeFolder_data();
    void runtimeFolder();
    void socketName();
    void secondStartActivatesTheFirst_data();
    void secondStartActivatesTheFirst();
    void activationTokenReachesTheRunningProgram_data();
    void activationTokenReachesTheRunningProgram();
    void staleSocketOfAKilledProgram_data();
    void staleSocketOfAKilledProgram();
    void simultaneousStartsAfterACrash();
    void nameNotAnsweringAsTheProgram_data();
    void nameNotAnsweringAsTheProgram();
    void nameHeldByAnotherUser_data();
    void nameHeldByAnotherUser();
    void connectionFromAnotherUserIsRefused();
};

void TestSingleInstance::runtimeFolder_data()
{
    QTest::addColumn<QString>("runtime"); // "set 0700", "set 0755", "a file", "in 0777", "unset"
    QTest::addColumn<QString>("own"); // what stands at <cache>/pennroy before
    QTest::addColumn<int>("umask");
    QTest::addColumn<QString>("expected"); // "runtime", "own" or "" (no guard)
    // Where the cache folder is: "" the fixture's, "missing" below two missing folders, else
    // in a folder of this mode (or another user's) that holds nothing else yet.
    QTest::addColumn<QString>("cacheAbove");

    QTest::newRow("XDG_RUNTIME_DIR private → it")
        << u"set 0700"_s << u"none"_s << 022 << u"runtime"_s << QString();
    QTest::newRow("unset → own folder made 0700")
        << u"unset"_s << u"none"_s << 022 << u"own"_s << QString();
    QTest::newRow("unset, umask 177 → own folder still made 0700")
        << u"unset"_s << u"none"_s << 0177 << u"own"_s << QString();
    QTest::newRow("XDG_RUNTIME_DIR 0755 → own folder")
        << u"set 0755"_s << u"none"_s << 022 << u"own"_s << QString();
    QTest::newRow("XDG_RUNTIME_DIR a file → own folder")
        << u"a file"_s << u"none"_s << 022 << u"own"_s << QString();
    QTest::newRow("own folder there, 0700 → used")
        << u"unset"_s << u"0700"_s << 022 << u"own"_s << QString();
    QTest::newRow("own folder 0755 → no guard, left as it is")
        << u"unset"_s << u"0755"_s << 022 << QString() << QString();
    QTest::newRow("own folder a link to a private folder → no guard")
        << u"unset"_s << u"link"_s << 022 << QString() << QString();
    QTest::newRow("own folder a file → no guard")
        << u"unset"_s << u"file"_s << 022 << QString() << QString();
    QTest::newRow("own folder of another user → no guard")
        << u"unset"_s << u"nobody's"_s << 022 << QString() << QString();
    // Anyone can make a name in the temporary folder first; nothing there is used.
    QTest::newRow("another user's pennroy-<uid> in the temporary folder → own folder")
        << u"unset"_s << u"squatted in temp"_s << 022 << u"own"_s << QString();
    QTest::newRow("unset, umask 000, no cache folder nor its parents → all made 0700")
        << u"unset"_s << u"none"_s << 0 << u"own"_s << u"missing"_s;
    // A folder on the way that someone else can write lets them swap the rest for their own.
    QTest::newRow("XDG_RUNTIME_DIR private but in a folder open to all → own folder")
        << u"in 0777"_s << u"none"_s << 022 << u"own"_s << QString();
    QTest::newRow("cache folder in a folder open to all → no guard")
        << u"unset"_s << u"none"_s << 022 << QString() << u"0777"_s;
    QTest::newRow("cache folder in a folder a group of others can write → no guard")
        << u"unset"_s << u"none"_s << 022 << QString() << u"0770 nogroup"_s;
    QTest::newRow("cache folder in another user's folder → no guard")
        << u"unset"_s << u"none"_s << 022 << QString() << u"nobody's"_s;
    // Others can't rename or remove what isn't theirs in a sticky folder.
    QTest::newRow("cache folder in a sticky folder open to all, as /tmp → own folder")
        << u"unset"_s << u"none"_s << 022 << u"own"_s << u"1777"_s;
}

void TestSingleInstance::runtimeFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, own);
    QFETCH(int, umask);
    QFETCH(QString, expected);
    QFETCH(QString, cacheAbove);
    if ((own == u"nobody's"_s || cacheAbove == u"nobody's"_s || cacheAbove.endsWith(u"nogroup"_s))
        && ::geteuid() != 0)
        QSKIP("needs root to give a folder to another user or group");
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    if (own == u"squatted in temp"_s && ::geteuid() != 0)
        QSKIP("needs root to give a folder to another user");
    QString cache = fixture.cache();
    // The folders the program is to make for the cache folder, beyond the fixture's own.
    QStringList missing;
    if (cacheAbove == u"missing"_s) {
        const QString home = QFileInfo(fixture.cache()).path();
        missing = QStringList {home + u"/a"_s, home + u"/a/b"_s};
        cache = missing.last() + u"/.cache"_s;
    } else if (!cacheAbove.isEmpty()) {
        const QString above = fixture.temp() + u"/above"_s;
        QVERIFY(QDir().mkdir(above));
        QVERIFY(setMode(
            above, cacheAbove == u"nobody's"_s ? 0755 : cacheAbove.left(4).toUInt(nullptr, 8)));
        if (cacheAbove == u"nobody's"_s)
            QVERIFY(::chown(QFile::encodeName(above).constData(), 65534, 65534) == 0);
        if (cacheAbove.endsWith(u"nogroup"_s))
            QVERIFY(::chown(QFile::encodeName(above).constData(), uid_t(-1), 65534) == 0);
        cache = above + u"/.cache"_s;
    }
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString ownFolder = cache + u"/pennroy"_s;
    if (own != u"none"_s && own != u"squatted in temp"_s)
        QVERIFY(QDir().mkpath(cache));
    else
        missing << cache;
    if (runtime == u"unset"_s) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else if (runtime == u"set 0755"_s) {
        QVERIFY(setMode(fixture.runtime(), 0755));
    } else if (runtime == u"a file"_s) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fixture.temp() + u"/file"_s));
    } else if (runtime == u"in 0777"_s) {
        const QString open = fixture.temp() + u"/open"_s;
        QVERIFY(QDir().mkpath(open + u"/run"_s));
        QVERIFY(setMode(open, 0777));
        QVERIFY(setMode(open + u"/run"_s, 0700));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open + u"/run"_s));
    }
    QFile(fixture.temp() + u"/file"_s).open(QIODevice::WriteOnly);
    if (own == u"0700"_s || own == u"0755"_s || own == u"nobody's"_s) {
        QVERIFY(QDir().mkdir(ownFolder));
        QVERIFY(setMode(ownFolder, own == u"0755"_s ? 0755 : 0700));
        if (own == u"nobody's"_s)
            QVERIFY(::chown(QFile::encodeName(ownFolder).constData(), 65534, 65534) == 0);
    } else if (own == u"link"_s) {
        QVERIFY(QFile::link(fixture.runtime(), ownFolder));
    } else if (own == u"file"_s) {
        QVERIFY(QFile::copy(fixture.temp() + u"/file"_s, ownFolder));
    } else if (own == u"squatted in temp"_s) {
        // The user nobody makes the name first, in a temporary folder open to all as /tmp is.
        QVERIFY(setMode(fixture.temp(), 01777));
        const QString squatted = fixture.temp() + u"/pennroy-"_s + QString::number(::getuid());
        QProcess squatter;
        squatter.start(u"setpriv"_s,
                       {u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, u"mkdir"_s,
                        u"-m"_s, u"777"_s, squatted});
        QVERIFY(squatter.waitForFinished(10000) && squatter.exitCode() == 0);
        QCOMPARE(statusOf(squatted).st_uid, uid_t(65534));
    }
    const struct stat before = statusOf(ownFolder);

    QString folder;
    {
        const mode_t old = ::umask(mode_t(umask));
        folder = SingleInstance::runtimeFolder();
        ::umask(old);
    }

    if (expected == u"runtime"_s) {
        QCOMPARE(folder, fixture.runtime());
    } else if (expected == u"own"_s) {
        QCOMPARE(folder, ownFolder);
        QCOMPARE(statusOf(ownFolder).st_mode & 07777, mode_t(0700));
        // Whatever the umask, nothing the program made for itself is open to others.
        for (const QString &made : std::as_const(missing))
            QVERIFY2((statusOf(made).st_mode & 07777) == 0700, qPrintable(made));
    } else {
        QCOMPARE(folder, QString());
        QCOMPARE(SingleInstance::socketPath(fixture.programFolder()), QString());
        if (own != u"none"_s) {
            QCOMPARE(statusOf(ownFolder).st_mode, before.st_mode);
            QCOMPARE(statusOf(ownFolder).st_uid, before.st_uid);
        }
        // The program runs unguarded and can say why.
        SingleInstance program(fixture.programFolder());
        QCOMPARE(program.start(), Outcome::Unguarded);
        QVERIFY(!program.problem().isEmpty());
    }
}

// The name holds the user and the folder: one per folder, the same through any path to it.
void TestSingleInstance::socketName()
{
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    const QString folder = fixture.temp() + u"/program"_s;
    QVERIFY(QDir().mkpath(folder + u"/sub"_s));
    QVERIFY(QFile::link(folder, fixture.temp() + u"/link"_s));

    const QString name = SingleInstance::socketPath(folder);
    const QString prefix = fixture.runtime() + u"/pennroy-"_s + QString::number(::getuid()) + u'-';
    QVERIFY2(name.startsWith(prefix), qPrintable(name));
    QCOMPARE(SingleInstance::socketPath(fixture.temp() + u"/link"_s), name);
    QCOMPARE(SingleInstance::socketPath(folder + u"/sub/.."_s), name);
    QVERIFY(SingleInstance::socketPath(folder + u"/sub"_s) != name);
    // Under the limit of a socket's path, with room for a long runtime folder.
    QVERIFY(name.size() - fixture.runtime().size() < 60);
}

void TestSingleInstance::secondStartActivatesTheFirst_data()
{
    addRuntimeLengthRows();
}

void TestSingleInstance::secondStartActivatesTheFirst()
{
    QFETCH(int, runtimeLength);
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    if (runtimeLength > 0)
        QVERIFY(fixture.useRuntimeOfLength(runtimeLength));
    const QString path = SingleInstance::socketPath(fixture.programFolder());
    QVERIFY(path.startsWith(fixture.runtime() + u'/'));
    {
        SingleInstance first(fixture.programFolder());
        QSignalSpy activations(&first, &SingleInstance::activationRequested);

        QCOMPARE(first.start(), Outcome::Listening);
        QCOMPARE(first.problem(), QString());
        const struct stat socket = statusOf(path);
        QVERIFY(S_ISSOCK(socket.st_mode));
        QCOMPARE(socket.st_mode & 07777, mode_t(0600));

        QCOMPARE(startElsewhere(fixture.programFolder(), "wayland=Vb3A_1"),
                 Outcome::AlreadyRunning);
        QTRY_COMPARE(activations.count(), 1);
        QCOMPARE(activations.at(0).at(0).toByteArray(), QByteArray("wayland=Vb3A_1"));
        QCOMPARE(startElsewhere(fixture.programFolder()), Outcome::AlreadyRunning);
        QTRY_COMPARE(activations.count(), 2);
        // Another program folder has a guard of its own.
        SingleInstance other(fixture.runtime());
        QCOMPARE(other.start(), Outcome::Listening);
        QCOMPARE(activations.count(), 2);
    }
    // A program that ends takes its socket with it.
    QCOMPARE(statusOf(path).st_mode, mode_t(0));
}

void TestSingleInstance::activationTokenReachesTheRunningProgram_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("received");
    const QByteArray both = "wayland=Vb3A_1 x11=host-1234-0-pennroy_TIME5678";
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("both kinds") << both << both;
    QTest::newRow("a line break") << QByteArray("wayland=a\nx11=b") << QByteArray();
    QTest::newRow("a control character") << QByteArray("wayland=a\x1b") << QByteArray();
    QTest::newRow("longest") << QByteArray(512, 'a') << QByteArray(512, 'a');
    QTest::newRow("too long") << QByteArray(513, 'a') << QByteArray();
}

// The token a second start was launched with is what the running program gets; a token that
// isn't one line of printable ASCII is dropped, and the window is still asked for.
void TestSingleInstance::activationTokenReachesTheRunningProgram()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, received);
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    SingleInstance running(fixture.programFolder());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);
    QCOMPARE(running.start(), Outcome::Listening);

    QCOMPARE(startElsewhere(fixture.programFolder(), sent), Outcome::AlreadyRunning);
    QTRY_COMPARE(activations.count(), 1);
    QCOMPARE(activations.at(0).at(0).toByteArray(), received);
}

void TestSingleInstance::staleSocketOfAKilledProgram_data()
{
    addRuntimeLengthRows();
}

void TestSingleInstance::staleSocketOfAKilledProgram()
{
    if (const QByteArray folder = qgetenv(sameUserVariable); !folder.isEmpty()) {
        auto *running = new SingleInstance(QFile::decodeName(folder));
        AsNobody::report(running->start() == Outcome::Listening ? u"listening"_s : u"not"_s);
        for (;;)
            QTest::qWait(1000);
    }
    QFETCH(int, runtimeLength);
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    if (runtimeLength > 0)
        QVERIFY(fixture.useRuntimeOfLength(runtimeLength));
    const QString path = SingleInstance::socketPath(fixture.programFolder());
    QProcess killed;
    startChild(killed, fixture.programFolder(), false);
    QCOMPARE(nextReport(killed), u"listening"_s);
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished(10000));
    QVERIFY(S_ISSOCK(statusOf(path).st_mode));

    SingleInstance next(fixture.programFolder());
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    QCOMPARE(next.start(), Outcome::Listening);
    QVERIFY(S_ISSOCK(statusOf(path).st_mode));
    QCOMPARE(startElsewhere(fixture.programFolder()), Outcome::AlreadyRunning);
    QTRY_COMPARE(activations.count(), 1);
}

// Two starts at once (a double click, a session restoring the program) that both find the
// socket a crash left: one takes the name over and the other asks it for the window. Neither
// may remove the socket the other has just made and listen as well.
void TestSingleInstance::simultaneousStartsAfterACrash()
{
    if (const QByteArray folder = qgetenv(sameUserVariable); !folder.isEmpty()) {
        auto *start = new SingleInstance(QFile::decodeName(folder));
        const Outcome outcome = start->start();
        AsNobody::report(outcome == Outcome::Listening            ? u"listening"_s
                             : outcome == Outcome::AlreadyRunning ? u"asked"_s
                                                                  : u"unguarded"_s);
        for (;;)
            QTest::qWait(1000);
    }
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    const QString path = SingleInstance::socketPath(fixture.programFolder());
    QMap<QString, int> pairs;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(path); // the last round's program, killed
        QVERIFY(bindAndAbandon(path));
        QProcess starts[2];
        auto stop = qScopeGuard([&] {
            for (QProcess &start : starts)
                stopChild(start);
        });
        for (QProcess &start : starts)
            startChild(start, fixture.programFolder(), false);
        QStringList outcomes {nextReport(starts[0]), nextReport(starts[1])};
        outcomes.sort();
        ++pairs[outcomes.join(u" + "_s)];
    }
    const QMap<QString, int> expected {{u"asked + listening"_s, rounds}};
    QCOMPARE(pairs, expected);
}

// The user's own things at the name that aren't a program answering: never trusted, and
// only a socket nothing listens on is taken over.
void TestSingleInstance::nameNotAnsweringAsTheProgram_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("a socket answering something else → no guard")
        << u"other answer"_s << Outcome::Unguarded;
    QTest::newRow("a socket that says nothing → no guard") << u"silent"_s << Outcome::Unguarded;
    QTest::newRow("a plain file → no guard, kept") << u"file"_s << Outcome::Unguarded;
    QTest::newRow("a folder → no guard, kept") << u"folder"_s << Outcome::Unguarded;
    QTest::newRow("a socket nothing listens on → taken over") << u"dead"_s << Outcome::Listening;
}

void TestSingleInstance::nameNotAnsweringAsTheProgram()
{
    QFETCH(QString, what);
    QFETCH(Outcome, outcome);
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    const QString path = SingleInstance::socketPath(fixture.programFolder());
    QLocalServer other;
    QList<QLocalSocket *> connections;
    if (what == u"other answer"_s || what == u"silent"_s) {
        QVERIFY(other.listen(path));
        const QByteArray answer = what == u"silent"_s ? QByteArray() : "HTTP/1.0 200 OK\r\n\r\n";
        connect(&other, &QLocalServer::newConnection, this, [&, answer] {
            while (QLocalSocket *connection = other.nextPendingConnection()) {
                connections.append(connection);
                if (!answer.isEmpty())
                    connection->write(answer);
            }
        });
    } else if (what == u"file"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (what == u"folder"_s) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QVERIFY(bindAndAbandon(path));
    }
    const mode_t kind = statusOf(path).st_mode & S_IFMT;

    SingleInstance program(fixture.programFolder());
    // A server of this thread answers only while this thread waits.
    const Outcome started
        = other.isListening() ? startElsewhere(fixture.programFolder()) : program.start();

    QCOMPARE(started, outcome);
    QCOMPARE(statusOf(path).st_mode & S_IFMT, kind);
    if (other.isListening())
        QCOMPARE(connections.size(), 1);
    if (outcome == Outcome::Listening)
        QCOMPARE(startElsewhere(fixture.programFolder()), Outcome::AlreadyRunning);
}

// Another user's file or socket at the name (in a runtime folder that let them in for a
// moment) doesn't keep the program from starting, and stays as it was.
void TestSingleInstance::nameHeldByAnotherUser_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a file") << u"file"_s;
    QTest::newRow("a socket nothing listens on") << u"dead socket"_s;
    QTest::newRow("a socket answering as the program does") << u"answering socket"_s;
}

void TestSingleInstance::nameHeldByAnotherUser()
{
    QFETCH(QString, what);
    if (AsNobody::inChild()) {
        const QString path = AsNobody::childFolder();
        if (what == u"file"_s) {
            QFile file(path);
            AsNobody::report(file.open(QIODevice::WriteOnly) ? u"made"_s : file.errorString());
        } else if (what == u"dead socket"_s) {
            AsNobody::report(bindAndAbandon(path) ? u"made"_s : u"bind failed"_s);
        } else {
            QLocalServer server;
            if (!server.listen(path)) {
                AsNobody::report(server.errorString());
                return;
            }
            AsNobody::report(u"made"_s);
            serveForever(server, SingleInstance::reply());
        }
        return;
    }
    if (const QString why = AsNobody::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    const QString path = SingleInstance::socketPath(fixture.programFolder());
    QVERIFY(setMode(fixture.runtime(), 0777));
    QProcess squatter;
    startChild(squatter, path, true);
    auto stop = qScopeGuard([&] { stopChild(squatter); });
    QCOMPARE(nextReport(squatter), u"made"_s);
    QVERIFY(setMode(fixture.runtime(), 0700));
    const struct stat before = statusOf(path);
    QCOMPARE(before.st_uid, uid_t(65534));

    SingleInstance program(fixture.programFolder());
    QCOMPARE(program.start(), Outcome::Unguarded);

    const struct stat after = statusOf(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_ino, before.st_ino);
}

// A runtime folder opened up by mistake lets another user reach the socket; the program
// still answers only its own user.
void TestSingleInstance::connectionFromAnotherUserIsRefused()
{
    if (AsNobody::inChild()) {
        QLocalSocket socket;
        socket.connectToServer(AsNobody::childFolder());
        if (!socket.waitForConnected(5000)) {
            AsNobody::report(u"no connection: "_s + socket.errorString());
            return;
        }
        socket.write(SingleInstance::request());
        socket.waitForBytesWritten(5000);
        while (socket.bytesAvailable() < SingleInstance::reply().size()
               && socket.waitForReadyRead(5000)) { }
        AsNobody::report(socket.readAll() == SingleInstance::reply() ? u"answered"_s
                                                                     : u"refused"_s);
        return;
    }
    if (const QString why = AsNobody::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    RuntimeFixture fixture;
    QVERIFY(fixture.isValid());
    const QString path = SingleInstance::socketPath(fixture.programFolder());
    SingleInstance running(fixture.programFolder());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);
    QCOMPARE(running.start(), Outcome::Listening);
    QVERIFY(setMode(fixture.runtime(), 0711));
    QVERIFY(setMode(path, 0666));

    QProcess stranger;
    startChild(stranger, path, true);
    auto stop = qScopeGuard([&] { stopChild(stranger); });
    QCOMPARE(nextReport(stranger), u"refused"_s);

    QCOMPARE(activations.count(), 0);
    QVERIFY(setMode(fixture.runtime(), 0700));
    QCOMPARE(startElsewhere(fixture.programFolder()), Outcome::AlreadyRunning);
    QTRY_COMPARE(activations.count(), 1);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
