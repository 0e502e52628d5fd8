#include "search/MemoText.h"

#include "platform/richedit/DocumentText.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/MemoFileFormat.h"
#include "search/SearchPrimitives.h"

#include <QTextDocument>

namespace MemoText {

QString collapsedText(QByteArrayView memoFile)
{
    // The same reader the editor loads with, into a document that is never laid out.
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    MemoFileFormat::load(memoFile, &document, MemoDocument::defaultCharFormat());
    return CollapseLineBreaks(DocumentText::withCrLf(&document));
}

} // namespace MemoText
