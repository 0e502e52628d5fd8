#include "platform/widgets/QtDialogs.h"
#include "platform/widgets/ShortcutRouter.h"
#include "store/StorageLocations.h"
#include "ui/UiTexts.h"
#include "ui/main/StartUpReader.h"
#include "ui/main/Unit6.h"
#include "ui/search/Unit7.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The start-up load's reads begin at once, beside the rest of the setting up.
    const QString program = QCoreApplication::applicationFilePath();
    auto startUpReads
        = std::make_unique<StartUpReader>(StorageLocations::programDirectory(program));
    QApplication::setApplicationName(UiTexts::applicationTitle());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pennroy/pennroy.svg")));
    // Lets the task bar match the window to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pennroy"));
    // The windows speak Japanese whatever the system's language; so do Qt's own file dialogs.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    QtDialogs dialogs;
    // The main window's creation runs the start-up load; a failure is shown before the
    // window is.
    TForm6 mainWindow(dialogs, program, std::move(startUpReads));
    Form6 = &mainWindow;
    // The search window belongs to the main window: it stays above it, is minimised with it,
    // and the task bar shows the program once.
    TForm7 searchWindow(dialogs, &mainWindow);
    Form7 = &searchWindow;

    // The main menu's shortcuts reach their commands first, from both windows.
    ShortcutRouter shortcuts(mainWindow.shortcutActions());
    QObject::connect(&mainWindow, &TForm6::terminated, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    mainWindow.show();
    return QApplication::exec();
}
