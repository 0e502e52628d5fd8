#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

class QTextCharFormat;
class QTextDocument;

namespace MemoFileFormat {

// Where the bytes come from, which decides the encoding of text without a byte-order mark.
enum class Source {
    // A memo file: the ANSI code page, as the memo files made on Windows are.
    MemoFile,
    // A text file the user imports: UTF-8 when the bytes are valid UTF-8 (every text file
    // made on this system), otherwise the ANSI code page (a file made on Windows).
    ImportedFile,
};

// The encoding of the bytes: their byte-order mark, else as the source says.
TextEncoding detectEncoding(QByteArrayView bytes, Source source);

// Reads a memo file or an imported file: RTF when the bytes begin with an RTF header group,
// otherwise plain text in the detected encoding, every CR LF, CR and LF one paragraph break,
// in the default format. Returns the encoding detected, also for RTF.
TextEncoding load(QByteArrayView bytes, QTextDocument *document,
                  const QTextCharFormat &defaultFormat, Source source = Source::MemoFile);

// The plain-text export: UTF-8 without a byte-order mark, what the tools of this system read,
// with CR LF between lines and none after the last.
QByteArray exportBytes(const QTextDocument *document);

} // namespace MemoFileFormat
