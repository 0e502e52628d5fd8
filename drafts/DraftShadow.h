#pragma once

#include "drafts/Draft.h"
#include "drafts/DraftEdit.h"

#include <QByteArray>
#include <QList>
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

    // What preview() compares the memo with.
    enum class Base {
        MemoFile, // the memo file the bytes were read from: its lines as read
        Nothing, // no memo file (a new memo, a restored draft): the first line
    };

    // The memo as a load reads these bytes (MemoDocument::read); no bytes give an empty memo.
    // Read when first needed: most memos a user opens are never edited, and a long one costs
    // a good part of a second to read and as much memory as the editor's own copy.
    void rebase(const QByteArray &memoBytes, Base base = Base::Nothing);
    void apply(const DraftEdit &edit);

    const QTextDocument *document() const { return read(); }
    // The memo as RTF, as a memo file holds it.
    QByteArray body() const;
    // What the list of dropped drafts shows: against a memo file, the first line that differs
    // from it as read, or what else changed; else the first line.
    struct Preview
    {
        PreviewKind kind = PreviewKind::FirstLine;
        QString text;
    };
    Preview preview() const;

    // The first line of a memo file's bytes, read from their start alone: as cheap for a long
    // memo as for a short one.
    static QString firstLineOf(const QByteArray &memoBytes);

private:
    // A line of the memo as two hashes, its text and its formats: the base's lines cost a
    // few bytes each, whatever their length.
    struct Line
    {
        size_t text = 0;
        size_t formats = 0;
        friend bool operator==(const Line &, const Line &) = default;
    };
    static QList<Line> linesOf(const QTextDocument *document);

    QTextDocument *read() const;

    // The bytes of the last rebase, until they are read.
    mutable QByteArray m_memoBytes;
    Base m_base = Base::Nothing;
    // The memo file's lines as read, taken when the bytes are read.
    mutable QList<Line> m_baseLines;
    mutable std::unique_ptr<QTextDocument> m_document;
};
