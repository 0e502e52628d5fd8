#pragma once

#include "platform/files/FolderHandle.h"
#include "platform/text/TextEncoding.h"
#include "store/FileStamp.h"
#include "store/ListFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The list file as this program last read or wrote it, and the writes of the memo list to
// it. A write first looks whether the file still holds what was last read or written there;
// when another program has written it since (the same memo folder on another machine, kept
// in step by a synchronising service), that program's changes are merged in (ListMerge).
//
// The bytes last written are kept with the end of every line, so that the next write
// encodes only the entries that differ from them: a long list changed at one place costs a
// copy of its bytes, not an encoding of every title.
class ListFileWriter
{
public:
    // No list file seen: a file found at the first write is another program's, merged whole.
    explicit ListFileWriter(const QString &path = {});
    // The list file as read from path.
    ListFileWriter(const QString &path, ListFile::Content read);

    // The encoding the entries are written in: the one the file was read in, until a title
    // needs UTF-8; none (code page 932) when no file was read.
    std::optional<TextEncoding> encoding() const { return m_encoding; }
    // The entries of the file as last read or written.
    const QStringList &entries() const { return m_entries; }

    // Writes the entries, with another program's changes merged in first when the file is
    // no longer the one known. A file that is gone or can't be read is written over as it
    // is. Returns the entries written, which become the known ones. Throws PlatformError;
    // after a failed write everything known stays as it was.
    // written: titles whose memo files were written since the last list write; the merge
    // keeps them (ListMerge::merge), and one that neither list holds is appended: a memo
    // written is listed. hasMemoFile tells which titles' memo files still stand, which the
    // merge keeps too.
    QStringList write(const QStringList &entries, const QStringList &written = {},
                      const std::function<bool(const QString &title)> &hasMemoFile = {});

    // The entries with the changes another program made to the file since merged in, as the
    // next write would write them; the entries themselves when the file is as known. Writes
    // nothing.
    QStringList merged(const QStringList &entries, const QStringList &written = {},
                       const std::function<bool(const QString &title)> &hasMemoFile = {}) const;

    // The list file as it is now when another program has written it since it was last read
    // or written here; none while it holds what is known, and none when it is gone or can't
    // be read. Throws only when the program folder can't be opened.
    std::optional<ListFile::Content> readChanged() const;
    // The list file read since becomes the one known: the next write merges against it.
    void takeRead(ListFile::Content read);

private:
    // The program folder the list lies in, opened as the user's own.
    FolderHandle openFolder() const;
    QStringList merged(const FolderHandle &folder, const QString &name, const QStringList &entries,
                       const QStringList &written,
                       const std::function<bool(const QString &title)> &hasMemoFile) const;
    // True when the file holds what was last read or written here. Throws.
    bool holdsKnown(const FolderHandle &folder, const QString &name) const;
    // The bytes for the entries, and where each line ends in them; head entries at the start
    // and tail ones at the end are still the known ones.
    ListFile::Serialized serialize(const QStringList &entries, qsizetype head,
                                   qsizetype tail) const;

    QString m_path;
    std::optional<TextEncoding> m_encoding;
    QStringList m_entries;
    // The file as read, when it was read and not yet written; no file when none was seen.
    FileStamp m_readStamp;
    // Set once this program wrote m_entries: m_bytes are then the file's bytes and m_lineEnds
    // the end of each line in them. Bytes read may differ from what a write of the same
    // entries makes, and are not kept.
    bool m_written = false;
    QByteArray m_bytes;
    QList<qsizetype> m_lineEnds;
};
