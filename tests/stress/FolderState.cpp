/*
 * Takes snapshots of a folder tree that map each file's path, relative to the root, to the SHA-256
 * hex of its bytes. A path that is not a regular file gets absent(), and a file that can't be
 * opened gets "unreadable".
 */
#include "tests/stress/FolderState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace FolderState {

QByteArray fingerprint(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray fingerprintOf(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return absent();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("unreadable");
    return fingerprint(file.readAll());
}

Snapshot take(const QString &root)
{
    Snapshot snapshot;
    const QDir base(root);
    // QDir::Files keeps directories out of the map. Hidden and System bring in dot-files and other
    // entries a plain listing would skip.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        snapshot.insert(base.relativeFilePath(path), fingerprintOf(path));
    }
    return snapshot;
}

} // namespace FolderState
