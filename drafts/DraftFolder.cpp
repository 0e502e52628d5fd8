#include "drafts/DraftFolder.h"

#include "drafts/DraftFile.h"
#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/files/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString liveName = QStringLiteral("live.draft");
const QString lockName = QStringLiteral("lock");
const QString droppedName = QStringLiteral("dropped");
const QString suffix = QStringLiteral(".draft");
// The time a draft was dropped, in UTC, leads its name: names sort as the drops came.
const QString stampFormat = QStringLiteral("yyyyMMdd'T'HHmmsszzz");
constexpr qsizetype stampLength = 18;
// Enough of the program folder's name to tell the drafts folders apart by eye.
constexpr qsizetype readableTail = 40;

bool isDroppedName(const QString &name)
{
    return name.size() > stampLength && name.endsWith(suffix) && !name.contains(u'/')
        && !name.startsWith(u'.');
}

QDateTime stampOf(const QString &name)
{
    QDateTime time = QDateTime::fromString(name.left(stampLength), stampFormat);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// The folder's own entry is made durable, so that a rename into or out of it survives a
// crash; a failure here leaves the rename done, as the system may still write it later.
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A folder of the user's own, not reached through a link: anything else at the name is not
// where drafts go.
bool isOwnFolder(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid();
}

std::optional<Draft> readDraft(const QString &path)
{
    try {
        return DraftFile::parse(FileSystem::readWholeFile(path, FileSystem::Links::Refuse));
    } catch (const PlatformError &) {
        return std::nullopt;
    }
}

} // namespace

DraftFolder::DraftFolder(const QString &programFolder)
    : m_path(folderFor(programFolder))
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

DraftFolder::~DraftFolder()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
}

QString DraftFolder::stateFolder()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        return QFile::decodeName(state);
    const QString home = FileSystem::userHomeFolder();
    if (home.isEmpty())
        return {};
    return home + QStringLiteral("/.local/state");
}

QString DraftFolder::folderFor(const QString &programFolder)
{
    const QString root = stateFolder();
    if (root.isEmpty())
        return {};
    const QFileInfo info(programFolder);
    const QString canonical = info.canonicalFilePath();
    const QString folder = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    const QByteArray hash
        = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
    QString key = QString::fromLatin1(hash.toHex().left(32));
    QString tail;
    for (const QChar c : QFileInfo(folder).fileName().left(readableTail))
        tail += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : QChar(u'_');
    if (!tail.isEmpty())
        key += u'-' + tail;
    return root + QStringLiteral("/pennroy/") + key;
}

bool DraftFolder::claim()
{
    if (m_lockFd >= 0)
        return true;
    if (m_path.isEmpty() || !FileSystem::createDirectories(m_path))
        return false;
    // Made by this program, but maybe by an older build or with another umask.
    const int own = ::open(QFile::encodeName(m_path).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (own >= 0) {
        struct stat status;
        if (::fstat(own, &status) == 0 && status.st_uid == ::getuid())
            ::fchmod(own, 0700);
        ::close(own);
    }
    // Not where another user could swap a folder on the way for one of theirs and read what
    // is typed.
    if (!PrivateFolder::isPrivate(m_path))
        return false;

    const QByteArray lockPath = QFile::encodeName(m_path + u'/' + lockName);
    const int fd = ::open(lockPath.constData(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;

    // Whatever is at the live name was left by a run that is gone: the lock was free.
    if (FileSystem::fileExists(livePath(), FileSystem::Links::Refuse)) {
        if (const std::optional<Draft> draft = readDraft(livePath())) {
            m_leftBehind = DroppedDraft {QString(), *draft};
            try {
                m_leftBehind->id = moveLiveToDropped();
            } catch (const PlatformError &) {
                // Still offered; the live file stays until this run writes its own.
            }
        } else {
            FileSystem::deleteFile(livePath());
        }
    }
    applyRetention();
    return true;
}

void DraftFolder::writeLive(const Draft &draft)
{
    if (!isClaimed())
        return;
    FileSystem::writeWholeFile(livePath(), DraftFile::serialize(draft));
}

void DraftFolder::removeLive()
{
    if (!isClaimed())
        return;
    FileSystem::deleteFile(livePath());
}

void DraftFolder::dropLive()
{
    if (!isClaimed() || !FileSystem::fileExists(livePath(), FileSystem::Links::Refuse))
        return;
    moveLiveToDropped();
    applyRetention();
}

QString DraftFolder::moveLiveToDropped()
{
    makeDroppedFolder();
    const QByteArray from = QFile::encodeName(livePath());
    QString name;
    for (;;) {
        name = newDroppedName();
        const QString target = droppedFolder() + u'/' + name;
        const QByteArray to = QFile::encodeName(target);
        // Never over another dropped draft, however the clock went.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            == 0)
            break;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL)
            throw PlatformError(FileSystem::createErrorMessage(target, errno));
        // A file system without the flag: a second name, then the old one goes.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            break;
        }
        if (errno != EEXIST)
            throw PlatformError(FileSystem::createErrorMessage(target, errno));
    }
    syncFolder(droppedFolder());
    syncFolder(m_path);
    return name;
}

QString DraftFolder::drop(const Draft &draft)
{
    if (!isClaimed())
        return {};
    makeDroppedFolder();
    const QByteArray bytes = DraftFile::serialize(draft);
    QString name;
    do {
        name = newDroppedName();
    } while (!FileSystem::writeNewFile(droppedFolder() + u'/' + name, bytes));
    applyRetention();
    return name;
}

QList<DroppedDraft> DraftFolder::dropped() const
{
    QStringList names = QDir(droppedFolder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    std::sort(names.begin(), names.end(), std::greater<>());
    QList<DroppedDraft> drafts;
    for (const QString &name : std::as_const(names)) {
        if (!isDroppedName(name))
            continue;
        if (std::optional<Draft> draft = readDraft(droppedFolder() + u'/' + name))
            drafts.append(DroppedDraft {name, std::move(*draft)});
    }
    return drafts;
}

void DraftFolder::removeDropped(const QString &id)
{
    if (isClaimed() && isDroppedName(id))
        FileSystem::deleteFile(droppedFolder() + u'/' + id);
}

void DraftFolder::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QString DraftFolder::livePath() const
{
    return m_path + u'/' + liveName;
}

QString DraftFolder::droppedFolder() const
{
    return m_path + u'/' + droppedName;
}

QString DraftFolder::newDroppedName()
{
    const QString stamp = m_clock().toUTC().toString(stampFormat);
    m_sequence = stamp == m_lastStamp ? m_sequence + 1 : 0;
    m_lastStamp = stamp;
    return stamp + u'-' + QStringLiteral("%1").arg(m_sequence, 4, 10, QChar(u'0')) + suffix;
}

void DraftFolder::makeDroppedFolder() const
{
    errno = 0;
    const bool made = FileSystem::createDirectories(droppedFolder());
    const int cause = errno;
    if (!made || !isOwnFolder(droppedFolder()))
        throw PlatformError(
            FileSystem::createErrorMessage(droppedFolder(), cause != 0 ? cause : ENOTDIR));
}

void DraftFolder::applyRetention()
{
    QStringList names = QDir(droppedFolder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    names.removeIf([](const QString &name) { return !isDroppedName(name); });
    if (names.size() <= keepCount)
        return;
    std::sort(names.begin(), names.end(), std::greater<>());
    const QDateTime oldestKept = m_clock().toUTC().addDays(-keepDays);
    for (qsizetype i = keepCount; i < names.size(); ++i) {
        const QDateTime stamp = stampOf(names.at(i));
        if (stamp.isValid() && stamp < oldestKept)
            FileSystem::deleteFile(droppedFolder() + u'/' + names.at(i));
    }
}
