#pragma once

#include <QString>

class QTextDocument;

namespace DocumentText {

// The editor's text: every paragraph break and every line break inside a paragraph as
// CR LF, no-break spaces kept, no break after the last line.
QString withCrLf(const QTextDocument *document);

} // namespace DocumentText
