/*
 * Decides whether a title can be a memo file's own name, and finds a title in a list while
 * ignoring letter case.
 */
#include "store/MemoTitle.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace MemoTitle {

bool isEmpty(const QString &title)
{
    return title.isEmpty();
}

bool isValidFileName(const QString &title)
{
    // Every forbidden character is ASCII: a table, as every file of a large folder is asked.
    static constexpr auto forbidden = [] {
        // The table is built at compile time: every control character below 0x20, and each
        // character of the string.
        std::array<bool, 128> table {};
        for (int c = 0; c < 0x20; ++c)
            table[c] = true;
        for (const char c : std::string_view("\"*/:<>?\\|"))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    // The check against 128 keeps the index inside the table; no character above ASCII is ever
    // forbidden.
    return std::none_of(title.begin(), title.end(),
                        [](QChar c) { return c.unicode() < 128 && forbidden[c.unicode()]; });
}

bool canNameFile(const QString &title)
{
    // "." and ".." pass the character check, but they name folders.
    return !isEmpty(title) && isValidFileName(title) && title != QLatin1String(".")
        && title != QLatin1String("..");
}

// A linear search that returns the first match, or -1 for an empty list.
int indexOf(const QStringList &entries, const QString &title)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).compare(title, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace MemoTitle
