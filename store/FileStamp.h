#pragma once

#include "platform/files/FolderHandle.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>

// What a file held when this program last read or wrote it, to tell a later change made by
// someone else: its size and a hash of its bytes. A default stamp stands for no file.
class FileStamp
{
public:
    // The stamp of bytes taken in pieces of any size: the same as of() of them all at once.
    class Builder
    {
    public:
        void add(QByteArrayView piece);
        FileStamp stamp() const;

    private:
        size_t m_hash = 0x5bd1e995;
        qsizetype m_size = 0;
        // The start of a block not yet hashed.
        QByteArray m_pending;
    };

    FileStamp() = default;
    static FileStamp of(QByteArrayView bytes);
    // The stamp of the file of that name in the folder as it is now, read a piece at a time;
    // a link there is not followed. Throws PlatformError.
    static FileStamp ofFile(const FolderHandle &folder, const QString &name);

    bool isFile() const { return m_isFile; }

    // The stamp as bytes to keep in a file, and back; fromBytes gives no value for bytes that
    // are not a stamp. The hash is Qt's, seeded alike on every run, but it may differ on
    // another build or processor: a kept stamp that no longer matches reads as a file changed
    // elsewhere, which only makes the program keep both versions.
    QByteArray toBytes() const;
    static std::optional<FileStamp> fromBytes(QByteArrayView bytes);

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

private:
    bool m_isFile = false;
    qsizetype m_size = 0;
    size_t m_hash = 0;
};
