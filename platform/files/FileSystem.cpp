#include "platform/files/FileSystem.h"

#include "platform/files/ErrorTexts.h"
#include "platform/files/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

namespace {

constexpr mode_t privateFileMode = 0600;
constexpr mode_t privateFolderMode = 0700;

QByteArray folderOf(const QByteArray &nativePath)
{
    const qsizetype slash = nativePath.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return nativePath.left(slash);
}

bool isDirectory(const QByteArray &nativePath)
{
    struct stat status;
    return ::stat(nativePath.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The system tells a missing file from a missing folder on the way to it; errno doesn't.
// A missing folder is reported as ENOTDIR, which reads "path not found" like a file
// standing where a folder should be.
int missingCause(const QByteArray &nativePath, int errorNumber)
{
    if (errorNumber == ENOENT && !isDirectory(folderOf(nativePath)))
        return ENOTDIR;
    return errorNumber;
}

// QSaveFile reports why it couldn't open only as text, so the cause is found again by
// asking the file system the questions the open asked: is the target a directory or not
// writable, and can the folder take a new file.
int creationCause(const QByteArray &nativePath)
{
    struct stat status;
    if (::stat(nativePath.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return EISDIR;
        if (::access(nativePath.constData(), W_OK) != 0)
            return errno;
    } else if (errno != ENOENT) {
        return errno;
    }
    const QByteArray folder = folderOf(nativePath);
    if (::stat(folder.constData(), &status) != 0)
        return missingCause(nativePath, errno);
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return errno;
    // The same unnamed file QSaveFile starts with; it vanishes when closed.
    const int probe = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        return errno;
    ::close(probe);
    return EIO;
}

// The parents first; each folder made here is set to the private mode afterwards, since
// the mode mkdir() is given passes through the umask.
bool createPrivateFolder(const QByteArray &nativePath)
{
    if (isDirectory(nativePath))
        return true;
    const QByteArray parent = folderOf(nativePath);
    if (parent != nativePath && !createPrivateFolder(parent))
        return false;
    if (::mkdir(nativePath.constData(), privateFolderMode) != 0)
        return errno == EEXIST && isDirectory(nativePath);
    ::chmod(nativePath.constData(), privateFolderMode);
    return true;
}

[[noreturn]] void throwCreationError(const QString &path, int errorNumber)
{
    throw PlatformError(createErrorMessage(path, errorNumber));
}

} // namespace

// POSIX rather than QFile: the reason text needs the errno of the failing call, which
// QFile keeps only as an English sentence.
void readPieces(const QString &path, const PieceReader &take)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw PlatformError(openErrorMessage(path, missingCause(nativePath, errno)));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    struct stat status;
    const int cause = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (cause != 0)
        throw PlatformError(openErrorMessage(path, cause));

    const qsizetype size = S_ISREG(status.st_mode) ? qsizetype(status.st_size) : 0;
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformError(ErrorTexts::streamReadFailed());
        }
        take(QByteArrayView(piece, got), size);
    }
}

QByteArray readWholeFile(const QString &path)
{
    QByteArray bytes;
    readPieces(path, [&bytes](QByteArrayView piece, qsizetype fileSize) {
        if (bytes.isNull())
            bytes.reserve(fileSize);
        bytes.append(piece);
    });
    return bytes;
}

bool fileHolds(const QString &path, QByteArrayView bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    bool same
        = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == bytes.size();
    char chunk[65536];
    for (qsizetype at = 0; same;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // The end must come where the bytes end: a file that grew since is not the same.
            same = got == 0 && at == bytes.size();
            break;
        }
        same = got <= bytes.size() - at && std::memcmp(chunk, bytes.data() + at, got) == 0;
        at += got;
    }
    ::close(fd);
    return same;
}

void writeWholeFile(const QString &path, QByteArrayView bytes)
{
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat before;
    const bool existed = ::stat(nativePath.constData(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode))
        throwCreationError(path, EISDIR);
    // A name too long or a file standing in for a folder: QSaveFile would only notice at
    // the final rename, after the bytes were written.
    if (!existed && errno != ENOENT)
        throwCreationError(path, missingCause(nativePath, errno));

    QSaveFile file(path);
    // A writable file in a folder that takes no new files is still written, in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throwCreationError(path, creationCause(nativePath));

    // QSaveFile copies the permissions as the current user sees them, which for root
    // includes write access: a read-only file would come back writable. A new file is
    // the owner's alone, whatever the umask: memos are private notes.
    ::fchmod(file.handle(), existed ? before.st_mode & 07777 : privateFileMode);

    // commit() succeeds after a short write or a failed final flush (a full disk), so
    // every step is checked and the temporary file dropped: the old file stays whole.
    const qint64 size = bytes.size();
    if ((size > 0 && file.write(bytes.data(), size) != size) || !file.flush()) {
        file.cancelWriting();
        throw PlatformError(ErrorTexts::streamWriteFailed());
    }
    if (!file.commit())
        throw PlatformError(ErrorTexts::streamWriteFailed());
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // A link counts only when its file can be read through it.
    if (info.isSymLink())
        return ::access(QFile::encodeName(path).constData(), R_OK) == 0;
    return true;
}

bool directoryExists(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool createDirectories(const QString &path)
{
    return createPrivateFolder(QFile::encodeName(path));
}

void deleteFile(const QString &path) noexcept
{
    ::unlink(QFile::encodeName(path).constData());
}

QString reasonText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return ErrorTexts::fileNotFound();
    case ENOTDIR:
        return ErrorTexts::pathNotFound();
    case EACCES:
    case EPERM:
    case EISDIR:
        return ErrorTexts::accessDenied();
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return ErrorTexts::diskFull();
    case EROFS:
        return ErrorTexts::writeProtected();
    case ENAMETOOLONG:
        return ErrorTexts::nameTooLong();
    case EINVAL:
    case EILSEQ:
        return ErrorTexts::invalidName();
    default:
        break;
    }
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(errorNumber, buffer, sizeof buffer));
}

QString openErrorMessage(const QString &path, int errorNumber)
{
    return ErrorTexts::fileOpenFailed(path, reasonText(errorNumber));
}

QString createErrorMessage(const QString &path, int errorNumber)
{
    return ErrorTexts::fileCreateFailed(path, reasonText(errorNumber));
}

QString executablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace FileSystem
