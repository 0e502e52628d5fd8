#pragma once

#include "drafts/Draft.h"

#include <QByteArray>
#include <QString>

// A draft in the list of dropped drafts, with the name it is kept under there. The list is
// read from the drafts' headers alone: the draft's body stays empty, its size and checksum
// say what it holds.
struct DroppedDraft
{
    QString id;
    Draft draft;
    // The body's size in bytes.
    qint64 bodySize = 0;
    // SHA-256 of the body: equal bodies are the same changes.
    QByteArray bodyHash;
};
