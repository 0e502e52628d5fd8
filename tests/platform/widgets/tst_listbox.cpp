#include "platform/widgets/ListBox.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using ListAction = std::function<void(ListBox &)>;
Q_DECLARE_METATYPE(ListAction)

namespace {

QPoint centreOf(ListBox &list, int row)
{
    return list.entryRect(row).center();
}

ListAction click(int row, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = {})
{
    return [=](ListBox &list) {
        QTest::mouseClick(list.viewport(), button, modifiers, centreOf(list, row));
    };
}

ListAction key(Qt::Key pressed)
{
    return [=](ListBox &list) { QTest::keyClick(&list, pressed); };
}

QList<int> picksOf(const QSignalSpy &spy)
{
    QList<int> rows;
    for (const QList<QVariant> &arguments : spy)
        rows.append(arguments.at(0).toInt());
    return rows;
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
};

void TestListBox::picksOnlyForTheUser_data()
{
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<ListAction>("action");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("entriesAfter");

    const QStringList abcde {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};

    QTest::newRow("setItemIndex(3) from code → no pick")
        << 1 << ListAction([](ListBox &l) { l.setItemIndex(3); }) << QList<int> {} << 3 << abcde;
    QTest::newRow("setItemIndex(-1) from code → nothing selected")
        << 1 << ListAction([](ListBox &l) { l.setItemIndex(-1); }) << QList<int> {} << -1 << abcde;
    QTest::newRow("setItemIndex behind the last entry → nothing selected")
        << 1 << ListAction([](ListBox &l) { l.setItemIndex(5); }) << QList<int> {} << -1 << abcde;

    QTest::newRow("press on another entry → one pick")
        << 1 << click(3) << QList<int> {3} << 3 << abcde;
    QTest::newRow("press on the selected entry → one pick")
        << 1 << click(1) << QList<int> {1} << 1 << abcde;
    QTest::newRow("press with nothing selected → one pick")
        << -1 << click(2) << QList<int> {2} << 2 << abcde;
    QTest::newRow("Ctrl+press on the selected entry keeps it selected")
        << 1 << click(1, Qt::LeftButton, Qt::ControlModifier) << QList<int> {1} << 1 << abcde;
    QTest::newRow("double-click → two presses, two picks") << 1 << ListAction([](ListBox &l) {
        // A real double-click: press, release, double-click, release.
        QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, centreOf(l, 2));
        QTest::mouseDClick(l.viewport(), Qt::LeftButton, {}, centreOf(l, 2));
        QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, centreOf(l, 2));
    }) << QList<int> {2, 2} << 2 << abcde;
    QTest::newRow("press below the entries → no pick, selection kept")
        << 1 << ListAction([](ListBox &l) {
               QTest::mouseClick(l.viewport(), Qt::LeftButton, {},
                                 QPoint(5, l.viewport()->height() - 5));
           })
        << QList<int> {} << 1 << abcde;
    QTest::newRow("right press on another entry → no pick, no change")
        << 1 << click(3, Qt::RightButton) << QList<int> {} << 1 << abcde;
    QTest::newRow("drag from the selected entry over others → only the press picks")
        << 1 << ListAction([](ListBox &l) {
               QTest::mousePress(l.viewport(), Qt::LeftButton, {}, centreOf(l, 1));
               QTest::mouseMove(l.viewport(), centreOf(l, 2));
               QTest::mouseMove(l.viewport(), centreOf(l, 3));
               QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, centreOf(l, 3));
           })
        << QList<int> {1} << 1 << abcde;

    QTest::newRow("Down → one pick") << 1 << key(Qt::Key_Down) << QList<int> {2} << 2 << abcde;
    QTest::newRow("Up → one pick") << 1 << key(Qt::Key_Up) << QList<int> {0} << 0 << abcde;
    QTest::newRow("Home → one pick") << 3 << key(Qt::Key_Home) << QList<int> {0} << 0 << abcde;
    QTest::newRow("End → one pick") << 1 << key(Qt::Key_End) << QList<int> {4} << 4 << abcde;
    QTest::newRow("Home on the first entry → no pick")
        << 0 << key(Qt::Key_Home) << QList<int> {} << 0 << abcde;
    QTest::newRow("Down with nothing selected → the first entry")
        << -1 << key(Qt::Key_Down) << QList<int> {0} << 0 << abcde;

    QTest::newRow("add from code keeps the selection")
        << 1 << ListAction([](ListBox &l) { l.add(u"f"_s); }) << QList<int> {} << 1
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s};
    QTest::newRow("removeAt before the selection keeps the selected entry")
        << 3 << ListAction([](ListBox &l) { l.removeAt(0); }) << QList<int> {} << 2
        << QStringList {u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    QTest::newRow("removeAt on the selection → nothing selected")
        << 3 << ListAction([](ListBox &l) { l.removeAt(3); }) << QList<int> {} << -1
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"e"_s};
    QTest::newRow("moveEntry(1, 3) → moved, nothing selected")
        << 1 << ListAction([](ListBox &l) { l.moveEntry(1, 3); }) << QList<int> {} << -1
        << QStringList {u"a"_s, u"c"_s, u"d"_s, u"b"_s, u"e"_s};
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
    list.resize(188, 153);
    list.setEntries({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setItemIndex(selectedBefore);
    list.setFocus();
    QSignalSpy picked(&list, &ListBox::picked);

    action(list);

    QCOMPARE(picksOf(picked), picks);
    QCOMPARE(list.itemIndex(), selectedAfter);
    QCOMPARE(list.entries(), entriesAfter);
    QCOMPARE(list.count(), entriesAfter.size());
    QCOMPARE(list.selectionModel()->selectedIndexes().size(), selectedAfter < 0 ? 0 : 1);
}

void TestListBox::entriesHaveTheFixedHeight()
{
    ListBox list;
    list.setEntries({u"メモ"_s, u"b"_s});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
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
    QVERIFY(list.fontMetrics().horizontalAdvance(longTitle) > list.viewport()->width());
    list.setItemIndex(1);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Right);
    QTest::keyClick(&list, Qt::Key_End);

    // As a classic list box: the entry is cut at the list's edge, its start stays in view.
    QVERIFY(!list.horizontalScrollBar()->isVisible());
    QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
    QCOMPARE(list.entryRect(1).left(), 0);
    QCOMPARE(list.entryRect(1).width(), list.viewport()->width());
}

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
