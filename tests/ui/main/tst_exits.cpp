#include "platform/widgets/HitTestCodes.h"
#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace CommandFixture;

namespace {

Box systemBox(const QString &text, DialogButton answer)
{
    return {{Kind::SystemBox, u"確認"_s, text, {Yes, No}}, answer, {}};
}
Box listError()
{
    return error(createError(u"<root>/list"_s, accessDenied()));
}

// The ways a person leaves the program.
enum class Way {
    ExitButton,
    ExitMenu,
    CloseButton,
    AltF4,
    SystemMenuClose,
    WindowManagerClose,
    WidgetClose
};

struct WayInfo
{
    Way way;
    const char *name;
};
const QList<WayInfo> ways {{Way::ExitButton, "終了"},
                           {Way::ExitMenu, "menu 終了"},
                           {Way::CloseButton, "close button"},
                           {Way::AltF4, "Alt+F4"},
                           {Way::SystemMenuClose, "system menu's close"},
                           {Way::WindowManagerClose, "task bar's close"},
                           {Way::WidgetClose, "close()"}};

bool isConfirmed(Way way)
{
    return way == Way::ExitButton || way == Way::ExitMenu || way == Way::CloseButton;
}

// The way's own confirmation, for the ways that have one.
QList<Box> confirmationOf(Way way, bool yes)
{
    if (way == Way::CloseButton)
        return {systemBox(u"終了しますか？"_s, yes ? Yes : No)};
    if (isConfirmed(way))
        return {confirmation(u"終了します"_s, yes ? Yes : Cancel)};
    return {};
}

void leave(TForm6 *form, Way way)
{
    switch (way) {
    case Way::ExitButton:
        form->Button3->click();
        break;
    case Way::ExitMenu:
        form->N6->trigger();
        break;
    case Way::CloseButton:
        // Taken by the window, not passed on, and no system menu shown.
        QVERIFY(!form->framePress(HTCLOSE));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        break;
    case Way::AltF4:
        QTest::keyClick(form->RichEdit1, Qt::Key_F4, Qt::AltModifier);
        break;
    case Way::SystemMenuClose:
        for (QAction *action : form->systemMenu()->actions()) {
            if (action->text() == u"閉じる(&C)"_s)
                action->trigger();
        }
        break;
    case Way::WindowManagerClose: {
        // As the window system asks the window to close.
        QCloseEvent close;
        QApplication::sendEvent(form->windowHandle(), &close);
        break;
    }
    case Way::WidgetClose:
        form->close();
        break;
    }
}

// Starts the windows on memos a, b, c (a shown) and sets up the row's memo.
struct Started : StartedOnAbc
{
    QString memoText; // what the editor holds after the edits

    Started(bool listFails, const QString &folderAt, const QString &title, bool changed)
        : StartedOnAbc(false, [&folderAt](const ProgramFolder &folder) {
            if (!folderAt.isEmpty())
                putFolderAt(folder, folderAt);
        })
    {
        // The list file read at start gives way to a folder, so its write fails.
        if (listFails) {
            QFile::remove(folder.listFile());
            QDir().mkpath(folder.listFile());
        }
        form()->Edit1->setText(title);
        memoText = u"body of a"_s;
        if (changed) {
            typeIntoMemo(form()->RichEdit1, edits);
            memoText += edits;
        }
    }
};

// The boxes as the program shows them: the system box is owned by the main window.
QList<ScriptedDialogs::Shown> expectedShown(const QList<Box> &boxes, TForm6 *form)
{
    QList<ScriptedDialogs::Shown> shown = shownOf(boxes);
    for (ScriptedDialogs::Shown &box : shown) {
        if (box.kind == Kind::SystemBox)
            box.owner = form;
    }
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestExits : public QObject
{
    Q_OBJECT

private slots:
    void waysOut_data();
    void waysOut();
    void waysOutWriteTheWindowsOrder_data();
    void waysOutWriteTheWindowsOrder();
    void sessionEnd_data();
    void sessionEnd();
    void sessionEndThatDoesNotComeLeavesLaterEditsAsked();
    void sessionEndShowsNoVersionBox();
};

void TestExits::waysOut_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("listFails"); // a folder stands where the list file goes
    QTest::addColumn<QString>("folderAt"); // a folder stands where this memo file goes
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("written"); // the memo file written, with the editor's text
    QTest::addColumn<QStringList>("list");

    for (const auto &[way, wayName] : ways) {
        const bool confirmed = isConfirmed(way);
        const QList<Box> yes = confirmationOf(way, true);
        // The confirmed ways write the list file, the others leave it as it was.
        const QStringList listOnEnd = confirmed ? abc : unchangedList();
        const auto row = [&](const char *name) {
            return std::ref(QTest::addRow("%s, %s", wayName, name) << way);
        };

        row("memo unchanged: no question")
            << false << u"a"_s << false << QString() << yes << true << QString() << listOnEnd;
        if (confirmed) {
            row("changed, the way out refused: no question, nothing written")
                << true << u"a"_s << false << QString() << confirmationOf(way, false) << false
                << QString() << unchangedList();
        }
        row("changed, Yes: saved as the switch saves, program ends")
            << true << u"a"_s << false << QString() << yes + QList {confirmation(askSave(), Yes)}
            << true << u"a"_s << listOnEnd;
        row("changed, Cancel: changes dropped, program ends")
            << true << u"a"_s << false << QString() << yes + QList {confirmation(askSave(), Cancel)}
            << true << QString() << listOnEnd;
        row("changed, Yes, empty title: the title box, program stays")
            << true << QString() << false << QString()
            << yes + QList {confirmation(askSave(), Yes), info(enterTitle())} << false << QString()
            << unchangedList();
        row("changed, Yes, new title: saved and listed, program ends")
            << true << u"new"_s << false << QString() << yes + QList {confirmation(askSave(), Yes)}
            << true << u"new"_s << abc + QStringList {u"new"_s};
        row("changed, Yes, memo file can't be written: error, program stays")
            << true << u"new"_s << false << u"new"_s
            << yes
                + QList {confirmation(askSave(), Yes),
                         error(createError(u"<memo>/new"_s, accessDenied()))}
            << false << QString() << unchangedList();
        if (confirmed) {
            row("list can't be written, memo unchanged: error, program stays")
                << false << u"a"_s << true << QString() << yes + QList {listError()} << false
                << QString() << unchangedList();
            row("list can't be written, changed, Yes: memo saved, error, program stays")
                << true << u"a"_s << true << QString()
                << yes + QList {confirmation(askSave(), Yes), listError()} << false << u"a"_s
                << unchangedList();
        } else {
            row("list can't be written, changed, Yes: memo saved, list untouched, program ends")
                << true << u"a"_s << true << QString() << QList {confirmation(askSave(), Yes)}
                << true << u"a"_s << unchangedList();
        }
        row("list can't be written, changed, Yes, new title: memo saved, error, program stays")
            << true << u"new"_s << true << QString()
            << yes + QList {confirmation(askSave(), Yes), listError()} << false << u"new"_s
            << unchangedList();
    }
}

void TestExits::waysOut()
{
    QFETCH(Way, way);
    QFETCH(bool, changed);
    QFETCH(QString, title);
    QFETCH(bool, listFails);
    QFETCH(QString, folderAt);
    QFETCH(QList<Box>, boxes);
    QFETCH(bool, ends);
    QFETCH(QString, written);
    QFETCH(QStringList, list);

    Started program(listFails, folderAt, title, changed);
    TForm6 *form = program.form();
    const QMap<QString, QByteArray> before = snapshot(program.folder.path());
    boxes = resolve(boxes, program.folder);
    expect(program.windows.dialogs, boxes);
    QSignalSpy terminated(form, &TForm6::terminated);

    leave(form, way);

    QCOMPARE(program.windows.dialogs.shown(), expectedShown(boxes, form));
    QVERIFY(program.windows.dialogs.verify());
    // The exit command ends the program through the application; the other ways close the
    // main window, which ends it.
    const bool byCommand = way == Way::ExitButton || way == Way::ExitMenu;
    QCOMPARE(terminated.count(), byCommand && ends ? 1 : 0);
    QCOMPARE(form->isVisible(), byCommand || !ends);
    const QString problems
        = fileProblems(before, snapshot(program.folder.path()), written, program.memoText, list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // A way out that goes on asks nothing more when the application then closes the window.
    if (ends && form->isVisible()) {
        QVERIFY(form->close());
        QVERIFY(program.windows.dialogs.verify());
    }
}

void TestExits::waysOutWriteTheWindowsOrder_data()
{
    QTest::addColumn<Way>("way");

    for (const auto &[way, wayName] : ways)
        QTest::addRow("%s", wayName) << way;
}

// The user moves b up (the command writes the list) and another program writes the former
// order back since: a confirmed way out writes the order the window shows, not the one on
// disk; the others leave the list file as it is.
void TestExits::waysOutWriteTheWindowsOrder()
{
    QFETCH(Way, way);

    Started program(false, QString(), u"a"_s, false);
    QVERIFY(program.folder.isValid());
    TForm6 *form = program.form();
    form->ListBox1->setItemIndex(1);
    form->N31->trigger();
    const QStringList moved {u"b"_s, u"a"_s, u"c"_s};
    QCOMPARE(program.folder.read(u"list"_s), listBytes(moved));
    const QByteArray onDisk = "a\r\nb\r\nc\r\n";
    program.folder.write(u"list"_s, onDisk);
    expect(program.windows.dialogs, confirmationOf(way, true));

    leave(form, way);

    QVERIFY(program.windows.dialogs.verify());
    QCOMPARE(program.folder.read(u"list"_s), isConfirmed(way) ? listBytes(moved) : onDisk);
    QCOMPARE(program.folder.memoFiles(), abc);
}

void TestExits::sessionEnd_data()
{
    QTest::addColumn<bool>("mayAsk"); // what the session manager answers
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("listFails");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<bool>("goesOn"); // false: the session is asked to wait
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("list");

    QTest::newRow("memo unchanged: nothing asked, nothing written")
        << true << false << u"a"_s << false << QList<Box>() << true << QString() << unchangedList();
    QTest::newRow("may ask, Yes: saved as the switch saves")
        << true << true << u"a"_s << false << QList {confirmation(askSave(), Yes)} << true << u"a"_s
        << unchangedList();
    QTest::newRow("may ask, Yes, new title: saved and listed")
        << true << true << u"new"_s << false << QList {confirmation(askSave(), Yes)} << true
        << u"new"_s << abc + QStringList {u"new"_s};
    QTest::newRow("may ask, Cancel: changes dropped")
        << true << true << u"a"_s << false << QList {confirmation(askSave(), Cancel)} << true
        << QString() << unchangedList();
    QTest::newRow("may ask, Yes, empty title: the title box, the session waits")
        << true << true << QString() << false
        << QList {confirmation(askSave(), Yes), info(enterTitle())} << false << QString()
        << unchangedList();
    QTest::newRow("may ask, Yes, list can't be written: error, the session waits")
        << true << true << u"new"_s << true << QList {confirmation(askSave(), Yes), listError()}
        << false << u"new"_s << unchangedList();
    QTest::newRow("may not ask: saved under its title without a box")
        << false << true << u"a"_s << false << QList<Box>() << true << u"a"_s << unchangedList();
    QTest::newRow("may not ask, new title: saved and listed without a box")
        << false << true << u"new"_s << false << QList<Box>() << true << u"new"_s
        << abc + QStringList {u"new"_s};
    QTest::newRow("may not ask, empty title: nothing can be saved")
        << false << true << QString() << false << QList<Box>() << true << QString()
        << unchangedList();
    QTest::newRow("may not ask, title no file can take: nothing written")
        << false << true << u"../a"_s << false << QList<Box>() << true << QString()
        << unchangedList();
    QTest::newRow("may not ask, list can't be written: memo saved, no box")
        << false << true << u"new"_s << true << QList<Box>() << true << u"new"_s << unchangedList();
}

void TestExits::sessionEnd()
{
    QFETCH(bool, mayAsk);
    QFETCH(bool, changed);
    QFETCH(QString, title);
    QFETCH(bool, listFails);
    QFETCH(QList<Box>, boxes);
    QFETCH(bool, goesOn);
    QFETCH(QString, written);
    QFETCH(QStringList, list);

    Started program(listFails, QString(), title, changed);
    TForm6 *form = program.form();
    const QMap<QString, QByteArray> before = snapshot(program.folder.path());
    boxes = resolve(boxes, program.folder);
    expect(program.windows.dialogs, boxes);
    int permissionRequests = 0;

    const bool result = form->FormSessionEnd([&] {
        ++permissionRequests;
        return mayAsk;
    });

    QCOMPARE(result, goesOn);
    // The session manager is asked for the user only when there is something to ask.
    QCOMPARE(permissionRequests, changed ? 1 : 0);
    QCOMPARE(program.windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(program.windows.dialogs.verify());
    const QString problems
        = fileProblems(before, snapshot(program.folder.path()), written, program.memoText, list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    if (!goesOn)
        return;

    // The session then closes the window, and nothing more is asked.
    QVERIFY(form->close());
    QVERIFY(program.windows.dialogs.verify());
}

void TestExits::sessionEndShowsNoVersionBox()
{
    // A service's version of memo b arrived; the session ends with nobody to ask, and the
    // save's list write takes the version in: listed, but no box waits for an answer.
    Started program(false, QString(), u"new"_s, true);
    program.folder.write(u"memo/b.sync-conflict-20261218-020119-ABCDEF1"_s, "their b");

    QVERIFY(program.form()->FormSessionEnd([] { return false; }));

    QVERIFY(program.windows.dialogs.shown().isEmpty());
    QCOMPARE(ListFile::read(program.folder.listFile()).entries,
             (QStringList {u"a"_s, u"b"_s, u"b (2026-12-18 02.01.19)"_s, u"c"_s, u"new"_s}));
}

void TestExits::sessionEndThatDoesNotComeLeavesLaterEditsAsked()
{
    Started program(false, QString(), u"a"_s, true);
    TForm6 *form = program.form();
    program.windows.dialogs.expect(Kind::Question, askSave(), Cancel);
    QVERIFY(form->FormSessionEnd([] { return true; }));

    // Another program stopped the log-off; the user goes on writing, then closes.
    typeIntoMemo(form->RichEdit1, u"!"_s);
    program.windows.dialogs.expect(Kind::Question, askSave(), Yes);
    QVERIFY(form->close());

    QVERIFY(program.windows.dialogs.verify());
    QCOMPARE(textOf(program.folder.read(u"memo/a"_s)), editedA + u"!"_s);
}

QTEST_MAIN(TestExits)
#include "tst_exits.moc"
