// A huge memo's load, save and export run long: while they run, the windows show the busy
// cursor and are kept painted, and what comes in then waits for the command's end.

#include "platform/richedit/RichEdit.h"
#include "platform/widgets/BusyScope.h"
#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace CommandFixture;
using namespace std::chrono_literals;

class TestBusyCommands : public QObject
{
    Q_OBJECT

private slots:
    void busyWhileRunning_data();
    void busyWhileRunning();
};

void TestBusyCommands::busyWhileRunning_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("load of the memo picked") << Command::Switch;
    QTest::newRow("save under a new title") << Command::Save;
    QTest::newRow("export as text") << Command::Export;
}

// Every command is shown busy from its start here; a call posted before the command runs
// while the command lets the windows paint, and finds the busy cursor on.
void TestBusyCommands::busyWhileRunning()
{
    QFETCH(Command, command);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, {u"a"_s, u"b"_s});
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    if (command == Command::Save) {
        form->Edit1->setText(u"c"_s);
        expect(windows.dialogs, {info(savingAs(u"c"_s))});
    } else if (command == Command::Export) {
        expect(windows.dialogs,
               resolve(QList {saveDialog(u"a.txt"_s, u"<root>/out.txt"_s), info(exported()),
                              warning(askRemove(), DialogButton::No)},
                       folder));
    }
    BusyScope::setShowAfter(0ms);
    const auto restore = qScopeGuard([] { BusyScope::setShowAfter(200ms); });
    int calls = 0;
    bool busyCursor = false;
    QTimer::singleShot(0, form, [&] {
        ++calls;
        busyCursor = BusyScope::isActive() && QApplication::overrideCursor()
            && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });

    run(form, command);
    const bool busyAfter = QApplication::overrideCursor() != nullptr;

    QCOMPARE(calls, 1);
    QVERIFY(busyCursor);
    QVERIFY(!busyAfter);
    QVERIFY(windows.dialogs.verify());
}

QTEST_MAIN(TestBusyCommands)
#include "tst_busycommands.moc"
