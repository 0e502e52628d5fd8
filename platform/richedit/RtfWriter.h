#pragma once

#include <QByteArray>

class QTextDocument;

namespace RtfWriter {

// The document in the shape the Windows rich edit control writes on a Japanese system
// (code page 932), so that it, LibreOffice and unrtf read back the same text, line breaks,
// sizes, fonts and styles.
QByteArray write(const QTextDocument *document);

} // namespace RtfWriter
