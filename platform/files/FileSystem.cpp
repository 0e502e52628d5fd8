#include "platform/files/FileSystem.h"

#include "platform/files/ErrorTexts.h"
#include "platform/files/FolderHandle.h"
#include "platform/files/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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

// A file named by its name in an open folder: every call below takes the name relative to
// the folder (the *at calls), so nothing renamed on the way to the folder since it was opened
// can lead elsewhere. The path only names the file in messages.
struct Place
{
    int folder = -1; // -1 when the folder could not be opened
    int folderError = ENOTDIR; // why not, as errno
    QByteArray name; // "." for the folder itself (a path ending in a separator)
    QString path;
};

Place placeIn(const FolderHandle &folder, const QString &name)
{
    // A name is one entry of the folder: one holding a separator names nothing there.
    if (name.contains(u'/'))
        return {-1, ENOENT, {}, folder.pathOf(name)};
    return {folder.fd(), folder.error(),
            name.isEmpty() ? QByteArrayLiteral(".") : QFile::encodeName(name), folder.pathOf(name)};
}

// A path's file in its folder, which is opened by its path, wherever links on the way lead.
struct PathPlace
{
    explicit PathPlace(const QString &path)
    {
        const qsizetype slash = path.lastIndexOf(u'/');
        folder = FolderHandle::open(slash < 0        ? QStringLiteral(".")
                                        : slash == 0 ? QStringLiteral("/")
                                                     : path.left(slash));
        const QString name = path.mid(slash + 1);
        place = {folder.fd(), folder.error(),
                 name.isEmpty() ? QByteArrayLiteral(".") : QFile::encodeName(name), path};
    }

    FolderHandle folder;
    Place place;
};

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

} // namespace

// A name in the target's folder that nothing has, for a file on its way to the target's name:
// the target's own name, ".pennroy-" and six random letters or digits, so a file left by a kill
// at the wrong moment shows what it was for, and is told from a memo whose title merely ends
// in a dot and six letters; a name too long for that gets a short one.
QByteArray pendingName(const QByteArray &name)
{
    static constexpr char letters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char &letter : suffix)
        letter = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    if (name.size() + 9 + suffix.size() <= NAME_MAX)
        return name + ".pennroy-" + suffix;
    return ".pennroy." + suffix;
}

namespace {

// A new file's bytes before they get the file's name: an unnamed file in the folder where
// the file system offers one, else a file of a fresh name. Either is created with the
// private mode, which the umask can only narrow: no one else can open it while it is
// written. `pending` stays empty for an unnamed file.
int createPendingFile(const Place &place, QByteArray &pending)
{
    const int unnamed
        = ::openat(place.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, privateFileMode);
    if (unnamed >= 0)
        return unnamed;
    // Network file systems and older kernels have no unnamed files, and say so in several ways;
    // a folder that takes no file at all answers the named file's creation alike.
    for (int attempt = 0; attempt < 100; ++attempt) {
        pending = pendingName(place.name);
        const int fd
            = ::openat(place.folder, pending.constData(),
                       O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, privateFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the pending file the name `target` in the folder when nothing stands there: false
// with errno set otherwise (EEXIST when something does). Neither call follows a link at the
// target.
bool linkPendingFile(const Place &place, int fd, const QByteArray &pending,
                     const QByteArray &target)
{
    if (!pending.isEmpty())
        return ::linkat(place.folder, pending.constData(), place.folder, target.constData(), 0)
            == 0;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), place.folder, target.constData(), AT_SYMLINK_FOLLOW)
        == 0;
}

// The bytes of a new file, made durable; the pending file is dropped when they can't be.
void fillPendingFile(const Place &place, int fd, const QByteArray &pending, mode_t mode,
                     QByteArrayView bytes)
{
    if (::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0)
        return;
    if (!pending.isEmpty())
        ::unlinkat(place.folder, pending.constData(), 0);
    throw PlatformError(ErrorTexts::streamWriteFailed());
}

// A new name is durable once its folder is.
void syncFolder(const Place &place)
{
    if (const int folderFd = ::openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

// The old way of a folder that takes no new files: the file's own bytes are replaced.
void writeInPlace(const Place &place, QByteArrayView bytes)
{
    const int fd = ::openat(place.folder, place.name.constData(),
                            O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throwCreationError(place.path, errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        throw PlatformError(ErrorTexts::streamWriteFailed());
}

// POSIX rather than QFile: the reason text needs the errno of the failing call, which
// QFile keeps only as an English sentence.
void readPieces(const Place &place, const PieceReader &take, Links links, qint64 sizeLimit)
{
    if (place.folder < 0)
        throw PlatformError(openErrorMessage(place.path, place.folderError));
    // Without following a link, and without waiting for a writer should the name be a fifo:
    // what stands there is looked at before anything is read from it.
    const int flags = links == Links::Refuse ? O_NOFOLLOW | O_NONBLOCK : 0;
    const int fd = ::openat(place.folder, place.name.constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        const int cause = errno == ELOOP && links == Links::Refuse ? EACCES : errno;
        throw PlatformError(openErrorMessage(place.path, cause));
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    struct stat status;
    int cause = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (cause == 0 && links == Links::Refuse && !S_ISREG(status.st_mode))
        cause = EACCES;
    if (cause != 0)
        throw PlatformError(openErrorMessage(place.path, cause));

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

QByteArray readWholeFile(const Place &place, Links links, qint64 sizeLimit)
{
    QByteArray bytes;
    readPieces(
        place,
        [&bytes](QByteArrayView piece, qsizetype fileSize) {
            if (bytes.isNull())
                bytes.reserve(fileSize);
            bytes.append(piece);
        },
        links, sizeLimit);
    return bytes;
}

bool fileHolds(const Place &place, QByteArrayView bytes)
{
    if (place.folder < 0)
        return false;
    const int fd = ::openat(place.folder, place.name.constData(),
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
void writeWholeFile(const Place &place, QByteArrayView bytes)
{
    if (place.folder < 0)
        throwCreationError(place.path, place.folderError);
    struct stat before;
    const bool existed
        = ::fstatat(place.folder, place.name.constData(), &before, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && S_ISDIR(before.st_mode))
        throwCreationError(place.path, EISDIR);
    // A name too long: seen before anything is written.
    if (!existed && errno != ENOENT)
        throwCreationError(place.path, errno);
    // A file the user may not write is not replaced behind its mode's back.
    const bool replacesFile = existed && S_ISREG(before.st_mode);
    if (replacesFile && ::faccessat(place.folder, place.name.constData(), W_OK, 0) != 0)
        throwCreationError(place.path, errno);

    QByteArray pending;
    const int fd = createPendingFile(place, pending);
    if (fd < 0) {
        const int cause = errno;
        if (replacesFile && (cause == EACCES || cause == EPERM || cause == EROFS))
            return writeInPlace(place, bytes);
        throwCreationError(place.path, cause);
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    // A replaced file keeps its mode; a new one is the owner's alone: memos are private notes.
    fillPendingFile(place, fd, pending, replacesFile ? before.st_mode & 07777 : privateFileMode,
                    bytes);

    // An unnamed file takes a free name at once; to replace a name it needs one of its own
    // first, since only a rename replaces a name at once.
    if (pending.isEmpty() && !existed && linkPendingFile(place, fd, {}, place.name))
        return syncFolder(place);
    if (pending.isEmpty()) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = pendingName(place.name);
            if (linkPendingFile(place, fd, {}, name)) {
                pending = name;
                break;
            }
            if (errno != EEXIST)
                break;
        }
        if (pending.isEmpty())
            throwCreationError(place.path, errno);
    }
    if (::renameat(place.folder, pending.constData(), place.folder, place.name.constData()) != 0) {
        const int cause = errno;
        ::unlinkat(place.folder, pending.constData(), 0);
        throwCreationError(place.path, cause);
    }
    syncFolder(place);
}

bool writeNewFile(const Place &place, QByteArrayView bytes)
{
    if (place.folder < 0)
        throwCreationError(place.path, place.folderError);
    QByteArray pending;
    const int fd = createPendingFile(place, pending);
    if (fd < 0)
        throwCreationError(place.path, errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    fillPendingFile(place, fd, pending, privateFileMode, bytes);

    const bool linked = linkPendingFile(place, fd, pending, place.name);
    const int cause = errno;
    if (!pending.isEmpty())
        ::unlinkat(place.folder, pending.constData(), 0);
    if (!linked && cause != EEXIST)
        throwCreationError(place.path, cause);
    return linked;
}

bool entryExists(const Place &place)
{
    struct stat status;
    return place.folder >= 0
        && ::fstatat(place.folder, place.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && !S_ISDIR(status.st_mode);
}

void deleteFile(const Place &place) noexcept
{
    if (place.folder >= 0)
        ::unlinkat(place.folder, place.name.constData(), 0);
}

} // namespace

void readPieces(const QString &path, const PieceReader &take, Links links, qint64 sizeLimit)
{
    readPieces(PathPlace(path).place, take, links, sizeLimit);
}

void readPieces(const FolderHandle &folder, const QString &name, const PieceReader &take,
                Links links, qint64 sizeLimit)
{
    readPieces(placeIn(folder, name), take, links, sizeLimit);
}

QByteArray readWholeFile(const QString &path, Links links, qint64 sizeLimit)
{
    return readWholeFile(PathPlace(path).place, links, sizeLimit);
}

QByteArray readWholeFile(const FolderHandle &folder, const QString &name, Links links,
                         qint64 sizeLimit)
{
    return readWholeFile(placeIn(folder, name), links, sizeLimit);
}

bool fileHolds(const QString &path, QByteArrayView bytes)
{
    return fileHolds(PathPlace(path).place, bytes);
}

bool fileHolds(const FolderHandle &folder, const QString &name, QByteArrayView bytes)
{
    return fileHolds(placeIn(folder, name), bytes);
}

void writeWholeFile(const QString &path, QByteArrayView bytes)
{
    writeWholeFile(PathPlace(path).place, bytes);
}

void writeWholeFile(const FolderHandle &folder, const QString &name, QByteArrayView bytes)
{
    writeWholeFile(placeIn(folder, name), bytes);
}

bool writeNewFile(const QString &path, QByteArrayView bytes)
{
    return writeNewFile(PathPlace(path).place, bytes);
}

bool writeNewFile(const FolderHandle &folder, const QString &name, QByteArrayView bytes)
{
    return writeNewFile(placeIn(folder, name), bytes);
}

bool fileExists(const FolderHandle &folder, const QString &name)
{
    return entryExists(placeIn(folder, name));
}

bool anythingAt(const FolderHandle &folder, const QString &name)
{
    const Place place = placeIn(folder, name);
    struct stat status;
    return place.folder >= 0
        && ::fstatat(place.folder, place.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void deleteFile(const FolderHandle &folder, const QString &name) noexcept
{
    deleteFile(placeIn(folder, name));
}

bool createFolder(const FolderHandle &folder, const QString &name)
{
    const Place place = placeIn(folder, name);
    if (place.folder < 0)
        return false;
    if (::mkdirat(place.folder, place.name.constData(), privateFolderMode) != 0) {
        struct stat status;
        return errno == EEXIST
            && ::fstatat(place.folder, place.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR(status.st_mode);
    }
    // The mode mkdirat() is given passes through the umask; the folder made, not whatever
    // someone put at its name since, gets the private one.
    if (const int made = ::openat(place.folder, place.name.constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        made >= 0) {
        ::fchmod(made, privateFolderMode);
        ::close(made);
    }
    return true;
}

QList<FolderEntry> folderEntries(const FolderHandle &folder)
{
    QList<FolderEntry> entries;
    if (!folder.isOpen())
        return entries;
    const int listed = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return entries;
    DIR *const stream = ::fdopendir(listed);
    if (!stream) {
        ::close(listed);
        return entries;
    }
    while (const struct dirent *entry = ::readdir(stream)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::fstatat(folder.fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
        }
        // As QFile::decodeName, without copying the name into a byte array first.
        entries.append({QString::fromLocal8Bit(name), type == DT_LNK, type == DT_DIR});
    }
    ::closedir(stream);
    return entries;
}

QDateTime lastModified(const FolderHandle &folder, const QString &name)
{
    const Place place = placeIn(folder, name);
    struct stat status;
    if (place.folder < 0
        || ::fstatat(place.folder, place.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000
                                          + status.st_mtim.tv_nsec / 1000000);
}

std::optional<FileStatus> statusOf(const FolderHandle &folder, const QString &name)
{
    // Asked for every file of a large folder: no path is made, as no error is told.
    if (!folder.isOpen() || name.contains(u'/'))
        return std::nullopt;
    const QByteArray encoded = name.isEmpty() ? QByteArrayLiteral(".") : QFile::encodeName(name);
    struct stat status;
    if (::fstatat(folder.fd(), encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileStatus {S_ISREG(status.st_mode), qint64(status.st_size),
                       qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000};
}

bool renameNew(const FolderHandle &folder, const QString &from, const QString &to)
{
    return renameNew(folder, from, folder, to);
}

bool renameNew(const FolderHandle &fromFolder, const QString &from, const FolderHandle &toFolder,
               const QString &to)
{
    const Place source = placeIn(fromFolder, from);
    const Place target = placeIn(toFolder, to);
    if (source.folder < 0 || target.folder < 0)
        throwCreationError(target.path,
                           source.folder < 0 ? source.folderError : target.folderError);
    if (::renameat2(source.folder, source.name.constData(), target.folder, target.name.constData(),
                    RENAME_NOREPLACE)
        == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throwCreationError(target.path, errno);
    // A file system without the flag: a link fails where anything stands, as the rename would.
    if (::linkat(source.folder, source.name.constData(), target.folder, target.name.constData(), 0)
        != 0) {
        if (errno == EEXIST)
            return false;
        throwCreationError(target.path, errno);
    }
    ::unlinkat(source.folder, source.name.constData(), 0);
    return true;
}

void syncFolder(const FolderHandle &folder)
{
    syncFolder(placeIn(folder, {}));
}

bool fileExists(const QString &path, Links links)
{
    if (links == Links::Refuse)
        return entryExists(PathPlace(path).place);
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
    deleteFile(PathPlace(path).place);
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
