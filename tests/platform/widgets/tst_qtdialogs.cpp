/*
 * Tests the real QtDialogs boxes and file dialogs. Each test arms a zero-delay single-shot timer
 * and then makes a blocking QtDialogs call. The timer fires inside the dialog's own modal event
 * loop, finds the dialog as the active modal widget, records what it shows and answers it with a
 * key, accept() or reject(). Once the dialog closes, the blocking call returns and the checks run.
 * The box tests are data-driven: each row carries a ShowBox lambda that opens one kind of box. The
 * file type test and the file dialog layout test check the Japanese texts that QtJapaneseTexts
 * installs while it is alive.
 */
#include "platform/widgets/QtDialogs.h"

#include "platform/widgets/QtJapaneseTexts.h"

#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

using ShowBox = std::function<DialogButton(QtDialogs &, QWidget *owner)>;
// Registers the lambda type so that QTest data columns can hold and fetch it.
Q_DECLARE_METATYPE(ShowBox)

namespace {

// What the box looked like while it was open.
struct Seen
{
    QString caption;
    QString text;
    // Set only when a label named "icon" is found; the test compares icon only when the row
    // expects one.
    bool hasIcon = false;
    QImage icon;
    QStringList buttons;
    QString defaultButton;
    Qt::WindowModality modality = Qt::NonModal;
    // Frame geometry includes the window decorations, so this is the width the title bar has to
    // fit in.
    int width = 0;
    // As a screen reader sees the box: its role and name, and the texts inside it.
    QAccessible::Role role = QAccessible::NoRole;
    QString accessibleName;
    QStringList accessibleTexts;
};

// Collects, while the box is still open, everything the checks need: window properties, the
// accessible tree, the labels named "text" and "icon", and the push buttons. The labels are found
// by object name, so a box without such children leaves text empty and hasIcon false.
Seen inspect(QWidget *box)
{
    Seen seen;
    seen.caption = box->windowTitle();
    seen.modality = box->windowModality();
    seen.width = box->frameGeometry().width();
    // queryAccessibleInterface can return null; role, name and texts then keep their NoRole and
    // empty defaults, and the AlertMessage check fails.
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box)) {
        seen.role = accessible->role();
        seen.accessibleName = accessible->text(QAccessible::Name);
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface *child = accessible->child(i);
            // Only static text children count, so button names do not show up among the texts a
            // screen reader reads.
            if (child->role() == QAccessible::StaticText)
                seen.accessibleTexts.append(child->text(QAccessible::Name));
        }
    }
    if (auto *text = box->findChild<QLabel *>(u"text"_s))
        seen.text = text->text();
    if (auto *icon = box->findChild<QLabel *>(u"icon"_s)) {
        seen.hasIcon = true;
        seen.icon = icon->pixmap().toImage();
    }
    QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
    // findChildren returns the buttons in creation order. Sorting by x gives the left-to-right
    // order on screen, which is what the expected button lists describe.
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    for (QPushButton *button : buttons) {
        seen.buttons.append(button->text());
        // If several buttons were marked default, the rightmost would win; the test expects it to
        // be the first one.
        if (button->isDefault())
            seen.defaultButton = button->text();
    }
    return seen;
}

// Renders the style's standard icon at the message box icon size, so that it can be compared pixel
// for pixel with the pixmap the box's icon label holds.
QImage standardIcon(QStyle::StandardPixmap icon)
{
    QStyle *style = QApplication::style();
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize);
    return style->standardIcon(icon).pixmap(size, size).toImage();
}

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void boxesShowAndAnswer_data();
    void boxesShowAndAnswer();
    void keysPressTheFocusedButton_data();
    void keysPressTheFocusedButton();
    void saveDialogFiltersTextFiles();
    void fileTypesInJapanese_data();
    void fileTypesInJapanese();
    void fileDialogShowsItsTextsWhole();
};

// One row per box flavour: the lambda that opens it, the expected caption, icon, button texts left
// to right, and modality, then the key pressed and the answer that key must produce.
void TestQtDialogs::boxesShowAndAnswer_data()
{
    QTest::addColumn<ShowBox>("show");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon"); // a QStyle::StandardPixmap, or -1 for none
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<Qt::WindowModality>("modality");
    QTest::addColumn<int>("key");
    QTest::addColumn<DialogButton>("answer");

    const QStringList yesCancel {u"はい(&Y)"_s, u"キャンセル"_s};
    const QStringList yesNo {u"はい(&Y)"_s, u"いいえ(&N)"_s};

    QTest::newRow("confirmation, Yes+Cancel, Esc → Cancel")
        << ShowBox([](QtDialogs &d, QWidget *) {
               return d.messageDlg(u"終了します"_s, DialogType::Confirmation, ButtonSet::YesCancel);
           })
        << u"確認"_s << int(QStyle::SP_MessageBoxInformation) << yesCancel << Qt::ApplicationModal
        << int(Qt::Key_Escape) << DialogButton::Cancel;
    // Esc on a Yes+No box answers Cancel, not No, although no Cancel button is shown.
    QTest::newRow("warning, Yes+No, Esc → Cancel") << ShowBox([](QtDialogs &d, QWidget *) {
        return d.messageDlg(u"終了します"_s, DialogType::Warning, ButtonSet::YesNo);
    }) << u"警告"_s << int(QStyle::SP_MessageBoxWarning)
                                                   << yesNo << Qt::ApplicationModal
                                                   << int(Qt::Key_Escape) << DialogButton::Cancel;
    QTest::newRow("warning, Yes+No, Enter → Yes, the default")
        << ShowBox([](QtDialogs &d, QWidget *) {
               return d.messageDlg(u"終了します"_s, DialogType::Warning, ButtonSet::YesNo);
           })
        << u"警告"_s << int(QStyle::SP_MessageBoxWarning) << yesNo << Qt::ApplicationModal
        << int(Qt::Key_Return) << DialogButton::Yes;
    QTest::newRow("information, OK, Enter → OK") << ShowBox([](QtDialogs &d, QWidget *) {
        return d.messageDlg(u"終了します"_s, DialogType::Information, ButtonSet::Ok);
    }) << u"情報"_s << int(QStyle::SP_MessageBoxInformation)
                                                 << QStringList {u"OK"_s} << Qt::ApplicationModal
                                                 << int(Qt::Key_Return) << DialogButton::Ok;
    // showMessage and showError return nothing, so their lambdas return Ok themselves. The key
    // only closes the box, and the row's answer is always Ok.
    QTest::newRow("information box: no icon, OK, Esc closes")
        << ShowBox([](QtDialogs &d, QWidget *) {
               d.showMessage(u"終了します"_s);
               return DialogButton::Ok;
           })
        << u"Pennroy"_s << -1 << QStringList {u"OK"_s} << Qt::ApplicationModal
        << int(Qt::Key_Escape) << DialogButton::Ok;
    QTest::newRow("error box: error icon, OK") << ShowBox([](QtDialogs &d, QWidget *) {
        d.showError(u"終了します"_s);
        return DialogButton::Ok;
    }) << u"Pennroy"_s << int(QStyle::SP_MessageBoxCritical)
                                               << QStringList {u"OK"_s} << Qt::ApplicationModal
                                               << int(Qt::Key_Return) << DialogButton::Ok;
    // The system box is the only flavour given an owner. It must be window-modal, blocking that
    // owner only, and show no icon.
    QTest::newRow("system box, Yes+No, no icon, blocks its owner, Enter → Yes")
        << ShowBox([](QtDialogs &d, QWidget *owner) {
               return d.messageBox(owner, u"終了します"_s, SystemButtons::YesNo);
           })
        << u"確認"_s << -1 << QStringList {u"はい(&Y)"_s, u"いいえ(&N)"_s} << Qt::WindowModal
        << int(Qt::Key_Return) << DialogButton::Yes;
    QTest::newRow("system box, OK") << ShowBox([](QtDialogs &d, QWidget *owner) {
        return d.messageBox(owner, u"終了します"_s, SystemButtons::Ok);
    }) << u"確認"_s << -1 << QStringList {u"OK"_s}
                                    << Qt::WindowModal << int(Qt::Key_Return) << DialogButton::Ok;
}

void TestQtDialogs::boxesShowAndAnswer()
{
    QFETCH(ShowBox, show);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(Qt::WindowModality, modality);
    QFETCH(int, key);
    QFETCH(DialogButton, answer);

    // The owner is shown and exposed before any box opens, so that a window-modal box has a
    // visible parent to block.
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Seen seen;
    bool boxFound = false;
    // Look at the box once it runs, then close it with the key; checks come afterwards so
    // that a failing check never leaves a modal box open.
    QTimer::singleShot(0, this, [&] {
        // The timer was queued before show() blocks, so it runs inside the box's nested event
        // loop; by then the box is the active modal widget.
        QWidget *box = QApplication::activeModalWidget();
        boxFound = box != nullptr;
        if (!box)
            return;
        seen = inspect(box);
        QTest::keyClick(box, Qt::Key(key));
    });
    QtDialogs dialogs;

    // Blocks until the key sent by the timer closes the box.
    const DialogButton result = show(dialogs, &owner);

    // False means the timer found no modal widget and the key was never sent; the rest of the
    // checks would be meaningless.
    QVERIFY(boxFound);
    QCOMPARE(result, answer);
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.text, u"終了します"_s);
    QCOMPARE(seen.buttons, buttons);
    // The default button, the one Enter answers, must be the leftmost button.
    QCOMPARE(seen.defaultButton, buttons.constFirst());
    QCOMPARE(seen.modality, modality);
    // An alert, which a screen reader reads in full when it opens: its caption and text.
    QCOMPARE(seen.role, QAccessible::AlertMessage);
    QCOMPARE(seen.accessibleName, caption);
    QVERIFY2(seen.accessibleTexts.contains(u"終了します"_s),
             qPrintable(seen.accessibleTexts.join(u'|')));
    // Rows with icon -1 expect no icon label; the others expect exactly the style's standard
    // pixmap.
    QCOMPARE(seen.hasIcon, icon >= 0);
    if (icon >= 0)
        QCOMPARE(seen.icon, standardIcon(QStyle::StandardPixmap(icon)));
    // A window manager's title bar shows the caption, in bold, beside an icon and three
    // buttons of some 24 pixels each; a narrower box cuts it.
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Example: a caption 80 px wide in bold needs a box at least 80 + 96 = 176 px wide, counted
    // with its frame.
    QVERIFY2(seen.width >= QFontMetrics(bold).horizontalAdvance(caption) + 4 * 24,
             qPrintable(u"%1 px"_s.arg(seen.width)));
}

// Builds rows for every box, every activation key and every button. Return, Enter and Space must
// press whichever button has the focus. Two-button boxes give 3 × 2 + 1 = 7 rows each and
// one-button boxes 3 × 1 + 1 = 4, so 29 rows in all.
void TestQtDialogs::keysPressTheFocusedButton_data()
{
    QTest::addColumn<ShowBox>("show");
    QTest::addColumn<int>("tabs"); // Tab presses after opening; -1: no button has the focus
    QTest::addColumn<int>("key");
    QTest::addColumn<DialogButton>("answer");

    const ShowBox yesCancel = [](QtDialogs &d, QWidget *) {
        return d.messageDlg(u"終了します"_s, DialogType::Confirmation, ButtonSet::YesCancel);
    };
    const ShowBox yesNo = [](QtDialogs &d, QWidget *) {
        return d.messageDlg(u"メモリストから削除しますか？"_s, DialogType::Warning,
                            ButtonSet::YesNo);
    };
    const ShowBox ok = [](QtDialogs &d, QWidget *) {
        return d.messageDlg(u"情報"_s, DialogType::Information, ButtonSet::Ok);
    };
    const ShowBox systemYesNo = [](QtDialogs &d, QWidget *owner) {
        return d.messageBox(owner, u"終了しますか？"_s, SystemButtons::YesNo);
    };
    const ShowBox systemOk = [](QtDialogs &d, QWidget *owner) {
        return d.messageBox(owner, u"確認"_s, SystemButtons::Ok);
    };
    const struct
    {
        const char *name;
        ShowBox show;
        QList<DialogButton> buttons;
    } boxes[] = {
        {"Yes+Cancel", yesCancel, {DialogButton::Yes, DialogButton::Cancel}},
        {"Yes+No", yesNo, {DialogButton::Yes, DialogButton::No}},
        {"OK", ok, {DialogButton::Ok}},
        {"system Yes+No", systemYesNo, {DialogButton::Yes, DialogButton::No}},
        {"system OK", systemOk, {DialogButton::Ok}},
    };
    // The tab count doubles as the index of the expected button: Yes+No with 1 Tab and Space
    // answers No.
    for (const auto &box : boxes) {
        for (const auto &[keyName, key] :
             {std::pair {"Return", Qt::Key_Return}, std::pair {"Enter", Qt::Key_Enter},
              std::pair {"Space", Qt::Key_Space}}) {
            // Opened, the first button has the focus; each Tab moves it one button on.
            for (int tabs = 0; tabs < box.buttons.size(); ++tabs)
                QTest::addRow("%s, %d Tab, %s", box.name, tabs, keyName)
                    << box.show << tabs << int(key) << box.buttons.at(tabs);
        }
        // With the focus on no button, Return answers with the default button, the first.
        QTest::addRow("%s, no button focused, Return", box.name)
            << box.show << -1 << int(Qt::Key_Return) << box.buttons.constFirst();
    }
}

// Moves the focus with Tab presses inside the open box, notes which button holds it, then sends
// the activation key to the focused widget and checks the answer.
void TestQtDialogs::keysPressTheFocusedButton()
{
    QFETCH(ShowBox, show);
    QFETCH(int, tabs);
    QFETCH(int, key);
    QFETCH(DialogButton, answer);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    bool boxFound = false;
    QString focusedBeforeKey;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        boxFound = box != nullptr;
        if (!box)
            return;
        // For the no-focus rows the focus is cleared, so the key goes to the box itself and only
        // the default-button handling can answer.
        if (tabs < 0 && box->focusWidget())
            box->focusWidget()->clearFocus();
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Tab);
        // Records the focused button's text just before the key. An empty string means no push
        // button had the focus.
        if (auto *button = qobject_cast<QPushButton *>(box->focusWidget()))
            focusedBeforeKey = button->text();
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key(key));
        // A key that answered nothing leaves the box open: close it so the test goes on.
        QTimer::singleShot(100, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
    });
    QtDialogs dialogs;

    const DialogButton result = show(dialogs, &owner);

    // Proves that the focus setup worked before the answer is judged. Without it, a right answer
    // could come from the default button instead of the focus.
    QVERIFY(boxFound);
    if (tabs < 0)
        QVERIFY2(focusedBeforeKey.isEmpty(), qPrintable(focusedBeforeKey));
    else
        QVERIFY(!focusedBeforeKey.isEmpty());
    QCOMPARE(result, answer);
}

// Opens the save dialog, reads its filter and options, then accepts a file name typed without a
// suffix. The returned name must carry the .txt default suffix.
void TestQtDialogs::saveDialogFiltersTextFiles()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    QStringList filters;
    QString suffix;
    // Both flags start true, so if the timer finds no QFileDialog the negated checks below fail
    // instead of passing by default.
    bool confirmsOverwrite = true;
    bool native = true;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        // Selects a name with no suffix. The returned file name can only end in .txt if the dialog
        // appends its default suffix.
        dialog->selectFile(dir.filePath(u"メモ"_s));
        // accept is a slot, so it is called through the meta-object. The queued timer already runs
        // inside the dialog's loop, so a direct call is enough.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtDialogs dialogs;
    // The initial path names a file in the temporary directory; only the returned name is checked,
    // not what the dialog showed first.
    const std::optional<QString> fileName = dialogs.executeSaveDialog(dir.filePath(u"元"_s));

    QCOMPARE(filters, QStringList {u"テキストファイル（*.txt) (*.txt)"_s});
    QCOMPARE(suffix, u"txt"_s);
    QVERIFY(!confirmsOverwrite);
    QVERIFY(!native);
    QVERIFY(fileName);
    // Example: "メモ" accepted with default suffix "txt" in dir gives dir/メモ.txt.
    QCOMPARE(*fileName, dir.filePath(u"メモ.txt"_s));
}

// Each row names an entry to create and the English type text it must no longer show.
void TestQtDialogs::fileTypesInJapanese_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("english");

    QTest::newRow("folder") << u"フォルダ"_s << u"Folder"_s;
    QTest::newRow("text file") << u"メモ.txt"_s << u"plain text document"_s;
}

void TestQtDialogs::fileTypesInJapanese()
{
    QFETCH(QString, entry);
    QFETCH(QString, english);

    // The Japanese texts are built in place and live until the reset below, so the type is read
    // while they are installed.
    std::optional<QtJapaneseTexts> japanese(std::in_place);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath(entry);
    // A name with a dot becomes an empty file and one without becomes a directory, so the icon
    // provider reports a file type or a folder type.
    if (entry.contains(u'.')) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkdir(path));
    }

    // The Type column of the file dialogs' detail view.
    const QString type = QAbstractFileIconProvider().type(QFileInfo(path));

    // The texts are torn down as soon as the type string has been read; only that string is
    // checked.
    japanese.reset();
    QVERIFY(!type.isEmpty());
    // Rejects the plain English name; the check below also rejects any other text with ASCII
    // letters.
    QVERIFY2(type != english, qPrintable(type));
    // Japanese script, no Latin letters.
    QVERIFY2(std::none_of(type.cbegin(), type.cend(),
                          [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }),
             qPrintable(type));
}

// Opens the open-file dialog on a folder holding a subfolder and a long-named text file. It checks
// that no column of the detail view and no sidebar entry is narrower than its content, then
// rejects the dialog.
void TestQtDialogs::fileDialogShowsItsTextsWhole()
{
    const QtJapaneseTexts japanese;
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    // Two entries, one with a long Japanese name, so that the name, size, type and date columns
    // all have content to fit.
    QVERIFY(QDir(dir.path()).mkdir(u"フォルダ"_s));
    QFile file(dir.filePath(u"とても長い名前のテキストファイル.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Collects the indexes of the columns whose section is narrower than their size hint; an empty
    // list means every column shows its text whole.
    QList<int> cut;
    bool sidebarCut = true;
    bool inspected = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
        auto *sidebar = dialog->findChild<QListView *>(u"sidebar"_s);
        // Both entries of the folder listed.
        if (QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; })) {
            // Gives the view a moment to resize its sections after the rows arrive, before the
            // widths are measured.
            QTest::qWait(50);
            for (int column = 0; column < view->header()->count(); ++column) {
                // The cast reaches the public declaration of sizeHintForColumn in
                // QAbstractItemView. The call still dispatches to the tree view's own
                // implementation.
                if (view->header()->sectionSize(column)
                    < static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column))
                    cut.append(column);
            }
            // A sidebar viewport narrower than its widest entry's hint means the place names are
            // cut.
            sidebarCut = sidebar->viewport()->width() < sidebar->sizeHintForColumn(0);
            inspected = true;
        }
        // Rejecting makes executeOpenDialog return an empty optional, which the caller checks.
        dialog->reject();
    });
    QtDialogs dialogs;
    QVERIFY(!dialogs.executeOpenDialog(dir.filePath(u"x.txt"_s)));

    // Stays false if the two rows never appeared within qWaitFor's timeout, so a dialog that lists
    // nothing cannot pass.
    QVERIFY(inspected);
    QCOMPARE(cut, QList<int>());
    QVERIFY(!sidebarCut);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
