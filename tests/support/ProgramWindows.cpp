/*
 * Builds the windows in start order and publishes them through Form6 and Form7; the destructor
 * resets them in reverse, router first, and clears both globals.
 */
#include "tests/support/ProgramWindows.h"

#include <QApplication>
#include <QTest>

ProgramWindows::ProgramWindows(const ProgramFolder &folder)
    : m_folder(folder)
{
}

ProgramWindows::~ProgramWindows()
{
    m_shortcuts.reset();
    m_search.reset();
    m_main.reset();
    Form7 = nullptr;
    Form6 = nullptr;
}

void ProgramWindows::start(bool show)
{
    m_main = std::make_unique<TForm6>(dialogs, m_folder.executable());
    Form6 = m_main.get();
    m_search = std::make_unique<TForm7>(dialogs);
    Form7 = m_search.get();
    // The router takes the main window's actions, so it is made only after that window exists.
    m_shortcuts = std::make_unique<ShortcutRouter>(m_main->shortcutActions());
    if (show) {
        m_main->show();
        m_main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_main.get()))
            qWarning("the main window did not become active");
    }
}
