#pragma once

#include <QTranslator>

// The file dialogs' names of file types ("Folder", "%1 File", "Drive") come from Qt's file
// icon provider, whose texts the Japanese catalogue of this Qt lacks; it has the same texts
// for the file dialog. This translator answers the first from the second, through the
// translators installed beside it.
class FileTypeTexts : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
