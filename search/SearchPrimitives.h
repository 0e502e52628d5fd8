#pragma once

#include <QString>
#include <QStringView>

// The string operations behind the search window. Lengths, offsets and positions count
// UTF-16 code units; a position is 1-based and 0 means "no occurrence". Texts are
// shorter than INT_MAX code units, as positions are ints.

// The position of the first occurrence of searchText in text. An offset of 0 or less
// scans the whole text; an offset k > 0 starts the scan at index k (at k + 1 when the
// unit at position k is a high surrogate, so a scan never starts inside a pair) and
// finds only occurrences before the first NUL unit from there on. An empty searchText,
// or a scan that would start at or behind the text's end, finds nothing.
int AnsiPosFrom(QStringView searchText, QStringView text, int offset);

// Counts the occurrences that repeated AnsiPosFrom calls find from position i on, each
// call starting from the position the previous one found (so overlapping occurrences
// count), into counter. i is 0 afterwards, as that loop leaves it.
void CountOccurrences(QStringView searchText, QStringView text, int &i, int &counter);

// The occurrence to select next: the first one from selectionEnd on, or else the first in
// the text. offset is set to the offset that found it (selectionEnd, or 0 after wrapping).
int FindAfterSelection(QStringView searchText, QStringView text, int selectionEnd, int &offset);

// The editor's text with each CR LF turned into a single CR, so that an index into the
// result is the editor's position of that character.
QString CollapseLineBreaks(QStringView text);
