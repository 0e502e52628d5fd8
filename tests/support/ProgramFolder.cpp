/*
 * Resolves paths and reads and writes files below the test's own temporary directory, with each
 * relative path taken from its root. A write that cannot open the file or writes fewer bytes than
 * given ends the test through qFatal, so a setup never goes on half-written. replace reuses write
 * for a sibling ".syncing" file, then renames that over the target in one call.
 */
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

ProgramFolder::ProgramFolder() = default;

QString ProgramFolder::memoFile(const QString &title) const
{
    return memoFolder() + QLatin1Char('/') + title;
}

void ProgramFolder::write(const QString &relative, const QByteArray &bytes) const
{
    const QString file = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(file));
}

void ProgramFolder::replace(const QString &relative, const QByteArray &bytes) const
{
    const QString pending = relative + QStringLiteral(".syncing");
    write(pending, bytes);
    // At once, as QFile::rename never replaces a file.
    if (std::rename(QFile::encodeName(m_dir.filePath(pending)).constData(),
                    QFile::encodeName(m_dir.filePath(relative)).constData())
        != 0)
        qFatal("cannot rename over %s", qPrintable(relative));
}

QByteArray ProgramFolder::read(const QString &relative) const
{
    QFile in(m_dir.filePath(relative));
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool ProgramFolder::exists(const QString &relative) const
{
    return QFileInfo::exists(m_dir.filePath(relative));
}

QStringList ProgramFolder::memoFiles() const
{
    // Subfolders and dot-names are listed too, so a leftover ".syncing" file shows up.
    return QDir(memoFolder())
        .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
