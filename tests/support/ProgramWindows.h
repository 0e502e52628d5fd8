#pragma once

#include "platform/widgets/ShortcutRouter.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/main/Unit6.h"
#include "ui/search/Unit7.h"

#include <QAction>

#include <memory>

// The program's two windows as the start sequence makes them, on a program folder of the
// test's own and with scripted dialogs: the main window (its creation runs the start-up load,
// so script the boxes it shows before start()), then the hidden search window, and the
// shortcut routing of the main menu.
class ProgramWindows
{
public:
    explicit ProgramWindows(const ProgramFolder &folder);
    ~ProgramWindows();

    // Creates both windows; shows the main window when show is true.
    void start(bool show = true);

    ScriptedDialogs dialogs;
    TForm6 *main() const { return m_main.get(); }
    TForm7 *search() const { return m_search.get(); }

private:
    const ProgramFolder &m_folder;
    std::unique_ptr<TForm6> m_main;
    std::unique_ptr<TForm7> m_search;
    std::unique_ptr<ShortcutRouter> m_shortcuts;
};

// A menu item of the window by its name (its member's name): a test reaches a command through
// its menu as the user does.
inline QAction *actionNamed(const QWidget *window, const QString &name)
{
    QAction *action = window->findChild<QAction *>(name);
    if (!action)
        qFatal("no menu item %s", qPrintable(name));
    return action;
}
