#pragma once

#include <QWidget>

// Shows the window above the others, with the keyboard focus.
inline void showInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
