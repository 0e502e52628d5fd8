#pragma once

#include <QString>

// Memo files in the memo folder. Memo file names ignore letter case, as on the system the
// memo folders come from: the memo path of a title is the existing file whose name equals
// the title, else one whose name differs from it only in letter case, else folder/title.
namespace MemoFolder {

QString memoPath(const QString &memoFolder, const QString &title);
// True only when an existing file, not a directory, stands at the title's memo path.
bool memoFileExists(const QString &memoFolder, const QString &title);

} // namespace MemoFolder
