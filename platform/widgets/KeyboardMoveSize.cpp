/*
 * Carries out the window menu's keyboard move and size. start first hands the operation to the
 * window manager; only when that declines does it record the starting geometry and install an
 * application-wide event filter. The filter swallows keys and turns arrow presses into step()
 * calls until Return, Esc, a mouse press or losing activation calls finish(), which removes the
 * filter and, on Esc, restores the recorded geometry.
 */
#include "platform/widgets/KeyboardMoveSize.h"

#include "platform/widgets/WindowManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

KeyboardMoveSize::KeyboardMoveSize(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

KeyboardMoveSize::~KeyboardMoveSize()
{
    // The filter is installed only while active, so it is removed only then.
    if (m_active)
        qApp->removeEventFilter(this);
}

bool KeyboardMoveSize::canMove()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void KeyboardMoveSize::start(Operation operation)
{
    if (!m_window || m_active)
        return;
    // When the window manager takes over, no filter is installed and m_active stays false.
    if (QWindow *const window = m_window->windowHandle();
        window && startWindowManagerKeyboardMoveSize(window, operation == Operation::Size))
        return;
    // Only moving is refused where the window cannot be placed; sizing still proceeds.
    if (operation == Operation::Move && !canMove())
        return;
    m_active = true;
    m_operation = operation;
    // Kept so that Esc in finish() can put the window back.
    m_startGeometry = m_window->geometry();
    // Installed last, the filter sees every key before the shortcuts and the controls do.
    qApp->installEventFilter(this);
}

bool KeyboardMoveSize::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_active)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, the key fires no shortcut and comes as a key press.
        event->accept();
        return true;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
            step(-Step, 0);
            break;
        case Qt::Key_Right:
            step(Step, 0);
            break;
        case Qt::Key_Up:
            step(0, -Step);
            break;
        case Qt::Key_Down:
            step(0, Step);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finish(true);
            break;
        case Qt::Key_Escape:
            finish(false);
            break;
        default:
            break;
        }
        // Every key press is consumed, handled or not, so none reaches a control.
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
        finish(true);
        return true;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            finish(true);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardMoveSize::step(int dx, int dy)
{
    if (!m_window)
        return;
    if (m_operation == Operation::Move) {
        m_window->move(m_window->pos() + QPoint(dx, dy));
        return;
    }
    // With a minimum of 100x50 and a window of 104x60, Left asks for 96x60 and gets 100x60.
    const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
    m_window->resize(QSize(m_window->width() + dx, m_window->height() + dy).expandedTo(minimum));
}

void KeyboardMoveSize::finish(bool keep)
{
    m_active = false;
    qApp->removeEventFilter(this);
    if (!keep && m_window)
        m_window->setGeometry(m_startGeometry);
}
