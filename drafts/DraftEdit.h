#pragma once

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// One change of the editor's document, in plain values that may cross to the writer's thread:
// at position, removed characters went and the text of `runs` came, with the formats of the
// blocks it lies in. Taken when the change is made, so it costs what the change is long, not
// what the memo is.
//
// The document's content is its characters, each with a character format, a paragraph
// separator's format being the format of the block after it (QTextBlock::charFormat()), plus
// the first block's own character format and each block's block format. An edit carries all
// of that for the range it covers, so that a replay sets the same formats whatever Qt would
// have picked for a split or merged block.
struct DraftEdit
{
    // Characters of one format; a run holds either text without paragraph separators or one
    // separator alone (QChar::ParagraphSeparator).
    struct Run
    {
        QString text;
        QTextCharFormat format;

        bool isBlockBreak() const
        {
            return text.size() == 1 && text.at(0) == QChar::ParagraphSeparator;
        }
    };

    int position = 0;
    int removed = 0;
    // The whole content was replaced: everything there was is removed, whatever `removed`
    // says. Used when Qt's report of a change can't be trusted.
    bool replacesAll = false;
    QList<Run> runs;
    // From the block holding position to the block holding the end of the added text.
    QList<QTextBlockFormat> blockFormats;
    // The first block's own character format, which no separator carries.
    QTextCharFormat firstBlockCharFormat;

    int addedLength() const
    {
        int length = 0;
        for (const Run &run : runs)
            length += int(run.text.size());
        return length;
    }
};
