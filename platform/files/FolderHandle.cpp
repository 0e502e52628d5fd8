#include "platform/files/FolderHandle.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Opened only to name files through: no read permission on the folder is needed for that,
// as none is for a path through it.
constexpr int handleFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A missing folder on the way to a file reads "path not found", as the system says it for a
// path through a missing folder.
int folderCause(int errorNumber)
{
    return errorNumber == ENOENT ? ENOTDIR : errorNumber;
}

} // namespace

FolderHandle::FolderHandle(const QString &path, int fd, int error)
    : m_path(path)
    , m_fd(fd)
    , m_error(fd >= 0 ? 0 : error)
{
}

FolderHandle::FolderHandle(FolderHandle &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_error(std::exchange(other.m_error, ENOTDIR))
{
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = std::exchange(other.m_error, ENOTDIR);
    }
    return *this;
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle FolderHandle::open(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), handleFlags);
    return FolderHandle(path, fd, folderCause(errno));
}

FolderHandle FolderHandle::openOwn(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    // The root, or a path that ends in a separator or a dot, names no entry of its parent to
    // look at: it is opened as it stands and checked for its owner alone.
    if (name.isEmpty() || name == u"." || name == u"..") {
        const int fd = ::open(QFile::encodeName(path).constData(), handleFlags);
        FolderHandle whole(path, fd, folderCause(errno));
        struct stat status;
        if (whole.isOpen() && (::fstat(whole.m_fd, &status) != 0 || status.st_uid != ::geteuid()))
            return FolderHandle(path, -1, EACCES);
        return whole;
    }
    const QString parentPath = slash < 0 ? QStringLiteral(".")
        : slash == 0                     ? QStringLiteral("/")
                                         : path.left(slash);
    const FolderHandle parent = open(parentPath);
    if (!parent.isOpen())
        return FolderHandle(path, -1, parent.m_error);
    return openOwnIn(parent.m_fd, path, QFile::encodeName(name));
}

FolderHandle FolderHandle::ownFolder(const QString &name) const
{
    const QString path = pathOf(name);
    if (!isOpen())
        return FolderHandle(path, -1, m_error);
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return FolderHandle(path, -1, ENOTDIR);
    return openOwnIn(m_fd, path, QFile::encodeName(name));
}

FolderHandle FolderHandle::openOwnIn(int parent, const QString &path, const QByteArray &name)
{
    const int fd = ::openat(parent, name.constData(), handleFlags | O_NOFOLLOW);
    if (fd < 0) {
        const int cause = errno;
        // A link at the name is refused, not reported as a missing or wrong folder: whatever
        // it leads to is no way for this program's files.
        struct stat status;
        if (::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(status.st_mode))
            return FolderHandle(path, -1, EACCES);
        return FolderHandle(path, -1, folderCause(cause));
    }
    FolderHandle opened(path, fd, 0);
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode))
        return FolderHandle(path, -1, ENOTDIR);
    // A folder someone else made here, however open its mode, is theirs: its files could be
    // links they change at will.
    if (status.st_uid != ::geteuid())
        return FolderHandle(path, -1, EACCES);
    return opened;
}

QString FolderHandle::pathOf(const QString &name) const
{
    return m_path + u'/' + name;
}
