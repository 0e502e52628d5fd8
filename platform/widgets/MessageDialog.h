#pragma once

#include "platform/widgets/Dialogs.h"

#include <QDialog>
#include <QList>
#include <QStyle>

#include <optional>

// One modal box: an optional icon, the text, and the buttons in exactly the order given.
// QMessageBox reorders its buttons by the desktop's button layout; the program's boxes
// keep Yes, No, OK, Cancel from left to right everywhere, hence this small dialog.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(QWidget *parent, const QString &caption, const QString &text,
                  std::optional<QStyle::StandardPixmap> icon, const QList<DialogButton> &buttons,
                  DialogButton escapeAnswer);

    // Runs the box modally and returns the button pressed, or the escape answer when the
    // box was closed with Esc, Alt+F4 or the close box.
    DialogButton run();

    // Places the box in the middle of the screen the given window is on (the primary
    // screen when there is none).
    void centreOnScreenOf(const QWidget *window);

    // Tells the window system that the box belongs to the window, which keeps the box above
    // it. A box without a parent widget has no owner otherwise; on X11 it is then kept above
    // all the program's windows, on Wayland above none of them.
    void keepAbove(const QWidget *window);

private:
    DialogButton m_answer;
    DialogButton m_escapeAnswer;
};
