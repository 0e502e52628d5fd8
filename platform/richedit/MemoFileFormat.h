#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

class QTextCharFormat;
class QTextDocument;

namespace MemoFileFormat {

// Reads a memo file or an imported file: RTF when the bytes begin with an RTF header group,
// otherwise plain text in the encoding of the byte-order mark (the ANSI code page without
// one), every CR LF, CR and LF one paragraph break, in the default format. Returns the
// encoding detected from the first bytes, also for RTF.
TextEncoding load(QByteArrayView bytes, QTextDocument *document,
                  const QTextCharFormat &defaultFormat);

// The plain-text export: the encoding's byte-order mark, then the text with CR LF between
// lines and none after the last. When the encoding cannot hold every character, the export
// is UTF-8 with its mark instead, so that nothing is lost.
QByteArray exportBytes(const QTextDocument *document, TextEncoding encoding);

} // namespace MemoFileFormat
