#pragma once

#include "platform/richedit/MemoFileFormat.h"
#include "platform/text/TextEncoding.h"

#include <QByteArrayView>
#include <QTextCharFormat>
#include <QTextDocument>

#include <memory>

// A memo body read into a document of its own and not yet shown: what a load puts into the
// editor. Reading one touches no widget, so it may be done on any thread; the document then
// belongs to that thread until it is moved to the editor's.
struct MemoDocument
{
    std::unique_ptr<QTextDocument> document;
    // The encoding the read detected from the first bytes.
    TextEncoding encoding = TextEncoding::Ansi;

    // The memo file and import read: RTF, or else plain text in the encoding of the file's
    // byte-order mark (without one, as the source says), with no undo history and not laid
    // out.
    static MemoDocument read(QByteArrayView bytes,
                             MemoFileFormat::Source source = MemoFileFormat::Source::MemoFile);

    // A memo's default character format: the memo font families, 10 points.
    static QTextCharFormat defaultCharFormat();
};
