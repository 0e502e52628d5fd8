/*
 * Draws and runs a window's own frame. A left press on the border, the title bar, its buttons or
 * the menu bar becomes a hit-test code in a FrameMessage for FormFrameLeftClick, whose default
 * processing arms a move, arms a button, starts a resize or opens the system menu. Moves and
 * resizes are asked of the window system first and otherwise follow the mouse by hand, measured
 * from the press position and the geometry at the press. Title-bar buttons act on a release over
 * the button whose press armed them. State requests wait, through an event filter on the window
 * handle, for the window manager's answer and then run their continuation queued.
 */
#include "platform/widgets/FramedWindow.h"

#include "platform/accessibility/AccessibleFactory.h"
#include "platform/widgets/FrameTexts.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/KeyboardMoveSize.h"
#include "platform/widgets/TitleBar.h"
#include "platform/widgets/TitleBarButton.h"
#include "platform/widgets/WindowManager.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Corners reach this far along the borders, so they are easy to hit.
constexpr int CornerReach = 16;

// Maps a border's hit-test code to the edges a resize moves; the caption, the buttons and any
// other code give no edges, which defaultFrameProcessing reads as no resize.
Qt::Edges edgesOf(int hitTest)
{
    switch (hitTest) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

// Opposite corners share a diagonal shape: top-left and bottom-right both get SizeFDiagCursor. Any
// code that is not a border gets the arrow.
Qt::CursorShape cursorFor(int hitTest)
{
    switch (hitTest) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

namespace {

// Drawn without the window system's frame, a window would be exposed as a bare pane: it is
// exposed as a window with its caption. A frame made into a child widget stays a pane.
QAccessibleInterface *createAccessible(QObject *object)
{
    if (auto *window = qobject_cast<FramedWindow *>(object); window && window->isWindow())
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

FramedWindow::FramedWindow(QWidget *parent)
    // On X11 only a dialog's owner is told to the window manager (WM_TRANSIENT_FOR).
    : QWidget(parent, (parent ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint)
    , m_titleBar(new TitleBar(this))
    , m_clientArea(new QWidget(this))
    , m_layout(new QVBoxLayout(this))
    , m_keyboardMoveSize(new KeyboardMoveSize(this))
{
    // Before the window's fields are made, so that they get the program's interfaces.
    AccessibleFactory::add(staticMetaObject, &createAccessible);
    // Tracking lets mouseMoveEvent set the resize cursor while no button is held.
    setMouseTracking(true);
    m_clientArea->setObjectName(QStringLiteral("clientArea"));
    // The margins leave a BorderWidth strip free on every side; hitTestAt treats that strip as the
    // border, and paintEvent fills it.
    m_layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    m_layout->setSpacing(0);
    // The title bar sits at index 0 and the client area last, with stretch 1; setMenuBar inserts a
    // menu bar at index 1, between them.
    m_layout->addWidget(m_titleBar);
    m_layout->addWidget(m_clientArea, 1);
    // Until the window gets an icon of its own it shows the application's.
    m_titleBar->setIcon(windowIcon());

    connect(m_titleBar, &TitleBar::captionPressed, this, &FramedWindow::captionPressed);
    connect(m_titleBar, &TitleBar::captionDragged, this, &FramedWindow::captionDragged);
    // A release ends a manual drag and disarms a move that never started, so the next drag of the
    // caption needs a new press.
    connect(m_titleBar, &TitleBar::captionReleased, this, [this] {
        m_drag.active = false;
        m_moveArmed = false;
    });
    connect(m_titleBar, &TitleBar::captionRightPressed, this, &FramedWindow::showSystemMenuAt);
    // Each button reports its press as a frame press with its own hit-test code, and a release
    // over itself to buttonReleased, which acts only if that press armed it.
    for (TitleBarButton *button : {m_titleBar->iconButton(), m_titleBar->minimiseButton(),
                                   m_titleBar->maximiseButton(), m_titleBar->closeButton()}) {
        connect(button, &TitleBarButton::pressedAt, this, &FramedWindow::framePressAt);
        connect(button, &TitleBarButton::releasedInside, this, &FramedWindow::buttonReleased);
    }
    connect(m_titleBar->iconButton(), &TitleBarButton::rightPressedAt, this,
            [this](int, QPoint globalPos) { showSystemMenuAt(globalPos); });

    // Alt+F4 is a plain close of this window, with or without a window manager.
    auto *closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    // Alt+Space opens the system menu at the icon, where a window manager doesn't take the
    // key for a menu of its own first.
    auto *menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const TitleBarButton *icon = m_titleBar->iconButton();
        showSystemMenuAt(icon->mapToGlobal(icon->rect().bottomLeft()));
    });
}

// The old menu bar loses the filter and its place in the layout; nullptr only removes it. The new
// one is reparented before it is inserted, and its presses are filtered into frame presses.
void FramedWindow::setMenuBar(QMenuBar *menuBar)
{
    if (m_menuBar) {
        m_menuBar->removeEventFilter(this);
        m_layout->removeWidget(m_menuBar);
    }
    m_menuBar = menuBar;
    if (!m_menuBar)
        return;
    m_menuBar->setParent(this);
    m_layout->insertWidget(1, m_menuBar);
    m_menuBar->installEventFilter(this);
}

// For example, with BorderWidth 4, a title bar whose minimum height is 24 and no menu bar, a
// client of 400×300 makes the window 408×332.
void FramedWindow::setClientSize(int width, int height)
{
    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    resize(width + 2 * BorderWidth,
           height + 2 * BorderWidth + m_titleBar->minimumHeight() + menuHeight);
}

// The press is taken at the pointer's present position.
bool FramedWindow::framePress(int hitTest)
{
    return framePressAt(hitTest, QCursor::pos());
}

// Resets the per-press state before the form sees the message, so a press the form consumes leaves
// nothing armed. The double-click flag holds for this press only. The result says whether
// defaultFrameProcessing ran; the menu bar's filter uses it.
bool FramedWindow::framePressAt(int hitTest, QPoint globalPos)
{
    m_pressGlobalPos = globalPos;
    m_passedOn = false;
    m_armedButton = 0;
    m_moveArmed = false;
    FrameMessage message {hitTest, 0};
    FormFrameLeftClick(message);
    m_doubleClick = false;
    return m_passedOn;
}

// The flag has to be set before the press is processed, since defaultFrameProcessing reads it to
// choose between maximising and arming a move.
void FramedWindow::captionPressed(QPoint globalPos, bool doubleClick)
{
    m_doubleClick = doubleClick;
    framePressAt(HTCAPTION, globalPos);
}

// Once a drag runs, each move goes to it. Otherwise a move needs an armed caption press and enough
// travel from the press: with a start-drag distance of 10, moving 6 right and 3 down (Manhattan
// length 9) does nothing.
void FramedWindow::captionDragged(QPoint globalPos)
{
    if (m_drag.active) {
        dragTo(globalPos);
        return;
    }
    if (!m_moveArmed
        || (globalPos - m_pressGlobalPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed first, so the move is started only once per press.
    m_moveArmed = false;
    // Without a window manager (and offscreen) the window system cannot move the window for
    // us; then the window follows the mouse itself.
    if (!windowHandle() || !windowHandle()->startSystemMove()) {
        startManualDrag({});
        dragTo(globalPos);
    }
}

// Only the minimised and maximised bits count; others in state are dropped. A waiting request is
// cleared first, so its continuation never runs. When there is nothing to wait for, the state is
// set and then() runs at once, before this returns.
void FramedWindow::requestWindowState(Qt::WindowStates state, std::function<void()> then)
{
    constexpr Qt::WindowStates kinds = Qt::WindowMinimized | Qt::WindowMaximized;
    state &= kinds;
    m_stateRequest = {};
    if ((windowState() & kinds) == state || !windowHandle() || !windowManagerRuns()) {
        setWindowState((windowState() & ~kinds) | state);
        then();
        return;
    }
    // The window manager's answer reaches the window as a state change of its own.
    windowHandle()->installEventFilter(this);
    // The geometry at the time of asking is what a maximise's answer is compared with.
    m_stateRequest = {true, state, windowHandle()->geometry(), false, std::move(then)};
    setWindowState((windowState() & ~kinds) | state);
}

// A state change that is not the state asked for is ignored. For a maximise, the state alone is
// not enough: a window at 100,100 sized 800×600 finishes when the state arrives with a different
// geometry, or with one that already fills the screen's available area; otherwise a later Move or
// Resize that changes the geometry finishes it.
void FramedWindow::stateAnswered(QEvent *event)
{
    StateRequest &request = m_stateRequest;
    if (!request.waiting)
        return;
    const QWindow *window = windowHandle();
    if (event->type() == QEvent::WindowStateChange) {
        constexpr Qt::WindowStates kinds = Qt::WindowMinimized | Qt::WindowMaximized;
        if ((window->windowStates() & kinds) != request.state)
            return;
        request.answered = true;
        // A maximised window's place and size may come after the state; they have come when
        // the window moved, or when it filled the available area already.
        const bool placed = !(request.state & Qt::WindowMaximized)
            || window->geometry() != request.geometryAsked
            || (window->screen() && window->geometry() == window->screen()->availableGeometry());
        if (placed)
            finishStateRequest();
    } else if (request.answered && window->geometry() != request.geometryAsked) {
        finishStateRequest();
    }
}

// The request is cleared before then() is scheduled, so then() may start a new request; queued, it
// runs after the present event has updated the widget.
void FramedWindow::finishStateRequest()
{
    std::function<void()> then = std::move(m_stateRequest.then);
    m_stateRequest = {};
    // The window's own view of its geometry and state follows the window system's event that
    // brought the answer; the next step reads it.
    QMetaObject::invokeMethod(
        this, [then = std::move(then)] { then(); }, Qt::QueuedConnection);
}

// With no override, every press goes to the default processing and counts as passed on.
void FramedWindow::FormFrameLeftClick(FrameMessage &message)
{
    defaultFrameProcessing(message);
}

// Marks the press as passed on, which framePressAt returns. A caption double-click toggles
// maximisation; a single press on a window that is not maximised only arms a move, which
// captionDragged starts once the mouse moves. HTMENU and unknown codes give no edges and change
// nothing here.
void FramedWindow::defaultFrameProcessing(FrameMessage &message)
{
    m_passedOn = true;
    message.result = 0;
    switch (message.hitTest) {
    case HTCAPTION:
        if (m_doubleClick)
            toggleMaximised();
        else if (!isMaximized())
            m_moveArmed = true;
        break;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
        m_armedButton = message.hitTest;
        break;
    case HTSYSMENU: {
        const TitleBarButton *icon = m_titleBar->iconButton();
        showSystemMenuAt(icon->mapToGlobal(icon->rect().bottomLeft()));
        break;
    }
    default:
        if (const Qt::Edges edges = edgesOf(message.hitTest); edges && !isMaximized()) {
            if (!windowHandle() || !windowHandle()->startSystemResize(edges))
                startManualDrag(edges);
        }
        // The menu bar's press goes on to the menu bar itself.
        break;
    }
}

// Acts only on a release over the button the last press armed: a press on close released over
// minimise does nothing. Disarmed before acting, so one press acts once.
void FramedWindow::buttonReleased(int hitTest)
{
    if (hitTest != m_armedButton)
        return;
    m_armedButton = 0;
    switch (hitTest) {
    case HTMINBUTTON:
        showMinimized();
        break;
    case HTMAXBUTTON:
        toggleMaximised();
        break;
    case HTCLOSE:
        close();
        break;
    default:
        break;
    }
}

void FramedWindow::toggleMaximised()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// Clearing only the minimised bit brings a maximised window back maximised.
void FramedWindow::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// Built on the first call and reused after that.
QMenu *FramedWindow::systemMenu()
{
    if (m_systemMenu)
        return m_systemMenu;
    m_systemMenu = new QMenu(this);
    m_systemMenu->setAccessibleName(FrameTexts::systemMenu());
    QAction *restore
        = m_systemMenu->addAction(FrameTexts::restoreItem(), this, &QWidget::showNormal);
    // Chosen from the menu, a move or a size goes on by keyboard: the menu closes first, so
    // that the keys come to the move, not to the menu.
    QAction *moveAction = m_systemMenu->addAction(FrameTexts::moveItem(), this, [this] {
        QMetaObject::invokeMethod(
            m_keyboardMoveSize,
            [this] { m_keyboardMoveSize->start(KeyboardMoveSize::Operation::Move); },
            Qt::QueuedConnection);
    });
    QAction *size = m_systemMenu->addAction(FrameTexts::sizeItem(), this, [this] {
        QMetaObject::invokeMethod(
            m_keyboardMoveSize,
            [this] { m_keyboardMoveSize->start(KeyboardMoveSize::Operation::Size); },
            Qt::QueuedConnection);
    });
    QAction *minimise
        = m_systemMenu->addAction(FrameTexts::minimiseItem(), this, &QWidget::showMinimized);
    QAction *maximise
        = m_systemMenu->addAction(FrameTexts::maximiseItem(), this, &QWidget::showMaximized);
    m_systemMenu->addSeparator();
    QAction *closeAction = m_systemMenu->addAction(FrameTexts::closeItem(), this, &QWidget::close);
    // Shown beside the item; the window itself binds the key.
    closeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    closeAction->setShortcutContext(Qt::WidgetShortcut);
    // The items follow the state just before each showing: in a normal window restore is off, and
    // move also needs KeyboardMoveSize::canMove().
    connect(m_systemMenu, &QMenu::aboutToShow, this,
            [this, restore, moveAction, size, minimise, maximise] {
                const bool normal = !isMaximized() && !isMinimized();
                restore->setEnabled(!normal);
                moveAction->setEnabled(normal && KeyboardMoveSize::canMove());
                size->setEnabled(normal);
                minimise->setEnabled(!isMinimized());
                maximise->setEnabled(!isMaximized());
            });
    return m_systemMenu;
}

void FramedWindow::showSystemMenuAt(QPoint globalPos)
{
    systemMenu()->popup(globalPos);
}

// Keeps the title bar in step with the window's title, icon, maximised state and activation; a
// state or activation change drops any held title-bar button.
void FramedWindow::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        m_titleBar->setCaption(windowTitle());
        break;
    case QEvent::WindowIconChange:
        m_titleBar->setIcon(windowIcon());
        break;
    case QEvent::WindowStateChange:
        m_titleBar->setMaximised(isMaximized());
        m_titleBar->releaseButtons();
        break;
    case QEvent::ActivationChange:
        m_titleBar->setActive(isActiveWindow());
        // A box that takes the pointer takes the activation too.
        m_titleBar->releaseButtons();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// A window that is shown or hidden starts with no title-bar button held.
void FramedWindow::showEvent(QShowEvent *event)
{
    m_titleBar->releaseButtons();
    QWidget::showEvent(event);
}

void FramedWindow::hideEvent(QHideEvent *event)
{
    m_titleBar->releaseButtons();
    QWidget::hideEvent(event);
}

// The border strips are this fill, since the layout's margins keep the children out of them.
void FramedWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Dark));
    // drawRect on the full rect would reach one pixel past the right and bottom, so the outline is
    // shrunk by one to stay inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// In an 800×600 window, (2,300) is on the left border only and gives HTLEFT; (10,2) is on the top
// and within CornerReach of the left, so HTTOPLEFT, as is (2,10); (300,300) gives 0. A point on
// both top and bottom counts as top.
int FramedWindow::hitTestAt(QPoint pos) const
{
    const bool onLeft = pos.x() < BorderWidth;
    const bool onRight = pos.x() >= width() - BorderWidth;
    const bool onTop = pos.y() < BorderWidth;
    const bool onBottom = pos.y() >= height() - BorderWidth;
    if (!onLeft && !onRight && !onTop && !onBottom)
        return 0;
    const bool left = onLeft || ((onTop || onBottom) && pos.x() < CornerReach);
    const bool right = onRight || ((onTop || onBottom) && pos.x() >= width() - CornerReach);
    const bool top = onTop || ((onLeft || onRight) && pos.y() < CornerReach);
    const bool bottom = onBottom || ((onLeft || onRight) && pos.y() >= height() - CornerReach);
    if (top)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
}

// A press on the border is taken here; buttons other than the left are accepted and dropped.
void FramedWindow::mousePressEvent(QMouseEvent *event)
{
    const int hitTest = hitTestAt(event->position().toPoint());
    if (hitTest == 0) {
        // A press inside that no control took.
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton)
        framePressAt(hitTest, event->globalPosition().toPoint());
}

void FramedWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag.active) {
        dragTo(event->globalPosition().toPoint());
        return;
    }
    // A maximised window shows no resize cursor, as defaultFrameProcessing starts no resize then.
    const int hitTest = isMaximized() ? 0 : hitTestAt(event->position().toPoint());
    if (hitTest == 0)
        unsetCursor();
    else
        setCursor(cursorFor(hitTest));
    QWidget::mouseMoveEvent(event);
}

void FramedWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends a manual drag, whichever button it was.
    m_drag.active = false;
    QWidget::mouseReleaseEvent(event);
}

bool FramedWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only spontaneous events from the window handle feed a waiting state request, and they go on
    // to the window unchanged.
    if (watched == windowHandle() && event->spontaneous()
        && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Move
            || event->type() == QEvent::Resize)) {
        stateAnswered(event);
        return false;
    }
    // The menu bar's left press is offered as HTMENU; it reaches the menu bar only when passed on.
    if (watched == m_menuBar && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press the form consumed never reaches the menu bar.
        if (mouse->button() == Qt::LeftButton)
            return !framePressAt(HTMENU, mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

// Later moves are measured from the press and the geometry at this moment, not from the previous
// move.
void FramedWindow::startManualDrag(Qt::Edges edges)
{
    m_drag = {true, edges, m_pressGlobalPos, geometry()};
}

// Without edges the window moves. Otherwise each dragged edge follows the delta but stops at the
// minimum size: left 100, right 499, a minimum width of 200 and the left edge dragged by +300 give
// min(400, 300) = 300, so a width of 200.
void FramedWindow::dragTo(QPoint globalPos)
{
    if (!m_drag.active)
        return;
    const QPoint delta = globalPos - m_drag.startGlobalPos;
    if (!m_drag.edges) {
        move(m_drag.startGeometry.topLeft() + delta);
        return;
    }
    QRect target = m_drag.startGeometry;
    const QSize minimum = minimumSize().expandedTo(minimumSizeHint());
    if (m_drag.edges & Qt::LeftEdge)
        target.setLeft(qMin(target.left() + delta.x(), target.right() + 1 - minimum.width()));
    if (m_drag.edges & Qt::RightEdge)
        target.setRight(qMax(target.right() + delta.x(), target.left() - 1 + minimum.width()));
    if (m_drag.edges & Qt::TopEdge)
        target.setTop(qMin(target.top() + delta.y(), target.bottom() + 1 - minimum.height()));
    if (m_drag.edges & Qt::BottomEdge)
        target.setBottom(qMax(target.bottom() + delta.y(), target.top() - 1 + minimum.height()));
    setGeometry(target);
}
