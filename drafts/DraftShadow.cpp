#include "drafts/DraftShadow.h"

#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

DraftShadow::DraftShadow()
{
    rebase({});
}

DraftShadow::~DraftShadow() = default;

void DraftShadow::rebase(const QByteArray &memoBytes)
{
    m_memoBytes = memoBytes;
    m_document.reset();
}

QTextDocument *DraftShadow::read() const
{
    if (!m_document) {
        m_document = std::move(MemoDocument::read(m_memoBytes).document);
        m_memoBytes.clear();
        // Only replayed, never undone: no history to keep.
        m_document->setUndoRedoEnabled(false);
    }
    return m_document.get();
}

void DraftShadow::apply(const DraftEdit &edit)
{
    QTextDocument *document = read();
    const int content = document->characterCount() - 1;
    const int position = edit.replacesAll ? 0 : std::clamp(edit.position, 0, content);
    const int removed
        = edit.replacesAll ? content : std::clamp(edit.removed, 0, content - position);

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(position);
    if (removed > 0) {
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    for (const DraftEdit::Run &run : edit.runs) {
        if (run.isBlockBreak())
            cursor.insertBlock(QTextBlockFormat(), run.format);
        else if (!run.text.isEmpty())
            cursor.insertText(run.text, run.format);
    }
    const QTextBlock first = document->begin();
    if (first.charFormat() != edit.firstBlockCharFormat)
        QTextCursor(first).setBlockCharFormat(edit.firstBlockCharFormat);
    cursor.endEditBlock();
}

QByteArray DraftShadow::body() const
{
    return RtfWriter::write(read());
}

QString DraftShadow::firstLine() const
{
    return read()->begin().text();
}
