#pragma once

#include <QString>

// Memo files in the memo folder. Memo file names ignore letter case, as on the system the
// memo folders come from, and that system drops the dots and spaces that end a file name:
// the memo path of a title is the existing file whose name equals the title, else one whose
// name differs from it only in letter case, else for a title that ends in dots or spaces the
// file named the title without them (exactly, else but for letter case), else folder/title.
namespace MemoFolder {

QString memoPath(const QString &memoFolder, const QString &title);
// True only when an existing file, not a directory, stands at the title's memo path.
bool memoFileExists(const QString &memoFolder, const QString &title);

} // namespace MemoFolder
