#pragma once

#include "book/OpenMemo.h"

#include <QByteArray>
#include <QString>

// Told by the memo book what the editor holds and when it is saved, as the book learns it:
// whoever keeps something of the editor's memo (its drafts) follows the book, not the window.
class OpenMemoObserver
{
public:
    virtual ~OpenMemoObserver() = default;

    // The editor now holds what a memo file held (its bytes as read), or a new, empty memo (no
    // title, no bytes): nothing of it is unsaved.
    virtual void openedSaved(const OpenMemo &memo, const QByteArray &bytes) = 0;
    // The editor now holds content no memo file holds (an import, a draft brought back): unsaved
    // from the start. memo is the file it was read from, if any; droppedId the dropped draft it
    // came from, if any.
    virtual void openedUnsaved(const OpenMemo &memo, const QString &droppedId) = 0;
    // The editor's memo was written to its memo file.
    virtual void saved(const OpenMemo &memo) = 0;

protected:
    OpenMemoObserver() = default;
    OpenMemoObserver(const OpenMemoObserver &) = default;
    OpenMemoObserver &operator=(const OpenMemoObserver &) = default;
};
