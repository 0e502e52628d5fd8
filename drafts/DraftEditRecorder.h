#pragma once

#include "drafts/DraftEdit.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTextDocument;

// Records every change of a document (the editor's) as DraftEdits, from
// QTextDocument::contentsChange, taking the added text and its formats at once. The edits,
// replayed in order on a DraftShadow that started equal to the document, give the same
// document, so the shadow can be encoded on another thread while the editor goes on.
//
// Qt's reports are not always exact: a change reaching the end counts the final paragraph
// separator, which no edit can touch; a format change or an undo may report the whole
// document. Counts are clamped to the editable content and checked against the character
// count; a report that still doesn't add up becomes a whole-document edit (wholeDocument()),
// which costs a copy of the whole memo's content but is always right.
//
// The document must outlive its recorder or be deleted before it (then nothing more is
// recorded). The editor swaps its document on a load: a recorder goes with one document.
class DraftEditRecorder : public QObject
{
    Q_OBJECT

public:
    explicit DraftEditRecorder(QTextDocument *document, QObject *parent = nullptr);

    // The edits recorded since the last take, oldest first.
    QList<DraftEdit> takeEdits();
    bool hasEdits() const { return !m_edits.isEmpty(); }
    // The document as it is, as one edit that replaces everything: what starts a shadow of a
    // document not read from a file. Costs the whole memo.
    DraftEdit wholeDocument() const;
    // How many reports were replaced by a whole-document edit so far.
    int wholeDocumentEdits() const { return m_wholeDocumentEdits; }

signals:
    // Edits were recorded; sent once per change of the document.
    void edited();

private:
    void record(int position, int removed, int added);
    DraftEdit capture(int position, int length) const;

    QPointer<QTextDocument> m_document;
    int m_characterCount = 0;
    QList<DraftEdit> m_edits;
    int m_wholeDocumentEdits = 0;
};
