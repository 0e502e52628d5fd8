/*
 * Lists the memo folder once into a hash from each name to what stands there, and answers the
 * memo-name lookups from it in the same order MemoFolder::memoName follows: the exact name, then a
 * letter-case match, then the title without its trailing dots and spaces. The letter-case tables
 * are built by foldNames on the first lookup that misses the exact name, and then kept, since the
 * listing never changes after construction. unlisted marks each entry a title opens, gathers the
 * other files in batches, checks each file's status in parallel when there is more than one batch,
 * and returns them oldest first.
 */
#include "store/MemoFolderScan.h"

#include "platform/files/FileSystem.h"
#include "store/ConflictCopyName.h"
#include "store/MemoFolder.h"
#include "store/MemoTitle.h"

#include <QtConcurrentMap>

#include <algorithm>
#include <utility>

namespace {

// The name a file of that title gets on the system that drops a name's trailing dots and
// spaces; null when the title doesn't end in one or is made of nothing else.
QString windowsName(const QString &title)
{
    // Counts back over trailing dots and spaces: "notes. " gives "notes", while "..." (nothing
    // left) and "a" (nothing dropped) give null.
    qsizetype end = title.size();
    while (end > 0 && (title.at(end - 1) == u'.' || title.at(end - 1) == u' '))
        --end;
    if (end == title.size() || end == 0)
        return {};
    return title.left(end);
}

// Keeps the least name for each folded key, so the answer does not depend on the hash's iteration
// order.
void keepLeast(QHash<QString, QString> &matches, const QString &key, const QString &name)
{
    auto it = matches.find(key);
    if (it == matches.end())
        matches.insert(key, name);
    else if (name < *it)
        *it = name;
}

} // namespace

MemoFolderScan::MemoFolderScan(const FolderHandle &memoFolder)
{
    const QList<FileSystem::FolderEntry> entries = FileSystem::folderEntries(memoFolder);
    m_names.reserve(entries.size());
    for (const FileSystem::FolderEntry &entry : entries) {
        // The link test comes first, so a link to a folder counts as a link.
        m_names.insert(entry.name,
                       {entry.isLink            ? Kind::Link
                            : entry.isDirectory ? Kind::Folder
                                                : Kind::File});
    }
}

void MemoFolderScan::foldNames() const
{
    // Sets the flag and returns its old value, so the tables are built on the first call only.
    if (std::exchange(m_folded, true))
        return;
    for (auto entry = m_names.constBegin(); entry != m_names.constEnd(); ++entry) {
        if (entry->kind == Kind::Link)
            continue;
        const QString key = entry.key().toCaseFolded();
        // Links are left out of both tables: at the exact name they were already taken by
        // memoName.
        keepLeast(m_caseMatch, key, entry.key());
        if (entry->kind == Kind::File)
            keepLeast(m_fileCaseMatch, key, entry.key());
    }
}

QString MemoFolderScan::memoName(const QString &title) const
{
    // Any kind of entry at the exact name is the title's own, a link included.
    if (m_names.contains(title))
        return title;
    foldNames();
    if (const auto match = m_caseMatch.constFind(title.toCaseFolded());
        match != m_caseMatch.constEnd())
        return *match;
    const QString shortened = windowsName(title);
    // The exact shortened name is tried before a letter-case match of it, and both only as files.
    if (!shortened.isNull()) {
        // Only a file stands for a memo whose name lost its ending.
        if (const auto exact = m_names.constFind(shortened);
            exact != m_names.constEnd() && exact->kind == Kind::File)
            return shortened;
        if (const auto match = m_fileCaseMatch.constFind(shortened.toCaseFolded());
            match != m_fileCaseMatch.constEnd())
            return *match;
    }
    return title;
}

bool MemoFolderScan::memoFileExists(const QString &title) const
{
    const auto entry = m_names.constFind(memoName(title));
    // A link counts as a memo file here; only a folder does not.
    return entry != m_names.constEnd() && entry->kind != Kind::Folder;
}

bool MemoFolderScan::anythingAt(const QString &title) const
{
    return m_names.contains(memoName(title));
}

QList<MemoFolderScan::Unlisted> MemoFolderScan::unlisted(const FolderHandle &memoFolder,
                                                         const QStringList &titles)
{
    // Clears the marks a previous call left, so each call reflects only the titles it is given.
    for (auto entry = m_names.begin(); entry != m_names.end(); ++entry)
        entry->opened = false;
    for (const QString &title : titles) {
        // A title that can't name a file opens nothing, even if some entry matches it.
        if (!MemoTitle::canNameFile(title))
            continue;
        if (const auto entry = m_names.find(memoName(title)); entry != m_names.end())
            entry->opened = true;
    }
    // The names that may be memos, in batches whose files are asked after on every core: one
    // status per file is most of what a flood of many thousand unlisted files costs.
    struct Batch
    {
        QList<const QString *> names;
        QList<Unlisted> files;
    };
    constexpr qsizetype batchSize = 2048;
    QList<Batch> batches;
    for (auto entry = m_names.constBegin(); entry != m_names.constEnd(); ++entry) {
        if (entry->kind != Kind::File || entry->opened)
            continue;
        if (batches.isEmpty() || batches.last().names.size() == batchSize) {
            batches.emplaceBack();
            batches.last().names.reserve(batchSize);
        }
        // Keys are held by pointer: the hash is not changed while the batches use them.
        batches.last().names.append(&entry.key());
    }
    // Each batch writes only its own files list, so the batches can run on separate threads
    // without sharing anything.
    const auto check = [&memoFolder](Batch &batch) {
        batch.files.reserve(batch.names.size());
        for (const QString *name : std::as_const(batch.names)) {
            if (!MemoTitle::canNameFile(*name) || ConflictCopyName::isTemporary(*name))
                continue;
            const std::optional<FileSystem::FileStatus> status
                = FileSystem::statusOf(memoFolder, *name);
            // A file that has vanished, is not regular or is over the size limit is skipped.
            if (!status || !status->isRegular || status->size > MemoFolder::memoFileSizeLimit)
                continue;
            batch.files.append({*name, status->modifiedMs});
        }
    };
    // A single batch runs on this thread, with no thread pool.
    if (batches.size() > 1)
        QtConcurrent::blockingMap(batches, check);
    else if (!batches.isEmpty())
        check(batches.first());

    QList<Unlisted> files;
    for (const Batch &batch : std::as_const(batches))
        files.append(batch.files);
    // Ties in modification time are broken by name, so two files of the same time, "b" and "a",
    // come out as a then b, whatever the hash or batch order was.
    std::sort(files.begin(), files.end(), [](const Unlisted &a, const Unlisted &b) {
        return a.modifiedMs != b.modifiedMs ? a.modifiedMs < b.modifiedMs : a.name < b.name;
    });
    return files;
}
