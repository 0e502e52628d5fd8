#pragma once

#include "drafts/DraftEdit.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTextDocument;

// The writer thread's own copy of the editor's memo: started from the memo's bytes as read
// (or empty), then kept equal to the editor's document by replaying its edits in order, so
// that a long memo's draft is encoded here and never on the window's thread. Lives on one
// thread, the one that made it.
class DraftShadow
{
public:
    // An empty memo.
    DraftShadow();
    ~DraftShadow();
    DraftShadow(const DraftShadow &) = delete;
    DraftShadow &operator=(const DraftShadow &) = delete;

    // The memo as a load reads these bytes (MemoDocument::read); no bytes give an empty memo.
    // Read when first needed: most memos a user opens are never edited, and a long one costs
    // a good part of a second to read and as much memory as the editor's own copy.
    void rebase(const QByteArray &memoBytes);
    void apply(const DraftEdit &edit);

    const QTextDocument *document() const { return read(); }
    // The memo as RTF, as a memo file holds it.
    QByteArray body() const;
    QString firstLine() const;

private:
    QTextDocument *read() const;

    // The bytes of the last rebase, until they are read.
    mutable QByteArray m_memoBytes;
    mutable std::unique_ptr<QTextDocument> m_document;
};
