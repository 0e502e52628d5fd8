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
    // True when anything stands at the title's memo name, a link or a folder included.
    bool anythingAt(const QString &title) const;

    // The files no title opens that can be memos, oldest first (then by name): regular files
    // reached through no link, no larger than MemoFolder::memoFileSizeLimit, whose names are
    // titles (MemoTitle::canNameFile) and not the names of files on their way
    // (ConflictCopyName::isTemporary).
    QList<Unlisted> unlisted(const FolderHandle &memoFolder, const QStringList &titles);

private:
    enum class Kind : quint8 { File, Folder, Link };
    struct Entry
    {
        Kind kind = Kind::File;
        // A title of the list given to unlisted() opens it.
        bool opened = false;
    };
    // The letter-case lookups, made when a title first needs one: most titles are found
    // by their exact name, and a folder of many files is then never folded.
    void foldNames() const;

    // Every name, and what stands there.
    QHash<QString, Entry> m_names;
    mutable bool m_folded = false;
    // By folded letter case, the least name of the entries that are no links...
    mutable QHash<QString, QString> m_caseMatch;
    // ...and of those that are no folders either.
    mutable QHash<QString, QString> m_fileCaseMatch;
};
