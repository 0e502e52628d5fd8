#pragma once

#include "platform/files/FolderHandle.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The memo folder listed once, to tell which of its files no title of a list opens: what a
// list lacks among the memos the folder holds. A memo folder of many thousand files is looked
// up by hashes here, where MemoFolder::memoName lists the folder for each title.
class MemoFolderScan
{
public:
    // A file that no title of the list opens and that can be a memo.
    struct Unlisted
    {
        QString name;
        qint64 modifiedMs = 0;
    };

    MemoFolderScan() = default;
    // Lists the folder (nothing when it can't be).
    explicit MemoFolderScan(const FolderHandle &memoFolder);

    // As MemoFolder::memoName, from the listing.
    QString memoName(const QString &title) const;
    // As MemoFolder::memoFileExists, from the listing.
    bool memoFileExists(const QString &title) const;

    // The files no title opens that can be memos, oldest first (then by name): regular files
    // reached through no link, no larger than MemoFolder::memoFileSizeLimit, whose names are
    // titles (MemoTitle::canNameFile) and not the names of files on their way
    // (ConflictCopyName::isTemporary).
    QList<Unlisted> unlisted(const FolderHandle &memoFolder, const QStringList &titles) const;

private:
    enum class Kind : quint8 { File, Folder, Link };
    // Every name, and what stands there.
    QHash<QString, Kind> m_names;
    // By folded letter case, the least name of the entries that are no links...
    QHash<QString, QString> m_caseMatch;
    // ...and of those that are no folders either.
    QHash<QString, QString> m_fileCaseMatch;
};
