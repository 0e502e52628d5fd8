#pragma once

#include <QStringList>

// Brings together two programs' changes to the memo list when another program (the same
// memo folder on another machine, kept in step by a file-synchronising service) has
// rewritten the list file since this program last read or wrote it.
namespace ListMerge {

// base: the list file as this program last read or wrote it; theirs: the list file now;
// ours: this program's memo list. Titles added there are appended in their order, titles
// removed there are dropped, and this program's order holds for the rest. Titles are
// matched ignoring letter case, as the title lookup matches them.
// written: titles whose memo files this program has written since base. Such a title stays
// even when removed there, once, at its first place here: the user's save is the newer intent,
// and a memo file on disk in no list would be lost to the user.
QStringList merge(const QStringList &base, const QStringList &theirs, const QStringList &ours,
                  const QStringList &written = {});

} // namespace ListMerge
