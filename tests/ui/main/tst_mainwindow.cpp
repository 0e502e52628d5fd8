/*
 * Qt Test suite for the main window, where every slot builds a fresh Program, starts its windows
 * and checks one aspect: layout, focus, menus, shortcuts, list picks or frame presses. Commands go
 * through runCommand, which looks up an Effect in effects() by command name, runs its arrange,
 * fires the command through a Trigger (button click, menu trigger, forwarding handler or key),
 * runs its check, and then compares the scripted boxes and the folder's list and memo files.
 * menuRows() ties each menu item's object name to its caption, shortcut and command, and
 * everyMenuItemHasARow keeps that table and the real menus in step. Each data-driven slot pairs a
 * _data function with its test as QTest expects.
 */
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/ListBox.h"
#include "tests/support/EditorSizes.h"
#include "tests/support/ProgramWindows.h"
#include "tests/ui/main/CommandTexts.h"
#include "ui/drafts/DroppedDraftsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using Kind = ScriptedDialogs::Kind;

// How a command is reached: a click, a menu choice, a key.
using Trigger = std::function<void(ProgramWindows &)>;
// Registers these types with the meta-type system, which QTest::addColumn and QFETCH need for
// listPicks' column of ScriptedDialogs::Shown lists.
Q_DECLARE_METATYPE(DialogButton)
Q_DECLARE_METATYPE(ScriptedDialogs::Shown)

namespace {

// The list file holds one title per line, each ended by CRLF, in list order; this is the baseline
// that every Effect's listAfter defaults to and that framePresses expects still on disk.
const QByteArray twoTitles = "alpha\r\nbeta\r\n";
const QByteArray alphaBody = "one two";
const QByteArray betaBody = "second";

// A program folder with two memos; after start() the first one is shown.
struct Program
{
    // windows is built from folder, so folder must be declared first: members are initialised in
    // declaration order.
    ProgramFolder folder;
    ProgramWindows windows {folder};

    // The constructor only writes files and does not start the windows, so a test can still change
    // a file (listPicks rewrites the list) before calling start().
    Program()
    {
        // The list is written first, then one memo file per listed title.
        folder.write(u"list"_s, twoTitles);
        folder.write(u"memo/alpha"_s, alphaBody);
        folder.write(u"memo/beta"_s, betaBody);
    }
    // Only meaningful after windows.start(); before that nothing is shown.
    TForm6 *main() const { return windows.main(); }
};

// A new order that is not on disk: the user moves beta up (the command writes the list), and
// another program writes the former order back since. Only a way out's list write puts the
// user's order on disk again.
void moveBetaUpNotOnDisk(const Program &program)
{
    // Index 1 is beta; N31Click is the up command, which swaps it with alpha and writes the list
    // at once, as the next comparison shows.
    program.main()->ListBox1->setItemIndex(1);
    program.main()->N31Click();
    QCOMPARE(program.folder.read(u"list"_s), QByteArray("beta\r\nalpha\r\n"));
    // Restoring the former order makes the disk differ from the window's order, so a later list
    // write would be visible as the beta-first order coming back.
    program.folder.write(u"list"_s, twoTitles);
}

// Maps the object names used in controls_data to the form's members; built once on first call.
QWidget *controlNamed(TForm6 *window, const QString &name)
{
    static const QHash<QString, std::function<QWidget *(TForm6 *)>> controls = {
        {u"Label1"_s, [](TForm6 *w) { return w->Label1; }},
        {u"Edit1"_s, [](TForm6 *w) { return w->Edit1; }},
        {u"RichEdit1"_s, [](TForm6 *w) { return w->RichEdit1; }},
        {u"ListBox1"_s, [](TForm6 *w) { return w->ListBox1; }},
        {u"Button1"_s, [](TForm6 *w) { return w->Button1; }},
        {u"Button2"_s, [](TForm6 *w) { return w->Button2; }},
        {u"Button3"_s, [](TForm6 *w) { return w->Button3; }},
        {u"Button4"_s, [](TForm6 *w) { return w->Button4; }},
        {u"Button5"_s, [](TForm6 *w) { return w->Button5; }},
        {u"Button6"_s, [](TForm6 *w) { return w->Button6; }},
        {u"Button7"_s, [](TForm6 *w) { return w->Button7; }},
        {u"Button8"_s, [](TForm6 *w) { return w->Button8; }},
        {u"Button9"_s, [](TForm6 *w) { return w->Button9; }},
    };
    // An unknown name yields an empty std::function, and calling it throws std::bad_function_call,
    // so only the names in the table may be passed.
    return controls.value(name)(window);
}

// The global clipboard's plain text, read by the cut and copy effects after the command runs.
QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Two separate undo steps: "x" at the end, then "y" at the start.
void editTwice(RichEdit *editor)
{
    // The cursor is separate from the editor's own cursor, so the editor's selection is left alone
    // while the text becomes "yone twox".
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"x"_s);
    cursor.movePosition(QTextCursor::Start);
    // After this second insert a single undo removes only the "y" and gives "one twox"; two undos
    // return to "one two", and one redo then gives "one twox" again, which are the texts the undo
    // and redo checks expect.
    cursor.insertText(u"y"_s);
}

// What each command shows or changes when it runs once on the two-memo program, the memo
// "alpha" ("one two") shown and unchanged. arrange sets up the state and scripts the boxes
// before the command runs; check looks at what it did.
struct Effect
{
    // Runs after start() and before the trigger: it prepares the editor or clipboard and scripts
    // the boxes the command should show, with their answers.
    std::function<void(ProgramWindows &)> arrange;
    // Runs right after the trigger; QCOMPARE inside it returns only from the lambda, which is why
    // runCommand checks currentTestFailed afterwards.
    std::function<void(ProgramWindows &)> check;
    // The program folder afterwards: most commands write nothing in these states.
    QByteArray listAfter = twoTitles;
    // Memo file names as folder.memoFiles() reports them; only "delete" overrides both this and
    // listAfter.
    QStringList memosAfter {u"alpha"_s, u"beta"_s};
};

// An Effect that only scripts one box and its answer; its check is empty because runCommand's
// dialogs.verify() already fails on a box missing, extra or different.
Effect answered(Kind kind, const QString &text, DialogButton answer)
{
    return {[=](ProgramWindows &w) { w.dialogs.expect(kind, text, answer); },
            [](ProgramWindows &) {}};
}

// Nothing is arranged, so the command works on whatever selection start() left; the check wants
// sizesOf() to report exactly one size, equal to points, and no selection afterwards.
Effect sizeCommand(int points)
{
    return {[](ProgramWindows &) {},
            [=](ProgramWindows &w) {
                QCOMPARE(sizesOf(w.main()->RichEdit1), QList<qreal> {qreal(points)});
                QCOMPARE(w.main()->RichEdit1->selLength(), 0);
            }};
}

// Built once and shared by controls, menuItems and shortcuts; every command name used in
// menuRows() and controls_data must be a key here.
const QHash<QString, Effect> &effects()
{
    static const QHash<QString, Effect> table = {
        {u"new memo"_s,
         {[](ProgramWindows &) {},
          [](ProgramWindows &w) {
              // New memo clears both title and body and leaves the folder as it was, since
              // listAfter and memosAfter keep their defaults.
              QCOMPARE(w.main()->Edit1->text(), QString());
              QCOMPARE(w.main()->RichEdit1->text(), QString());
          }}},
        {u"save"_s,
         {[](ProgramWindows &w) {
              // An information box, then a question answered No, so nothing is saved and the
              // folder must stay unchanged.
              w.dialogs.expect(Kind::Information, savingAs(u"alpha"_s));
              w.dialogs.expect(Kind::Question, askOverwriteTitle(), DialogButton::No);
          },
          [](ProgramWindows &) {}}},
        {u"overwrite"_s, answered(Kind::Question, askOverwrite(), DialogButton::No)},
        {u"import"_s,
         {[](ProgramWindows &w) { w.dialogs.expectOpen(QString()); }, [](ProgramWindows &) {}}},
        // Carried out, so that the item is seen to delete the shown memo.
        {u"delete"_s,
         {[](ProgramWindows &w) {
              // Answered Yes: the list drops alpha and is written as "beta\r\n", and only the beta
              // memo file remains.
              w.dialogs.expect(Kind::Question, askDelete(u"alpha"_s), DialogButton::Yes);
          },
          [](ProgramWindows &w) {
              QCOMPARE(w.main()->ListBox1->entries(), QStringList {u"beta"_s});
          },
          "beta\r\n",
          {u"beta"_s}}},
        {u"exit"_s, answered(Kind::Question, u"終了します"_s, DialogButton::Cancel)},
        {u"undo"_s,
         {[](ProgramWindows &w) { editTwice(w.main()->RichEdit1); },
          [](ProgramWindows &w) { QCOMPARE(w.main()->RichEdit1->text(), u"one twox"_s); }}},
        {u"redo"_s,
         {[](ProgramWindows &w) {
              // Text goes "one two" → "yone twox" → (undo) "one twox" → (undo) "one two"; the redo
              // command should bring back "one twox".
              editTwice(w.main()->RichEdit1);
              w.main()->RichEdit1->undo();
              w.main()->RichEdit1->undo();
          },
          [](ProgramWindows &w) { QCOMPARE(w.main()->RichEdit1->text(), u"one twox"_s); }}},
        {u"8pt"_s, sizeCommand(8)},
        {u"9pt"_s, sizeCommand(9)},
        {u"10pt"_s, sizeCommand(10)},
        {u"11pt"_s, sizeCommand(11)},
        {u"12pt"_s, sizeCommand(12)},
        {u"cut"_s,
         {[](ProgramWindows &w) {
              // Selects "one" (offsets 0 to 3); cutting leaves " two" and puts "one" on the
              // clipboard.
              w.main()->RichEdit1->setSelStart(0);
              w.main()->RichEdit1->setSelLength(3);
          },
          [](ProgramWindows &w) {
              QCOMPARE(w.main()->RichEdit1->text(), u" two"_s);
              QCOMPARE(clipboardText(), u"one"_s);
          }}},
        {u"paste"_s,
         {[](ProgramWindows &w) {
              // Offset 7 is the end of "one two", so pasting "P" there gives "one twoP".
              QGuiApplication::clipboard()->setText(u"P"_s);
              w.main()->RichEdit1->setSelStart(7);
          },
          [](ProgramWindows &w) { QCOMPARE(w.main()->RichEdit1->text(), u"one twoP"_s); }}},
        {u"copy all"_s,
         {[](ProgramWindows &w) { w.dialogs.expect(Kind::Information, u"コピーしました"_s); },
          [](ProgramWindows &) { QCOMPARE(clipboardText(), u"one two"_s); }}},
        {u"copy selection"_s,
         {[](ProgramWindows &w) {
              // Offset 4, length 3 selects "two", the text the copy must put on the clipboard.
              w.main()->RichEdit1->setSelStart(4);
              w.main()->RichEdit1->setSelLength(3);
          },
          [](ProgramWindows &) { QCOMPARE(clipboardText(), u"two"_s); }}},
        {u"count"_s, answered(Kind::Information, u"7文字です"_s, DialogButton::Ok)},
        {u"search"_s,
         {[](ProgramWindows &) {},
          [](ProgramWindows &w) {
              // Showing and activating a window is asynchronous, hence QTRY for activation while
              // visibility is checked at once.
              QVERIFY(w.search()->isVisible());
              QTRY_COMPARE(QApplication::activeWindow(), w.search());
          }}},
        {u"version"_s,
         {[](ProgramWindows &w) {
              // The check reads the last recorded box and needs its caption and a button list of
              // Ok alone.
              w.dialogs.expect(Kind::Question, u"Pennroy / ver.1.5.1.0"_s, DialogButton::Ok);
          },
          [](ProgramWindows &w) {
              QCOMPARE(w.dialogs.shown().constLast().caption, u"情報"_s);
              QCOMPARE(w.dialogs.shown().constLast().buttons, {DialogButton::Ok});
          }}},
        {u"up"_s, answered(Kind::Information, u"最上段です"_s, DialogButton::Ok)},
        {u"down"_s,
         {[](ProgramWindows &) {},
          [](ProgramWindows &w) {
              // The shown memo alpha is first, so down moves it below beta, leaves no entry
              // selected (-1) and writes the new order; up in the same state only shows a box,
              // since alpha is already at the top.
              QCOMPARE(w.main()->ListBox1->entries(), (QStringList {u"beta"_s, u"alpha"_s}));
              QCOMPARE(w.main()->ListBox1->itemIndex(), -1);
          },
          "beta\r\nalpha\r\n"}},
        {u"export"_s,
         {[](ProgramWindows &w) { w.dialogs.expectSave(QString()); },
          [](ProgramWindows &w) { QCOMPARE(w.dialogs.shown().constLast().text, u"alpha.txt"_s); }}},
        // The dropped changes' window, owned by the main window; nothing dropped yet.
        {u"dropped changes"_s,
         {[](ProgramWindows &) {},
          [](ProgramWindows &w) {
              // The pointer is checked first because every later line dereferences it.
              QVERIFY(w.main()->DroppedDrafts);
              QVERIFY(w.main()->DroppedDrafts->isVisible());
              QCOMPARE(w.main()->DroppedDrafts->parentWidget(), w.main());
              QCOMPARE(w.main()->DroppedDrafts->windowTitle(), u"破棄した変更"_s);
              // The list says so itself, where a screen reader is when it opens.
              QCOMPARE(w.main()->DroppedDrafts->List->count(), 1);
              QCOMPARE(w.main()->DroppedDrafts->List->item(0)->text(),
                       u"破棄した変更はありません"_s);
              // With only the placeholder row present, nothing counts as chosen and both the open
              // and remove buttons stay disabled.
              QVERIFY(w.main()->DroppedDrafts->chosenId().isEmpty());
              QVERIFY(!w.main()->DroppedDrafts->OpenButton->isEnabled());
              QVERIFY(!w.main()->DroppedDrafts->RemoveButton->isEnabled());
          }}},
        // Nothing runs: no box, nothing changes.
        {u"none"_s,
         {[](ProgramWindows &) {},
          [](ProgramWindows &w) {
              // The baseline for items that run nothing: title, body and the single font size of
              // 10 are all as start() left them.
              QCOMPARE(w.main()->Edit1->text(), u"alpha"_s);
              QCOMPARE(w.main()->RichEdit1->text(), u"one two"_s);
              QCOMPARE(sizesOf(w.main()->RichEdit1), QList<qreal> {10});
          }}},
    };
    return table;
}

// Runs the command through the trigger on a fresh program and checks its one effect; the
// scripted boxes fail the test for any box more or less.
void runCommand(const QString &command, const Trigger &trigger)
{
    // Each call builds its own program, so a test that runs two commands in a row (menuItems) sees
    // two independent starts.
    Program program;
    QVERIFY(program.folder.isValid());
    program.windows.start();
    // QVERIFY here returns from runCommand itself, so an unknown command stops before value()
    // hands back a default Effect with empty functions.
    QVERIFY(effects().contains(command));
    const Effect &effect = effects().value(command);
    effect.arrange(program.windows);
    trigger(program.windows);
    effect.check(program.windows);
    // A failed QCOMPARE inside check only left the lambda; stopping here keeps a failed row from
    // piling up further failures.
    if (QTest::currentTestFailed())
        return;
    // verify() fails when a scripted box was not shown; after it the folder is compared with the
    // Effect's expected list and memo files.
    QVERIFY(program.windows.dialogs.verify());
    QCOMPARE(program.folder.read(u"list"_s), effect.listAfter);
    QCOMPARE(program.folder.memoFiles(), effect.memosAfter);
}

// Every action below the menu, submenus included.
QList<QAction *> allActions(const QList<QAction *> &actions)
{
    // Depth first: a submenu's own action comes before its items, and separators are included,
    // since each is an action too.
    QList<QAction *> all;
    for (QAction *action : actions) {
        all.append(action);
        if (action->menu())
            all.append(allActions(action->menu()->actions()));
    }
    return all;
}

// Every item of the menu bar and of the two context menus, as the window has them.
QList<QAction *> menuActions(const TForm6 *w)
{
    // The menu bar plus the editor's and the list's context menus; everyMenuItemHasARow compares
    // by name only, so the order of this list does not matter.
    return allActions(w->MainMenu1->actions()) + allActions(w->PopupMenu1->actions())
        + allActions(w->PopupMenu2->actions());
}

// One row for every menu item (everyMenuItemHasARow() holds the menus to it): its caption,
// empty for a separator, its shortcut and the command it runs, an entry of effects(). An item
// whose handler forwards to another control's names that handler.
struct MenuItem
{
    // Object name of the QAction, as actionNamed() and menuItemNamed() look it up.
    const char *name;
    // Empty exactly when the item is a separator, which menuItems checks both ways.
    QString caption;
    // In QKeySequence::NativeText form; empty for items without a shortcut, which shortcuts_data
    // skips.
    QString shortcut;
    // A key of effects(); "none" for separators, the bar entries and the size submenu.
    QString command;
    // When set, menuItems runs the command a second time by calling this member directly on the
    // form.
    void (TForm6::*forwarding)() = nullptr;
};

const QList<MenuItem> &menuRows()
{
    // The row order drives the row order of menuItems_data and shortcuts_data; names must be
    // unique, since menuItemNamed returns the first match.
    static const QList<MenuItem> rows = {
        // The menu bar's entries open their menus and run nothing.
        {"F1", u"ファイル(&F)"_s, {}, u"none"_s},
        {"E1", u"編集(&E)"_s, {}, u"none"_s},
        {"H1", u"ヘルプ(&H)"_s, {}, u"none"_s},
        {"N1", u"新規メモ作成"_s, u"Ctrl+N"_s, u"new memo"_s, &TForm6::N1Click},
        {"N2", u"メモに保存"_s, u"Ctrl+S"_s, u"save"_s, &TForm6::N2Click},
        {"N3", u"メモを上書き保存"_s, u"Ctrl+U"_s, u"overwrite"_s, &TForm6::N3Click},
        {"N4", {}, {}, u"none"_s},
        {"N33", u"テキストを読み込む"_s, u"Ctrl+R"_s, u"import"_s},
        {"N34", {}, {}, u"none"_s},
        {"N5", u"メモを削除"_s, u"Ctrl+D"_s, u"delete"_s, &TForm6::N5Click},
        {"N7", {}, {}, u"none"_s},
        {"N6", u"終了"_s, u"Ctrl+Q"_s, u"exit"_s, &TForm6::N6Click},
        {"N35", {}, {}, u"none"_s},
        {"N36", u"破棄した変更(&D)..."_s, {}, u"dropped changes"_s},
        {"N14", u"元に戻す"_s, {}, u"undo"_s},
        {"N15", u"やり直し"_s, {}, u"redo"_s},
        {"N13", {}, {}, u"none"_s},
        // The submenu itself runs nothing.
        {"N16", u"文字サイズを変更"_s, {}, u"none"_s},
        {"N8pt1", u"8pt"_s, {}, u"8pt"_s},
        {"N9ot1", u"9ot"_s, {}, u"9pt"_s},
        {"N10pt1", u"10pt（デフォルト）"_s, {}, u"10pt"_s},
        {"N11pt1", u"11pt"_s, {}, u"11pt"_s},
        {"N12pt1", u"12pt"_s, {}, u"12pt"_s},
        {"N17", u"切り取り"_s, u"Ctrl+X"_s, u"cut"_s},
        {"N18", u"貼り付け"_s, u"Ctrl+V"_s, u"paste"_s},
        {"N8", u"全体をクリップボードにコピー"_s, u"Ctrl+Alt+C"_s, u"copy all"_s, &TForm6::N8Click},
        {"N9", u"選択範囲をクリップボードにコピー"_s, u"Ctrl+C"_s, u"copy selection"_s,
         &TForm6::N9Click},
        {"N19", {}, {}, u"none"_s},
        {"N11", u"文字数カウント"_s, u"Ctrl+T"_s, u"count"_s, &TForm6::N11Click},
        {"N12", u"検索"_s, u"Ctrl+F"_s, u"search"_s, &TForm6::N12Click},
        {"N10", u"バージョン情報"_s, {}, u"version"_s},
        // The editor's context menu.
        {"N20", u"元に戻す"_s, {}, u"undo"_s, &TForm6::N20Click},
        {"N21", u"やり直し"_s, {}, u"redo"_s, &TForm6::N21Click},
        {"N26", {}, {}, u"none"_s},
        {"N24", u"切り取り"_s, {}, u"cut"_s, &TForm6::N24Click},
        {"N25", u"貼り付け"_s, {}, u"paste"_s, &TForm6::N25Click},
        {"N22", u"全体をクリップボードにコピー"_s, {}, u"copy all"_s, &TForm6::N22Click},
        {"N23", u"選択範囲をクリップボードにコピー"_s, {}, u"copy selection"_s, &TForm6::N23Click},
        // The memo list's context menu.
        {"N31", u"上へ"_s, {}, u"up"_s},
        {"N32", u"下へ"_s, {}, u"down"_s},
        {"N30", {}, {}, u"none"_s},
        {"N29", u"テキストデータとして書き出し"_s, {}, u"export"_s},
        {"N28", {}, {}, u"none"_s},
        {"N27", u"メモを削除"_s, {}, u"delete"_s, &TForm6::N27Click},
    };
    return rows;
}

MenuItem menuItemNamed(const QString &name)
{
    // Linear search over the table; the list is small and read once per test row.
    for (const MenuItem &row : menuRows()) {
        if (QLatin1StringView(row.name) == name)
            return row;
    }
    // qFatal aborts the whole test run, so control never falls off the end of the function.
    qFatal("no row for the menu item %s", qPrintable(name));
}

} // namespace

// Slots named with _data supply the rows for the slot of the same name without it; QTest runs the
// latter once per row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void controls_data();
    void controls();
    void controlsStayWhenResized();
    void titleLabelReadable();
    void notices();
    void focusOrder();
    void menuStructure_data();
    void menuStructure();
    void menuBarAccessKeys_data();
    void menuBarAccessKeys();
    void menuItems_data();
    void menuItems();
    void everyMenuItemHasARow();
    void contextMenusOpenAtTheMouse_data();
    void contextMenusOpenAtTheMouse();
    void shortcuts_data();
    void shortcuts();
    void shortcutsDoNothingUnderAModalBox();
    void listPicks_data();
    void listPicks();
    void framePresses_data();
    void framePresses();
};

void TestMainWindow::window()
{
    Program program;
    program.windows.start();
    // The form from start(); the rest of the test only reads its state.
    TForm6 *w = program.main();
    QCOMPARE(w->windowTitle(), u"Pennroy"_s);
    // The client area's size, not the frame's, so frame and menu bar heights do not enter the
    // comparison.
    QCOMPARE(w->clientArea()->size(), QSize(730, 491));
    // The editor, first in the focus order, has the focus when the window first is active.
    QCOMPARE(QApplication::focusWidget(), w->RichEdit1);
    // Every item of all three menus, submenus included, starts enabled; the failure message names
    // the item's text.
    for (QAction *action : menuActions(w))
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    // Recursive findChildren, so controls nested anywhere in the client area are covered.
    for (QWidget *control : w->clientArea()->findChildren<QWidget *>())
        QVERIFY2(control->isEnabled(), control->metaObject()->className());
}

// Geometries are in client-area coordinates; the command column is empty for the non-button
// controls, which makes controls() skip its click run.
void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("command");

    // The label runs on from its 62 pixels into the gap before the title field.
    QTest::newRow("Label1") << u"Label1"_s << QRect(8, 10, 68, 13) << u"メモのタイトル"_s
                            << QString();
    QTest::newRow("Edit1") << u"Edit1"_s << QRect(76, 8, 349, 21) << QString() << QString();
    QTest::newRow("RichEdit1") << u"RichEdit1"_s << QRect(8, 41, 513, 442) << QString()
                               << QString();
    QTest::newRow("ListBox1") << u"ListBox1"_s << QRect(534, 40, 188, 153) << QString()
                              << QString();
    // All buttons share x 534, width 188 and height 25, the same column as the list, and differ
    // only in their top.
    const auto button
        = [](const char *name, int top, const QString &caption, const QString &command) {
              QTest::newRow(name) << QString::fromLatin1(name) << QRect(534, top, 188, 25)
                                  << caption << command;
          };
    button("Button5", 8, u"新規メモ作成"_s, u"new memo"_s);
    button("Button1", 199, u"メモに保存"_s, u"save"_s);
    button("Button7", 230, u"メモを上書き保存"_s, u"overwrite"_s);
    button("Button4", 261, u"メモを削除"_s, u"delete"_s);
    button("Button8", 308, u"文字数カウント"_s, u"count"_s);
    button("Button9", 339, u"検索"_s, u"search"_s);
    button("Button2", 372, u"全体をクリップボードにコピー"_s, u"copy all"_s);
    button("Button6", 403, u"選択範囲をクリップボードにコピー"_s, u"copy selection"_s);
    button("Button3", 457, u"終了"_s, u"exit"_s);
}

// The layout is checked in an inner scope so its Program is destroyed before runCommand starts a
// fresh one.
void TestMainWindow::controls()
{
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, command);

    {
        Program program;
        program.windows.start();
        QWidget *widget = controlNamed(program.main(), control);
        QWidget *client = program.main()->clientArea();
        // mapTo gives the position relative to the client area even when the widget sits inside
        // another container.
        QCOMPARE(QRect(widget->mapTo(client, QPoint(0, 0)), widget->size()), geometry);
        // Only labels and push buttons carry a caption; for the other controls the caption column
        // is empty and not compared.
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), caption);
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), caption);
    }
    if (command.isEmpty())
        return;
    // Only rows with a command reach here, and those are all push buttons, so the cast does not
    // yield null.
    runCommand(command, [control](ProgramWindows &w) {
        qobject_cast<QPushButton *>(controlNamed(w.main(), control))->click();
    });
}

// The layout is fixed: neither resizing nor maximising may move or resize any direct child of the
// client area.
void TestMainWindow::controlsStayWhenResized()
{
    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    QList<QRect> before;
    const QList<QWidget *> controls
        = w->clientArea()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The nine buttons, the label, the title field, the editor, the list, the hidden notices
    // that drafts aren't kept and that a second start would run beside this one, and the
    // hidden status of a restored draft and the hidden notice of what was found in the memo
    // folder or changed there by another program, both in the drafts notice's place.
    QCOMPARE(controls.size(), 17);
    for (QWidget *control : controls)
        before.append(control->geometry());

    // One size above and one below the 730 × 491 client area, to catch layouts that stretch as
    // well as ones that shrink.
    for (const QSize size : {QSize(1100, 800), QSize(400, 300)}) {
        w->resize(size);
        // Resizing goes through the window system, so the new size may arrive only after events
        // are processed.
        QTRY_COMPARE(w->size(), size);
        for (qsizetype k = 0; k < controls.size(); ++k)
            QCOMPARE(controls[k]->geometry(), before[k]);
    }
    w->showMaximized();
    QTRY_VERIFY(w->isMaximized());
    for (qsizetype k = 0; k < controls.size(); ++k)
        QCOMPARE(controls[k]->geometry(), before[k]);
}

// The notices, shown together, are read in full and cover no button.
void TestMainWindow::notices()
{
    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    // The guard notice starts hidden; showUnguarded() then shows it, and DraftsNotice is shown by
    // hand so both can be checked together.
    QVERIFY(!w->GuardNotice->isVisible());
    w->showUnguarded();
    w->DraftsNotice->show();
    for (QLabel *notice : {w->GuardNotice, w->DraftsNotice}) {
        QVERIFY(notice->isVisible());
        // The accessible name repeats the text, so a screen reader reads the same words that are
        // shown.
        QCOMPARE(notice->accessibleName(), notice->text());
        // The text's advance in the notice's own font must fit its width, so nothing is clipped.
        QVERIFY2(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->width(),
                 qPrintable(notice->text()));
        for (QWidget *control :
             w->clientArea()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The status of a restored draft and the count of memos found unlisted take the
            // drafts notice's place: none of them is shown with another.
            if (control != notice && control != w->DraftStatus && control != w->FolderNotice)
                QVERIFY2(!control->geometry().intersects(notice->geometry()),
                         qPrintable(control->objectName() + u' ' + notice->text()));
        }
    }
    QCOMPARE(w->GuardNotice->text(), u"二重起動を防げません"_s);
}

void TestMainWindow::titleLabelReadable()
{
    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    const QFont font = w->Label1->font();

    // The window's own font size, the whole text shown, and nothing of it over the field.
    QCOMPARE(font.pixelSize(), w->font().pixelSize());
    QVERIFY(w->Label1->geometry().right() < w->Edit1->x());
    QVERIFY2(QFontMetrics(font).horizontalAdvance(w->Label1->text()) <= w->Label1->width(),
             qPrintable(QString::number(QFontMetrics(font).horizontalAdvance(w->Label1->text()))));
    // Set closer, if at all, by less than a sixth of a glyph.
    QVERIFY(font.letterSpacing() > -font.pixelSize() / 6.0);
}

void TestMainWindow::focusOrder()
{
    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    const QList<QWidget *> order
        = {w->RichEdit1, w->ListBox1, w->Button1, w->Edit1,   w->Button2, w->Button3,
           w->Button4,   w->Button5,  w->Button6, w->Button7, w->Button8, w->Button9};
    // Starts at 1 because Tab in the editor (index 0) types a character instead of moving; that
    // case is checked below. The modulo wraps the last button, Button9, back to the editor.
    for (qsizetype k = 1; k < order.size(); ++k) {
        order[k]->setFocus();
        QTest::keyClick(order[k], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[(k + 1) % order.size()]);
    }
    // In the editor Tab is a character, not a move.
    w->RichEdit1->setFocus();
    QTest::keyClick(w->RichEdit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->RichEdit1);
    // The tab character must now be in the text, which proves the key was taken as input.
    QVERIFY(w->RichEdit1->text().contains(u'\t'));
}

// Each row names a menu and its actions in order, separators included.
void TestMainWindow::menuStructure_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("ファイル") << u"F1"_s << QStringList {u"N1"_s,  u"N2"_s,  u"N3"_s, u"N4"_s,
                                                         u"N33"_s, u"N34"_s, u"N5"_s, u"N7"_s,
                                                         u"N6"_s,  u"N35"_s, u"N36"_s};
    QTest::newRow("編集") << u"E1"_s << QStringList {u"N14"_s, u"N15"_s, u"N13"_s, u"N16"_s,
                                                     u"N17"_s, u"N18"_s, u"N8"_s,  u"N9"_s,
                                                     u"N19"_s, u"N11"_s, u"N12"_s};
    QTest::newRow("文字サイズを変更")
        << u"N16"_s << QStringList {u"N8pt1"_s, u"N9ot1"_s, u"N10pt1"_s, u"N11pt1"_s, u"N12pt1"_s};
    QTest::newRow("ヘルプ") << u"H1"_s << QStringList {u"N10"_s};
    QTest::newRow("menu bar") << u"MainMenu1"_s << QStringList {u"F1"_s, u"E1"_s, u"H1"_s};
    QTest::newRow("editor's context menu")
        << u"PopupMenu1"_s
        << QStringList {u"N20"_s, u"N21"_s, u"N26"_s, u"N24"_s, u"N25"_s, u"N22"_s, u"N23"_s};
    QTest::newRow("memo list's context menu")
        << u"PopupMenu2"_s
        << QStringList {u"N31"_s, u"N32"_s, u"N30"_s, u"N29"_s, u"N28"_s, u"N27"_s};
}

// The hash resolves the row's menu name to the widget that holds the actions; for MainMenu1 those
// are the entries' own actions F1, E1 and H1.
void TestMainWindow::menuStructure()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);

    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    const QHash<QString, QWidget *> menus = {{u"MainMenu1"_s, w->MainMenu1},
                                             {u"F1"_s, w->F1},
                                             {u"E1"_s, w->E1},
                                             {u"N16"_s, w->N16},
                                             {u"H1"_s, w->H1},
                                             {u"PopupMenu1"_s, w->PopupMenu1},
                                             {u"PopupMenu2"_s, w->PopupMenu2}};
    QList<QAction *> expected;
    for (const QString &item : items)
        expected.append(actionNamed(w, item));
    // QList comparison, so count, order and identity of the actions must all match.
    QCOMPARE(menus.value(menu)->actions(), expected);
}

// Each row pairs a menu bar entry with the letter that opens it together with Alt.
void TestMainWindow::menuBarAccessKeys_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<Qt::Key>("key");

    // The captions, with their access keys, are the menu bar entries' rows in menuRows().
    QTest::newRow("Alt+F ファイル") << u"F1"_s << Qt::Key_F;
    QTest::newRow("Alt+E 編集") << u"E1"_s << Qt::Key_E;
    QTest::newRow("Alt+H ヘルプ") << u"H1"_s << Qt::Key_H;
}

void TestMainWindow::menuBarAccessKeys()
{
    QFETCH(QString, menu);
    QFETCH(Qt::Key, key);

    Program program;
    program.windows.start();
    QAction *entry = actionNamed(program.main(), menu);
    // The key goes to the editor, where focus is at start, as a user would press it.
    QTest::keyClick(program.main()->RichEdit1, key, Qt::AltModifier);
    // The menu opens through the event loop, hence QTRY until it becomes the active popup.
    QTRY_COMPARE(QApplication::activePopupWidget(), entry->menu());
    entry->menu()->close();
}

// One row per menuRows() entry, tagged by its name and caption, or by "separator" when the caption
// is empty.
void TestMainWindow::menuItems_data()
{
    QTest::addColumn<QString>("item");

    for (const MenuItem &row : menuRows()) {
        QTest::addRow("%s %s", row.name,
                      row.caption.isEmpty() ? "separator" : qPrintable(row.caption))
            << QString::fromLatin1(row.name);
    }
}

// Checks the item's caption, separator state and shortcut against its row, then runs its command
// through the menu and, if it has one, through its forwarding handler.
void TestMainWindow::menuItems()
{
    QFETCH(QString, item);

    // qFatal aborts the run if the name has no row; this cannot happen for names from
    // menuItems_data.
    const MenuItem row = menuItemNamed(item);
    {
        Program program;
        program.windows.start();
        QAction *action = actionNamed(program.main(), item);
        QCOMPARE(action->isSeparator(), row.caption.isEmpty());
        QCOMPARE(action->text(), row.caption);
        // The shortcut is rendered in NativeText form, the same form menuRows() stores.
        QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), row.shortcut);
    }
    // trigger() emits triggered at once, so the command has run when runCommand calls the check.
    runCommand(row.command, [item](ProgramWindows &w) { actionNamed(w.main(), item)->trigger(); });
    // A failed first run is not repeated, and items without forwarding have nothing more to test.
    if (QTest::currentTestFailed() || !row.forwarding)
        return;
    // The forwarding handler called directly: the check comes right after the call, with no
    // event processed in between.
    runCommand(row.command, [row](ProgramWindows &w) { (w.main()->*row.forwarding)(); });
}

// A menu item added without its row in menuRows() fails here, and so does a row whose item
// has left the menus.
void TestMainWindow::everyMenuItemHasARow()
{
    // Both directions are checked, so adding an item or dropping one without changing menuRows()
    // fails here.
    Program program;
    program.windows.start();
    QStringList inMenus;
    for (const QAction *action : menuActions(program.main())) {
        // An action without an object name could never match a row, so it fails here with its text
        // as the message.
        QVERIFY2(!action->objectName().isEmpty(), qPrintable(action->text()));
        inMenus.append(action->objectName());
    }
    QStringList inTable;
    for (const MenuItem &row : menuRows())
        inTable.append(QString::fromLatin1(row.name));
    for (const QString &name : inMenus)
        QVERIFY2(inTable.contains(name), qPrintable(u"no row for the menu item "_s + name));
    for (const QString &name : inTable)
        QVERIFY2(inMenus.contains(name), qPrintable(u"no menu item for the row "_s + name));
}

void TestMainWindow::contextMenusOpenAtTheMouse_data()
{
    // The list row presses on entry 1 (beta) while entry 0 (alpha) is selected.
    QTest::addColumn<bool>("onList");
    QTest::newRow("editor") << false;
    QTest::newRow("memo list, on the entry not selected") << true;
}

void TestMainWindow::contextMenusOpenAtTheMouse()
{
    QFETCH(bool, onList);

    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    // Both controls are treated as QAbstractScrollArea, whose viewport gets the mouse events.
    QAbstractScrollArea *area = onList ? static_cast<QAbstractScrollArea *>(w->ListBox1)
                                       : static_cast<QAbstractScrollArea *>(w->RichEdit1);
    QMenu *menu = onList ? w->PopupMenu2 : w->PopupMenu1;
    // At the left of the screen and of the list, so that the menu fits where it opens.
    w->move(0, 0);
    QTRY_COMPARE(w->pos(), QPoint(0, 0));
    // On the list, x 5 at the height of entry 1's centre; in the editor, a point near its
    // top-left.
    const QPoint at = onList ? QPoint(5, w->ListBox1->entryRect(1).center().y()) : QPoint(20, 20);
    const QPoint global = area->viewport()->mapToGlobal(at);
    // A Mouse-reason event carries both positions, and sendEvent delivers it synchronously to the
    // viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
    QApplication::sendEvent(area->viewport(), &event);
    QTRY_VERIFY(menu->isVisible());
    // The menu's top-left is exactly the press point.
    QCOMPARE(menu->pos(), global);
    menu->close();
    // A right press neither changes the selection nor loads beta: entry 0 stays selected.
    QCOMPARE(w->ListBox1->itemIndex(), 0);
}

// Twelve rows of menuRows() have a shortcut and there are four places, so this yields 48 rows,
// tagged like "Ctrl+N in the editor".
void TestMainWindow::shortcuts_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("command");

    // Every menu item that has a shortcut, in every place the user may be typing.
    for (const QString &place :
         {u"editor"_s, u"title field"_s, u"memo list"_s, u"search field"_s}) {
        for (const MenuItem &row : menuRows()) {
            if (row.shortcut.isEmpty())
                continue;
            // key[0] is the sequence's first chord; every shortcut in the table is a single chord.
            const QKeySequence key
                = QKeySequence::fromString(row.shortcut, QKeySequence::NativeText);
            QTest::addRow("%s in the %s", qPrintable(row.shortcut), qPrintable(place))
                << place << key[0] << QString::fromLatin1(row.name) << row.command;
        }
    }
}

void TestMainWindow::shortcuts()
{
    QFETCH(QString, place);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, item);
    QFETCH(QString, command);

    runCommand(command, [=](ProgramWindows &w) {
        // The editor is the default target; the branches below switch to the title field, the list
        // or the search window's field.
        QWidget *target = w.main()->RichEdit1;
        if (place == u"title field"_s) {
            // A selection of its own that the field would copy or cut if it got the key.
            w.main()->Edit1->selectAll();
            target = w.main()->Edit1;
        } else if (place == u"memo list"_s) {
            target = w.main()->ListBox1;
        } else if (place == u"search field"_s) {
            // The search window must be the active window before its field can have the focus.
            w.search()->show();
            w.search()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.search()));
            // A selected "find" would be cut or replaced if the key reached the field, and the
            // last comparison checks it is still there.
            w.search()->Edit1->setText(u"find"_s);
            w.search()->Edit1->selectAll();
            target = w.search()->Edit1;
        }
        target->setFocus();
        // The focus is checked first, so a key sent elsewhere cannot pass unnoticed.
        QCOMPARE(QApplication::focusWidget(), target);
        // Spying on the menu's own action shows the key reached that item exactly once, not zero
        // times and not twice.
        QSignalSpy triggered(actionNamed(w.main(), item), &QAction::triggered);
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QCOMPARE(triggered.count(), 1);
        if (place == u"search field"_s)
            QCOMPARE(w.search()->Edit1->text(), u"find"_s);
    });
}

// While a modal box owned by the main window is open, Ctrl+Q (exit, N6) and Ctrl+T (count, N11)
// sent to the box's field, to the main window and to the search window must trigger nothing.
void TestMainWindow::shortcutsDoNothingUnderAModalBox()
{
    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    program.windows.search()->show();

    // The box is a child of the main window, made modal, and run with exec() below.
    QDialog box(w);
    box.setModal(true);
    auto *field = new QLineEdit(&box);
    QSignalSpy exits(w->N6, &QAction::triggered);
    QSignalSpy counts(w->N11, &QAction::triggered);
    bool boxActive = false;
    // The single shot fires inside exec()'s own event loop, once the box is up; it sends the keys
    // and then reject() ends exec().
    QTimer::singleShot(0, &box, [&] {
        // Stored instead of checked here, because a failed QVERIFY inside the lambda would only
        // return from it.
        boxActive = QTest::qWaitForWindowActive(&box);
        field->setFocus();
        for (const Qt::Key key : {Qt::Key_Q, Qt::Key_T}) {
            QTest::keyClick(field, key, Qt::ControlModifier);
            QTest::keyClick(w->windowHandle(), key, Qt::ControlModifier);
            QTest::keyClick(program.windows.search()->windowHandle(), key, Qt::ControlModifier);
        }
        box.reject();
    });
    box.exec();
    QVERIFY(boxActive);
    QCOMPARE(exits.count(), 0);
    QCOMPARE(counts.count(), 0);
    // Neither command showed a box.
    QVERIFY(program.windows.dialogs.shown().isEmpty());
    // Once the box is gone the keys work again.
    program.windows.dialogs.expect(Kind::Information, u"7文字です"_s);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->RichEdit1, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(program.windows.dialogs.verify());
}

void TestMainWindow::listPicks_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("editedBefore");
    QTest::addColumn<QList<ScriptedDialogs::Shown>>("boxes");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    // An expected box of the question kind with its caption and its Yes and Cancel buttons.
    const auto question = [](const QString &text) {
        return ScriptedDialogs::Shown {
            Kind::Question, u"確認"_s, text, {DialogButton::Yes, DialogButton::Cancel}};
    };
    // The %1 stays in place until listPicks fills in gamma's memo file path, which is known only
    // once the folder exists.
    const QString missing = openError(u"%1"_s, fileNotFound());

    // Setting the index from code selects beta but loads nothing, so alpha's title and body stay.
    QTest::newRow("selection set from code: no switch")
        << u"code"_s << 1 << false << QList<ScriptedDialogs::Shown> {} << 1 << u"alpha"_s
        << u"one two"_s;
    QTest::newRow("left press on another entry switches")
        << u"left"_s << 1 << false << QList<ScriptedDialogs::Shown> {} << 1 << u"beta"_s
        << u"second"_s;
    QTest::newRow("left press on the selected entry switches to it again")
        << u"left"_s << 0 << true << QList<ScriptedDialogs::Shown> {question(askSave())} << 0
        << u"alpha"_s << u"one two"_s;
    // Entry 2 is gamma, which the test adds to the list without a memo file; pressing it shows
    // exactly one error and keeps alpha shown while the selection moves to 2.
    QTest::newRow("left press on an entry without memo file: one error")
        << u"left"_s << 2 << false
        << QList<ScriptedDialogs::Shown> {{Kind::Error, u"Pennroy"_s, missing, {DialogButton::Ok}}}
        << 2 << u"alpha"_s << u"one two"_s;
    QTest::newRow("right press on another entry keeps the selection")
        << u"right"_s << 1 << false << QList<ScriptedDialogs::Shown> {} << 0 << u"alpha"_s
        << u"one two"_s;
}

void TestMainWindow::listPicks()
{
    QFETCH(QString, action);
    QFETCH(int, entry);
    QFETCH(bool, editedBefore);
    QFETCH(QList<ScriptedDialogs::Shown>, boxes);
    QFETCH(int, selected);
    QFETCH(QString, title);
    QFETCH(QString, body);

    Program program;
    // The list is rewritten with a third title, gamma, after the constructor wrote the files and
    // before start().
    program.folder.write(u"list"_s, twoTitles + "gamma\r\n");
    program.windows.start();
    TForm6 *w = program.main();
    // Typing marks the editor as modified, which is what makes the re-pick of the selected entry
    // ask its question.
    if (editedBefore)
        QTest::keyClicks(w->RichEdit1, u"zz"_s);
    QCOMPARE(w->RichEdit1->modified(), editedBefore);
    // Each expected box is also scripted: the question is answered Cancel, every other box Ok.
    for (ScriptedDialogs::Shown &box : boxes) {
        if (box.kind == Kind::Error)
            box.text = box.text.arg(program.folder.memoFile(u"gamma"_s));
        program.windows.dialogs.expect(box.kind, box.text,
                                       box.kind == Kind::Question ? DialogButton::Cancel
                                                                  : DialogButton::Ok);
    }

    if (action == u"code"_s) {
        w->ListBox1->setItemIndex(entry);
    } else {
        // The press lands at the centre of the entry's row in viewport coordinates.
        const QPoint at = w->ListBox1->entryRect(entry).center();
        QTest::mouseClick(w->ListBox1->viewport(),
                          action == u"left"_s ? Qt::LeftButton : Qt::RightButton, {}, at);
    }
    // Compares kind, caption, text and buttons of every box shown, in order, against the row.
    QCOMPARE(program.windows.dialogs.shown(), boxes);
    QCOMPARE(w->ListBox1->itemIndex(), selected);
    QCOMPARE(w->Edit1->text(), title);
    QCOMPARE(w->RichEdit1->text(), body);
    QVERIFY(program.windows.dialogs.verify());
}

// The close button's press is a way out, with the others in the exits test.
void TestMainWindow::framePresses_data()
{
    // One of the window system's hit-test codes, handed to framePress as if the frame had been
    // pressed there.
    QTest::addColumn<int>("hitTest");
    QTest::addColumn<bool>("maximisedBefore");
    QTest::addColumn<QString>("box"); // the system box shown, empty for none
    QTest::addColumn<bool>("passedOn");
    QTest::addColumn<QString>("stateAfter");

    // The exact three-line text the icon press must show in its system box.
    const QString iconText = u"システムメニュー (アプリケーション) アイコンが押されました\r\n"
                             "マウスの左ボタンではメニューを表示しないようにしています\r\n"
                             "システムメニューを表示するにはマウスの右ボタンを押してください"_s;

    QTest::newRow("minimise") << HTMINBUTTON << false << QString() << false << u"minimised"_s;
    // Maximising yields a normal window of 746 × 569 at the top-left of the screen's available
    // area rather than a maximised state.
    QTest::newRow("maximise: 746 × 569 where the maximised window stood")
        << HTMAXBUTTON << false << QString() << false << u"746 × 569"_s;
    // Even from a maximised start, a second maximise press gives the same 746 × 569 window and
    // does not restore the former size.
    QTest::newRow("maximise when maximised: 746 × 569, not restored")
        << HTMAXBUTTON << true << QString() << false << u"746 × 569"_s;
    QTest::newRow("icon: the three-line box, no menu")
        << HTSYSMENU << false << iconText << false << u"normal"_s;
    // Only the caption press is passed on to the default handling.
    QTest::newRow("caption: passed on") << HTCAPTION << false << QString() << true << u"normal"_s;
}

void TestMainWindow::framePresses()
{
    QFETCH(int, hitTest);
    QFETCH(bool, maximisedBefore);
    QFETCH(QString, box);
    QFETCH(bool, passedOn);
    QFETCH(QString, stateAfter);

    Program program;
    program.windows.start();
    TForm6 *w = program.main();
    // No press writes the list: the window's new order stays off the disk.
    moveBetaUpNotOnDisk(program);
    if (maximisedBefore) {
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
    }
    // Counts any termination the press might trigger; none is allowed.
    QSignalSpy terminated(w, &TForm6::terminated);
    if (!box.isEmpty())
        program.windows.dialogs.expect(Kind::SystemBox, box, DialogButton::Ok);

    // framePress returns whether the press is passed on; only the caption row expects true.
    QCOMPARE(w->framePress(hitTest), passedOn);

    QVERIFY(program.windows.dialogs.verify());
    if (!box.isEmpty()) {
        // The one box shown must have its caption, the main window as owner and Ok as its only
        // button.
        const ScriptedDialogs::Shown &shown = program.windows.dialogs.shown().constFirst();
        QCOMPARE(shown.caption, u"確認"_s);
        QCOMPARE(shown.owner, static_cast<QWidget *>(w));
        QCOMPARE(shown.buttons, QList<DialogButton> {DialogButton::Ok});
    }
    // Still the restored order: no press wrote the list, not even the ones that change the
    // window's state.
    QCOMPARE(program.folder.read(u"list"_s), twoTitles);
    QCOMPARE(program.folder.memoFiles(), (QStringList {u"alpha"_s, u"beta"_s}));
    QCOMPARE(terminated.count(), 0);
    // No popup is open, so the icon press showed no system menu.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(w->isVisible());
    // Minimising is asynchronous, hence QTRY; every other row ends not minimised.
    QTRY_COMPARE(w->isMinimized(), stateAfter == u"minimised"_s);
    // No row ends maximised, not even the one that started maximised.
    QTRY_COMPARE(w->isMaximized(), false);
    if (stateAfter == u"746 × 569"_s) {
        // Left and top of the maximised window, which fills the screen's available area; the
        // size comes once the window system has answered.
        QTRY_COMPARE(w->frameGeometry(),
                     QRect(w->screen()->availableGeometry().topLeft(), QSize(746, 569)));
    }
}

// QTEST_MAIN creates the application object and runs the slots; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
