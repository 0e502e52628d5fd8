#include "drafts/DraftShadow.h"

#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

DraftShadow::DraftShadow()
{
    rebase({});
}

DraftShadow::~DraftShadow() = default;

void DraftShadow::rebase(const QByteArray &memoBytes, Base base)
{
    m_memoBytes = memoBytes;
    m_base = base;
    m_baseLines.clear();
    m_document.reset();
}

QTextDocument *DraftShadow::read() const
{
    if (!m_document) {
        m_document = std::move(MemoDocument::read(m_memoBytes).document);
        m_memoBytes.clear();
        if (m_base == Base::MemoFile)
            m_baseLines = linesOf(m_document.get());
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

QList<DraftShadow::Line> DraftShadow::linesOf(const QTextDocument *document)
{
    // Formats by their index in the document's own collection, which gives equal formats one
    // index: the base's and the edits' formats compare within the one document. Runs of one
    // format count once, however an edit split them.
    QList<Line> lines;
    lines.reserve(document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        size_t formats = qHashMulti(0, block.blockFormatIndex(), block.charFormatIndex());
        int runFormat = -1;
        int runLength = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormatIndex() != runFormat) {
                if (runLength > 0)
                    formats = qHashMulti(formats, runFormat, runLength);
                runFormat = fragment.charFormatIndex();
                runLength = 0;
            }
            runLength += fragment.length();
        }
        if (runLength > 0)
            formats = qHashMulti(formats, runFormat, runLength);
        lines.append({qHash(block.text()), formats});
    }
    return lines;
}

DraftShadow::Preview DraftShadow::preview() const
{
    const QTextDocument *document = read();
    if (m_base == Base::Nothing)
        return {PreviewKind::FirstLine, document->begin().text()};

    // The lines before and after the change, equal in text in both; the lines between them
    // are what changed.
    const QList<Line> lines = linesOf(document);
    const auto sameText = [](const Line &a, const Line &b) { return a.text == b.text; };
    const qsizetype shorter = std::min(lines.size(), m_baseLines.size());
    qsizetype before = 0;
    while (before < shorter && sameText(lines[before], m_baseLines[before]))
        ++before;
    qsizetype after = 0;
    while (
        after < shorter - before
        && sameText(lines[lines.size() - 1 - after], m_baseLines[m_baseLines.size() - 1 - after]))
        ++after;
    const qsizetype changedEnd = lines.size() - after;

    if (before < changedEnd) {
        // Lines changed or added: the first of them with something to show.
        QTextBlock block = document->findBlockByNumber(int(before));
        for (qsizetype i = before; i < changedEnd; ++i, block = block.next()) {
            if (!block.text().trimmed().isEmpty())
                return {PreviewKind::ChangedLine, block.text()};
        }
        return {PreviewKind::ChangedLine, QString()};
    }
    if (before < m_baseLines.size() - after) {
        // Lines removed, nothing put in their place: the line that follows them now.
        const QTextBlock next = document->findBlockByNumber(int(before));
        return {PreviewKind::AfterRemoved, next.isValid() ? next.text() : QString()};
    }
    if (lines != m_baseLines)
        return {PreviewKind::FormatsOnly, QString()};
    return {PreviewKind::Unchanged, QString()};
}

QString DraftShadow::firstLineOf(const QByteArray &memoBytes)
{
    // A memo file's first line is among its first bytes (after an RTF file's font and colour
    // tables): read those alone, and the line's start if it runs on past them.
    constexpr qsizetype enough = 64 * 1024;
    const MemoDocument memo
        = MemoDocument::read(QByteArrayView(memoBytes).first(std::min(memoBytes.size(), enough)));
    return memo.document->begin().text();
}
