#pragma once

#include <QAccessible>
#include <QStringView>

// The pieces of a one-line text that a screen reader asks for: the character, word,
// sentence or line at an offset, the one before it and the one after it, as Qt's own
// accessible text finds them (an item runs from one start or end of a word, or one
// character or sentence boundary, to the next; the text's start and end always count).
// Every answer takes one pass over the text at most: Qt 6.4's own search runs forever
// where the text starts with anything but a letter or digit (kanji, kana, a bracket,
// a space) and behind the last item. A line boundary gives the whole text, the one line
// there is, with nothing before or after it.
namespace AccessibleTextItems {

struct Item
{
    int start = -1;
    int end = -1;

    friend bool operator==(const Item &, const Item &) = default;
};

// An offset of -1 stands for the text's length. Outside the text, and in an empty text,
// the answer is {-1, -1}; at the text's end it is the empty item there.
Item at(QStringView text, int offset, QAccessible::TextBoundaryType boundary);
// The item that ends where the item at the offset starts; the empty item at 0 when that
// one starts the text.
Item before(QStringView text, int offset, QAccessible::TextBoundaryType boundary);
// The item that starts where the item at the offset ends; the empty item at the text's
// end when there is none.
Item after(QStringView text, int offset, QAccessible::TextBoundaryType boundary);

} // namespace AccessibleTextItems
