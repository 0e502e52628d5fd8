/*
 * Tests FramedWindow, a window that draws its own frame, title bar and system menu. A left press
 * on a frame part reaches the overridable FormFrameLeftClick with a hit-test code, and only if the
 * handler calls defaultFrameProcessing do minimise, maximise, close, the system menu, moving or
 * resizing follow. Rows give where to press as Target functions, evaluated against the shown
 * window, and the expected effect as Outcome predicates. Other slots check the client area size,
 * the title bar's caption, button names and active colours, the Alt+F4 and Alt+Space keys, and
 * moving and sizing through the system menu by keyboard.
 */
#include "platform/widgets/FramedWindow.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/KeyboardMoveSize.h"
#include "platform/widgets/TitleBar.h"
#include "platform/widgets/TitleBarButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// Where a press lands: the widget that gets it and the point in it.
using Target = std::function<std::pair<QWidget *, QPoint>(FramedWindow &)>;
// Registers the function types so QTest columns can hold them; a row cannot know the geometry
// before the window exists, so it carries a function instead.
Q_DECLARE_METATYPE(Target)
using Outcome = std::function<bool(FramedWindow &)>;
Q_DECLARE_METATYPE(Outcome)

namespace {

// A form that records every frame press and either consumes it or passes it on.
class RecordingWindow : public FramedWindow
{
public:
    // Hit-test codes of every frame press, in arrival order.
    QList<int> hitTests;
    // When true, each press goes on to defaultFrameProcessing; when false, the form consumes it.
    bool passOn = false;

protected:
    void FormFrameLeftClick(FrameMessage &message) override
    {
        hitTests.append(message.hitTest);
        if (passOn)
            defaultFrameProcessing(message);
    }
};

// Presses the centre of whichever widget the function picks from the window.
Target centreOf(std::function<QWidget *(FramedWindow &)> widget)
{
    return [=](FramedWindow &w) {
        QWidget *target = widget(w);
        return std::pair {target, target->rect().center()};
    };
}

Target windowPoint(double x, double y)
{
    // Never (0, 0): QTest takes a null point for the widget's centre.
    return [=](FramedWindow &w) {
        // x and y are fractions of the window, 0 for the left or top pixel and 1 for the right or
        // bottom one; on a 302-pixel-wide window x = 1 gives 301, and x = 0 gives 1 rather than 0.
        return std::pair<QWidget *, QPoint> {
            &w, QPoint(qMax(1, int(x * (w.width() - 1))), qMax(1, int(y * (w.height() - 1))))};
    };
}

// The middle of the title bar widget, in its own coordinates.
Target caption()
{
    return [](FramedWindow &w) {
        TitleBar *bar = w.titleBar();
        return std::pair<QWidget *, QPoint> {bar, QPoint(bar->width() / 2, bar->height() / 2)};
    };
}

// Shared set-up for the RecordingWindow slots; the menu bar is needed by the HTMENU row and the
// activeAction check.
void showWithMenu(RecordingWindow &window)
{
    auto *menuBar = new QMenuBar;
    menuBar->addMenu(u"ファイル(&F)"_s)->addAction(u"終了"_s);
    window.setMenuBar(menuBar);
    window.setWindowTitle(u"Pennroy"_s);
    window.setClientSize(300, 200);
    window.move(100, 100);
    window.show();
}

} // namespace

class TestFramedWindow : public QObject
{
    Q_OBJECT

private slots:
    void leftPressReachesTheFormWithItsHitTest_data();
    void leftPressReachesTheFormWithItsHitTest();
    void pressPassedOnGetsTheUsualBehaviour_data();
    void pressPassedOnGetsTheUsualBehaviour();
    void dragMovesOrResizesWithoutAWindowManager_data();
    void dragMovesOrResizesWithoutAWindowManager();
    void clientAreaIsExactlyTheSizeAsked_data();
    void clientAreaIsExactlyTheSizeAsked();
    void captionDoubleClickMaximisesAndRestoresWhenPassedOn_data();
    void captionDoubleClickMaximisesAndRestoresWhenPassedOn();
    void titleBarShowsTheWindowTitleAndNamesItsButtons();
    void activeTitleBarStandsOutInTheSelectionColours();
    void altF4ClosesTheWindow();
    void altSpaceOpensTheSystemMenuAtTheIcon();
    void windowMenuMovesAndSizesByKeyboard_data();
    void windowMenuMovesAndSizesByKeyboard();
};

void TestFramedWindow::leftPressReachesTheFormWithItsHitTest_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QList<int>>("hitTests");

    // Each row expects exactly one hit-test code per click, and the client area none.
    QTest::newRow("caption → HTCAPTION") << caption() << QList<int> {HTCAPTION};
    QTest::newRow("icon → HTSYSMENU")
        << centreOf([](FramedWindow &w) { return w.titleBar()->iconButton(); })
        << QList<int> {HTSYSMENU};
    QTest::newRow("minimise → HTMINBUTTON")
        << centreOf([](FramedWindow &w) { return w.titleBar()->minimiseButton(); })
        << QList<int> {HTMINBUTTON};
    QTest::newRow("maximise → HTMAXBUTTON")
        << centreOf([](FramedWindow &w) { return w.titleBar()->maximiseButton(); })
        << QList<int> {HTMAXBUTTON};
    QTest::newRow("close → HTCLOSE")
        << centreOf([](FramedWindow &w) { return w.titleBar()->closeButton(); })
        << QList<int> {HTCLOSE};
    QTest::newRow("menu bar → HTMENU")
        << centreOf([](FramedWindow &w) { return w.menuBar(); }) << QList<int> {HTMENU};
    QTest::newRow("left border → HTLEFT") << windowPoint(0, 0.5) << QList<int> {HTLEFT};
    QTest::newRow("right border → HTRIGHT") << windowPoint(1, 0.5) << QList<int> {HTRIGHT};
    QTest::newRow("top border → HTTOP") << windowPoint(0.5, 0) << QList<int> {HTTOP};
    QTest::newRow("bottom border → HTBOTTOM") << windowPoint(0.5, 1) << QList<int> {HTBOTTOM};
    // Corners combine both fractions; (0, 0) becomes (1, 1), still in the corner.
    QTest::newRow("top-left corner → HTTOPLEFT") << windowPoint(0, 0) << QList<int> {HTTOPLEFT};
    QTest::newRow("top-right corner → HTTOPRIGHT") << windowPoint(1, 0) << QList<int> {HTTOPRIGHT};
    QTest::newRow("bottom-left corner → HTBOTTOMLEFT")
        << windowPoint(0, 1) << QList<int> {HTBOTTOMLEFT};
    QTest::newRow("bottom-right corner → HTBOTTOMRIGHT")
        << windowPoint(1, 1) << QList<int> {HTBOTTOMRIGHT};
    QTest::newRow("client area → no frame press")
        << centreOf([](FramedWindow &w) { return w.clientArea(); }) << QList<int> {};
}

void TestFramedWindow::leftPressReachesTheFormWithItsHitTest()
{
    QFETCH(Target, target);
    QFETCH(QList<int>, hitTests);

    RecordingWindow window;
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect geometry = window.geometry();
    // target runs only now, with the window shown and laid out, so the geometry it reads is real.
    const auto [widget, point] = target(window);

    QTest::mouseClick(widget, Qt::LeftButton, {}, point);

    QCOMPARE(window.hitTests, hitTests);
    // Consumed by the form: no move, no state change, no close, no menu.
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowState(), Qt::WindowNoState);
    QCOMPARE(window.geometry(), geometry);
    // The press opened neither the system menu nor a menu bar item.
    QVERIFY(!window.systemMenu()->isVisible());
    QVERIFY(!window.menuBar()->activeAction());
}

void TestFramedWindow::pressPassedOnGetsTheUsualBehaviour_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("minimise button → minimised")
        << centreOf([](FramedWindow &w) { return w.titleBar()->minimiseButton(); })
        << Outcome([](FramedWindow &w) { return w.isMinimized(); });
    QTest::newRow("maximise button → maximised")
        << centreOf([](FramedWindow &w) { return w.titleBar()->maximiseButton(); })
        << Outcome([](FramedWindow &w) { return w.isMaximized(); });
    QTest::newRow("close button → closed")
        << centreOf([](FramedWindow &w) { return w.titleBar()->closeButton(); })
        << Outcome([](FramedWindow &w) { return !w.isVisible(); });
    QTest::newRow("icon → system menu")
        << centreOf([](FramedWindow &w) { return w.titleBar()->iconButton(); })
        << Outcome([](FramedWindow &w) { return w.systemMenu()->isVisible(); });
}

void TestFramedWindow::pressPassedOnGetsTheUsualBehaviour()
{
    QFETCH(Target, target);
    QFETCH(Outcome, outcome);

    RecordingWindow window;
    // passOn lets each press reach defaultFrameProcessing, which gives the usual action.
    window.passOn = true;
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto [widget, point] = target(window);

    QTest::mouseClick(widget, Qt::LeftButton, {}, point);

    QVERIFY(outcome(window));
    // Hides the menu the icon row leaves open; on the other rows it has no effect.
    window.systemMenu()->hide();
}

void TestFramedWindow::dragMovesOrResizesWithoutAWindowManager_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRect>("change"); // added to the geometry's left, top, right, bottom

    // A caption drag by (30, 20) moves all four edges by that much; a right-border drag by (40, 5)
    // moves only the right edge and ignores the vertical part.
    QTest::newRow("caption → moved") << caption() << QPoint(30, 20) << QRect(30, 20, 30, 20);
    QTest::newRow("right border → wider")
        << windowPoint(1, 0.5) << QPoint(40, 5) << QRect(0, 0, 40, 0);
    // Dragging the top-left corner by (-10, -15) moves only the left and top edges.
    QTest::newRow("top-left corner → grown up and left")
        << windowPoint(0, 0) << QPoint(-10, -15) << QRect(-10, -15, 0, 0);
}

void TestFramedWindow::dragMovesOrResizesWithoutAWindowManager()
{
    QFETCH(Target, target);
    QFETCH(QPoint, drag);
    QFETCH(QRect, change);

    RecordingWindow window;
    window.passOn = true;
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();
    const auto [widget, point] = target(window);

    // Press, one move and release on the same widget; the points are in that widget's coordinates.
    QTest::mousePress(widget, Qt::LeftButton, {}, point);
    QTest::mouseMove(widget, point + drag);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point + drag);

    // adjusted adds to left, top, right and bottom, so QRect(0, 0, 40, 0) makes the window 40
    // pixels wider.
    const QRect expected = before.adjusted(change.x(), change.y(), change.width(), change.height());
    QCOMPARE(window.geometry(), expected);
}

// How the platform delivers the two presses of a double-click on the caption.
enum class DoubleClickDelivery {
    PressThenDoubleClick, // X11 under Qt 6: the second press comes as a press and again as a
                          // double-click, with one time stamp
    DoubleClickOnly, // the second press comes only as a double-click
};
// Lets the enum serve as a QTest column.
Q_DECLARE_METATYPE(DoubleClickDelivery)

void TestFramedWindow::captionDoubleClickMaximisesAndRestoresWhenPassedOn_data()
{
    QTest::addColumn<DoubleClickDelivery>("delivery");
    QTest::addColumn<bool>("passOn");
    QTest::addColumn<bool>("maximisedBefore");
    QTest::addColumn<bool>("maximisedAfter");

    // Each delivery is tried three ways: maximise from normal, restore from maximised, and a
    // consumed double-click that changes nothing.
    for (const auto &[delivery, how] :
         {std::pair {DoubleClickDelivery::PressThenDoubleClick, "press and double-click"},
          std::pair {DoubleClickDelivery::DoubleClickOnly, "double-click only"}}) {
        QTest::addRow("%s, passed on: maximised", how) << delivery << true << false << true;
        QTest::addRow("%s, passed on: restored", how) << delivery << true << true << false;
        QTest::addRow("%s, consumed: nothing", how) << delivery << false << false << false;
    }
}

void TestFramedWindow::captionDoubleClickMaximisesAndRestoresWhenPassedOn()
{
    QFETCH(DoubleClickDelivery, delivery);
    QFETCH(bool, passOn);
    QFETCH(bool, maximisedBefore);
    QFETCH(bool, maximisedAfter);

    RecordingWindow window;
    window.passOn = passOn;
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (maximisedBefore) {
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
    }
    const QRect geometry = window.geometry();
    TitleBar *bar = window.titleBar();
    const QPoint point(bar->width() / 2, bar->height() / 2);
    // The same spot in screen coordinates; each event carries both positions.
    const QPoint global = bar->mapToGlobal(point);
    // A fixed start, so every time stamp below is known: the second press comes 150 ms after the
    // first.
    const ulong start = 100000;
    auto send = [&](QEvent::Type type, ulong timestamp) {
        // Release events report no buttons held, while presses and double-clicks report the left
        // button.
        QMouseEvent event(type, point, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        event.setTimestamp(timestamp);
        QApplication::sendEvent(bar, &event);
    };

    send(QEvent::MouseButtonPress, start);
    send(QEvent::MouseButtonRelease, start + 60);
    // Only in the X11-style delivery does a plain press come first, with the double-click's own
    // time stamp.
    if (delivery == DoubleClickDelivery::PressThenDoubleClick)
        send(QEvent::MouseButtonPress, start + 150);
    send(QEvent::MouseButtonDblClick, start + 150);
    send(QEvent::MouseButtonRelease, start + 210);

    // One frame press for each press of the button.
    QCOMPARE(window.hitTests, (QList<int> {HTCAPTION, HTCAPTION}));
    // The platform may apply the state change later, so QTRY polls for it.
    QTRY_COMPARE(window.isMaximized(), maximisedAfter);
    // A consumed double-click must not move or resize the window either.
    if (!passOn)
        QCOMPARE(window.geometry(), geometry);
}

void TestFramedWindow::clientAreaIsExactlyTheSizeAsked_data()
{
    QTest::addColumn<bool>("withMenuBar");
    QTest::newRow("with a menu bar") << true;
    QTest::newRow("without a menu bar") << false;
}

void TestFramedWindow::clientAreaIsExactlyTheSizeAsked()
{
    QFETCH(bool, withMenuBar);

    FramedWindow window;
    if (withMenuBar) {
        auto *menuBar = new QMenuBar;
        menuBar->addMenu(u"ファイル(&F)"_s);
        menuBar->addMenu(u"編集(&E)"_s);
        window.setMenuBar(menuBar);
    }
    // The size asked is for the client area alone; border, title bar and menu bar come on top of
    // it.
    window.setClientSize(730, 491);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.clientArea()->size(), QSize(730, 491));
    const QRect inWindow(window.clientArea()->mapTo(&window, QPoint()),
                         window.clientArea()->size());
    // The client area's bottom-right corner lies exactly BorderWidth in from the window's right
    // and bottom edges; bottomRight ignores the top margin, so it is given as 0.
    QCOMPARE(window.rect()
                 .marginsRemoved(QMargins(FramedWindow::BorderWidth, 0, FramedWindow::BorderWidth,
                                          FramedWindow::BorderWidth))
                 .bottomRight(),
             inWindow.bottomRight());
}

void TestFramedWindow::titleBarShowsTheWindowTitleAndNamesItsButtons()
{
    // Never shown: the title bar takes its caption straight from setWindowTitle.
    FramedWindow window;
    window.setWindowTitle(u"検索"_s);
    TitleBar *bar = window.titleBar();

    QCOMPARE(bar->caption(), u"検索"_s);
    QCOMPARE(bar->minimiseButton()->accessibleName(), u"最小化"_s);
    QCOMPARE(bar->maximiseButton()->accessibleName(), u"最大化"_s);
    QCOMPARE(bar->closeButton()->accessibleName(), u"閉じる"_s);
    QStringList items;
    // Separators are skipped, so only the six labelled items are compared, in menu order.
    for (QAction *action : window.systemMenu()->actions()) {
        if (!action->isSeparator())
            items.append(action->text());
    }
    QCOMPARE(items,
             (QStringList {u"元のサイズに戻す(&R)"_s, u"移動(&M)"_s, u"サイズ変更(&S)"_s,
                           u"最小化(&N)"_s, u"最大化(&X)"_s, u"閉じる(&C)"_s}));
    // The last item, 閉じる, carries Alt+F4 as its shortcut.
    QCOMPARE(window.systemMenu()->actions().constLast()->shortcut(),
             QKeySequence(Qt::ALT | Qt::Key_F4));
}

void TestFramedWindow::activeTitleBarStandsOutInTheSelectionColours()
{
    RecordingWindow window;
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    TitleBar *bar = window.titleBar();
    // A point in the middle, two pixels above the title bar's bottom edge, which the test reads as
    // the bar's background.
    const QPoint empty(bar->width() / 2, bar->height() - 2);
    const QPalette palette = bar->palette();

    const QColor active = bar->grab().toImage().pixelColor(empty);
    // The active bar's background equals the palette's active Highlight colour.
    QCOMPARE(active, palette.color(QPalette::Active, QPalette::Highlight));

    QWidget other;
    other.setGeometry(500, 100, 100, 100);
    other.show();
    // Activating another window makes the FramedWindow inactive.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    const QColor inactive = bar->grab().toImage().pixelColor(empty);
    // Plainly different: in lightness, not only in hue.
    QVERIFY2(qAbs(active.lightness() - inactive.lightness()) > 40,
             qPrintable(active.name() + u" against "_s + inactive.name()));
}

void TestFramedWindow::altF4ClosesTheWindow()
{
    RecordingWindow window;
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Alt+F4 closes the window by keyboard alone, with no frame press recorded.
    QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);

    QVERIFY(!window.isVisible());
    QCOMPARE(window.hitTests, QList<int> {});
}

void TestFramedWindow::altSpaceOpensTheSystemMenuAtTheIcon()
{
    RecordingWindow window;
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Space, Qt::AltModifier);

    QMenu *menu = window.systemMenu();
    QTRY_VERIFY(menu->isVisible());
    const TitleBarButton *icon = window.titleBar()->iconButton();
    // The menu's top-left corner is the icon button's bottom-left corner, in screen coordinates.
    QCOMPARE(menu->pos(), icon->mapToGlobal(icon->rect().bottomLeft()));
    QCOMPARE(window.hitTests, QList<int> {});
    menu->hide();
}

void TestFramedWindow::windowMenuMovesAndSizesByKeyboard_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QRect>("change");

    // Each arrow moves by Step: Right, Right, Down gives (2 × Step, Step), and the typed A must
    // change nothing.
    constexpr int step = KeyboardMoveSize::Step;
    const QList<int> rightRightDownTyped = {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_A};
    // The system menu's items: 移動 is the second, サイズ変更 the third.
    QTest::newRow("移動, Return keeps the place")
        << 1 << (rightRightDownTyped + QList<int> {Qt::Key_Return}) << QRect(2 * step, step, 0, 0);
    QTest::newRow("移動, Esc puts the window back")
        << 1 << (rightRightDownTyped + QList<int> {Qt::Key_Escape}) << QRect();
    // Sizing moves the right and bottom edges: two Rights and a Left make the window one Step
    // wider, Down one Step taller, and Enter confirms like Return.
    QTest::newRow("サイズ変更 moves the right and bottom edges")
        << 2 << (rightRightDownTyped + QList<int> {Qt::Key_Left, Qt::Key_Enter})
        << QRect(0, 0, step, step);
    QTest::newRow("サイズ変更, Esc puts the window back")
        << 2 << (rightRightDownTyped + QList<int> {Qt::Key_Escape}) << QRect();
}

// Without a window manager to take them, the keys move or size the window itself, and none
// reaches the control that has the focus.
void TestFramedWindow::windowMenuMovesAndSizesByKeyboard()
{
    QFETCH(int, item);
    QFETCH(QList<int>, keys);
    QFETCH(QRect, change);

    RecordingWindow window;
    auto *field = new QLineEdit(window.clientArea());
    showWithMenu(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    const QRect before = window.geometry();

    QMenu *menu = window.systemMenu();
    // Opened at a fixed point inside the window; what matters is the triggered item.
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(menu->isVisible());
    // trigger runs the item directly, as choosing it from the menu would.
    menu->actions().at(item)->trigger();
    menu->hide();
    // Runs pending events so the hide and the triggered item take effect before the first key.
    QCoreApplication::processEvents();
    for (const int key : keys)
        QTest::keyClick(window.windowHandle(), Qt::Key(key));

    // change.size() adds to width and height, so QRect(0, 0, step, step) grows both by one Step.
    const QRect expected(before.topLeft() + change.topLeft(), before.size() + change.size());
    QTRY_COMPARE(window.geometry(), expected);
    // The typed A never reached the field.
    QCOMPARE(field->text(), QString());
    // Afterwards the keys reach the field again.
    QTest::keyClick(window.windowHandle(), Qt::Key_B);
    QCOMPARE(field->text(), u"b"_s);
    QCOMPARE(window.geometry(), expected);
}

QTEST_MAIN(TestFramedWindow)
#include "tst_framedwindow.moc"
