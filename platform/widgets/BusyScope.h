#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

// Held by a command that may run long (a walk over many memos). Once the command has run a
// fifth of a second, the busy cursor is shown and, at each call of keepPainting() from the
// command's loop, the windows paint what changed and answer the window system (exposes,
// resizes). The user's input stays queued until the command has ended, as it would while
// the program simply computed, so no command starts inside another and each keeps its
// meaning.
//
// Letting the event loop run also delivers what is not input: timers and posted calls, and
// among them the screen reader's actions (a button pressed through the accessibility bus)
// and the window system's request to close a window. A handler entered that way waits for
// the end of the command (see HandlerGuard), and a close request is answered then.
class BusyScope : public QObject
{
    Q_OBJECT

public:
    BusyScope();
    ~BusyScope() override;
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    // Cheap until the command has run long enough to be shown busy; then it lets the windows
    // paint, at most every few hundredths of a second.
    void keepPainting();

    // True while a command holds a scope.
    static bool isActive() { return s_active != nullptr; }
    // Runs the handler once the command that holds the scope has ended.
    static void deferHandler(std::function<void()> handler);

    // How long a command runs before it is shown busy; tests shorten it.
    static void setShowAfter(std::chrono::milliseconds delay) { s_showAfter = delay; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static inline BusyScope *s_active = nullptr;
    static inline std::chrono::milliseconds s_showAfter {200};

    bool m_outermost = false;
    bool m_cursorShown = false;
    QElapsedTimer m_started;
    qint64 m_paintedAt = 0;
    QList<std::function<void()>> m_deferred;
    QList<QPointer<QWidget>> m_closeRequested;
};
