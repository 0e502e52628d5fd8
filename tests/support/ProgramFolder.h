#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A program folder of its own for one test: the executable's path, the memo folder and the
// list file inside a temporary directory that disappears with the test.
class ProgramFolder
{
public:
    ProgramFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Where the program would lie; nothing needs to stand there.
    QString executable() const { return m_dir.filePath(QStringLiteral("pennroy")); }
    QString listFile() const { return m_dir.filePath(QStringLiteral("list")); }
    QString memoFolder() const { return m_dir.filePath(QStringLiteral("memo")); }
    QString memoFile(const QString &title) const;

    // Writes a file below the folder (parents created); relative paths like "memo/a". A file
    // that stands there is rewritten in place.
    void write(const QString &relative, const QByteArray &bytes) const;
    // Writes a new file and renames it over the name, as a synchronising service writes.
    void replace(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;
    // The names in the memo folder, sorted.
    QStringList memoFiles() const;

private:
    QTemporaryDir m_dir;
};
