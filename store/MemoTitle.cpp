#include "store/MemoTitle.h"

namespace MemoTitle {

bool isEmpty(const QString &title)
{
    return title.isEmpty();
}

bool isValidFileName(const QString &title)
{
    static const QStringView forbidden = u"\"*/:<>?\\|";
    for (const QChar c : title) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return false;
    }
    return true;
}

bool canNameFile(const QString &title)
{
    return !isEmpty(title) && isValidFileName(title) && title != QLatin1String(".")
        && title != QLatin1String("..");
}

int indexOf(const QStringList &entries, const QString &title)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).compare(title, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace MemoTitle
