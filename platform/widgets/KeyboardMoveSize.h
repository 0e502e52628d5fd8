#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// The window menu's move and size by keyboard. Under an X11 window manager the window manager
// does it (its keyboard move and size, which take the keys). Elsewhere the window does it
// itself: the arrow keys move the window, or its right and bottom edges, by Step pixels,
// Return or a mouse press keeps the new place, Esc puts the window back where it was.
// Meanwhile no key reaches a control of the program.
class KeyboardMoveSize : public QObject
{
    Q_OBJECT

public:
    enum class Operation { Move, Size };
    static constexpr int Step = 8;

    explicit KeyboardMoveSize(QWidget *window);
    ~KeyboardMoveSize() override;

    void start(Operation operation);
    // The window itself is moving or sizing.
    bool active() const { return m_active; }
    // Whether the window can be moved at all: a Wayland compositor places its windows alone.
    static bool canMove();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int dx, int dy);
    void finish(bool keep);

    QPointer<QWidget> m_window;
    bool m_active = false;
    Operation m_operation = Operation::Move;
    QRect m_startGeometry;
};
