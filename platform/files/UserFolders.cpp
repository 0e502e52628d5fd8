/*
 * Works out the user's data, state and cache folders from their XDG variables or a home folder,
 * and a short, stable key for a program folder. Each folder getter hands fromEnvironment its
 * variable, the home to fall back on and the path below that home.
 */
#include "platform/files/UserFolders.h"

#include "platform/files/FileSystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UserFolders {

namespace {

QString fromEnvironment(const char *variable, const QString &home, const QString &belowHome)
{
    const QByteArray value = qgetenv(variable);
    // A relative or empty value counts as unset: "cache" falls through to the home's folder.
    if (value.startsWith('/'))
        return QFile::decodeName(value);
    if (home.isEmpty())
        return {};
    return home + u'/' + belowHome;
}

} // namespace

QString dataHome()
{
    return fromEnvironment("XDG_DATA_HOME", QDir::homePath(), QStringLiteral(".local/share"));
}

QString stateHome()
{
    return fromEnvironment("XDG_STATE_HOME", FileSystem::userHomeFolder(),
                           QStringLiteral(".local/state"));
}

QString cacheHome()
{
    return fromEnvironment("XDG_CACHE_HOME", FileSystem::userHomeFolder(),
                           QStringLiteral(".cache"));
}

QString programFolderKey(const QString &programFolder)
{
    const QFileInfo info(programFolder);
    const QString canonical = info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(
        QFile::encodeName(canonical.isEmpty() ? info.absoluteFilePath() : canonical),
        QCryptographicHash::Sha256);
    // Sixteen of the digest's 32 bytes, in hex, give a 32-character key.
    return QString::fromLatin1(hash.left(16).toHex());
}

} // namespace UserFolders
