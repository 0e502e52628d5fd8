#pragma once

#include "platform/text/TextEncoding.h"
#include "store/FileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <optional>

// The list file: one memo title per line, CR LF after every line, in code page 932 or in
// the encoding of its byte-order mark.
namespace ListFile {

struct Content
{
    QStringList entries;
    TextEncoding encoding = TextEncoding::Ansi; // detected by the read, remembered by the list
    FileStamp stamp; // of the bytes read
};

// The list file as this program last read or wrote it; by default, no file seen.
struct Known
{
    QStringList entries;
    FileStamp stamp;
};

Content parse(QByteArrayView bytes);
// The bytes written for the entries in the remembered encoding (code page 932 when none).
// When that encoding can't hold every title, the list is written in UTF-8 with its mark,
// and encoding is set to UTF-8 so that later writes keep it.
QByteArray serialize(const QStringList &entries, std::optional<TextEncoding> &encoding);

Content read(const QString &path);
void write(const QString &path, const QStringList &entries, std::optional<TextEncoding> &encoding);
// As write, but when the file on disk is no longer the one known, another program's changes
// since then are merged into the entries first (ListMerge). A file that is gone or can't be
// read is written over as it is. Returns the entries written, which become the known ones.
QStringList writeMerged(const QString &path, const QStringList &entries,
                        std::optional<TextEncoding> &encoding, Known &known);

} // namespace ListFile
