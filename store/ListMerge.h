#pragma once

#include <QStringList>

#include <functional>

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
// hasMemoFile: tells whether a title's memo file still stands. A title removed there whose
// file does stand was not deleted there (another version of the list, kept by a service that
// dropped the one naming it, lacks it too): it stays. Without it every removal is taken.
QStringList merge(const QStringList &base, const QStringList &theirs, const QStringList &ours,
                  const QStringList &written = {},
                  const std::function<bool(const QString &title)> &hasMemoFile = {});

} // namespace ListMerge
