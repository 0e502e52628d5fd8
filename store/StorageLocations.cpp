/*
 * Derives the program folder, the memo folder and the list file by plain string joining from the
 * executable's path, opens those folders as the user's own, and names the data folder for each
 * user.
 */
#include "store/StorageLocations.h"

#include "platform/files/UserFolders.h"

namespace StorageLocations {

QString programDirectory(const QString &executablePath)
{
    // Given "/usr/bin/memo", this yields "/usr/bin"; given "/memo", the separator is at 0 and the
    // result is "/".
    const qsizetype separator = executablePath.lastIndexOf(u'/');
    if (separator == 0)
        return QStringLiteral("/");
    return executablePath.left(separator);
}

QString join(const QString &folder, const QString &name)
{
    return folder + u'/' + name;
}

QString memoFolder(const QString &programDirectory)
{
    return join(programDirectory, QStringLiteral("memo"));
}

QString listFile(const QString &programDirectory)
{
    return join(programDirectory, QStringLiteral("list"));
}

FolderHandle openProgramFolder(const QString &programDirectory)
{
    return FolderHandle::openOwn(programDirectory);
}

FolderHandle openMemoFolder(const QString &programDirectory)
{
    // "memo" is opened through the program folder's handle, so it is looked up inside that opened
    // folder and not by its path.
    return openProgramFolder(programDirectory).ownFolder(QStringLiteral("memo"));
}

QString userDataFolder()
{
    return join(UserFolders::dataHome(), QStringLiteral("pennroy"));
}

} // namespace StorageLocations
