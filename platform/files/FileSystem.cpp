#include "platform/files/FileSystem.h"

#include "platform/files/ErrorTexts.h"
#include "platform/files/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, at, size_t(std::min<qsizetype>(left, 1 << 30)));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        at += wrote;
        left -= wrote;
    }
    return true;
}

// A name in the folder that nothing has, for a file on its way to its own name.
// A name in the target's folder that nothing has, for a file on its way to the target's name:
// the target's own name and six random letters or digits, as other programs name theirs, so a
// file left by a kill at the wrong moment shows what it was for; a name too long for that gets
// a short one.
QByteArray pendingName(const QByteArray &nativePath)
{
    static constexpr char letters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char &letter : suffix)
        letter = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    const qsizetype nameLength = nativePath.size() - nativePath.lastIndexOf('/') - 1;
    if (nameLength + 1 + suffix.size() <= NAME_MAX)
        return nativePath + '.' + suffix;
    return folderOf(nativePath) + "/.pennroy." + suffix;
}

// A new file's bytes before they get the file's name: an unnamed file in the folder where
// the file system offers one, else a file of a fresh name. Either is created with the
// private mode, which the umask can only narrow: no one else can open it while it is
// written. `name` stays empty for an unnamed file.
int createPendingFile(const QByteArray &nativePath, QByteArray &name)
{
    const int unnamed = ::open(folderOf(nativePath).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                               privateFileMode);
    if (unnamed >= 0)
        return unnamed;
    // Network file systems and older kernels have no unnamed files, and say so in several ways;
    // a folder that takes no file at all answers the named file's creation alike.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = pendingName(nativePath);
        const int fd
            = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                     privateFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the pending file the name `target` when nothing stands there: false with errno set
// otherwise (EEXIST when something does). Neither call follows a link at the target.
bool linkPendingFile(int fd, const QByteArray &pending, const QByteArray &target)
{
    if (!pending.isEmpty())
        return ::link(pending.constData(), target.constData()) == 0;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW)
        == 0;
}

// The bytes of a new file, made durable; the pending file is dropped when they can't be.
void fillPendingFile(int fd, const QByteArray &pending, mode_t mode, QByteArrayView bytes)
{
    if (::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0)
        return;
    if (!pending.isEmpty())
        ::unlink(pending.constData());
    throw PlatformError(ErrorTexts::streamWriteFailed());
}

// The old way of a folder that takes no new files: the file's own bytes are replaced.
void writeInPlace(const QString &path, const QByteArray &nativePath, QByteArrayView bytes)
{
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throwCreationError(path, errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        throw PlatformError(ErrorTexts::streamWriteFailed());
}

} // namespace

// POSIX rather than QFile: the reason text needs the errno of the failing call, which
// QFile keeps only as an English sentence.
void readPieces(const QString &path, const PieceReader &take, Links links, qint64 sizeLimit)
{
    const QByteArray nativePath = QFile::encodeName(path);
    // Without following a link, and without waiting for a writer should the name be a fifo:
    // what stands there is looked at before anything is read from it.
    const int flags = links == Links::Refuse ? O_NOFOLLOW | O_NONBLOCK : 0;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        const int cause = errno == ELOOP && links == Links::Refuse ? EACCES : errno;
        throw PlatformError(openErrorMessage(path, missingCause(nativePath, cause)));
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    struct stat status;
    int cause = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (cause == 0 && links == Links::Refuse && !S_ISREG(status.st_mode))
        cause = EACCES;
    if (cause != 0)
        throw PlatformError(openErrorMessage(path, cause));

    const qsizetype size = S_ISREG(status.st_mode) ? qsizetype(status.st_size) : 0;
    if (sizeLimit != noSizeLimit && size > sizeLimit)
        throw PlatformError(ErrorTexts::streamReadFailed());
    char piece[65536];
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformError(ErrorTexts::streamReadFailed());
        }
        total += got;
        if (sizeLimit != noSizeLimit && total > sizeLimit)
            throw PlatformError(ErrorTexts::streamReadFailed());
        take(QByteArrayView(piece, got), size);
    }
}

QByteArray readWholeFile(const QString &path, Links links, qint64 sizeLimit)
{
    QByteArray bytes;
    readPieces(
        path,
        [&bytes](QByteArrayView piece, qsizetype fileSize) {
            if (bytes.isNull())
                bytes.reserve(fileSize);
            bytes.append(piece);
        },
        links, sizeLimit);
    return bytes;
}

bool fileHolds(const QString &path, QByteArrayView bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

// POSIX rather than QSaveFile: QSaveFile writes through a link at the name to wherever it
// leads, and where the file system has no unnamed files it creates its file with the
// umask's mode before giving it the old one.
void writeWholeFile(const QString &path, QByteArrayView bytes)
{
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat before;
    const bool existed = ::lstat(nativePath.constData(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode))
        throwCreationError(path, EISDIR);
    // A name too long or a file standing in for a folder: seen before anything is written.
    if (!existed && errno != ENOENT)
        throwCreationError(path, missingCause(nativePath, errno));
    // A file the user may not write is not replaced behind its mode's back.
    const bool replacesFile = existed && S_ISREG(before.st_mode);
    if (replacesFile && ::access(nativePath.constData(), W_OK) != 0)
        throwCreationError(path, errno);

    const QByteArray folder = folderOf(nativePath);
    QByteArray pending;
    const int fd = createPendingFile(nativePath, pending);
    if (fd < 0) {
        const int cause = errno;
        if (replacesFile && (cause == EACCES || cause == EPERM || cause == EROFS))
            return writeInPlace(path, nativePath, bytes);
        throwCreationError(path, missingCause(nativePath, cause));
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    // A replaced file keeps its mode; a new one is the owner's alone: memos are private notes.
    fillPendingFile(fd, pending, replacesFile ? before.st_mode & 07777 : privateFileMode, bytes);

    // An unnamed file takes a free name at once; to replace a name it needs one of its own
    // first, since only a rename replaces a name at once.
    const auto makeDurable = [&folder] {
        if (const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folderFd >= 0) {
            ::fsync(folderFd);
            ::close(folderFd);
        }
    };
    if (pending.isEmpty() && !existed && linkPendingFile(fd, {}, nativePath))
        return makeDurable();
    if (pending.isEmpty()) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = pendingName(nativePath);
            if (linkPendingFile(fd, {}, name)) {
                pending = name;
                break;
            }
            if (errno != EEXIST)
                break;
        }
        if (pending.isEmpty())
            throwCreationError(path, errno);
    }
    if (::rename(pending.constData(), nativePath.constData()) != 0) {
        const int cause = errno;
        ::unlink(pending.constData());
        throwCreationError(path, cause);
    }
    // The new name is durable once the folder is.
    makeDurable();
}

bool writeNewFile(const QString &path, QByteArrayView bytes)
{
    const QByteArray nativePath = QFile::encodeName(path);
    QByteArray pending;
    const int fd = createPendingFile(nativePath, pending);
    if (fd < 0)
        throwCreationError(path, missingCause(nativePath, errno));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    fillPendingFile(fd, pending, privateFileMode, bytes);

    const bool linked = linkPendingFile(fd, pending, nativePath);
    const int cause = errno;
    if (!pending.isEmpty())
        ::unlink(pending.constData());
    if (!linked && cause != EEXIST)
        throwCreationError(path, missingCause(nativePath, cause));
    return linked;
}

bool fileExists(const QString &path, Links links)
{
    if (links == Links::Refuse) {
        struct stat status;
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0
            && !S_ISDIR(status.st_mode);
    }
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

QString userHomeFolder()
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

QString executablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace FileSystem
