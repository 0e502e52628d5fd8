/*
 * Checks that HandlerGuard turns an exception thrown by a handler into one error box, shown
 * through ScriptedDialogs, and that the exception never escapes. The data-driven test runs a
 * handler that records its steps, then compares run's result, the steps done before any throw, and
 * whether the expected box was the one shown. The second test wraps a throwing lambda as a
 * button's clicked slot and clicks it. Expectations are set on ScriptedDialogs before the guarded
 * code runs, and verify() is checked last.
 */
#include "platform/files/PlatformError.h"
#include "platform/widgets/HandlerGuard.h"
#include "tests/support/ScriptedDialogs.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

using Handler = std::function<void(QStringList &steps)>;
// Registered so a handler can be stored in a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Handler)

class TestHandlerGuard : public QObject
{
    Q_OBJECT

private slots:
    void failureEndsInTheErrorBox_data();
    void failureEndsInTheErrorBox();
    void wrappedHandlerNeverThrowsIntoTheEventLoop();
};

void TestHandlerGuard::failureEndsInTheErrorBox_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QString>("errorBox");
    QTest::addColumn<QStringList>("stepsDone");

    QTest::newRow("no failure → no box, every step")
        << Handler([](QStringList &s) { s << u"list"_s << u"memo"_s; }) << QString()
        << QStringList {u"list"_s, u"memo"_s};
    QTest::newRow("file failure midway → its message, steps before it stay done")
        << Handler([](QStringList &s) {
               s << u"list"_s;
               throw PlatformError(u"ファイル memo\\a は開けません。"_s);
               // Never reached: the row checks that the throw stops the handler and keeps the step
               // recorded before it.
               s << u"memo"_s;
           })
        << u"ファイル memo\\a は開けません。"_s << QStringList {u"list"_s};
    QTest::newRow("other failure → its text")
        << Handler([](QStringList &) { throw std::runtime_error("out of range"); })
        << u"out of range"_s << QStringList {};
}

void TestHandlerGuard::failureEndsInTheErrorBox()
{
    QFETCH(Handler, handler);
    QFETCH(QString, errorBox);
    QFETCH(QStringList, stepsDone);

    ScriptedDialogs dialogs;
    // A null errorBox marks the row with no failure, so no box is expected at all.
    if (!errorBox.isNull())
        dialogs.expect(ScriptedDialogs::Kind::Error, errorBox);
    QStringList steps;

    const bool completed = HandlerGuard(dialogs).run([&] { handler(steps); });

    // run is expected to report true exactly for the rows where no error box appears.
    QCOMPARE(completed, errorBox.isNull());
    QCOMPARE(steps, stepsDone);
    QVERIFY(dialogs.verify());
}

void TestHandlerGuard::wrappedHandlerNeverThrowsIntoTheEventLoop()
{
    ScriptedDialogs dialogs;
    dialogs.expect(ScriptedDialogs::Kind::Error, u"書き込めません"_s);
    QPushButton button;
    int runs = 0;
    // The wrapped lambda is the slot, so its throw would happen inside the clicked emission during
    // mouseClick; runs being 1 and the met expectation show it ran once and was caught.
    QObject::connect(&button, &QPushButton::clicked, &button, HandlerGuard(dialogs).wrap([&runs] {
        ++runs;
        throw PlatformError(u"書き込めません"_s);
    }));

    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(runs, 1);
    QVERIFY(dialogs.verify());
}

// Generates main, which creates the application the widgets need.
QTEST_MAIN(TestHandlerGuard)
#include "tst_handlerguard.moc"
