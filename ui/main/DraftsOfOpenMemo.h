#pragma once

#include "book/OpenMemoObserver.h"

#include <functional>

class DraftKeeper;
class QTextDocument;

// The drafts keeper following the memo book: what the book says the editor holds, and when it
// is saved, reaches the keeper from here, with the editor's document. The book knows no
// drafts, the keeper no book.
class DraftsOfOpenMemo : public OpenMemoObserver
{
public:
    DraftsOfOpenMemo(DraftKeeper &drafts, std::function<QTextDocument *()> document);

    void openedSaved(const OpenMemo &memo, const QByteArray &bytes) override;
    void openedUnsaved(const OpenMemo &memo, const QString &droppedId) override;
    void saved(const OpenMemo &memo) override;

private:
    DraftKeeper &m_drafts;
    std::function<QTextDocument *()> m_document;
};
