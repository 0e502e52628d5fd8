#pragma once

#include "platform/richedit/RichEdit.h"

#include <QList>
#include <QTextBlock>
#include <QTextDocument>

// The character sizes an editor holds, in points, as the window tests compare them.

// One size per run of equal formats, as the format sets it (0 where it sets none).
inline QList<qreal> sizesOf(const RichEdit *editor)
{
    QList<qreal> sizes;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            sizes.append(fragment.fragment().charFormat().fontPointSize());
    }
    return sizes;
}

// One size per character, as its font is drawn.
inline QList<qreal> characterSizesOf(const RichEdit *editor)
{
    QList<qreal> sizes;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const qreal size = fragment.fragment().charFormat().font().pointSizeF();
            sizes.append(QList<qreal>(fragment.fragment().length(), size));
        }
    }
    return sizes;
}
