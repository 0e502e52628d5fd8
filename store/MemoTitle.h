#pragma once

#include <QString>
#include <QStringList>

// The rules for memo titles.
namespace MemoTitle {

bool isEmpty(const QString &title);
// False when the title holds any of the 41 characters no file name may hold.
bool isValidFileName(const QString &title);
// True when the title names a file of its own in the memo folder: not empty, no forbidden
// character (so no path), and neither "." nor "..", which name folders. A title from a list
// file made elsewhere is read from, or deleted, only when it passes.
bool canNameFile(const QString &title);
// The first entry, from the top, that equals the title when letter case is ignored; -1.
int indexOf(const QStringList &entries, const QString &title);

} // namespace MemoTitle
