#include "platform/files/FileSystem.h"
#include "platform/instance/SingleInstance.h"
#include "platform/widgets/ActivationToken.h"
#include "platform/widgets/DialogTexts.h"
#include "platform/widgets/QtDialogs.h"
#include "platform/widgets/QtJapaneseTexts.h"
#include "platform/widgets/ShortcutRouter.h"
#include "store/StorageLocations.h"
#include "ui/main/StartUpReader.h"
#include "ui/main/Unit6.h"
#include "ui/search/Unit7.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Read before the application object, which takes X11's startup id for its own window.
    const QByteArray activationToken = ActivationToken::fromEnvironment();
#ifdef PENNROY_STORE_IN_USER_DATA
    // Installed for every user, in a folder none of them writes: memo/ and list live in the
    // user's data folder. The windows derive them from the program's path, so they are given
    // the program's path as though it lay there.
    const QString storeFolder = StorageLocations::userDataFolder();
    auto startUpReads = std::make_unique<StartUpReader>(storeFolder);
    QApplication application(argc, argv);
    startUpReads->applicationStarted();
    const QString program = StorageLocations::join(
        storeFolder, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
#else
    // The start-up load's reads begin first of all, beside the rest of the setting up. Where
    // the system names the program otherwise than Qt does, the load reads for itself.
    const QString ownFile = FileSystem::executablePath();
    auto startUpReads = std::make_unique<StartUpReader>(
        ownFile.isEmpty() ? QString() : StorageLocations::programDirectory(ownFile));

    QApplication application(argc, argv);
    startUpReads->applicationStarted();
    const QString program = QCoreApplication::applicationFilePath();
#endif
    const QString programFolder = StorageLocations::programDirectory(program);
    // A second start for the same program folder brings the running window to the front.
    SingleInstance instance(programFolder);
    const SingleInstance::Outcome guard = instance.start(activationToken);
    if (guard == SingleInstance::Outcome::AlreadyRunning)
        return 0;
    // Said once, here and in the window: a second start would not find this one.
    if (guard == SingleInstance::Outcome::Unguarded)
        std::fprintf(stderr, "pennroy: running without the one-program guard: %s\n",
                     qPrintable(instance.problem()));
    QApplication::setApplicationName(DialogTexts::applicationTitle());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pennroy/pennroy.svg")));
    // Lets the task bar match the window to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pennroy"));
    // The windows speak Japanese whatever the system's language; so do Qt's own file dialogs.
    const QtJapaneseTexts qtTexts;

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
    // At log-off the session manager lets the window ask about a changed memo, or says that
    // nobody may be asked now.
    QObject::connect(
        &application, &QGuiApplication::commitDataRequest, &mainWindow,
        [&mainWindow](QSessionManager &manager) {
            if (!mainWindow.FormSessionEnd([&manager] { return manager.allowsInteraction(); }))
                manager.cancel();
            manager.release();
        });
    QObject::connect(
        &instance, &SingleInstance::activationRequested, &mainWindow,
        [&mainWindow](const QByteArray &token) { ActivationToken::activate(mainWindow, token); });

    if (guard == SingleInstance::Outcome::Unguarded)
        mainWindow.showUnguarded();
    mainWindow.show();
    return QApplication::exec();
}
