#include "search/SearchPrimitives.h"

#include <QChar>
#include <QLatin1String>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// One search text in one text, with the rules of both kinds of scan.
//
// The occurrences come from the Two-Way algorithm (Crochemore and Perrin), not from
// QStringView::indexOf, QStringMatcher or std::boyer_moore_horspool_searcher: for some search
// texts those compare up to the search text's length at every position of the text (ba...a in
// aaaa... for the ones that compare from the end), and calling them again after each occurrence
// of a periodic search text (aaa in aaaa...) costs that length once more per occurrence. The
// standard library's searchers have no linear one, and glibc's memmem, which is Two-Way, reads
// bytes: it would stop at every half-unit match and start over. A Knuth-Morris-Pratt automaton
// is linear too, but on near matches (aa...ab in aaaa...) it falls back through its border
// table at every unit, about twice the work of a text that never matches; Two-Way compares
// about one unit per position there, as it does on any other text. Its state (the window and
// how much of it is known to match) carries over from one occurrence to the next, so a whole
// count is linear in the two lengths.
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
        factorize();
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

    // How many occurrences the scans from each occurrence on find after the one at found:
    // what calling scanFrom(found + 1) and again from each start it returns would count.
    qsizetype countAfter(qsizetype found)
    {
        qsizetype count = 0;
        if (m_searchText.size() < 2 || m_searchHasNul) {
            // A one-unit search text's surrogate step may pass over a NUL right behind it,
            // and a search text holding a NUL is not found from an offset: step by step.
            while ((found = scanFrom(found + 1)) >= 0)
                ++count;
            return count;
        }
        // Each scan starts inside or right behind the occurrence found last, which holds no
        // NUL, so every one of them ends at the first NUL behind this occurrence; one search
        // serves them all. Windows only move on, so every occurrence it reports lies behind
        // found; but a scan from behind an occurrence that begins with a high surrogate
        // passes over the unit right after it.
        qsizetype end = m_text.indexOf(QChar(), found + m_searchText.size());
        if (end < 0)
            end = m_text.size();
        if (!QChar::isHighSurrogate(m_searchText.front().unicode())) {
            // Then no occurrence begins with one, each scan starts right behind the start of
            // the one before, and every occurrence the search reports counts.
            search(
                end,
                [&count](qsizetype) {
                    ++count;
                    return true;
                },
                &count);
            return count;
        }
        qsizetype next = found + 2;
        search(end, [&](qsizetype window) {
            if (window >= next) {
                ++count;
                next = window + 2;
            }
            return true;
        });
        return count;
    }

private:
    // Where the search text is cut into a left and a right part (m_split, the length of the
    // left part), and what a window moves by once the right part has matched (m_period). The
    // cut is a critical factorization: the later of the starts of the greatest suffix under
    // the units' order and under the reverse order.
    void factorize()
    {
        const qsizetype m = m_searchText.size();
        if (m == 0)
            return; // never searched for
        if (m >= minimumJump) {
            // For each unit, by its low byte, how far a window whose last unit it is can move
            // before one of the search text's units can stand there: the distance from the end
            // of the last unit of the search text with that low byte, m for none. Units
            // sharing a low byte share the least distance, which only ever moves less far.
            m_lastUnitShift.fill(m);
            for (qsizetype i = 0; i < m; ++i)
                m_lastUnitShift[m_searchText[i].unicode() & 0xFF] = m - 1 - i;
        }
        if (m < 3) {
            // For one or two units the cut before the last one is critical.
            m_split = m - 1;
            m_period = 1;
        } else {
            qsizetype period = 0;
            qsizetype reversePeriod = 0;
            const qsizetype forward = greatestSuffix(false, &period);
            const qsizetype reverse = greatestSuffix(true, &reversePeriod);
            m_split = forward > reverse ? forward : reverse;
            m_period = forward > reverse ? period : reversePeriod;
        }
        // When the left part also repeats with the right part's period, that period is the
        // search text's own, and the units a window's step keeps need not be compared again.
        // Otherwise no occurrence can follow one closer than the longer part's length plus one.
        const QStringView left = m_searchText.first(m_split);
        m_periodic = left == m_searchText.sliced(m_period, m_split);
        if (!m_periodic)
            m_period = std::max(m_split, m - m_split) + 1;
    }

    // The start of the greatest suffix of the search text, under the units' order or under the
    // reverse one, and that suffix's period.
    qsizetype greatestSuffix(bool reverse, qsizetype *period) const
    {
        const qsizetype m = m_searchText.size();
        qsizetype before = -1; // the index before the greatest suffix found so far
        qsizetype j = 0;
        qsizetype k = 1;
        qsizetype p = 1;
        while (j + k < m) {
            const char16_t a = m_searchText[j + k].unicode();
            const char16_t b = m_searchText[before + k].unicode();
            if (a == b) {
                if (k != p) {
                    ++k;
                } else {
                    j += p;
                    k = 1;
                }
            } else if ((a < b) != reverse) {
                j += k;
                k = 1;
                p = j - before;
            } else {
                before = j++;
                k = p = 1;
            }
        }
        *period = p;
        return before + 1;
    }

    // The first occurrence that starts at from or later and ends at end or earlier, or -1.
    qsizetype nextMatch(qsizetype from, qsizetype end)
    {
        if (from > m_window) {
            m_window = from;
            m_known = 0;
        }
        qsizetype found = -1;
        search(end, [&found](qsizetype window) {
            found = window;
            return false;
        });
        return found;
    }

    // The first index from `from` on, below to, where the units of a and b differ; to when
    // none does. A few units are compared one by one (most windows fail on their first unit),
    // then blocks by memcmp, which the C library vectorises, and the block where they differ
    // unit by unit: a long near match costs a fraction of a unit-by-unit comparison.
    static qsizetype firstDifference(const QChar *a, const QChar *b, qsizetype from, qsizetype to)
    {
        constexpr qsizetype oneByOne = 8;
        constexpr qsizetype block = 64;
        qsizetype at = from;
        for (const qsizetype stop = std::min(to, from + oneByOne); at < stop; ++at) {
            if (a[at] != b[at])
                return at;
        }
        while (to - at >= block && std::memcmp(a + at, b + at, block * sizeof(QChar)) == 0)
            at += block;
        while (at < to && a[at] == b[at])
            ++at;
        return at;
    }

    // Tries the windows from m_window on while they end at end or earlier, and hands each
    // occurrence's start to visit, which answers whether to go on. With runCount, visit must
    // only count and always go on: the occurrences that follow one another a period apart
    // behind an occurrence are then added to *runCount as a whole, not visited one by one.
    template<typename Visit> void search(qsizetype end, Visit visit, qsizetype *runCount = nullptr)
    {
        // Locals in the loop, so that the compiler keeps them in registers.
        const QChar *needle = m_searchText.data();
        const QChar *text = m_text.data();
        const qsizetype m = m_searchText.size();
        const qsizetype split = m_split;
        const qsizetype period = m_period;
        const qsizetype keptAfterStep = m_periodic ? m - period : 0;
        qsizetype window = m_window;
        qsizetype known = m_known; // units at the window's start known to match
        const bool jumps = m >= minimumJump;
        while (window + m <= end) {
            const QChar *at = text + window;
            // A window whose last unit can't stand at the end of an occurrence moves on at once
            // by at least minimumJump units (Horspool's rule); nearer ones go to the comparison,
            // whose own rules move as far. Only where nothing of the window is known to match,
            // so that Two-Way's bound on the work holds.
            if (jumps && known == 0) {
                const qsizetype jump = m_lastUnitShift[at[m - 1].unicode() & 0xFF];
                if (jump >= minimumJump) {
                    window += jump;
                    continue;
                }
            }
            // The right part first, from its start (or behind what is known to match).
            qsizetype k = firstDifference(needle, at, std::max(split, known), m);
            if (k == split) {
                // The very first unit compared differs. The windows that would fail on that unit
                // alike are passed over: a few units one by one, then Qt's vectorised scan for
                // it, many units a step. A window whose first unit matches is never passed over,
                // so Two-Way's bound on the work stays as it is; where the unit comes back within
                // a few units, the scan is not called at all.
                const QChar first = needle[split];
                const qsizetype last = end - m + split; // the right part's start in the last window
                qsizetype next = window + split + 1;
                const qsizetype unrolled = std::min(last + 1, next + 8);
                while (next < unrolled && text[next] != first)
                    ++next;
                if (next == unrolled && next <= last) {
                    const qsizetype found
                        = QStringView(text + next, text + last + 1).indexOf(first);
                    next = found < 0 ? last + 1 : next + found;
                }
                window = next - split; // end - m + 1, past the last window, when none is left
                known = 0;
                continue;
            }
            if (k < m) {
                window += k - split + 1;
                known = 0;
                continue;
            }
            // Then the left part, backwards, down to what is known to match.
            k = split;
            while (k > known && needle[k - 1] == at[k - 1])
                --k;
            const bool matched = k <= known;
            const qsizetype tried = window;
            window += period;
            known = keptAfterStep;
            if (!matched)
                continue;
            bool goOn = visit(tried);
            // Behind an occurrence of a periodic search text the next window is one exactly
            // when its last period units repeat the search text's: a run of occurrences
            // (aaa in aaaa...) costs that one comparison each, in a loop of its own.
            if (m_periodic && runCount) {
                // The windows a period apart behind this occurrence are occurrences while the
                // text goes on repeating its last period units.
                const qsizetype runEnd = firstDifference(text, text - period, tried + m, end);
                const qsizetype following = (runEnd - (tried + m)) / period;
                *runCount += following;
                window = tried + (following + 1) * period;
            } else if (m_periodic) {
                const QChar *repeated = needle + keptAfterStep;
                while (goOn && window + m <= end
                       && std::equal(repeated, needle + m, text + window + keptAfterStep)) {
                    goOn = visit(window);
                    window += period;
                }
            }
            if (!goOn)
                break;
        }
        m_window = window;
        m_known = known;
    }

    QStringView m_searchText;
    QStringView m_text;
    bool m_searchHasNul;
    qsizetype m_split = 0;
    qsizetype m_period = 1;
    bool m_periodic = true;
    qsizetype m_window = 0; // the next start the search tries
    qsizetype m_known = 0; // how many of the window's first units are known to match
    qsizetype m_nul = -1; // the first NUL at or after the last scan's start
    // The least move by a window's last unit worth making before comparing, and the moves
    // themselves, for search texts at least that long.
    static constexpr qsizetype minimumJump = 16;
    std::array<qsizetype, 256> m_lastUnitShift {};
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
    // nothing would give, in one pass over the text: each pass starts behind the position
    // found last, so the offsets only grow and one search serves them all.
    Finder finder(searchText, text);
    const qsizetype found = i <= 0 ? finder.plainScan() : finder.scanFrom(i);
    counter = found < 0 ? 0 : int(1 + finder.countAfter(found));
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
