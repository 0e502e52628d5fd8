#include "platform/instance/SingleInstance.h"

#include "platform/files/FileLock.h"
#include "platform/files/FileSystem.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/UserFolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The runtime folder opened through PrivateFolder's checks, with the path it was found at;
// -1 when there is none, with the path of the last folder tried, if any.
int openRuntimeFolder(QString *path)
{
    // A link at XDG_RUNTIME_DIR itself is followed: the system sets it, not another user.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        if (char *resolved = ::realpath(runtime.constData(), nullptr)) {
            const int fd = PrivateFolder::open(QFile::decodeName(resolved));
            std::free(resolved);
            if (fd >= 0) {
                *path = QFile::decodeName(runtime);
                return fd;
            }
        }
    }

    // Not the shared temporary folder: anyone may make a name there first. The user's own
    // cache folder is below a home no one else can write into; what is made of it here is
    // 0700 whatever the umask.
    const QString cache = UserFolders::cacheHome();
    if (!cache.startsWith(u'/'))
        return -1;
    *path = cache + QStringLiteral("/pennroy");
    FileSystem::createDirectories(*path);
    return PrivateFolder::open(*path);
}

QByteArray socketName(const QString &programFolder)
{
    return "pennroy-" + QByteArray::number(::getuid()) + '-'
        + UserFolders::programFolderKey(programFolder).toLatin1();
}

bool fitsSocketAddress(const QByteArray &path)
{
    return size_t(path.size()) < sizeof(sockaddr_un::sun_path);
}

// How to reach a name in the open folder by a path that fits a socket's address: through the
// folder's handle in /proc, which the kernel follows to the folder itself, so the length
// doesn't depend on where the folder lies. Without /proc, the folder's own path when it is
// short enough; empty when neither will do.
QString addressIn(int folderFd, const QString &folder, const QByteArray &name)
{
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(folderFd);
    struct stat viaProc;
    struct stat direct;
    if (::stat(handle.constData(), &viaProc) == 0 && ::fstat(folderFd, &direct) == 0
        && viaProc.st_dev == direct.st_dev && viaProc.st_ino == direct.st_ino
        && fitsSocketAddress(handle + '/' + name))
        return QFile::decodeName(handle + '/' + name);
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    return fitsSocketAddress(path) ? QFile::decodeName(path) : QString();
}

// Held while a start looks at the socket's name and takes it over: two starts that find the
// same stale socket can't both remove it and listen. In the private runtime folder, so no
// one else can hold it.
class TakeOverLock : public FileLock
{
public:
    TakeOverLock(int folderFd, const QByteArray &socketName)
        : FileLock(folderFd, socketName + ".lock", Wait::UntilFree)
    {
    }
};

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_programFolder(programFolder)
{
}

SingleInstance::~SingleInstance()
{
    // The server removes its socket file as it closes, through the folder's handle: first.
    delete m_server;
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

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
    QString path;
    const int fd = openRuntimeFolder(&path);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

QString SingleInstance::socketPath(const QString &programFolder)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + QFile::decodeName(socketName(programFolder));
}

SingleInstance::Outcome SingleInstance::unguarded(const QString &problem)
{
    m_problem = problem;
    return Outcome::Unguarded;
}

SingleInstance::Outcome SingleInstance::start(const QByteArray &activationToken)
{
    if (m_server)
        return Outcome::Listening;
    QString folder;
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    m_folderFd = openRuntimeFolder(&folder);
    if (m_folderFd < 0)
        return unguarded(QStringLiteral("no private folder for its socket: neither "
                                        "XDG_RUNTIME_DIR nor ")
                         + (folder.isEmpty() ? QStringLiteral("the cache folder") : folder)
                         + QStringLiteral(" is the user's own with mode 0700, below folders "
                                          "only root or the user can write"));
    m_name = socketName(m_programFolder);
    m_address = addressIn(m_folderFd, folder, m_name);
    const QString where = folder + u'/' + QFile::decodeName(m_name);
    if (m_address.isEmpty())
        return unguarded(where + QStringLiteral(": the path is too long for a local socket"));
    const TakeOverLock lock(m_folderFd, m_name);
    if (!lock.isHeld())
        return unguarded(where + QStringLiteral(".lock can't be opened"));

    // Twice: a program of an older build, which takes no lock, may take the name between the
    // look and the listen.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat status;
        if (::fstatat(m_folderFd, m_name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISSOCK(status.st_mode) || status.st_uid != ::getuid())
                return unguarded(where + QStringLiteral(" is not a socket of this user"));
            switch (askRunningProgram(activationToken)) {
            case Answer::Activated:
                return Outcome::AlreadyRunning;
            case Answer::Untrusted:
                return unguarded(where + QStringLiteral(" doesn't answer as this program"));
            case Answer::Stale:
                // Left by a program that ended without closing it (a kill, a crash).
                ::unlinkat(m_folderFd, m_name.constData(), 0);
                break;
            }
        } else if (errno != ENOENT) {
            return unguarded(where + QStringLiteral(": ")
                             + QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (listen())
            return Outcome::Listening;
    }
    return unguarded(where + QStringLiteral(" can't be listened on"));
}

SingleInstance::Answer SingleInstance::askRunningProgram(const QByteArray &activationToken)
{
    QLocalSocket socket;
    socket.connectToServer(m_address);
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

bool SingleInstance::listen()
{
    // Bound at the name itself, not through the access options: they bind elsewhere and
    // rename over the name, which would replace a socket another start made meanwhile.
    auto *server = new QLocalServer(this);
    if (!server->listen(m_address)) {
        delete server;
        return false;
    }
    ::fchmodat(m_folderFd, m_name.constData(), 0600, 0);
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
