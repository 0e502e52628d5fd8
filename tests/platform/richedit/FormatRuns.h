/*
 * Builds a compact text summary of a rich-text document's character formatting for comparing in
 * tests. Each fragment gets a key from its first font family (or "-"), point size, bold, italic,
 * underline and strike-out flags and any set foreground colour. Neighbouring fragments with equal
 * keys, even across blocks, merge into one "key×count" run.
 */
#pragma once

#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// Runs of equal format over the text, breaks left out: "family size flags×count".
inline QString formatRuns(const QTextDocument &document)
{
    QStringList runs;
    QString last;
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QStringList families = format.fontFamilies().toStringList();
            QString key = (families.isEmpty() ? QStringLiteral("-") : families.first()) + u' '
                + QString::number(format.fontPointSize());
            if (format.fontWeight() >= QFont::DemiBold)
                key += QStringLiteral(" b");
            if (format.fontItalic())
                key += QStringLiteral(" i");
            if (format.fontUnderline())
                key += QStringLiteral(" u");
            if (format.fontStrikeOut())
                key += QStringLiteral(" s");
            if (format.foreground().style() != Qt::NoBrush)
                key += u' ' + format.foreground().color().name();
            const QString text = it.fragment().text();
            const int length = int(text.size() - text.count(u'\u2028'));
            // A run is written only when it has counted characters, so a key met with nothing
            // counted yet replaces the previous one silently.
            if (key != last && count > 0) {
                runs << last + u'×' + QString::number(count);
                count = 0;
            }
            last = key;
            count += length;
        }
    }
    // Writes the final run; an empty document gives an empty string.
    if (count > 0)
        runs << last + u'×' + QString::number(count);
    return runs.join(QStringLiteral(", "));
}
