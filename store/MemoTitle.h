#pragma once

#include <QString>
#include <QStringList>

// The rules for memo titles.
namespace MemoTitle {

bool isEmpty(const QString &title);
// False when the title holds any of the 41 characters no file name may hold.
bool isValidFileName(const QString &title);
// The first entry, from the top, that equals the title when letter case is ignored; -1.
int indexOf(const QStringList &entries, const QString &title);

} // namespace MemoTitle
