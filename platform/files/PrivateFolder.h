#pragma once

#include <QString>

// Whether a folder is the user's own in the way a private socket or a draft needs: nobody else
// can read what is put in it, nor swap it, or any folder on the way to it, for one of their
// own. The rules are those of a careful remote-login server for the folder of its keys:
//
// - the folder itself is a folder (not a link to one), the user's own, with the mode 0700;
// - every folder above it, up to /, belongs to root or the user and can't be written by its
//   group or by others, unless it has the sticky bit, as /tmp does: in such a folder others
//   can make names of their own, but they can't rename or remove an entry that is not
//   theirs, so the user's (or root's) folder below it stays where it is. A group that is the
//   user's private group (named as the user, the user's primary group, no one else in it)
//   may write it: systems that give each user such a group make folders group-writable.
//
// Links on the way to the folder are followed first; the walk itself then takes one folder
// at a time from the one above it and goes through no link, so a folder swapped for a link
// meanwhile is refused rather than followed.
namespace PrivateFolder {

// A descriptor (O_PATH) of the folder, opened through the checked chain, for the caller to
// close; -1 when the folder is missing or not private as above. Names in it can be reached
// through the descriptor whatever becomes of the path.
int open(const QString &path);
// The same test, nothing kept open.
bool isPrivate(const QString &path);

} // namespace PrivateFolder
