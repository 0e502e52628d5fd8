#pragma once

#include "platform/text/TextEncoding.h"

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
    QByteArray bytes; // the file as read; parse() leaves it empty
};

// The bytes of a list and the encoding they are in.
struct Serialized
{
    QByteArray bytes;
    TextEncoding encoding = TextEncoding::Ansi;
};

Content parse(QByteArrayView bytes);
// The bytes written for the entries in the remembered encoding (code page 932 when none).
// When that encoding can't hold every title, the list is written in UTF-8 with its mark,
// and the result says so, so that later writes keep it.
Serialized serialize(const QStringList &entries, std::optional<TextEncoding> remembered);
// The line break every entry ends with, in that encoding.
QByteArray lineBreak(TextEncoding encoding);

Content read(const QString &path);

} // namespace ListFile
