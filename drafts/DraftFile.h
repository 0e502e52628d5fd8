#pragma once

#include "drafts/Draft.h"
#include "drafts/DroppedDraft.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A draft as the bytes of its file. A draft file may be cut short by a crash or a full disk,
// or damaged later; checksums make sure such a file is never read as a good draft.
//
// The file starts with a magic word and a version. Version 3, written now: the length of the
// header, the header (each field with its length before it: what the list of dropped drafts
// shows, the body's size and its SHA-256), the header's own SHA-256, then the body. The list
// reads the header alone, however long the body. Version 2, still read, is the same without
// the preview's kind (its preview is the first line). Version 1, which earlier runs wrote and
// which is still read: every field with its length, the body among them, and one SHA-256 of
// everything before it at the end.
namespace DraftFile {

QByteArray serialize(const Draft &draft);
// No value for bytes that are not a whole, intact draft file.
std::optional<Draft> parse(QByteArrayView bytes);

// The leading bytes that tell how long a file's header is.
constexpr qsizetype prefixSize = 16;
// No header is longer: a title and a preview, however long, fit many times.
constexpr qsizetype headerSizeLimit = 1 << 20;
// How many leading bytes hold the whole header, given at least the first prefixSize bytes;
// no value for a file without a header of its own (version 1, or not a draft file), which
// only a whole read tells about.
std::optional<qsizetype> headerEnd(QByteArrayView prefix);
// The draft as the list shows it, its body left empty, from the leading headerEnd() bytes
// (or more) of a version 2 or 3 file, or from a whole version 1 file. No value when the header is
// not intact.
std::optional<DroppedDraft> parseHeader(QByteArrayView bytes);

} // namespace DraftFile
