#include "platform/instance/SingleInstance.h"

#include "platform/files/FileSystem.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for a busy program to answer, short enough not to keep a start waiting.
constexpr int answerTimeoutMs = 3000;
// A request line and a token line are far shorter; more is not a start of this program.
constexpr qsizetype maxRequestSize = 1024;

bool isTokenLine(const QByteArray &line)
{
    if (line.size() > maxRequestSize / 2)
        return false;
    for (const char c : line) {
        if (c < ' ' || c > '~')
            return false;
    }
    return true;
}

bool isPrivateFolder(const QByteArray &path, bool followLink)
{
    struct stat status;
    const int result
        = followLink ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status);
    return result == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid()
        && (status.st_mode & 07777) == 0700;
}

std::optional<uid_t> peerUser(qintptr descriptor)
{
    struct ucred credentials
    {
    };
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool isSameUser(qintptr descriptor)
{
    return peerUser(descriptor) == ::getuid();
}

// XDG_CACHE_HOME, else .cache in the home the system names for this user: HOME may still
// be another user's after su.
QByteArray cacheFolder()
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return cache;
    const QString home = FileSystem::userHomeFolder();
    if (home.isEmpty())
        return {};
    return QFile::encodeName(home) + "/.cache";
}

// Held while a start looks at the socket's name and takes it over: two starts that find the
// same stale socket can't both remove it and listen. In the private runtime folder, so no
// one else can hold it.
class TakeOverLock
{
public:
    explicit TakeOverLock(const QByteArray &socketPath)
        : m_fd(::open((socketPath + ".lock").constData(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                      0600))
    {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~TakeOverLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    TakeOverLock(const TakeOverLock &) = delete;
    TakeOverLock &operator=(const TakeOverLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_programFolder(programFolder)
{
}

// The server removes its socket file as it closes.
SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::request()
{
    return QByteArrayLiteral("pennroy activate 1\n");
}

QByteArray SingleInstance::reply()
{
    return QByteArrayLiteral("pennroy activated 1\n");
}

QString SingleInstance::runtimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime, true))
        return QFile::decodeName(runtime);

    // Not the shared temporary folder: anyone may make a name there first. The user's own
    // cache folder is below a home no one else can write into.
    const QByteArray own = cacheFolder() + "/pennroy";
    if (own.startsWith('/') && QDir().mkpath(QFile::decodeName(cacheFolder()))
        && ::mkdir(own.constData(), 0700) == 0)
        ::chmod(own.constData(), 0700); // the umask may have taken bits from mkdir's mode
    if (isPrivateFolder(own, false))
        return QFile::decodeName(own);
    return {};
}

QString SingleInstance::socketPath(const QString &programFolder)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    const QFileInfo info(programFolder);
    const QString canonical = info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(
        QFile::encodeName(canonical.isEmpty() ? info.absoluteFilePath() : canonical),
        QCryptographicHash::Sha256);
    return folder + QStringLiteral("/pennroy-") + QString::number(::getuid()) + u'-'
        + QString::fromLatin1(hash.left(16).toHex());
}

SingleInstance::Outcome SingleInstance::start(const QByteArray &activationToken)
{
    const QString path = socketPath(m_programFolder);
    if (path.isEmpty())
        return Outcome::Unguarded;
    const QByteArray nativePath = QFile::encodeName(path);
    const TakeOverLock lock(nativePath);
    if (!lock.isHeld())
        return Outcome::Unguarded;

    // Twice: a program of an older build, which takes no lock, may take the name between the
    // look and the listen.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat status;
        if (::lstat(nativePath.constData(), &status) == 0) {
            if (!S_ISSOCK(status.st_mode) || status.st_uid != ::getuid())
                return Outcome::Unguarded;
            switch (askRunningProgram(path, activationToken)) {
            case Answer::Activated:
                return Outcome::AlreadyRunning;
            case Answer::Untrusted:
                return Outcome::Unguarded;
            case Answer::Stale:
                // Left by a program that ended without closing it (a kill, a crash).
                ::unlink(nativePath.constData());
                break;
            }
        } else if (errno != ENOENT) {
            return Outcome::Unguarded;
        }
        if (listen(path))
            return Outcome::Listening;
    }
    return Outcome::Unguarded;
}

SingleInstance::Answer SingleInstance::askRunningProgram(const QString &path,
                                                         const QByteArray &activationToken)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(answerTimeoutMs)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ConnectionRefusedError
                || error == QLocalSocket::ServerNotFoundError
            ? Answer::Stale
            : Answer::Untrusted;
    }
    if (!isSameUser(socket.socketDescriptor()))
        return Answer::Untrusted;

    socket.write(request() + (isTokenLine(activationToken) ? activationToken : QByteArray())
                 + '\n');
    const QDeadlineTimer deadline(answerTimeoutMs);
    while (socket.bytesAvailable() < reply().size() && !deadline.hasExpired()
           && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(int(deadline.remainingTime()));
        else
            socket.waitForReadyRead(int(deadline.remainingTime()));
    }
    return socket.read(reply().size()) == reply() ? Answer::Activated : Answer::Untrusted;
}

bool SingleInstance::listen(const QString &path)
{
    // Bound at the name itself, not through the access options: they bind elsewhere and
    // rename over the name, which would replace a socket another start made meanwhile.
    auto *server = new QLocalServer(this);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!isSameUser(connection->socketDescriptor())) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        connect(connection, &QLocalSocket::readyRead, this,
                [this, connection] { readRequest(connection); });
        readRequest(connection);
    }
}

void SingleInstance::readRequest(QLocalSocket *connection)
{
    const QByteArray received = connection->peek(maxRequestSize);
    const qsizetype lineEnd = received.indexOf('\n', request().size());
    const bool knownStart = received.startsWith(request().left(received.size()));
    if (!knownStart || (lineEnd < 0 && received.size() >= maxRequestSize)) {
        connection->abort();
        return;
    }
    if (lineEnd < 0)
        return;
    const QByteArray token = received.mid(request().size(), lineEnd - request().size());
    connection->read(lineEnd + 1);
    connection->write(reply());
    connection->disconnectFromServer();
    emit activationRequested(isTokenLine(token) ? token : QByteArray());
}
