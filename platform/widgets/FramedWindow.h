#pragma once

#include "platform/widgets/FrameMessage.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class KeyboardMoveSize;
class QMenu;
class QMenuBar;
class QVBoxLayout;
class TitleBar;

// A top-level window that draws its own frame: resize borders, a title bar with the
// window's icon and title, the minimise, maximise and close buttons, an optional menu bar,
// and below them the client area where the window puts its controls at fixed places.
//
// Every left press on the frame becomes a FrameMessage for FormFrameLeftClick. A form that
// overrides it consumes the presses it handles by simply not passing them on, and hands
// the others to defaultFrameProcessing(), the usual behaviour: drag to move, drag a border
// to resize, the buttons act on release, the icon opens the system menu, the menu bar opens
// its menu, a double-click on the caption maximises or restores the window.
//
// A window given a parent belongs to it: the window system keeps it above its owner,
// minimises and restores it with it, and lists only the owner in the task bar.
class FramedWindow : public QWidget
{
    Q_OBJECT

public:
    // Width of the drawn resize border around everything else.
    static constexpr int BorderWidth = 4;

    explicit FramedWindow(QWidget *parent = nullptr);

    void setMenuBar(QMenuBar *menuBar);
    QMenuBar *menuBar() const { return m_menuBar; }
    QWidget *clientArea() const { return m_clientArea; }
    TitleBar *titleBar() const { return m_titleBar; }
    // Sizes the window so that the client area is exactly width × height.
    void setClientSize(int width, int height);

    // A left press on the frame at the given hit-test code, as the title bar, the borders
    // and the menu bar report it. True when it was passed on to the default processing.
    bool framePress(int hitTest);

    // The system menu, as a right press on the icon or the caption opens it.
    QMenu *systemMenu();

    // Shows the window in front and active: out of the task bar when minimised (back to
    // normal or maximised, as it was), raised above the others.
    void bringToFront();

protected:
    // Asks the window system for the state and calls then() once it has answered: when the
    // window manager reports the state and, for a maximise, the place and size that come with
    // it. At once when the window is in that state already, or when no window manager runs
    // to answer. A later request replaces one that is still waiting.
    void requestWindowState(Qt::WindowStates state, std::function<void()> then);

    // The form's handler of a left press on the frame. By default every press is passed on.
    virtual void FormFrameLeftClick(FrameMessage &message);
    // The usual behaviour of a press on the frame.
    void defaultFrameProcessing(FrameMessage &message);

    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool framePressAt(int hitTest, QPoint globalPos);
    void captionPressed(QPoint globalPos, bool doubleClick);
    void captionDragged(QPoint globalPos);
    void stateAnswered(QEvent *event);
    void finishStateRequest();
    void buttonReleased(int hitTest);
    void toggleMaximised();
    void showSystemMenuAt(QPoint globalPos);
    int hitTestAt(QPoint pos) const;
    void startManualDrag(Qt::Edges edges);
    void dragTo(QPoint globalPos);

    TitleBar *m_titleBar;
    QMenuBar *m_menuBar = nullptr;
    QWidget *m_clientArea;
    QVBoxLayout *m_layout;
    KeyboardMoveSize *m_keyboardMoveSize;
    QMenu *m_systemMenu = nullptr;

    // Where the press that is being processed landed.
    QPoint m_pressGlobalPos;
    bool m_passedOn = false;
    // The title-bar button whose press was passed on: it acts when released over it.
    int m_armedButton = 0;
    // The press on the caption is the second of a double-click.
    bool m_doubleClick = false;
    // A caption press passed on waits for the mouse to move before the window does: the
    // window manager takes the pointer once a move starts, so a second press would never
    // come as a double-click.
    bool m_moveArmed = false;

    struct StateRequest
    {
        bool waiting = false;
        Qt::WindowStates state;
        QRect geometryAsked;
        bool answered = false;
        std::function<void()> then;
    } m_stateRequest;

    // The move or resize the window does itself where the window system does not offer one.
    struct ManualDrag
    {
        bool active = false;
        Qt::Edges edges;
        QPoint startGlobalPos;
        QRect startGeometry;
    } m_drag;
};
