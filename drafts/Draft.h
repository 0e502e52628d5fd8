#pragma once

#include "store/FileStamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the editor held while it had unsaved changes, kept so that nothing typed is lost: the
// live draft of the memo being edited, or a dropped draft of changes a command threw away.
struct Draft
{
    // The title field's text.
    QString title;
    // The editor's content with its formats, as RTF exactly as a memo file holds it.
    QByteArray body;
    // The title of the memo file the edited memo was read from; empty for a new memo.
    QString readFrom;
    // That file as it was read, to tell whether it changed since.
    FileStamp readStamp;
    // When the draft was taken, in UTC.
    QDateTime savedAt;
    // The memo's first line as plain text, for the list of dropped drafts.
    QString firstLine;

    friend bool operator==(const Draft &, const Draft &) = default;
};
