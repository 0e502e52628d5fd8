#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>

// One change of the editor's document, in plain values that may cross to the writer's thread:
// at position, removed characters went and the text of `runs` came. Taken when the change is
// made, so it costs what the change is long, not what the memo is.
//
// What a memo file keeps of a document is its characters, each with a character format (a
// paragraph separator's format being the format of the block after it, which an empty line
// is written with), and the first block's own character format, which no separator carries.
// Block formats are not kept: a memo file has none.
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
