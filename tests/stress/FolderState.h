#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>

// What a folder holds, file by file: a stress run compares these before and after a kill
// or a failed write to see that nothing changed but what was meant to.
namespace FolderState {

// Relative path of every file below the root (hidden ones included) → fingerprint.
using Snapshot = QMap<QString, QByteArray>;

// The fingerprint that stands for "no file here".
inline QByteArray absent()
{
    return QByteArrayLiteral("-");
}

// SHA-256 in hex: a torn file can't pass for the old or the new bytes.
QByteArray fingerprint(QByteArrayView bytes);
// The file's fingerprint, absent() when no file stands there.
QByteArray fingerprintOf(const QString &path);
Snapshot take(const QString &root);

} // namespace FolderState
