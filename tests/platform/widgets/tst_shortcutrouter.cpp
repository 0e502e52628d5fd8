/*
 * Tests ShortcutRouter, which takes the menu's application-wide actions and decides who gets
 * Ctrl+C, Ctrl+V and Ctrl+X. The menu command must win over a focused line edit in either
 * top-level window, and keys the menu does not own stay with the field. A modal box keeps its own
 * keys and the menu stays blocked, and while an input-method composition is open the menu keys
 * reach the field instead. TwoWindows builds the scene, KeyPresses counts key presses that reach a
 * field, and sendComposition plays the input method's events.
 */
#include "platform/widgets/ShortcutRouter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The main window with its menu (Ctrl+C, Ctrl+V, Ctrl+X) and a title field, and a second
// top-level window with a field and no menu, as the search window has.
struct TwoWindows
{
    // Members are built in declaration order, so each window exists before the widgets parented to
    // it.
    QWidget main;
    QMenuBar *menuBar = new QMenuBar(&main);
    QLineEdit *mainField = new QLineEdit(&main);
    QWidget second;
    QLineEdit *secondField = new QLineEdit(&second);
    QList<QAction *> actions;
    // Declared last, so the router is destroyed first, before the windows and actions it was
    // given.
    std::unique_ptr<ShortcutRouter> router;

    TwoWindows()
    {
        auto *layout = new QVBoxLayout(&main);
        layout->setMenuBar(menuBar);
        layout->addWidget(mainField);
        QMenu *edit = menuBar->addMenu(u"編集(&E)"_s);
        for (const QKeySequence &key :
             {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_V),
              QKeySequence(Qt::CTRL | Qt::Key_X)}) {
            QAction *action = edit->addAction(key.toString());
            action->setShortcut(key);
            // ApplicationShortcut lets the keys fire from the second window too, which has no menu
            // of its own.
            action->setShortcutContext(Qt::ApplicationShortcut);
            actions.append(action);
        }
        // The router is built only after all three actions exist, from the list in C, V, X order.
        router = std::make_unique<ShortcutRouter>(actions);
        for (QLineEdit *field : {mainField, secondField}) {
            field->setText(u"title"_s);
            // Both fields start fully selected, so a copy, cut or paste that reached a field would
            // change the clipboard or the text.
            field->selectAll();
        }
        main.show();
        second.show();
    }
};

// Counts the presses of one key that reach a control.
class KeyPresses : public QObject
{
public:
    // Installs itself as an event filter on the target; the target must not outlive this object
    // while events still arrive.
    KeyPresses(QObject *target, Qt::Key key)
        : m_key(key)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++count;
        // Returning false only observes: the key press still goes on to the field.
        return false;
    }

private:
    Qt::Key m_key;
};

// A non-empty preedit opens or updates a composition. An empty preedit with a commit string ends
// it by inserting that text, and with neither it cancels.
void sendComposition(QWidget *field, const QString &preedit, const QString &commit = {})
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(field, &event);
}

} // namespace

class TestShortcutRouter : public QObject
{
    Q_OBJECT

private slots:
    void menuShortcutsBeatTheFocusedField_data();
    void menuShortcutsBeatTheFocusedField();
    void modalBoxKeepsItsKeysAndBlocksTheMenu();
    void openCompositionHoldsTheMenuKeysBack_data();
    void openCompositionHoldsTheMenuKeysBack();
};

// firedAction indexes the actions in C, V, X order, and -1 expects none to fire. fieldAfter is the
// text the field must still hold.
void TestShortcutRouter::menuShortcutsBeatTheFocusedField_data()
{
    QTest::addColumn<bool>("inSecondWindow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("firedAction"); // index into the menu's actions, -1 for none
    QTest::addColumn<QString>("fieldAfter");

    QTest::newRow("Ctrl+C in the main window's field → command, no copy")
        << false << int(Qt::Key_C) << 0 << u"title"_s;
    QTest::newRow("Ctrl+V in the main window's field → command, no paste")
        << false << int(Qt::Key_V) << 1 << u"title"_s;
    QTest::newRow("Ctrl+C in the second window's field → command, no copy")
        << true << int(Qt::Key_C) << 0 << u"title"_s;
    QTest::newRow("Ctrl+X in the second window's field → command, no cut")
        << true << int(Qt::Key_X) << 2 << u"title"_s;
    // Ctrl+A only selects; with the text already selected, the field's text and the clipboard stay
    // the same.
    QTest::newRow("Ctrl+A is no menu key → the field selects all")
        << true << int(Qt::Key_A) << -1 << u"title"_s;
}

void TestShortcutRouter::menuShortcutsBeatTheFocusedField()
{
    QFETCH(bool, inSecondWindow);
    QFETCH(int, key);
    QFETCH(int, firedAction);
    QFETCH(QString, fieldAfter);

    TwoWindows windows;
    QLineEdit *field = inSecondWindow ? windows.secondField : windows.mainField;
    field->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    // A known clipboard text shows whether the field copied or cut. After Ctrl+C it would still be
    // "clipboard" only if nothing was copied.
    QApplication::clipboard()->setText(u"clipboard"_s);
    // QSignalSpy is a QObject and cannot be copied, so the spies are held through shared pointers
    // in the list.
    QList<std::shared_ptr<QSignalSpy>> fired;
    for (QAction *action : windows.actions)
        fired.append(std::make_shared<QSignalSpy>(action, &QAction::triggered));

    QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);

    for (int i = 0; i < fired.size(); ++i)
        QCOMPARE(fired.at(i)->size(), i == firedAction ? 1 : 0);
    QCOMPARE(field->text(), fieldAfter);
    // The field's own copy, cut or paste never ran: the clipboard and the text are unchanged.
    QCOMPARE(QApplication::clipboard()->text(), u"clipboard"_s);
}

// Checks two modal cases. A window-modal box on the main window still blocks the menu command from
// the second window. An application-modal box keeps Ctrl+C for its own field.
void TestShortcutRouter::modalBoxKeepsItsKeysAndBlocksTheMenu()
{
    TwoWindows windows;
    QSignalSpy copied(windows.actions.at(0), &QAction::triggered);
    QApplication::clipboard()->setText(u"clipboard"_s);

    // A box that blocks the main window only: the second window's field gets nothing.
    QDialog windowModal(&windows.main);
    windowModal.setWindowModality(Qt::WindowModal);
    windowModal.show();
    windows.second.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&windows.second));
    windows.secondField->setFocus();
    QTest::keyClick(windows.secondField, Qt::Key_C, Qt::ControlModifier);
    // Neither the menu command nor the field's own copy ran while the window-modal box was open.
    QCOMPARE(copied.size(), 0);
    QCOMPARE(QApplication::clipboard()->text(), u"clipboard"_s);
    // Hidden before the next part, so only the application-modal box is open there.
    windowModal.hide();

    // An application-modal box: its own field copies as usual.
    QDialog box;
    auto *boxField = new QLineEdit(u"file name"_s, &box);
    box.setModal(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    boxField->setFocus();
    boxField->selectAll();
    // The box's own field copies its selection, so the clipboard now holds "file name", while the
    // menu action still does not fire.
    QTest::keyClick(boxField, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copied.size(), 0);
    QCOMPARE(QApplication::clipboard()->text(), u"file name"_s);
}

using CompositionEnd = std::function<void(TwoWindows &, QLineEdit *)>;
// Lets a data column carry the lambda that ends the open composition.
Q_DECLARE_METATYPE(CompositionEnd)

void TestShortcutRouter::openCompositionHoldsTheMenuKeysBack_data()
{
    QTest::addColumn<bool>("inSecondWindow");
    QTest::addColumn<CompositionEnd>("end");

    // Committing sends an empty preedit with a commit string, so the composed text lands in the
    // field.
    const CompositionEnd commit
        = [](TwoWindows &, QLineEdit *field) { sendComposition(field, QString(), u"日本語"_s); };
    const CompositionEnd cancel
        = [](TwoWindows &, QLineEdit *field) { sendComposition(field, QString()); };
    // Moves the focus to a new field in the same window and back. The test requires that losing
    // the focus counts as the end of the composition.
    const CompositionEnd focusElsewhere = [](TwoWindows &, QLineEdit *field) {
        auto *other = new QLineEdit(field->parentWidget());
        other->show();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
    };
    QTest::newRow("main window, committed") << false << commit;
    QTest::newRow("second window, committed") << true << commit;
    QTest::newRow("main window, cancelled") << false << cancel;
    QTest::newRow("second window, focus moved away and back") << true << focusElsewhere;
}

// Opens a composition in a field, checks that Ctrl+X goes to the field and not to the cut command,
// then ends the composition and checks that the command fires again.
void TestShortcutRouter::openCompositionHoldsTheMenuKeysBack()
{
    QFETCH(bool, inSecondWindow);
    QFETCH(CompositionEnd, end);

    TwoWindows windows;
    QLineEdit *field = inSecondWindow ? windows.secondField : windows.mainField;
    field->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    // Deselecting leaves nothing to cut, so the Ctrl+X that reaches the field during composition
    // does not change the text.
    field->deselect();
    QSignalSpy cut(windows.actions.at(2), &QAction::triggered);
    // Counts the Ctrl+X presses that reach the field, to tell "held back from the menu" apart from
    // "swallowed".
    KeyPresses presses(field, Qt::Key_X);

    // The input method passes Ctrl+X on unhandled while the composition is open: the field
    // gets it, the menu's command does not.
    sendComposition(field, u"にほんご"_s);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(cut.size(), 0);
    QCOMPARE(presses.count, 1);

    end(windows, field);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    // After the composition ends, one Ctrl+X fires the cut command exactly once.
    QCOMPARE(cut.size(), 1);
}

QTEST_MAIN(TestShortcutRouter)
#include "tst_shortcutrouter.moc"
