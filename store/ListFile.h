#pragma once

#include "platform/files/FolderHandle.h"
#include "platform/text/TextEncoding.h"
#include "store/FileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// The list file: one memo title per line, CR LF after every line, in code page 932 or in
// the encoding of its byte-order mark.
namespace ListFile {

struct Content
{
    QStringList entries;
    TextEncoding encoding = TextEncoding::Ansi; // detected by the read, remembered by the list
    FileStamp stamp; // the file as read; parse() leaves it no file
};

// The bytes of a list, the encoding they are in, and where each line ends in them.
struct Serialized
{
    QByteArray bytes;
    TextEncoding encoding = TextEncoding::Ansi;
    QList<qsizetype> lineEnds;
};

Content parse(QByteArrayView bytes);
// The bytes written for the entries in the remembered encoding (code page 932 when none).
// When that encoding can't hold every title, the list is written in UTF-8 with its mark,
// and the result says so, so that later writes keep it.
Serialized serialize(const QStringList &entries, std::optional<TextEncoding> remembered);
// Appends the lines of the entries [from, to) in the list's encoding, and where each ends.
void appendLines(Serialized &list, const QStringList &entries, qsizetype from, qsizetype to);

// Told the list's first title as soon as it has been read.
using FirstEntryRead = std::function<void(const QString &title)>;
// The list file as parse() gives it, read and parsed a piece at a time. Throws PlatformError.
Content read(const QString &path, const FirstEntryRead &firstEntryRead = {});
// The same of the file of that name in an open folder (the program folder's "list").
Content read(const FolderHandle &folder, const QString &name,
             const FirstEntryRead &firstEntryRead = {});

} // namespace ListFile
