/*
 * Passes the book's open and save notices on to the keeper, each with the document fetched through
 * m_document at the time of the call, so the keeper follows whatever document the editor holds
 * then.
 */
#include "ui/main/DraftsOfOpenMemo.h"

#include "drafts/DraftKeeper.h"

DraftsOfOpenMemo::DraftsOfOpenMemo(DraftKeeper &drafts, std::function<QTextDocument *()> document)
    : m_drafts(drafts)
    , m_document(std::move(document))
{
}

void DraftsOfOpenMemo::openedSaved(const OpenMemo &memo, const QByteArray &bytes)
{
    m_drafts.follow(m_document(), memo.title, memo.stamp, bytes);
}

void DraftsOfOpenMemo::openedUnsaved(const OpenMemo &memo, const QString &droppedId)
{
    m_drafts.followUnsaved(m_document(), memo.title, memo.stamp, droppedId);
}

void DraftsOfOpenMemo::saved(const OpenMemo &memo)
{
    m_drafts.saved(memo.title, memo.stamp);
}
