#pragma once

#include "drafts/Draft.h"

#include <QString>

// A draft in the list of dropped drafts, with the name it is kept under there.
struct DroppedDraft
{
    QString id;
    Draft draft;
};
