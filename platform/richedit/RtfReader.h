#pragma once

#include <QByteArrayView>

class QTextCursor;
class QTextDocument;

// Memo bodies as the Windows rich edit control, WordPad, Word and LibreOffice write them.
namespace RtfReader {

// Replaces the document's whole content. Returns false, leaving the document untouched, when
// the bytes do not begin with an RTF header group. One paragraph mark that ends the document
// adds no empty paragraph, as in the rich edit control. The caller handles undo and the
// modified flag.
bool read(QByteArrayView rtf, QTextDocument *document);
// Inserts at the cursor (a paste); every paragraph mark is kept.
bool insert(QByteArrayView rtf, QTextCursor &cursor);

} // namespace RtfReader
