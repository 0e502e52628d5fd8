/*
 * Tests ListBox, a QListView, against a plain list view set up with the same settings. picked may
 * fire only for the user's own presses and keys, never for changes made from code. Entries keep
 * ListBox::ItemHeight, and long titles are cut rather than scrolled. For each key and scroll hint,
 * the two views must agree in scroll state, hit testing and pixels. After a move, the moved entry
 * stays current for a screen reader, and a context menu opened from the keyboard highlights its
 * first action. Each test shows its list and waits for it before acting, because geometry and
 * focus depend on a shown window.
 */
#include "platform/widgets/ListBox.h"
#include "platform/widgets/ListBoxItemDelegate.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using ListAction = std::function<void(ListBox &)>;
// Registered so an action on a ListBox can be stored in a QTest data column.
Q_DECLARE_METATYPE(ListAction)

namespace {

QPoint centreOf(ListBox &list, int row)
{
    // Gives viewport coordinates, which is where the mouse helpers below send their events.
    return list.entryRect(row).center();
}

// Builds an action that clicks the centre of one entry; with the defaults it is a plain left
// click.
ListAction click(int row, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = {})
{
    return [=](ListBox &list) {
        // Mouse events go to the viewport, which is the widget that takes them in an item view.
        QTest::mouseClick(list.viewport(), button, modifiers, centreOf(list, row));
    };
}

ListAction key(Qt::Key pressed)
{
    // Keys go to the list itself, which holds the keyboard focus set by each test.
    return [=](ListBox &list) { QTest::keyClick(&list, pressed); };
}

// Collects the first argument of each recorded picked emission in order; a double-click on row 2
// gives {2, 2}.
QList<int> picksOf(const QSignalSpy &spy)
{
    QList<int> rows;
    for (const QList<QVariant> &arguments : spy)
        rows.append(arguments.at(0).toInt());
    return rows;
}

// A stock list view set up as the memo list is: what the list must look and behave like.
class PlainList : public QListView
{
public:
    // These settings are the ones the comparison relies on: one selectable entry, no editing,
    // equal heights from the same delegate at ItemHeight, no horizontal bar and no eliding, so a
    // mismatch in Looks points at what ListBox does beyond them.
    explicit PlainList(const QStringList &entries)
    {
        // The model is parented to the view, so it is deleted with the view.
        setModel(new QStringListModel(entries, this));
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextElideMode(Qt::ElideNone);
        setItemDelegate(new ListBoxItemDelegate(ListBox::ItemHeight, this));
    }
};

// Marks the entry under the mouse, as some desktops' styles do.
class HoverStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Paints the hovered entry magenta, so the grabbed pictures differ whenever the two views
        // disagree on which entry is under the mouse.
        if (element == PE_PanelItemViewItem && option->state.testFlag(State_MouseOver))
            painter->fillRect(option->rect, Qt::magenta);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// What a view shows and answers, to be compared between two views.
struct Looks
{
    // The vertical scroll position, the end of its range, the page step, and the current row,
    // which is -1 when nothing is current.
    int scrollValue, scrollMaximum, pageStep, current;
    // visualRect of sample rows, including one past the last, whose invalid index gives an empty
    // rectangle.
    QList<QRect> rects;
    // indexAt results on a grid that reaches past every edge of the viewport, with -1 where there
    // is no entry.
    QList<int> rowsAt;
    QImage picture;

    static Looks of(QListView &view)
    {
        Looks looks;
        looks.scrollValue = view.verticalScrollBar()->value();
        looks.scrollMaximum = view.verticalScrollBar()->maximum();
        looks.pageStep = view.verticalScrollBar()->pageStep();
        looks.current = view.currentIndex().row();
        const int count = view.model()->rowCount();
        // Samples the first, second, middle and last two rows, plus one past the end; for count 0
        // this gives 0, 1, 0, -2, -1, 0, all invalid.
        for (int row : {0, 1, count / 2, count - 2, count - 1, count}) {
            looks.rects.append(view.visualRect(view.model()->index(row, 0)));
        }
        const int width = view.viewport()->width();
        // y runs -3, 1, 5, … up to just below height + 3, with five x positions on each line,
        // including -1 and width, which lie outside.
        for (int y = -3; y < view.viewport()->height() + 3; y += 4) {
            for (int x : {-1, 0, width / 2, width - 1, width})
                looks.rowsAt.append(view.indexAt({x, y}).row());
        }
        // The grabbed image brings drawing into the comparison: hover colour, focus frame and
        // selection.
        looks.picture = view.grab().toImage();
        return looks;
    }
    // Compares every field, the picture included.
    bool operator==(const Looks &) const = default;
};

// QCOMPARE prints this on a mismatch and frees it with delete[], hence qstrdup; the lists and the
// picture are left out, so a failure shown with equal numbers lies in those.
char *toString(const Looks &looks)
{
    return qstrdup(QByteArray("scroll %1/%2 page %3 current %4")
                       .replace("%1", QByteArray::number(looks.scrollValue))
                       .replace("%2", QByteArray::number(looks.scrollMaximum))
                       .replace("%3", QByteArray::number(looks.pageStep))
                       .replace("%4", QByteArray::number(looks.current))
                       .constData());
}

} // namespace

class TestListBox : public QObject
{
    Q_OBJECT

private slots:
    void picksOnlyForTheUser_data();
    void picksOnlyForTheUser();
    void entriesHaveTheFixedHeight();
    void longTitleIsCutWithoutAHorizontalScrollBar();
    void drawsScrollsAndMovesAsAListView_data();
    void drawsScrollsAndMovesAsAListView();
    void moveTellsAScreenReaderTheNewPlace_data();
    void moveTellsAScreenReaderTheNewPlace();
    void contextMenuFromTheKeyboardHighlightsItsFirstItem_data();
    void contextMenuFromTheKeyboardHighlightsItsFirstItem();
};

void TestListBox::picksOnlyForTheUser_data()
{
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<ListAction>("action");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("entriesAfter");

    const QStringList abcde {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};

    // The first three rows select from code: picked stays silent, and -1 or row 5 of five entries
    // leaves nothing selected.
    QTest::newRow("setItemIndex(3) from code → no pick")
        << 1 << ListAction([](ListBox &l) { l.setItemIndex(3); }) << QList<int> {} << 3 << abcde;
    QTest::newRow("setItemIndex(-1) from code → nothing selected")
        << 1 << ListAction([](ListBox &l) { l.setItemIndex(-1); }) << QList<int> {} << -1 << abcde;
    QTest::newRow("setItemIndex behind the last entry → nothing selected")
        << 1 << ListAction([](ListBox &l) { l.setItemIndex(5); }) << QList<int> {} << -1 << abcde;

    QTest::newRow("press on another entry → one pick")
        << 1 << click(3) << QList<int> {3} << 3 << abcde;
    // Pressing the entry that is already selected still picks, so the user's choice is reported
    // even without a change.
    QTest::newRow("press on the selected entry → one pick")
        << 1 << click(1) << QList<int> {1} << 1 << abcde;
    QTest::newRow("press with nothing selected → one pick")
        << -1 << click(2) << QList<int> {2} << 2 << abcde;
    // Checks that Ctrl does not clear the selection of the pressed entry, and that the press still
    // picks.
    QTest::newRow("Ctrl+press on the selected entry keeps it selected")
        << 1 << click(1, Qt::LeftButton, Qt::ControlModifier) << QList<int> {1} << 1 << abcde;
    // One pick per press: mouseClick presses once, and mouseDClick delivers the second press as a
    // double-click event.
    QTest::newRow("double-click → two presses, two picks") << 1 << ListAction([](ListBox &l) {
        // A real double-click: press, release, double-click, release.
        QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, centreOf(l, 2));
        QTest::mouseDClick(l.viewport(), Qt::LeftButton, {}, centreOf(l, 2));
        QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, centreOf(l, 2));
    }) << QList<int> {2, 2} << 2 << abcde;
    // Five entries end well above this point (a page holds eleven at this size), so the press hits
    // no entry.
    QTest::newRow("press below the entries → no pick, selection kept")
        << 1 << ListAction([](ListBox &l) {
               QTest::mouseClick(l.viewport(), Qt::LeftButton, {},
                                 QPoint(5, l.viewport()->height() - 5));
           })
        << QList<int> {} << 1 << abcde;
    // Only the left button picks; a right press neither picks nor moves the selection.
    QTest::newRow("right press on another entry → no pick, no change")
        << 1 << click(3, Qt::RightButton) << QList<int> {} << 1 << abcde;
    // Dragging over rows 2 and 3 must not pick them or move the selection; only the press on row 1
    // picks.
    QTest::newRow("drag from the selected entry over others → only the press picks")
        << 1 << ListAction([](ListBox &l) {
               QTest::mousePress(l.viewport(), Qt::LeftButton, {}, centreOf(l, 1));
               QTest::mouseMove(l.viewport(), centreOf(l, 2));
               QTest::mouseMove(l.viewport(), centreOf(l, 3));
               QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, centreOf(l, 3));
           })
        << QList<int> {1} << 1 << abcde;

    // Each key that changes the selection picks the new row once.
    QTest::newRow("Down → one pick") << 1 << key(Qt::Key_Down) << QList<int> {2} << 2 << abcde;
    QTest::newRow("Up → one pick") << 1 << key(Qt::Key_Up) << QList<int> {0} << 0 << abcde;
    QTest::newRow("Home → one pick") << 3 << key(Qt::Key_Home) << QList<int> {0} << 0 << abcde;
    QTest::newRow("End → one pick") << 1 << key(Qt::Key_End) << QList<int> {4} << 4 << abcde;
    // Home on row 0 changes nothing and so does not pick: keys pick only on a change, unlike
    // presses.
    QTest::newRow("Home on the first entry → no pick")
        << 0 << key(Qt::Key_Home) << QList<int> {} << 0 << abcde;
    // With nothing selected, Down lands on row 0 rather than row 1.
    QTest::newRow("Down with nothing selected → the first entry")
        << -1 << key(Qt::Key_Down) << QList<int> {0} << 0 << abcde;

    // Changes to the entries made from code never pick.
    QTest::newRow("add from code keeps the selection")
        << 1 << ListAction([](ListBox &l) { l.add(u"f"_s); }) << QList<int> {} << 1
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s};
    // Removing row 0 moves the selected d from row 3 to row 2; the selection follows the entry.
    QTest::newRow("removeAt before the selection keeps the selected entry")
        << 3 << ListAction([](ListBox &l) { l.removeAt(0); }) << QList<int> {} << 2
        << QStringList {u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    QTest::newRow("removeAt on the selection → nothing selected")
        << 3 << ListAction([](ListBox &l) { l.removeAt(3); }) << QList<int> {} << -1
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"e"_s};
    // A move clears the selection whichever entry moves; b moved from 1 to 3 gives a, c, d, b, e.
    QTest::newRow("moveEntry(1, 3) → moved, nothing selected")
        << 1 << ListAction([](ListBox &l) { l.moveEntry(1, 3); }) << QList<int> {} << -1
        << QStringList {u"a"_s, u"c"_s, u"d"_s, u"b"_s, u"e"_s};
    // Moving d from 3 to 0 shifts the selected b from row 1 to row 2, yet afterwards nothing is
    // selected.
    QTest::newRow("moveEntry(3, 0) of an unselected entry → nothing selected")
        << 1 << ListAction([](ListBox &l) { l.moveEntry(3, 0); }) << QList<int> {} << -1
        << QStringList {u"d"_s, u"a"_s, u"b"_s, u"c"_s, u"e"_s};
    QTest::newRow("deleteSelected → removed, nothing selected")
        << 1 << ListAction([](ListBox &l) { l.deleteSelected(); }) << QList<int> {} << -1
        << QStringList {u"a"_s, u"c"_s, u"d"_s, u"e"_s};
    QTest::newRow("deleteSelected with nothing selected → no change")
        << -1 << ListAction([](ListBox &l) { l.deleteSelected(); }) << QList<int> {} << -1 << abcde;
    QTest::newRow("setEntries → nothing selected") << 1 << ListAction([](ListBox &l) {
        l.setEntries({u"x"_s, u"y"_s});
    }) << QList<int> {} << -1 << QStringList {u"x"_s, u"y"_s};
}

void TestListBox::picksOnlyForTheUser()
{
    QFETCH(int, selectedBefore);
    QFETCH(ListAction, action);
    QFETCH(QList<int>, picks);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, entriesAfter);

    ListBox list;
    // Uses the same size as the comparison test, where a page holds eleven entries.
    list.resize(188, 153);
    list.setEntries({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
    list.show();
    // Entry rectangles, and with them the mouse positions, exist only once the list is laid out in
    // a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setItemIndex(selectedBefore);
    list.setFocus();
    // The spy is attached after the starting selection is set, so the setup never counts as a
    // pick.
    QSignalSpy picked(&list, &ListBox::picked);

    action(list);

    QCOMPARE(picksOf(picked), picks);
    QCOMPARE(list.itemIndex(), selectedAfter);
    QCOMPARE(list.entries(), entriesAfter);
    QCOMPARE(list.count(), entriesAfter.size());
    // The selection model must agree with itemIndex: exactly one selected index, or none for -1.
    QCOMPARE(list.selectionModel()->selectedIndexes().size(), selectedAfter < 0 ? 0 : 1);
}

void TestListBox::entriesHaveTheFixedHeight()
{
    ListBox list;
    list.setEntries({u"メモ"_s, u"b"_s});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Entries stack ItemHeight apart from the top whatever their text, so the second starts at
    // exactly ItemHeight.
    QCOMPARE(list.entryRect(0).height(), ListBox::ItemHeight);
    QCOMPARE(list.entryRect(1).top(), ListBox::ItemHeight);
}

void TestListBox::longTitleIsCutWithoutAHorizontalScrollBar()
{
    const QString longTitle = u"とても長いタイトルのメモ、一覧の幅には収まらない"_s;
    ListBox list;
    list.resize(188, 153);
    list.setEntries({u"短い"_s, longTitle});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Confirms the test's premise: the title is wider than the viewport, so there is something to
    // cut.
    QVERIFY(list.fontMetrics().horizontalAdvance(longTitle) > list.viewport()->width());
    list.setItemIndex(1);
    list.setFocus();
    // Right and End are tried because a view with a horizontal range could use them to scroll
    // sideways.
    QTest::keyClick(&list, Qt::Key_Right);
    QTest::keyClick(&list, Qt::Key_End);

    // As a classic list box: the entry is cut at the list's edge, its start stays in view.
    QVERIFY(!list.horizontalScrollBar()->isVisible());
    // Being hidden is not enough; a zero maximum means there is no range to scroll into either.
    QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
    QCOMPARE(list.entryRect(1).left(), 0);
    // The entry spans exactly the viewport's width, not the width of its text.
    QCOMPARE(list.entryRect(1).width(), list.viewport()->width());
}

void TestListBox::drawsScrollsAndMovesAsAListView_data()
{
    QTest::addColumn<int>("count");
    // Counts around the page size of eleven: none, fewer, exactly one page, one over, and many
    // pages.
    QTest::newRow("empty") << 0;
    QTest::newRow("a few entries") << 4;
    QTest::newRow("exactly a page") << 11;
    QTest::newRow("one more than a page") << 12;
    QTest::newRow("many pages") << 300;
}

void TestListBox::drawsScrollsAndMovesAsAListView()
{
    QFETCH(int, count);
    QStringList entries;
    for (int k = 0; k < count; ++k)
        entries.append(u"メモ %1"_s.arg(k));

    // Side by side in one window, so that each has the focus in an active window in turn.
    QWidget window;
    // Both views start without a parent and are handed to window below, which then owns and
    // deletes them.
    auto *plain = new PlainList(entries);
    auto *list = new ListBox;
    list->setEntries(entries);
    QList<QListView *> views {plain, list};
    HoverStyle style;
    for (QListView *view : views) {
        view->setStyle(&style);
        // Without WA_Hover the viewport gets no hover events, and State_MouseOver would never be
        // set.
        view->viewport()->setAttribute(Qt::WA_Hover);
        view->setParent(&window);
        // Places them side by side at x 0 and 200, each 188 by 153.
        view->setGeometry(views.indexOf(view) * 200, 0, 188, 153);
    }
    window.resize(400, 160);
    window.show();
    window.activateWindow();
    // An active window gives real focus, so both pictures draw their focus frames alike.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The memo list starts with nothing current; so does the plain view here.
    plain->selectionModel()->clear();
    // Pins the page size: this viewport fits exactly eleven entries, which the rows for 11 and 12
    // entries depend on.
    QCOMPARE(list->viewport()->height() / ListBox::ItemHeight, 11);
    QCOMPARE(Looks::of(*list), Looks::of(*plain));
    // The entry under the mouse.
    QList<Looks> hovered;
    for (QListView *view : views) {
        // Puts the mouse 3 pixels into the second entry.
        QTest::mouseMove(view->viewport(), QPoint(20, ListBox::ItemHeight + 3));
        hovered.append(Looks::of(*view));
    }
    QCOMPARE(hovered.at(1), hovered.at(0));
    // x 195 lies in the gap between the views, so no entry stays hovered during the key
    // comparisons.
    QTest::mouseMove(&window, QPoint(195, 100));

    // Each key from entries all over the list, and each way of scrolling an entry into view
    // from either end: the same entry current, the same rows in view, the same picture.
    const QList<int> rows {0, 1, 5, count / 2, count - 6, count - 2, count - 1};
    for (int row : rows) {
        if (row < 0 || row >= count)
            continue;
        for (Qt::Key pressed : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp,
                                Qt::Key_Home, Qt::Key_End, Qt::Key_Right}) {
            QList<Looks> looks;
            for (QListView *view : views) {
                view->setFocus();
                // Each key starts from the same current and selected row in both views, so they
                // are compared from one state.
                view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
                QTest::keyClick(view, pressed);
                looks.append(Looks::of(*view));
            }
            // The message names the key and row, since toString shows only the numbers.
            QVERIFY2(looks.at(1) == looks.at(0),
                     qPrintable(u"key %1 from row %2"_s.arg(pressed).arg(row)));
        }
        for (QAbstractItemView::ScrollHint hint :
             {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
              QAbstractItemView::PositionAtBottom, QAbstractItemView::PositionAtCenter}) {
            for (bool fromTheEnd : {false, true}) {
                QList<Looks> looks;
                for (QListView *view : views) {
                    view->setFocus();
                    QScrollBar *bar = view->verticalScrollBar();
                    // Starting from the top and from the bottom makes each hint scroll in both
                    // directions.
                    bar->setValue(fromTheEnd ? bar->maximum() : 0);
                    view->scrollTo(view->model()->index(row, 0), hint);
                    looks.append(Looks::of(*view));
                }
                QVERIFY2(looks.at(1) == looks.at(0),
                         qPrintable(u"hint %1 to row %2 from the %3"_s.arg(hint).arg(row).arg(
                             fromTheEnd ? u"end"_s : u"start"_s)));
            }
        }
    }
}

void TestListBox::moveTellsAScreenReaderTheNewPlace_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("down") << 1 << 2;
    QTest::newRow("up") << 1 << 0;
    QTest::newRow("to the end") << 3 << 4;
}

// After a move nothing is selected, but the moved entry is the current one: a screen reader
// hears it, named, at its new row.
void TestListBox::moveTellsAScreenReaderTheNewPlace()
{
    QFETCH(int, from);
    QFETCH(int, to);

    ListBox list;
    list.resize(188, 153);
    const QStringList entries = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    list.setEntries(entries);
    list.show();
    // The window must be active, not just exposed, so that the list really has focus and the entry
    // can report itself as focused.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.setFocus();
    // Selecting the entry first lets the test see the move clear the selection.
    list.setItemIndex(from);

    list.moveEntry(from, to);

    QCOMPARE(list.itemIndex(), -1);
    QCOMPARE(list.entry(to), entries.at(from));
    // The list tells a screen reader of each new current entry by its row.
    QCOMPARE(list.currentIndex().row(), to);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(accessible && accessible->tableInterface());
    // Entries are reached as cells of the list's table interface, at row to and column 0.
    QAccessibleInterface *entry = accessible->tableInterface()->cellAt(to, 0);
    QVERIFY(entry);
    QCOMPARE(entry->text(QAccessible::Name), entries.at(from));
    // The entry is focused but not selected: the current row moved with the entry while the
    // selection was cleared.
    QVERIFY(entry->state().focused);
    QVERIFY(!entry->state().selected);
}

void TestListBox::contextMenuFromTheKeyboardHighlightsItsFirstItem_data()
{
    QTest::addColumn<bool>("fromKeyboard");
    QTest::newRow("keyboard") << true;
    QTest::newRow("mouse") << false;
}

void TestListBox::contextMenuFromTheKeyboardHighlightsItsFirstItem()
{
    QFETCH(bool, fromKeyboard);

    ListBox list;
    list.resize(188, 153);
    list.setEntries({u"a"_s, u"b"_s});
    QMenu menu;
    QAction *first = menu.addAction(u"first"_s);
    menu.addAction(u"second"_s);
    list.setContextMenu(&menu);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    // Entry 0 is selected while the menu opens over entry 1; the selection must not follow.
    list.setItemIndex(0);
    list.setFocus();

    // A keyboard's menu event goes to the list itself, a right click's to its viewport.
    const QPoint at = centreOf(list, 1);
    // Both rows use the same position, so only the reason and the receiving widget differ between
    // them.
    QContextMenuEvent event(fromKeyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse,
                            at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(fromKeyboard ? static_cast<QWidget *>(&list) : list.viewport(), &event);

    // QTRY_VERIFY keeps processing events until the menu shows or the timeout passes.
    QTRY_VERIFY(menu.isVisible());
    // The menu opens at the event's global position, whichever way it was opened.
    QCOMPARE(menu.pos(), list.viewport()->mapToGlobal(at));
    // Only a menu opened from the keyboard has its first action active; a menu opened with the
    // mouse has none.
    QCOMPARE(menu.activeAction(), fromKeyboard ? first : nullptr);
    // Opening the menu over entry 1 leaves the selection on entry 0.
    QCOMPARE(list.itemIndex(), 0);
    menu.close();
}

// Generates main, which creates the QApplication the widgets and the menu need.
QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
