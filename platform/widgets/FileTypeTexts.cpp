/*
 * Answers the file icon provider's texts with the file dialog's translation of the same source
 * text; an unchanged result counts as no translation.
 */
#include "platform/widgets/FileTypeTexts.h"

#include <QCoreApplication>

QString FileTypeTexts::translate(const char *context, const char *sourceText, const char *,
                                 int n) const
{
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    const QString translated = QCoreApplication::translate("QFileDialog", sourceText, nullptr, n);
    return translated == QLatin1String(sourceText) ? QString() : translated;
}
