#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The names file-synchronising services give a file when two machines changed it at once:
// the version they did not keep is put beside it under a name of their own, which tells the
// file it is a version of and, with most services, when the clash was found. Each service
// splits the name at its last dot and puts its mark between the two parts.
//
//   one service      "a.sync-conflict-20261218-020119-ABCDEF1.b"   (day, time, device)
//   another          "a (conflict_on_2026-12-18).b"                 (day)
//   a third          "a (conflicted copy 2026-12-18 020119).b"      (day, time)
//   a fourth         "a (someone's conflicted copy 2026-12-18).b"   (day; the owner optional)
//
// Such a service also leaves its own temporaries while a file is on its way, and so does this
// program (FileSystem::writeWholeFile: the target's name, a dot and six letters or digits):
// those are no memos.
namespace ConflictCopyName {

struct Parsed
{
    // The name of the file this is a version of.
    QString original;
    // When the service found the clash, as its name says, in local time; invalid when the
    // name gives only the day or nothing.
    QDateTime time;
};

// What the name says when it is a service's conflict copy of another file; no value else.
std::optional<Parsed> parse(const QString &name);

// True for the name of a file on its way: a service's temporary, or one of this program's
// pending files.
bool isTemporary(const QString &name);

} // namespace ConflictCopyName
