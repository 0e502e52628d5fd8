#include "store/MemoFolder.h"

#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "store/MemoTitle.h"

#include <cerrno>

namespace MemoFolder {

namespace {

// The name a file of that title gets on the system that drops a name's trailing dots and
// spaces; null when the title doesn't end in one or is made of nothing else.
QString windowsName(const QString &title)
{
    qsizetype end = title.size();
    while (end > 0 && (title.at(end - 1) == u'.' || title.at(end - 1) == u' '))
        --end;
    if (end == title.size() || end == 0)
        return {};
    return title.left(end);
}

// Among several names that differ only in letter case, the least in code-unit order wins,
// so the same file is chosen on every call whatever order the folder lists.
void keepLeast(QString &match, const QString &name)
{
    if (match.isNull() || name < match)
        match = name;
}

} // namespace

QString memoName(const FolderHandle &memoFolder, const QString &title)
{
    // Anything of exactly that name, a dangling link included, is the title's own entry;
    // the folder is listed only when it isn't there.
    if (FileSystem::anythingAt(memoFolder, title))
        return title;

    const QString shortened = windowsName(title);
    QString caseMatch;
    QString shortenedMatch;
    QString shortenedCaseMatch;
    for (const FileSystem::FolderEntry &entry : FileSystem::folderEntries(memoFolder)) {
        // A link is no memo of another name; at the exact name it was taken above.
        if (entry.isLink)
            continue;
        const QString &name = entry.name;
        if (name.compare(title, Qt::CaseInsensitive) == 0) {
            keepLeast(caseMatch, name);
        } else if (!shortened.isNull() && !entry.isDirectory
                   && name.compare(shortened, Qt::CaseInsensitive) == 0) {
            // Only a file stands for a memo whose name lost its ending.
            if (name == shortened)
                shortenedMatch = name;
            else
                keepLeast(shortenedCaseMatch, name);
        }
    }
    for (const QString &match : {caseMatch, shortenedMatch, shortenedCaseMatch}) {
        if (!match.isNull())
            return match;
    }
    return title;
}

QString memoNameToRead(const FolderHandle &memoFolder, const QString &title)
{
    // The empty title names the folder itself, which the read refuses as it refuses any folder.
    if (!title.isEmpty() && !MemoTitle::canNameFile(title))
        throw PlatformError(FileSystem::openErrorMessage(memoFolder.pathOf(title), ENOENT));
    return memoName(memoFolder, title);
}

bool memoFileExists(const FolderHandle &memoFolder, const QString &title)
{
    return FileSystem::fileExists(memoFolder, memoName(memoFolder, title));
}

QByteArray readMemoFile(const FolderHandle &memoFolder, const QString &name)
{
    return FileSystem::readWholeFile(memoFolder, name, FileSystem::Links::Refuse,
                                     memoFileSizeLimit);
}

QByteArray readMemo(const FolderHandle &memoFolder, const QString &title)
{
    return readMemoFile(memoFolder, memoNameToRead(memoFolder, title));
}

} // namespace MemoFolder
