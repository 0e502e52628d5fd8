#include "drafts/DraftFolder.h"

#include "drafts/DraftFile.h"
#include "platform/files/ErrorTexts.h"
#include "platform/files/FileLock.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderHandle.h"
#include "platform/files/PlatformError.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/UserFolders.h"
#include "store/StorageLocations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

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

// A draft file whole, no larger than a draft may be. Throws PlatformError for a file that
// can't be read, is too large, or doesn't fit in memory.
QByteArray readDraftFile(const QString &path)
{
    try {
        return FileSystem::readWholeFile(path, FileSystem::Links::Refuse,
                                         DraftFolder::draftFileSizeLimit);
    } catch (const std::bad_alloc &) {
        throw PlatformError(ErrorTexts::streamReadFailed());
    }
}

std::optional<Draft> readDraft(const QString &path)
{
    try {
        return DraftFile::parse(readDraftFile(path));
    } catch (const PlatformError &) {
        return std::nullopt;
    }
}

// Up to `limit` leading bytes of a regular file reached through no link; no value when it
// can't be read.
std::optional<QByteArray> readLeading(const QString &path, qsizetype limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat status;
    bool good = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (good) {
        bytes.resize(std::min<qint64>(limit, status.st_size));
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + at, size_t(bytes.size() - at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            at += got;
        }
        bytes.truncate(at);
    }
    ::close(fd);
    return good ? std::optional(bytes) : std::nullopt;
}

// A dropped draft's header: the leading bytes of a file that has one of its own, else the
// whole file (an older draft), no larger than a draft may be.
std::optional<DroppedDraft> readHeader(const QString &path)
{
    const std::optional<QByteArray> prefix = readLeading(path, DraftFile::prefixSize);
    if (!prefix)
        return std::nullopt;
    if (const std::optional<qsizetype> end = DraftFile::headerEnd(*prefix)) {
        const std::optional<QByteArray> header = readLeading(path, *end);
        return header ? DraftFile::parseHeader(*header) : std::nullopt;
    }
    try {
        return DraftFile::parseHeader(readDraftFile(path));
    } catch (const PlatformError &) {
        return std::nullopt;
    }
}

QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Six letters and digits, as the file system's own pending names end.
QString randomTail()
{
    static constexpr char letters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int k = 0; k < 6; ++k)
        tail += QChar::fromLatin1(
            letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return tail;
}

// A file on its way to the name `of`: the name, a dot and six letters or digits, or the
// file system's short name for such files.
bool isPendingNameOf(const QString &name, const QString &of)
{
    if (name.startsWith(QStringLiteral(".pennroy.")) && name.size() == 9 + 6)
        return true;
    return name.size() == of.size() + 7 && name.startsWith(of) && name.at(of.size()) == u'.'
        && std::all_of(name.begin() + of.size() + 1, name.end(),
                       [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
}

// The memo file a draft was read from, or the one its title names.
QStringList memoTitlesOf(const Draft &draft)
{
    QStringList titles;
    for (const QString &title : {draft.readFrom, draft.title}) {
        if (!title.isEmpty() && !titles.contains(title))
            titles.append(title);
    }
    return titles;
}

} // namespace

DraftFolder::DraftFolder(const QString &programFolder)
    : m_path(folderFor(programFolder))
    , m_programFolder(programFolder)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

DraftFolder::~DraftFolder() = default;

QString DraftFolder::folderFor(const QString &programFolder)
{
    const QString root = UserFolders::stateHome();
    if (root.isEmpty())
        return {};
    const QFileInfo info(programFolder);
    const QString canonical = info.canonicalFilePath();
    const QString folder = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    QString key = UserFolders::programFolderKey(folder);
    QString tail;
    for (const QChar c : QFileInfo(folder).fileName().left(readableTail))
        tail += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : QChar(u'_');
    if (!tail.isEmpty())
        key += u'-' + tail;
    return root + QStringLiteral("/pennroy/") + key;
}

bool DraftFolder::claim()
{
    if (m_lock)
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

    auto lock = std::make_unique<FileLock>(AT_FDCWD, QFile::encodeName(m_path + u'/' + lockName),
                                           FileLock::Wait::No);
    if (!lock->isHeld())
        return false;
    m_lock = std::move(lock);

    keepLeftBehind();
    removeLeftovers();
    applyRetention();
    return true;
}

void DraftFolder::keepLeftBehind()
{
    // Whatever is at the live name was left by a run that is gone: the lock was free.
    if (!FileSystem::fileExists(livePath(), FileSystem::Links::Refuse))
        return;
    std::optional<Draft> draft;
    try {
        draft = DraftFile::parse(readDraftFile(livePath()));
    } catch (const PlatformError &error) {
        // Too large to restore, or no memory for it now: said once, kept as it is.
        m_leftBehindProblem = error.message();
        try {
            moveLiveToDropped();
        } catch (const PlatformError &) {
        }
        return;
    }
    if (!draft) {
        FileSystem::deleteFile(livePath());
        return;
    }
    draft->cause = DropCause::Crash;
    m_leftBehind = DroppedDraft {QString(), *draft, draft->body.size(), sha256(draft->body)};
    try {
        m_leftBehind->id = drop(*draft);
        FileSystem::deleteFile(livePath());
    } catch (const PlatformError &) {
        try {
            m_leftBehind->id = moveLiveToDropped();
        } catch (const PlatformError &) {
            // Still offered; the live file stays until this run writes its own.
        }
    }
}

void DraftFolder::removeLeftovers()
{
    // Only this run writes here now: a file on its way to a name is one a kill left.
    const QDir folder(m_path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (isPendingNameOf(name, liveName))
            FileSystem::deleteFile(folder.filePath(name));
    }
    const QDir dropped(droppedFolder());
    for (const QString &name : dropped.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (name.startsWith(QStringLiteral(".pennroy."))
            || (name.size() > 7 && isDroppedName(name.chopped(7))
                && isPendingNameOf(name, name.chopped(7))))
            FileSystem::deleteFile(dropped.filePath(name));
    }
}

void DraftFolder::replaceFile(const QString &path, const QByteArray &bytes)
{
    // Never FileSystem::writeWholeFile: where the folder takes no new file it writes the old
    // one in place, and a kill then tears the one good draft.
    for (;;) {
        const QString pending = path + u'.' + randomTail();
        if (!FileSystem::writeNewFile(pending, bytes))
            continue;
        if (::rename(QFile::encodeName(pending).constData(), QFile::encodeName(path).constData())
            != 0) {
            const int cause = errno;
            FileSystem::deleteFile(pending);
            throw PlatformError(FileSystem::createErrorMessage(path, cause));
        }
        FileSystem::syncFolder(FolderHandle::open(m_path));
        return;
    }
}

void DraftFolder::writeLive(const Draft &draft)
{
    if (!isClaimed())
        return;
    replaceFile(livePath(), DraftFile::serialize(draft));
}

void DraftFolder::removeLive()
{
    if (!isClaimed())
        return;
    FileSystem::deleteFile(livePath());
}

void DraftFolder::dropLive(DropCause cause)
{
    if (!isClaimed() || !FileSystem::fileExists(livePath(), FileSystem::Links::Refuse))
        return;
    if (const std::optional<DroppedDraft> live = readHeader(livePath())) {
        bool kept = !keptAmongDropped(live->draft.title, live->bodyHash).isEmpty();
        // Its body is read only when its memo file could hold it: one of the same size.
        if (!kept && memoFileSizeIs(live->draft, live->bodySize)) {
            const std::optional<Draft> whole = readDraft(livePath());
            kept = whole && heldByMemoFile(*whole);
        }
        if (kept) {
            FileSystem::deleteFile(livePath());
            return;
        }
        if (live->draft.cause != cause) {
            // The header names the cause: written anew with it, the body as it is.
            if (std::optional<Draft> whole = readDraft(livePath())) {
                whole->cause = cause;
                drop(*whole);
                FileSystem::deleteFile(livePath());
                return;
            }
        }
    }
    moveLiveToDropped();
    applyRetention();
}

QString DraftFolder::moveLiveToDropped()
{
    makeDroppedFolder();
    const FolderHandle folder = FolderHandle::open(m_path);
    const FolderHandle dropped = FolderHandle::open(droppedFolder());
    QString name;
    // Never over another dropped draft, however the clock went.
    do
        name = newDroppedName();
    while (!FileSystem::renameNew(folder, liveName, dropped, name));
    FileSystem::syncFolder(dropped);
    FileSystem::syncFolder(folder);
    return name;
}

QString DraftFolder::keptAmongDropped(const QString &title, const QByteArray &bodyHash) const
{
    for (const DroppedDraft &dropped : dropped()) {
        if (dropped.bodyHash == bodyHash && dropped.draft.title == title)
            return dropped.id;
    }
    return {};
}

bool DraftFolder::memoFileSizeIs(const Draft &draft, qint64 size) const
{
    const FolderHandle memoFolder = StorageLocations::openMemoFolder(m_programFolder);
    for (const QString &title : memoTitlesOf(draft)) {
        try {
            const QByteArray name
                = QFile::encodeName(MemoFolder::memoNameToRead(memoFolder, title));
            struct stat status;
            if (::fstatat(memoFolder.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(status.st_mode) && status.st_size == size)
                return true;
        } catch (const PlatformError &) {
        }
    }
    return false;
}

bool DraftFolder::heldByMemoFile(const Draft &draft) const
{
    const FolderHandle memoFolder = StorageLocations::openMemoFolder(m_programFolder);
    for (const QString &title : memoTitlesOf(draft)) {
        try {
            if (FileSystem::fileHolds(memoFolder, MemoFolder::memoNameToRead(memoFolder, title),
                                      draft.body))
                return true;
        } catch (const PlatformError &) {
        }
    }
    return false;
}

QString DraftFolder::drop(const Draft &draft)
{
    if (!isClaimed())
        return {};
    // A deleted memo is kept even as its file still holds it: the file goes next.
    if (const QString kept = keptAmongDropped(draft.title, sha256(draft.body)); !kept.isEmpty())
        return kept;
    if (draft.cause != DropCause::DeletedMemo && heldByMemoFile(draft))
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
        if (std::optional<DroppedDraft> dropped = readHeader(droppedFolder() + u'/' + name)) {
            dropped->id = name;
            drafts.append(std::move(*dropped));
        }
    }
    return drafts;
}

Draft DraftFolder::droppedDraft(const QString &id) const
{
    const QString path = droppedFolder() + u'/' + id;
    if (!isDroppedName(id))
        throw PlatformError(FileSystem::openErrorMessage(path, ENOENT));
    std::optional<Draft> draft = DraftFile::parse(readDraftFile(path));
    if (!draft)
        throw PlatformError(ErrorTexts::streamReadFailed());
    return std::move(*draft);
}

void DraftFolder::removeDropped(const QString &id)
{
    if (isClaimed() && isDroppedName(id))
        FileSystem::deleteFile(droppedFolder() + u'/' + id);
}

void DraftFolder::removeAllDropped()
{
    if (!isClaimed())
        return;
    for (const QString &name :
         QDir(droppedFolder()).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (isDroppedName(name))
            FileSystem::deleteFile(droppedFolder() + u'/' + name);
    }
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
    // A folder of the user's own, not reached through a link: anything else at the name is not
    // where drafts go.
    if (!made || !FolderHandle::openOwn(droppedFolder()).isOpen())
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
