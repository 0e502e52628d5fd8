#pragma once

#include "platform/widgets/FileTypeTexts.h"

#include <QTranslator>

// Qt's own texts in Japanese whatever the system's language, for as long as it lives: its
// Japanese catalogue, the file dialogs' file-type names that the catalogue lacks, and a
// Japanese default locale for the file-type descriptions and dates those dialogs show.
class QtJapaneseTexts
{
public:
    QtJapaneseTexts();
    ~QtJapaneseTexts();
    QtJapaneseTexts(const QtJapaneseTexts &) = delete;
    QtJapaneseTexts &operator=(const QtJapaneseTexts &) = delete;

private:
    QTranslator m_catalogue;
    FileTypeTexts m_fileTypes;
};
