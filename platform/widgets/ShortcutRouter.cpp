#include "platform/widgets/ShortcutRouter.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

// The window an action's shortcut belongs to: that of the menu bar showing it (the main
// window), found through the menus it sits in, which are top-level popups of their own.
QWidget *homeWindowOf(const QAction *action, int depth = 0)
{
    for (QObject *object : action->associatedObjects()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget)
            continue;
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && depth < 8) {
            if (QWidget *home = homeWindowOf(menu->menuAction(), depth + 1))
                return home;
            continue;
        }
        return widget->window();
    }
    return nullptr;
}

bool isBlockedByModal(const QWidget *window, const QWidget *modal)
{
    if (!modal || modal->window() == window)
        return false;
    if (modal->windowModality() == Qt::ApplicationModal || !window)
        return true;
    // A window-modal box blocks only the windows it belongs to.
    for (const QWidget *owner = modal->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner->window() == window)
            return true;
    }
    return false;
}

} // namespace

ShortcutRouter::ShortcutRouter(const QList<QAction *> &actions, QObject *parent)
    : QObject(parent)
{
    setActions(actions);
    qApp->installEventFilter(this);
}

ShortcutRouter::~ShortcutRouter()
{
    qApp->removeEventFilter(this);
}

void ShortcutRouter::setActions(const QList<QAction *> &actions)
{
    m_actions.clear();
    for (QAction *action : actions)
        m_actions.append(action);
}

bool ShortcutRouter::eventFilter(QObject *watched, QEvent *event)
{
    watchComposition(watched, event);
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    QAction *action = actionFor(keyEvent);
    if (!action)
        return false;
    if (composing()) {
        // Overridden, so that no shortcut takes it: the key press goes to the control.
        if (event->type() == QEvent::ShortcutOverride) {
            keyEvent->accept();
            return true;
        }
        return false;
    }

    const QWidget *modal = QApplication::activeModalWidget();
    const QWidget *focus = QApplication::focusWidget();
    // Inside a modal box or dialog the keys are the box's own (Ctrl+C in its file name).
    if (modal && focus && focus->window() == modal->window())
        return false;

    const bool blocked = isBlockedByModal(homeWindowOf(action), modal);
    if (event->type() == QEvent::ShortcutOverride) {
        // Not overridden: the shortcut system offers the key to the action first. While a
        // box blocks the menu's window, the key is claimed here so that no shortcut sees it
        // (Qt would still run an application shortcut for a window-modal box's owner), and
        // the key press below drops it.
        keyEvent->setAccepted(blocked);
        return true;
    }
    // A key press after the override: the shortcut system passed the key over, or the
    // menu's window is blocked. The focused control never gets a menu key.
    if (!blocked && action->isEnabled())
        action->trigger();
    return true;
}

void ShortcutRouter::watchComposition(QObject *watched, const QEvent *event)
{
    // A composition lives in the control the input method's events go to; it ends with an
    // event without preedit text (a commit or a cancel), or when the control loses the focus,
    // which commits or drops it inside the control.
    if (event->type() == QEvent::InputMethod) {
        const bool open = !static_cast<const QInputMethodEvent *>(event)->preeditString().isEmpty();
        if (open)
            m_composingIn = watched;
        else if (m_composingIn == watched)
            m_composingIn = nullptr;
    } else if (event->type() == QEvent::FocusOut && m_composingIn == watched) {
        m_composingIn = nullptr;
    }
}

bool ShortcutRouter::composing() const
{
    return m_composingIn && m_composingIn == QApplication::focusObject();
}

QAction *ShortcutRouter::actionFor(const QKeyEvent *event) const
{
    const QKeySequence pressed(event->keyCombination());
    for (const QPointer<QAction> &action : m_actions) {
        if (action && action->shortcuts().contains(pressed))
            return action;
    }
    return nullptr;
}
