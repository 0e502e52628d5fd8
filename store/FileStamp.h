#pragma once

#include <QByteArrayView>

#include <cstddef>

// What a file held when this program last read or wrote it, to tell a later change made by
// someone else: its size and a hash of its bytes. A default stamp stands for no file.
class FileStamp
{
public:
    FileStamp() = default;
    static FileStamp of(QByteArrayView bytes);

    bool isFile() const { return m_isFile; }

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

private:
    bool m_isFile = false;
    qsizetype m_size = 0;
    size_t m_hash = 0;
};
