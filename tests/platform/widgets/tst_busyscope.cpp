/*
 * Exercises BusyScope, the scope held around a long command, together with HandlerGuard and
 * ScriptedDialogs. The rows show a wait cursor appearing only once the setShowAfter delay allows
 * it and keepPainting runs, a nested scope leaving the outer one's cursor in place, windows
 * repainting during keepPainting, and handlers or close requests that arrive mid-command held
 * until the scope has ended and events are processed. cleanup puts the delay back to 200 ms and
 * checks that no override cursor is left.
 */
#include "platform/widgets/BusyScope.h"
#include "platform/widgets/HandlerGuard.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Counts paint events so a test can see that a repaint happened.
class PaintCountingWidget : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Returns the override cursor's shape, or Qt::CustomCursor when none is set, so one QCOMPARE
// covers both cases.
Qt::CursorShape overrideShape()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::CustomCursor;
}

} // namespace

class TestBusyScope : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void busyCursorOnlyOnceLongAndRestoredAtTheEnd();
    void windowsPaintWhileBusy();
    void handlerEnteredWhileBusyRunsAfterTheCommand();
    void closeRequestedWhileBusyIsAnsweredAfterTheCommand();
};

void TestBusyScope::cleanup()
{
    BusyScope::setShowAfter(200ms);
    QVERIFY(!QApplication::overrideCursor());
}

void TestBusyScope::busyCursorOnlyOnceLongAndRestoredAtTheEnd()
{
    {
        BusyScope busy;
        // A delay set after the scope is built still governs the next keepPainting: with an hour,
        // no cursor yet.
        BusyScope::setShowAfter(1h);
        busy.keepPainting();
        QVERIFY(!QApplication::overrideCursor());

        BusyScope::setShowAfter(0ms);
        {
            // A command inside the long one shows nothing of its own.
            BusyScope inner;
            inner.keepPainting();
            QCOMPARE(overrideShape(), Qt::WaitCursor);
        }
        // Leaving the inner scope keeps the wait cursor, since the outer command is still running.
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        busy.keepPainting();
        QCOMPARE(overrideShape(), Qt::WaitCursor);
    }
    QVERIFY(!QApplication::overrideCursor());
    // isActive is false once the last scope is gone.
    QVERIFY(!BusyScope::isActive());
}

void TestBusyScope::windowsPaintWhileBusy()
{
    PaintCountingWidget window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.paints > 0);
    const int before = window.paints;

    BusyScope::setShowAfter(0ms);
    BusyScope busy;
    window.update();
    busy.keepPainting();
    QCOMPARE_GT(window.paints, before);
}

void TestBusyScope::handlerEnteredWhileBusyRunsAfterTheCommand()
{
    ScriptedDialogs dialogs;
    QStringList steps;
    {
        BusyScope busy;
        steps << u"command"_qs;
        // As a button pressed through the accessibility bus while the command lets the
        // windows paint.
        QVERIFY(HandlerGuard(dialogs).run([&] { steps << u"pressed"_qs; }));
        QVERIFY(HandlerGuard(dialogs).run([&] { steps << u"pressed again"_qs; }));
        steps << u"command ends"_qs;
    }
    // Both handlers were queued, not run, so the steps show only the command.
    QCOMPARE(steps, (QStringList {u"command"_qs, u"command ends"_qs}));
    // The queued handlers run when events are next processed, in the order they arrived.
    QCoreApplication::processEvents();
    QCOMPARE(steps,
             (QStringList {u"command"_qs, u"command ends"_qs, u"pressed"_qs, u"pressed again"_qs}));

    // With no command running, a handler runs at once.
    HandlerGuard(dialogs).run([&] { steps << u"at once"_qs; });
    QCOMPARE(steps.last(), u"at once"_qs);
    QVERIFY(dialogs.verify());
}

void TestBusyScope::closeRequestedWhileBusyIsAnsweredAfterTheCommand()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        BusyScope::setShowAfter(0ms);
        BusyScope busy;
        // The close event is posted during the command; keepPainting processes events, yet the
        // window stays open.
        QCoreApplication::postEvent(&window, new QCloseEvent);
        busy.keepPainting();
        QVERIFY(window.isVisible());
    }
    // QTRY waits for the held close request to be handled once the scope has ended.
    QTRY_VERIFY(!window.isVisible());
}

QTEST_MAIN(TestBusyScope)
#include "tst_busyscope.moc"
