#include "store/MemoFolder.h"

#include "platform/files/FileSystem.h"
#include "store/StorageLocations.h"

#include <QDirIterator>
#include <QFileInfo>

namespace MemoFolder {

QString memoPath(const QString &memoFolder, const QString &title)
{
    const QString exact = StorageLocations::join(memoFolder, title);
    // Anything of exactly that name, a dangling link included, is the title's own entry;
    // the folder is listed only when it isn't there.
    if (const QFileInfo info(exact); info.exists() || info.isSymLink())
        return exact;

    // Among several names that differ only in letter case, the least in code-unit order
    // wins, so the same file is chosen on every call whatever order the folder lists.
    QString match;
    QDirIterator entries(memoFolder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (name.compare(title, Qt::CaseInsensitive) == 0 && (match.isNull() || name < match))
            match = name;
    }
    return match.isNull() ? exact : StorageLocations::join(memoFolder, match);
}

bool memoFileExists(const QString &memoFolder, const QString &title)
{
    return FileSystem::fileExists(memoPath(memoFolder, title));
}

} // namespace MemoFolder
