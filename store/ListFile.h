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
};

Content parse(QByteArrayView bytes);
// The bytes written for the entries in the remembered encoding (code page 932 when none).
// When that encoding can't hold every title, the list is written in UTF-8 with its mark,
// and encoding is set to UTF-8 so that later writes keep it.
QByteArray serialize(const QStringList &entries, std::optional<TextEncoding> &encoding);

Content read(const QString &path);
void write(const QString &path, const QStringList &entries, std::optional<TextEncoding> &encoding);

} // namespace ListFile
