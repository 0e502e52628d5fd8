/*
 * Switches Qt's texts and the default locale to Japanese while an instance lives and undoes this
 * when it is destroyed.
 */
#include "platform/widgets/QtJapaneseTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

QtJapaneseTexts::QtJapaneseTexts()
{
    // Without the catalogue file, only the file-type names are installed.
    if (m_catalogue.load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_catalogue);
    QCoreApplication::installTranslator(&m_fileTypes);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

QtJapaneseTexts::~QtJapaneseTexts()
{
    QCoreApplication::removeTranslator(&m_fileTypes);
    QCoreApplication::removeTranslator(&m_catalogue);
    // The default goes back to the system locale, not to any locale set before.
    QLocale::setDefault(QLocale::system());
}
