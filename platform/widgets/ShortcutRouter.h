#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;

// Makes the main menu's shortcuts reach their commands before the control that has the
// focus, in every window of the program: a focused line edit would otherwise claim Ctrl+C,
// Ctrl+V, Ctrl+X or Ctrl+A for itself. Only a modal box or dialog that blocks the menu's
// window stops them; the box's own controls keep their keys.
//
// While the focused control holds an open input-method composition, the menu keys wait: a key
// the input method passes on unhandled (Ctrl+S, say) goes to that control, never to a
// command, so that a box opened mid-composition cannot commit the unconverted text.
//
// The actions should be Qt::ApplicationShortcut. Where the shortcut system still passes a
// key over (its window is hidden, say), the key press triggers the action directly.
class ShortcutRouter : public QObject
{
    Q_OBJECT

public:
    // Watches every key of the application from construction on.
    explicit ShortcutRouter(const QList<QAction *> &actions, QObject *parent = nullptr);
    ~ShortcutRouter() override;

    void setActions(const QList<QAction *> &actions);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *actionFor(const QKeyEvent *event) const;
    void watchComposition(QObject *watched, const QEvent *event);
    bool composing() const;

    QList<QPointer<QAction>> m_actions;
    // The control whose composition is open, if any.
    QPointer<QObject> m_composingIn;
};
