#include "book/MemoBook.h"

#include "book/OpenMemoObserver.h"
#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "store/ConflictCopyName.h"
#include "store/ListMerge.h"
#include "store/MemoFolder.h"
#include "store/MemoFolderScan.h"
#include "store/MemoTitle.h"
#include "store/StorageLocations.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>

namespace {

// The title of another version of a memo: the title plus the time that version was written,
// which no memo has yet; a title can't hold a colon, so the time is written with dots. The
// second and later tries number it.
QString versionTitle(const QString &title, const QDateTime &written, int attempt)
{
    const QString mark = written.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    if (attempt < 2)
        return title + QStringLiteral(" (") + mark + u')';
    return title + QStringLiteral(" (") + mark + u' ' + QString::number(attempt) + u')';
}

} // namespace

void MemoBook::TakenIn::add(const TakenIn &other)
{
    adopted += other.adopted;
    copies += other.copies;
    duplicatesRemoved += other.duplicatesRemoved;
    listMerged = listMerged || other.listMerged;
}

MemoBook::MemoBook(const QString &programFolder)
    : m_programFolder(programFolder)
    , m_memoFolder(programFolder.isEmpty() ? QString()
                                           : StorageLocations::memoFolder(programFolder))
    , m_listFile(programFolder.isEmpty() ? QString() : listFilePath())
{
}

QString MemoBook::listFilePath() const
{
    return StorageLocations::listFile(m_programFolder);
}

// ---- Start-up ------------------------------------------------------------------------------

void MemoBook::makeMemoFolder()
{
    // The folders on the way are the user's choice; "memo" itself is made only where nothing
    // stands, and a link there stays (every memo operation then fails through it).
    if (!FileSystem::directoryExists(m_programFolder))
        FileSystem::createDirectories(m_programFolder);
    FileSystem::createFolder(StorageLocations::openProgramFolder(m_programFolder),
                             QStringLiteral("memo"));
}

bool MemoBook::hasListFile() const
{
    return FileSystem::fileExists(StorageLocations::openProgramFolder(m_programFolder),
                                  QStringLiteral("list"));
}

void MemoBook::takeListFile(ListFile::Content read)
{
    m_listFile = ListFileWriter(listFilePath(), std::move(read));
    m_titles = m_listFile.entries();
}

// ---- The memo list -------------------------------------------------------------------------

int MemoBook::indexOf(const QString &title) const
{
    return MemoTitle::indexOf(m_titles, title);
}

void MemoBook::append(const QString &title)
{
    m_titles.append(title);
}

void MemoBook::removeAt(int index)
{
    if (index >= 0 && index < m_titles.size())
        m_titles.removeAt(index);
}

void MemoBook::move(int from, int to)
{
    if (from >= 0 && from < m_titles.size() && to >= 0 && to < m_titles.size())
        m_titles.move(from, to);
}

void MemoBook::writeList()
{
    const FolderHandle memoFolder = openMemoFolder();
    MemoFolderScan scan(memoFolder);
    QStringList listCopies;
    const TakenIn takenIn = takeIn(memoFolder, scan, listCopies);
    writeListFile(scan, listCopies);
    m_unreported.add(takenIn);
}

void MemoBook::writeListFile(const MemoFolderScan &scan, const QStringList &listCopies)
{
    // Another program on the same memo folder may have written the list since: its changes
    // are merged in rather than written over. A title it lacks whose memo file still stands
    // was not deleted there, only dropped with another version of the list.
    m_titles = m_listFile.write(m_titles, m_memosWritten, [&scan](const QString &title) {
        return MemoTitle::canNameFile(title) && scan.memoFileExists(title);
    });
    m_memosWritten.clear();
    if (!listCopies.isEmpty()) {
        const FolderHandle programFolder = StorageLocations::openProgramFolder(m_programFolder);
        for (const QString &name : listCopies)
            FileSystem::deleteFile(programFolder, name);
    }
}

// ---- The memo folder is the set of memos ---------------------------------------------------

MemoBook::TakenIn MemoBook::takeInFolder()
{
    const FolderHandle memoFolder = openMemoFolder();
    MemoFolderScan scan(memoFolder);
    return takeInFolder(memoFolder, scan);
}

MemoBook::TakenIn MemoBook::takeInFolder(const FolderHandle &memoFolder, MemoFolderScan &scan)
{
    QStringList listCopies;
    const TakenIn takenIn = takeIn(memoFolder, scan, listCopies);
    if (!takenIn.adopted.isEmpty() || !takenIn.copies.isEmpty() || takenIn.listMerged)
        writeListFile(scan, listCopies);
    return takenIn;
}

MemoBook::TakenIn MemoBook::takeIn(const FolderHandle &memoFolder, MemoFolderScan &scan,
                                   QStringList &listCopies)
{
    TakenIn takenIn;
    const auto hasMemoFile = [&scan](const QString &title) {
        return MemoTitle::canNameFile(title) && scan.memoFileExists(title);
    };

    // The list file's copies first: the titles they name are listed, not found unlisted.
    const FolderHandle programFolder = StorageLocations::openProgramFolder(m_programFolder);
    QStringList copiesOfList;
    for (const FileSystem::FolderEntry &entry : FileSystem::folderEntries(programFolder)) {
        if (entry.isLink || entry.isDirectory)
            continue;
        const std::optional<ConflictCopyName::Parsed> parsed = ConflictCopyName::parse(entry.name);
        if (parsed && parsed->original == QLatin1StringView("list"))
            copiesOfList.append(entry.name);
    }
    copiesOfList.sort();
    for (const QString &name : copiesOfList) {
        ListFile::Content other;
        try {
            other = ListFile::read(programFolder, name);
        } catch (const PlatformError &) {
            continue; // not a list this program can read: left where it is
        }
        m_titles = ListMerge::merge(m_listFile.entries(), other.entries, m_titles, m_memosWritten,
                                    hasMemoFile);
        listCopies.append(name);
        takenIn.listMerged = true;
    }

    // What another program wrote to the list file since: the titles it added are listed
    // where it put them, not found unlisted.
    m_titles = m_listFile.merged(m_titles, m_memosWritten, hasMemoFile);

    // Each file no title opens: another version of a memo, or a memo of its own.
    struct Version
    {
        QString title;
        QString name;
        QDateTime written;
    };
    QList<Version> versions;
    // A memo written since the last list write is listed by that write, not found here.
    const QList<MemoFolderScan::Unlisted> unlisted
        = scan.unlisted(memoFolder, m_titles + m_memosWritten);
    if (unlisted.isEmpty())
        return takenIn;
    QSet<QString> listed;
    listed.reserve(m_titles.size() + unlisted.size());
    for (const QString &title : std::as_const(m_titles))
        listed.insert(title.toCaseFolded());
    m_titles.reserve(m_titles.size() + unlisted.size());
    for (const MemoFolderScan::Unlisted &file : unlisted) {
        const auto modified = [&file] { return QDateTime::fromMSecsSinceEpoch(file.modifiedMs); };
        if (const std::optional<ConflictCopyName::Parsed> parsed
            = ConflictCopyName::parse(file.name);
            parsed && MemoTitle::canNameFile(parsed->original)) {
            versions.append(
                {parsed->original, file.name, parsed->time.isValid() ? parsed->time : modified()});
            continue;
        }
        const QString key = file.name.toCaseFolded();
        if (listed.contains(key)) {
            // Beside a listed memo whose name differs only in letter case: the lookup finds
            // that memo for both names, so this one needs a title of its own.
            versions.append({file.name, file.name, modified()});
            continue;
        }
        m_titles.append(file.name);
        listed.insert(key);
        takenIn.adopted.append(file.name);
    }
    for (const Version &version : std::as_const(versions))
        takeInCopy(memoFolder, scan, version.title, version.name, version.written, takenIn);
    return takenIn;
}

void MemoBook::takeInCopy(const FolderHandle &memoFolder, const MemoFolderScan &scan,
                          const QString &title, const QString &name, const QDateTime &time,
                          TakenIn &takenIn)
{
    const int at = indexOf(title);
    const QString memo = at >= 0 ? m_titles.at(at) : title;
    QByteArray bytes;
    try {
        bytes = MemoFolder::readMemoFile(memoFolder, name);
    } catch (const PlatformError &) {
        return; // gone or changed meanwhile: looked at again at the next list write
    }
    // The same as the memo, or as a version of it already listed: nothing new to keep.
    QStringList known {memo};
    const QString versionStart = memo + QStringLiteral(" (");
    for (const QString &other : std::as_const(m_titles)) {
        if (other.startsWith(versionStart, Qt::CaseInsensitive))
            known.append(other);
    }
    for (const QString &other : std::as_const(known)) {
        const QString otherName = scan.memoName(other);
        if (otherName != name && FileSystem::fileHolds(memoFolder, otherName, bytes)) {
            FileSystem::deleteFile(memoFolder, name);
            ++takenIn.duplicatesRemoved;
            return;
        }
    }
    // Renamed only where nothing stands: never over a file someone put at the name first.
    for (int attempt = 1;; ++attempt) {
        const QString copy = versionTitle(memo, time, attempt);
        if (indexOf(copy) >= 0)
            continue;
        try {
            if (!FileSystem::renameNew(memoFolder, name, scan.memoName(copy)))
                continue;
        } catch (const PlatformError &) {
            return; // a folder that takes no renames: the file stays as it is, unlisted
        }
        const int original = indexOf(memo);
        m_titles.insert(original >= 0 ? original + 1 : m_titles.size(), copy);
        takenIn.copies.append({memo, copy});
        return;
    }
}

MemoBook::Refreshed MemoBook::refresh()
{
    Refreshed refreshed;
    const QStringList before = m_titles;
    const FolderHandle memoFolder = openMemoFolder();
    // The folder listed once for every title asked about below and for the take-in: a title
    // whose file isn't there would have the folder listed for each look.
    MemoFolderScan scan(memoFolder);
    const auto hasFile = [&](const QString &title) {
        return memoFolder.isOpen() && canNameFile(title) && scan.anythingAt(title);
    };
    // The list file another program wrote: merged in as the next write would, then the known
    // file, so that the next write merges only what changes after. Our own writes are known.
    if (std::optional<ListFile::Content> theirs = m_listFile.readChanged()) {
        // The memo folder is the set of memos, the list only their order: a memo whose file
        // is there stays listed, whatever their list says (one machine's list lost to the
        // other's in a synchronising service's conflict lacks the memos saved on it).
        QStringList stay = m_memosWritten;
        for (const QString &title : std::as_const(m_titles)) {
            if (hasFile(title))
                stay.append(title);
        }
        m_titles = ListMerge::merge(m_listFile.entries(), theirs->entries, m_titles, stay);
        m_listFile.takeRead(std::move(*theirs));
        // Kept above; a delete there from now on deletes them here too.
        m_memosWritten.clear();
    }

    if (memoFolder.isOpen()) {
        // A memo gone from the folder is deleted, wherever the list file stands. A title their
        // list brought in may come before its file: it waits for the file, and leaves only
        // once that has come and gone. A title that can't name a file never had one to lose.
        for (qsizetype i = m_titles.size() - 1; i >= 0; --i) {
            const QString &title = m_titles.at(i);
            if (!canNameFile(title))
                continue;
            const QString key = title.toCaseFolded();
            if (hasFile(title)) {
                m_awaitingFile.remove(key);
                continue;
            }
            if (m_awaitingFile.contains(key))
                continue;
            if (MemoTitle::indexOf(before, title) < 0) {
                m_awaitingFile.insert(key);
                continue;
            }
            m_titles.removeAt(i);
        }
        // Told as deleted there: what left the list with its file, through their list or here.
        // A title their list dropped whose file stays (an export taken out of the list there)
        // just leaves.
        for (const QString &title : before) {
            if (canNameFile(title) && MemoTitle::indexOf(m_titles, title) < 0 && !hasFile(title))
                refreshed.removed.append(title);
        }
        if (!m_open.isNew && canNameFile(m_open.title)) {
            if (!hasFile(m_open.title)) {
                refreshed.openMemoGone = m_reported != FileStamp();
                m_reported = FileStamp();
            } else {
                try {
                    const FileStamp now
                        = FileStamp::ofFile(memoFolder, scan.memoName(m_open.title));
                    if (now != m_open.stamp && now != m_reported) {
                        refreshed.openMemoChanged = true;
                        m_reported = now;
                    }
                } catch (const PlatformError &) {
                    // Unreadable now (a link put there, say): its load will say so.
                }
            }
        }
    }
    // Memo files no title opens and services' versions of memos, taken in as a list write
    // takes them in; told with the titles. A list file that can't be written now is written
    // at the next list write.
    if (memoFolder.isOpen()) {
        try {
            m_unreported.add(takeInFolder(memoFolder, scan));
        } catch (const PlatformError &) {
        }
    }
    refreshed.titlesChanged = m_titles != before;
    return refreshed;
}

// ---- Titles --------------------------------------------------------------------------------

MemoBook::TitleProblem MemoBook::checkTitle(const QString &title)
{
    if (MemoTitle::isEmpty(title))
        return TitleProblem::Empty;
    if (!MemoTitle::isValidFileName(title))
        return TitleProblem::NotAFileName;
    return TitleProblem::None;
}

bool MemoBook::canNameFile(const QString &title)
{
    return MemoTitle::canNameFile(title);
}

QString MemoBook::titleOfImportedFile(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool MemoBook::memoExists(const QString &title) const
{
    return MemoFolder::memoFileExists(openMemoFolder(), title);
}

FolderHandle MemoBook::openMemoFolder() const
{
    return StorageLocations::openMemoFolder(m_programFolder);
}

// ---- The open memo -------------------------------------------------------------------------

QByteArray MemoBook::readMemo(const QString &title) const
{
    return MemoFolder::readMemo(openMemoFolder(), title);
}

void MemoBook::opened(const QString &title, const FileStamp &stamp, const QByteArray &bytes)
{
    m_open = {title, stamp, false};
    m_reported.reset();
    for (OpenMemoObserver *observer : std::as_const(m_observers))
        observer->openedSaved(m_open, bytes);
}

void MemoBook::openedNew()
{
    m_open = {};
    m_reported.reset();
    for (OpenMemoObserver *observer : std::as_const(m_observers))
        observer->openedSaved(m_open, {});
}

void MemoBook::openedDraftOf(const QString &title, const FileStamp &stamp, const QString &droppedId)
{
    // A draft of a new memo keeps whatever stamp it came with: it is asked of no file.
    m_open = {title.isEmpty() ? QString() : title, stamp, title.isEmpty()};
    m_reported.reset();
    for (OpenMemoObserver *observer : std::as_const(m_observers))
        observer->openedUnsaved(m_open, droppedId);
}

// ---- Saving --------------------------------------------------------------------------------

std::optional<QString> MemoBook::keepOtherVersion(const QString &title, bool overwriteConfirmed,
                                                  std::optional<QByteArrayView> writing)
{
    // A memo read from or written to that file can only have been changed behind the
    // editor's back; a new memo (an empty or imported editor) has seen no file at all, so any
    // file it would replace silently was written elsewhere. A write over another memo the
    // editor did not read, or one the user has just agreed to write over, is the save and
    // overwrite commands' own question.
    const bool known = m_open.isFileOf(title);
    if (!known && (!m_open.isNew || overwriteConfirmed))
        return std::nullopt;
    // The memo folder as it is for the whole look and copy.
    const FolderHandle memoFolder = openMemoFolder();
    const QString name = MemoFolder::memoName(memoFolder, title);
    QByteArray other;
    try {
        if (!FileSystem::fileExists(memoFolder, name))
            return std::nullopt;
        other = MemoFolder::readMemoFile(memoFolder, name);
    } catch (const PlatformError &) {
        return std::nullopt; // unreadable (a link among them): written over as always
    }
    if (known && FileStamp::of(other) == m_open.stamp)
        return std::nullopt;
    // The same bytes written twice (the same edit made on two machines, a memo saved again
    // after another program's copy of it arrived) are one version: a copy would only repeat it.
    if (writing && *writing == other)
        return std::nullopt;

    // A memo this list lacks may be in the list file, where the other program put it; else
    // its file is taken in as a memo of its own. Before the copy is made, which that write
    // would take in as well.
    if (indexOf(title) < 0)
        writeList();
    const QString copy = keepCopy(memoFolder, title, name, other);
    const int original = indexOf(title);
    m_titles.insert(original >= 0 ? original + 1 : m_titles.size(), copy);
    writeList();
    return copy;
}

// The title plus the time the other version was written (versionTitle). The name is
// predictable, so the copy is made only where nothing stands yet: never through a name
// someone put there first.
QString MemoBook::keepCopy(const FolderHandle &memoFolder, const QString &title,
                           const QString &name, const QByteArray &other)
{
    QDateTime written = FileSystem::lastModified(memoFolder, name);
    if (!written.isValid())
        written = QDateTime::currentDateTime();
    for (int attempt = 1;; ++attempt) {
        const QString copy = versionTitle(title, written, attempt);
        if (indexOf(copy) < 0
            && FileSystem::writeNewFile(memoFolder, MemoFolder::memoName(memoFolder, copy), other))
            return copy;
    }
}

void MemoBook::writeMemo(const QString &title, const QByteArray &bytes)
{
    const FolderHandle memoFolder = openMemoFolder();
    FileSystem::writeWholeFile(memoFolder, MemoFolder::memoName(memoFolder, title), bytes);
    m_open = {title, FileStamp::of(bytes), false};
    m_reported.reset();
    m_memosWritten.append(title);
    for (OpenMemoObserver *observer : std::as_const(m_observers))
        observer->saved(m_open);
}

MemoBook::Outcome MemoBook::deleteMemo(int index)
{
    Outcome outcome;
    const QString title = m_titles.value(index);
    removeAt(index);
    outcome.removed = title;
    // Deleted since it was written: no longer a memo the next list write must list.
    m_memosWritten.removeIf([&title](const QString &written) {
        return written.compare(title, Qt::CaseInsensitive) == 0;
    });
    // A title read from a list file made elsewhere may hold a path; it never deletes
    // anything outside the memo folder.
    if (canNameFile(title)) {
        const FolderHandle memoFolder = openMemoFolder();
        FileSystem::deleteFile(memoFolder, MemoFolder::memoName(memoFolder, title));
    }
    writeList();
    outcome.listWritten = true;
    return outcome;
}

// ---- Whole commands ------------------------------------------------------------------------

void MemoBook::writeFrom(const QString &title, const MemoSource &memo, bool overwriteConfirmed,
                         Outcome &outcome)
{
    // The bytes first: a file that already holds them is no other version to keep.
    const QByteArray bytes = memo.bytes();
    outcome.keptAs = keepOtherVersion(title, overwriteConfirmed, bytes);
    if (outcome.keptAs) {
        outcome.listWritten = true;
        if (memo.keptOtherVersion)
            memo.keptOtherVersion(*outcome.keptAs);
    }
    writeMemo(title, bytes);
    outcome.written = title;
}

MemoBook::Outcome MemoBook::saveNew(const QString &title, const MemoSource &memo)
{
    Outcome outcome;
    outcome.refused = checkTitle(title);
    if (outcome.refused != TitleProblem::None)
        return outcome;
    append(title);
    outcome.listed = title;
    {
        // The list never names a memo without a file: a failed write takes the entry out
        // again.
        auto undoAppend = qScopeGuard([this] { removeAt(int(m_titles.size()) - 1); });
        writeFrom(title, memo, false, outcome);
        undoAppend.dismiss();
    }
    writeList();
    outcome.listWritten = true;
    return outcome;
}

MemoBook::Outcome MemoBook::overwrite(const QString &title, const MemoSource &memo)
{
    Outcome outcome;
    outcome.refused = checkTitle(title);
    if (outcome.refused != TitleProblem::None)
        return outcome;
    writeFrom(title, memo, true, outcome);
    writeList();
    outcome.listWritten = true;
    return outcome;
}

MemoBook::Outcome MemoBook::saveBeingLeft(const QString &title, const MemoSource &memo)
{
    Outcome outcome;
    outcome.refused = checkTitle(title);
    if (outcome.refused != TitleProblem::None)
        return outcome;
    const bool existed = memoExists(title);
    const bool listed = indexOf(title) >= 0;
    writeFrom(title, memo, false, outcome);
    if (!existed) {
        append(title);
        outcome.listed = title;
    }
    // A file the list lacked is listed too, as every memo written.
    if (!existed || !listed) {
        writeList();
        outcome.listWritten = true;
    }
    return outcome;
}

MemoBook::Outcome MemoBook::saveBeforeNew(const QString &title, const MemoSource &memo)
{
    Outcome outcome;
    outcome.refused = checkTitle(title);
    if (outcome.refused == TitleProblem::None)
        writeFrom(title, memo, false, outcome);
    return outcome;
}

MemoBook::Outcome MemoBook::moveMemo(int from, int to)
{
    Outcome outcome;
    if (from < 0 || from >= m_titles.size() || to < 0 || to >= m_titles.size())
        return outcome;
    move(from, to);
    // The order is the user's work like a title: it is kept at once, not at the next write.
    writeList();
    outcome.listWritten = true;
    return outcome;
}

MemoBook::Imported MemoBook::importFile(const QString &path)
{
    return {titleOfImportedFile(path), FileSystem::readWholeFile(path)};
}

void MemoBook::exportFile(const QString &path, const QByteArray &bytes)
{
    FileSystem::writeWholeFile(path, bytes);
}
