#pragma once

#include "drafts/Draft.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A draft as the bytes of its file: a magic word and a version, each field with its length
// before it, and a SHA-256 checksum of everything before the checksum. A draft file may be
// cut short by a crash or a full disk, or damaged later; the checksum makes sure such a file
// is never read as a good draft.
namespace DraftFile {

QByteArray serialize(const Draft &draft);
// No value for bytes that are not a whole, intact draft file of this version.
std::optional<Draft> parse(QByteArrayView bytes);

} // namespace DraftFile
