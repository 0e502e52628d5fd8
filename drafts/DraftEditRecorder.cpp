#include "drafts/DraftEditRecorder.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

// A format shares its data with the document's own, in which Qt fills some of it in lazily
// (the resolved font) on the window's thread. The edit is read on the writer's, so it holds
// copies that share nothing.
QTextCharFormat ownCopy(const QTextCharFormat &format)
{
    QTextCharFormat copy;
    copy.merge(format);
    return copy;
}

} // namespace

DraftEditRecorder::DraftEditRecorder(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_characterCount(document->characterCount())
{
    // Qt reports changes only to a document with a layout. The editor's has one; a document
    // never shown gets Qt's default one here, or its changes would go unrecorded.
    document->documentLayout();
    // Direct: the added text must be taken before anything changes the document again.
    connect(document, &QTextDocument::contentsChange, this, &DraftEditRecorder::record,
            Qt::DirectConnection);
}

QList<DraftEdit> DraftEditRecorder::takeEdits()
{
    return std::exchange(m_edits, {});
}

DraftEdit DraftEditRecorder::wholeDocument() const
{
    if (!m_document)
        return DraftEdit {0, 0, true, {}, {}};
    DraftEdit edit = capture(0, m_document->characterCount() - 1);
    edit.replacesAll = true;
    return edit;
}

void DraftEditRecorder::record(int position, int removed, int added)
{
    const int before = m_characterCount;
    const int after = m_document->characterCount();
    m_characterCount = after;

    // The final paragraph separator is never part of an edit: both counts stop before it.
    removed = std::min(removed, before - 1 - position);
    added = std::min(added, after - 1 - position);
    if (position < 0 || removed < 0 || added < 0 || before - removed + added != after) {
        m_edits.append(wholeDocument());
        ++m_wholeDocumentEdits;
    } else {
        DraftEdit edit = capture(position, added);
        edit.removed = removed;
        m_edits.append(std::move(edit));
    }
    emit edited();
}

DraftEdit DraftEditRecorder::capture(int position, int length) const
{
    DraftEdit edit;
    edit.position = position;
    edit.firstBlockCharFormat = ownCopy(m_document->begin().charFormat());

    const int end = position + length;
    QTextBlock block = m_document->findBlock(position);
    // Text is taken through a cursor over the piece wanted: a fragment's own text() copies
    // all of it, and one paragraph may be a whole long memo.
    QTextCursor cursor(m_document);
    int at = position;
    while (at < end) {
        const int separator = block.position() + block.length() - 1;
        const int textEnd = std::min(end, separator);
        for (auto it = block.begin(); at < textEnd && !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentEnd = fragment.position() + fragment.length();
            if (fragmentEnd <= at)
                continue;
            const int pieceEnd = std::min(fragmentEnd, textEnd);
            cursor.setPosition(at);
            cursor.setPosition(pieceEnd, QTextCursor::KeepAnchor);
            edit.runs.append({cursor.selectedText(), ownCopy(fragment.charFormat())});
            at = pieceEnd;
        }
        if (at < end) {
            // at == separator: the break's format is the next block's own.
            block = block.next();
            edit.runs.append({QString(QChar::ParagraphSeparator), ownCopy(block.charFormat())});
            ++at;
        }
    }
    return edit;
}
