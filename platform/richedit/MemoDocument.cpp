#include "platform/richedit/MemoDocument.h"

#include "platform/richedit/FontFamilies.h"
#include "platform/richedit/MemoFileFormat.h"

MemoDocument MemoDocument::read(QByteArrayView bytes, MemoFileFormat::Source source)
{
    // Filled while no layout and no undo history watch it, the document is built in one
    // pass; a load leaves no undo history behind.
    MemoDocument memo {std::make_unique<QTextDocument>()};
    memo.document->setDefaultFont(defaultCharFormat().font());
    // No page, so that no layout is done until the editor gives it its own.
    memo.document->setPageSize(QSizeF(0, 0));
    memo.document->setUndoRedoEnabled(false);
    memo.encoding = MemoFileFormat::load(bytes, memo.document.get(), defaultCharFormat(), source);
    memo.document->setUndoRedoEnabled(true);
    memo.document->setModified(false);
    return memo;
}

QTextCharFormat MemoDocument::defaultCharFormat()
{
    QTextCharFormat format;
    format.setFontFamilies(FontFamilies::memo());
    format.setFontPointSize(10);
    return format;
}
