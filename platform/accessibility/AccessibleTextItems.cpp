#include "platform/accessibility/AccessibleTextItems.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace AccessibleTextItems {

namespace {

std::optional<QTextBoundaryFinder::BoundaryType> finderType(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary:
        return QTextBoundaryFinder::Grapheme;
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    default:
        // A line, a paragraph or no boundary: one line holds the whole text.
        return std::nullopt;
    }
}

// The boundaries an item starts or ends at. Between words Qt's finder marks only break
// opportunities, with no start or end of an item: a run of kanji and kana, or of spaces
// and punctuation, is one item with the word before or after it.
class Boundaries
{
public:
    Boundaries(QTextBoundaryFinder::BoundaryType type, QStringView text)
        : m_finder(type, text.constData(), int(text.size()))
        , m_length(int(text.size()))
    {
    }

    bool counts(int position)
    {
        if (position <= 0 || position >= m_length)
            return true;
        m_finder.setPosition(position);
        return m_finder.isAtBoundary()
            && (m_finder.boundaryReasons()
                & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
    }

    // The last boundary at or before the position; 0 at the latest.
    int atOrBefore(int position)
    {
        while (!counts(position))
            --position;
        return position;
    }

    // The first boundary after the position; the text's length at the latest.
    int after(int position)
    {
        ++position;
        while (!counts(position))
            ++position;
        return position;
    }

private:
    QTextBoundaryFinder m_finder;
    int m_length;
};

bool outside(QStringView text, int offset)
{
    return text.isEmpty() || offset < 0 || offset > text.size();
}

int resolved(QStringView text, int offset)
{
    return offset == -1 ? int(text.size()) : offset;
}

} // namespace

Item at(QStringView text, int offset, QAccessible::TextBoundaryType boundary)
{
    offset = resolved(text, offset);
    if (outside(text, offset))
        return {};
    const int length = int(text.size());
    if (offset == length)
        return {length, length};
    const auto type = finderType(boundary);
    if (!type)
        return {0, length};
    Boundaries boundaries(*type, text);
    const int start = boundaries.atOrBefore(offset);
    return {start, boundaries.after(start)};
}

Item before(QStringView text, int offset, QAccessible::TextBoundaryType boundary)
{
    offset = resolved(text, offset);
    if (outside(text, offset))
        return {};
    if (offset == 0)
        return {0, 0};
    const auto type = finderType(boundary);
    if (!type)
        return {0, 0};
    Boundaries boundaries(*type, text);
    const int end = boundaries.atOrBefore(offset);
    if (end == 0)
        return {0, 0};
    return {boundaries.atOrBefore(end - 1), end};
}

Item after(QStringView text, int offset, QAccessible::TextBoundaryType boundary)
{
    offset = resolved(text, offset);
    if (outside(text, offset))
        return {};
    const int length = int(text.size());
    if (offset == length)
        return {length, length};
    const auto type = finderType(boundary);
    if (!type)
        return {length, length};
    Boundaries boundaries(*type, text);
    const int start = boundaries.after(boundaries.atOrBefore(offset));
    if (start == length)
        return {length, length};
    return {start, boundaries.after(start)};
}

} // namespace AccessibleTextItems
