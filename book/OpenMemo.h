#pragma once

#include "store/FileStamp.h"

#include <QString>

// The memo the editor holds, as far as the memo folder is concerned: the memo file it was read
// from or last written to, and what that file held then. A new memo (an emptied editor, an
// imported file) has seen no memo file.
struct OpenMemo
{
    // The title of that memo file; null for a new memo.
    QString title;
    // The file's bytes as read or written then: what tells a change another program made since.
    FileStamp stamp;
    bool isNew = true;

    // True when the editor's memo was read from, or written to, the memo file of that title
    // (letter case ignored, as the memo folder ignores it).
    bool isFileOf(const QString &otherTitle) const
    {
        return !title.isNull() && title.compare(otherTitle, Qt::CaseInsensitive) == 0;
    }
};
