#include "search/SearchPrimitives.h"

#include <QChar>
#include <QLatin1String>

#include <vector>

namespace {

// One search text in one text, with the rules of both kinds of scan.
//
// The occurrences come from our own Knuth-Morris-Pratt automaton, not from
// QStringView::indexOf or std::boyer_moore_horspool_searcher: for some search texts those
// compare up to the search text's length at every position of the text (ba...a in aaaa...
// for the ones that compare from the end), and calling them again after each occurrence of a
// periodic search text (aaa in aaaa...) costs that length once more per occurrence. The automaton
// reads each unit of the text a bounded number of times, and a count resumes it where the previous
// occurrence left it, so a whole count is linear in the two lengths.
//
// NUL units: the plain scan compares the whole text, NULs included, but an occurrence may
// not begin on a NUL; as the search text is compared whole, that only means a search text
// beginning with NUL is never found by it. A scan from an offset stops at the first NUL at
// or after its start (a NUL before the start does not matter), so it never finds a search
// text holding a NUL. Such a search text is still compared whole and never cut at its NUL:
// the caller selects its full length, which must then be exactly what matched.
class Finder
{
public:
    Finder(QStringView searchText, QStringView text)
        : m_searchText(searchText)
        , m_text(text)
        , m_searchHasNul(searchText.contains(QChar()))
    {
        buildBorders();
    }

    // The start index of the first occurrence of the plain scan, or -1.
    qsizetype plainScan()
    {
        if (m_searchText.isEmpty() || m_searchText.front().isNull())
            return -1;
        return nextMatch(0, m_text.size());
    }

    // The start index of the first occurrence of a scan from offset > 0, or -1. Successive
    // calls on one Finder must not decrease the offset, nor go below an index returned.
    qsizetype scanFrom(qsizetype offset)
    {
        qsizetype start = offset;
        // Never start on the second half of a surrogate pair.
        if (offset <= m_text.size() && QChar::isHighSurrogate(m_text[offset - 1].unicode()))
            ++start;
        if (m_searchText.isEmpty() || m_searchHasNul || start >= m_text.size())
            return -1;
        if (m_nul < start) {
            m_nul = m_text.indexOf(QChar(), start);
            if (m_nul < 0)
                m_nul = m_text.size();
        }
        return nextMatch(start, m_nul);
    }

private:
    // m_border[q] is the length of the longest proper prefix of searchText[0, q] that is
    // also its suffix.
    void buildBorders()
    {
        const qsizetype m = m_searchText.size();
        m_border.assign(m, 0);
        qsizetype k = 0;
        for (qsizetype q = 1; q < m; ++q) {
            while (k > 0 && m_searchText[q] != m_searchText[k])
                k = m_border[k - 1];
            if (m_searchText[q] == m_searchText[k])
                ++k;
            m_border[q] = k;
        }
    }

    // The first occurrence that starts at from or later and ends at end or earlier, or -1.
    qsizetype nextMatch(qsizetype from, qsizetype end)
    {
        if (from > m_pos) {
            m_pos = from;
            m_matched = 0;
        }
        // Locals, not members, in the loop: the compiler cannot keep members in registers
        // while it writes through m_border's data, which might alias them.
        const qsizetype m = m_searchText.size();
        const qsizetype *border = m_border.data();
        qsizetype pos = m_pos;
        qsizetype matched = m_matched;
        qsizetype found = -1;
        while (pos < end) {
            const QChar unit = m_text[pos++];
            while (matched > 0 && m_searchText[matched] != unit)
                matched = border[matched - 1];
            if (m_searchText[matched] == unit)
                ++matched;
            if (matched == m) {
                matched = border[m - 1];
                if (pos - m >= from) {
                    found = pos - m;
                    break;
                }
            }
        }
        m_pos = pos;
        m_matched = matched;
        return found;
    }

    QStringView m_searchText;
    QStringView m_text;
    bool m_searchHasNul;
    std::vector<qsizetype> m_border;
    qsizetype m_pos = 0; // the next unit of the text the automaton reads
    qsizetype m_matched = 0; // how much of the search text ends just before m_pos
    qsizetype m_nul = -1; // the first NUL at or after the last scan's start
};

int toPosition(qsizetype index)
{
    return index < 0 ? 0 : int(index + 1);
}

} // namespace

int AnsiPosFrom(QStringView searchText, QStringView text, int offset)
{
    Finder finder(searchText, text);
    return toPosition(offset <= 0 ? finder.plainScan() : finder.scanFrom(offset));
}

void CountOccurrences(QStringView searchText, QStringView text, int &i, int &counter)
{
    // Gives what calling AnsiPosFrom from i, then from each position found, until it finds
    // nothing would give, in one pass over the text: each pass starts at the position
    // found last, so the offsets only grow and one automaton serves them all.
    Finder finder(searchText, text);
    qsizetype found = i <= 0 ? finder.plainScan() : finder.scanFrom(i);
    counter = 0;
    while (found >= 0) {
        ++counter;
        found = finder.scanFrom(found + 1);
    }
    i = 0;
}

int FindAfterSelection(QStringView searchText, QStringView text, int selectionEnd, int &offset)
{
    offset = selectionEnd;
    int position = AnsiPosFrom(searchText, text, offset);
    if (position == 0) {
        offset = 0;
        position = AnsiPosFrom(searchText, text, offset);
    }
    return position;
}

QString CollapseLineBreaks(QStringView text)
{
    QString collapsed = text.toString();
    // replace() resumes behind each pair it replaced, so CR CR LF becomes CR CR.
    collapsed.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    return collapsed;
}
